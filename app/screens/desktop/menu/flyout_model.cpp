/*
 * Flattens a menu tree into the rows now unfolded and moves a highlight through them by key. The
 * rows are not stored: each query walks the tree again, so a change to the expanded set shows in
 * the next call. The highlight is a bare row index that may be out of range until it is read
 * through the clamp.
 */
#include "screens/desktop/menu/flyout_model.h"

#include <algorithm>

namespace orvanta {

namespace {
void walk(const std::vector<MenuNodePtr>& nodes, int depth, const MenuNodePtr& parent,
          const std::set<const DesktopMenuNode*>& expanded, std::vector<FlyoutModel::Row>& out) {
    for (const MenuNodePtr& node : nodes) {
        out.push_back({node, depth, parent});
        // Collapsing an outer branch leaves its inner ones in the set, so they show unfolded again
        // when it reopens.
        if (node->isBranch() && expanded.count(node.get()))
            walk(node->children, depth + 1, node, expanded, out);
    }
}
}  // namespace

FlyoutModel::FlyoutModel(std::vector<MenuNodePtr> nodes) : nodes_(std::move(nodes)) {}

void FlyoutModel::setNodes(std::vector<MenuNodePtr> nodes) {
    nodes_ = std::move(nodes);
    // The set holds raw pointers that own nothing; a new node could get a freed node's address and
    // look expanded.
    expanded_.clear();
}

std::vector<FlyoutModel::Row> FlyoutModel::visible() const {
    std::vector<Row> rows;
    walk(nodes_, 0, nullptr, expanded_, rows);
    return rows;
}

int FlyoutModel::highlight() const {
    const int n = static_cast<int>(visible().size());
    return n == 0 ? 0 : std::clamp(highlight_, 0, n - 1);
}

void FlyoutModel::setHighlight(int row) {
    highlight_ = row;
}

MenuNodePtr FlyoutModel::activate(const MenuNodePtr& node) {
    if (!node || !node->enabled) return nullptr;
    if (node->isBranch()) {
        // erase returns 0 when the branch was collapsed, and only then is it inserted.
        if (!expanded_.erase(node.get())) expanded_.insert(node.get());
        return nullptr;
    }
    return node;
}

FlyoutModel::KeyResult FlyoutModel::key(Key key, bool repeat) {
    const std::vector<Row> rows = visible();
    const int n = static_cast<int>(rows.size());
    // Without rows even Esc stays unhandled, and the modulo below cannot divide by zero.
    if (n == 0) return {};
    const int h = highlight();
    highlight_ = h;
    const Row& row = rows[h];
    KeyResult result;
    result.handled = true;
    switch (key) {
        case Key::escape:
            result.close = true;
            break;
        case Key::down:
            highlight_ = (h + 1) % n;
            break;
        case Key::up:
            // Adding n avoids a negative index: with 5 rows, up from 0 gives (0 + 5 - 1) % 5 = 4.
            highlight_ = (h + n - 1) % n;
            break;
        case Key::home:
            highlight_ = 0;
            break;
        case Key::end:
            highlight_ = n - 1;
            break;
        case Key::right:
            if (row.node->isBranch()) {
                // A branch has at least one child, so the next row exists.
                if (isExpanded(row.node))
                    highlight_ = h + 1;
                else
                    expanded_.insert(row.node.get());
            }
            break;
        case Key::left:
            if (row.node->isBranch() && isExpanded(row.node)) {
                expanded_.erase(row.node.get());
            } else if (row.parent) {
                // `row` refers to the list taken before the collapse and stays valid; the parent's
                // index is looked up in the shorter one.
                expanded_.erase(row.parent.get());
                const std::vector<Row> shorter = visible();
                for (int i = 0; i < static_cast<int>(shorter.size()); ++i)
                    if (shorter[i].node == row.parent) highlight_ = i;
            }
            break;
        case Key::activate:
            if (!repeat) result.activated = activate(row.node);
            break;
        case Key::other:
            result.handled = false;
            break;
    }
    return result;
}

bool FlyoutModel::hasSeparator(const std::vector<Row>& rows, int row) const {
    return row > 0 && rows[row].node->groupStart;
}

int FlyoutModel::rowTop(const std::vector<Row>& rows, int row) const {
    int top = 0;
    for (int i = 0; i < row; ++i)
        top += kRowHeight + (hasSeparator(rows, i) ? kSeparatorHeight : 0);
    if (hasSeparator(rows, row)) top += kSeparatorHeight;
    return top;
}

int FlyoutModel::contentHeight(const std::vector<Row>& rows) const {
    const int n = static_cast<int>(rows.size());
    return n == 0 ? 0 : rowTop(rows, n - 1) + kRowHeight;
}

// For example, row 3 without separators spans 102 to 136; a viewport of 100 at offset 0 must move
// to 36.
int FlyoutModel::scrollOffsetFor(int offset, int viewportHeight) const {
    const std::vector<Row> rows = visible();
    if (rows.empty()) return offset;
    const int top = rowTop(rows, highlight());
    if (top < offset) return top;
    if (top + kRowHeight > offset + viewportHeight) return top + kRowHeight - viewportHeight;
    return offset;
}

}  // namespace orvanta

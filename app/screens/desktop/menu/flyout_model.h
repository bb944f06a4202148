#pragma once
// What a flyout menu shows and how its keys move: the unfolded rows of the tree, the highlight,
// the expanded branches and the scroll arithmetic that keeps the highlighted row in view. No
// widgets: the flyout draws it and hands it its keys.
#include <optional>
#include <set>
#include <vector>

#include "screens/desktop/menu/desktop_menu_node.h"

namespace orvanta {

class FlyoutModel {
  public:
    static constexpr int kRowHeight = 34;
    static constexpr int kSeparatorHeight = 10;

    struct Row {
        MenuNodePtr node;
        int depth = 0;
        MenuNodePtr parent;  // null at the top level
    };

    // Keys the flyout understands, matched by their meaning; modifiers are not looked at.
    enum class Key { escape, down, up, home, end, right, left, activate, other };

    struct KeyResult {
        bool handled = false;   // consumed; else it travels on to the shell
        bool close = false;     // Esc: the owner closes the flyout and restores the focus
        MenuNodePtr activated;  // an enabled leaf to hand to the owner
    };

    explicit FlyoutModel(std::vector<MenuNodePtr> nodes = {});

    // A newly built tree: the highlight stays, every branch shows collapsed (nodes are new).
    void setNodes(std::vector<MenuNodePtr> nodes);
    const std::vector<MenuNodePtr>& nodes() const { return nodes_; }

    // The pre-order walk of the tree, descending only into expanded branches.
    std::vector<Row> visible() const;
    // The highlight, clamped to the visible rows (0 with none).
    int highlight() const;
    void setHighlight(int row);
    bool isExpanded(const MenuNodePtr& node) const { return expanded_.count(node.get()) != 0; }

    // A key-down (`repeat` false) or key-repeat.
    KeyResult key(Key key, bool repeat);
    // A disabled node does nothing; a branch expands or collapses; an enabled leaf is returned.
    MenuNodePtr activate(const MenuNodePtr& node);

    // True when row `row` is drawn below a separator strip.
    bool hasSeparator(const std::vector<Row>& rows, int row) const;
    // Top of row `row` inside the list (the list's own top space not counted).
    int rowTop(const std::vector<Row>& rows, int row) const;
    // Height of all rows with their separators.
    int contentHeight(const std::vector<Row>& rows) const;
    // The scroll offset that brings the highlighted row into a viewport of `viewportHeight`
    // scrolled to `offset`: the row's top when it lies above, its bottom meeting the viewport's
    // bottom when it lies below; else `offset` unchanged.
    int scrollOffsetFor(int offset, int viewportHeight) const;

  private:
    std::vector<MenuNodePtr> nodes_;
    std::set<const DesktopMenuNode*> expanded_;
    int highlight_ = 0;
};

}  // namespace orvanta

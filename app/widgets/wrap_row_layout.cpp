/*
 * Lays out items of one fixed width in rows, wrapping when a row is full. One routine, arrange,
 * serves both measuring and placing: heightForWidth runs it without touching the items,
 * setGeometry runs it again and moves them, so the height promised for a width is the height used
 * at that width. Both take the column count from columnsFor, and row heights follow the tallest
 * item of each row.
 */
#include "wrap_row_layout.h"

#include <QtWidgets/QWidget>
#include <algorithm>

namespace orvanta {

WrapRowLayout::WrapRowLayout(int itemWidth, int gap, QWidget* parent)
    : QLayout(parent), itemWidth_(itemWidth), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items: takeAt removes each from the list before it is deleted, and its null
// on the empty list ends the loop.
WrapRowLayout::~WrapRowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapRowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int WrapRowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* WrapRowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapRowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations WrapRowLayout::expandingDirections() const {
    return {};
}

bool WrapRowLayout::hasHeightForWidth() const {
    return true;
}

int WrapRowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapRowLayout::minimumSize() const {
    // One card wide and as tall as the tallest card: the height at a given width comes from
    // heightForWidth, so that a scroll area around it does not reserve the one-column height.
    const QMargins m = contentsMargins();
    int tallest = 0;
    for (QLayoutItem* item : items_)
        tallest = std::max(tallest, item->hasHeightForWidth() ? item->heightForWidth(itemWidth_)
                                                              : item->minimumSize().height());
    return QSize(itemWidth_ + m.left() + m.right(), tallest + m.top() + m.bottom());
}

// Prefers all items in one row: three of width 200 with gap 10 and no margins ask for 620. An
// empty layout is sized as if it held one.
QSize WrapRowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int n = std::max(1, count());
    const int w = n * itemWidth_ + (n - 1) * gap_ + m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

void WrapRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapRowLayout::columnsFor(int width) const {
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    // n items need only n - 1 gaps, so one gap is added before dividing. With width 200 and gap
    // 10, 410 gives 420 / 210 = 2 columns, while 409 gives 1.
    return std::max(1, (inner + gap_) / (itemWidth_ + gap_));
}

int WrapRowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const int columns = columnsFor(rect.width());
    int x = rect.x() + m.left();
    int y = rect.y() + m.top();
    int rowHeight = 0;
    int column = 0;
    for (QLayoutItem* item : items_) {
        // Wrapping waits until another item needs a place, so a full last row adds no empty row or
        // trailing gap.
        if (column == columns) {
            column = 0;
            x = rect.x() + m.left();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        const int h = item->hasHeightForWidth() ? item->heightForWidth(itemWidth_)
                                                : item->sizeHint().height();
        if (apply) item->setGeometry(QRect(x, y, itemWidth_, h));
        rowHeight = std::max(rowHeight, h);
        x += itemWidth_ + gap_;
        ++column;
    }
    return y + rowHeight + m.bottom() - rect.y();
}

}  // namespace orvanta

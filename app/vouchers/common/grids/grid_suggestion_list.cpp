/*
 * Keeps a suggestion popup as a child widget of the grid instead of a window of its own, so the
 * cell being typed in keeps the focus while showFor refills and places the list and move shifts
 * its highlight.
 */
#include "vouchers/common/grids/grid_suggestion_list.h"

namespace orvanta {

GridSuggestionList::GridSuggestionList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("gridSuggestions"));
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(
        QStringLiteral("QListWidget { background: white; border: 1px solid #94A3B8; }"
                       "QListWidget::item { padding: 3px 6px; }"
                       "QListWidget::item:selected { background: #2563EB; color: white; }"));
    hide();
}

void GridSuggestionList::showFor(QWidget* cell, const QStringList& entries) {
    clear();
    if (entries.isEmpty() || !cell) {
        hide();
        return;
    }
    addItems(entries);
    setCurrentRow(0);
    const QPoint below = cell->mapTo(parentWidget(), QPoint(0, cell->height()));
    // Four pixels plus the rows' heights, capped at 320: five rows of 24 give 124, while twenty
    // would give 484 and scroll.
    int height = 4;
    for (int i = 0; i < count(); ++i) height += sizeHintForRow(i);
    setGeometry(below.x(), below.y(), std::max(cell->width(), 320), std::min(height, 320));
    raise();
    show();
}

void GridSuggestionList::move(int step) {
    // With no entries the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (count() == 0) return;
    setCurrentRow(std::clamp(currentRow() + step, 0, count() - 1));
}

}  // namespace orvanta

/*
 * Keeps a grid line open with an empty widget and lays a separate label over it. showUnder()
 * measures the label first, since the room takes its height from it, and later moves or resizes of
 * the room place the label again.
 */
#include "widgets/fields/figure_note_room.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace orvanta {

FigureNoteRoom::FigureNoteRoom(QGridLayout* grid, QLabel* note)
    : QWidget(grid->parentWidget()), grid_(grid), note_(note) {
    setObjectName(QStringLiteral("figureNoteRoom"));
    hide();
}

void FigureNoteRoom::showUnder(QWidget* cell, const QString& text) {
    int line = 0, column = 0, lines = 0, columns = 0;
    grid_->getItemPosition(grid_->indexOf(cell), &line, &column, &lines, &columns);
    note_->setText(text);
    note_->adjustSize();
    grid_->removeWidget(this);
    grid_->addWidget(this, line + lines, 0, 1, grid_->columnCount());
    setFixedHeight(note_->height());
    cell_ = cell;
    show();
    note_->show();
    note_->raise();
    place();
}

void FigureNoteRoom::hideNote() {
    note_->hide();
    hide();
    cell_ = nullptr;
}

void FigureNoteRoom::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    place();
}

void FigureNoteRoom::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Over the room wherever the layout puts it: under the cell, inside the room's width.
void FigureNoteRoom::place() {
    if (!cell_ || !note_->isVisible()) return;
    QWidget* host = note_->parentWidget();
    const QPoint room = mapTo(host, QPoint(0, 0));
    const int cellLeft = cell_->mapTo(host, QPoint(0, 0)).x();
    // With the room at 10 and 200 wide, an 80 px note for a cell at 150 starts at min(150, 130) =
    // 130. A note wider than the room starts at the room's left edge.
    const int left = std::max(room.x(), std::min(cellLeft, room.x() + width() - note_->width()));
    note_->move(left, room.y());
}

}  // namespace orvanta

#pragma once
// The room a grid keeps for the note that says why a cell's figure is refused: a line of the
// grid's own under the cell's row, as high as the note while it shows. The rows below move down
// to make it, so the note covers no cell the user may type in next.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QGridLayout;
class QLabel;

namespace orvanta {

class FigureNoteRoom final : public QWidget {
  public:
    // The room is laid out in `grid` (a child of its widget); `note` is a child of the grid's
    // widget or of one of its ancestors and is placed over the room. Neither is owned. Every
    // line of the grid under a row of cells is left empty for the room.
    FigureNoteRoom(QGridLayout* grid, QLabel* note);

    // Shows the note saying `text` on the line under `cell`'s row, from the cell's left edge,
    // moved in where it would run past the grid's right edge.
    // REQUIRES: `cell` is laid out in the grid.
    void showUnder(QWidget* cell, const QString& text);
    // Hides the note and gives its room back.
    void hideNote();

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place();

    QGridLayout* grid_;
    QLabel* note_;
    QPointer<QWidget> cell_;
};

}  // namespace orvanta

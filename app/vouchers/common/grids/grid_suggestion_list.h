#pragma once
// The suggestion list under a grid's name cell: names (and a detail line), one highlighted,
// moved by Up and Down while the focus stays in the cell. It never takes the focus.
#include <QtWidgets/QListWidget>

namespace orvanta {

class GridSuggestionList final : public QListWidget {
    Q_OBJECT
  public:
    explicit GridSuggestionList(QWidget* parent);
    // Shows the entries under `cell` (first highlighted), or hides when there are none.
    void showFor(QWidget* cell, const QStringList& entries);
    // Moves the highlight by `step` rows, staying inside the list.
    void move(int step);
    int highlighted() const { return isVisible() ? currentRow() : -1; }
};

}  // namespace orvanta

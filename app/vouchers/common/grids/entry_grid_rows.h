#pragma once
// The row moves both entry grids' states make alike (DesktopItemGridState, DesktopDcGridState):
// deleting a row, which moves the rows below it up, and repeating a text cell from the row
// above. `Row` has isEmpty() and clear(); the grids' row counts never change.
#include <QtCore/QString>

#include <vector>

namespace orvanta::entry_grid_rows {

// Moves every row below `row` up by one and clears the last one. False, and nothing changes,
// for an index outside the rows or an empty row.
template <typename Row>
bool remove(std::vector<Row>& rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    if (rows[static_cast<size_t>(row)].isEmpty()) return false;
    for (size_t i = static_cast<size_t>(row); i + 1 < rows.size(); ++i) rows[i] = rows[i + 1];
    rows.back().clear();
    return true;
}

// Copies the text `field` of the row above into `row`. False, and nothing changes, when the row
// above holds no text there (blanks only) or `row` has none above it.
template <typename Row>
bool copyFromAbove(std::vector<Row>& rows, int row, QString Row::*field) {
    if (row <= 0 || row >= static_cast<int>(rows.size())) return false;
    const QString& above = rows[static_cast<size_t>(row) - 1].*field;
    if (above.trimmed().isEmpty()) return false;
    rows[static_cast<size_t>(row)].*field = above;
    return true;
}

}  // namespace orvanta::entry_grid_rows

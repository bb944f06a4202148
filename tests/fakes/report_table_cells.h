#pragma once
// A report table as the tests read it: the texts and the current row of a table view, through
// its model, as a test once read the items of a table widget.
#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QAbstractItemView>

namespace orvanta::test {

// The rows of `view`'s model.
inline int tableRows(const QAbstractItemView* view) {
    return view && view->model() ? view->model()->rowCount() : 0;
}

// The text of cell (row, col) of `view`, or `missing` when there is no such cell.
inline QString tableCell(const QAbstractItemView* view, int row, int col,
                         const QString& missing = {}) {
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || row < 0 || col < 0 || row >= model->rowCount() || col >= model->columnCount())
        return missing;
    return model->index(row, col).data(Qt::DisplayRole).toString();
}

// The title of column `col` of `view`.
inline QString tableTitle(const QAbstractItemView* view, int col) {
    return view && view->model()
               ? view->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString()
               : QString();
}

// The current row of `view` (-1 without one).
inline int tableCurrentRow(const QAbstractItemView* view) {
    return view ? view->currentIndex().row() : -1;
}

// Makes cell (row, col) of `view` current, as a click on it would without the click.
inline void setTableCurrentCell(QAbstractItemView* view, int row, int col) {
    view->setCurrentIndex(view->model()->index(row, col));
}

}  // namespace orvanta::test

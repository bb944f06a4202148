/*
 * Presents a preview list as a Qt table by asking the callbacks in Rows at each call, so it holds
 * no row data itself. A view's row number first goes through planRow, and the plan's row then
 * selects what is drawn or ticked. Column 0 is kept for the tick even where a list has none.
 */
#include "screens/imports/import_preview_model.h"

namespace orvanta {

// The column count is taken once from the headers, so their number must stay fixed while the model
// lives; their texts may change.
ImportPreviewModel::ImportPreviewModel(Rows rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)), columns_(1 + int(rows_.headers().size())) {}

ImportPreviewModel::Rows ImportPreviewModel::listedBy(std::function<const std::vector<int>&()> shown) {
    Rows rows;
    rows.count = [shown] { return int(shown().size()); };
    // Checks only the upper end; the member planRow catches negative rows before calling this.
    rows.planRow = [shown](int row) {
        const std::vector<int>& listed = shown();
        return row < int(listed.size()) ? listed[std::size_t(row)] : -1;
    };
    return rows;
}

// A full reset, because filtering can change both the number of rows and which plan row each one
// stands for. Views drop their selection and current index with it.
void ImportPreviewModel::reload() {
    beginResetModel();
    endResetModel();
}

int ImportPreviewModel::planRow(int row) const { return row < 0 ? -1 : rows_.planRow(row); }

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.count();
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section <= 0) return QString();
    return rows_.headers().value(section - 1);
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    if (index.column() != 0 || !rows_.setTick) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = planRow(index.row());
    // A tick that may not be changed stays checkable but not enabled, so it is still drawn, greyed
    // out.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (row >= 0 && rows_.row(row).tickEnabled) f |= Qt::ItemIsEnabled;
    return f;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    const int row = planRow(index.row());
    if (row < 0) return {};
    const ImportPreviewRow r = rows_.row(row);
    const int c = index.column();
    if (c == 0) {
        if (role == Qt::CheckStateRole && r.tick) return *r.tick ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // Cells start at column 1: with three cells, columns 1 to 3 read cells 0 to 2 and column 4
    // gives nothing.
    if (c > int(r.cells.size())) return {};
    const ImportPreviewCell& cell = r.cells[std::size_t(c - 1)];
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::ToolTipRole:
            return rows_.textTips ? QVariant(cell.text) : QVariant();
        case Qt::TextAlignmentRole:
            return cell.alignment ? QVariant(int(cell.alignment)) : QVariant();
        case Qt::ForegroundRole:
            return cell.foreground.isValid() ? QVariant(cell.foreground) : QVariant();
        case Qt::BackgroundRole:
            return cell.background.isValid() ? QVariant(cell.background) : QVariant();
        default:
            return {};
    }
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (index.column() != 0 || role != Qt::CheckStateRole || !rows_.setTick) return false;
    // The tick goes to the state behind the callback, and no dataChanged is emitted here;
    // redrawing relies on reload.
    rows_.setTick(planRow(index.row()), value.toInt() == Qt::Checked);
    return true;
}

}  // namespace orvanta

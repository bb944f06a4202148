/*
 * Serves a report's lines to a table view as texts, fonts, colours and flags. Row reads in data(),
 * flags() and line() go through made(), which asks the report for a line and keeps the latest one,
 * so the many cell and role queries for one row cost one making. show() swaps the lines and drops
 * the kept one inside a model reset, so the view and the kept line change together.
 */
#include "reports/report_table_model.h"

#include <QtGui/QFont>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include "theme/app_colors.h"

namespace orvanta {

namespace {

// made() answers by reference, so the empty line it falls back to has to outlive the call.
const ReportLine& rtmNoLine() {
    static const ReportLine none;
    return none;
}

}  // namespace

ReportTableModel::ReportTableModel(std::vector<ReportTableColumn> columns, QObject* parent,
                                   Links links)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      links_(links),
      total_{AppColors::color(AppColors::reportBand), AppColors::color(AppColors::inkOnLight)} {}

// Without the reset of last_, a kept row 3 of the old report would be served as row 3 of the new
// one.
void ReportTableModel::show(ReportLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    last_.reset();
    endResetModel();
}

// Pairs titles with columns up to the shorter list: 5 titles on 7 columns leave the last two as
// they were.
void ReportTableModel::setTitles(const QStringList& titles) {
    for (size_t c = 0; c < columns_.size() && c < size_t(titles.size()); ++c)
        columns_[c].title = titles[qsizetype(c)];
    if (!columns_.empty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

// The reference holds only until another row is asked for or show() runs, as both replace last_.
// Finish with one line before fetching the next; line() hands out a copy for callers who need to
// keep it.
const ReportLine& ReportTableModel::made(int row) const {
    if (row < 0 || row >= lines_.count || !lines_.line) return rtmNoLine();
    if (!last_ || last_->first != row) last_.emplace(row, lines_.line(row));
    return last_->second;
}

ReportLine ReportTableModel::line(int row) const { return made(row); }

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lines_.count;
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    // The column is checked here because columns_ is indexed with it below; the row is checked in
    // made().
    if (!index.isValid() || index.column() >= columnCount()) return {};
    const ReportLine& line = made(index.row());
    const size_t c = size_t(index.column());
    static const ReportLineCell blank;
    // A line may have fewer cells than the table has columns, as a spanning note can; the rest
    // read as blank.
    const ReportLineCell& cell = c < line.cells.size() ? line.cells[c] : blank;
    const bool warning = line.look == ReportLineLook::difference;
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case indentRole:
            return cell.indented;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                line.spansRow ? Qt::Alignment(Qt::AlignCenter)
                              : Qt::Alignment(columns_[c].align | Qt::AlignVCenter));
        case Qt::FontRole: {
            const bool bold = cell.bold || line.look != ReportLineLook::plain;
            const bool underline = cell.link && links_ == Links::underlined;
            // An empty answer leaves the cell in the view's own font.
            if (!bold && !underline) return {};
            QFont font;
            font.setBold(bold);
            font.setUnderline(underline);
            return font;
        }
        case Qt::BackgroundRole:
            if (warning) return AppColors::color(AppColors::warningGround);
            if (line.look == ReportLineLook::total) return total_.ground;
            return {};
        case Qt::ForegroundRole:
            if (warning) return AppColors::color(AppColors::warningInk);
            if (line.look == ReportLineLook::total) return total_.ink;
            // Comes after the look's inks, so a link on a total line keeps the ink that belongs to
            // its ground.
            if (cell.link && links_ == Links::inLinkInk) return AppColors::color(AppColors::linkInk);
            return {};
        default:
            return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ReportTableColumn& column = columns_[size_t(section)];
    if (role == Qt::DisplayRole) return column.title;
    if (role == Qt::TextAlignmentRole && column.titleFlags != 0) return column.titleFlags;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ReportTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // A line that cannot be selected stays enabled, so it is not drawn greyed out.
    return made(index.row()).selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                        : Qt::ItemIsEnabled;
}

QTableView* reportTableView(const QString& objectName, ReportTableModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

}  // namespace orvanta

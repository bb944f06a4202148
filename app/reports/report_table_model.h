#pragma once
// The table of a report on screen: a model over the report's rows (documents/report_lines.h),
// each row made when the view asks for it — that is, for the rows on screen — and kept while
// the view reads its cells. Its columns have a title and an alignment; a row's look gives its
// font and its colour pair from the theme (a ground always with its ink): a total line bold
// on the band, a difference line bold in the warning ink on the warning ground. A link cell
// is underlined or drawn in the link ink, as the report chose. The same rows feed the report's
// PDF and sheet, so the three cannot tell different stories.
#include <QtCore/QAbstractTableModel>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>
#include <utility>
#include <vector>

#include "documents/report_lines.h"

class QTableView;
class QWidget;

namespace orvanta {

struct ReportTableColumn {
    QString title;
    Qt::Alignment align = Qt::AlignLeft;
    int titleFlags = 0;  // how the header sets the title (alignment, word wrap); 0: its own way
};

class ReportTableModel final : public QAbstractTableModel {
  public:
    // Beside the roles of Qt: true for a cell set in from the left (ReportLineCell::indented).
    static constexpr int indentRole = Qt::UserRole + 1;
    // How a link cell shows that it opens something.
    enum class Links { underlined, inLinkInk };
    // A ground with the ink written on it.
    struct ColourPair {
        QColor ground;
        QColor ink;
    };

    explicit ReportTableModel(std::vector<ReportTableColumn> columns, QObject* parent,
                              Links links = Links::underlined);

    // Shows `lines` in place of the rows shown so far (the view's selection is cleared).
    void show(ReportLines lines);
    // The column titles, in order (a report whose titles name its period).
    void setTitles(const QStringList& titles);
    // The pair of a total line (the theme's band by default).
    void setTotalColours(ColourPair pair) { total_ = std::move(pair); }
    // The row `row` as made for the view (an empty line outside the rows).
    ReportLine line(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const ReportLine& made(int row) const;

    std::vector<ReportTableColumn> columns_;
    Links links_;
    ColourPair total_;
    ReportLines lines_;
    mutable std::optional<std::pair<int, ReportLine>> last_;
};

// A table view over `model` as every report shows one: named `objectName`, rows chosen whole
// and one at a time, nothing edited in place, no row numbers. A row that spans (a
// note) is spanned by its screen, which knows where it stands without making every row.
QTableView* reportTableView(const QString& objectName, ReportTableModel* model, QWidget* parent);

}  // namespace orvanta

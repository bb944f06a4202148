#pragma once
// What the GSTR-1 and GSTR-9 summary screens share, on the report page: the app bar, the ring
// while the summary loads (in the middle of the page, in place of the body), then the body that
// scrolls with the letterhead (name, address, GSTIN), the centred heading and period, the
// summary table, the totals card, the row of the two buttons (Export to Excel, Generate JSON)
// and the footer. Each button is off and shows a ring in place of its icon while its own action
// runs. Keys: Tab walks the buttons, Enter runs the focused one, Esc closes the page. Notices go
// to the plain notice bar. The summary is read when the page first shows.
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "reports/gst/gst_summary_state.h"
#include "reports/report_page.h"

class QLabel;

namespace orvanta {

class CircularProgressIndicator;
class ReportTableModel;

// The small pictures of the GST screens' buttons and boxes, drawn in `color`.
enum class GstIcon { table, code, calendar };
QIcon gstIcon(GstIcon kind, const QColor& color);

// A summary table of a fixed width with grid lines: a navy header row of the captions, then
// one row per summary row, each as tall as its wrapped texts; the columns share the width in
// the given proportions. The first column is left-aligned (its indented names moved right: 18
// instead of 6 logical pixels), the others right-aligned; bold rows are bold. The table is as
// tall as its rows: the page scrolls, not the table. Its rows stand on the report table model.
class GstSummaryTable final : public QTableView {
    Q_OBJECT
  public:
    struct Row {
        QStringList cells;
        bool bold = false;
        bool indented = false;
    };
    GstSummaryTable(QStringList captions, std::vector<double> shares, int width,
                    QWidget* parent = nullptr);
    void setRows(std::vector<Row> rows);
    int rowCount() const;
    // The text shown in a body row's column, "" outside the table.
    QString cellText(int row, int column) const;

  private:
    void fitHeight();

    ReportTableModel* model_;
    std::vector<Row> rows_;
};

// A button of the summary's row that shows a small ring in place of its icon while busy.
class GstBusyButton final : public QPushButton {
    Q_OBJECT
  public:
    GstBusyButton(const QIcon& icon, bool filled, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QIcon icon_;
    CircularProgressIndicator* ring_;
    bool busy_ = false;
};

class GstSummaryPage : public ReportPage {
    Q_OBJECT
  public:
    GstSummaryState& summaryState() { return *state_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* jsonButton() const { return json_; }
    GstSummaryTable* table() const { return table_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* addressLabel() const { return address_; }
    QLabel* gstinLabel() const { return gstin_; }
    QLabel* headingLabel() const { return heading_; }
    QLabel* periodLabel() const { return period_; }
    // The totals card's four amounts as shown: CGST, SGST, IGST, Total.
    QStringList cardTexts() const;
    bool ringShown() const;

  protected:
    GstSummaryPage(std::unique_ptr<GstSummaryState> state, AppBar::Leading leading,
                   QString heading, QStringList captions, std::vector<double> shares,
                   int tableWidth, QWidget* parent);

    // What the page shows of its own summary.
    virtual std::vector<GstSummaryTable::Row> tableRows() const = 0;
    virtual QStringList cardAmounts() const = 0;
    virtual QString periodText() const = 0;
    virtual QCoro::Task<> runLoad() = 0;
    virtual QCoro::Task<> runExport() = 0;
    virtual QCoro::Task<> runJson() = 0;

    void refresh();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    // The first showing starts the load: the page is in its navigator by then, so that a
    // failure's notice reaches the navigator's bar.
    void showEvent(QShowEvent* event) override;

  private:
    void keep(QCoro::Task<> task);

    std::unique_ptr<GstSummaryState> state_;
    std::vector<QCoro::Task<>> running_;
    CircularProgressIndicator* ring_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* gstin_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* period_ = nullptr;
    GstSummaryTable* table_ = nullptr;
    QLabel* cardHeading_ = nullptr;
    std::vector<QLabel*> cardAmounts_;
    GstBusyButton* export_ = nullptr;
    GstBusyButton* json_ = nullptr;
    // The buttons pressed whose action runs: the focus comes back to each when it ends.
    QPointer<QPushButton> exportFocus_;
    QPointer<QPushButton> jsonFocus_;
    bool started_ = false;
    bool loaded_ = false;
};

}  // namespace orvanta

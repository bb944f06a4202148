#pragma once
// The ledger statement of one account over a period: the opening strip with the output
// buttons and refresh, the lines with their running balances (one list view over the state, a
// line drawn only when shown), the totals, the hidden count with Show All, and the closing
// balance. It draws its state (LedgerViewState) and turns keys and clicks into its calls: Up
// and Down move the selection, Enter or a click opens the voucher behind the line (or the TDS
// deductions of a grouped line), F9 or a press held for half a second hides or shows the line,
// Esc closes the page. Opened by the ledger report, the trial balance, the profit and loss
// drill-down and the TDS report; the statement loads as it opens and takes the keys.
#include <QtCore/QStringList>

#include "reports/ledger/ledger_view_lines.h"
#include "reports/ledger/ledger_view_state.h"
#include "reports/report_page.h"

class QAbstractListModel;
class QLabel;
class QListView;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvanta {

class CircularProgressIndicator;
class ElidedLabel;
class LedgerBottomPanel;
class ReportOutputButtons;

class LedgerViewScreen final : public ReportPage {
    Q_OBJECT
  public:
    // Roles of the lines' model beside Qt::DisplayRole (all the line's texts joined by " | ").
    enum LineRole {
        dateRole = LedgerViewLines::dateRole,        // dd-mm-yyyy
        typeRole = LedgerViewLines::typeRole,        // the type label
        labelRole = LedgerViewLines::labelRole,      // the label opposite
        amountsRole = LedgerViewLines::amountsRole,  // "Dr 10,000.00", "Cr 4,500.00", both or none
        balanceRole = LedgerViewLines::balanceRole,  // "15,000.00 Dr" or "Hidden"
    };

    // The statement of `accountCode` (shown as `accountName`) from `fromDate` to `toDate`
    // (yyyy-mm-dd); `skipOpening` starts it at zero without an opening balance.
    LedgerViewScreen(ReportSources sources, QString companyId, QString accountCode,
                     QString accountName, QString fromDate, QString toDate, bool skipOpening,
                     QWidget* parent = nullptr);

    LedgerViewState& state() { return state_; }
    const QString& companyId() const { return state_.companyId(); }
    // What it was opened with, one a line as "name: value" (companyId, accountCode,
    // accountName, fromDate, toDate, skipOpening "true"/"false").
    QStringList arguments() const;
    QListView* linesView() const { return lines_; }
    QAbstractListModel* linesModel() const;
    // The deductions panel of a grouped TDS line while it is open, else null.
    LedgerBottomPanel* tdsPanel() const;

    // Activates the line as Enter or a click does: its voucher, or its TDS deductions.
    void activate(size_t line);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    bool lineKey(QKeyEvent* event);
    void showTdsDetails(size_t line);
    void placeOverlays();

    LedgerViewState state_;
    ElidedLabel* accountLabel_;
    QLabel* periodLabel_;
    QLabel* openingLabel_;
    ReportOutputButtons* output_;
    QToolButton* refresh_;
    QLabel* caption_;
    CircularProgressIndicator* progress_;
    QListView* lines_;
    QLabel* noEntries_;
    QLabel* totals_;
    QWidget* hiddenStrip_;
    QLabel* hiddenCount_;
    QPushButton* showAll_;
    QLabel* closing_;
    QAbstractListModel* model_;
    QTimer* holdTimer_;
    int pressedLine_ = -1;
    bool heldDown_ = false;
    bool shownOnce_ = false;
    const LedgerRow* shownData_ = nullptr;
    size_t shownCount_ = 0;
};

}  // namespace orvanta

#pragma once
// The register of the uncleared bank entries of one summary line of the bank reconciliation,
// worked from the keyboard: Up, Down, Page Up and Page Down move, F4 feeds the clearing date of
// the current entry (with its sibling lines on "Y"), Ctrl+Z or the notice's Undo takes the last
// clearing back, F2 changes the period, Enter opens the entry's voucher, Esc closes the page.
// A click makes a row current; a double click feeds its clearing date.
#include "reports/bankrec/bank_recon_drill_down_state.h"
#include "reports/report_page.h"

class QLabel;
class QStackedWidget;
class QTableView;

namespace orvanta {

class CircularProgressIndicator;
class ReportTableModel;

class BankReconDrillDownScreen final : public ReportPage {
    Q_OBJECT
  public:
    // Dates are yyyy-mm-dd; `bankName` may be empty.
    BankReconDrillDownScreen(QString companyId, QString bankCode, QString bankName,
                             QString fromIso, QString toIso, DrillFilter filter,
                             QWidget* parent = nullptr);
    ~BankReconDrillDownScreen() override;

    BankReconDrillDownState& state() { return state_; }
    QTableView* table() const { return table_; }
    QLabel* counter() const { return counter_; }

    QCoro::Task<> feedClearingDate();
    QCoro::Task<> changeDate();
    QCoro::Task<> openVoucher();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void fillTable();
    void postUndo(const std::vector<BankTxnRow>& rows);
    void focusRegister();

    BankReconDrillDownState state_;
    QLabel* account_;
    QLabel* status_;
    QStackedWidget* place_;
    CircularProgressIndicator* progress_;
    ReportTableModel* model_;
    QTableView* table_;
    QLabel* counter_;
    QLabel* hint_;
    bool started_ = false;
};

}  // namespace orvanta

#pragma once
// The entry to the ledger (route "/ledger_report"): an account chosen from a searchable list,
// the From and To dates and whether to skip the opening balance; "View Ledger" opens the
// statement (LedgerViewScreen) over this screen, which stays as it was underneath. Enter on a
// box or button presses it; Esc closes the page. The account picker is a panel at the page's
// foot, three quarters high, with its search field focused: Down and Up move into and through
// the list, Enter chooses, Esc dismisses it and keeps the previous choice.
#include <qcoro/qcorotask.h>

#include <memory>

#include "reports/ledger/ledger_report_state.h"
#include "reports/report_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvanta {

class LedgerBottomPanel;

class LedgerReportScreen final : public ReportPage {
    Q_OBJECT
  public:
    LedgerReportScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return state_.companyId(); }
    LedgerReportState& state() { return state_; }
    QPushButton* accountBox() const { return account_; }
    // The picker while it is open, else null; its search field and list.
    LedgerBottomPanel* picker() const;
    QLineEdit* pickerSearch() const;
    QListWidget* pickerList() const;

    // The actions of the account box and of "View Ledger".
    QCoro::Task<> pickAccount();
    void viewLedger();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    QWidget* firstFocus() const override { return account_; }

  private:
    void redraw();
    void openPicker(std::vector<QVariantMap> ledgers);
    void fillPicker();
    void choosePicked();

    LedgerReportState state_;
    QLabel* selectLabel_;
    QPushButton* account_;
    ReportDateBar* dates_;
    QCheckBox* skip_;
    QPushButton* view_;
    std::unique_ptr<AccountPickerState> picker_;
};

}  // namespace orvanta

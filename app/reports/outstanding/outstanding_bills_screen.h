#pragma once
// The pending bills of one party on a report date: a dark title bar with the party's name, the
// date and the compact print, PDF and Excel buttons; one entry per open bill (number and type,
// date and age, amounts, and what is pending in red or blue); the Bills Total, On Account and
// Net Balance footer. Up and Down move through the bills, Enter or a click opens the voucher
// behind a bill (not an opening bill) and the list is read again once it is closed; Esc closes
// the page (there is no back arrow).
#include "reports/outstanding/outstanding_bills_state.h"
#include "reports/report_page.h"

class QLabel;
class QListWidget;
class QStackedWidget;

namespace orvanta {

class CircularProgressIndicator;
class ElidedLabel;
class ReportOutputButtons;

class OutstandingBillsScreen final : public ReportPage {
    Q_OBJECT
  public:
    OutstandingBillsScreen(ReportSources sources, QString companyId, QString accountCode,
                           QString partyName, QString groupCode, QString reportDate,
                           QWidget* parent = nullptr);

    OutstandingBillsScreenState& state() { return state_; }
    QListWidget* list() const { return list_; }
    ReportOutputButtons* outputButtons() const { return buttons_; }
    // The footer's three amounts as shown: Bills Total, On Account, Net Balance.
    QStringList footerTexts() const;
    // Opens the voucher of the bill (from 0) and reads the list again once it is closed.
    QCoro::Task<> openBill(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void fillList();

    OutstandingBillsScreenState state_;
    ElidedLabel* party_ = nullptr;
    QLabel* asOn_;
    ReportOutputButtons* buttons_;
    CircularProgressIndicator* progress_;
    QWidget* content_;
    QStackedWidget* stack_;
    QListWidget* list_;
    QLabel* empty_;
    QLabel* footerLabels_[3];
    QLabel* footerAmounts_[3];
    bool started_ = false;
};

}  // namespace orvanta

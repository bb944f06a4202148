#pragma once
// The journal voucher screen: a new journal of balanced debit and credit lines, or a saved one
// shown read-only with its cancel. It draws JournalVoucherScreenState and turns keys and clicks
// into calls on it. The page sits inside VoucherHotkeys; the lines are typed in DesktopDcGrid.
#include <memory>
#include <optional>

#include "vouchers/journal/dc_voucher_screen.h"
#include "vouchers/journal/journal_voucher_state.h"

class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvanta {

class JournalVoucherScreen final : public DcVoucherScreen {
    Q_OBJECT
  public:
    // `mode` "add" or "view" (the saved voucher `voucherId` read-only).
    JournalVoucherScreen(ItemBillSources sources, QString companyId, QString mode,
                         std::optional<int> voucherId, QWidget* parent = nullptr,
                         std::shared_ptr<VoucherDialogs> dialogs = nullptr);

    JournalVoucherScreenState& state() { return *state_; }
    QWidget* partyBillBox() const { return partyBillBox_; }
    QLabel* partyBillLabel() const { return partyBillLabel_; }
    QLineEdit* partyBillField() const { return partyBill_; }
    QFrame* tdsBanner() const { return tdsBanner_; }
    QFrame* totalsBox() const { return totals_; }
    QLabel* totalDebitLabel() const { return totalDebit_; }
    QLabel* totalCreditLabel() const { return totalCredit_; }
    QLabel* differenceLabel() const { return difference_; }

  protected:
    void addAboveGrid(QWidget* form, QVBoxLayout* layout) override;
    void addBelowGrid(QWidget* form, QVBoxLayout* layout) override;
    void refreshOwn(bool view) override;
    void retranslateOwn() override;

  private:
    JournalVoucherScreenState* state_ = nullptr;
    QLabel* heading_ = nullptr;
    QWidget* partyBillBox_ = nullptr;
    QLabel* partyBillLabel_ = nullptr;
    QLineEdit* partyBill_ = nullptr;
    QFrame* tdsBanner_ = nullptr;
    QLabel* tdsTitle_ = nullptr;
    QLabel* tdsLines_ = nullptr;
    QFrame* totals_ = nullptr;
    QLabel* totalDebit_ = nullptr;
    QLabel* totalCredit_ = nullptr;
    QLabel* difference_ = nullptr;
};

}  // namespace orvanta

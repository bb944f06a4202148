#pragma once
// The journal voucher screen: a new journal of balanced debit and credit lines, or a saved one
// shown read-only with its cancel. It draws JournalVoucherScreenState and turns keys and clicks
// into calls on it. The page sits inside VoucherHotkeys; the lines are typed in DesktopDcGrid.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "vouchers/journal_voucher_state.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
class DesktopDcGrid;
class VoucherDialogs;
class VoucherHotkeys;
namespace voucher_form {
class ActionButton;
}

class JournalVoucherScreen final : public QWidget {
    Q_OBJECT
  public:
    // `mode` "add" or "view" ("view" shows the saved voucher `voucherId` read-only). Without
    // `dialogs` the Qt forms over this screen ask and show.
    JournalVoucherScreen(QString companyId, QString mode, std::optional<int> voucherId,
                         QWidget* parent = nullptr,
                         std::shared_ptr<VoucherDialogs> dialogs = nullptr);
    ~JournalVoucherScreen() override;

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    JournalVoucherScreenState& state() { return *state_; }
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    DesktopDcGrid* grid() const { return grid_; }
    AppBar* appBar() const { return bar_; }
    QLineEdit* voucherNoField() const { return voucherNo_; }
    QPushButton* dateButton() const { return date_; }
    QWidget* partyBillBox() const { return partyBillBox_; }
    QLabel* partyBillLabel() const { return partyBillLabel_; }
    QLineEdit* partyBillField() const { return partyBill_; }
    QFrame* tdsBanner() const { return tdsBanner_; }
    QFrame* totalsBox() const { return totals_; }
    QLabel* totalDebitLabel() const { return totalDebit_; }
    QLabel* totalCreditLabel() const { return totalCredit_; }
    QLabel* differenceLabel() const { return difference_; }
    QPlainTextEdit* narrationField() const { return narration_; }
    QPushButton* actionButton() const;
    QWidget* form() const { return form_; }

    // Redraws every part from the state.
    void refresh();

  protected:
    void changeEvent(QEvent* event) override;
    // The loads start when the screen is first shown.
    void showEvent(QShowEvent* event) override;

  private:
    void buildGrid();
    void rebindKeys();
    void closeWith(bool result);
    QCoro::Task<> pickDate();
    QCoro::Task<std::optional<QString>> addAccountFromGrid(QString typedName);
    QCoro::Task<> modifyAccountFromGrid(QString accountCode);

    std::shared_ptr<VoucherDialogs> dialogs_;
    std::shared_ptr<JournalVoucherScreenState> state_;
    std::optional<int> voucherId_;
    VoucherHotkeys* hotkeys_ = nullptr;
    AppBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    CircularProgressIndicator* loading_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* formLayout_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* voucherNoLabel_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* voucherNo_ = nullptr;
    QPushButton* date_ = nullptr;
    QWidget* gridSlot_ = nullptr;
    DesktopDcGrid* grid_ = nullptr;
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
    QLabel* narrationLabel_ = nullptr;
    QPlainTextEdit* narration_ = nullptr;
    voucher_form::ActionButton* action_ = nullptr;
    bool refreshing_ = false;
    bool started_ = false;
};

}  // namespace orvanta

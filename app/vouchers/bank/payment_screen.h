#pragma once
// The payment voucher screen: draws PaymentScreenState. Add mode enters and saves a new
// payment; view mode shows a stored one read-only with reprint, cheque, challan details and
// cancel.
#include <functional>
#include <optional>

#include "vouchers/bank/bank_voucher_screen.h"
#include "vouchers/bank/payment_state.h"

namespace orvanta {

class TdsMonthSection;

class PaymentScreen final : public BankVoucherScreen {
    Q_OBJECT
  public:
    // Prints a payment's cheque over `screen`; completes when its dialog has closed.
    using ChequePrinter = std::function<QCoro::Task<>(QWidget* screen, ChequePrintRequest)>;
    // The cheque printer every payment screen uses, set once at start-up by the cheque module;
    // while none is set, a cheque request prints nothing (a debug line only).
    static void setChequePrinter(ChequePrinter printer);

    // `mode` "view" shows the stored payment `voucherId`; anything else adds one. Hooks left
    // empty take the screen's own dialogs, printing and browser.
    PaymentScreen(ItemBillSources sources, QString companyId, QString mode,
                  std::optional<int> voucherId, QWidget* parent = nullptr);
    PaymentScreen(ItemBillSources sources, QString companyId, QString mode,
                  std::optional<int> voucherId, PaymentScreenHooks hooks,
                  QWidget* parent = nullptr);

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }
    PaymentScreenState& state() { return *state_; }

  protected:
    void addSections(QVBoxLayout* form) override;
    void addViewButtons(QVBoxLayout* body) override;
    void refreshOwn() override;
    std::function<void()> printAction() override;

  private:
    PaymentScreenHooks defaults(PaymentScreenHooks hooks);

    std::optional<int> voucherId_;
    PaymentScreenState* state_ = nullptr;  // owned by the base
    TdsMonthSection* tdsSection_ = nullptr;
    QPushButton* challanButton_ = nullptr;
    QPushButton* chequeButton_ = nullptr;
};

}  // namespace orvanta

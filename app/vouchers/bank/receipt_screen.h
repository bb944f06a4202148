#pragma once
// The receipt voucher screen: draws ReceiptScreenState. Add mode enters and saves a new
// receipt; view mode shows a stored one read-only with its cancel.
#include <optional>

#include "vouchers/bank/bank_voucher_screen.h"
#include "vouchers/bank/receipt_state.h"

namespace orvanta {

class ReceiptScreen final : public BankVoucherScreen {
    Q_OBJECT
  public:
    // `mode` "view" shows the stored receipt `voucherId`; anything else adds one. Hooks left
    // empty take the screen's own dialogs.
    ReceiptScreen(ItemBillSources sources, QString companyId, QString mode,
                  std::optional<int> voucherId, QWidget* parent = nullptr);
    ReceiptScreen(ItemBillSources sources, QString companyId, QString mode,
                  std::optional<int> voucherId, ReceiptScreenHooks hooks,
                  QWidget* parent = nullptr);

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }
    ReceiptScreenState& state() { return *state_; }

    // "⚠️ Already Exists" over `parent`: true only for "Yes, proceed" (Escape: Cancel).
    static std::unique_ptr<QDialog> reuseNumberDialog(QWidget* parent);

  protected:
    void addViewButtons(QVBoxLayout* body) override;

  private:
    std::optional<int> voucherId_;
    ReceiptScreenState* state_ = nullptr;  // owned by the base
};

}  // namespace orvanta

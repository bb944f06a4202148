#pragma once
// The contra voucher screen: a new transfer between two of the company's own cash and bank
// accounts, or a saved one shown read-only with its cancel. It draws ContraVoucherScreenState
// and turns keys and clicks into calls on it. The page sits inside VoucherHotkeys; the two lines
// are typed in DesktopDcGrid.
#include <memory>
#include <optional>

#include "vouchers/journal/contra_voucher_state.h"
#include "vouchers/journal/dc_voucher_screen.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvanta {

class ContraVoucherScreen final : public DcVoucherScreen {
    Q_OBJECT
  public:
    // `mode` "add" or "view" (the saved voucher `voucherId` read-only).
    ContraVoucherScreen(ItemBillSources sources, QString companyId, QString mode,
                        std::optional<int> voucherId, QWidget* parent = nullptr,
                        std::shared_ptr<VoucherDialogs> dialogs = nullptr);

    ContraVoucherScreenState& state() { return *state_; }
    QFrame* noAccountNotice() const { return noAccounts_; }
    QComboBox* modeField() const { return mode_; }
    QWidget* refBox() const { return refBox_; }
    QLineEdit* refField() const { return ref_; }

  protected:
    void addAboveGrid(QWidget* form, QVBoxLayout* layout) override;
    void addBelowGrid(QWidget* form, QVBoxLayout* layout) override;
    void refreshOwn(bool view) override;
    void retranslateOwn() override;

  private:
    ContraVoucherScreenState* state_ = nullptr;
    QFrame* noAccounts_ = nullptr;
    QLabel* noAccountsText_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* mode_ = nullptr;
    QWidget* refBox_ = nullptr;
    QLabel* refLabel_ = nullptr;
    QLineEdit* ref_ = nullptr;
};

}  // namespace orvanta

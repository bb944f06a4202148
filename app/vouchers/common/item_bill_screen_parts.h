#pragma once
// What the purchase bill screen and the two note screens hold alike: the state and its dialogs,
// the key handler, the page stack with the header, the item grid, the tax summary card, the
// grand total and the busy layer, with the accessors tests and the shell read them through. A
// screen derives from QWidget first and from this second; its own widgets stay its own.
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "vouchers/common/item_bill_tax_summary.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace orvanta {

class DesktopItemGrid;
class QtVoucherDialogs;
class VoucherHotkeys;

template <class State>
class ItemBillScreenParts {
  public:
    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    State& state() { return *state_; }
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    DesktopItemGrid* grid() const { return grid_; }
    QLabel* summaryTitle() const { return summary_->title(); }
    // 0 CGST, 1 SGST, 2 IGST, 3 round-off; none for another number.
    QLineEdit* taxField(int which) const { return summary_->field(which); }
    QLabel* grandTotalLabel() const { return grandTotal_; }
    QWidget* busyLayer() const { return busy_; }

  protected:
    explicit ItemBillScreenParts(std::optional<int> voucherId) : voucherId_(voucherId) {}
    ~ItemBillScreenParts() = default;
    ItemBillScreenParts(const ItemBillScreenParts&) = delete;
    ItemBillScreenParts& operator=(const ItemBillScreenParts&) = delete;

    std::optional<int> voucherId_;
    // Declared before the state, which keeps a reference to them: they go after it.
    std::shared_ptr<QtVoucherDialogs> dialogs_;
    std::unique_ptr<State> state_;
    bool started_ = false;
    bool refreshing_ = false;

    VoucherHotkeys* hotkeys_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* headerNo_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* noItems_ = nullptr;
    QVBoxLayout* gridHost_ = nullptr;
    DesktopItemGrid* grid_ = nullptr;
    int builtGridVersion_ = -1;
    int gridMasterVersion_ = -1;  // the masters' load the grid holds
    ItemBillTaxSummary* summary_ = nullptr;
    QLabel* grandTotal_ = nullptr;
    QWidget* busy_ = nullptr;
};

}  // namespace orvanta

#pragma once
// The purchase bill screen: a supplier's bill keyed in under the supplier's own number, with the
// item grid, extra charges, the tax summary whose figures the user may correct, and the save
// (F2) that clears the form for the next bill; or, in view mode, a saved bill read-only with
// its cancel. The rules live in PurchaseScreenState; this widget draws it and turns keys and
// clicks into its calls.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "vouchers/common/item_bill_screen_parts.h"
#include "vouchers/purchase/purchase_state.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {

class DesktopItemGrid;
class ItemBillTaxSummary;
class QtVoucherDialogs;
class VoucherHotkeys;

class PurchaseScreen final : public QWidget,
                             public ItemBillScreenParts<PurchaseScreenState> {
    Q_OBJECT
  public:
    // `sources` the company's books, preferences and drive, handed to the state; `mode` "add"
    // or "view" ("view" shows the saved voucher `voucherId` read-only).
    PurchaseScreen(ItemBillSources sources, QString companyId, QString mode,
                   std::optional<int> voucherId, QWidget* parent = nullptr);
    ~PurchaseScreen() override;

    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addChargeButton() const { return addCharge_; }
    QWidget* scanCard() const { return scanCard_; }
    // Redraws from the state at once (the state asks for it after every change).
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildForm();
    void rebuildGrid();
    void rebuildCharges();
    void syncCharges();
    void rebind();
    void retranslate();
    QCoro::Task<bool> openMaster(PurchaseMasterRequest request);
    QCoro::Task<bool> askDuplicate(QString text);

    QWidget* scanCard_ = nullptr;
    QLabel* scanTitle_ = nullptr;
    QLabel* viewNotice_ = nullptr;
    QWidget* scrollBody_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* billNo_ = nullptr;
    QLineEdit* partyName_ = nullptr;
    QListWidget* partyList_ = nullptr;
    QLabel* partyMissing_ = nullptr;
    QLabel* partyGstin_ = nullptr;
    QLabel* chargesTitle_ = nullptr;
    QVBoxLayout* chargesBox_ = nullptr;
    std::vector<QWidget*> chargeRows_;
    QPushButton* addCharge_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvanta

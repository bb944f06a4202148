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

class PurchaseScreen final : public QWidget {
    Q_OBJECT
  public:
    // `mode` "add" or "view" ("view" shows the saved voucher `voucherId` read-only).
    PurchaseScreen(QString companyId, QString mode, std::optional<int> voucherId,
                   QWidget* parent = nullptr);
    ~PurchaseScreen() override;

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    PurchaseScreenState& state() { return *state_; }
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    DesktopItemGrid* grid() const { return grid_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addChargeButton() const { return addCharge_; }
    QWidget* busyLayer() const { return busy_; }
    QWidget* scanCard() const { return scanCard_; }
    QLabel* grandTotalLabel() const { return grandTotal_; }
    QLabel* summaryTitle() const;
    QLineEdit* taxField(int which) const;  // 0 CGST, 1 SGST, 2 IGST, 3 round-off
    // Redraws from the state at once (the state asks for it after every change).
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildForm();
    void rebuildGrid();
    // The grid's create (or, with `modify`, modify) item callback.
    static QCoro::Task<std::optional<QString>> masterForGrid(QPointer<PurchaseScreen> self,
                                                             QString name, bool modify);
    void rebuildCharges();
    void syncCharges();
    void rebind();
    void retranslate();
    QCoro::Task<bool> openMaster(PurchaseMasterRequest request);
    QCoro::Task<bool> askDuplicate(QString text);

    std::optional<int> voucherId_;
    std::shared_ptr<QtVoucherDialogs> dialogs_;
    std::unique_ptr<PurchaseScreenState> state_;
    bool started_ = false;
    bool refreshing_ = false;

    VoucherHotkeys* hotkeys_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* headerNo_ = nullptr;
    QLabel* title_ = nullptr;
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
    QLabel* noItems_ = nullptr;
    QVBoxLayout* gridHost_ = nullptr;
    DesktopItemGrid* grid_ = nullptr;
    int builtGridVersion_ = -1;
    int gridMasterVersion_ = -1;  // the masters' load the grid holds
    QLabel* chargesTitle_ = nullptr;
    QVBoxLayout* chargesBox_ = nullptr;
    std::vector<QWidget*> chargeRows_;
    QPushButton* addCharge_ = nullptr;
    ItemBillTaxSummary* summary_ = nullptr;
    QLabel* grandTotal_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* busy_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace orvanta

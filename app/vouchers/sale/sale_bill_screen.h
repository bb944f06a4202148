#pragma once
// The sale bill screen: a new bill entered from the keyboard, or a saved one shown read-only.
// Its rules are SaleBillScreenState's; this widget draws the state after every change and turns
// typing, clicks and keys into calls on it. The bill region (header, party, shipping, items,
// charges, summary and e-way section) takes no input in view mode and while the bill is locked;
// the e-way number section and the buttons below it stay usable.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "vouchers/common/item_bill_sources.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class DesktopItemGrid;
class SaleBillMasters;
class SaleBillScreenState;
class SaleBillChallanScanButton;
class SaleBillEwayNumberSection;
class SaleBillEwaySection;
class SaleBillLockBanner;
class VoucherDialogs;
class VoucherHotkeys;

class SaleBillScreen final : public QWidget {
    Q_OBJECT
  public:
    // `sources` the company's books, preferences and drive, handed to the state; `mode` "add"
    // or "view" ("view" shows the saved voucher `voucherId` read-only). `dialogs` and `masters`
    // replace the Qt dialogs and the master screens opened over the bill (tests).
    SaleBillScreen(ItemBillSources sources, QString companyId, QString mode,
                   std::optional<int> voucherId, QWidget* parent = nullptr,
                   std::shared_ptr<VoucherDialogs> dialogs = nullptr,
                   std::shared_ptr<SaleBillMasters> masters = nullptr);
    ~SaleBillScreen() override;

    const QString& companyId() const;
    const QString& mode() const;
    std::optional<int> voucherId() const { return voucherId_; }
    SaleBillScreenState& state();

    // Redraws the page from the state.
    void refresh();

    // The parts a test reaches.
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    QWidget* billRegion() const { return region_; }
    QLineEdit* partyField() const { return partyName_; }
    QListWidget* partyList() const { return partyList_; }
    QWidget* partyMissingRow() const { return partyMissing_; }
    DesktopItemGrid* itemGrid() const { return grid_; }
    QPushButton* addChargeButton() const { return addCharge_; }
    QLineEdit* chargeAccountField(int row) const;
    QLineEdit* chargeAmountField(int row) const;
    QLabel* chargeAmountPrefix(int row) const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* reprintButton() const { return reprint_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* summaryAmount(const char* key) const;  // "subtotal", "cgst", "sgst", "igst", "grand"
    QWidget* summaryRow(const char* key) const;
    SaleBillLockBanner* lockBanner() const { return lockBanner_; }
    SaleBillEwayNumberSection* ewayNumberSection() const { return ewayNumber_; }
    QComboBox* seriesChoice() const { return series_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Core;
    struct ChargeRowWidgets;

    void build();
    void startTask(QCoro::Task<void> task);
    void rebindKeys();
    void syncParty();
    void syncCharges();
    void syncGrid();
    void syncSummary();
    void applyReadOnly();
    void pickInvoiceDate();
    void closeWith(bool result);
    // The grid's create and modify item: the master over the bill, then the reloaded items
    // handed to the grid before it looks the name up.
    static QCoro::Task<std::optional<QString>> itemFlow(std::shared_ptr<Core> core,
                                                        QPointer<SaleBillScreen> screen,
                                                        QString name, bool modify);

    std::optional<int> voucherId_;
    std::shared_ptr<Core> core_;

    QWidget* loading_ = nullptr;
    VoucherHotkeys* hotkeys_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* region_ = nullptr;
    QWidget* viewBanner_ = nullptr;
    QLabel* viewBannerText_ = nullptr;
    SaleBillLockBanner* lockBanner_ = nullptr;
    QLabel* detailsHeading_ = nullptr;
    QLabel* seriesLabel_ = nullptr;
    QComboBox* series_ = nullptr;
    QLabel* numberLabel_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QPushButton* date_ = nullptr;
    SaleBillChallanScanButton* scan_ = nullptr;
    QLabel* partyHeading_ = nullptr;
    QLabel* partyLabel_ = nullptr;
    QLineEdit* partyName_ = nullptr;
    QListWidget* partyList_ = nullptr;
    QWidget* partyMissing_ = nullptr;
    QLabel* partyMissingText_ = nullptr;
    QPushButton* partyAdd_ = nullptr;
    QLabel* shippingHeading_ = nullptr;
    QCheckBox* shipSame_ = nullptr;
    QWidget* shippingFields_ = nullptr;
    QLabel* shipNameLabel_ = nullptr;
    QLabel* shipAddressLabel_ = nullptr;
    QLabel* shipStateLabel_ = nullptr;
    QLabel* shipGstinLabel_ = nullptr;
    QLineEdit* shipName_ = nullptr;
    QLineEdit* shipAddress_ = nullptr;
    QLineEdit* shipState_ = nullptr;
    QLineEdit* shipGstin_ = nullptr;
    QLabel* itemsHeading_ = nullptr;
    QVBoxLayout* gridBox_ = nullptr;
    DesktopItemGrid* grid_ = nullptr;
    int gridVersion_ = -1;
    int gridMasterVersion_ = -1;
    QLabel* chargesHeading_ = nullptr;
    QVBoxLayout* chargeRowsBox_ = nullptr;
    std::vector<std::unique_ptr<ChargeRowWidgets>> chargeRows_;
    QPushButton* addCharge_ = nullptr;
    QWidget* summary_ = nullptr;
    SaleBillEwaySection* eway_ = nullptr;
    SaleBillEwayNumberSection* ewayNumber_ = nullptr;
    QPushButton* reprint_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    bool refreshing_ = false;
    bool readOnlyApplied_ = false;
};

}  // namespace orvanta

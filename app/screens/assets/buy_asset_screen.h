#pragma once
// Buying a fixed asset: the asset (or a new one through the account master), the purchase
// date, the amount before GST, the GST kind and rate with its tax line, the round-off, who
// pays (bank or cash, or a supplier on credit), the narration and the grand total. F2 saves,
// Esc leaves; a save closes the page with true.
#include "screens/assets/asset_voucher_form.h"
#include "screens/assets/buy_asset_state.h"

class QButtonGroup;
class QRadioButton;

namespace orvanta {

class BuyAssetScreen final : public AssetVoucherForm {
    Q_OBJECT
  public:
    // Its state reads and saves in `books`, which must outlive the page.
    BuyAssetScreen(CompanyBooks& books, QString companyId, QWidget* parent = nullptr);

    BuyAssetState& state() const { return static_cast<BuyAssetState&>(voucherState()); }
    QComboBox* assetBox() const { return asset_; }
    QComboBox* creditBox() const { return credit_; }
    QLineEdit* amountField() const { return amount_; }
    QLineEdit* rateField() const { return rate_; }
    QLineEdit* roundOffField() const { return roundOff_; }
    QRadioButton* gstChoice(BuyAssetState::GstType type) const;
    QRadioButton* sideChoice(BuyAssetState::CreditSide side) const;
    QLabel* taxLineLabel() const { return taxLine_; }
    QLabel* grandTotalLabel() const { return total_; }

  private:
    void drawFields() override;
    void translateFields() override;
    std::optional<WrongField> firstWrongField() const override;
    QCoro::Task<> addAccount();

    QLabel* assetLabel_;
    QComboBox* asset_;
    QPushButton* newAsset_;
    QLabel* amountLabel_;
    QLineEdit* amount_;
    QButtonGroup* gstGroup_;
    QRadioButton* gstNone_;
    QRadioButton* gstIntra_;
    QRadioButton* gstInter_;
    QLabel* rateLabel_;
    QLineEdit* rate_;
    QLabel* taxLine_;
    QLabel* roundOffLabel_;
    QLineEdit* roundOff_;
    QLabel* paidFrom_;
    QRadioButton* sideBank_;
    QRadioButton* sideParty_;
    QLabel* creditLabel_;
    QComboBox* credit_;
    QPushButton* newParty_;
    QLabel* total_;
};

}  // namespace orvanta

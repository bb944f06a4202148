#pragma once
// Selling or disposing of a fixed asset: the asset still held with its book value, the
// disposal date, the sale value, the bank or cash ledger that received it, the narration of
// the sale journal and the note on the year's depreciation. F2 saves, Esc leaves; a save
// closes the page with true.
#include "screens/assets/asset_voucher_form.h"
#include "screens/assets/sell_asset_state.h"

namespace orvanta {

class SellAssetScreen final : public AssetVoucherForm {
    Q_OBJECT
  public:
    // Its state reads and saves in `books`, which must outlive the page.
    SellAssetScreen(CompanyBooks& books, QString companyId, QWidget* parent = nullptr);

    SellAssetState& state() const { return static_cast<SellAssetState&>(voucherState()); }
    QComboBox* assetBox() const { return asset_; }
    QComboBox* accountBox() const { return account_; }
    QLineEdit* saleValueField() const { return value_; }
    QLabel* bookValueLabel() const { return bookValue_; }
    QLabel* emptyLabel() const { return empty_; }

  private:
    void drawFields() override;
    void translateFields() override;
    std::optional<WrongField> firstWrongField() const override;

    QLabel* empty_;
    QLabel* assetLabel_;
    QComboBox* asset_;
    QLabel* bookValue_;
    QLabel* valueLabel_;
    QLineEdit* value_;
    QLabel* accountLabel_;
    QComboBox* account_;
    QLabel* note_;
};

}  // namespace orvanta

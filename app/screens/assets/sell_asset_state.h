#pragma once
// What the sell-fixed-asset screen holds and decides: the assets still held (with an asset
// code, not disposed of), their book values (the ledger balance), the disposal date, the sale
// value, the bank or cash ledger that received it and the narration of the sale journal; the
// save hands them to DepreciationEngine::disposeAsset.
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "screens/assets/asset_voucher_state.h"

namespace orvanta {

class SellAssetState final : public AssetVoucherState {
    Q_OBJECT
  public:
    enum class Field { asset, saleValue, account };
    struct FieldError {
        Field field;
        QString message;
    };

    // Reads its lists in `books`, which must outlive the state.
    SellAssetState(CompanyBooks& books, QString companyId, QObject* parent = nullptr);
    ~SellAssetState() override;

    const std::vector<QVariantMap>& assets() const { return assets_; }
    const std::vector<QVariantMap>& bankCash() const { return bankCash_; }
    int selectedAsset() const { return asset_; }
    int selectedAccount() const { return account_; }
    const QDateTime& disposalDate() const { return voucherDate(); }
    const QString& saleValueText() const { return saleValueText_; }
    // The selected asset's ledger balance; 0 without one.
    double bookValue() const;
    // "Current book value (WDV): ₹ 100000.00"; empty without an asset.
    QString bookValueLine() const;

    void selectAsset(int index);
    void selectAccount(int index);
    void setSaleValueText(const QString& text) { saleValueText_ = text; }
    // Midnight of the picked day.
    void setDisposalDay(const QDate& day) { setVoucherDay(day); }

    // Reads both lists and the book values in a unit of work; a failure leaves them empty.
    QCoro::Task<> load() override;
    std::optional<FieldError> validate() const;
    // Validates, refuses a disposal before the purchase day, then disposes of the asset. True
    // when saved; the notice tells the outcome.
    QCoro::Task<bool> save() override;

  private:
    QString saleValueText_;
    std::vector<QVariantMap> assets_, bankCash_;
    QHash<QString, double> balances_;
    int asset_ = -1, account_ = -1;
};

}  // namespace orvanta

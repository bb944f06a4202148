#pragma once
// What the buy-fixed-asset screen holds and decides: the asset, the purchase date, the amount
// before GST with its GST (none, CGST+SGST, IGST) and round-off, the bank, cash or supplier
// that pays, the narration, and the one save of the purchase journal. Each GST half is taken
// to the paisa and the GST is their sum, so the journal, the tax line and the grand total agree.
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "models/row_map.h"
#include "screens/assets/asset_voucher_state.h"
#include "services/assets/asset_purchase_store.h"

namespace orvanta {

class BuyAssetState final : public AssetVoucherState {
    Q_OBJECT
  public:
    enum class GstType { none, intraState, interState };
    enum class CreditSide { bankCash, party };
    enum class Field { asset, amount, gstRate, roundOff, creditAccount };
    struct FieldError {
        Field field;
        QString message;
    };

    // Reads and saves in `books`, which must outlive the state.
    BuyAssetState(CompanyBooks& books, QString companyId, QObject* parent = nullptr);
    ~BuyAssetState() override;

    const std::vector<QVariantMap>& assets() const { return assets_; }
    // The bank and cash list or the party list, by the credit side.
    const std::vector<QVariantMap>& creditAccounts() const;
    int selectedAsset() const { return asset_; }
    int selectedCredit() const { return credit_; }
    CreditSide creditSide() const { return side_; }
    GstType gstType() const { return gstType_; }
    const QDateTime& purchaseDate() const { return voucherDate(); }
    const QString& amountText() const { return amountText_; }
    const QString& gstRateText() const { return gstRateText_; }
    const QString& roundOffText() const { return roundOffText_; }

    // In whole paise: the base amount, each GST half (CGST+SGST), the GST, the round-off and
    // the grand total (base + GST + round-off). An amount the figure limit refuses counts as
    // 0, and so does the GST at a rate that is not one of GstRates::standard().
    qint64 basePaise() const;
    qint64 halfGstPaise() const;
    qint64 gstPaise() const;
    qint64 roundOffPaise() const;
    qint64 grandTotalPaise() const;
    // "CGST: ₹90.04   SGST: ₹90.04", "IGST: ₹180.07"; empty without GST.
    QString taxLine() const;
    // "Grand Total: ₹1180.00".
    QString grandTotalText() const;

    // Each change proposes a round-off while the round-off is blank or "0".
    void setAmountText(const QString& text);
    void setGstRateText(const QString& text);
    void setRoundOffText(const QString& text);
    void setGstType(GstType type);
    // Clears the chosen credit account; the GST type stays.
    void setCreditSide(CreditSide side);
    void selectAsset(int index);
    // Then sets the GST type from the supplier's and the company's state codes.
    void selectCredit(int index);
    // Midnight of the picked day.
    void setPurchaseDay(const QDate& day) { setVoucherDay(day); }

    // Reads the lists and the company's GSTIN in a unit of work; a failure leaves them as they
    // were. Selections stay (by account code).
    QCoro::Task<> load() override;

    // The message beside the amount, the GST rate (while GST applies) or the round-off while
    // its figure is refused: beyond the amount limit, or a rate the program does not know.
    // Empty otherwise.
    QString fieldNote(Field field) const;
    // The first field that is wrong and its message, or nothing.
    std::optional<FieldError> validate() const;
    // The journal's header and lines as the save writes them (voucher_no not yet given).
    RowMap journalHeader() const;
    std::vector<RowMap> journalLines() const;
    // The purchase the save stores: the journal above, the asset, the purchase date and time.
    AssetPurchase purchase() const;
    // Validates, then saves the journal (with the asset's purchase date when it has none) in
    // one save. True when saved; the notice tells the outcome.
    QCoro::Task<bool> save() override;

  private:
    void _autoSuggestRoundOff();
    void _autoDetectGstTypeFromParty();

    QString amountText_;
    QString gstRateText_ = QStringLiteral("18");
    QString roundOffText_ = QStringLiteral("0");
    std::vector<QVariantMap> assets_, bankCash_, parties_;
    int asset_ = -1, credit_ = -1;
    CreditSide side_ = CreditSide::bankCash;
    GstType gstType_ = GstType::none;
    QString companyGstin_;
};

}  // namespace orvanta

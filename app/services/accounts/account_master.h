#pragma once
// The account master's value: one ledger as its form saves it, with the bills of a party's
// opening balance and the cheques of a bank not cleared when the books start.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

// A bill of a party's opening balance; `id` is the stored row's, none until saved.
struct OpeningBill {
    std::optional<qint64> id;
    QString billRef;
    QDate billDate;
    double amount = 0;
    bool operator==(const OpeningBill&) const = default;
};

// A deleted year's payment, receipt or TDS carried as an opening row to settle a bill of the
// books (it names the bill it settles). It keeps its own side and stays as the year's delete
// left it: the account master shows it, never edits, rewrites or counts it in the breakdown.
struct CarriedSettlement {
    qint64 id = 0;
    QString billRef;
    QDate billDate;
    double amount = 0;
    QString side;  // "DR" or "CR", as stored
    bool operator==(const CarriedSettlement&) const = default;
};

// A cheque issued or deposited before the books start and not cleared by then.
struct UnclearedBankItem {
    std::optional<qint64> id;
    QString refNo;
    QDate refDate;
    double amount = 0;
    bool operator==(const UnclearedBankItem&) const = default;
};

// What a fixed asset's ledger carries beside the others.
struct FixedAssetPart {
    QString assetCode;
    QString blockId;
    double ratePercent = 0;
    QString purchaseDate;  // as stored: yyyy-MM-ddTHH:mm:ss.zzz
    // The written-down value the depreciation starts from (current_wdv). Once a depreciation
    // run has carried it on, a save keeps the carried value.
    double writtenDownValue = 0;
    bool operator==(const FixedAssetPart&) const = default;
};

// One ledger with its opening rows. The optional texts are NULL in the row when absent.
struct LedgerAccount {
    QString companyId;
    std::optional<QString> accountCode;  // none: a new account, the store gives the code
    QString name;                        // English and Hindi name alike
    QString groupCode;
    double openingBalance = 0;  // signed: a debit above zero, a credit below
    QString phone, email, gstin, address, pincode, city, state;
    std::optional<QString> panNo;
    bool transporterDeclaration = false;
    std::optional<QString> msmeNo;
    std::optional<qint64> paymentTermsDays;
    std::optional<FixedAssetPart> asset;
    std::optional<QString> bankAccountNo, ifsc, netBankingUrl, branchAddress;
    std::optional<QString> gstinVerified;  // the GSTIN as a verification found it active
    // The account's own opening bills, and the side ("DR" or "CR") they are stored under.
    std::vector<OpeningBill> openingBills;
    QString billSide = QStringLiteral("DR");
    std::vector<UnclearedBankItem> issuedCheques;
    std::vector<UnclearedBankItem> depositedCheques;

    bool operator==(const LedgerAccount&) const = default;
};

// The stored opening rows of one ledger, bills by date then id, cheques by date.
struct AccountOpeningRows {
    std::vector<OpeningBill> bills;
    std::vector<CarriedSettlement> carried;
    std::vector<UnclearedBankItem> issued;
    std::vector<UnclearedBankItem> deposited;
};

}  // namespace orvanta

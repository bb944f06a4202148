#pragma once
// The purchase bill's extra charges (freight, cartage, a discount): the rows as typed, the
// ledgers offered for them, and the charges they count for, signed and to the paisa.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvanta {

// One extra-charge row (freight, cartage, a discount) as typed.
struct PurchaseChargeRow {
    std::optional<QString> account;  // the charge ledger's code; none until one is chosen
    QString searchText;              // the account field
    QString amountText;              // the amount field
};

// A counted charge as stored: signed, to the paisa.
struct PurchaseCharge {
    QString accountCode;
    QString description;
    double amount = 0;
    bool operator==(const PurchaseCharge&) const = default;
};

class PurchaseChargesPart {
  public:
    std::vector<PurchaseChargeRow> _extraChargeRows;
    // The ledgers that are neither parties nor items (TDS payable ones only while TDS applies).
    std::vector<QVariantMap> _chargeAccounts;

    // A field's text as a typed figure (figure_limits::readAmount); none when it is not one or
    // lies beyond what a bill holds.
    static std::optional<double> readNumber(const QString& text);
    static bool _isDiscountAccount(const std::optional<QString>& accountCode);
    // The name_en of the charge ledger with the code; the code itself when there is none.
    QString _chargeAccountName(const QString& accountCode) const;
    // The charge accounts whose name contains the row's text, unless it names the chosen one.
    std::vector<QVariantMap> chargeSuggestions(std::size_t index) const;
    // The counted rows in order: a chosen account and an amount above 0; signed, to the paisa.
    std::vector<PurchaseCharge> countedCharges() const;
    // The counted rows' amounts as typed, unrounded, the discount taken off.
    double netCharges() const;
};

}  // namespace orvanta

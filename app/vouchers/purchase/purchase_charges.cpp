/*
 * Turns the typed charge rows into figures along two paths: the stored charges, signed and rounded
 * to the paisa, and one net sum left unrounded for the tax arithmetic. Both paths pass over the
 * same rows, those with no ledger or no amount above zero, so a half-typed row counts in neither.
 * The discount ledger is recognised by its code and turns the sign.
 */
#include "vouchers/purchase/purchase_charges.h"

#include "utils/figure_limits.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kPurchaseDiscountAccount = QStringLiteral("ACC_DISCOUNT_ALLOWED");

}  // namespace

std::optional<double> PurchaseChargesPart::readNumber(const QString& text) {
    // Beyond what a bill holds the figure is refused, as one that reads as no number.
    return figure_limits::readAmount(text);
}

bool PurchaseChargesPart::_isDiscountAccount(const std::optional<QString>& accountCode) {
    return accountCode && accountCode->trimmed() == kPurchaseDiscountAccount;
}

QString PurchaseChargesPart::_chargeAccountName(const QString& accountCode) const {
    for (const QVariantMap& ledger : _chargeAccounts) {
        if (ledger.value(QStringLiteral("account_code")).toString() != accountCode) continue;
        const QVariant name = ledger.value(QStringLiteral("name_en"));
        // A ledger whose name_en is null or missing shows its code, as an unknown code does.
        return name.isNull() ? accountCode : name.toString();
    }
    return accountCode;
}

std::vector<QVariantMap> PurchaseChargesPart::chargeSuggestions(std::size_t index) const {
    if (index >= _extraChargeRows.size()) return {};
    const PurchaseChargeRow& row = _extraChargeRows[index];
    const QString query = row.searchText.trimmed().toLower();
    if (query.isEmpty()) return {};
    // Once the text equals the chosen ledger's name, case aside, the list closes instead of
    // offering that ledger again.
    if (row.account && _chargeAccountName(*row.account).toLower() == query) return {};
    std::vector<QVariantMap> found;
    for (const QVariantMap& l : _chargeAccounts)
        if (l.value(QStringLiteral("name_en")).toString().toLower().contains(query))
            found.push_back(l);
    return found;
}

std::vector<PurchaseCharge> PurchaseChargesPart::countedCharges() const {
    std::vector<PurchaseCharge> charges;
    for (const PurchaseChargeRow& row : _extraChargeRows) {
        if (!row.account || row.account->trimmed().isEmpty()) continue;
        const auto amount = readNumber(row.amountText);
        if (!amount || *amount <= 0) continue;
        const QString code = row.account->trimmed();
        const double value = money::round(*amount, 2);
        charges.push_back(
            {code, _chargeAccountName(code), code == kPurchaseDiscountAccount ? -value : value});
    }
    return charges;
}

double PurchaseChargesPart::netCharges() const {
    double net = 0;
    for (const PurchaseChargeRow& row : _extraChargeRows) {
        if (!row.account || row.account->trimmed().isEmpty()) continue;
        const auto amount = readNumber(row.amountText);
        if (!amount || *amount <= 0) continue;
        // Adding before rounding matters: two rows of 10.004 give 20.008 here, while
        // countedCharges gives 10.00 for each.
        net += _isDiscountAccount(row.account) ? -*amount : *amount;
    }
    return net;
}

}  // namespace orvanta

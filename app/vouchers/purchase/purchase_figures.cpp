// The arithmetic of the purchase bill: its lines from the grid, the charges, the exact taxes,
// the user's corrections, the proposals and the same-state decision.
#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/ai/scanned_results.h"
#include "services/vouchers/bills/extra_charge_gst.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/party_filter.h"
#include "vouchers/purchase/purchase_state.h"

namespace orvanta {

// Starts from the item lines' totals, adds the net charges to the taxable value, then adds the GST
// shares that the split gives those charges. The typed round-off and the user's tax corrections
// are not read here, so proposals can be worked from this result.
PurchaseTotals PurchaseScreenState::_computeTaxTotals() const {
    PurchaseTotals t = ItemTaxFigures::lineTotals(lines_._items, lines_._isIntraState);
    std::vector<TaxableLine> lines;
    lines.reserve(lines_._items.size());
    for (const PurchaseItemLine& item : lines_._items)
        lines.push_back({item.hsn, item.gstRate, item.amt});
    // The charges as typed, unrounded: the taxable value keeps the paise of a freight.
    const double netCharges = charges_.netCharges();
    t.taxable += netCharges;
    for (const ChargeShare& share :
         ExtraChargeGst::split(!lines_._isIntraState, lines, false, netCharges)) {
        t.cgst += share.cgst;
        t.sgst += share.sgst;
        t.igst += share.igst;
    }
    t.preRoundTotal = t.taxable + t.cgst + t.sgst + t.igst;
    return t;
}

PurchaseTotals PurchaseScreenState::_getEffectiveTotals() const {
    // The three typed tax fields go through the same reader as the charge amounts, so a figure
    // beyond the limit is refused in both places.
    return ItemTaxFigures::effective(_computeTaxTotals(), lines_._cgstController,
                                     lines_._sgstController, lines_._igstController,
                                     &PurchaseChargesPart::readNumber);
}

void PurchaseScreenState::_autoFillRoundOff() {
    // -0.00 reads as a sign the user did not ask for.
    const ItemTaxFigures::Proposals p =
        ItemTaxFigures::propose(_computeTaxTotals(), ItemTaxFigures::ZeroSign::drop);
    // The proposals come from the computed totals, not the effective ones, so an earlier typed tax
    // does not feed into the next proposal.
    lines_._takeProposals(p);
    _changed();
}

double PurchaseScreenState::roundOff() const {
    // An empty, unreadable or refused field counts as no round-off.
    return PurchaseChargesPart::readNumber(_roundOffController).value_or(0);
}

double PurchaseScreenState::grandTotal() const {
    // The sum of the parts as they are stored, in whole paise.
    const PurchaseTotals t = _getEffectiveTotals();
    // Each part becomes paise before the sum, so the total agrees with the stored parts. Taxable
    // 100.004 with CGST and SGST of 9.004 each gives 10000 + 900 + 900 paise, 118.00; adding first
    // would give 118.012 and so 118.01.
    return money::fromPaise(money::toPaise(t.taxable) + money::toPaise(t.cgst) +
                            money::toPaise(t.sgst) + money::toPaise(t.igst) +
                            money::toPaise(roundOff()));
}

int PurchaseScreenState::chargeTakingBillBelowZero() const {
    const PurchaseTotals t = _getEffectiveTotals();
    // Either figure below zero is enough to look for a row, since a round-off or tax can hide a
    // negative taxable value in the total. The result -1 means no row is to blame.
    if (money::toPaise(t.taxable) >= 0 && money::toPaise(grandTotal()) >= 0) return -1;
    qint64 lines = 0;
    for (const PurchaseItemLine& item : lines_._items) lines += money::toPaise(item.amt);
    std::vector<std::optional<qint64>> charges;
    for (const PurchaseChargeRow& row : charges_._extraChargeRows) {
        const std::optional<double> amount = PurchaseChargesPart::readNumber(row.amountText);
        if (!row.account || row.account->trimmed().isEmpty() || !amount || *amount <= 0) {
            // A row that does not count still takes an empty place, because the result is used as
            // a row index. With freight, a blank row and a discount, the discount must stay at
            // index 2.
            charges.emplace_back();
            continue;
        }
        const qint64 paise = money::toPaise(*amount);
        charges.emplace_back(_isDiscountAccount(row.account) ? -paise : paise);
    }
    return ItemTaxFigures::chargeTakingBillBelowZero(lines, charges);
}

QString PurchaseScreenState::chargeNote(std::size_t index) const {
    if (index >= charges_._extraChargeRows.size()) return QString();
    // This test comes first because a refused amount reads as none and so never counts in the
    // below-zero search.
    if (figure_limits::refusesAmount(charges_._extraChargeRows[index].amountText))
        return amount_text::tooLargeText();
    if (int(index) == chargeTakingBillBelowZero())
        return AppStrings::of(QStringLiteral("charge_takes_bill_below_zero"));
    return QString();
}

void PurchaseScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    // The lines must be in place before the proposals, which are worked out from them.
    lines_._takeGridLines(lines);
    _autoFillRoundOff();
}

void PurchaseScreenState::_selectParty(const QVariantMap& ledger) {
    const auto text = [&](const char* key) {
        const QVariant v = ledger.value(QString::fromLatin1(key));
        return v.isNull() ? QString() : v.toString();
    };
    supplier_._partyNameController = text("name_en");
    supplier_._partyGstinController = text("gstin");
    supplier_._partyAccountCode = text("account_code");
    supplier_._partyAddress = text("address");
    supplier_._partyPhone = text("phone");
    supplier_._partyEmail = text("email");
    supplier_._partyLedgerState = text("state");
    // Runs after the GSTIN, account code and state are set, as it reads all three. It announces a
    // change itself when the tax split turns, and the call below covers the case where it does
    // not.
    _checkGstState();
    _changed();
}

void PurchaseScreenState::_checkGstState() {
    // A stored bill keeps the split it was loaded with.
    if (isViewMode()) return;
    const std::optional<bool> intra = ItemTaxFigures::isIntraState(
        _companyGstin, supplier_._partyGstinController,
        !supplier_._partyAccountCode.trimmed().isEmpty(), supplier_._partyLedgerState);
    // With no answer the present split stands. An unchanged answer also stops here, so the
    // proposals are not taken again for nothing.
    if (!intra || *intra == lines_._isIntraState) return;
    lines_._isIntraState = *intra;
    _autoFillRoundOff();
}

QString PurchaseScreenState::companyStateCode() const {
    return ItemTaxFigures::ownStateCode(_companyGstin);
}

QString PurchaseScreenState::customerStateCode() const {
    return ItemTaxFigures::partyStateCode(_companyGstin, supplier_._partyGstinController,
                                          !supplier_._partyAccountCode.trimmed().isEmpty(),
                                          supplier_._partyLedgerState);
}

bool PurchaseScreenState::partyQueryIsExact() const {
    return matchParties(_parties, supplier_._partyNameController).exact;
}

std::vector<QVariantMap> PurchaseScreenState::partySuggestions() const {
    const PartyMatches found = matchParties(_parties, supplier_._partyNameController);
    if (found.exact) return {};
    std::vector<QVariantMap> listed;
    // The matches are positions in _parties, so they hold just as long as that list is unchanged.
    for (const int i : found.matches) listed.push_back(_parties[std::size_t(i)]);
    return listed;
}

void PurchaseScreenState::_addExtraChargeRows() {
    charges_._extraChargeRows.push_back({});
    charges_._extraChargeRows.push_back({});
    // Blank rows count for nothing, so the figures need no new proposals.
    _changed();
}

void PurchaseScreenState::_removeExtraChargeRow(std::size_t index) {
    if (index >= charges_._extraChargeRows.size()) return;
    charges_._extraChargeRows.erase(charges_._extraChargeRows.begin() + std::ptrdiff_t(index));
    // Later rows move down by one place, and the removed amount may have counted, so the figures
    // are proposed afresh.
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeAccount(std::size_t index, const QVariantMap& ledger) {
    if (index >= charges_._extraChargeRows.size()) return;
    PurchaseChargeRow& row = charges_._extraChargeRows[index];
    row.account = ledger.value(QStringLiteral("account_code")).toString();
    // Putting the ledger's name in the field makes chargeSuggestions see an exact match and close
    // the list.
    row.searchText = ledger.value(QStringLiteral("name_en")).toString();
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeSearch(std::size_t index, const QString& text) {
    if (index >= charges_._extraChargeRows.size()) return;
    PurchaseChargeRow& row = charges_._extraChargeRows[index];
    // Setting the same text again must not go further, or it would drop the account just chosen.
    if (row.searchText == text) return;
    row.searchText = text;
    // Edited text no longer stands for the chosen ledger. The row stops counting until an account
    // is picked again, hence the new proposals below.
    row.account.reset();
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeAmount(std::size_t index, const QString& text) {
    if (index >= charges_._extraChargeRows.size()) return;
    if (charges_._extraChargeRows[index].amountText == text) return;
    charges_._extraChargeRows[index].amountText = text;
    _autoFillRoundOff();
}

}  // namespace orvanta

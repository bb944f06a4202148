/*
 * Works out the taxes, totals and round-off of a bill taxed line by line, and settles which
 * state's rules split its tax. The totals run in one direction: lineTotals sums the lines exactly,
 * effective lays the typed taxes over that, and propose turns totals into two-decimal texts. The
 * functions keep no state, so each result depends on the arguments alone.
 */
#include "vouchers/common/item_tax_figures.h"

#include "services/master_data/gst_state_codes.h"
#include "utils/money.h"

namespace orvanta::ItemTaxFigures {

PurchaseTotals lineTotals(const std::vector<PurchaseItemLine>& lines, bool intraState) {
    PurchaseTotals t;
    for (const PurchaseItemLine& item : lines) {
        t.taxable += item.amt;
        // An amount of 1000 at 18 gives 180: 90 each to CGST and SGST within the state, or 180 to
        // IGST.
        const double tax = item.amt * (item.gstRate / 100);
        if (intraState) {
            t.cgst += tax / 2;
            t.sgst += tax / 2;
        } else {
            t.igst += tax;
        }
    }
    t.preRoundTotal = t.taxable + t.cgst + t.sgst + t.igst;
    return t;
}

PurchaseTotals effective(PurchaseTotals t, const QString& cgst, const QString& sgst,
                         const QString& igst, std::optional<double> (*read)(const QString&)) {
    // Only a text that `read` turns down falls back to the computed tax; a number it returns
    // replaces the tax, zero included.
    t.cgst = read(cgst).value_or(t.cgst);
    t.sgst = read(sgst).value_or(t.sgst);
    t.igst = read(igst).value_or(t.igst);
    t.preRoundTotal = t.taxable + t.cgst + t.sgst + t.igst;
    return t;
}

Proposals propose(const PurchaseTotals& t, ZeroSign zeroSign) {
    // The taxes are rounded before they are summed, so the round-off fits the texts shown. Taxable
    // 1000.40 with 90.04 CGST and 90.04 SGST makes 1180.48, nearest rupee 1180: 118000 less 118048
    // paise is -48, shown as "-0.48".
    const double cgst = money::round(t.cgst, 2);
    const double sgst = money::round(t.sgst, 2);
    const double igst = money::round(t.igst, 2);
    // The bill's whole rupees come from its exact total (1234.495 is nearer 1234); the round-off
    // is what takes the parts as stored, each in whole paise, to them: taxable 1234.50 and -0.50.
    const double exact = t.taxable + cgst + sgst + igst;
    qint64 off = 0;
    try {
        const qint64 stored = money::toPaise(t.taxable) + money::toPaise(cgst) +
                              money::toPaise(sgst) + money::toPaise(igst);
        off = money::toPaise(money::round(exact, 0)) - stored;
    } catch (const std::exception&) {
        // Figures beyond any count of paise: the save refuses them; nothing to round off here.
    }
    // No round-off keeps the sign of what the exact total lacked (100.004 shows "-0.00" where
    // the minus is kept).
    const QString roundOff =
        off != 0 ? twoDecimals(money::fromPaise(off), zeroSign)
                 : twoDecimals(zeroSign == ZeroSign::keepMinus && money::round(exact, 0) < exact
                                   ? -0.0001
                                   : 0.0,
                               zeroSign);
    return {twoDecimals(cgst, zeroSign), twoDecimals(sgst, zeroSign), twoDecimals(igst, zeroSign),
            roundOff};
}

QString twoDecimals(double value, ZeroSign zeroSign) {
    const double rounded = money::round(value, 2);
    // The sign is taken from `value`, not from the rounded figure. That is how the -0.0001 passed
    // by propose comes out as "-0.00" with keepMinus.
    if (rounded == 0)
        return zeroSign == ZeroSign::keepMinus && value < 0 ? QStringLiteral("-0.00")
                                                            : QStringLiteral("0.00");
    return QString::number(rounded, 'f', 2);
}

std::optional<bool> isIntraState(const QString& ownGstin, const QString& partyGstin,
                                 bool partyChosen, const QString& partyLedgerState) {
    const QString own = ownGstin.trimmed();
    if (own.size() < 2) return std::nullopt;
    const QString party = partyGstin.trimmed();
    // A party GSTIN with a state code outranks the ledger's state: "29" against "27" is between
    // states whatever the ledger says.
    if (party.size() >= 2) return own.left(2) == party.left(2);
    if (!partyChosen) return std::nullopt;
    const auto code = GstStateCodes::codeOfStateName(partyLedgerState);
    return !code || *code == own.left(2);
}

QString partyStateCode(const QString& ownGstin, const QString& partyGstin, bool partyChosen,
                       const QString& partyLedgerState) {
    const QString party = partyGstin.trimmed();
    if (party.size() >= 2) return party.left(2);
    // The ledger's state counts only for a chosen party; without a known state the company's own
    // code is used, which matches isIntraState treating an unknown state as the same one.
    if (partyChosen)
        if (const auto code = GstStateCodes::codeOfStateName(partyLedgerState)) return *code;
    return ownStateCode(ownGstin);
}

QString ownStateCode(const QString& ownGstin) {
    const QString own = ownGstin.trimmed();
    return own.size() < 2 ? QString() : own.left(2);
}

int chargeTakingBillBelowZero(qint64 linesPaise,
                              const std::vector<std::optional<qint64>>& chargesPaise) {
    // Lines of 10000 with charges -4000 and -7000 run to 6000, then -1000, so row 1 is returned.
    // With -4000 and 500 the sum stays above zero and row 0, the last discount, is returned.
    qint64 running = linesPaise;
    int lastDiscount = -1;
    for (int i = 0; i < int(chargesPaise.size()); ++i) {
        const std::optional<qint64>& charge = chargesPaise[std::size_t(i)];
        // A row that does not count is passed over but keeps its place, so the result is still the
        // row's position on screen.
        if (!charge) continue;
        running += *charge;
        if (running < 0) return i;
        if (*charge < 0) lastDiscount = i;
    }
    return lastDiscount;
}

}  // namespace orvanta::ItemTaxFigures

/*
 * Computes the GST figures of a purchase from its item lines and turns them into two-decimal
 * texts. lineTotals gives unrounded sums, effective lays typed tax values over them, and propose
 * rounds the taxes and derives the round-off. twoDecimals does the formatting for propose and
 * settles how a rounded zero is signed.
 */
#include "vouchers/item_tax_figures.h"

#include "utils/money.h"

namespace orvanta::ItemTaxFigures {

PurchaseTotals lineTotals(const std::vector<PurchaseItemLine>& lines, bool intraState) {
    PurchaseTotals t;
    for (const PurchaseItemLine& item : lines) {
        t.taxable += item.amt;
        // An amount of 1000 at rate 18 gives tax 180: 90 each to CGST and SGST within a state,
        // otherwise 180 to IGST.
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
    // Text that read cannot turn into a number keeps the computed tax, while a typed 0 does
    // replace it. The total must be summed again afterwards.
    t.cgst = read(cgst).value_or(t.cgst);
    t.sgst = read(sgst).value_or(t.sgst);
    t.igst = read(igst).value_or(t.igst);
    t.preRoundTotal = t.taxable + t.cgst + t.sgst + t.igst;
    return t;
}

Proposals propose(const PurchaseTotals& t, ZeroSign zeroSign) {
    const double cgst = money::round(t.cgst, 2);
    const double sgst = money::round(t.sgst, 2);
    const double igst = money::round(t.igst, 2);
    // Sums the already rounded taxes, so the round-off fits the figures shown: 100.40 + 9.04 +
    // 9.04 = 118.48 rounds to 118, giving -0.48.
    const double total = t.taxable + cgst + sgst + igst;
    return {twoDecimals(cgst, zeroSign), twoDecimals(sgst, zeroSign), twoDecimals(igst, zeroSign),
            twoDecimals(money::round(total, 0) - total, zeroSign)};
}

QString twoDecimals(double value, ZeroSign zeroSign) {
    const double rounded = money::round(value, 2);
    // Zero is handled apart because a negative zero would print its minus. The sign is taken from
    // the unrounded value: -0.004 gives "-0.00" with keepMinus and "0.00" otherwise.
    if (rounded == 0)
        return zeroSign == ZeroSign::keepMinus && value < 0 ? QStringLiteral("-0.00")
                                                            : QStringLiteral("0.00");
    return QString::number(rounded, 'f', 2);
}

}  // namespace orvanta::ItemTaxFigures

/*
 * Sums a bill's lines into groups and gives each group its part of the net charges with the tax on
 * it. split makes one pass over the lines for the groups and the total, then hands each group to
 * shareOf, which does the arithmetic. No state is kept between calls.
 */
#include "extra_charge_gst.h"

#include <QtCore/QHash>

#include <cmath>

#include "utils/money.h"

namespace orvanta {

namespace {

struct Group {
    QString hsn;
    double rate = 0.0;
    double taxable = 0.0;
};

double up(double v, bool roundUp) {
    if (!roundUp) return v;
    // The billionth keeps 5.0000000001 at 5; + 0.0 turns the -0 of ceil(-1e-9) into 0.
    return std::ceil(v - 1e-9) + 0.0;
}

}  // namespace

QString ExtraChargeGst::numberText(double value) {
    QString text = money::shortestText(value);
    // An exponent form, inf or nan is left as it is, since ".0" after it would spoil the number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString ExtraChargeGst::key(const QString& hsn, double rate) {
    return hsn + QLatin1Char('|') + numberText(rate);
}

std::vector<ChargeShare> ExtraChargeGst::split(bool interState,
                                               const std::vector<TaxableLine>& lines, bool roundUp,
                                               double netCharges) {
    std::vector<Group> groups;
    // Holds positions in groups, not pointers, as push_back may move the groups. The vector keeps
    // the order of first occurrence, which the hash would lose.
    QHash<QString, std::size_t> index;
    double total = 0.0;
    for (const TaxableLine& line : lines) {
        const QString k = key(line.hsn, line.rate);
        auto it = index.find(k);
        if (it == index.end()) {
            it = index.insert(k, groups.size());
            groups.push_back({line.hsn, line.rate, 0.0});
        }
        groups[*it].taxable += line.taxable;
        total += line.taxable;
    }
    // Nothing to split over, or nothing to split: compared in whole paise.
    if (money::toPaise(total) <= 0 || money::toPaise(netCharges) == 0) return {};

    std::vector<ChargeShare> out;
    out.reserve(groups.size());
    for (const Group& g : groups) {
        ChargeShare s = shareOf(interState, g.rate, g.taxable, total, roundUp, netCharges);
        s.hsn = g.hsn;
        out.push_back(std::move(s));
    }
    return out;
}

ChargeShare ExtraChargeGst::shareOf(bool interState, double rate, double groupTaxable,
                                    double totalTaxable, bool roundUp, double netCharges) {
    // Divides by the total, so it must not be 0; split returns before this for such a bill.
    // Charges of 100 over a group of 250 out of 1000 give a share of 25, and at 18 percent a tax
    // of 4.5.
    const double share = netCharges * groupTaxable / totalTaxable;
    const double tax = share * rate / 100.0;
    const double sign = tax < 0.0 ? -1.0 : 1.0;
    const double magnitude = std::abs(tax);
    ChargeShare s{.rate = rate, .share = share};
    if (interState) {
        s.igst = sign * up(magnitude, roundUp);
    } else {
        // Each half is rounded on its own: a tax of 4.5 rounded up gives 3 and 3, so 6 in all,
        // where the inter-state tax is 5.
        s.cgst = sign * up(magnitude / 2.0, roundUp);
        s.sgst = s.cgst;
    }
    // A zero share carries zero taxes, not -0.
    s.igst += 0.0;
    s.cgst += 0.0;
    s.sgst += 0.0;
    return s;
}

}  // namespace orvanta

#include "books/income_tax_count.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "documents/itr_computation_pdf.h"
#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "fakes/shipped_slabs.h"
#include "screens/incometax/itr_computation_state.h"
#include "services/master_data/tax_master_engine.h"
#include "utils/money.h"

namespace orvanta::test {

namespace {

constexpr Paise kRupee = 100;

// a × num / den to the nearest paisa, half up (amounts here are never negative).
Paise share(Paise a, qint64 num, qint64 den) {
    return (a * num * 2 + den) / (den * 2);
}

struct Band {
    qint64 upTo;  // rupees; -1: no end
    int percent;
};
const std::vector<Band> kNewBands = {{400000, 0},   {800000, 5},   {1200000, 10}, {1600000, 15},
                                     {2000000, 20}, {2400000, 25}, {-1, 30}};
const std::vector<Band> kOldBands = {{250000, 0}, {500000, 5}, {1000000, 20}, {-1, 30}};

Paise slabTaxOf(const std::vector<Band>& bands, qint64 rupees) {
    Paise tax = 0;
    qint64 from = 0;
    for (const Band& b : bands) {
        const qint64 to = b.upTo < 0 ? rupees : std::min(rupees, b.upTo);
        if (to > from) tax += (to - from) * b.percent;  // rupees × percent = paise
        if (b.upTo < 0 || rupees <= b.upTo) break;
        from = b.upTo;
    }
    return tax;
}

// 111A at 20 %, 112A at 12.5 % beyond 1,25,000; the basic exemption the normal income leaves
// unused takes the 111A gain first, then the 112A gain.
Paise stcgTaxOf(const std::vector<Band>& bands, qint64 normal, qint64 stcg) {
    const qint64 unused = std::max<qint64>(0, bands.front().upTo - normal);
    return share(std::max<qint64>(0, stcg - unused) * kRupee, 20, 100);
}

Paise gainsTaxOf(const std::vector<Band>& bands, qint64 normal, qint64 stcg, qint64 ltcg) {
    const qint64 unused = std::max<qint64>(0, bands.front().upTo - normal - stcg);
    const qint64 ltcgCharged = std::max<qint64>(0, ltcg - std::min<qint64>(ltcg, 125000) - unused);
    return stcgTaxOf(bands, normal, stcg) + share(ltcgCharged * kRupee, 125, 1000);
}

// Surcharge lines: above 5 Cr and 2 Cr the income tested leaves out the 111A and 112A gains,
// and the tax on those gains never carries more than 15 %.
struct Line {
    qint64 above;
    int oldPercent, newPercent;
    bool normalOnly;
};
const Line kLines[] = {{50000000, 37, 25, true},
                       {20000000, 25, 25, true},
                       {10000000, 15, 15, false},
                       {5000000, 10, 10, false}};

}  // namespace

Counted countedTax(const Income& in) {
    const auto& bands = in.isNew ? kNewBands : kOldBands;
    const qint64 standard = in.business ? 0 : std::min<qint64>(in.salary, in.isNew ? 75000 : 50000);
    const qint64 house = in.house >= 0 ? in.house
                         : in.isNew    ? 0
                                       : std::max<qint64>(in.house, -200000);
    const qint64 net = std::max<qint64>(0, in.salary - standard + house + in.blockGain);
    const qint64 normal = (net + 5) / 10 * 10;  // section 288A
    const qint64 stcg = std::max<qint64>(0, in.stcg111A);
    const qint64 ltcg = std::max<qint64>(0, in.ltcg112A + std::min<qint64>(0, in.stcg111A));
    const qint64 total = normal + stcg + ltcg;

    Counted c;
    c.normalIncome = normal * kRupee;
    // The total income printed is the heads' sum; only the income taxed at the normal rates is
    // rounded to the ten.
    c.totalIncome = (net + stcg + ltcg) * kRupee;
    c.slabTax = slabTaxOf(bands, normal);
    c.gainsTax = gainsTaxOf(bands, normal, stcg, ltcg);
    const qint64 limit = in.isNew ? 1200000 : 500000;
    if (total <= limit)
        // The old regime's rebate is against the 111A gain's tax as charged, after the basic
        // exemption the normal income left unused.
        c.rebate = std::min(in.isNew ? c.slabTax : c.slabTax + stcgTaxOf(bands, normal, stcg),
                            (in.isNew ? 60000 : 12500) * kRupee);
    // New regime: past the limit the tax may exceed the income above the limit by nothing.
    if (in.isNew && total > limit) {
        const Paise over = (total - limit) * kRupee;
        const Paise tax = c.slabTax + c.gainsTax;
        if (tax > over) c.rebateRelief = std::min(tax - over, c.slabTax);
    }
    const Paise normalTax = c.slabTax - std::min(c.slabTax, c.rebate + c.rebateRelief);
    const Paise before = std::max<Paise>(0, c.slabTax + c.gainsTax - c.rebate - c.rebateRelief);
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        const Line& l = kLines[i];
        if ((l.normalOnly ? normal : total) <= l.above) continue;
        const int rate = in.isNew ? l.newPercent : l.oldPercent;
        const int below = i + 1 < std::size(kLines)
                              ? (in.isNew ? kLines[i + 1].newPercent : kLines[i + 1].oldPercent)
                              : 0;
        // One product rounded once: the normal income's tax at the rate, the gains' at most 15 %.
        c.surcharge = (normalTax * rate + (before - normalTax) * std::min(rate, 15) + 50) / 100;
        if (rate > below) {
            // The tax and surcharge on an income of the threshold itself: the normal income kept,
            // the gains cut to fit (111A first); a line that leaves the gains out cuts the normal
            // income alone.
            qint64 normalAt = l.above, stcgAt = stcg, ltcgAt = ltcg, excess = normal - l.above;
            if (!l.normalOnly) {
                normalAt = std::min(normal, l.above);
                stcgAt = std::min(stcg, l.above - normalAt);
                ltcgAt = std::min(ltcg, l.above - normalAt - stcgAt);
                excess = total - l.above;
            }
            const Paise slabAt = slabTaxOf(bands, normalAt);
            const Paise gainsAt = gainsTaxOf(bands, normalAt, stcgAt, ltcgAt);
            // The threshold's surcharge, too, is one product rounded once.
            const Paise atThreshold =
                slabAt + gainsAt + (slabAt * below + gainsAt * std::min(below, 15) + 50) / 100;
            const Paise partOver = before + c.surcharge - atThreshold;
            if (partOver > excess * kRupee)
                c.surchargeRelief = std::min(c.surcharge, partOver - excess * kRupee);
        }
        break;
    }
    const Paise charged = before + c.surcharge - c.surchargeRelief;
    c.cess = share(charged, 4, 100);
    c.total = charged + c.cess;
    return c;
}

namespace {

using F = ItrComputationState::Field;

// What the screen hands its report once the income is typed into it; a business (a company
// with a GSTIN) reads its block gain from the books. Nothing when it hands none.
std::optional<ItrReportInputs> typedIntoTheScreen(const Income& in, QStringList& faults) {
    ItrServices s;
    s.compute = [](const IncomeTaxComputationInput& x) {
        return TaxMasterEngine::computeOver(shippedSlabRows(), x);
    };
    s.preference = [&in](const QString& key) {
        return in.business && key.endsWith(QStringLiteral("_gstin"))
                   ? QStringLiteral("03ABCDE1234F1Z5")
                   : QString();
    };
    const qint64 gain = in.blockGain;
    s.blockGain = [gain](QString, QString) -> QCoro::Task<double> { co_return double(gain); };
    std::optional<ItrReportInputs> handed;
    s.report = [&handed](ItrReportInputs r) -> QCoro::Task<> {
        handed = std::move(r);
        co_return;
    };
    ItrComputationState state(QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
                              QStringLiteral("2025-26"), QStringLiteral("c1"), ItrLoaders{}, s);
    QCoro::waitFor(state._checkBusinessMode());
    if (state.isBusiness() != in.business)
        faults << (in.business ? QStringLiteral("the screen took the business for a salary")
                               : QStringLiteral("the screen took the salary for a business"));
    state._selectRegime(in.isNew ? TaxRegime::newRegime : TaxRegime::old);
    const std::pair<F, qint64> typed[] = {{F::grossSalary, in.salary},
                                          {F::houseProperty, in.house},
                                          {F::stcg111A, in.stcg111A},
                                          {F::ltcg112A, in.ltcg112A}};
    for (const auto& [field, rupees] : typed) state.setText(field, QString::number(rupees));
    QCoro::waitFor(state._generateReport());
    if (!handed) faults << QStringLiteral("the screen printed nothing");
    return handed;
}

// The rows' sum ("Less :" rows taken off); a subtotal row named in `subtotals` must equal the
// sum so far and is not added. Returns the sum of the rows before the last.
qint64 addedUp(const std::vector<std::pair<QString, qint64>>& rows,
               std::initializer_list<const char*> subtotals, QStringList& faults) {
    qint64 sum = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto& [label, rupees] = rows[i];
        const bool isSubtotal = std::any_of(subtotals.begin(), subtotals.end(), [&](const char* s) {
            return label == QString::fromUtf8(s);
        });
        if (isSubtotal) {
            if (rupees != sum)
                faults << QStringLiteral("printed %1 %2, the rows above make %3")
                              .arg(label)
                              .arg(rupees)
                              .arg(sum);
            continue;
        }
        sum += label.startsWith(QStringLiteral("Less :")) ? -rupees : rupees;
    }
    return sum;
}

qint64 wholeRupees(Paise p) {
    return (p + 50) / 100;
}

}  // namespace

QStringList computationFaults(const QString& name, const Income& in) {
    QStringList faults;
    const Counted want = countedTax(in);
    const std::optional<ItrReportInputs> handed = typedIntoTheScreen(in, faults);
    if (!handed) return {name + QStringLiteral(": ") + faults.join(QStringLiteral("; "))};
    const TaxRegimeResult& r = handed->result;

    // The engine, figure by figure.
    const std::pair<const char*, std::pair<Paise, Paise>> figures[] = {
        {"taxable income", {money::toPaise(r.taxableIncome), want.normalIncome}},
        {"slab tax", {money::toPaise(r.slabTax), want.slabTax}},
        {"rebate", {money::toPaise(r.rebate87A), want.rebate}},
        {"rebate's marginal relief", {money::toPaise(r.marginalRelief), want.rebateRelief}},
        {"tax on the gains", {money::toPaise(r.ltcgTax + r.stcgTax), want.gainsTax}},
        {"surcharge before relief",
         {money::toPaise(r.surcharge + r.surchargeRelief), want.surcharge}},
        {"surcharge relief", {money::toPaise(r.surchargeRelief), want.surchargeRelief}},
        {"cess", {money::toPaise(r.cess), want.cess}},
        {"total tax", {money::toPaise(r.totalTax), want.total}}};
    for (const auto& [figure, values] : figures)
        if (values.first != values.second)
            faults << QStringLiteral("the engine's %1 %2, the count %3")
                          .arg(QString::fromUtf8(figure),
                               money::fixedText(money::fromPaise(values.first), 2),
                               money::fixedText(money::fromPaise(values.second), 2));

    // The printed computation: the tax column to "Total Tax" and on to "Total", the heads to
    // the gross total income and on to the total income, each total the count's.
    const RenderedDocument doc = ItrComputationPdfGenerator::render(*handed);
    const PdfTool tool(doc.bytes);
    const QString text = tool.text();
    const auto tax =
        printedRows(text, QStringLiteral("Tax at Normal Rates"), QStringLiteral("Total"));
    if (tax.empty() || tax.back().first != QStringLiteral("Total")) {
        faults << QStringLiteral("no printed tax column ending at Total");
    } else {
        const qint64 sum = addedUp(tax, {"Total Tax"}, faults);
        if (sum != tax.back().second || tax.back().second != wholeRupees(want.total))
            faults << QStringLiteral("the printed tax rows make %1, their Total %2, the count %3")
                          .arg(sum)
                          .arg(tax.back().second)
                          .arg(wholeRupees(want.total));
    }
    const QString firstHead =
        in.business ? QStringLiteral("Income From Business") : QStringLiteral("Income from Salary");
    const auto heads = printedRows(text, firstHead, QStringLiteral("Total Income"));
    if (heads.size() < 2 || heads.back().first != QStringLiteral("Total Income")) {
        faults << QStringLiteral("no printed heads ending at Total Income");
    } else {
        const qint64 sum = addedUp(heads, {"Gross Total Income"}, faults);
        if (sum != heads.back().second || heads.back().second != wholeRupees(want.totalIncome))
            faults << QStringLiteral("the printed heads make %1, the Total Income %2, the count %3")
                          .arg(sum)
                          .arg(heads.back().second)
                          .arg(wholeRupees(want.totalIncome));
    }
    for (QString& f : faults) f.prepend(name + QStringLiteral(": "));
    return faults;
}

QStringList drawnComputationsFaults(quint32 seed) {
    std::mt19937 draw(seed);
    const auto upTo = [&draw](qint64 most) {
        return qint64(std::uniform_int_distribution<qint64>(0, most)(draw));
    };
    const qint64 floors[] = {300000, 5000000, 10000000, 20000000, 50000000};
    QStringList out;
    for (std::size_t band = 0; band < std::size(floors); ++band) {
        const qint64 ceiling = band + 1 < std::size(floors) ? floors[band + 1] : 2 * floors[band];
        // Near the floor, where the relief works, on every other seed and band.
        const bool nearFloor = (seed + band) % 2 == 1;
        Income in{upTo(1) == 1, 0};
        const qint64 width = nearFloor ? floors[band] / 50 : ceiling - floors[band];
        const qint64 total = floors[band] + 1 + upTo(width - 1);
        // A gain or loss of either kind one time in two, up to a fifth of the income.
        if (upTo(1)) in.stcg111A = upTo(total / 5) - (upTo(3) == 0 ? total / 10 : 0);
        if (upTo(1)) in.ltcg112A = upTo(total / 5) - (upTo(3) == 0 ? total / 10 : 0);
        if (upTo(2) == 0) in.house = upTo(400000) - 250000;
        const qint64 standard = in.isNew ? 75000 : 50000;
        in.salary = std::max<qint64>(0, total - std::max<qint64>(0, in.stcg111A) -
                                            std::max<qint64>(0, in.ltcg112A) - in.house) +
                    standard;
        const QString name =
            QStringLiteral("income %1 of seed %2 (%3, salary %4, house %5, 111A %6, 112A %7)")
                .arg(band + 1)
                .arg(seed)
                .arg(in.isNew ? QStringLiteral("new") : QStringLiteral("old"))
                .arg(in.salary)
                .arg(in.house)
                .arg(in.stcg111A)
                .arg(in.ltcg112A);
        out << computationFaults(name, in);
    }
    return out;
}

}  // namespace orvanta::test

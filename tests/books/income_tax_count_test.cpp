// Income tax counted afresh from the Act's rules in whole paise, for a table of incomes typed into
// the computation screen (both regimes; salary, business with a block gain u/s 50, house
// property, gains and losses u/s 111A and 112A; at, just below and just above the rebate limit
// and each surcharge threshold), and held to what the engine works out and to the computation as
// printed: each printed column's rows add up to its printed total, and each total is the count.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

#include "documents/itr_computation_pdf.h"
#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "screens/incometax/itr_computation_state.h"
#include "services/master_data/tax_master_engine.h"
#include "utils/money.h"
#include "fakes/shipped_slabs.h"

using namespace orvanta;
using F = ItrComputationState::Field;

namespace {

using Paise = qint64;
constexpr Paise kRupee = 100;

// a × num / den to the nearest paisa, half up (amounts here are never negative).
Paise share(Paise a, qint64 num, qint64 den) {
    return (a * num * 2 + den) / (den * 2);
}

// What a resident below 60 declares, in whole rupees.
struct Income {
    bool isNew;
    qint64 salary;        // or the business income when `business`
    qint64 house = 0;     // negative: a loss
    qint64 stcg111A = 0;  // negative: a loss
    qint64 ltcg112A = 0;  // negative: a loss
    bool business = false;
    qint64 blockGain = 0;  // section 50, business only
};

struct Counted {
    Paise totalIncome = 0, normalIncome = 0, slabTax = 0, rebate = 0, rebateRelief = 0,
          gainsTax = 0, surcharge = 0, surchargeRelief = 0, cess = 0, total = 0;
};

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
Paise gainsTaxOf(const std::vector<Band>& bands, qint64 normal, qint64 stcg, qint64 ltcg) {
    qint64 unused = std::max<qint64>(0, bands.front().upTo - normal);
    const qint64 stcgCharged = std::max<qint64>(0, stcg - unused);
    unused = std::max<qint64>(0, unused - stcg);
    const qint64 ltcgCharged = std::max<qint64>(0, ltcg - std::min<qint64>(ltcg, 125000) - unused);
    return share(stcgCharged * kRupee, 20, 100) + share(ltcgCharged * kRupee, 125, 1000);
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

Counted count(const Income& in) {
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
    c.totalIncome = total * kRupee;
    c.slabTax = slabTaxOf(bands, normal);
    c.gainsTax = gainsTaxOf(bands, normal, stcg, ltcg);
    const qint64 limit = in.isNew ? 1200000 : 500000;
    if (total <= limit)
        c.rebate = std::min(in.isNew ? c.slabTax : c.slabTax + share(stcg * kRupee, 20, 100),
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
        c.surcharge =
            share(normalTax, rate, 100) + share(before - normalTax, std::min(rate, 15), 100);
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
            const Paise atThreshold = slabAt + share(slabAt, below, 100) + gainsAt +
                                      share(gainsAt, std::min(below, 15), 100);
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

// What the screen hands its report once the income is typed into it; a business (a company
// with a GSTIN) reads its block gain from the books.
ItrReportInputs typedIntoTheScreen(const Income& in) {
    ItrServices s;
    s.compute = [](const IncomeTaxComputationInput& x) {
        return TaxMasterEngine::computeOver(test::shippedSlabRows(), x);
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
    EXPECT_EQ(state.isBusiness(), in.business);
    state._selectRegime(in.isNew ? TaxRegime::newRegime : TaxRegime::old);
    const std::pair<F, qint64> typed[] = {{F::grossSalary, in.salary},
                                          {F::houseProperty, in.house},
                                          {F::stcg111A, in.stcg111A},
                                          {F::ltcg112A, in.ltcg112A}};
    for (const auto& [field, rupees] : typed) state.setText(field, QString::number(rupees));
    QCoro::waitFor(state._generateReport());
    EXPECT_TRUE(handed);
    return handed.value_or(ItrReportInputs{});
}

// The rows' sum ("Less :" rows taken off); a subtotal row named in `subtotals` must equal the
// sum so far and is not added. Returns the sum of the rows before the last.
qint64 addedUp(const std::vector<std::pair<QString, qint64>>& rows,
               std::initializer_list<const char*> subtotals) {
    qint64 sum = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto& [label, rupees] = rows[i];
        const bool isSubtotal = std::any_of(subtotals.begin(), subtotals.end(), [&](const char* s) {
            return label == QString::fromUtf8(s);
        });
        if (isSubtotal) {
            EXPECT_EQ(rupees, sum) << label.toStdString();
            continue;
        }
        sum += label.startsWith(QStringLiteral("Less :")) ? -rupees : rupees;
    }
    return sum;
}

qint64 wholeRupees(Paise p) {
    return (p + 50) / 100;
}

TEST(IncomeTaxCount, TheEngineAndThePrintedComputationMakeTheCount) {
    struct Case {
        const char* name;
        Income in;
    };
    const Case cases[] = {
        // The rebate limit of the new regime, 12,00,000, and its marginal relief.
        {"new, 10 below the rebate limit", {true, 1274990}},
        {"new, at the rebate limit", {true, 1275000}},
        {"new, a rupee over by a 111A gain", {true, 1275000, 0, 1}},
        {"new, 10 over", {true, 1275010}},
        {"new, relief ends", {true, 1350000}},
        {"new, 111A at the limit", {true, 1175000, 0, 100000}},
        {"new, 112A a rupee over", {true, 1075000, 0, 0, 200001}},
        {"new, business and a block gain past the limit", {true, 1195000, 0, 0, 0, true, 15000}},
        // The old regime's rebate limit, 5,00,000, with a 111A gain.
        {"old, at the rebate limit", {false, 550000}},
        {"old, 10 over", {false, 550010}},
        {"old, a 111A gain a rupee over", {false, 450000, 0, 100001}},
        {"old, 111A within the limit", {false, 450000, 0, 100000}},
        // House property and losses on the gains.
        {"old, house loss beyond 2,00,000", {false, 2050000, -300000}},
        {"new, house loss", {true, 2075000, -300000}},
        {"new, house income", {true, 1575000, 240000}},
        {"new, 111A loss against 112A", {true, 3075000, 0, -50000, 300000}},
        {"old, 112A loss", {false, 3050000, 0, 0, -50000}},
        {"old, 112A within the exemption", {false, 3050000, 0, 0, 125000}},
        // 50,00,000: 10 %.
        {"new, at 50 L", {true, 5075000}},
        {"new, 10 over 50 L", {true, 5075010}},
        {"new, 50 L and a rupee by 111A", {true, 5075000, 0, 1}},
        {"new, 50 L with gains, relief", {true, 4075000, 0, 1010003}},
        {"old, 10 over 50 L", {false, 5050010}},
        {"old, 50 L a rupee over by 112A", {false, 4050000, 0, 0, 1000001}},
        // 1,00,00,000: 15 %.
        {"new, at 1 Cr", {true, 10075000}},
        {"new, 10 over 1 Cr", {true, 10075010}},
        {"old, 1 Cr and a rupee by 111A", {false, 10050000, 0, 1}},
        {"new, 1 Cr crossed by gains", {true, 9075000, 0, 1000003}},
        // 2,00,00,000: 25 % on the normal income only.
        {"new, at 2 Cr", {true, 20075000}},
        {"new, 10 over 2 Cr", {true, 20075010}},
        {"old, 10 over 2 Cr", {false, 20050010}},
        {"new, 2 Cr crossed by gains only", {true, 19075000, 0, 2000000}},
        {"new, 10 over 2 Cr with gains", {true, 20075010, 0, 5000003}},
        // 5,00,00,000: 37 % in the old regime, 25 % in the new.
        {"old, at 5 Cr", {false, 50050000}},
        {"old, 10 over 5 Cr", {false, 50050010}},
        {"old, 10 over 5 Cr with gains", {false, 50050010, 0, 10000003, 2000000}},
        {"new, 10 over 5 Cr", {true, 50075010}},
        {"old, business over 5 Cr and a block gain", {false, 50000000, 0, 0, 0, true, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Counted want = count(c.in);
        const ItrReportInputs in = typedIntoTheScreen(c.in);
        const TaxRegimeResult& r = in.result;

        // The engine, figure by figure.
        EXPECT_EQ(money::toPaise(r.taxableIncome), want.normalIncome);
        EXPECT_EQ(money::toPaise(r.slabTax), want.slabTax);
        EXPECT_EQ(money::toPaise(r.rebate87A), want.rebate);
        EXPECT_EQ(money::toPaise(r.marginalRelief), want.rebateRelief);
        EXPECT_EQ(money::toPaise(r.ltcgTax + r.stcgTax), want.gainsTax);
        EXPECT_EQ(money::toPaise(r.surcharge + r.surchargeRelief), want.surcharge);
        EXPECT_EQ(money::toPaise(r.surchargeRelief), want.surchargeRelief);
        EXPECT_EQ(money::toPaise(r.cess), want.cess);
        EXPECT_EQ(money::toPaise(r.totalTax), want.total);

        // The printed computation: the tax column to "Total Tax" and on to "Total", the heads to
        // the gross total income and on to the total income, each total the count's.
        const RenderedDocument doc = ItrComputationPdfGenerator::render(in);
        const test::PdfTool tool(doc.bytes);
        const QString text = tool.text();
        const auto tax =
            test::printedRows(text, QStringLiteral("Tax at Normal Rates"), QStringLiteral("Total"));
        ASSERT_FALSE(tax.empty());
        ASSERT_EQ(tax.back().first, QStringLiteral("Total"));
        EXPECT_EQ(addedUp(tax, {"Total Tax"}), tax.back().second);
        EXPECT_EQ(tax.back().second, wholeRupees(want.total));

        const QString firstHead = c.in.business ? QStringLiteral("Income From Business")
                                                : QStringLiteral("Income from Salary");
        const auto heads = test::printedRows(text, firstHead, QStringLiteral("Total Income"));
        ASSERT_GE(heads.size(), 2u);
        ASSERT_EQ(heads.back().first, QStringLiteral("Total Income"));
        EXPECT_EQ(addedUp(heads, {"Gross Total Income"}), heads.back().second);
        EXPECT_EQ(heads.back().second, wholeRupees(want.totalIncome));
    }
}

}  // namespace

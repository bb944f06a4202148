// The income tax of both regimes over the shipped slab master and over small masters that show
// one rule each: slabs, the rebate and its relief, gains, surcharge and its relief, cess, the
// deductions of the old regime, and the choice of the year's rows.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "models/income_tax_records.h"
#include "utils/data_error.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/income_tax_calculator.h"
#include "utils/money.h"
#include "fakes/shipped_slabs.h"

using namespace orvanta;

namespace {

IncomeTaxComputationInput salary(double gross) {
    IncomeTaxComputationInput in;
    in.grossSalary = gross;
    return in;
}

#define EXPECT_RUPEES(actual, expected) \
    EXPECT_EQ(money::toPaise(actual), money::toPaise(expected)) << #actual << " = " << (actual)

struct Figures {
    const char* name;
    TaxRegime regime;
    double gross, ltcg, stcg;
    double taxable, slab, rebate, relief, surcharge, cess, total;
};

TEST(IncomeTaxEngine, FiguresOfBothRegimesOverTheShippedMaster) {
    const TaxRegime N = TaxRegime::newRegime, O = TaxRegime::old;
    const Figures cases[] = {
        {"rebate in full at the limit", N, 1275000, 0, 0, 1200000, 60000, 60000, 0, 0, 0, 0},
        {"rebate relief just past it", N, 1285000, 0, 0, 1210000, 61500, 0, 51500, 0, 400, 10400},
        {"rebate up to the slab tax", N, 925000, 0, 0, 850000, 25000, 25000, 0, 0, 0, 0},
        {"taxable rounds down to ten", N, 1309564, 0, 0, 1234560, 65184, 0, 30624, 0, 1382.40,
         35942.40},
        {"taxable rounds five up", N, 1309565, 0, 0, 1234570, 65185.50, 0, 30615.50, 0, 1382.80,
         35952.80},
        {"old: a rupee past the limit", O, 550010, 0, 0, 500010, 12502, 0, 0, 0, 500.08, 13002.08},
        {"old: at the limit", O, 550000, 0, 0, 500000, 12500, 12500, 0, 0, 0, 0},
        {"old: STCG pushes past the limit", O, 500000, 0, 60000, 450000, 10000, 0, 0, 0, 880,
         22880},
        {"unused exemption absorbs gains", N, 75000, 200000, 50000, 0, 0, 0, 0, 0, 0, 0},
        {"new: STCG pushes past the limit", N, 1175000, 0, 200000, 1100000, 50000, 0, 0, 0, 3600,
         93600},
        {"old: LTCG pushes past the limit", O, 450000, 150000, 0, 400000, 7500, 0, 0, 0, 425,
         11050},
        {"surcharge relief at 50 lakh", N, 5085000, 0, 0, 5010000, 1083000, 0, 101300, 7000, 43600,
         1133600},
        {"exactly 50 lakh: no surcharge", N, 5075000, 0, 0, 5000000, 1080000, 0, 0, 0, 43200,
         1123200},
        {"STCG loss counts 0", N, 1000000, 0, -50000, 925000, 32500, 32500, 0, 0, 0, 0},
        {"STCG loss set off against LTCG", N, 1000000, 200000, -50000, 925000, 32500, 32500, 0, 0,
         125, 3250},
        // 87A and its relief measure the total income, the gains included: the tax on it less
        // the excess over 12 lakh, the relief at most the tax at the slab rates.
        {"new: relief on a total income with LTCG", N, 1285000, 50000, 0, 1210000, 61500, 0, 1500,
         0, 2400, 62400},
        {"new: relief on a total income with STCG", N, 1270000, 0, 10000, 1195000, 59500, 0, 56500,
         0, 200, 5200},
        {"new: that salary alone", N, 1270000, 0, 0, 1195000, 59500, 59500, 0, 0, 0, 0},
        // The old regime's rebate covers the 111A tax too (not the 112A tax).
        {"old: rebate against the STCG tax", O, 350000, 0, 100000, 300000, 2500, 12500, 0, 0, 400,
         10400},
        {"old: no rebate against the LTCG tax", O, 300000, 200000, 0, 250000, 0, 0, 0, 0, 375,
         9750},
        // The rebate's relief is at most the tax at the slab rates: here none, the 111A tax
        // stays whole (without that bound the relief would leave 10,400).
        {"new: no relief beyond the slab tax", N, 475000, 0, 810000, 400000, 0, 0, 0, 0, 6480,
         168480},
    };
    for (const Figures& c : cases) {
        SCOPED_TRACE(c.name);
        IncomeTaxComputationInput in = salary(c.gross);
        in.ltcg112A = c.ltcg;
        in.stcg111A = c.stcg;
        const TaxRegimeResult r = TaxMasterEngine::computeOver(test::shippedSlabRows(), in).of(c.regime);
        EXPECT_RUPEES(r.taxableIncome, c.taxable);
        EXPECT_RUPEES(r.slabTax, c.slab);
        EXPECT_RUPEES(r.rebate87A, c.rebate);
        // The rebate's relief or the surcharge's (no case here has both).
        EXPECT_RUPEES(r.marginalRelief + r.surchargeRelief, c.relief);
        EXPECT_RUPEES(r.surcharge, c.surcharge);
        EXPECT_RUPEES(r.cess, c.cess);
        EXPECT_RUPEES(r.totalTax, c.total);
        EXPECT_TRUE(r.slabYearNote().isEmpty());
    }
}

TEST(IncomeTaxEngine, GainsAndTheirTaxes) {
    IncomeTaxComputationInput in = salary(1175000);
    in.stcg111A = 200000;
    const TaxRegimeResult n = TaxMasterEngine::computeOver(test::shippedSlabRows(), in).newResult;
    EXPECT_RUPEES(n.stcgTax, 40000);
    EXPECT_RUPEES(n.grossTotalIncome, 1300000);  // after the standard deduction

    IncomeTaxComputationInput lt = salary(1000000);
    lt.ltcg112A = 200000;
    lt.stcg111A = -50000;
    const TaxRegimeResult l = TaxMasterEngine::computeOver(test::shippedSlabRows(), lt).newResult;
    EXPECT_RUPEES(l.ltcgGross, 150000);
    EXPECT_RUPEES(l.ltcgExempt, 125000);
    EXPECT_RUPEES(l.ltcgTaxable, 25000);
    EXPECT_RUPEES(l.ltcgTax, 3125);
    EXPECT_RUPEES(l.stcgGross, 0);

    // A long-term loss is not set off against a short-term gain.
    IncomeTaxComputationInput loss = salary(2000000);
    loss.ltcg112A = -100000;
    loss.stcg111A = 50000;
    const TaxRegimeResult o = TaxMasterEngine::computeOver(test::shippedSlabRows(), loss).oldResult;
    EXPECT_RUPEES(o.ltcgGross, 0);
    EXPECT_RUPEES(o.stcgTax, 10000);
    // Gains of 1,00,000 are wholly exempt; 2,00,000 leave 75,000 at 12.5 %.
    IncomeTaxComputationInput small = salary(2000000);
    small.ltcg112A = 100000;
    EXPECT_RUPEES(TaxMasterEngine::computeOver(test::shippedSlabRows(), small).oldResult.ltcgTax, 0);
    small.ltcg112A = 200000;
    EXPECT_RUPEES(TaxMasterEngine::computeOver(test::shippedSlabRows(), small).oldResult.ltcgTax, 9375);
}

// Taxable income given directly: business income has no standard deduction.
TaxRegimeResult taxedOn(double taxable, TaxRegime regime, double stcg = 0) {
    IncomeTaxComputationInput in;
    in.isBusinessIncome = true;
    in.grossSalary = taxable;
    in.stcg111A = stcg;
    return TaxMasterEngine::computeOver(test::shippedSlabRows(), in).of(regime);
}

TEST(IncomeTaxEngine, SurchargeBandsAndTheirRelief) {
    const TaxRegimeResult old1cr = taxedOn(10010000, TaxRegime::old);
    EXPECT_RUPEES(old1cr.surchargeRelief, 134075);
    EXPECT_RUPEES(old1cr.marginalRelief, 0);  // the rebate's alone
    EXPECT_RUPEES(old1cr.surcharge, 288250);
    EXPECT_RUPEES(old1cr.totalTax, 3227900);

    // The new regime's rate does not step up at 5 crore: no relief there.
    const TaxRegimeResult new5cr = taxedOn(50010000, TaxRegime::newRegime);
    EXPECT_RUPEES(new5cr.surcharge, 3645750);
    EXPECT_RUPEES(new5cr.surchargeRelief, 0);
    EXPECT_RUPEES(new5cr.totalTax, 18957900);

    // The gains' tax carries at most 15 %.
    const TaxRegimeResult gains = taxedOn(30000000, TaxRegime::newRegime, 5000000);
    EXPECT_RUPEES(gains.surcharge, 2145000 + 150000);
    EXPECT_RUPEES(gains.totalTax, 12350000);

    // 25 % and 37 % test the income without the gains: 1.5 crore of business and 1 crore of
    // STCG pay 15 % on the whole tax.
    const TaxRegimeResult oldBands = taxedOn(15000000, TaxRegime::old, 10000000);
    EXPECT_RUPEES(oldBands.surcharge, 946875);
    EXPECT_RUPEES(oldBands.totalTax, 7549750);
    const TaxRegimeResult newBands = taxedOn(15000000, TaxRegime::newRegime, 10000000);
    EXPECT_RUPEES(newBands.surcharge, 912000);
    EXPECT_RUPEES(newBands.totalTax, 7271680);

    // 6 crore: 37 % in the old regime, 25 % in the new.
    const TaxRegimeResult old6 = taxedOn(60000000, TaxRegime::old);
    EXPECT_RUPEES(old6.surcharge, money::round(old6.slabTax * 0.37));
    const TaxRegimeResult new6 = taxedOn(60000000, TaxRegime::newRegime);
    EXPECT_RUPEES(new6.surcharge, money::round(new6.slabTax * 0.25));

    // Business income: no standard deduction; a block gain u/s 50 is taxed at the normal rates.
    EXPECT_RUPEES(taxedOn(1250000, TaxRegime::newRegime).totalTax, 52000);
    IncomeTaxComputationInput block;
    block.isBusinessIncome = true;
    block.grossSalary = 1250000;
    block.stcgSection50 = 15000;
    const TaxRegimeResult b = TaxMasterEngine::computeOver(test::shippedSlabRows(), block).newResult;
    EXPECT_RUPEES(b.totalTax, 67600);
    EXPECT_RUPEES(b.stcgTax, 0);
    block.stcgSection50 = -15000;
    EXPECT_RUPEES(TaxMasterEngine::computeOver(test::shippedSlabRows(), block).newResult.totalTax, 52000);
}

// The surcharge's marginal relief with gains: the threshold's income keeps the normal income and
// takes as much of the gains as fits; at 2 and 5 crore the normal income alone is measured, and
// the excess over the threshold with it.
TEST(IncomeTaxEngine, SurchargeReliefWithGains) {
    struct Case {
        const char* name;
        TaxRegime regime;
        double business, stcg;
        double surcharge, relief, total;
    };
    const TaxRegime N = TaxRegime::newRegime, O = TaxRegime::old;
    const Case cases[] = {
        {"50 lakh reached by the gains", N, 4000000, 1010000, 8000, 90200, 1029600},
        {"exactly 50 lakh", N, 4000000, 1000000, 0, 0, 1019200},
        {"1 crore reached by the gains", N, 9000000, 1010000, 256000, 116300, 2847520},
        {"exactly 1 crore", N, 9000000, 1000000, 248000, 0, 2837120},
        {"2 crore of normal income", N, 20010000, 5000000, 994000, 551750, 7880080},
        {"exactly 2 crore of normal income", N, 20000000, 5000000, 987000, 0, 7869680},
        {"5 crore of normal income, old", O, 50010000, 10000000, 4010125, 1771610, 21658650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaxRegimeResult r = taxedOn(c.business, c.regime, c.stcg);
        EXPECT_RUPEES(r.surcharge, c.surcharge);
        EXPECT_RUPEES(r.surchargeRelief, c.relief);
        EXPECT_RUPEES(r.marginalRelief, 0);
        EXPECT_RUPEES(r.totalTax, c.total);
    }
}

TEST(IncomeTaxEngine, DeductionsOfTheOldRegime) {
    IncomeTaxComputationInput in = salary(1200000);
    in.basicSalary = 600000;
    in.hraReceived = 300000;
    in.rentPaid = 240000;
    in.isMetroCity = true;
    in.ltaExemption = 20000;
    in.otherSourcesIncome = 40000;
    in.deduction80C = 200000;
    in.healthInsuranceSelf = 30000;
    in.healthInsuranceParents = 55000;
    in.parentsSeniorCitizen = true;
    in.deduction80CCD1B = 60000;
    in.deduction80TTA = 12000;
    in.deduction80TTB = 30000;
    in.deduction80G = 5000;
    in.employerNps80CCD2 = 100000;
    const IncomeTaxComputationResult r = TaxMasterEngine::computeOver(test::shippedSlabRows(), in);
    // Gross total income after the standard deduction; chapter VI-A without it; the employer's
    // NPS up to 10 % of the basic salary in the old regime (60,000), 14 % in the new (84,000).
    EXPECT_RUPEES(r.oldResult.hraExemption, 180000);
    EXPECT_RUPEES(r.oldResult.standardDeduction, 50000);
    EXPECT_RUPEES(r.oldResult.salaryIncome, 950000);
    EXPECT_RUPEES(r.oldResult.grossTotalIncome, 990000);
    EXPECT_RUPEES(r.oldResult.totalDeductions, 350000);
    EXPECT_RUPEES(r.oldResult.taxableIncome, 640000);
    EXPECT_RUPEES(r.oldResult.totalTax, 42120);
    EXPECT_RUPEES(r.newResult.totalDeductions, 84000);
    EXPECT_RUPEES(r.newResult.grossTotalIncome, 1165000);
    EXPECT_RUPEES(r.newResult.totalTax, 0);

    // Employer's NPS 1,00,000 on a basic salary of 6,00,000: 60,000 in the old regime.
    IncomeTaxComputationInput nps = salary(1200000);
    nps.basicSalary = 600000;
    nps.employerNps80CCD2 = 100000;
    const TaxRegimeResult n = TaxMasterEngine::computeOver(test::shippedSlabRows(), nps).oldResult;
    EXPECT_RUPEES(n.taxableIncome, 1090000);
    EXPECT_RUPEES(n.totalTax, 145080);

    // A house-property loss, the home-loan interest included, is set off up to 2,00,000.
    IncomeTaxComputationInput loan = salary(1000000);
    loan.housePropertyIncome = -150000;
    loan.homeLoanInterest = 200000;
    const TaxRegimeResult l = TaxMasterEngine::computeOver(test::shippedSlabRows(), loan).oldResult;
    EXPECT_RUPEES(l.housePropertyBeforeSetOff, -350000);
    EXPECT_RUPEES(l.housePropertyIncome, -200000);
    EXPECT_RUPEES(l.grossTotalIncome, 750000);
    EXPECT_RUPEES(l.totalDeductions, 0);
    EXPECT_RUPEES(l.totalTax, 65000);

    // 80GG's adjusted total income is after the standard deduction: 1,30,000 - 95,000.
    IncomeTaxComputationInput rent = salary(1000000);
    rent.claim80GG = true;
    rent.rentPaid80GG = 130000;
    const TaxRegimeResult gg10 = TaxMasterEngine::computeOver(test::shippedSlabRows(), rent).oldResult;
    EXPECT_RUPEES(gg10.deduction80GG, 35000);
    EXPECT_RUPEES(gg10.totalTax, 99320);

    IncomeTaxComputationInput gg = salary(800000);
    gg.claim80GG = true;
    gg.rentPaid80GG = 180000;
    const TaxRegimeResult g = TaxMasterEngine::computeOver(test::shippedSlabRows(), gg).oldResult;
    EXPECT_RUPEES(g.deduction80GG, 60000);
    EXPECT_RUPEES(g.totalTax, 52520);

    // 80TTA only below 60, 80TTB only above.
    const std::pair<AgeCategory, double> ages[] = {{AgeCategory::below60, 42120},
                                                   {AgeCategory::senior60to79, 31200},
                                                   {AgeCategory::superSenior80Plus, 20800}};
    for (const auto& [age, total] : ages) {
        IncomeTaxComputationInput a = salary(700000);
        a.ageCategory = age;
        a.deduction80TTA = 10000;
        a.deduction80TTB = 60000;
        EXPECT_RUPEES(TaxMasterEngine::computeOver(test::shippedSlabRows(), a).oldResult.totalTax, total);
    }

    IncomeTaxComputationInput house = salary(1000000);
    house.housePropertyIncome = -300000;
    const IncomeTaxComputationResult h = TaxMasterEngine::computeOver(test::shippedSlabRows(), house);
    EXPECT_RUPEES(h.oldResult.totalTax, 65000);
    EXPECT_RUPEES(h.newResult.totalTax, 0);

    // The standard deduction counts up to the salary; income from other sources is no salary.
    IncomeTaxComputationInput other = salary(50000);
    other.otherSourcesIncome = 1500000;
    const TaxRegimeResult o = TaxMasterEngine::computeOver(test::shippedSlabRows(), other).newResult;
    EXPECT_RUPEES(o.standardDeduction, 50000);
    EXPECT_RUPEES(o.totalTax, 109200);
}

TEST(IncomeTaxCalculator, ExemptionsNeedABasicSalary) {
    IncomeTaxComputationInput in = salary(500000);
    in.hraReceived = 100000;
    in.rentPaid = 200000;
    in.employerNps80CCD2 = 30000;
    const auto d = IncomeTaxCalculator::computeDeductionsAndAdjustedIncome(in, false, 50000);
    EXPECT_RUPEES(d.hraExemption, 0);
    EXPECT_RUPEES(d.totalDeductions, 50000);  // no NPS without basic and DA
    const auto n = IncomeTaxCalculator::computeDeductionsAndAdjustedIncome(in, true, 75000);
    EXPECT_RUPEES(n.totalDeductions, 75000);
    EXPECT_RUPEES(n.adjustedIncome, 500000);
}

const char* kHeader =
    "Assessment_year,regime,age_group,slab_min,slab_max,rate_percent,std_deduction_salary,"
    "rebate_87a_income_limit,rebate_87a_max_amt,marginal_relief_applicable,cess_percent\n";

std::vector<TaxSlabRow> master(const char* rows) {
    return TaxMasterEngine::parseSlabs(QString::fromUtf8(kHeader) + QString::fromUtf8(rows));
}

const char* kBoth2026 =
    "2026-27,Old,Normal,0,250000,0,50000,500000,12500,0,4\n"
    "2026-27,Old,Normal,250000,-1,10,50000,500000,12500,0,4\n"
    "2026-27,Old,Senior,0,300000,0,50000,500000,12500,0,4\n"
    "2026-27,Old,Senior,300000,-1,10,50000,500000,12500,0,4\n"
    "2026-27,Old,Super_Senior,0,500000,0,50000,500000,12500,0,4\n"
    "2026-27,Old,Super_Senior,500000,-1,10,50000,500000,12500,0,4\n"
    "2026-27,New,All,400000,-1,10,75000,0,0,0,4\n"
    "2026-27,New,All,0,400000,0,75000,0,0,0,4\n";

TEST(IncomeTaxEngine, TheYearsRowsAndTheNoteWhenAnEarlierYearStandsIn) {
    std::string both2027 = kBoth2026;
    both2027 +=
        "2027-28,New,All,0,500000,0,75000,0,0,0,4\n"
        "2027-28,New,All,500000,-1,20,75000,0,0,0,4\n";
    const auto rows = master(both2027.c_str());
    IncomeTaxComputationInput in = salary(1075000);
    in.assessmentYear = QStringLiteral("2027-28");
    const IncomeTaxComputationResult r = TaxMasterEngine::computeOver(rows, in);
    EXPECT_EQ(r.newResult.slabYear, QStringLiteral("2027-28"));
    EXPECT_RUPEES(r.newResult.slabTax, 100000);  // 20 % of 5,00,000
    EXPECT_TRUE(r.newResult.slabYearNote().isEmpty());
    EXPECT_EQ(r.oldResult.slabYear, QStringLiteral("2026-27"));
    EXPECT_EQ(r.oldResult.slabYearNote(),
              QString::fromUtf8("Tax master of AY 2026-27 used for AY 2027-28 \u2014 check this "
                                "year's rates"));
    ASSERT_EQ(r.newResult.bands.size(), 2u);
    EXPECT_EQ(r.newResult.bands[1].from, 500000);
    EXPECT_LT(r.newResult.bands[1].to, 0);

    // The 2026-27 rows stand in for a later year; an unreadable label takes the newest year.
    in.assessmentYear = QStringLiteral("2026-27");
    EXPECT_RUPEES(TaxMasterEngine::computeOver(rows, in).newResult.slabTax, 60000);
    in.assessmentYear = QStringLiteral("FY25");
    const TaxRegimeResult fy = TaxMasterEngine::computeOver(rows, in).newResult;
    EXPECT_EQ(fy.slabYear, QStringLiteral("2027-28"));
    EXPECT_NE(fy.slabYearNote().indexOf(QStringLiteral("for AY FY25")), -1);

    // No year before the one asked for: the error names it.
    in.assessmentYear = QStringLiteral("2025-26");
    try {
        TaxMasterEngine::computeOver(rows, in);
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(e.message().indexOf(QStringLiteral("AY=2025-26")), -1);
    }
}

TEST(IncomeTaxEngine, AMissingAgeGroupFailsBothRegimes) {
    std::string noSenior;
    for (const QString& line : QString::fromUtf8(kBoth2026).split(QLatin1Char('\n')))
        if (!line.contains(QStringLiteral(",Senior,")) && !line.isEmpty())
            noSenior += line.toStdString() + "\n";
    const auto rows = master(noSenior.c_str());
    IncomeTaxComputationInput in = salary(1000000);
    EXPECT_NO_THROW(TaxMasterEngine::computeOver(rows, in));
    in.ageCategory = AgeCategory::senior60to79;
    try {
        TaxMasterEngine::computeOver(rows, in);
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(e.message().indexOf(QStringLiteral(", age_group=Senior")), -1);
        EXPECT_NE(e.message().indexOf(QStringLiteral(", regime=Old")), -1);
    }
}

TEST(IncomeTaxEngine, SlabBandsFollowSlabMaxNotSlabMin) {
    // Bands start where the band before ended; slab_min only orders the rows.
    const auto rows = master(
        "2026-27,New,All,0,100000,0,0,0,0,0,4\n"
        "2026-27,New,All,999,300000,10,0,0,0,0,4\n"
        "2026-27,New,All,5000,-1,20,0,0,0,0,4\n");
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(rows, 0), 0);
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(rows, -5), 0);
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(rows, 100000), 0);
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(rows, 250000), 15000);
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(rows, 400000), 20000 + 20000);
    // Without an open last band, income above it carries no tax.
    const auto closed = master(
        "2026-27,New,All,0,100000,0,0,0,0,0,4\n"
        "2026-27,New,All,1,300000,10,0,0,0,0,4\n");
    EXPECT_RUPEES(TaxMasterEngine::_computeSlabTax(closed, 900000), 20000);
}

TEST(IncomeTaxEngine, TextForm) {
    const TaxRegimeResult r =
        TaxMasterEngine::computeOver(test::shippedSlabRows(), salary(1285000)).newResult;
    const QString text = r.toString();
    // The gross total income is after the standard deduction.
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8("NEW REGIME\n  Gross Total Income   : \u20b91210000\n")));
    EXPECT_NE(text.indexOf(QString::fromUtf8("\n  Total Deductions     : \u20b90\n")), -1);
    EXPECT_NE(text.indexOf(QString::fromUtf8("\n  Marginal Relief      : \u20b951500\n")), -1);
    EXPECT_NE(text.indexOf(QString::fromUtf8(
                  "\n  LTCG 112A (Gross/Exempt/Taxable): \u20b90 / \u20b90 / \u20b90\n")),
              -1);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n  ") + QString(36, QLatin1Char('-')) +
                              QString::fromUtf8("\n  TOTAL TAX LIABILITY  : \u20b910400\n")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 15);
}

TEST(ApplicableItrForm, Labels) {
    EXPECT_EQ(label(ApplicableItrForm::itr1), QStringLiteral("ITR-1 (Sahaj)"));
    EXPECT_EQ(label(ApplicableItrForm::itr4), QStringLiteral("ITR-4 (Sugam)"));
}

TEST(AnnualStatementRecords, OtherSourcesAndTextForms) {
    TisData tis;
    tis.dividend = 1000;
    tis.salary = 0;
    tis.sale = 5e6;
    EXPECT_EQ(tis.otherSources(), 1000);
    EXPECT_EQ(tis.toString(),
              QStringLiteral("TisData(Salary: 0.0, Dividend: 1000.0, SavingsInterest: 0.0, "
                             "DepositInterest: 0.0, STCG: 0.0, LTCG: 0.0, Rent: 0.0, Commission: "
                             "0.0, OtherIncome: 0.0, Sale: 5000000.0, Purchase: 0.0)"));
    Form16Data f16;
    f16.gross = 1250000.5;
    f16.employer = QStringLiteral("Acme");
    f16.months = 12;
    EXPECT_EQ(f16.toString(),
              QStringLiteral("Form16Data(AY: null, Gross: 1250000.5, StdDed: 0.0, "
                             "Taxable: 0.0, Payable: 0.0, TDS: 0.0, Employer: Acme)"));
    f16.ay = QStringLiteral("2026-27");
    EXPECT_TRUE(f16.toString().startsWith(QStringLiteral("Form16Data(AY: 2026-27, ")));
}

}  // namespace

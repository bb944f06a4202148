// The income-tax computation screen's state without widgets: amounts read as typed, both
// regimes live, the final card, the ITR form, the books' figures and the mode check.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <stdexcept>

#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/shipped_slabs.h"
#include "language/app_language_notifier.h"
#include "screens/incometax/itr_computation_state.h"
#include "services/assets/depreciation_engine.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/tax_master_engine.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using F = ItrComputationState::Field;
using G = ItrComputationState::Flag;

namespace {

// The loader ignores everything but its captured figure, and the body has no co_await, so a test
// that awaits it never depends on real books or on timing.
ItrAmountLoader amount(double v) {
    return [v]() -> QCoro::Task<double> { co_return v; };
}
// A loader that fails when it is run, not when it is made, which is how _loadAppData meets books
// it cannot read.
ItrAmountLoader failing() {
    return []() -> QCoro::Task<double> {
        throw std::runtime_error("books closed");
        // Never reached, but it must stay: a co_return in the body is what makes the lambda a
        // coroutine. The exception is then kept in the task and rethrown where the task is
        // awaited. Without it the throw would leave the call itself, before any task existed.
        co_return 0.0;
    };
}

// The aggregate is filled by position, so the order must follow the members of ItrLoaders. The
// first figure is the net profit of 1190000 that later tests look for; only TDS and advance tax
// vary, and both read zero unless a test says otherwise.
ItrLoaders books(double tdsReceivable = 0, double advanceTax = 0) {
    return {amount(1190000), amount(5000000), amount(3000000), amount(tdsReceivable),
            amount(advanceTax)};
}

// The GSTIN decides the mode: with none given the state stays salaried after its check, with one
// given for company c1 it becomes a business. The other services are left as ItrServices sets them
// up, so a test that needs one puts its own in.
ItrServices services(QString gstin = {}) {
    ItrServices s;
    // The real engine works over a fixed set of slab rows, so the totals expected below follow
    // from the rates and not from a tax master on disk.
    s.compute = [](const IncomeTaxComputationInput& in) {
        return TaxMasterEngine::computeOver(test::shippedSlabRows(), in);
    };
    // Only the key c1_gstin is answered. A state built for another company id, or one that asks
    // for a name or a date of birth, gets an empty string.
    s.preference = [gstin](const QString& key) {
        return key == QStringLiteral("c1_gstin") ? gstin : QString();
    };
    return s;
}

// A salaried state for company c1, fresh for each test. Nothing here runs _checkBusinessMode or
// _loadAppData, so these tests see only what they type.
struct StateFixture : ::testing::Test {
    // Cards and notes are compared as English text. The language lives outside the state, so an
    // earlier test could have left another one. The state member is already constructed when this
    // runs, so the language applies to the texts asked for afterwards.
    void SetUp() override { appLanguageNotifier().setValue(AppLanguage::english); }
    ItrComputationState state{QStringLiteral("Sample Traders"),
                              QStringLiteral("ABCDE1234F"),
                              QStringLiteral("2025-26"),
                              QStringLiteral("c1"),
                              books(),
                              services()};
};

// Text is either wholly a number or counts as 0: commas and outer blanks are dropped, but
// "12,34,5x" does not give 12345 from its good part. Words that a float parser may accept, such as
// nan and inf, and a value too large for a double, such as 1e400, must give 0 as well, or they
// would spread through every sum.
TEST(ItrComputationState, NumReadsGroupedAmountsAndNothingElse) {
    const std::pair<const char*, double> cases[] = {
        {"1,50,000", 150000},
        {" 1285000 ", 1285000},
        {"12345.6", 12345.6},
        {"-300000", -300000},
        {"abc", 0},
        {"", 0},
        {"nan", 0},
        {"inf", 0},
        {"1e400", 0},
        {"12,34,5x", 0},
        {"1.5.0", 0},
        // The digits of Hindi and Punjabi are numbers too.
        {"१२३४५", 12345},
        {"१,५०,०००", 150000},
        {"੧੦.੫", 10.5},
        {"१२x", 0},
    };
    // The failing text is printed with the check, since the loop gives all the cases the same
    // line.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ItrComputationState::_num(QString::fromUtf8(text)), value) << text;
}

TEST_F(StateFixture, GrossSalaryDrivesBothCardsAndTheFinalCard) {
    // The state is given the financial year and derives the assessment year, one year later.
    EXPECT_EQ(state.assessmentYear(), QStringLiteral("2026-27"));
    EXPECT_EQ(state.regimeCardLines(TaxRegime::newRegime),
              QStringList{QStringLiteral("Enter Gross Salary")});
    EXPECT_TRUE(state.finalCardRows().empty());

    state.setText(F::grossSalary, QStringLiteral("1285000"));
    // New regime: 1285000 less 75000 is 1210000. The slabs give 20000 + 40000 + 1500 = 61500, but
    // the income is only 10000 above 1200000, so the tax is held to 10000. Cess of 4 % makes it
    // 10400.
    EXPECT_EQ(
        state.regimeCardLines(TaxRegime::newRegime),
        (QStringList{QString::fromUtf8("Taxable: ₹1210000"), QString::fromUtf8("Tax: ₹10400")}));
    // Old regime: 1285000 less 50000 is 1235000. The slabs give 12500 + 100000 + 70500 = 183000,
    // and the cess of 7320 makes 190320. The regime cards need no chosen regime.
    EXPECT_EQ(
        state.regimeCardLines(TaxRegime::old),
        (QStringList{QString::fromUtf8("Taxable: ₹1235000"), QString::fromUtf8("Tax: ₹190320")}));
    EXPECT_TRUE(state.finalCardRows().empty());  // no regime chosen yet
    ASSERT_TRUE(state.finalResult());            // but worked out already

    state._selectRegime(TaxRegime::newRegime);
    using Row = std::pair<QString, QString>;
    // The rows must add up as printed: 61500 - 51500 + 400 = 10400. The relief is shown as a
    // negative amount for that reason.
    EXPECT_EQ(
        state.finalCardRows(),
        (std::vector<Row>{{QStringLiteral("Taxable Income"), QString::fromUtf8("₹1210000")},
                          {QStringLiteral("Tax as per Slab"), QString::fromUtf8("₹61500")},
                          {QStringLiteral("Marginal Relief"), QString::fromUtf8("₹-51500")},
                          {QStringLiteral("Cess (4%)"), QString::fromUtf8("₹400")},
                          {QStringLiteral("Total tax liability"), QString::fromUtf8("₹10400")}}));
    // 925000 less 75000 is 850000, whose slab tax is 20000 + 5000 = 25000. That income is below
    // the rebate limit, so the whole tax is taken back and the rebate row stands where the
    // marginal relief stood.
    state.setText(F::grossSalary, QStringLiteral("9,25,000"));
    const auto rows = state.finalCardRows();
    // An ASSERT and not an EXPECT, because the next line reads the third row and would run past
    // the end of a shorter card.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2], Row(QStringLiteral("Rebate 87A"), QString::fromUtf8("₹-25000")));
    // The cards count every field, as the final card does.
    state.setText(F::otherSources, QStringLiteral("5,00,000"));
    // 850000 of salary income and 500000 from other sources make 1350000: 20000 + 40000 + 22500 =
    // 82500, with cess 85800.
    EXPECT_EQ(state.regimeCardLines(TaxRegime::newRegime)[1], QString::fromUtf8("Tax: ₹85800"));
    EXPECT_TRUE(money::samePaise(state.finalResult()->newResult.totalTax, 85800));
    // Other income is put back to 0 so that the gross salary alone accounts for the missing
    // preview below.
    state.setText(F::otherSources, QStringLiteral("0"));

    // Clearing the gross salary clears the preview; both cards ask for it again.
    state.setText(F::grossSalary, QString());
    EXPECT_FALSE(state.preview());
    EXPECT_EQ(state.regimeCardLines(TaxRegime::old),
              QStringList{QStringLiteral("Enter Gross Salary")});
    // A typed zero is treated like an empty field: there is no preview until the gross salary is
    // above nothing.
    state.setText(F::grossSalary, QStringLiteral("0"));
    EXPECT_FALSE(state.preview());
}

// Choosing a regime changes which fields are shown, not what has been typed. The input is built
// from all the fields, since both regimes are worked out each time and the old one still needs its
// deductions while the new one is chosen.
TEST_F(StateFixture, HiddenDeductionsStillFeedTheInput) {
    state._selectRegime(TaxRegime::old);
    state.setText(F::grossSalary, QStringLiteral("1200000"));
    state.setText(F::d80C, QStringLiteral("1,50,000"));
    EXPECT_TRUE(state.isShown(F::d80C));
    EXPECT_TRUE(state.isShown(F::d80TTA));
    EXPECT_FALSE(state.isShown(F::d80TTB));
    // The rent field depends on two things: the old regime, and the flag that claims 80GG. Setting
    // the flag is enough to show it here.
    EXPECT_FALSE(state.isShown(F::rent80GG));
    state.setFlag(G::claim80GG, true);
    EXPECT_TRUE(state.isShown(F::rent80GG));
    // Kept for comparison after the switch: if hiding 80C dropped its 150000 from the input, the
    // old regime's tax would rise.
    const double oldTax = state.finalResult()->oldResult.totalTax;

    state._selectRegime(TaxRegime::newRegime);
    EXPECT_FALSE(state.isShown(F::d80C));
    EXPECT_TRUE(state.isShown(F::houseCount));
    EXPECT_FALSE(state.isShown(F::jjaa));
    EXPECT_EQ(state._buildInput().deduction80C, 150000);
    EXPECT_EQ(state.finalResult()->oldResult.totalTax, oldTax);
    // A flag outlives the switch of regime just as a typed amount does, although its field is now
    // hidden.
    EXPECT_TRUE(state._buildInput().claim80GG);
    EXPECT_FALSE(state._buildInput().isBusinessIncome);
}

// The form is worked out from the current fields, flags, mode and regime each time it is asked
// for. Salaried mode gives ITR-1 or ITR-2, business mode ITR-3 or ITR-4, and the tables test the
// value on each side of a limit.
TEST_F(StateFixture, ApplicableItrFormOfBothModes) {
    struct Case {
        F field;
        const char* text;
        ApplicableItrForm form;
    };
    // The fifty-lakh limit is of the total income (until a regime is chosen, the new one's):
    // after the standard deduction of 75,000. A capital loss and a second house need ITR-2.
    const Case salaried[] = {
        {F::grossSalary, "5075000", ApplicableItrForm::itr1},
        {F::grossSalary, "5075001", ApplicableItrForm::itr2},
        {F::ltcg112A, "125000", ApplicableItrForm::itr1},
        {F::ltcg112A, "125001", ApplicableItrForm::itr2},
        {F::stcg111A, "1", ApplicableItrForm::itr2},
        {F::stcg111A, "-50000", ApplicableItrForm::itr2},
        {F::ltcg112A, "-1", ApplicableItrForm::itr2},
        {F::houseCount, "3", ApplicableItrForm::itr2},
        {F::houseCount, "2", ApplicableItrForm::itr2},
        {F::houseCount, "1", ApplicableItrForm::itr1},
        {F::houseCount, "", ApplicableItrForm::itr1},
        {F::houseCount, "two", ApplicableItrForm::itr1},
    };
    for (const Case& c : salaried) {
        // A new state for each row, because a field left over from the row before could decide the
        // form by itself.
        ItrComputationState s(QString(), QString(), QStringLiteral("2025-26"), QString(), books(),
                              services());
        s.setText(c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(s._applicableItrForm(), c.form) << c.text;
    }
    // This flag alone moves the form to ITR-2, with no amount typed. It is cleared again so that
    // the checks below depend on the total income only.
    state.setFlag(G::otherCapitalAssetSold, true);
    EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr2);
    state.setFlag(G::otherCapitalAssetSold, false);

    // A salary of 50,60,000 is a total income of 49,85,000 in the new regime and of 50,10,000
    // in the old, where 80C brings it to 48,60,000.
    state.setText(F::grossSalary, QStringLiteral("5060000"));
    EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr1);
    state._selectRegime(TaxRegime::old);
    EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr2);
    state.setText(F::d80C, QStringLiteral("150000"));
    EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr1);
    state._selectRegime(TaxRegime::newRegime);
    // The 80C amount is still typed, but the form comes out right without it: in the new regime
    // 5060000 less 75000 is 4985000, already under the limit.
    EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr1);

    ItrComputationState business(QString(), QString(), QStringLiteral("2025-26"),
                                 QStringLiteral("c1"), books(),
                                 services(QStringLiteral("03ABCDE1234F1Z5")));
    // The mode is known only when this task ends. Until then the state does not count as a
    // business, so the check has to be awaited before any business result is tested.
    QCoro::waitFor(business._checkBusinessMode());
    ASSERT_TRUE(business.isBusiness());
    EXPECT_FALSE(business.checkingBusinessMode());
    EXPECT_EQ(business._applicableItrForm(), ApplicableItrForm::itr3);
    business.setFlag(G::presumptive, true);
    // Business income has no standard deduction, so the limit falls at 5000000 itself and not at
    // 5075000 as for a salary.
    business.setText(F::grossSalary, QStringLiteral("5000000"));
    EXPECT_EQ(business._applicableItrForm(), ApplicableItrForm::itr4);
    business.setText(F::grossSalary, QStringLiteral("5000001"));
    EXPECT_EQ(business._applicableItrForm(), ApplicableItrForm::itr3);
    EXPECT_TRUE(business._buildInput().isBusinessIncome);
    business._selectRegime(TaxRegime::newRegime);
    EXPECT_TRUE(business.isShown(F::houseCount));

    // ITR-4 is for presumptive income alone: a 111A gain, a 112A gain past its exemption, a
    // capital loss or a second house makes it ITR-3.
    const Case presumptive[] = {
        {F::stcg111A, "1", ApplicableItrForm::itr3},
        {F::ltcg112A, "125000", ApplicableItrForm::itr4},
        {F::ltcg112A, "125001", ApplicableItrForm::itr3},
        {F::stcg111A, "-50000", ApplicableItrForm::itr3},
        {F::ltcg112A, "-1", ApplicableItrForm::itr3},
        {F::houseCount, "2", ApplicableItrForm::itr3},
        {F::houseCount, "1", ApplicableItrForm::itr4},
    };
    for (const Case& c : presumptive) {
        // Each row needs its own business state, with the mode check awaited first. The gross of
        // 1000000 is far below the limit, so only the field of the row can turn ITR-4 into ITR-3.
        ItrComputationState p(QString(), QString(), QStringLiteral("2025-26"), QStringLiteral("c1"),
                              books(), services(QStringLiteral("03ABCDE1234F1Z5")));
        QCoro::waitFor(p._checkBusinessMode());
        p.setFlag(G::presumptive, true);
        p.setText(F::grossSalary, QStringLiteral("1000000"));
        p.setText(c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(p._applicableItrForm(), c.form) << c.text;
    }
}

// The employer's NPS contribution counts up to 14 % (new regime) or 10 % (old) of basic and DA,
// which the screen asks for in both regimes once a contribution is typed; nothing without
// them, and nothing on business income.
TEST(ItrComputationState, EmployerNpsWithinItsShareOfBasicAndDa) {
    struct Case {
        const char* name;
        TaxRegime regime;
        const char* basic;
        double totalTax;
    };
    // All rows have a gross of 2000000. New, nothing deducted: 1925000 gives 185000, with cess
    // 192400. New with 14 % of 1000000: 1785000 gives 157000, with cess 163280. Old with 10 %:
    // 2000000 - 50000 - 100000 = 1850000 gives 367500, with cess 382200. The typed 500000 is above
    // both caps, so the cap is what counts.
    const Case cases[] = {
        {"new, no basic: nothing", TaxRegime::newRegime, "0", 192400},
        {"new, 14 % of 10 lakh", TaxRegime::newRegime, "10,00,000", 163280},
        {"old, 10 % of 10 lakh", TaxRegime::old, "10,00,000", 382200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItrComputationState st(QString(), QString(), QStringLiteral("2025-26"), QString(), books(),
                               services());
        st._selectRegime(c.regime);
        st.setText(F::grossSalary, QStringLiteral("20,00,000"));
        // At this point no contribution has been typed: the old regime shows the basic salary
        // anyway, the new one does not. The order of the steps matters, as the next lines expect
        // the field to appear once the contribution is there.
        EXPECT_EQ(st.isShown(F::basicSalary), c.regime == TaxRegime::old);
        st.setText(F::employerNps, QStringLiteral("5,00,000"));
        EXPECT_TRUE(st.isShown(F::basicSalary));
        st.setText(F::basicSalary, QString::fromUtf8(c.basic));
        EXPECT_TRUE(money::samePaise(st.finalResult()->of(c.regime).totalTax, c.totalTax))
            << st.finalResult()->of(c.regime).totalTax;
    }

    // Business income of 12,50,000 is no salary: its tax stays 52,000.
    ItrComputationState business(QString(), QString(), QStringLiteral("2025-26"),
                                 QStringLiteral("c1"), books(),
                                 services(QStringLiteral("03ABCDE1234F1Z5")));
    QCoro::waitFor(business._checkBusinessMode());
    business._selectRegime(TaxRegime::newRegime);
    business.setText(F::grossSalary, QStringLiteral("1250000"));
    business.setText(F::employerNps, QStringLiteral("500000"));
    // 1250000 is 50000 above 1200000, so the slab tax of 67500 is held to 50000, and cess makes
    // 52000. Had the contribution been deducted, the income would fall below 1200000 and the tax
    // to nothing, so the figure shows at once if it is.
    EXPECT_TRUE(money::samePaise(business.finalResult()->newResult.totalTax, 52000));
    business.setText(F::basicSalary, QStringLiteral("1250000"));
    EXPECT_TRUE(money::samePaise(business.finalResult()->newResult.totalTax, 52000));
}

// The final card's tax rows add up to its total: the surcharge at its rate, then its relief.
TEST_F(StateFixture, TheFinalCardShowsTheSurchargeAndAddsUp) {
    state._selectRegime(TaxRegime::newRegime);
    state.setText(F::grossSalary, QStringLiteral("40,75,000"));
    state.setText(F::stcg111A, QStringLiteral("10,10,000"));
    using Row = std::pair<QString, QString>;
    // Salary of 4000000 after the deduction gives 780000, and 20 % of 1010000 gives 202000,
    // together 982000. The total income of 5010000 is past 5000000, so 10 % surcharge adds 98200.
    // Tax and surcharge may exceed the 980000 due at 5000000 only by the extra 10000, that is
    // 990000, so 1080200 is relieved by 90200. Cess of 39600 makes 1029600.
    EXPECT_EQ(state.finalCardRows(),
              (std::vector<Row>{
                  {QStringLiteral("Taxable Income"), QString::fromUtf8("₹4000000")},
                  {QStringLiteral("Tax as per Slab"), QString::fromUtf8("₹780000")},
                  {QStringLiteral("STCG Tax"), QString::fromUtf8("₹202000")},
                  {QStringLiteral("Surcharge"), QString::fromUtf8("₹98200")},
                  {QStringLiteral("Marginal Relief on Surcharge"), QString::fromUtf8("₹-90200")},
                  {QStringLiteral("Cess (4%)"), QString::fromUtf8("₹39600")},
                  {QStringLiteral("Total tax liability"), QString::fromUtf8("₹1029600")}}));
}

// Stands in for a service that is asked for one company and one year. When a list is given, each
// call adds "id:year" to it, so a test can check both the arguments and that no call was made. The
// list is held by pointer and must outlive the service.
ItrServices::YearFigure yearFigure(double v, QStringList* asked = nullptr) {
    return [v, asked](QString id, QString fy) -> QCoro::Task<double> {
        if (asked) *asked << id + QLatin1Char(':') + fy;
        co_return v;
    };
}

// A business's block gain (section 50) reaches the computation at the normal rates and makes
// the form ITR-3; a block loss counts 0; salaried mode asks nothing; an unreadable gain is said.
TEST(ItrComputationState, TheBlockGainOfABusinessIsTaxed) {
    QStringList asked;
    ItrServices s = services(QStringLiteral("03ABCDE1234F1Z5"));
    s.blockGain = yearFigure(15000, &asked);
    ItrComputationState st(QString(), QString(), QStringLiteral("2025-26"), QStringLiteral("c1"),
                           books(), s);
    // The flag and the amount are set before the mode check on purpose: the results below are
    // right only if the check computes again when it ends.
    st.setFlag(G::presumptive, true);
    st.setText(F::grossSalary, QStringLiteral("1250000"));
    QCoro::waitFor(st._checkBusinessMode());
    // One call only, and with the financial year as the state was given it, not the assessment
    // year.
    EXPECT_EQ(asked, QStringList{QStringLiteral("c1:2025-26")});
    EXPECT_TRUE(money::samePaise(st._buildInput().stcgSection50, 15000));
    // Recomputed once the mode and the gain are known (typed as salary, it was 0), on the
    // regime cards as well.
    EXPECT_TRUE(money::samePaise(st.finalResult()->newResult.totalTax, 67600));
    EXPECT_EQ(st.regimeCardLines(TaxRegime::newRegime)[1], QString::fromUtf8("Tax: ₹67600"));
    EXPECT_EQ(st._applicableItrForm(), ApplicableItrForm::itr3);

    s.blockGain = yearFigure(-5000);
    ItrComputationState loss(QString(), QString(), QStringLiteral("2025-26"), QStringLiteral("c1"),
                             books(), s);
    QCoro::waitFor(loss._checkBusinessMode());
    loss.setFlag(G::presumptive, true);
    loss.setText(F::grossSalary, QStringLiteral("1250000"));
    // The same 52000 as with no block at all: the loss of 5000 does not lower the business income.
    EXPECT_TRUE(money::samePaise(loss.finalResult()->newResult.totalTax, 52000));
    // A block's loss is a capital loss: ITR-3, not ITR-4.
    EXPECT_EQ(loss._applicableItrForm(), ApplicableItrForm::itr3);

    asked.clear();
    ItrServices salariedServices = services();
    salariedServices.blockGain = yearFigure(15000, &asked);
    ItrComputationState salaried(QString(), QString(), QStringLiteral("2025-26"),
                                 QStringLiteral("c1"), books(), salariedServices);
    QCoro::waitFor(salaried._checkBusinessMode());
    // The block gain is asked for only after a GSTIN has made the state a business; here the
    // service was ready but was left alone.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(salaried._buildInput().stcgSection50, 0);

    appLanguageNotifier().setValue(AppLanguage::english);
    // The error is thrown inside the coroutine, so it reaches _checkBusinessMode where that awaits
    // the gain. The message of the DataError is carried into the notice.
    s.blockGain = [](QString, QString) -> QCoro::Task<double> {
        throw DataError(QStringLiteral("no such table: fixed_asset_blocks"));
        co_return 0.0;
    };
    ItrComputationState unread(QString(), QString(), QStringLiteral("2025-26"),
                               QStringLiteral("c1"), books(), s);
    QCoro::waitFor(unread._checkBusinessMode());
    EXPECT_EQ(unread.notice(), QStringLiteral("Could not read the gain on the fixed-asset blocks "
                                              "(section 50): no such table: fixed_asset_blocks"));
    // A gain that cannot be read does not undo the mode: the GSTIN had already settled it.
    EXPECT_TRUE(unread.isBusiness());
}

// The books of a company whose furniture block sold for more than its value: the default
// service reads the year's block gain, 15,000, which is taxed and printed u/s 50.
TEST(ItrComputationState, TheBooksBlockGainReachesTheComputationAndTheReport) {
    test::DbTestEnv env;
    test::CountingDriveSync::Log log;
    DriveSyncService::setInstance(std::make_unique<test::CountingDriveSync>(log));
    // A day inside the financial year 2025-26, so that nothing run here depends on the date of the
    // machine.
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(11, 0)));
    const QString co = QStringLiteral("c1");
    DatabaseHelper::instance().selectCompany(co);
    const auto db = DatabaseHelper::instance().database();
    // The group hangs under the fixed assets, and the ledger below is put in it.
    db->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                               "name_hi, nature, under_group_code) VALUES (?, 'GRP_FURN', 'F', "
                               "'F', 'ASSET', 'GRP_FIXED_ASSETS')"),
                {co});
    db->execute(QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, name_en, "
                               "name_hi, group_code) VALUES (?, 'BANK1', 'Bank', 'Bank', "
                               "'GRP_BANK_ACCOUNTS')"),
                {co});
    // The table is the one asset entered here for its block, with an opening value of 40000 and a
    // purchase date before the year, so the gain can be worked out by hand.
    db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                               "group_code, opening_balance, asset_code, block_id, "
                               "depreciation_rate, purchase_date) VALUES (?, 'TABLE', 'Table', "
                               "'Table', 'GRP_FURN', 40000, 'FF', 'FF10', 10, '2024-05-01')"),
                {co});
    // Sold inside the year for 55000 against a block worth 40000, which leaves a gain of 15000.
    // The sale comes before the year's run so that the run has it to work with.
    DepreciationEngine::disposeAssetNow(QStringLiteral("TABLE"), co,
                                        QDateTime(QDate(2025, 9, 1), QTime(0, 0)),
                                        QStringLiteral("BANK1"), 55000);
    DepreciationEngine::runYear(co, QStringLiteral("2025-26"));

    // Starts from the default services and replaces only the slabs, the preferences and the
    // printing. The block gain is left as it is, since reading it from the database is what this
    // test is about.
    ItrServices s = ItrServices::defaults(test::processSources());
    s.compute = services().compute;
    s.preference = services(QStringLiteral("03ABCDE1234F1Z5")).preference;
    std::optional<ItrReportInputs> printed;
    // Nothing is printed; the inputs are kept so that the test can look at what the report would
    // have been given.
    s.report = [&printed](ItrReportInputs in) -> QCoro::Task<> {
        printed = std::move(in);
        co_return;
    };
    ItrComputationState st(QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
                           QStringLiteral("2025-26"), co, books(), s);
    QCoro::waitFor(st._checkBusinessMode());
    EXPECT_TRUE(money::samePaise(st.blockGain(), 15000));
    st._selectRegime(TaxRegime::newRegime);
    st.setText(F::grossSalary, QStringLiteral("1250000"));
    EXPECT_TRUE(money::samePaise(st.finalResult()->newResult.totalTax, 67600));
    EXPECT_EQ(st._applicableItrForm(), ApplicableItrForm::itr3);
    QCoro::waitFor(st._generateReport());
    ASSERT_TRUE(printed);
    EXPECT_TRUE(money::samePaise(printed->input.stcgSection50, 15000));
    EXPECT_TRUE(money::samePaise(printed->result.totalTax, 67600));
    // The drive sync and the clock are shared by the whole program, so both are put back for the
    // tests that follow.
    DriveSyncService::resetForTests();
    Clock::reset();
}

// An income of twenty nines once ended the program at the redraw (the ITR form's fifty-lakh
// test counts it in paise). An amount at or beyond the limit of 10^11 rupees is refused: it
// counts as nothing and the screen says so beside the field; one below it counts.
TEST_F(StateFixture, AnAmountBeyondTheLimitCountsAsNothingAndIsNamedRefused) {
    // The final card has rows only once a regime is chosen, and the check on its rows below relies
    // on that.
    state._selectRegime(TaxRegime::newRegime);
    for (const F f : {F::grossSalary, F::houseProperty, F::otherSources, F::ltcg112A,
                      F::stcg111A, F::tds}) {
        SCOPED_TRACE(static_cast<int>(f));
        // The second text is exactly 10^11, so the limit itself is already refused.
        for (const char* typed : {"99999999999999999999", "1,00,00,00,00,000"}) {
            state.setText(f, QString::fromUtf8(typed));
            EXPECT_TRUE(state.refusesAmount(f));
            // Counted as typed, such an income or gain would give ITR-2; ITR-1 shows that it was
            // left out.
            EXPECT_EQ(state._applicableItrForm(), ApplicableItrForm::itr1);
            EXPECT_EQ(ItrComputationState::_num(state.text(f)), 0);
            EXPECT_FALSE(state.finalCardRows().empty());
        }
        // 99999999999 is one rupee below the limit and must count in full.
        state.setText(f, QStringLiteral("99,99,99,99,999"));
        EXPECT_FALSE(state.refusesAmount(f));
        EXPECT_EQ(ItrComputationState::_num(state.text(f)), 99999999999.0);
        // Back to zero, so that the next field is tested without this one's huge amount deciding
        // the form.
        state.setText(f, QStringLiteral("0"));
    }
    EXPECT_FALSE(state.refusesAmount(F::grossSalary));
}

// A GSTIN made only of blanks is as good as none. The checking flag is on from the start and goes
// off when the check ends, also when the answer is salaried.
TEST(ItrComputationState, GstinOfBlanksIsSalariedMode) {
    ItrComputationState s(QString(), QString(), QStringLiteral("2025-26"), QStringLiteral("c1"),
                          books(), services(QStringLiteral("   ")));
    EXPECT_TRUE(s.checkingBusinessMode());
    QCoro::waitFor(s._checkBusinessMode());
    EXPECT_FALSE(s.isBusiness());
    EXPECT_FALSE(s.checkingBusinessMode());
    // No company: salaried without asking.
    ItrComputationState none(QString(), QString(), QStringLiteral("2025-26"), QString(), books(),
                             services(QStringLiteral("03ABCDE1234F1Z5")));
    EXPECT_FALSE(none._checkGstLinked());
}

TEST(ItrComputationState, BooksFillTdsAndAdvanceTaxOnlyWhenTheyReadZero) {
    ItrComputationState s(QString(), QString(), QStringLiteral("2025-26"), QString(),
                          books(12345.6, 7000), services());
    s.setText(F::advanceTax, QStringLiteral("500"));
    // An emptied field reads as 0 and is filled from the books like an untouched one, while the
    // 500 typed for advance tax is kept although the books say 7000.
    s.setText(F::tds, QString());
    QCoro::waitFor(s._loadAppData());
    EXPECT_EQ(s.netProfit(), 1190000);
    EXPECT_EQ(s.tdsReceivable(), 12345.6);
    // The field takes whole rupees, 12345.6 becoming 12346, while tdsReceivable keeps the exact
    // figure.
    EXPECT_EQ(s.text(F::tds), QStringLiteral("12346"));
    EXPECT_EQ(s.text(F::advanceTax), QStringLiteral("500"));

    ItrLoaders broken = books(12345.6, 7000);
    // One failing loader out of five is enough: the figures that could be read, such as the net
    // profit, are dropped too, so the screen never shows half the books. The failure gives no
    // notice.
    broken.tdsReceivable = failing();
    ItrComputationState f(QString(), QString(), QStringLiteral("2025-26"), QString(), broken,
                          services());
    QCoro::waitFor(f._loadAppData());
    EXPECT_EQ(f.netProfit(), 0);
    EXPECT_EQ(f.salesTotal(), 0);
    EXPECT_EQ(f.purchaseTotal(), 0);
    EXPECT_EQ(f.tdsReceivable(), 0);
    EXPECT_EQ(f.advanceTaxPaid(), 0);
    EXPECT_EQ(f.text(F::tds), QStringLiteral("0"));
    EXPECT_TRUE(f.notice().isEmpty());

    // After the close nothing arrives.
    ItrComputationState c(QString(), QString(), QStringLiteral("2025-26"), QString(),
                          books(12345.6, 7000), services());
    // Closed before the load starts, so figures that were read without trouble must still not be
    // written to the state.
    c.close();
    QCoro::waitFor(c._loadAppData());
    EXPECT_EQ(c.netProfit(), 0);
    EXPECT_EQ(c.text(F::tds), QStringLiteral("0"));
}

TEST(ItrComputationState, AFailedComputationKeepsTheResultsShown) {
    bool fail = false;
    ItrServices s = services();
    // The switch is captured by reference, so the test can make the service fail after the state
    // has been given it.
    s.compute = [&fail](const IncomeTaxComputationInput& in) {
        if (fail) throw DataError(QStringLiteral("AY=2026-27, regime=Old, age_group=Senior"));
        return TaxMasterEngine::computeOver(test::shippedSlabRows(), in);
    };
    appLanguageNotifier().setValue(AppLanguage::english);
    ItrComputationState st(QString(), QString(), QStringLiteral("2025-26"), QString(), books(), s);
    st.setText(F::grossSalary, QStringLiteral("1285000"));
    fail = true;
    st.setText(F::grossSalary, QStringLiteral("1500000"));
    EXPECT_EQ(st.notice(), QStringLiteral("Problem reading data from Tax master (CSV): "
                                          "AY=2026-27, regime=Old, age_group=Senior"));
    // These belong to the earlier 1285000; the new 1500000 would have a taxable income of 1425000.
    // Preview and final result both stay at the last computation that worked, so they always agree
    // with each other.
    EXPECT_EQ(st.preview()->newResult.taxableIncome, 1210000);
    EXPECT_EQ(st.finalResult()->newResult.totalTax, 10400);
}

TEST(ItrComputationState, BusinessReportTakesTheProprietorAndTheYearsDepreciation) {
    ItrServices s = services(QStringLiteral("03ABCDE1234F1Z5"));
    // Only keys of company c1 are answered. The name has blanks around it, to show that it is
    // trimmed, and no address is given, so the report must get an empty one.
    s.preference = [](const QString& key) {
        if (key == QStringLiteral("c1_gstin")) return QStringLiteral("03ABCDE1234F1Z5");
        if (key == QStringLiteral("c1_proprietor_name")) return QStringLiteral("  Ram Lal ");
        if (key == QStringLiteral("c1_father_name")) return QStringLiteral("Shyam Lal");
        if (key == QStringLiteral("c1_dob")) return QStringLiteral("01/04/1970");
        return QString();
    };
    QStringList asked;
    // Makes the three services of the year, each writing its own label, the company and the year
    // to the same list. The list therefore shows the order of the calls as well as their
    // arguments.
    const auto figure = [&asked](double v, const char* what) {
        return [v, what, &asked](QString id, QString fy) -> QCoro::Task<double> {
            asked << QString::fromLatin1(what) + QLatin1Char(':') + id + QLatin1Char(':') + fy;
            co_return v;
        };
    };
    s.bookDepreciation = figure(35250, "book");
    s.itActDepreciation = figure(45750, "itAct");
    s.fixedAssetSaleResult = figure(70000, "sold");
    std::optional<ItrReportInputs> printedInputs;
    s.report = [&printedInputs](ItrReportInputs in) -> QCoro::Task<> {
        printedInputs = std::move(in);
        co_return;
    };
    ItrComputationState st(QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
                           QStringLiteral("2025-26"), QStringLiteral("c1"), books(), s);
    QCoro::waitFor(st._checkBusinessMode());
    // The report takes its net profit from what this load left in the state, so it must have ended
    // before the report is made.
    QCoro::waitFor(st._loadAppData());
    st._selectRegime(TaxRegime::newRegime);
    st.setText(F::grossSalary, QStringLiteral("1179500"));
    QCoro::waitFor(st._generateReport());
    ASSERT_TRUE(printedInputs);
    EXPECT_EQ(printedInputs->name, QStringLiteral("Ram Lal"));
    EXPECT_EQ(printedInputs->fatherName, QStringLiteral("Shyam Lal"));
    EXPECT_EQ(printedInputs->dateOfBirth, QStringLiteral("01/04/1970"));
    EXPECT_TRUE(printedInputs->address.isEmpty());
    EXPECT_EQ(printedInputs->bookDepreciation, 35250);
    EXPECT_EQ(printedInputs->itActDepreciation, 45750);
    EXPECT_EQ(printedInputs->fixedAssetSaleResult, 70000);
    EXPECT_EQ(printedInputs->netProfit, 1190000);
    EXPECT_EQ(printedInputs->standardDeduction, 0);  // business income
    EXPECT_TRUE(printedInputs->isBusiness);
    // Each figure is asked for once, in this order; a change in the order of the calls fails here
    // even when the printed figures are right.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("book:c1:2025-26"), QStringLiteral("itAct:c1:2025-26"),
                           QStringLiteral("sold:c1:2025-26")}));

    // Salaried: the company's name, nothing asked of the books.
    asked.clear();
    // The same services, but company c2 has no GSTIN among the preferences, so the state stays
    // salaried and the name given to the constructor is printed instead of the proprietor's.
    ItrComputationState salaried(QStringLiteral("Sample Traders"), QString(),
                                 QStringLiteral("2025-26"), QStringLiteral("c2"), books(), s);
    QCoro::waitFor(salaried._checkBusinessMode());
    salaried._selectRegime(TaxRegime::old);
    salaried.setText(F::grossSalary, QStringLiteral("1000000"));
    QCoro::waitFor(salaried._generateReport());
    EXPECT_EQ(printedInputs->name, QStringLiteral("Sample Traders"));
    EXPECT_EQ(printedInputs->standardDeduction, 50000);
    EXPECT_FALSE(printedInputs->isNewRegime);
    EXPECT_TRUE(asked.isEmpty());
}

// A year that cannot be read is used unchanged as the assessment year, and the computation still
// runs on the latest slabs there are, with a note saying so.
TEST(ItrComputationState, AnUnreadableYearIsPassedOnAndNoted) {
    ItrComputationState s(QString(), QString(), QStringLiteral("FY25"), QString(), books(),
                          services());
    EXPECT_EQ(s.assessmentYear(), QStringLiteral("FY25"));
    s.setText(F::grossSalary, QStringLiteral("1285000"));
    EXPECT_EQ(
        s.slabYearNote(),
        QString::fromUtf8("Tax master of AY 2026-27 used for AY FY25 — check this year's rates"));
    ItrComputationState next(QString(), QString(), QStringLiteral("2026-27"), QString(), books(),
                             services());
    EXPECT_EQ(next.assessmentYear(), QStringLiteral("2027-28"));
    // The turn of the century: the short end year is two digits, so "2099-00" must lead to
    // 2100-01.
    ItrComputationState century(QString(), QString(), QStringLiteral("2099-00"), QString(), books(),
                                services());
    EXPECT_EQ(century.assessmentYear(), QStringLiteral("2100-01"));
}

}  // namespace

// Gross Salary typed in Devanagari digits once gave no note and counted as 0. It counts as
// typed; text that is still no number counts as 0 and says so beside the field.
TEST_F(StateFixture, AGrossSalaryInDevanagariDigitsCountsAndNoNumberShowsItsNote) {
    // The digits read 1285000, so the cards must show the same figures as for that amount typed in
    // Latin digits.
    state.setText(F::grossSalary, QString::fromUtf8("१२८५०००"));
    EXPECT_EQ(state.fieldNote(F::grossSalary), QString());
    EXPECT_EQ(
        state.regimeCardLines(TaxRegime::newRegime),
        (QStringList{QString::fromUtf8("Taxable: ₹1210000"), QString::fromUtf8("Tax: ₹10400")}));

    const QString noNumber = QStringLiteral("Not a number: it counts as 0.");
    // Both begin with a good number, yet neither is read as 12 or 1.2: the whole text counts as 0,
    // and the note tells the user why.
    for (const char* typed : {"12 lakh", "1.2.3"}) {
        SCOPED_TRACE(typed);
        state.setText(F::otherSources, QString::fromUtf8(typed));
        EXPECT_EQ(state.fieldNote(F::otherSources), noNumber);
    }
    // An empty field also counts as 0 but gets no note, because nothing wrong was typed.
    state.setText(F::otherSources, QString());
    EXPECT_EQ(state.fieldNote(F::otherSources), QString());
    // This is a proper number, only too large, so it gets the note about the limit and not the one
    // for text.
    state.setText(F::otherSources, QStringLiteral("99999999999999999999"));
    EXPECT_EQ(state.fieldNote(F::otherSources),
              QStringLiteral("An amount must stay below Rs. 1,00,00,00,00,000."));
}

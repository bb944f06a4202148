// The trial balance screen's state: the presets by a fixed clock and the active year, dates
// that never reload, a load as a unit of work on the company, a failed load that keeps the
// last rows, and a print of what was loaded.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/trialbalance/trial_balance_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Exercises the trial balance state object without a window, against a fixed clock and a small
// test database. A preset or a date edit changes the chosen period, a load turns that period into
// rows and totals, and the print input is built from the last successful load. The chosen and the
// loaded period are therefore separate, and the long load test moves them apart step by step. Its
// later expectations depend on the dates, the failure and the journal set up before them.
const QString kTbsCo = s("OVCOMP001");

// Formats a range the same way as the preset subtitles, so both can be compared with one expected
// string.
QString shown(const std::pair<QDate, QDate>& range) {
    return range.first.toString(s("dd/MM/yyyy")) + s(" - ") + range.second.toString(s("dd/MM/yyyy"));
}

class TrialBalanceStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAppNotifiersForTests(); }
    // The clock and the notifiers are process-wide, so a fixed date or an active year left here
    // would move the periods of later tests.
    void TearDown() override {
        Clock::reset();
        resetAppNotifiersForTests();
    }
    DbTestEnv env_;
};

}  // namespace

TEST_F(TrialBalanceStateTest, PresetsFollowTodayAndTheActiveYear) {
    struct Case {
        QDate today;
        TrialBalancePreset preset;
        const char* range;
    };
    // The dates sit on the edges. 15 March 2025 belongs to the year begun in April 2024, while 1
    // April 2025 starts the next. From January 2026 the previous month falls in 2025; February
    // 2028 has 29 days; and from 31 July the previous month must end on 30 June.
    const Case cases[] = {
        {{2025, 3, 15}, TrialBalancePreset::currentFy, "01/04/2024 - 31/03/2025"},
        {{2025, 3, 15}, TrialBalancePreset::previousFy, "01/04/2023 - 31/03/2024"},
        {{2025, 4, 1}, TrialBalancePreset::currentFy, "01/04/2025 - 31/03/2026"},
        {{2026, 1, 20}, TrialBalancePreset::previousMonth, "01/12/2025 - 31/12/2025"},
        {{2028, 2, 10}, TrialBalancePreset::currentMonth, "01/02/2028 - 29/02/2028"},
        {{2025, 7, 31}, TrialBalancePreset::previousMonth, "01/06/2025 - 30/06/2025"},
    };
    for (const Case& c : cases) {
        Clock::setFixed(QDateTime(c.today, QTime(10, 0)));
        // A new state is built after the clock is set, so no case inherits a range worked out for
        // another date.
        TrialBalanceScreenState state(processReportSources(), kTbsCo);
        // The subtitle is asked for before the preset is chosen, and choosing it must then give
        // the same range.
        EXPECT_EQ(state.subtitleOf(c.preset), s(c.range)) << c.range;
        state.choosePreset(c.preset);
        EXPECT_EQ(shown({state.fromDate(), state.toDate()}), s(c.range));
        EXPECT_EQ(state.preset(), c.preset);
    }
}

TEST_F(TrialBalanceStateTest, TheActiveYearMovesOnlyTheCurrentYearPreset) {
    Clock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    activeFYStartYearNotifier().setValue(2024);
    TrialBalanceScreenState fy(processReportSources(), kTbsCo);
    TrialBalanceScreenState custom(processReportSources(), kTbsCo);
    EXPECT_EQ(fy.preset(), TrialBalancePreset::currentFy);
    EXPECT_EQ(shown({fy.fromDate(), fy.toDate()}), s("01/04/2024 - 31/03/2025"));
    // Editing one date turns the preset to custom and leaves the other date alone: from stays 1
    // April 2024.
    custom.setToDate(QDate(2024, 12, 31));
    EXPECT_EQ(custom.preset(), TrialBalancePreset::custom);
    // Both states are alive when the year changes. The one on the current-year preset moves to
    // 2025-26 although the clock still says March 2025; the custom one keeps its dates.
    activeFYStartYearNotifier().setValue(2025);
    EXPECT_EQ(shown({fy.fromDate(), fy.toDate()}), s("01/04/2025 - 31/03/2026"));
    EXPECT_EQ(shown({custom.fromDate(), custom.toDate()}), s("01/04/2024 - 31/12/2024"));
    // The previous year is counted from the active year, not from the clock: active 2025 gives
    // 2024-25.
    EXPECT_EQ(fy.subtitleOf(TrialBalancePreset::previousFy), s("01/04/2024 - 31/03/2025"));
    EXPECT_EQ(trialBalancePresetText(TrialBalancePreset::previousMonth),
              s("_PresetRange.previousMonth"));
}

TEST_F(TrialBalanceStateTest, LoadsAsOnToAndPrintsWhatWasLoaded) {
    Clock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    DatabaseHelper::instance().selectCompany(kTbsCo);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, kTbsCo, false);
    books.ledger(s("P"), s("Ravi Traders"), s("GRP_SUNDRY_DEBTORS"), 500);
    // Openings are signed, debit positive and credit negative, so these two give totals of 500 and
    // 300 that are not meant to agree.
    books.ledger(s("Q"), s("Capital"), s("GRP_CAPITAL"), -300);
    books.journal({.no = s("J1"), .date = s("2025-03-31"),
                   .lines = {{s("P"), s("CREDIT"), 500}, {s("Q"), s("DEBIT"), 500}}});
    // Company details are stored under the company id plus a suffix. State and pincode alone make
    // the address "Punjab-141001", and no GSTIN is stored, so that field must come out empty.
    PreferenceStore::instance().setString(kTbsCo + s("_name"), s("Shree Ganesh Traders"));
    PreferenceStore::instance().setString(kTbsCo + s("_state"), s("Punjab"));
    PreferenceStore::instance().setString(kTbsCo + s("_pincode"), s("141001"));

    TrialBalanceScreenState state(processReportSources(), kTbsCo);
    state.setFromDate(QDate(2024, 4, 1));
    state.setToDate(QDate(2025, 3, 30));  // the journal is a day later
    int changes = 0;
    QObject::connect(&state, &TrialBalanceScreenState::changed, [&changes] { ++changes; });
    QCoro::waitFor(state.load());
    // At least two signals are required, and the exact number is left open so that additional
    // notifications do not break the test.
    EXPECT_GE(changes, 2);
    EXPECT_FALSE(state.loading());
    ASSERT_EQ(state.rows().size(), 2u);
    // Capital was added second but comes first, because rows are in name order.
    EXPECT_EQ(state.rows()[0].nameEn, s("Capital"));
    EXPECT_EQ(state.totals().debit, 500);
    EXPECT_EQ(state.totals().credit, 300);

    // A preset changed after the load: the rows stay, and the print keeps the loaded period.
    state.choosePreset(TrialBalancePreset::previousMonth);
    EXPECT_EQ(state.rows().size(), 2u);
    const TrialBalancePdfInput in = state.printInput();
    EXPECT_EQ(in.fromText, s("01/04/2024"));
    EXPECT_EQ(in.toText, s("30/03/2025"));
    EXPECT_EQ(in.companyName, s("Shree Ganesh Traders"));
    EXPECT_EQ(in.address, s("Punjab-141001"));
    EXPECT_TRUE(in.gstin.isEmpty());
    EXPECT_EQ(in.rows.size(), 2u);

    // A failed load ends loading, shows its notice and keeps the last rows and period.
    state.setToDate(QDate(2025, 3, 31));
    // The hook sees the SQL text and returns an error message to make a statement fail. Matching
    // on "ledgers" breaks the load when it reads the accounts.
    db->setFailureHook([](const QString& sql) {
        return sql.contains(s("ledgers")) ? s("database disk image is malformed") : QString();
    });
    QCoro::waitFor(state.load());
    db->setFailureHook({});
    EXPECT_FALSE(state.loading());
    EXPECT_TRUE(state.notice().contains(s("malformed"))) << state.notice().toStdString();
    EXPECT_EQ(state.rows().size(), 2u);
    // The end date already reads 31 March, but the loaded period is replaced only when a load
    // succeeds.
    EXPECT_EQ(state.printInput().toText, s("30/03/2025"));

    // The next load succeeds: the notice goes, Ravi's 500 Dr is cleared by the journal.
    QCoro::waitFor(state.load());
    EXPECT_TRUE(state.notice().isEmpty());
    // Ravi Traders stands at 500 - 500 = 0 and drops out of the rows. Capital goes from 300 credit
    // to -300 + 500 = 200 debit.
    ASSERT_EQ(state.rows().size(), 1u);
    EXPECT_EQ(state.rows()[0].balance, 200);
    EXPECT_EQ(state.printInput().toText, s("31/03/2025"));
}

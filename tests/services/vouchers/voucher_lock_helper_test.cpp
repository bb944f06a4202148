/*
 * Checks the date-based voucher locks, the year-closing summary and the question asked when a
 * voucher's date lies outside the active financial year. Time comes from a fixed Clock that all
 * tests share, so whoever sets it has to reset it at the end. The mismatch tests run a coroutine
 * to its end against a test database, then read the dialogs' asked list, which holds in order what
 * the user would have been shown.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/voucher_year_check.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

void at(int y, int m, int d, int hh, int mm, int ss) {
    Clock::setFixed(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

}  // namespace

TEST(VoucherLocks, ReturnMonthAndYearLocksAtTheirLastSecond) {
    // Each pair of rows straddles a lock by one second. A sale of March 2025 is open through 11
    // April and locked from midnight on the 12th; a debit note of December 2025 locks in January
    // 2026, so the month has to carry into the next year. A payment follows the year lock alone:
    // March 2025 belongs to 2024-25, which stays open through 30 September 2025.
    struct Case {
        const char* type;
        const char* date;
        int y, m, d, hh, mm, ss;
        bool locked;
    } cases[] = {
        {"SALE", "2025-03-15", 2025, 4, 11, 23, 59, 59, false},
        {"SALE", "2025-03-15", 2025, 4, 12, 0, 0, 0, true},
        {"DEBIT_NOTE", "2025-12-05", 2026, 1, 11, 23, 59, 59, false},
        {"DEBIT_NOTE", "2025-12-05", 2026, 1, 12, 0, 0, 0, true},
        {"PAYMENT", "2025-03-15", 2025, 9, 30, 23, 59, 59, false},
        {"PAYMENT", "2025-03-15", 2025, 10, 1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        at(c.y, c.m, c.d, c.hh, c.mm, c.ss);
        EXPECT_EQ(VoucherLockHelper::checkLocked(s(c.date), s(c.type)).has_value(), c.locked)
            << c.type << " " << c.date << " at " << c.y << "-" << c.m << "-" << c.d;
    }
    at(2025, 4, 12, 0, 0, 0);
    EXPECT_EQ(
        *VoucherLockHelper::checkLocked(s("2025-03-15"), s("PURCHASE")),
        s("GSTR-1 for this month is already locked (after the 11th) — vouchers for this date can "
          "no longer be saved/edited/cancelled."));
    // The clock stands past the lock for March, yet a payment is not subject to it. A date whose
    // month is missing or not a number counts as not locked instead of raising an error.
    EXPECT_FALSE(VoucherLockHelper::isGstr1Locked(s("PAYMENT"), s("2025-03-15")));
    EXPECT_FALSE(VoucherLockHelper::isGstr1Locked(s("SALE"), s("2025-ab-01")));
    EXPECT_FALSE(VoucherLockHelper::isGstr1Locked(s("SALE"), s("2025")));
    at(2025, 10, 1, 0, 0, 0);
    EXPECT_EQ(
        *VoucherLockHelper::checkLocked(s("2025-03-15"), s("JOURNAL")),
        s("The financial year of this date was locked on 30 September at 23:59:59 hrs. No changes "
          "are possible now."));
    Clock::reset();
}

TEST(VoucherLocks, NoticeDueUpToTheEleventh) {
    at(2025, 7, 11, 23, 0, 0);
    EXPECT_TRUE(VoucherLockHelper::isGstr1LockNoticeDue());
    at(2025, 7, 12, 0, 0, 0);
    EXPECT_FALSE(VoucherLockHelper::isGstr1LockNoticeDue());
    Clock::reset();
}

TEST(VoucherLocks, ClosingSummaryAndRupeeText) {
    // Digits group the Indian way, the last three and then pairs, and the minus goes before the
    // rupee sign. Negative zero has to lose its sign.
    EXPECT_EQ(VoucherLockHelper::_fmtAmount(1234567.891), s("₹12,34,567.89"));
    EXPECT_EQ(VoucherLockHelper::_fmtAmount(-5), s("-₹5.00"));
    EXPECT_EQ(VoucherLockHelper::_fmtAmount(999), s("₹999.00"));
    EXPECT_EQ(VoucherLockHelper::_fmtAmount(-0.0), s("₹0.00"));

    FyClosingResult closed;
    closed.alreadyClosed = true;
    closed.fyStartYear = 2024;
    // A year that was closed earlier has no summary, and the dialog call below must then show
    // nothing.
    EXPECT_FALSE(VoucherLockHelper::closingSummary(closed));
    RecordingVoucherDialogs dialogs;
    QCoro::waitFor(VoucherLockHelper::showClosingSummaryDialog(dialogs, closed));
    EXPECT_TRUE(dialogs.asked.isEmpty());

    // The sales balance of -5000 is shown without its sign. The 0.01 group is dropped and the 0.02
    // group kept, so two rows remain of three. GRP_OWN has no label of its own and appears under
    // its code.
    const FyClosingResult zero{
        .fyStartYear = 2024,
        .netProfitLoss = 0.0,
        .groupBreakdown = {
            {s("GRP_SALES"), -5000.0}, {s("GRP_PURCHASE"), 0.01}, {s("GRP_OWN"), 0.02}}};
    const auto view = VoucherLockHelper::closingSummary(zero);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title, s("FY 2024-25 Closed"));
    EXPECT_TRUE(view->summaryLine.contains(s("net Profit moved")));
    ASSERT_EQ(view->rows.size(), 2u);
    EXPECT_EQ(view->rows[0], std::make_pair(s("Sale"), s("₹5,000.00")));
    EXPECT_EQ(view->rows[1], std::make_pair(s("GRP_OWN"), s("₹0.02")));
    // A result of exactly zero is labelled as a profit; the loss label needs a negative figure.
    EXPECT_EQ(view->netLabel, s("Net Profit"));
    EXPECT_EQ(view->netAmount, s("₹0.00"));
    FyClosingResult loss;
    loss.fyStartYear = 2024;
    loss.netProfitLoss = -12.5;
    EXPECT_EQ(VoucherLockHelper::closingSummary(loss)->netLabel, s("Net Loss"));
}

class FyMismatch : public ::testing::Test {
  protected:
    // The notifiers are reset before the company is selected, so an active year left by an earlier
    // test cannot reach this one.
    void SetUp() override {
        at(2025, 6, 1, 10, 0, 0);
        resetAppNotifiersForTests();
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override {
        Clock::reset();
        resetAppNotifiersForTests();
    }
    // True means the save may go on with this date, false that the user has to change it.
    bool resolve(const char* date) {
        return QCoro::waitFor(VoucherYearCheck::resolveFYMismatch(kCo, dialogs_, db_, s(date)));
    }
    // Declared first, so it is built before the other members and destroyed after them, outliving
    // this fixture's hold on the database.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
};

TEST_F(FyMismatch, NoActiveYearOrTheSameYearAsksNothing) {
    EXPECT_TRUE(resolve("2025-05-10"));
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    // 31 March 2025 is the last day of the year that began in April 2024, so it matches the active
    // year.
    EXPECT_TRUE(resolve("2025-03-31"));
    EXPECT_TRUE(dialogs_.asked.isEmpty());
}

TEST_F(FyMismatch, ChangeDateStopsAndSwitchMakesTheDatesYearActive) {
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    EXPECT_FALSE(resolve("2025-05-10"));
    // The date's own year comes first in the recorded text, then the active one.
    EXPECT_EQ(dialogs_.asked, QStringList{s("fy:2025-26/2024-25")});
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*db_, kCo), 2024);

    // Dropping the first run's entry lets the indexes below count from the second run.
    dialogs_.asked.clear();
    dialogs_.switchYear = true;
    EXPECT_TRUE(resolve("2025-05-10"));
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*db_, kCo), 2025);
    EXPECT_EQ(activeFYStartYearNotifier().value(), 2025);
    // Making a new later year active closes 2024-25: its summary follows.
    ASSERT_GE(dialogs_.asked.size(), 2);
    EXPECT_EQ(dialogs_.asked[0], s("fy:2025-26/2024-25"));
    EXPECT_EQ(dialogs_.asked[1], s("changes:2025"));
    // Only two entries are guaranteed at this point; value(2) gives an empty string when there is
    // no third, so a missing summary fails the comparison instead of reading past the end.
    EXPECT_EQ(dialogs_.asked.value(2), s("summary:FY 2024-25 Closed"));
}

TEST_F(FyMismatch, AScreenGoneAfterTheAnswerStillSwitchesButShowsNothingMore) {
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    dialogs_.switchYear = true;
    dialogs_.closeOnAsk = s("fy");
    EXPECT_TRUE(resolve("2025-05-10"));
    // The changes and summary entries seen in the previous test are absent, although the year was
    // switched and the call still returned true.
    EXPECT_EQ(dialogs_.asked, QStringList{s("fy:2025-26/2024-25")});
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*db_, kCo), 2025);
}

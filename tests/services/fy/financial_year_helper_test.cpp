/*
 * Checks the financial year rules in two parts. The plain tests cover the calendar: which year a
 * date falls in, how years are written, and when a year is announced as closing and then locked.
 * The fixture's tests post vouchers through Books and close or switch years on a real database,
 * then read the journal, flags and snapshots back with SQL. Tests that depend on today's date fix
 * the clock first, and a guard releases it.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <map>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
using FY = FinancialYearHelper;

// The text carries no zone, so the moment is in local time.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate); }

// Releases the fixed clock when the scope ends, also when a failed assertion leaves the test
// early.
struct ClockGuard {
    ~ClockGuard() { Clock::reset(); }
};

class FinancialYears : public ::testing::Test {
protected:
    void SetUp() override {
        // The company has to be selected before its database is asked for. Books then writes
        // through the same connection that the tests read.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
    }
    // Sales of 1,000.00 and rent of 600.00 in 2024, and salary of 0.004.
    void workedExample(Books& books) {
        books.ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
        books.bill({.no = QStringLiteral("S1"), .date = QStringLiteral("2024-05-01"),
                    .party = QStringLiteral("CUST"), .taxable = 1000, .grand = 1000});
        // The cash credit of 600.004 balances both debits. The salary of 0.004 is below half a
        // paisa, so it rounds to nothing and must not get a closing line.
        books.journal({.no = QStringLiteral("J1"), .date = QStringLiteral("2024-06-01"),
                       .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 600},
                                 {QStringLiteral("ACC_SALARY"), QStringLiteral("DEBIT"), 0.004},
                                 {QStringLiteral("ACC_CASH"), QStringLiteral("CREDIT"), 600.004}}});
    }
    qint64 count(const QString& sql, const QVariantList& args = {}) {
        // The result is dereferenced at once, so the statement has to return a row, as COUNT(*)
        // does.
        return db_->scalar(sql, args)->toLongLong();
    }
    // The lines of the company's closing journal of a year as "account TYPE amount".
    QStringList closingLines(int year) {
        // Sorted by id, which is the order of writing, so the balancing line can be expected at
        // the end.
        QStringList lines;
        for (const auto& r : db_->query(
                 QStringLiteral("SELECT je.account_code, je.entry_type, je.amount FROM journal_entries je "
                                "JOIN journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? "
                                "AND jm.voucher_no = ? ORDER BY je.id"),
                 {kCo, FY::closingVoucherNo(year)}))
            lines << r.value(QStringLiteral("account_code")).toString() + QLatin1Char(' ') +
                         r.value(QStringLiteral("entry_type")).toString() + QLatin1Char(' ') +
                         QString::number(r.value(QStringLiteral("amount")).toDouble(), 'f', 2);
        return lines;
    }

    // The order matters on destruction, which runs backwards: Books refers to the database and
    // goes first, then the connection, then the clock, and the environment last.
    DbTestEnv env_;
    ClockGuard clock_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST(FinancialYearDates, YearsTextsAndBadInput) {
    const std::pair<const char*, int> dates[] = {
        {"2025-03-31", 2024}, {"2025-04-01", 2025}, {"2024-01-15", 2023}, {"2024-12-31", 2024}};
    // The year runs from April to March, so a date in January to March belongs to the year that
    // began before it: 2024-01-15 is in 2023, while 2024-12-31 is in 2024.
    for (const auto& [date, year] : dates)
        EXPECT_EQ(FY::fyStartYearForDate(QString::fromUtf8(date)), year) << date;
    // An empty text, a bare year, and letters in place of the year or the month all have to throw
    // instead of yielding some year.
    for (const char* bad : {"", "2025", "abc-04-01", "2025-xx-01"})
        EXPECT_THROW(FY::fyStartYearForDate(QString::fromUtf8(bad)), DataError) << bad;
    EXPECT_EQ(FY::yearText(2024), QStringLiteral("2024-25"));
    // The second part is the next year's last two digits, padded: 1999 is followed by 2000,
    // written 00.
    EXPECT_EQ(FY::yearText(1999), QStringLiteral("1999-00"));
    EXPECT_EQ(FY::fyStringFor(at("2025-03-31T23:00:00")), QStringLiteral("2024-25"));
    EXPECT_EQ(FY::fyStartDate(QStringLiteral("2024-25")), at("2024-04-01T00:00:00"));
    // The end is the start of 31 March, not its last second, so a comparison by moment must not
    // take it as the end of that day.
    EXPECT_EQ(FY::fyEndDate(QStringLiteral("2024-25")), at("2025-03-31T00:00:00"));
    EXPECT_THROW(FY::fyStartDate(QStringLiteral("FY-25")), DataError);
    EXPECT_EQ(FY::startDateFor(2024), QStringLiteral("2024-04-01"));
    EXPECT_EQ(FY::endDateFor(2024), QStringLiteral("2025-03-31"));
}

TEST(FinancialYearDates, LocksAndNoticesFollowTheClock) {
    ClockGuard guard;
    // Year 2024 ends on 31 March 2025 and stays open for another six months, to the last second of
    // September.
    EXPECT_EQ(FY::lockMoment(2024), at("2025-09-30T23:59:59"));
    // moment, 2024 locked, lock notice year (0 for none)
    const std::tuple<const char*, bool, int> table[] = {
        {"2025-09-30T23:59:59", false, 2024}, {"2025-10-01T00:00:00", true, 0},
        {"2025-08-15T10:00:00", false, 2024}, {"2025-07-31T23:59:59", false, 0},
        {"2026-03-01T00:00:00", true, 0}};
    // The lock moment itself is still open and the next second is locked. The notice shows on 15
    // August but not yet on 31 July, and it stops once the lock has fallen, since there is nothing
    // left to warn about.
    for (const auto& [moment, locked, notice] : table) {
        Clock::setFixed(at(moment));
        EXPECT_EQ(FY::isFYLocked(2024), locked) << moment;
        // The two dates lie on either side of the year's end: 31 March 2025 shares the fate of
        // year 2024, and 1 April belongs to 2025, which is open at each of these moments.
        EXPECT_EQ(FY::isDateLocked(QStringLiteral("2025-03-31")), locked) << moment;
        EXPECT_FALSE(FY::isDateLocked(QStringLiteral("2025-04-01"))) << moment;
        EXPECT_EQ(FY::lockNoticeFY().value_or(0), notice) << moment;
    }
    Clock::setFixed(at("2025-05-02T09:00:00"));
    EXPECT_EQ(FY::currentFY(), QStringLiteral("2025-26"));
}

TEST_F(FinancialYears, LockNoticeOnlyForAYearTheCompanyHas) {
    Clock::setFixed(at("2025-08-15T10:00:00"));
    // By the clock alone 2024 would be announced, but the company has no row for that year yet;
    // adding the row brings the notice.
    EXPECT_FALSE(FY::lockNoticeFYFor(*db_, kCo));
    FY::ensureFYExists(*db_, kCo, 2024);
    EXPECT_EQ(FY::lockNoticeFYFor(*db_, kCo), 2024);
    Clock::setFixed(at("2025-10-01T00:00:00"));
    EXPECT_FALSE(FY::lockNoticeFYFor(*db_, kCo));
}

TEST_F(FinancialYears, ClosingTheWorkedExample) {
    workedExample(*books_);
    books_->year(2024, true);
    const FyClosingResult result = FY::closeFinancialYear(*db_, kCo, 2024);
    // The ledgers' lines come in the order the database gives them; the balancing line is last.
    const Json json = result.toJson();
    // Comparing the text pins the order of the keys and the form 400.0, which reading single
    // values would not. It stops before the breakdown, whose inner order is left open.
    EXPECT_EQ(json.dump().substr(0, 68),
              R"({"alreadyClosed":false,"fyStartYear":2024,"netProfitLoss":400.0,"gro)");
    EXPECT_EQ(json["groupBreakdown"].size(), 2u);
    // Groups are totalled as debit less credit, so income is negative and expense positive. The
    // profit is the sum with its sign turned: -(-1000 + 600) = 400.
    EXPECT_DOUBLE_EQ(json["groupBreakdown"]["GRP_SALES"].get<double>(), -1000);
    EXPECT_DOUBLE_EQ(json["groupBreakdown"]["GRP_INDIRECT_EXPENSE"].get<double>(), 600);
    QStringList lines = closingLines(2024);
    // Two accounts and the balancing line; the salary of 0.004 has none.
    ASSERT_EQ(lines.size(), 3);
    // Each account is posted on the side opposite to its balance to bring it to zero. The debit of
    // 1000 meets credits of 600 and 400, the last being the profit. Taking that line off lets the
    // others be sorted before comparing.
    EXPECT_EQ(lines.takeLast(), QStringLiteral("ACC_PROFIT_LOSS CREDIT 400.00"));
    lines.sort();
    EXPECT_EQ(lines.join(u'|'), QStringLiteral("ACC_OFFICE_RENT CREDIT 600.00|ACC_SALES_LOCAL DEBIT 1000.00"));
    const auto header = db_->query(QStringLiteral("SELECT voucher_date, narration, is_cancelled FROM "
                                                  "journal_master WHERE voucher_no = 'FYCLOSE-2024'"));
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].value(QStringLiteral("voucher_date")).toString(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(header[0].value(QStringLiteral("narration")).toString(),
              QStringLiteral("FY 2024-25 Closing Entry (auto)"));
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2024")), 1);
    // The closing journal must not be queued in the sync log.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_log")), 0);

    // Closed once: however the books move, a second call does nothing.
    books_->bill({.no = QStringLiteral("S2"), .date = QStringLiteral("2024-07-01"),
                  .party = QStringLiteral("CUST"), .taxable = 50, .grand = 50});
    // The new bill would have made the profit 450; the result reports zero and an empty breakdown
    // because nothing was worked out again.
    EXPECT_EQ(FY::closeFinancialYear(*db_, kCo, 2024).toJson().dump(),
              R"({"alreadyClosed":true,"fyStartYear":2024,"netProfitLoss":0.0,"groupBreakdown":{}})");
    // Three lines from J1 and three from the closing: the second call added none, and bills write
    // no rows to this table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 6);

    // A year without a row still gets its journal; a year without movement only its flag.
    books_->bill({.no = QStringLiteral("S3"), .date = QStringLiteral("2025-07-01"),
                  .party = QStringLiteral("CUST"), .taxable = 10, .grand = 10});
    // Just this year's bill counts. The 50 billed late in 2024 does not move into 2025.
    EXPECT_DOUBLE_EQ(FY::closeFinancialYear(*db_, kCo, 2025).netProfitLoss, 10);
    EXPECT_EQ(closingLines(2025).size(), 2);
    books_->year(2026, false);
    EXPECT_DOUBLE_EQ(FY::closeFinancialYear(*db_, kCo, 2026).netProfitLoss, 0);
    EXPECT_TRUE(closingLines(2026).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2026")), 1);
}

TEST_F(FinancialYears, AFailedClosingLeavesNoJournalEvenInsideAnOuterTransaction) {
    workedExample(*books_);
    books_->year(2024, true);
    books_->year(2023, false);
    int lines = 0;
    // Fails the second line of the closing journal, when the header and the first line are already
    // written, so there is something to undo.
    db_->setFailureHook([&](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT INTO journal_entries")) && ++lines == 2)
            return QStringLiteral("disk full");
        return QString();
    });
    // First on its own, where the closing has no transaction around it.
    EXPECT_THROW(FY::closeFinancialYear(*db_, kCo, 2024), DataError);
    {
        // Then inside a transaction that catches the error and still commits. The closing must
        // undo its own writes and leave the caller's update alone; otherwise the commit would keep
        // half a journal or lose the update.
        SqlTransaction outer(*db_);
        db_->execute(QStringLiteral("UPDATE financial_years SET is_active = 1 WHERE fy_start_year = 2023"));
        // The hook fails exactly at a count of two, so without starting again the second attempt
        // would pass it and succeed.
        lines = 0;
        EXPECT_THROW(FY::closeFinancialYear(*db_, kCo, 2024), DataError);
        outer.commit();
    }
    // The hook refers to a local counter and would also disturb the closing at the end, so it is
    // removed here.
    db_->setFailureHook({});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'FYCLOSE%'")), 0);
    // These are the three lines of J1; the failed closings left none of theirs.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2024")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT is_active FROM financial_years WHERE fy_start_year = 2023")), 1);
    // Nothing blocks the next closing.
    EXPECT_DOUBLE_EQ(FY::closeFinancialYear(*db_, kCo, 2024).netProfitLoss, 400);
}

TEST_F(FinancialYears, MovingOnClosesThePreviousYearAndMovingBackClosesNothing) {
    workedExample(*books_);
    FY::bootstrapIfNeeded(*db_, kCo, 2024);
    FY::bootstrapIfNeeded(*db_, kCo, 2023);  // a year is active: nothing happens
    EXPECT_EQ(FY::getActiveFYStartYear(*db_, kCo), 2024);
    EXPECT_EQ(FY::getAllFYs(*db_, kCo).size(), 1u);

    // A result comes back only when the move closed a year. Here 2024 is closed on leaving it for
    // 2025, with the profit of the worked example.
    const auto closed = FY::setActiveFY(*db_, kCo, 2025);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->fyStartYear, 2024);
    EXPECT_DOUBLE_EQ(closed->netProfitLoss, 400);
    EXPECT_EQ(FY::getActiveFYStartYear(*db_, kCo), 2025);
    // Choosing the year that is already active closes nothing.
    EXPECT_FALSE(FY::setActiveFY(*db_, kCo, 2025));

    // Back into a new, earlier year: 2025 has not ended and stays open; 2022 is snapshotted.
    EXPECT_FALSE(FY::setActiveFY(*db_, kCo, 2022));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master WHERE voucher_no = 'FYCLOSE-2025'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2025")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT fy_start_year FROM fy_change_snapshots")), 2022);

    // Back into an existing year: nothing closes, the year is snapshotted too.
    EXPECT_FALSE(FY::setActiveFY(*db_, kCo, 2024));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 2);
    // Each move has to clear the old flag as it sets the new one, so one active year remains after
    // all of them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financial_years WHERE is_active = 1")), 1);
    const auto years = FY::getAllFYs(*db_, kCo);
    ASSERT_EQ(years.size(), 3u);
    // Newest first: 2025, 2024, 2022. The year 2023 is absent because the second bootstrap did
    // nothing.
    EXPECT_EQ(years.front().value(QStringLiteral("fy_start_year")).toInt(), 2025);
}

TEST_F(FinancialYears, AnotherCompanysClosingTotalsItsOwnBooks) {
    // The first company's books are filled too, with the same account code CUST, so a total that
    // mixed the companies would not come to 70.
    workedExample(*books_);
    const QString other = QStringLiteral("OVCOMP002");
    const double net = QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
        other, [&](CompanyLease& lease) -> QCoro::Task<double> {
            // The work has to go through the lease's database; db_ still belongs to the company
            // selected in SetUp. Capturing by reference is fine because waitFor blocks until the
            // task is done.
            auto db = lease.database();
            Books theirs(*db, other);
            theirs.ledger(QStringLiteral("CUST"), QStringLiteral("Other"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
            theirs.bill({.no = QStringLiteral("X1"), .date = QStringLiteral("2024-05-01"),
                         .party = QStringLiteral("CUST"), .taxable = 70, .grand = 70});
            co_return FY::closeFinancialYear(*db, other, 2024).netProfitLoss;
        }));
    EXPECT_DOUBLE_EQ(net, 70);
    // Read from the first company's database: closing the other one left no journal here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'FYCLOSE%'")), 0);
}

// A ledger's movement and the closing lines are whole paise: 0.31 less three of 0.10 is one
// paisa (the raw sum is 0.0099999...), and 0.10 + 0.20 is written as exactly 0.30.
TEST_F(FinancialYears, ClosingReadsAndWritesWholePaise) {
    books_->year(2024, true);
    const QString rent = QStringLiteral("ACC_OFFICE_RENT");
    const QString cash = QStringLiteral("ACC_CASH");
    const QString debit = QStringLiteral("DEBIT");
    const QString credit = QStringLiteral("CREDIT");
    books_->journal({.no = QStringLiteral("J1"),
                     .date = QStringLiteral("2024-06-01"),
                     .lines = {{rent, debit, 0.31}, {cash, credit, 0.31}}});
    for (int i = 0; i < 3; ++i)
        books_->journal({.no = QStringLiteral("J2-") + QString::number(i),
                         .date = QStringLiteral("2024-07-01"),
                         .lines = {{cash, debit, 0.10}, {rent, credit, 0.10}}});
    books_->journal({.no = QStringLiteral("J3"),
                     .date = QStringLiteral("2024-08-01"),
                     .lines = {{QStringLiteral("ACC_SALARY"), debit, 0.10},
                               {QStringLiteral("ACC_SALARY"), debit, 0.20},
                               {cash, credit, 0.30}}});
    const FyClosingResult result = FY::closeFinancialYear(*db_, kCo, 2024);
    // Compared exactly on purpose. EXPECT_DOUBLE_EQ allows a few steps of rounding and would
    // accept 0.1 + 0.2 as 0.30. Expenses of 0.01 and 0.30 without income make a loss of 0.31.
    EXPECT_EQ(result.netProfitLoss, -0.31);
    std::map<QString, double> lines;
    for (const auto& r : db_->query(
             QStringLiteral("SELECT je.account_code, je.amount FROM journal_entries je JOIN "
                            "journal_master jm ON jm.id = je.journal_id WHERE jm.voucher_no = ?"),
             {FY::closingVoucherNo(2024)}))
        lines[r.value(QStringLiteral("account_code")).toString()] =
            r.value(QStringLiteral("amount")).toDouble();
    EXPECT_EQ(lines[rent], 0.01);
    EXPECT_EQ(lines[QStringLiteral("ACC_SALARY")], 0.30);
    // The balancing line carries the size of the loss without a sign; its side, not a minus, says
    // that it is one.
    EXPECT_EQ(lines[QStringLiteral("ACC_PROFIT_LOSS")], 0.31);
}

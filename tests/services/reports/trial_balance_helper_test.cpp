// The trial balance engine over small books: what is listed, from which dates, with the column
// totals and the difference line; read through the month totals and derived alike.
#include <gtest/gtest.h>

#include <QtCore/QDate>

#include <random>

#include "fakes/books_fixture.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/trial_balance_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The ledgers, journals and queries of the fixture share this company id, so what a test writes is
// what its report reads.
const QString kTbCo = QStringLiteral("OVCOMP001");

// Runs a test body twice, once with the month totals on and once with them off, against the same
// expected figures. A figure that holds in one mode and not in the other therefore points at the
// month totals, not at the books.
class TrialBalanceEngine : public ::testing::TestWithParam<bool> {
  protected:
    // The switch is set before any row is written, and the company is selected before its database
    // is taken. `books_` is built on that same connection.
    void SetUp() override {
        LedgerMonthTotals::setEnabled(GetParam());
        DatabaseHelper::instance().selectCompany(kTbCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kTbCo, false);
    }
    // The switch is static and outlives the fixture, so it goes back to true here; otherwise a run
    // with false would leave it off for later tests in the process.
    void TearDown() override { LedgerMonthTotals::setEnabled(true); }

    std::vector<TrialBalanceRow> tb(const QString& to) {
        return TrialBalanceHelper::getTrialBalance(kTbCo, to);
    }
    // Posts a balanced journal: the amount is credited to the account and debited to ACC_CASH.
    // Balances count debit as positive, so this lowers the account's balance. The counter is
    // raised first, giving J1, J2 and so on within one test.
    void credit(const QString& account, const QString& date, double amount) {
        books_->journal({.no = QStringLiteral("J") + QString::number(++journals_),
                         .date = date,
                         .lines = {{account, QStringLiteral("CREDIT"), amount},
                                   {QStringLiteral("ACC_CASH"), QStringLiteral("DEBIT"), amount}}});
    }

    // Members are destroyed in reverse order, so `books_` goes before the connection it was built
    // on, and `env_` goes last. Keep this order when adding members.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    int journals_ = 0;
};

}  // namespace

TEST_P(TrialBalanceEngine, ListsEveryLedgerWhoseBalanceIsNotAResidue) {
    books_->ledger(QStringLiteral("A500"), QStringLiteral("Arun"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 500);
    books_->ledger(QStringLiteral("B500"), QStringLiteral("Bela"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 500);
    books_->ledger(QStringLiteral("TINY"), QStringLiteral("Tiny"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 0.000001);
    books_->ledger(QStringLiteral("MILLI"), QStringLiteral("Milli"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 0.001);
    // Dated on the to-date itself, so the ledger reaches zero only if that day is counted.
    credit(QStringLiteral("B500"), QStringLiteral("2025-03-31"), 500);
    const auto rows = tb(QStringLiteral("2025-03-31"));
    // Name order; Bela's 500 Dr less its 500 credit is gone; 0.000001 is a residue, 0.001 is not.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nameEn, QStringLiteral("Arun"));
    EXPECT_EQ(money::toPaise(rows[0].balance), 50000);
    EXPECT_EQ(rows[1].accountCode, QStringLiteral("MILLI"));
    // Compared in thousandths because 0.001 would come out as 0 in paise and could not be told
    // from a dropped balance.
    EXPECT_EQ(money::toMilli(rows[1].balance), 1);
    // The cash side of the journal is a line of a code without a ledger row: not listed.
}

// The four credits have different sizes, so a wrong balance shows which line was missed or wrongly
// taken in. The credit of 1 on 1999-12-31 must not show up at any to-date.
TEST_P(TrialBalanceEngine, CountsTheLinesFrom2000UpToAndOnTheToDate) {
    books_->ledger(QStringLiteral("P"), QStringLiteral("Party"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 1000);
    credit(QStringLiteral("P"), QStringLiteral("1999-12-31"), 1);
    credit(QStringLiteral("P"), QStringLiteral("2000-01-01"), 10);
    credit(QStringLiteral("P"), QStringLiteral("2024-03-31"), 100);
    credit(QStringLiteral("P"), QStringLiteral("2024-04-01"), 200);
    // Expected paise from an opening of 1000.00: less 10 is 990.00, less 100 more is 890.00, less
    // 200 more is 690.00. The dates 2024-03-30, 03-31 and 04-01 sit on both sides of a month end,
    // where whole months and single days have to be joined correctly.
    const std::pair<const char*, qint64> table[] = {
        {"1999-12-31", 100000}, {"2000-01-01", 99000}, {"2024-03-30", 99000},
        {"2024-03-31", 89000},  {"2024-04-01", 69000}, {"9999-12-31", 69000}};
    for (const auto& [to, paise] : table) {
        const auto rows = tb(QString::fromUtf8(to));
        ASSERT_EQ(rows.size(), 1u) << to;
        EXPECT_EQ(money::toPaise(rows[0].balance), paise) << to;
    }
}

TEST(TrialBalanceTotals, DifferenceLineOnlyBeyondHalfAPaisa) {
    // Takes both sides as positive amounts and negates the credit, since a credit balance is
    // stored below zero.
    const auto totals = [](double dr, double cr) {
        return TrialBalanceTotals::of({{QStringLiteral("D"), QStringLiteral("D"), dr},
                                       {QStringLiteral("C"), QStringLiteral("C"), -cr}});
    };
    // Debit exceeds credit by 0.01, so one paisa stands on the credit side to make the columns
    // meet. The total is the larger column, 10000.00.
    const TrialBalanceTotals t = totals(10000.00, 9999.99);
    EXPECT_TRUE(t.hasDifference());
    EXPECT_EQ(money::toPaise(t.differenceCredit()), 1);
    EXPECT_EQ(money::toPaise(t.differenceDebit()), 0);
    EXPECT_EQ(money::toPaise(t.total()), 1000000);
    // A gap of 0.004 is under the limit: no difference line, and the total still reads 10000
    // paise.
    const TrialBalanceTotals close = totals(100.004, 100.0);
    EXPECT_FALSE(close.hasDifference());
    EXPECT_EQ(money::toPaise(close.total()), 10000);
    EXPECT_FALSE(totals(100.0, 100.005).hasDifference());  // "more than 0.005"
    EXPECT_TRUE(totals(100.0, 100.006).hasDifference());
    // A lone credit balance: the debit total is 0, so the difference stands under Debit.
    const TrialBalanceTotals lone =
        TrialBalanceTotals::of({{QStringLiteral("X"), QStringLiteral("X"), -250}});
    EXPECT_EQ(money::toPaise(lone.differenceDebit()), 25000);
    EXPECT_EQ(money::toPaise(lone.total()), 25000);
}

// Checks the engine against a second route to the same number: a ledger's opening balance plus the
// debits less the credits of its statement up to the same date.
TEST_P(TrialBalanceEngine, EqualsTheSumsOfEveryLedgersStatementOnGeneratedBooks) {
    Books seeded(*db_, kTbCo, true);
    // The fixed seed makes the draws repeat from run to run, so both modes see the same books.
    // Adding, removing or reordering a `pick` call changes everything generated after it.
    std::mt19937 rng(3);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList parties = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("S1")};
    // Openings are 0, 100 and 200, so one party starts with no balance of its own.
    for (int i = 0; i < 3; ++i)
        books_->ledger(parties[i], QStringLiteral("Party %1").arg(i), QStringLiteral("GRP_SUNDRY_DEBTORS"), 100.0 * i);
    for (int n = 0; n < 120; ++n) {
        // Offsets run from 0 to 899 days, so dates lie between 2023-01-01 and 2025-06-18.
        const QString date = QDate(2023, 1, 1).addDays(pick(900)).toString(Qt::ISODate);
        const QString party = parties[pick(3)];
        // Amounts run from 1.00 to 9000.99 in whole paise.
        const double amount = 1 + pick(900000) / 100.0;
        switch (pick(3)) {
            case 0:
                // Tax is a flat 9 + 9 whatever the amount, which keeps the grand total at amount +
                // 18. About one bill in nine is cancelled, so the two routes must also agree on
                // how such bills are treated.
                books_->bill({.type = pick(2) ? QStringLiteral("SALE") : QStringLiteral("PURCHASE"),
                              .no = QString::number(n), .date = date, .party = party,
                              .taxable = amount, .cgst = 9, .sgst = 9, .grand = amount + 18,
                              .cancelled = pick(9) == 0});
                break;
            case 1:
                books_->payment({.type = QStringLiteral("RECEIPT"), .no = QString::number(n),
                                 .date = date, .party = party, .total = amount});
                break;
            default:
                credit(party, date, amount);
        }
    }
    // The to-dates include month ends, a day in mid-month and a leap day; the last one lies after
    // the latest possible date and so takes in the whole book.
    for (const char* to : {"2023-03-31", "2023-12-15", "2024-02-29", "2024-03-31", "2025-06-30"}) {
        for (const TrialBalanceRow& row : tb(QString::fromUtf8(to))) {
            double balance = db_->scalar(QStringLiteral("SELECT opening_balance FROM ledgers WHERE "
                                                        "company_id = ? AND account_code = ?"),
                                         {kTbCo, row.accountCode})
                                 ->toDouble();
            // Starts at 2000-01-01, the first day the trial balance counts, so that both sides
            // cover the same span.
            for (const LedgerRow& line : LedgerReportHelper::getLedgerEntries(
                     row.accountCode, kTbCo, QStringLiteral("2000-01-01"), QString::fromUtf8(to)))
                balance += line.debit - line.credit;
            // Rounded to paise first, because summing doubles in a different order can leave tiny
            // differences.
            EXPECT_EQ(money::toPaise(row.balance), money::toPaise(balance))
                << to << " " << row.accountCode.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CachedAndDerived, TrialBalanceEngine, ::testing::Bool());

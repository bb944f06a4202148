// The profit and loss engine over small books: the worked accounts, what each heading lists,
// the stock figures and their lock, and the closing-stock journal as a save.
#include <gtest/gtest.h>

#include <QtCore/QDate>

#include <random>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/pl_books_fixture.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kPlCo = QStringLiteral("OVCOMP001");
// The period runs over one financial year, 1 April to 31 March, and both ends are included.
const QString kFrom = QStringLiteral("2025-04-01");
const QString kTo = QStringLiteral("2026-03-31");

// Rounds to whole paise, so figures summed as doubles can be compared exactly.
qint64 paise(double rupees) { return money::toPaise(rupees); }

// Keeps the order of the heading, so comparing the result checks what is listed and where it
// stands.
QStringList namesOf(const std::vector<PLLineItem>& items) {
    QStringList names;
    for (const PLLineItem& item : items) names << item.nameEn;
    return names;
}

// The parameter turns the ledger month totals on or off. Each TEST_P runs both ways against the
// same figures, so a result that depends on the totals being there fails in one of the two runs.
class ProfitLossEngine : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        LedgerMonthTotals::setEnabled(GetParam());
        // The fixed time lies inside the year that ends on kTo. It also makes the STOCKADJ-
        // voucher numbers predictable, because they are built from the clock's milliseconds.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kPlCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kPlCo, true);
    }
    // The month totals switch, the clock and the sync service are shared by the whole process.
    // Each is put back here, or the next test would start with this one's settings.
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
        LedgerMonthTotals::setEnabled(true);
    }

    // The closing stock is whatever the caller passes, while the opening stock is read from the
    // books for the first day of the period. Tests can therefore change one without touching the
    // other.
    ProfitLossResult pl(double closing, const QString& from = kFrom, const QString& to = kTo) {
        return ProfitLossHelper::getProfitLoss(kPlCo, from, to, closing,
                                               ProfitLossHelper::getOpeningStock(kPlCo, from));
    }
    double stock(const QString& date) { return ProfitLossHelper::getStockBalance(date, kPlCo); }
    // Meant for queries that always give one row, such as COUNT(*), since the result is
    // dereferenced without a check.
    qint64 count(const QString& sql) { return db_->scalar(sql)->toLongLong(); }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_P(ProfitLossEngine, SimpleBooksGiveTheirGrossAndNettResultsAndSideTotals) {
    struct Case {
        double opening;
        qint64 gross, trading;  // paise; nett = gross, P&L totals = |gross|
    };
    // With a closing stock of 15,000, raising the opening from 10,000 to 50,000 lowers the gross
    // result by the same 40,000, from 25,000 to -15,000. The loss then stands on the credit side:
    // 95,000 + 15,000 = 110,000.
    const Case cases[] = {{10000, 2500000, 9500000}, {50000, -1500000, 11000000}};
    // The vouchers are written once and only the opening stock is replaced in each case, so any
    // difference between the two results comes from the opening alone.
    seedSimpleBooks(*books_, 0);
    for (const Case& c : cases) {
        setStockOpening(*books_, c.opening);
        const ProfitLossResult r = pl(15000);
        EXPECT_EQ(paise(r.openingStock), paise(c.opening));
        EXPECT_EQ(paise(r.closingStock), 1500000);
        EXPECT_EQ(paise(r.grossProfit), c.gross) << c.opening;
        EXPECT_EQ(paise(r.netProfit), c.gross) << c.opening;
        const ProfitLossTotals t = ProfitLossTotals::of(r);
        EXPECT_EQ(paise(t.tradingDebit), c.trading) << c.opening;
        EXPECT_EQ(paise(t.tradingCredit), c.trading) << c.opening;
        // Nothing but the gross result enters this part, so both sides total its size, whether it
        // is a profit or a loss.
        EXPECT_EQ(paise(t.plDebit), std::abs(c.gross)) << c.opening;
        EXPECT_EQ(paise(t.plCredit), std::abs(c.gross)) << c.opening;
        EXPECT_EQ(namesOf(r.purchase.items), QStringList{QStringLiteral("Purchase")});
        EXPECT_EQ(namesOf(r.sales.items), QStringList{QStringLiteral("Sales")});
        EXPECT_EQ(r.fromDate, kFrom);
        EXPECT_EQ(r.toDate, kTo);
    }
}

TEST_P(ProfitLossEngine, WorkedBooksListEachHeadingFlipTheDebitSaleAndEndWithTheRoundOff) {
    seedWorkedBooks(*books_);
    // Run three times against the same figures: on open books, after the closing stock is booked
    // and after the year is closed. The label tells which run failed.
    const auto check = [&](const char* when) {
        const ProfitLossResult r = pl(30000);
        EXPECT_EQ(paise(r.openingStock), 2000000) << when;
        // Sales 93,000 net plus closing stock 30,000, less opening 20,000, purchases 70,000 and
        // the direct expense of 3,000, gives 30,000.
        EXPECT_EQ(paise(r.grossProfit), 3000000) << when;
        // 30,000 gross plus 800.10 of indirect income less 19,500 of indirect expenses is
        // 11,300.10.
        EXPECT_EQ(paise(r.netProfit), 1130010) << when;
        // The credit note lowers the sales; the debited export ledger stands on the other side.
        EXPECT_EQ(namesOf(r.sales.items), QStringList{QStringLiteral("Sales")}) << when;
        EXPECT_EQ(paise(r.sales.total), 9500000) << when;
        EXPECT_EQ(namesOf(r.sales.flippedItems), QStringList{QStringLiteral("Sales Export")}) << when;
        EXPECT_EQ(paise(r.sales.flippedTotal), 200000) << when;
        // net is debit less credit, so sales come out negative: 2,000 - 95,000 = -93,000.
        EXPECT_EQ(paise(r.sales.net), -9300000) << when;
        EXPECT_EQ(paise(r.purchase.total), 7000000) << when;
        EXPECT_EQ(namesOf(r.directExpenses.items), QStringList{QStringLiteral("Power & Fuel Exp")});
        // The stock adjustment ledger never shows, whatever it holds.
        EXPECT_TRUE(r.directIncome.items.empty() && r.directIncome.flippedItems.empty()) << when;
        EXPECT_EQ(namesOf(r.indirectExpenses.items),
                  (QStringList{QStringLiteral("Depreciation on Machinery"),
                               QStringLiteral("Office Rent"), QStringLiteral("Salary")}))
            << when;
        ASSERT_EQ(r.indirectExpenses.items.size(), 3u);
        EXPECT_TRUE(r.indirectExpenses.items[0].isDepreciation);
        EXPECT_FALSE(r.indirectExpenses.items[1].isDepreciation);
        EXPECT_EQ(paise(r.indirectExpenses.total), 1950000) << when;
        // Sale +0.40 credits the round-off, purchase +0.30 debits it: 0.10 Cr, an income.
        EXPECT_EQ(namesOf(r.indirectIncome.items),
                  (QStringList{QStringLiteral("Interest Received"), QStringLiteral("Rounded Off")}))
            << when;
        EXPECT_EQ(r.indirectIncome.items.back().accountCode, QStringLiteral("ACC_ROUND_OFF"));
        EXPECT_EQ(paise(r.indirectIncome.items.back().amount), 10) << when;
        EXPECT_EQ(paise(r.indirectIncome.total), 80010) << when;
        // The indirect headings leave net at exactly zero even with amounts listed. Their result
        // is in total, so code that reads net here would miss the 800.10.
        EXPECT_EQ(r.indirectIncome.net, 0.0);
        EXPECT_EQ(r.indirectExpenses.net, 0.0);
        const ProfitLossTotals t = ProfitLossTotals::of(r);
        // The flipped 2,000 counts on the debit side: 20,000 + 70,000 + 2,000 + 3,000 + 30,000
        // gross = 125,000, against 95,000 of sales and 30,000 of closing stock.
        EXPECT_EQ(paise(t.tradingDebit), 12500000) << when;
        EXPECT_EQ(paise(t.tradingCredit), 12500000) << when;
        // Debit is 19,500 of expenses plus 11,300.10 nett, credit is 30,000 gross plus 800.10 of
        // income; both make 30,800.10.
        EXPECT_EQ(paise(t.plDebit), 3080010) << when;
        EXPECT_EQ(paise(t.plCredit), 3080010) << when;
    };
    check("open");
    // Booking the closing stock changes the stock ledger only, never a heading.
    const auto journal = ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 30000);
    ASSERT_TRUE(journal);
    // The books hold 20,000, so only the difference of 10,000 is booked, once as a debit and once
    // as a credit.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE amount = 10000")), 2);
    check("stock booked");
    // Closing the year moves every income and expense into the profit and loss account on 31
    // March; the year's account still reads its own vouchers.
    books_->year(2025, true);
    ASSERT_TRUE(FinancialYearHelper::setActiveFY(*db_, kPlCo, 2026));
    // Makes sure the closing journal really exists; without it the last check would only repeat
    // the one before.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master WHERE voucher_no = "
                                   "'FYCLOSE-2025'")),
              1);
    check("year closed");
}

TEST_P(ProfitLossEngine, ListsEveryMovementAboveAResidueAndPutsADebitRoundOffUnderExpenses) {
    books_->ledger(QStringLiteral("MILLI"), QStringLiteral("Milli Income"), QStringLiteral("GRP_INDIRECT_INCOME"));
    books_->ledger(QStringLiteral("RESIDUE"), QStringLiteral("Residue Income"), QStringLiteral("GRP_INDIRECT_INCOME"));
    books_->ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    const QString cash = QStringLiteral("ACC_CASH");
    // plJournal takes the debited account first and the credited one second, so this is an income
    // of 0.001, one milli-rupee, the smallest that must still be listed.
    plJournal(*books_, QStringLiteral("J1"), QStringLiteral("2025-05-01"), cash, QStringLiteral("MILLI"), 0.001);
    plJournal(*books_, QStringLiteral("J2"), QStringLiteral("2025-05-01"), cash, QStringLiteral("RESIDUE"), 0.1);
    // Takes back the 0.1 and a little more. The 1e-12 left over is not zero as a double but is
    // zero in milli-rupees, so the ledger must not be listed.
    plJournal(*books_, QStringLiteral("J3"), QStringLiteral("2025-05-02"), QStringLiteral("RESIDUE"), cash, 0.1 + 1e-12);
    // A real movement of 500 on the stock adjustment ledger. The direct income below must stay
    // empty all the same.
    plJournal(*books_, QStringLiteral("J4"), QStringLiteral("2025-05-03"), QStringLiteral("ACC_STOCK_ADJUSTMENT"), cash, 500);
    // A capital gain stands beside the indirect incomes; a capital loss on the other side.
    plJournal(*books_, QStringLiteral("J5"), QStringLiteral("2025-05-04"), cash, QStringLiteral("ACC_STCG_ASSETS"), 700);
    plJournal(*books_, QStringLiteral("J6"), QStringLiteral("2025-05-04"), QStringLiteral("ACC_STCL_ASSETS"), cash, 300);
    books_->bill({.type = QStringLiteral("SALE"), .no = QStringLiteral("S1"), .date = QStringLiteral("2025-06-01"),
                  .party = QStringLiteral("CUST"), .taxable = 996.60, .roundOff = -3.40, .grand = 993.20});
    const ProfitLossResult r = pl(0);
    EXPECT_EQ(namesOf(r.indirectIncome.items),
              (QStringList{QStringLiteral("Milli Income"), QStringLiteral("Short Term Capital Gain (Assets)")}));
    EXPECT_EQ(money::toMilli(r.indirectIncome.items[0].amount), 1);
    // The loss is debited within a heading of incomes, so it appears among the flipped items and
    // not among the indirect expenses.
    EXPECT_EQ(namesOf(r.indirectIncome.flippedItems),
              QStringList{QStringLiteral("Short Term Capital Loss (Assets)")});
    EXPECT_TRUE(r.directIncome.items.empty() && r.directIncome.flippedItems.empty());
    // A sale's round-off below zero is a debit of 3.40: the last line of the expenses.
    EXPECT_EQ(namesOf(r.indirectExpenses.items), QStringList{QStringLiteral("Rounded Off")});
    EXPECT_EQ(paise(r.indirectExpenses.total), 340);
    // Nett: sales 996.60 + 0.001 + 700 - 300 - 3.40 - opening 0, closing 0.
    EXPECT_EQ(money::toMilli(r.netProfit), 1393201);
    // The gross result is the taxable 996.60; the round-off only enters below it, with the
    // indirect expenses.
    EXPECT_EQ(money::toMilli(r.grossProfit), 996600);
}

TEST_P(ProfitLossEngine, MovementsEqualTheSumsOfEachLedgersStatementLessTheClosingJournals) {
    // The seed fixes the generator, but the standard leaves the distribution's method to the
    // library, so the books may differ between platforms. The test still holds, since its expected
    // sums are read from the same books.
    std::mt19937 rng(11);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList accounts = {QStringLiteral("ACC_SALARY"), QStringLiteral("ACC_OFFICE_RENT"),
                                  QStringLiteral("ACC_INTEREST_RECEIVED"), QStringLiteral("CUST")};
    // The opening of 50 is no movement. If periodMovements counted it, this customer would differ
    // from the sum of its entries.
    books_->ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 50);
    for (int n = 0; n < 150; ++n) {
        // Dates run from 1 January 2024 over 900 days, to 18 June 2026, so vouchers fall before,
        // inside and after the period tested.
        const QString date = QDate(2024, 1, 1).addDays(pick(900)).toString(Qt::ISODate);
        // Amounts run from 1.000 to 900.999 with three decimals, which makes the comparison in
        // milli-rupees meaningful.
        const double amount = 1 + pick(900000) / 1000.0;
        if (pick(3) == 0) {
            // About one voucher in three is a bill, with a round-off between -0.04 and 0.04, and
            // about one bill in nine is cancelled. The movements and the statements must treat
            // those alike.
            books_->bill({.type = pick(2) ? QStringLiteral("SALE") : QStringLiteral("PURCHASE"),
                          .no = QString::number(n), .date = date, .party = QStringLiteral("CUST"),
                          .taxable = amount, .roundOff = (pick(9) - 4) / 100.0,
                          .grand = amount, .cancelled = pick(9) == 0});
        } else {
            // Both sides may pick the same account. Such a journal debits and credits one ledger
            // and must leave its movement unchanged.
            const QString a = accounts[pick(4)];
            plJournal(*books_, QStringLiteral("J") + QString::number(n), date, a,
                      pick(2) ? QStringLiteral("ACC_CASH") : accounts[pick(4)], amount);
        }
    }
    // A closing journal inside the period: its lines are left out.
    plJournal(*books_, QStringLiteral("FYCLOSE-2024"), QStringLiteral("2025-03-31"),
              QStringLiteral("ACC_INTEREST_RECEIVED"), QStringLiteral("ACC_SALARY"), 12345);
    const QString from = QStringLiteral("2024-04-01");
    const QString to = QStringLiteral("2025-09-30");
    const LedgerBalanceMap moved = ProfitLossHelper::periodMovements(*db_, kPlCo, from, to);
    // The last three ledgers are never named in the journals here. They can move only through the
    // bills, so they test that path.
    for (const QString& code : accounts + QStringList{QStringLiteral("ACC_SALES_LOCAL"),
                                                      QStringLiteral("ACC_PURCHASE_LOCAL"),
                                                      QStringLiteral("ACC_ROUND_OFF")}) {
        double sum = 0;
        // The statement does show the closing journal, so its lines are taken out by voucher
        // number before the sums are compared.
        for (const LedgerRow& line : LedgerReportHelper::getLedgerEntries(code, kPlCo, from, to))
            if (line.voucherNo != QStringLiteral("FYCLOSE-2024")) sum += line.debit - line.credit;
        EXPECT_EQ(money::toMilli(moved.value(code)), money::toMilli(sum)) << code.toStdString();
    }
    // The headings carry the same figures.
    const ProfitLossResult r = ProfitLossHelper::getProfitLoss(kPlCo, from, to, 0, 0);
    for (const PLLineItem& item : r.indirectExpenses.items) {
        if (item.accountCode == QStringLiteral("ACC_ROUND_OFF")) continue;
        // The heading gives the size of an expense, the movement map gives debit less credit;
        // hence the absolute value.
        EXPECT_EQ(money::toMilli(item.amount), std::abs(money::toMilli(moved.value(item.accountCode))));
    }
}

TEST_P(ProfitLossEngine, StockBalanceCountsFrom2000AndTheOpeningIsTheDayBefore) {
    setStockOpening(*books_, 1000);
    const QString stk = QStringLiteral("ACC_STOCK_IN_HAND");
    const QString adj = QStringLiteral("ACC_STOCK_ADJUSTMENT");
    // Dated one day before 2000 and so never counted. Its amount of 1 would show in each figure
    // below if it were.
    plJournal(*books_, QStringLiteral("J0"), QStringLiteral("1999-12-31"), stk, adj, 1);
    plJournal(*books_, QStringLiteral("J1"), QStringLiteral("2025-03-31"), stk, adj, 200);
    plJournal(*books_, QStringLiteral("J2"), QStringLiteral("2025-04-01"), adj, stk, 50);
    plJournal(*books_, QStringLiteral("J3"), QStringLiteral("2024-03-01"), stk, adj, 30);
    // The balance includes the day asked for: 1,000 + 30 = 1,030 on 30 March, 1,230 once J1 is
    // dated 31 March, and 1,180 after J2 takes off 50 on 1 April.
    const std::pair<const char*, qint64> table[] = {
        {"2025-03-30", 103000}, {"2025-03-31", 123000}, {"2025-04-01", 118000}};
    for (const auto& [date, expected] : table) EXPECT_EQ(paise(stock(QString::fromUtf8(date))), expected) << date;
    EXPECT_EQ(paise(ProfitLossHelper::getOpeningStock(kPlCo, QStringLiteral("2025-04-01"))), 123000);
    // 1 March of a leap year: the day before is 29 February.
    EXPECT_EQ(paise(ProfitLossHelper::getOpeningStock(kPlCo, QStringLiteral("2024-03-02"))), 103000);
    // J3 is dated 1 March itself, so the balance of the day before is still the stored 1,000. One
    // day later, in the line above, its 30 is included.
    EXPECT_EQ(paise(ProfitLossHelper::getOpeningStock(kPlCo, QStringLiteral("2024-03-01"))), 100000);
    EXPECT_THROW(ProfitLossHelper::getOpeningStock(kPlCo, QStringLiteral("2025-13-01")), DataError);
    // No opening stored, no stock ledger: from 0.
    db_->execute(QStringLiteral("UPDATE ledgers SET opening_balance = NULL WHERE account_code = ?"), {stk});
    // A missing opening counts as zero, which leaves the journals alone: 30 + 200 = 230.
    EXPECT_EQ(paise(stock(QStringLiteral("2025-03-31"))), 23000);
    // A company without books gives zero and no error.
    EXPECT_EQ(paise(ProfitLossHelper::getStockBalance(QStringLiteral("2025-03-31"), QStringLiteral("NOCOMP"))), 0);
}

// Uses no fixture because the lock depends only on the date and the clock.
TEST(ClosingStockLock, LocksFromTheFirstOfAprilAfterTheYearEnd) {
    struct Case {
        const char* date;
        QDateTime now;
        bool locked;
    };
    // The lock follows the financial year the date falls in. 1 April 2024 and 31 March 2025 share
    // a year and both lock at midnight on 1 April 2025; 1 April 2025 stays open until 1 April
    // 2026.
    const Case cases[] = {
        {"2025-03-31", QDateTime(QDate(2025, 3, 31), QTime(0, 0)), false},
        {"2025-03-31", QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)), false},
        {"2025-03-31", QDateTime(QDate(2025, 4, 1), QTime(0, 0)), true},
        {"2024-04-01", QDateTime(QDate(2025, 4, 1), QTime(0, 0)), true},
        {"2025-04-01", QDateTime(QDate(2025, 4, 1), QTime(0, 0)), false},
        {"2025-04-01", QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), false},
        {"2025-04-01", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), true},
    };
    for (const Case& c : cases) {
        Clock::setFixed(c.now);
        EXPECT_EQ(ProfitLossHelper::isClosingStockLocked(QString::fromUtf8(c.date)), c.locked)
            << c.date << " at " << c.now.toString(Qt::ISODate).toStdString();
    }
    // There is no TearDown here, so the clock has to be released by hand.
    Clock::reset();
}

TEST_P(ProfitLossEngine, ClosingStockIsBookedAsOneSavedJournalAndOnlyWhenItDiffers) {
    setStockOpening(*books_, 42500);
    // Differences of less than a paisa are not booked. The second call shows this is no rounding:
    // 0.009 would round up to a paisa, yet nothing is saved.
    EXPECT_EQ(ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 42500.004), std::nullopt);
    EXPECT_EQ(ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 42500.009), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master")), 0);
    // When nothing is booked, no sync is asked for either.
    EXPECT_TRUE(sync_.requests.isEmpty());

    const auto id = ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 50000);
    ASSERT_TRUE(id);
    const auto header = db_->query(QStringLiteral("SELECT company_id, voucher_no, voucher_date, "
                                                  "narration, is_cancelled FROM journal_master"));
    ASSERT_EQ(header.size(), 1u);
    // The clock stands still, so the number can be worked out here from the same milliseconds.
    EXPECT_EQ(header[0].value(QStringLiteral("voucher_no")).toString(),
              QStringLiteral("STOCKADJ-") + QString::number(Clock::epochMillis()));
    EXPECT_EQ(header[0].value(QStringLiteral("voucher_date")).toString(), kTo);
    EXPECT_EQ(header[0].value(QStringLiteral("narration")).toString(),
              QStringLiteral("Closing Stock Adjustment (auto)"));
    EXPECT_EQ(header[0].value(QStringLiteral("is_cancelled")).toInt(), 0);
    // Reading by id gives the order of writing: the stock ledger first, its counter entry second.
    const auto lines = db_->query(QStringLiteral("SELECT account_code, entry_type, amount FROM "
                                                 "journal_entries ORDER BY id"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("ACC_STOCK_IN_HAND"));
    EXPECT_EQ(lines[0].value(QStringLiteral("entry_type")).toString(), QStringLiteral("DEBIT"));
    EXPECT_EQ(lines[1].value(QStringLiteral("account_code")).toString(), QStringLiteral("ACC_STOCK_ADJUSTMENT"));
    EXPECT_EQ(lines[1].value(QStringLiteral("entry_type")).toString(), QStringLiteral("CREDIT"));
    // Only the difference is booked: 50,000 - 42,500 = 7,500.
    EXPECT_EQ(paise(lines[1].value(QStringLiteral("amount")).toDouble()), 750000);
    // One log row for the header and one for each of the two lines. The single batch id shows they
    // were logged together as one save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_log")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT batch_id) FROM sync_log")), 1);
    EXPECT_EQ(sync_.requests, QStringList{kPlCo});
    EXPECT_EQ(paise(stock(kTo)), 5000000);

    // Again with the same figure: the books already agree.
    EXPECT_EQ(ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 50000), std::nullopt);
    // A fall, in the same millisecond: the stock is credited, under the next free number.
    ASSERT_TRUE(ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 0));
    // Only journals with an id above the first one's are read, so the rows are those of the second
    // booking alone.
    const auto second = db_->query(QStringLiteral(
        "SELECT jm.voucher_no, je.account_code, je.entry_type, je.amount FROM journal_master jm "
        "JOIN journal_entries je ON je.journal_id = jm.id WHERE jm.id > ? ORDER BY je.id"), {*id});
    ASSERT_EQ(second.size(), 2u);
    // The first journal already holds the number made from this millisecond, so the next one up is
    // used.
    EXPECT_EQ(second[0].value(QStringLiteral("voucher_no")).toString(),
              QStringLiteral("STOCKADJ-") + QString::number(Clock::epochMillis() + 1));
    EXPECT_EQ(second[0].value(QStringLiteral("entry_type")).toString(), QStringLiteral("CREDIT"));
    EXPECT_EQ(second[1].value(QStringLiteral("entry_type")).toString(), QStringLiteral("DEBIT"));
    // Going from 50,000 to 0 books the full amount, now with the stock on the credit side.
    EXPECT_EQ(paise(second[0].value(QStringLiteral("amount")).toDouble()), 5000000);
    EXPECT_EQ(paise(stock(kTo)), 0);
}

TEST_P(ProfitLossEngine, AFailedClosingStockJournalLeavesNoRow) {
    int entries = 0;
    // A text returned by the hook makes that statement fail, and an empty one lets it through. The
    // second entry is chosen because the first has gone in by then, so there is something to undo.
    db_->setFailureHook([&](const QString& sql) -> QString {
        // The counter goes up only for entry inserts, since the right side of && is not evaluated
        // for other statements.
        if (sql.contains(QStringLiteral("INSERT INTO \"journal_entries\"")) && ++entries == 2)
            return QStringLiteral("disk I/O error");
        return {};
    });
    EXPECT_THROW(ProfitLossHelper::postClosingStockAdjustment(kTo, kPlCo, 1000), DataError);
    // The hook is removed before the counts below run through the same database.
    db_->setFailureHook({});
    // All three tables must be empty: a header or a log row left behind would describe a journal
    // that was never completed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_log")), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());
}

// Bool() supplies false and true, which the fixture hands to the month totals switch.
INSTANTIATE_TEST_SUITE_P(CachedAndDerived, ProfitLossEngine, ::testing::Bool());

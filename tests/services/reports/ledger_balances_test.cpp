// The balances of every account in one statement against the one-account calls, over generated
// books holding every kind of voucher and line the engine knows.
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <random>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/ledger/ledger_sums_sql.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_delete_helper.h"
#include "services/fy/rules/financial_year_rules.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Books of `vouchers` random vouchers over 2023-04-01 .. 2025-12-31: bills of the four kinds with
// charges of both signs (some on system ledgers), taxes, round-off of both signs; payments and
// receipts with extra lines on both sides, some on system ledgers or on a code without a ledger
// row; journals and contras touching system ledgers too; one voucher in eight cancelled.
class RandomBooks {
  public:
    // The seed fixes the books for one build. Another standard library may draw other values from
    // it, since the distributions are not specified bit for bit, so no test should expect a
    // particular amount.
    RandomBooks(Books& books, unsigned seed) : books_(books), rng_(seed) {}

    // The ledgers come first so that the vouchers have accounts to name. The codes are fixed, so a
    // second run on the same database needs the earlier ledgers removed first. Vouchers take the
    // numbers 1 to `vouchers`; a caller adding more with `voucher` should go on above that.
    void write(int vouchers) {
        ledgers();
        for (int n = 1; n <= vouchers; ++n) voucher(n);
    }

    // Customers and suppliers open on either side, as `money` draws from -5000 to 5000. `BANK1`
    // has a fixed opening with paise in it, `BANK2` is given none.
    void ledgers() {
        for (int i = 1; i <= 6; ++i)
            books_.ledger(QStringLiteral("CUS%1").arg(i), QStringLiteral("Customer %1").arg(i),
                          QStringLiteral("GRP_SUNDRY_DEBTORS"), money(-5000, 5000));
        for (int i = 1; i <= 4; ++i)
            books_.ledger(QStringLiteral("SUP%1").arg(i), QStringLiteral("Supplier %1").arg(i),
                          QStringLiteral("GRP_SUNDRY_CREDITORS"), money(-5000, 5000));
        books_.ledger(QStringLiteral("BANK1"), QStringLiteral("Bank One"),
                      QStringLiteral("GRP_BANK_ACCOUNTS"), 1000.55);
        books_.ledger(QStringLiteral("BANK2"), QStringLiteral("Bank Two"),
                      QStringLiteral("GRP_BANK_ACCOUNTS"));
    }

    // One random voucher numbered `n`.
    void voucher(int n) {
        {
            const QString no = QString::number(n);
            const QString date = dateOf();
            // `pick(8)` gives 0 to 7, so 0 comes up about once in eight. Cancelled vouchers are
            // written with all their lines, which the balances then have to leave out.
            const bool cancelled = pick(8) == 0;
            // Two of the five outcomes make a bill, so about 40 in 100 vouchers are bills and 20
            // each are payments, journals and contras. A contra may draw the same account for both
            // sides, which must net to zero.
            switch (pick(5)) {
                case 0:
                case 1:
                    bill(no, date, cancelled);
                    break;
                case 2:
                    payment(no, date, cancelled);
                    break;
                case 3:
                    journal(no, date, cancelled);
                    break;
                default:
                    books_.contra(QStringLiteral("CT") + no, date, any(kMoney), any(kMoney),
                                  money(1, 9000), cancelled);
            }
        }
    }

  private:
    // The last two are there for their edge cases: `NO_LEDGER` has no row in `ledgers`, and
    // `ACC_ROUND_OFF` is a system ledger, which takes no line as the party of a bill.
    inline static const QStringList kParties = {
        QStringLiteral("CUS1"), QStringLiteral("CUS2"),      QStringLiteral("CUS3"),
        QStringLiteral("CUS4"), QStringLiteral("CUS5"),      QStringLiteral("CUS6"),
        QStringLiteral("SUP1"), QStringLiteral("SUP2"),      QStringLiteral("SUP3"),
        QStringLiteral("SUP4"), QStringLiteral("NO_LEDGER"), QStringLiteral("ACC_ROUND_OFF")};
    // `ACC_SALES_LOCAL` is no money account. It is in the list so that some payments and contras
    // name a system ledger where a bank belongs.
    inline static const QStringList kMoney = {QStringLiteral("BANK1"), QStringLiteral("BANK2"),
                                              QStringLiteral("ACC_CASH"),
                                              QStringLiteral("ACC_SALES_LOCAL")};
    // `BANK2` and `CUS1` are here as well as in the lists above, so an extra line can fall on the
    // very account that is the bank or the party of its voucher.
    inline static const QStringList kOthers = {QStringLiteral("ACC_FREIGHT_OUTWARD"),
                                               QStringLiteral("ACC_DISCOUNT_ALLOWED"),
                                               QStringLiteral("ACC_OFFICE_RENT"),
                                               QStringLiteral("ACC_CGST_INPUT"),
                                               QStringLiteral("ACC_PURCHASE_LOCAL"),
                                               QStringLiteral("NO_LEDGER"),
                                               QStringLiteral("BANK2"),
                                               QStringLiteral("CUS1")};
    inline static const QStringList kBillTypes = {
        QStringLiteral("SALE"), QStringLiteral("PURCHASE"), QStringLiteral("CREDIT_NOTE"),
        QStringLiteral("DEBIT_NOTE")};

    // Returns 0 to n - 1. `n` has to be at least 1, since a distribution whose upper bound is
    // below its lower one is undefined.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Rounds to two decimals so that an amount is a whole number of paise: 12.3456 becomes
    // 1234.56, rounds to 1235 and gives 12.35. Unrounded amounts would make two correct ways of
    // summing differ by a paisa.
    double money(double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng_) * 100) / 100;
    }
    // Returns a reference into `list`, which must outlive its use and must not be empty. The
    // static lists above meet both conditions.
    const QString& any(const QStringList& list) {
        return list.at(pick(static_cast<int>(list.size())));
    }
    // The offset is 0 to 1005 days. 1005 days after 2023-04-01, with the leap day of 2024 among
    // them, is 2025-12-31.
    QString dateOf() { return QDate(2023, 4, 1).addDays(pick(1006)).toString(Qt::ISODate); }

    void bill(const QString& no, const QString& date, bool cancelled) {
        BillSpec b;
        b.type = any(kBillTypes);
        // The first two letters of the type, SA, PU, CR or DE, go before the number, which keeps
        // numbers apart between the kinds of bill.
        b.no = b.type.left(2) + no;
        b.date = date;
        b.party = any(kParties);
        b.taxable = money(0, 20000);
        const int tax = pick(3);  // none, intra-state, inter-state
        if (tax == 1) b.cgst = b.sgst = money(0, 1800);
        if (tax == 2) b.igst = money(0, 3600);
        if (pick(6) == 0) b.cgst = -money(1, 50);  // a stray negative total gives no tax line
        b.roundOff = pick(3) == 0 ? 0 : money(-0.49, 0.49);
        // The charges are not added here because they are part of the taxable value. With 1000
        // taxable, 90 of each local tax and a round-off of -0.40, the grand total is 1179.60
        // whatever the charges are.
        b.grand = b.taxable + b.cgst + b.sgst + b.igst + b.roundOff;
        // Gives none, one or two charges. The amount runs from -300 to 600, so a charge may also
        // lower the bill.
        for (int c = pick(3); c > 0; --c) b.charges.emplace_back(any(kOthers), money(-300, 600));
        b.cancelled = cancelled;
        books_.bill(b);
    }

    void payment(const QString& no, const QString& date, bool cancelled) {
        PaymentSpec p;
        p.type = pick(2) ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT");
        p.no = p.type.left(1) + no;
        p.date = date;
        p.party = any(kParties);
        p.bank = any(kMoney);
        p.total = money(10, 30000);
        // Up to two lines of at most 500 each, while the total may be as low as 10. The lines can
        // thus exceed the total and turn the share left to the party or the bank negative, which
        // the balances have to carry through.
        for (int x = pick(3); x > 0; --x)
            p.extras.push_back({any(kOthers), money(1, 500),
                                pick(2) ? QStringLiteral("MAIN") : QStringLiteral("BANK")});
        p.cancelled = cancelled;
        books_.payment(p);
    }

    // One to three debit lines and a single credit of their sum, so the journal balances. The
    // credited account may also be among the debited ones, for instance `BANK2`.
    void journal(const QString& no, const QString& date, bool cancelled) {
        JournalSpec j;
        j.no = QStringLiteral("JV") + no;
        j.date = date;
        j.cancelled = cancelled;
        double total = 0;
        for (int e = 1 + pick(3); e > 0; --e) {
            const double a = money(1, 8000);
            total += a;
            j.lines.push_back({pick(2) ? any(kOthers) : any(kParties), QStringLiteral("DEBIT"), a});
        }
        j.lines.push_back({any(kMoney), QStringLiteral("CREDIT"), total});
        books_.journal(j);
    }

    // Held by reference: the `Books` passed in has to outlive this object.
    Books& books_;
    std::mt19937 rng_;
};

// Shared setup for all the tests below. It holds the selected company's database and a `Books` on
// it, destroyed in reverse order of declaration so that the writer goes before the database
// handle.
class LedgerBalances : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
    }
    // Every code the books know: their ledgers and every code some voucher names.
    QStringList allCodes() {
        // The set removes codes found by more than one query. It matters that the voucher tables
        // are read too: a code such as `NO_LEDGER` has no row in `ledgers` and is found through
        // the vouchers alone.
        QSet<QString> codes;
        for (const char* sql :
             {"SELECT account_code FROM ledgers WHERE company_id = ?1",
              "SELECT account_code FROM invoice_master WHERE company_id = ?1",
              "SELECT ec.account_code FROM invoice_extra_charges ec",
              "SELECT account_code FROM payment_voucher_master WHERE company_id = ?1",
              "SELECT bank_cash_account_code FROM payment_voucher_master WHERE company_id = ?1",
              "SELECT account_code FROM payment_voucher_extra_lines",
              "SELECT dr_account_code FROM contra_voucher_master WHERE company_id = ?1",
              "SELECT cr_account_code FROM contra_voucher_master WHERE company_id = ?1",
              "SELECT account_code FROM journal_entries"}) {
            SqlStatement st(*db_, QString::fromUtf8(sql));
            // The queries on the line tables have no `?1`, so the company is bound just where the
            // text has the parameter.
            if (QString::fromUtf8(sql).contains(QStringLiteral("?1"))) st.bind(1, kCo);
            while (st.step()) codes.insert(st.text(0));
        }
        QStringList list(codes.begin(), codes.end());
        // The order of a `QSet` can differ from run to run; sorting makes failures come in the
        // same order.
        list.sort();
        return list;
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// Compares the one statement for all accounts with the call for a single account, for three random
// sets of books and four dates. Both take the date as exclusive, so the balance is the one before
// that day.
TEST_F(LedgerBalances, EveryAccountAtEveryDateEqualsItsOpeningBalanceToThePaisa) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        // Each round empties the tables so that the next seed starts from nothing. Lines are
        // deleted before the vouchers they belong to.
        db_->execute(QStringLiteral("DELETE FROM invoice_extra_charges"));
        for (const char* table :
             {"invoice_master", "payment_voucher_extra_lines", "payment_voucher_master",
              "journal_entries", "journal_master", "contra_voucher_master"})
            db_->execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        // Removes the ledgers that `RandomBooks` adds, since the next round adds the same codes
        // with new openings. Ledgers in other groups stay.
        db_->execute(
            QStringLiteral("DELETE FROM ledgers WHERE group_code IN "
                           "('GRP_SUNDRY_DEBTORS', 'GRP_SUNDRY_CREDITORS', 'GRP_BANK_ACCOUNTS')"));
        {
            SqlTransaction txn(*db_);
            RandomBooks(*books_, seed).write(600);
            // Without the commit the transaction would be rolled back at the end of the block and
            // the checks would run on empty books.
            txn.commit();
        }
        const QStringList codes = allCodes();
        // Makes sure the random draw did produce the code without a ledger; otherwise the loop
        // below would pass without testing that case.
        ASSERT_TRUE(codes.contains(QStringLiteral("NO_LEDGER")));
        for (const QString& date : {QStringLiteral("2023-04-01"), QStringLiteral("2024-04-01"),
                                    QStringLiteral("2025-01-15"), QStringLiteral("9999-12-31")}) {
            // The first date is the first day of the books, so nothing lies before it and the
            // stored openings remain. The last takes in every generated voucher, the latest being
            // of 2025-12-31.
            const LedgerBalanceMap all = LedgerReportHelper::balancesAsOf(kCo, date);
            for (const QString& code : codes) {
                // A code may be absent from the map if its balance is zero; `value` then gives 0
                // in the comparison that follows.
                ASSERT_TRUE(
                    all.contains(code) ||
                    money::toPaise(LedgerReportHelper::getOpeningBalance(code, kCo, date)) == 0)
                    << code.toStdString();
                // Compared in whole paise, because sums of doubles taken in a different order can
                // differ in their last bits.
                EXPECT_EQ(money::toPaise(all.value(code)),
                          money::toPaise(LedgerReportHelper::getOpeningBalance(code, kCo, date)))
                    << "seed " << seed << ", " << code.toStdString() << " before "
                    << date.toStdString();
            }
        }
    }
}

// Checks each row of the period form against the statement of its account: opening, the sums of
// both sides, and closing. The loop runs the same checks on the cached form and the derived one.
TEST_F(LedgerBalances, PeriodFormSumsTheStatementOfEveryAccount) {
    {
        SqlTransaction txn(*db_);
        RandomBooks(*books_, 7).write(600);
        txn.commit();
    }
    const QString from = QStringLiteral("2024-04-01");
    const QString to = QStringLiteral("2025-03-31");
    // Through the month totals, and derived from the voucher tables as a read with the totals
    // off takes them.
    for (const auto& balances : {LedgerReportHelper::periodBalances(kCo, from, to),
                                 LedgerReportHelper::derivedPeriodBalances(*db_, kCo, from, to)}) {
        QStringList seen;
        for (const LedgerBalance& b : balances) {
            seen << b.accountCode;
            double debit = 0;
            double credit = 0;
            // The statement includes both `from` and `to`, so its lines are exactly those the
            // period's debit and credit should hold.
            for (const LedgerRow& row :
                 LedgerReportHelper::getLedgerEntries(b.accountCode, kCo, from, to)) {
                debit += row.debit;
                credit += row.credit;
            }
            const std::string code = b.accountCode.toStdString();
            EXPECT_EQ(
                money::toPaise(b.opening),
                money::toPaise(LedgerReportHelper::getOpeningBalance(b.accountCode, kCo, from)))
                << code;
            EXPECT_EQ(money::toPaise(b.debit), money::toPaise(debit)) << code;
            EXPECT_EQ(money::toPaise(b.credit), money::toPaise(credit)) << code;
            // An opening balance excludes its own date, so the closing of 2025-03-31 is the
            // opening of the day after.
            EXPECT_EQ(money::toPaise(b.closing),
                      money::toPaise(LedgerReportHelper::getOpeningBalance(
                          b.accountCode, kCo, QStringLiteral("2025-04-01"))))
                << code;
        }
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        // Every known code needs a row, including those without a ledger and those with no line in
        // the period.
        for (const QString& code : allCodes())
            EXPECT_TRUE(seen.contains(code)) << code.toStdString();
    }
}

// A ledger that no voucher names must not drop out of a form that sums voucher lines: its stored
// opening is its balance before any date and also its closing.
TEST_F(LedgerBalances, LedgersWithoutLinesKeepTheirStoredOpening) {
    books_->ledger(QStringLiteral("QUIET"), QStringLiteral("Quiet"),
                   QStringLiteral("GRP_SUNDRY_DEBTORS"), -125.25);
    EXPECT_DOUBLE_EQ(LedgerReportHelper::balancesAsOf(kCo, QStringLiteral("2024-04-01"))
                         .value(QStringLiteral("QUIET")),
                     -125.25);
    const auto period = LedgerReportHelper::periodBalances(kCo, QStringLiteral("2024-04-01"),
                                                           QStringLiteral("2025-03-31"));
    const auto quiet = std::find_if(period.begin(), period.end(), [](const LedgerBalance& b) {
        return b.accountCode == QStringLiteral("QUIET");
    });
    // Stops the test if the row is missing, since the next line reads through the iterator.
    ASSERT_NE(quiet, period.end());
    EXPECT_DOUBLE_EQ(quiet->closing, -125.25);
    // Another company's books stay out.
    EXPECT_FALSE(
        LedgerReportHelper::balancesAsOf(QStringLiteral("OTHER"), QStringLiteral("9999-12-31"))
            .contains(QStringLiteral("QUIET")));
}

namespace {

// Random writes of every shape the month totals' triggers must see, each checked by reading the
// cache against the derivation.
class MonthTotalsSteps {
  public:
    // Has a random generator of its own for choosing the steps, while new vouchers draw from the
    // one in `books`. Both references must outlive this object.
    MonthTotalsSteps(SqliteDatabase& db, RandomBooks& books, unsigned seed)
        : db_(db), books_(books), rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Dates across months and years, and the texts that are no plain date.
    QString date() {
        // Two of these are real days far outside the books, 1999-12-31 and 9999-12-31. Others,
        // such as day 00, a day with a time or a bare year, belong to no proper day yet still sort
        // between real dates when compared as text.
        static const QStringList odd = {QString(),
                                        QStringLiteral("2025-04-00"),
                                        QStringLiteral("2025-04-30 10:00"),
                                        QStringLiteral("9999-12-31"),
                                        QStringLiteral("1999-12-31"),
                                        QStringLiteral("2024")};
        // About one date in four comes from the odd list.
        if (pick(4) == 0) return odd.at(pick(static_cast<int>(odd.size())));
        return QDate(2023, 4, 1).addDays(pick(1006)).toString(Qt::ISODate);
    }

    // What a step leaves behind for the reads that follow it.
    enum class Left { writable, readOnly };

    // Makes one random write and says whether the connection can still write. The table and the
    // row are drawn before the kind of write, and some cases draw rows of their own instead. After
    // `readOnly` the caller has to switch `query_only` off again before the next step.
    Left step(int n) {
        struct Head {
            const char* table;
            const char* date;
        };
        static constexpr Head kHeads[] = {{"invoice_master", "invoice_date"},
                                          {"payment_voucher_master", "voucher_date"},
                                          {"contra_voucher_master", "voucher_date"},
                                          {"journal_master", "voucher_date"}};
        const Head& h = kHeads[pick(4)];
        const QString table = QString::fromUtf8(h.table);
        const QString dateCol = QString::fromUtf8(h.date);
        // For an empty table this is -1, and the updates and deletes below then match no row.
        const QVariant id = randomId(table);
        switch (pick(16)) {
            case 0:
            case 1:
                books_.voucher(n);
                break;
            case 2:  // cancel or un-cancel
                // `1 - is_cancelled` turns 0 into 1 and 1 into 0, so all the lines of the voucher
                // leave the balances or return to them at once.
                db_.execute(QStringLiteral("UPDATE ") + table +
                                QStringLiteral(" SET is_cancelled = 1 - is_cancelled WHERE id = ?"),
                            {id});
                break;
            case 3:
                // Moving a voucher changes two days: the one it leaves must lose its lines and the
                // one it reaches must gain them.
                db_.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + dateCol +
                                QStringLiteral(" = ? WHERE id = ?"),
                            {date(), id});
                break;
            case 4:  // amounts
                // Both totals rise by the same 17.25, so the party's line and the sales or
                // purchase line change together.
                db_.execute(QStringLiteral("UPDATE invoice_master SET grand_total = grand_total + "
                                           "17.25, taxable_amount = taxable_amount + 17.25 WHERE "
                                           "id = ?"),
                            {randomId(QStringLiteral("invoice_master"))});
                // Doubling one entry leaves its journal out of balance. That does no harm here,
                // because the checks compare two ways of summing the same rows and do not ask for
                // debits to equal credits.
                db_.execute(
                    QStringLiteral("UPDATE journal_entries SET amount = amount * 2 WHERE id = ?"),
                    {randomId(QStringLiteral("journal_entries"))});
                break;
            case 5:  // lines added
                // Here a line table alone is written and the voucher row stays as it was, so the
                // change has to be noticed from the line.
                db_.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                           "entry_type, amount) VALUES (?, 'CUS2', 'DEBIT', 99.5)"),
                            {randomId(QStringLiteral("journal_master"))});
                db_.execute(
                    QStringLiteral("INSERT INTO invoice_extra_charges (invoice_id, "
                                   "account_code, amount) VALUES (?, 'ACC_FREIGHT_OUTWARD', "
                                   "-12.5)"),
                    {randomId(QStringLiteral("invoice_master"))});
                break;
            case 6: {  // lines re-pointed to another voucher
                const char* lines[][2] = {{"journal_entries", "journal_id"},
                                          {"invoice_extra_charges", "invoice_id"},
                                          {"payment_voucher_extra_lines", "payment_voucher_id"}};
                const char* heads[] = {"journal_master", "invoice_master",
                                       "payment_voucher_master"};
                // One index picks a line table, its parent column and the matching voucher table,
                // so the two arrays must keep the same order. The voucher the line left and the
                // one it joined both change.
                const int k = pick(3);
                db_.execute(QStringLiteral("UPDATE ") + QString::fromUtf8(lines[k][0]) +
                                QStringLiteral(" SET ") + QString::fromUtf8(lines[k][1]) +
                                QStringLiteral(" = ? WHERE id = ?"),
                            {randomId(QString::fromUtf8(heads[k])),
                             randomId(QString::fromUtf8(lines[k][0]))});
                break;
            }
            case 7:  // a line deleted
                // A payment's extra line is taken off the party's or the bank's share, so deleting
                // it also changes the line of the voucher itself.
                db_.execute(QStringLiteral("DELETE FROM payment_voucher_extra_lines WHERE id = ?"),
                            {randomId(QStringLiteral("payment_voucher_extra_lines"))});
                db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"),
                            {randomId(QStringLiteral("journal_entries"))});
                break;
            case 8:  // to another company and back
                // Changes `kCo` to OTHER and anything else to `kCo`, so a second hit on the same
                // row brings it back. The voucher has to leave this company's totals and later
                // return to them.
                db_.execute(QStringLiteral("UPDATE ") + table +
                                QStringLiteral(" SET company_id = CASE company_id WHEN ?1 THEN "
                                               "'OTHER' ELSE ?1 END WHERE id = ?2"),
                            {kCo, id});
                break;
            case 9:
                replace(table, dateCol, id);
                break;
            case 10:
                // Deletes the voucher row; the statement does not mention its lines.
                db_.execute(
                    QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
                break;
            case 11: {  // a write read inside a transaction that is then rolled back
                // There is no commit, so the destructor rolls back at the `break`. The read before
                // it may already have put the new date into the totals. The rollback has to undo
                // the totals together with the voucher, or the next read would find sums for a
                // change that never happened.
                SqlTransaction txn(db_);
                db_.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + dateCol +
                                QStringLiteral(" = ? WHERE id = ?"),
                            {date(), id});
                // The result is dropped; the call is made for what it does to the totals inside
                // the transaction.
                LedgerReportHelper::balancesAsOf(db_, kCo, date());
                break;
            }
            case 12:
                // Changes the amount and the bank in one statement: the old bank loses the old
                // share and `BANK2` gains the new one.
                db_.execute(QStringLiteral("UPDATE payment_voucher_master SET total_amount = "
                                           "total_amount + 1, bank_cash_account_code = 'BANK2' "
                                           "WHERE id = ?"),
                            {randomId(QStringLiteral("payment_voucher_master"))});
                break;
            case 13:  // the newest year's vouchers deleted; the year is then begun afresh
                FyDeleteHelper::deleteLastYearInDb(db_, kCo);
                // Puts the deleted year back so that later steps again find all three years.
                keepYears();
                break;
            case 14: {  // a year closed again: its closing journal goes, a new one is posted
                // Gives 2023 or 2024, so the active year 2025 is not closed here.
                const int year = 2023 + pick(2);
                const QString closing = QStringLiteral("FYCLOSE-%1").arg(year);
                // The entries go before their journal, because the inner query finds them by the
                // journal's row; in the reverse order it would find nothing.
                db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id IN "
                                           "(SELECT id FROM journal_master WHERE company_id = ? "
                                           "AND voucher_no = ?)"),
                            {kCo, closing});
                db_.execute(QStringLiteral("DELETE FROM journal_master WHERE company_id = ? AND "
                                           "voucher_no = ?"),
                            {kCo, closing});
                // The flag has to be taken back before the call below can close the year again.
                db_.execute(QStringLiteral("UPDATE financial_years SET is_closed = 0 WHERE "
                                           "company_id = ? AND fy_start_year = ?"),
                            {kCo, year});
                FinancialYearHelper::closeFinancialYear(db_, kCo, year);
                break;
            }
            default:
                // Lines changed, then the connection can no longer write, as when its file
                // turns read-only while it is open: the recompute fails and the reads derive.
                db_.execute(QStringLiteral("UPDATE journal_entries SET amount = amount + 1"));
                db_.executeScript(QStringLiteral("PRAGMA query_only = ON"));
                return Left::readOnly;
        }
        return Left::writable;
    }

    // The years 2023-24 .. 2025-26, the last of them active, each one made when missing.
    void keepYears() {
        // For 2024 the row runs from 2024-04-01 to 2025-03-31. `?2 = 2025` yields 1 for the last
        // year and 0 for the others, and `NOT EXISTS` leaves years already there untouched, so the
        // call can be repeated.
        for (const int year : {2023, 2024, 2025})
            db_.execute(QStringLiteral("INSERT INTO financial_years (company_id, fy_start_year, "
                                       "start_date, end_date, is_active, is_closed) SELECT ?1, "
                                       "?2, ?2 || '-04-01', (?2 + 1) || '-03-31', ?2 = 2025, 0 "
                                       "WHERE NOT EXISTS (SELECT 1 FROM financial_years WHERE "
                                       "company_id = ?1 AND fy_start_year = ?2)"),
                        {kCo, year});
    }

  private:
    // Chooses among the rows of all companies, so a row moved to OTHER can be drawn again. The
    // check for an empty table comes before `pick`, which cannot take 0.
    QVariant randomId(const QString& table) {
        std::vector<qint64> ids;
        SqlStatement st(db_, QStringLiteral("SELECT id FROM ") + table);
        while (st.step()) ids.push_back(st.int64(0));
        if (ids.empty()) return QVariant(-1);
        return QVariant(ids.at(static_cast<size_t>(pick(static_cast<int>(ids.size())))));
    }

    // INSERT OR REPLACE of the row itself under another date: SQLite drops the old row without
    // a delete trigger.
    void replace(const QString& table, const QString& dateCol, const QVariant& id) {
        QStringList values;
        const QStringList cols = db_.tableColumns(table);
        // Selects each column under its own name except the date, which becomes the new value. The
        // id stays the same, so the insert collides with the old row and replaces it. With an id
        // that matches nothing, the select gives no row and nothing is written.
        for (const QString& c : cols) values << (c == dateCol ? QStringLiteral("?1") : c);
        db_.execute(QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") +
                        cols.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                        values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE id = ?2"),
                    {date(), id});
    }

    SqliteDatabase& db_;
    RandomBooks& books_;
    std::mt19937 rng_;
};

// Adds the comparisons that the tests of the month totals share. The helpers use fatal asserts,
// which leave just the helper itself, so a test that goes on after one has to look at
// `HasFatalFailure`.
class MonthTotalsCache : public LedgerBalances {
  protected:
    // Every read through the cache equals its derivation, to the paisa, for every code.
    void expectCachedEqualsDerived(const QString& where) {
        // Chosen for the edges of a month: its first and last day, the leap day, a day in the
        // middle, a month without a day, and dates before and past the books.
        static const QStringList kDates = {
            QStringLiteral("2023-04-01"), QStringLiteral("2024-02-15"),
            QStringLiteral("2024-02-29"), QStringLiteral("2025-04-30"),
            QStringLiteral("2025-04"),    QStringLiteral("1999-12-31"),
            QStringLiteral("9999-12-31"), QStringLiteral("2025-01-01")};
        const QString at = kDates.at(static_cast<int>(rng_() % kDates.size()));
        // Drawn apart from `at`, so the period may also end before it starts; both forms must
        // agree on that too.
        const QString to = kDates.at(static_cast<int>(rng_() % kDates.size()));
        const LedgerBalanceMap cached = LedgerReportHelper::balancesAsOf(*db_, kCo, at);
        const LedgerBalanceMap derived = LedgerReportHelper::derivedBalancesAsOf(*db_, kCo, at);
        // The two loops compare in both directions. A code missing on one side reads as 0 there,
        // so the first finds balances the cache lacks and the second those it should no longer
        // hold.
        for (auto it = derived.constBegin(); it != derived.constEnd(); ++it)
            ASSERT_EQ(money::toPaise(cached.value(it.key())), money::toPaise(it.value()))
                << where.toStdString() << ": " << it.key().toStdString() << " before "
                << at.toStdString();
        for (auto it = cached.constBegin(); it != cached.constEnd(); ++it)
            ASSERT_EQ(money::toPaise(it.value()), money::toPaise(derived.value(it.key())))
                << where.toStdString() << ": " << it.key().toStdString();
        const auto period = LedgerReportHelper::periodBalances(*db_, kCo, at, to);
        const auto truth = LedgerReportHelper::derivedPeriodBalances(*db_, kCo, at, to);
        QHash<QString, LedgerBalance> truthBy;
        for (const LedgerBalance& b : truth) truthBy.insert(b.accountCode, b);
        QStringList codes;
        for (const LedgerBalance& b : period) {
            codes << b.accountCode;
            // A code found just in the cached list is compared with a default row.
            const LedgerBalance t = truthBy.value(b.accountCode);
            const std::string what = where.toStdString() + ": " + b.accountCode.toStdString() +
                                     " " + at.toStdString() + ".." + to.toStdString();
            ASSERT_EQ(money::toPaise(b.opening), money::toPaise(t.opening)) << what;
            ASSERT_EQ(money::toPaise(b.debit), money::toPaise(t.debit)) << what;
            ASSERT_EQ(money::toPaise(b.credit), money::toPaise(t.credit)) << what;
            ASSERT_EQ(money::toPaise(b.closing), money::toPaise(t.closing)) << what;
        }
        // The other direction: a derived row with a closing or a debit must also be in the cached
        // list. Rows where both are zero may be missing.
        for (const LedgerBalance& t : truth) {
            if (money::toPaise(t.closing) != 0 || money::toPaise(t.debit) != 0) {
                ASSERT_TRUE(codes.contains(t.accountCode)) << t.accountCode.toStdString();
            }
        }
        ASSERT_TRUE(std::is_sorted(codes.begin(), codes.end()));
        // The call for one account is tested on four kinds of code: a party, a system ledger, a
        // bank, and a code without a ledger row.
        for (const QString& code : {QStringLiteral("CUS2"), QStringLiteral("ACC_SALES_LOCAL"),
                                    QStringLiteral("BANK1"), QStringLiteral("NO_LEDGER")})
            ASSERT_EQ(
                money::toPaise(LedgerReportHelper::getOpeningBalance(*db_, code, kCo, at)),
                money::toPaise(LedgerReportHelper::derivedOpeningBalance(*db_, code, kCo, at)))
                << where.toStdString() << ": " << code.toStdString() << " before "
                << at.toStdString();
        // Runs last and gets the derived balances already read, so the same map is checked against
        // sums made without the engine.
        expectEveryFormAgrees(where, at, derived);
    }

    // Every account's balance before `at` in whole paise, summed here from the voucher rows by
    // the rules of the books rather than through the engine: a bill's party takes its grand
    // total, sales and purchase its taxable value (a sale's or purchase's less its charges),
    // the GST ledgers its tax totals, round-off its round-off, each charge its ledger; a
    // payment's party and bank take its total less the extra lines of their side, each extra
    // line its account; a contra its two accounts; a journal its entries. A system ledger takes
    // no party, bank, contra or charge line. Cancelled vouchers and other companies' make none.
    QHash<QString, qint64> paiseBalances(const QString& at) {
        static const QSet<QString> kSystem = {
            QStringLiteral("ACC_SALES_LOCAL"), QStringLiteral("ACC_PURCHASE_LOCAL"),
            QStringLiteral("ACC_CGST_OUTPUT"), QStringLiteral("ACC_SGST_OUTPUT"),
            QStringLiteral("ACC_IGST_OUTPUT"), QStringLiteral("ACC_CGST_INPUT"),
            QStringLiteral("ACC_SGST_INPUT"),  QStringLiteral("ACC_IGST_INPUT"),
            QStringLiteral("ACC_ROUND_OFF")};
        QHash<QString, qint64> balances;
        // All amounts pass through here. A missing code takes nothing, and a system ledger is
        // skipped unless `systemToo` is set. A posting of 0 still creates the entry, so the map
        // can hold codes whose balance is zero.
        const auto post = [&](const QVariant& code, qint64 paise, bool systemToo) {
            if (code.isNull() || (!systemToo && kSystem.contains(code.toString()))) return;
            balances[code.toString()] += paise;
        };
        // Each amount is rounded to paise before it is added, so the sums below are exact
        // integers.
        const auto paise = [](const QVariant& v) { return money::toPaise(v.toDouble()); };
        const auto rows = [this](const char* sql, const QVariantList& args) {
            return db_->query(QString::fromUtf8(sql), args);
        };
        // Stored openings count for system ledgers too, hence `true`.
        for (const QVariantMap& l :
             rows("SELECT account_code, opening_balance FROM ledgers WHERE company_id = ?", {kCo}))
            post(l.value(QStringLiteral("account_code")), paise(l.value(QStringLiteral("opening_balance"))), true);

        // The charges of all bills are grouped by bill first. Those of other companies or of
        // cancelled bills are loaded as well, but no bill selected below asks for them.
        QHash<qint64, std::vector<QVariantMap>> charges;
        for (const QVariantMap& c :
             rows("SELECT invoice_id, account_code, amount FROM invoice_extra_charges", {}))
            charges[c.value(QStringLiteral("invoice_id")).toLongLong()].push_back(c);
        // The date is compared with `<`, so vouchers of the day `at` itself stay out, as in the
        // balances under test.
        for (const QVariantMap& b : rows(
                 "SELECT id, voucher_type, account_code, grand_total, taxable_amount, cgst_total, "
                 "sgst_total, igst_total, round_off FROM invoice_master WHERE company_id = ? AND "
                 "is_cancelled = 0 AND invoice_date < ?",
                 {kCo, at})) {
            const QString type = b.value(QStringLiteral("voucher_type")).toString();
            const bool sale = type == QLatin1String("SALE");
            const bool purchase = type == QLatin1String("PURCHASE");
            const bool creditNote = type == QLatin1String("CREDIT_NOTE");
            const bool debitNote = type == QLatin1String("DEBIT_NOTE");
            // +1 where the bill debits what it bought or returned, -1 where it credits it
            const qint64 sign = purchase || creditNote ? 1 : sale || debitNote ? -1 : 0;
            // Example: a sale of 1000 taxable, 100 of it a charge, with 90 of each local tax and a
            // grand total of 1180. The party gets +1180, sales -900, the charge's account -100 and
            // the two output taxes -90 each, which sums to zero.
            const qint64 grand = paise(b.value(QStringLiteral("grand_total")));
            const qint64 taxable = paise(b.value(QStringLiteral("taxable_amount")));
            qint64 charged = 0;
            for (const QVariantMap& c : charges.value(b.value(QStringLiteral("id")).toLongLong())) {
                const qint64 amount = paise(c.value(QStringLiteral("amount")));
                // Counts the charge even when `post` then skips its account as a system ledger, so
                // the sales or purchase line is still lowered by it.
                charged += amount;
                // On credit and debit notes a charge posts 0, and the full taxable value goes to
                // sales or purchase instead.
                post(c.value(QStringLiteral("account_code")), sale ? -amount : purchase ? amount : 0,
                     false);
            }
            // The party stands on the opposite side of the goods: a sale has the sign -1, so its
            // customer is debited with the grand total.
            post(b.value(QStringLiteral("account_code")), -sign * grand, false);
            if (sale || creditNote)
                post(QStringLiteral("ACC_SALES_LOCAL"), sale ? -(taxable - charged) : taxable, true);
            if (purchase || debitNote)
                post(QStringLiteral("ACC_PURCHASE_LOCAL"), purchase ? taxable - charged : -taxable,
                     true);
            // Credit notes take back output tax and debit notes input tax, so the pair of ledgers
            // follows the kind of trade while `sign` gives the direction.
            const char* side = sale || creditNote ? "OUTPUT" : "INPUT";
            for (const char* tax : {"CGST", "SGST", "IGST"})
                post(QStringLiteral("ACC_%1_%2").arg(QString::fromUtf8(tax), QString::fromUtf8(side)),
                     sign * paise(b.value(QString::fromUtf8(tax).toLower() + QStringLiteral("_total"))),
                     true);
            post(QStringLiteral("ACC_ROUND_OFF"), sign * paise(b.value(QStringLiteral("round_off"))),
                 true);
        }

        // Grouped by voucher like the charges above, so that each payment finds its own lines
        // below.
        QHash<qint64, std::vector<QVariantMap>> extras;
        for (const QVariantMap& x : rows("SELECT payment_voucher_id, account_code, amount, "
                                         "line_side FROM payment_voucher_extra_lines",
                                         {}))
            extras[x.value(QStringLiteral("payment_voucher_id")).toLongLong()].push_back(x);
        for (const QVariantMap& p : rows(
                 "SELECT id, voucher_type, account_code, bank_cash_account_code, total_amount FROM "
                 "payment_voucher_master WHERE company_id = ? AND is_cancelled = 0 AND "
                 "voucher_date < ?",
                 {kCo, at})) {
            const QString type = p.value(QStringLiteral("voucher_type")).toString();
            const bool payment = type == QLatin1String("PAYMENT");
            const bool receipt = type == QLatin1String("RECEIPT");
            // Sum the lines of each side, since these are taken off the share of the party or the
            // bank. A line without a side counts for neither, yet still gets a posting of its own.
            qint64 partySide = 0;
            qint64 bankSide = 0;
            for (const QVariantMap& x : extras.value(p.value(QStringLiteral("id")).toLongLong())) {
                const QVariant side = x.value(QStringLiteral("line_side"));
                const qint64 amount = paise(x.value(QStringLiteral("amount")));
                const bool bank = side.toString() == QLatin1String("BANK");
                if (!side.isNull()) (bank ? bankSide : partySide) += amount;
                // A payment debits its party-side lines and credits its bank-side ones, a
                // receipt the reverse; a line of no side, or of a voucher of no type, credits.
                const bool debit = !side.isNull() && !p.value(QStringLiteral("voucher_type")).isNull() &&
                                   payment == !bank;
                post(x.value(QStringLiteral("account_code")), debit ? amount : -amount, true);
            }
            // Example: a payment of 1000 with a party-side line of 300 and a bank-side line of
            // 200. The party gets +700, the bank -800 and the two lines +300 and -200, which sums
            // to zero.
            const qint64 total = paise(p.value(QStringLiteral("total_amount")));
            // Passed with `systemToo` set, so `ACC_ROUND_OFF` as the party of a payment does take
            // its line. The bank below is passed without it, so a payment through
            // `ACC_SALES_LOCAL` posts no bank line.
            post(p.value(QStringLiteral("account_code")),
                 payment ? total - partySide : receipt ? -(total - partySide) : 0, true);
            post(p.value(QStringLiteral("bank_cash_account_code")),
                 receipt ? total - bankSide : payment ? -(total - bankSide) : 0, false);
        }

        for (const QVariantMap& c : rows("SELECT dr_account_code, cr_account_code, total_amount FROM "
                                         "contra_voucher_master WHERE company_id = ? AND "
                                         "is_cancelled = 0 AND voucher_date < ?",
                                         {kCo, at})) {
            // The debited account gains and the credited one loses the same amount. When one of
            // them is a system ledger, the other side is posted alone.
            post(c.value(QStringLiteral("dr_account_code")), paise(c.value(QStringLiteral("total_amount"))), false);
            post(c.value(QStringLiteral("cr_account_code")), -paise(c.value(QStringLiteral("total_amount"))), false);
        }
        for (const QVariantMap& e : rows(
                 "SELECT je.account_code, je.entry_type, je.amount FROM journal_entries je JOIN "
                 "journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? AND "
                 "jm.is_cancelled = 0 AND jm.voucher_date < ?",
                 {kCo, at})) {
            // An entry that is neither `DEBIT` nor `CREDIT` posts 0. Journals reach system ledgers
            // as well.
            const QString type = e.value(QStringLiteral("entry_type")).toString();
            const qint64 amount = paise(e.value(QStringLiteral("amount")));
            post(e.value(QStringLiteral("account_code")),
                 type == QLatin1String("DEBIT") ? amount : type == QLatin1String("CREDIT") ? -amount : 0,
                 true);
        }
        return balances;
    }

    // The derived balances before `at` (which the cached ones equal, above) and the sums above
    // agree to the paisa on every account, and so does the statement (with its stored
    // opening) of every sixth account, a different sixth at each call: a statement per account
    // at every step would take the test past its time.
    void expectEveryFormAgrees(const QString& where, const QString& at,
                               const LedgerBalanceMap& derived) {
        const QHash<QString, qint64> truth = paiseBalances(at);
        // Takes the codes of both sides, so that an account known to one of them alone is compared
        // with 0 rather than passed over.
        QSet<QString> all(truth.keyBegin(), truth.keyEnd());
        for (auto it = derived.constBegin(); it != derived.constEnd(); ++it) all.insert(it.key());
        QStringList codes(all.begin(), all.end());
        // The choice of every sixth account goes by position, so the order must not depend on the
        // hash.
        codes.sort();
        ++calls_;
        for (int i = 0; i < codes.size(); ++i) {
            const QString& code = codes.at(i);
            const std::string what =
                where.toStdString() + ": " + code.toStdString() + " before " + at.toStdString();
            ASSERT_EQ(money::toPaise(derived.value(code)), truth.value(code)) << what;
            // `calls_` shifts the choice: the first call takes positions 5 and 11, the second 4
            // and 10. With an unchanged list, six calls cover all of it.
            if ((i + calls_) % 6 != 0) continue;
            const std::optional<QVariant> stored = db_->scalar(
                QStringLiteral("SELECT opening_balance FROM ledgers WHERE company_id = ? AND "
                               "account_code = ? LIMIT 1"),
                {kCo, code});
            // A code without a ledger row has no stored opening and starts from 0.
            qint64 statement = stored ? money::toPaise(stored->toDouble()) : 0;
            // The statement includes its last day, while the balance is the one before `at`, so
            // lines dated `at` are left out of the sum.
            for (const LedgerRow& row :
                 LedgerReportHelper::getLedgerEntries(*db_, code, kCo, QStringLiteral(""), at))
                if (row.entryDate != at)
                    statement += money::toPaise(row.debit) - money::toPaise(row.credit);
            ASSERT_EQ(statement, truth.value(code)) << what << " (statement)";
        }
    }

    // What a read has still to put into the totals: the company's marked days and the
    // vouchers written since the last read.
    int pending() {
        // Just the first count is limited to the company; the second takes all touched vouchers.
        // Tests use the sum as a sign that a write was noticed, when it is above 0, and that a
        // read has worked everything off, when it is 0.
        return db_
            ->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM ledger_month_marks WHERE "
                                    "company_id = ?) + (SELECT COUNT(*) FROM "
                                    "ledger_month_touched)"),
                     {kCo})
            ->toInt();
    }

    // A fixed seed, so the dates drawn for each comparison are the same in every run.
    std::mt19937 rng_{11};
    // Counts the calls of `expectEveryFormAgrees`, to move on the accounts whose statement is
    // read.
    int calls_ = 0;
};

}  // namespace

// Starts from 150 vouchers and makes 500 random writes, each followed by a full comparison. At the
// end the totals built up by these reads must match a rebuild from nothing.
TEST_F(MonthTotalsCache, CachedReadsEqualTheDerivationAfterEveryKindOfWrite) {
    RandomBooks books(*books_, 5);
    {
        SqlTransaction txn(*db_);
        books.write(150);
        txn.commit();
    }
    // If the totals were not intact here, the reads would derive their balances and the
    // comparisons would say nothing about the cache.
    ASSERT_TRUE(LedgerMonthTotals::intact(*db_));
    MonthTotalsSteps steps(*db_, books, 9);
    // The steps that close or delete a year need the years in place before the first of them runs.
    steps.keepYears();
    for (int n = 1; n <= 500; ++n) {
        // Numbers from 1001 on keep new vouchers clear of the 150 written at the start.
        if (steps.step(1000 + n) == MonthTotalsSteps::Left::readOnly) {
            // While the connection cannot write, the reads still have to be right, and what is
            // pending must stay as it was. Once writing is allowed again, the comparison after
            // this block works it off.
            const int marks = pending();
            ASSERT_GT(marks, 0);
            expectCachedEqualsDerived(QStringLiteral("step %1, read-only").arg(n));
            if (HasFatalFailure()) return;
            ASSERT_EQ(pending(), marks) << "a failed recompute keeps its marks";
            db_->executeScript(QStringLiteral("PRAGMA query_only = OFF"));
        }
        expectCachedEqualsDerived(QStringLiteral("step %1").arg(n));
        if (HasFatalFailure()) return;
        ASSERT_EQ(pending(), 0) << "a read leaves no month of its company marked";
    }
    // What the reads recomputed is what a rebuild computes.
    const auto cacheText = [this] {
        // The totals as sorted text with two decimals, so that a difference in the last bits of a
        // double does not count and a mismatch shows the account and the month.
        QStringList rows;
        SqlStatement st(*db_, QStringLiteral("SELECT account_code, month, ROUND(debit, 2), "
                                             "ROUND(credit, 2) FROM ledger_month_totals WHERE "
                                             "company_id = ? ORDER BY 1, 2"));
        st.bind(1, kCo);
        while (st.step())
            rows << st.text(0) + QLatin1Char(' ') + st.text(1) + QLatin1Char(' ') +
                        QString::number(st.real(2), 'f', 2) + QLatin1Char(' ') +
                        QString::number(st.real(3), 'f', 2);
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    const std::string recomputed = cacheText();
    // Without its version row the cache counts as out of date, so `ensure` builds it again from
    // the vouchers.
    db_->execute(QStringLiteral("DELETE FROM ledger_month_version"));
    LedgerMonthTotals::ensure(*db_);
    EXPECT_EQ(cacheText(), recomputed);
}

// A month in which many accounts change is summed again whole from its days, one in which a
// few change only for those: both equal the derivation.
TEST_F(MonthTotalsCache, AMonthIsSummedFromItsDaysForManyAccountsAndForFew) {
    RandomBooks books(*books_, 6);
    books.write(60);
    // This read works off what the 60 vouchers left, so that the journal below is all that is
    // pending.
    LedgerReportHelper::balancesAsOf(*db_, kCo, QStringLiteral("9999-12-31"));
    // Eighty new accounts in one day, from 1.25 to 80.25, against a single credit of 3260. These
    // codes have no ledger rows; quarters are exact in binary, so the total is exact too.
    JournalSpec many{.no = QStringLiteral("MANY"), .date = QStringLiteral("2024-02-14")};
    double total = 0;
    for (int i = 1; i <= 80; ++i) {
        many.lines.push_back({QStringLiteral("MANY%1").arg(i), QStringLiteral("DEBIT"), i + 0.25});
        total += i + 0.25;
    }
    many.lines.push_back({QStringLiteral("BANK1"), QStringLiteral("CREDIT"), total});
    books_->journal(many);
    const auto expectEqual = [this](const char* where) {
        // The dates surround 2024-02-14: before the day itself, just after it within the month,
        // after the whole month, and at the far end.
        for (const char* at : {"2024-02-14", "2024-02-15", "2024-03-01", "9999-12-31"}) {
            const QString date = QString::fromUtf8(at);
            const LedgerBalanceMap derived = LedgerReportHelper::derivedBalancesAsOf(*db_, kCo, date);
            const LedgerBalanceMap cached = LedgerReportHelper::balancesAsOf(*db_, kCo, date);
            ASSERT_EQ(pending(), 0) << where;
            for (auto it = derived.constBegin(); it != derived.constEnd(); ++it)
                ASSERT_EQ(money::toPaise(cached.value(it.key())), money::toPaise(it.value()))
                    << where << ": " << it.key().toStdString() << " before " << at;
            for (auto it = cached.constBegin(); it != cached.constEnd(); ++it)
                ASSERT_EQ(money::toPaise(it.value()), money::toPaise(derived.value(it.key())))
                    << where << ": " << it.key().toStdString() << " before " << at;
        }
    };
    expectEqual("many accounts");
    // Changes the lines of three accounts only. `BANK1` may have journal lines in other months as
    // well, so more than one month can be affected.
    db_->execute(QStringLiteral("UPDATE journal_entries SET amount = amount + 1.5 WHERE "
                                "account_code IN ('MANY3', 'MANY70', 'BANK1')"));
    expectEqual("few accounts");
    // `MANY9` had this one line, so its 9.25 must vanish from the totals. The loop over the cached
    // balances would find it if it stayed behind.
    db_->execute(QStringLiteral("DELETE FROM journal_entries WHERE account_code = 'MANY9'"));
    expectEqual("an account gone from the day");
}

// A saved voucher's lines go into its day without the day's other vouchers being read: the
// lines it made before its change are taken off and those it makes now added, also when it
// moves to another day or goes.
TEST_F(MonthTotalsCache, ASavedVoucherIsPutIntoItsDayWithoutDerivingTheDay) {
    RandomBooks books(*books_, 7);
    books.write(150);
    // A day of the open year that holds bills.
    const QString day = db_->scalar(QStringLiteral("SELECT MIN(invoice_date) FROM invoice_master "
                                                   "WHERE is_cancelled = 0 AND invoice_date "
                                                   "BETWEEN '2025-04-01' AND '2025-11-30'"))
                            ->toString();
    ASSERT_FALSE(day.isEmpty());
    // Clears the backlog of the 150 vouchers; otherwise the reads below would work on more than
    // the one voucher.
    LedgerReportHelper::balancesAsOf(*db_, kCo, QStringLiteral("9999-12-31"));
    ASSERT_EQ(pending(), 0);
    Clock::setFixed(QDateTime(QDate(2025, 12, 31), QTime(10, 0)));
    // Resets the clock however the test ends, also when a failed assert returns early. The fixed
    // time would otherwise stay set for the tests that follow.
    const struct ClockBack {
        ~ClockBack() { Clock::reset(); }
    } clockBack;
    const auto entry = [](const char* account, const char* side, double amount) {
        return RowMap{{QStringLiteral("account_code"), QString::fromUtf8(account)},
                      {QStringLiteral("entry_type"), QString::fromUtf8(side)},
                      {QStringLiteral("amount"), amount}};
    };
    JournalVoucher journal;
    journal.header = {{QStringLiteral("company_id"), kCo},
                      {QStringLiteral("voucher_no"), QStringLiteral("JV-DAY")},
                      {QStringLiteral("voucher_date"), day},
                      {QStringLiteral("is_cancelled"), 0}};
    journal.entries = {entry("CUS3", "DEBIT", 410.35), entry("ACC_SALES_LOCAL", "CREDIT", 410.35)};
    const qint64 id = DcVoucherStore::save(db_, journal);
    // Forty days is longer than any month, so the new date lies in another month as well as on
    // another day.
    const QString otherDay = QDate::fromString(day, Qt::ISODate).addDays(40).toString(Qt::ISODate);
    // The writes build on each other and on the saved journal, so their order counts. The first
    // does nothing because the save above is the write it checks.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"saved", [] {}},
        {"an amount changed",
         [&] {
             db_->execute(QStringLiteral("UPDATE journal_entries SET amount = amount + 0.4 WHERE "
                                         "journal_id = ?"),
                          {id});
         }},
        {"moved to another day and month",
         [&] {
             db_->execute(QStringLiteral("UPDATE journal_master SET voucher_date = ? WHERE id = ?"),
                          {otherDay, id});
         }},
        {"a line re-pointed to it and a bill cancelled",
         [&] {
             // The oldest line of some other journal moves into this one, so two vouchers change
             // while neither voucher row is written.
             db_->execute(QStringLiteral("UPDATE journal_entries SET journal_id = ? WHERE id = "
                                         "(SELECT MIN(id) FROM journal_entries WHERE journal_id "
                                         "<> ?)"),
                          {id, id});
             // Cancels every bill of that day, not just one.
             db_->execute(QStringLiteral("UPDATE invoice_master SET is_cancelled = 1 WHERE "
                                         "invoice_date = ?"),
                          {day});
         }},
        {"deleted with its lines",
         [&] {
             // The voucher goes before its lines here, so the totals have to come right in this
             // order too.
             db_->execute(QStringLiteral("DELETE FROM journal_master WHERE id = ?"), {id});
             db_->execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id = ?"), {id});
         }},
    };
    for (const auto& [what, write] : writes) {
        write();
        // Proves that the write was noticed; with nothing pending, the refresh below would pass
        // without doing any work.
        ASSERT_GT(pending(), 0) << what;
        int derived = 0;
        // The hook is used as a probe: it sees each statement, counts the one that derives a range
        // of days, and returns an empty text so that nothing fails.
        db_->setFailureHook([&derived](const QString& sql) {
            if (sql == LedgerSumsSql::rangeStatement()) ++derived;
            return QString();
        });
        EXPECT_TRUE(LedgerMonthTotals::refresh(*db_, kCo)) << what;
        // Taken off before the comparison, which derives on purpose, and before `derived` goes out
        // of scope, since the hook holds a reference to it.
        db_->setFailureHook({});
        EXPECT_EQ(derived, 0) << what;
        EXPECT_EQ(pending(), 0) << what;
        expectCachedEqualsDerived(QString::fromUtf8(what));
        if (HasFatalFailure()) return;
    }
}

// Hundreds of vouchers written before one read mark their days, those they left and those
// they reached, and the read derives those days again.
TEST_F(MonthTotalsCache, HundredsOfVouchersWrittenAtOnceAreDerivedByTheirDays) {
    RandomBooks books(*books_, 12);
    {
        SqlTransaction txn(*db_);
        books.write(500);
        txn.commit();
    }
    // Brings the totals up to date first, so the days that the vouchers are about to leave already
    // hold their lines.
    LedgerReportHelper::balancesAsOf(*db_, kCo, QStringLiteral("9999-12-31"));
    for (const auto& [table, date] :
         {std::pair{"invoice_master", "invoice_date"}, std::pair{"payment_voucher_master", "voucher_date"},
          std::pair{"contra_voucher_master", "voucher_date"}, std::pair{"journal_master", "voucher_date"}})
        db_->execute(QStringLiteral("UPDATE %1 SET %2 = date(%2, '+9 days') WHERE date(%2) IS NOT NULL")
                         .arg(QString::fromUtf8(table), QString::fromUtf8(date)));
    // Reverses the state of about a third of the bills on top of the new dates, so some lines
    // leave the old day without reaching the new one, and others appear for the first time.
    db_->execute(QStringLiteral("UPDATE invoice_master SET is_cancelled = 1 - is_cancelled WHERE id % 3 = 0"));
    db_->execute(QStringLiteral("DELETE FROM journal_entries WHERE id % 4 = 0"));
    // Guards the purpose of the test: with little pending, the read might not take the way meant
    // for large changes.
    ASSERT_GT(pending(), 400);
    expectCachedEqualsDerived(QStringLiteral("hundreds written"));
    EXPECT_EQ(pending(), 0);
}

// Makes the recompute fail and checks that reads stay right, that nothing pending is lost, and
// that the next read after the fault has passed catches up.
TEST_F(MonthTotalsCache, AFailedRecomputeKeepsItsMarksAndTheReadDerives) {
    RandomBooks books(*books_, 3);
    books.write(120);
    LedgerReportHelper::balancesAsOf(*db_, kCo, QStringLiteral("9999-12-31"));
    // A change of 1000 on each entry makes stale totals plainly wrong, so reading them instead of
    // deriving would be noticed.
    db_->execute(QStringLiteral("UPDATE journal_entries SET amount = amount + 1000"));
    ASSERT_GT(pending(), 0);
    const int marks = pending();
    // Fails the statements that write the totals and lets the others through, so the vouchers can
    // still be read.
    db_->setFailureHook([](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO ledger_month_totals"))
                   ? QStringLiteral("disk full")
                   : QString();
    });
    expectCachedEqualsDerived(QStringLiteral("failing"));
    EXPECT_EQ(pending(), marks);
    db_->setFailureHook({});
    expectCachedEqualsDerived(QStringLiteral("recovered"));
    EXPECT_EQ(pending(), 0);
}

// Books another program wrote with an amount past what a month's total is kept in still open:
// the rebuild leaves that company's days to its reads, which derive them.
TEST_F(MonthTotalsCache, AnAmountBeyondWhatATotalHoldsLeavesItsBooksToTheReads) {
    RandomBooks books(*books_, 5);
    books.write(40);
    db_->execute(QStringLiteral("UPDATE journal_entries SET amount = 5e12 WHERE id = (SELECT "
                                "MIN(id) FROM journal_entries)"));
    // A version other than the expected one makes `ensure` rebuild, which is when the large amount
    // is met.
    db_->execute(QStringLiteral("UPDATE ledger_month_version SET version = version + 1"));
    EXPECT_NO_THROW(LedgerMonthTotals::ensure(*db_));
    // Something must still be pending after the rebuild: it is the mark by which the reads know to
    // derive those days.
    EXPECT_GT(pending(), 0);
    expectCachedEqualsDerived(QStringLiteral("beyond the totals"));
}

// Damages the cache in four ways. Each time `intact` has to notice, the reads have to stay right
// without the triggers, and `ensure` has to repair it before the next round.
TEST_F(MonthTotalsCache, ChangedObjectsAreNotTrustedAndTheNextOpenRebuildsThem) {
    RandomBooks books(*books_, 4);
    books.write(50);
    // The changed trigger keeps its name and does nothing, so a check that looks at names alone
    // would miss it.
    const std::pair<const char*, const char*> damages[] = {
        {"dropped trigger", "DROP TRIGGER ledger_month_journal_entries_upd"},
        {"changed trigger",
         "DROP TRIGGER ledger_month_contra_voucher_master_del; CREATE TRIGGER "
         "ledger_month_contra_voucher_master_del AFTER DELETE ON contra_voucher_master BEGIN "
         "SELECT 1; END"},
        {"other version", "UPDATE ledger_month_version SET version = version + 1"},
        // An upgrade step that rebuilds a table loses its triggers with the old table.
        {"table rebuilt",
         "ALTER TABLE invoice_master RENAME TO invoice_master_old_v5; CREATE TABLE invoice_master "
         "AS SELECT * FROM invoice_master_old_v5; DROP TABLE invoice_master_old_v5"},
    };
    for (const auto& [what, sql] : damages) {
        // Brings the totals up to date before the damage, so that the writes after it are the ones
        // the cache could miss.
        LedgerReportHelper::balancesAsOf(*db_, kCo, QStringLiteral("9999-12-31"));
        db_->executeScript(QString::fromUtf8(sql));
        EXPECT_FALSE(LedgerMonthTotals::intact(*db_)) << what;
        // Writes the cache no longer sees; the reads derive them.
        db_->execute(QStringLiteral("UPDATE journal_entries SET amount = amount + 1"));
        // Together with the entries above and the contras below, this covers the tables whose
        // triggers are damaged in turn.
        db_->execute(QStringLiteral("UPDATE invoice_master SET grand_total = grand_total + 1"));
        db_->execute(
            QStringLiteral("DELETE FROM contra_voucher_master WHERE id IN (SELECT id "
                           "FROM contra_voucher_master LIMIT 3)"));
        expectCachedEqualsDerived(QString::fromUtf8(what));
        LedgerMonthTotals::ensure(*db_);
        EXPECT_TRUE(LedgerMonthTotals::intact(*db_)) << what;
        expectCachedEqualsDerived(QString::fromUtf8(what) + QStringLiteral(", rebuilt"));
    }
    // A newer program's file is derived: its writes need not fire these triggers.
    db_->setUserVersion(DatabaseHelper::kSchemaVersion + 1);
    // The objects themselves are still whole at this point; the higher schema version alone is
    // enough for the totals not to be used.
    EXPECT_FALSE(LedgerMonthTotals::intact(*db_));
    db_->execute(QStringLiteral("DROP TRIGGER ledger_month_journal_entries_ins"));
    // Adds a debit of 55 to every journal while the insert trigger is gone, so the totals get no
    // word of it and just a derived read can be right.
    db_->execute(
        QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                       "entry_type, amount) SELECT id, 'CUS1', 'DEBIT', 55 FROM "
                       "journal_master"));
    expectCachedEqualsDerived(QStringLiteral("newer file"));
    // Puts the version back, so that the database is left as this program knows it.
    db_->setUserVersion(DatabaseHelper::kSchemaVersion);
}

// A period whose end lies before its start must not take the lines between the two dates as
// negative or count them twice: both sides are 0 and the opening is still the one before `from`.
TEST_F(LedgerBalances, APeriodEndingBeforeItStartsHasNoLinesAndTheOpeningBeforeItsStart) {
    {
        SqlTransaction txn(*db_);
        RandomBooks(*books_, 8).write(200);
        txn.commit();
    }
    const QString from = QStringLiteral("2025-01-01");
    const QString to = QStringLiteral("2024-06-30");
    for (const LedgerBalance& b : LedgerReportHelper::derivedPeriodBalances(*db_, kCo, from, to)) {
        const std::string code = b.accountCode.toStdString();
        EXPECT_EQ(money::toPaise(b.opening),
                  money::toPaise(
                      LedgerReportHelper::derivedOpeningBalance(*db_, b.accountCode, kCo, from)))
            << code;
        EXPECT_EQ(money::toPaise(b.debit), 0) << code;
        EXPECT_EQ(money::toPaise(b.credit), 0) << code;
    }
}

namespace {

// Every line of the sheet and of both annexures, in paise: a heading's title, total and net and
// each of its lines' name, amount and signed balance.
QString sheetText(const BalanceSheetView& v) {
    // Puts the sheet into one text in a fixed order, so that two sheets can be compared at once
    // and a difference shows up in the line where it occurs.
    QStringList out;
    // Whole paise as text, so that tiny differences between doubles do not make two equal sheets
    // look different.
    const auto paise = [](double rupees) { return QString::number(money::toPaise(rupees)); };
    const auto lines = [&](const QString& title, const std::vector<BSLineItem>& items) {
        for (const BSLineItem& i : items)
            out << title + QStringLiteral(" / ") + i.nameEn + QLatin1Char(' ') + paise(i.amount) +
                       QLatin1Char(' ') + paise(i.net) + QLatin1Char(' ') + i.textKey;
    };
    const BalanceSheetResult& r = v.result;
    for (const BSHeading* h :
         {&r.capital, &r.loans, &r.fixedAssets, &r.investments, &r.profitLossAccount}) {
        out << h->title + QLatin1Char(' ') + paise(h->total) + QLatin1Char(' ') + paise(h->net);
        lines(h->title, h->items);
    }
    // Also records whether a group is shown as per annexure, so both sheets have to agree on that
    // as well as on the amounts.
    for (const auto* side : {&v.assets, &v.liabilities})
        for (const BSSubGroup& g : *side) {
            out << g.title + QLatin1Char(' ') + paise(g.total) + QLatin1Char(' ') + paise(g.net) +
                       (g.asPerAnnexure ? QStringLiteral(" (annexure)") : QString());
            lines(g.title, g.items);
        }
    out << QStringLiteral("year's result ") + paise(r.currentYearProfit);
    out << QStringLiteral("liabilities ") + paise(r.totalLiabilities);
    out << QStringLiteral("assets ") + paise(r.totalAssets);
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// The sheet derived from the voucher tables with the month totals off is the cached sheet, every
// line to the paisa: random books of every kind of voucher with stored openings, the stock
// booked at two year ends, a year closed into the profit and loss account, and dates at a year's
// end, on its first day, within it and past the books.
TEST_F(MonthTotalsCache, TheSheetDerivedWithoutTheTotalsIsTheCachedSheet) {
    {
        SqlTransaction txn(*db_);
        RandomBooks(*books_, 12).write(250);
        // Negative openings are credits, so the capital stands on the liabilities side, while the
        // machinery opens with a debit.
        books_->ledger(QStringLiteral("CAP1"), QStringLiteral("Owner's Capital"),
                       QStringLiteral("GRP_CAPITAL"), -25000.35);
        books_->ledger(QStringLiteral("FA1"), QStringLiteral("Machinery"),
                       QStringLiteral("GRP_FIXED_ASSETS"), 14000.2);
        // Books one amount from a credited account to a debited one; the debit comes first in the
        // arguments.
        const auto journal = [this](const QString& no, const QString& date, const QString& debit,
                                    const QString& credit, double amount) {
            JournalSpec j;
            j.no = no;
            j.date = date;
            j.lines = {{debit, QStringLiteral("DEBIT"), amount},
                       {credit, QStringLiteral("CREDIT"), amount}};
            books_->journal(j);
        };
        const QString stock = QStringLiteral("ACC_STOCK_IN_HAND");
        const QString change = QStringLiteral("ACC_STOCK_ADJUSTMENT");
        // Stock stands at 12345.67 after the first year end and at 12345.67 - 2345.01 = 10000.66
        // after the second, so the dates below see different stock values.
        journal(QStringLiteral("STK-1"), QStringLiteral("2024-03-31"), stock, change, 12345.67);
        journal(QStringLiteral("STK-2"), QStringLiteral("2025-03-31"), change, stock, 2345.01);
        // Carries the number of a year's closing journal and the last day of that year, so the
        // sheet meets it as the closing of 2023-24.
        journal(FinancialYearRules::closingVoucherNo(2023), QStringLiteral("2024-03-31"),
                QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("ACC_OFFICE_RENT"), 901.15);
        // Falls on the first day of the new year, so it must be missing from the sheet of
        // 2024-03-31 and present in that of 2024-04-01.
        journal(QStringLiteral("JV-FIRST"), QStringLiteral("2024-04-01"), QStringLiteral("FA1"),
                QStringLiteral("BANK1"), 4000.4);
        txn.commit();
    }
    // The switch is global to the program. Turning it on again in a destructor keeps a failure
    // here from leaving later tests without the totals.
    const struct TotalsBack {
        ~TotalsBack() { LedgerMonthTotals::setEnabled(true); }
    } back;
    for (const char* date :
         {"2024-03-31", "2024-04-01", "2024-09-15", "2025-03-31", "2026-01-31"}) {
        // Needed in each round, since the round before ended with the totals switched off.
        LedgerMonthTotals::setEnabled(true);
        const QString cached =
            sheetText(BalanceSheetHelper::getView(*db_, QString::fromLatin1(date), kCo));
        LedgerMonthTotals::setEnabled(false);
        const QString derived =
            sheetText(BalanceSheetHelper::getView(*db_, QString::fromLatin1(date), kCo));
        EXPECT_EQ(derived.toStdString(), cached.toStdString()) << date;
        // Two empty sheets would be equal too. The five headings and three closing totals alone
        // give 7 line breaks, so more than 12 means that groups or items were listed.
        EXPECT_GT(cached.count(QLatin1Char('\n')), 12) << date;
    }
}

/*
 * Posts vouchers through Books and reads them back through LedgerReportHelper, checking the side,
 * amount, label and order of the lines each account gets, and the balances drawn from them. The
 * fixture selects a company first, because reads that are given no database go through
 * DatabaseHelper. Most tests use hand-worked amounts, while a later one compares the statement
 * with the plain SQL of its branches, line by line. The tests of opening a file check that the
 * ledger indexes are built and that progress is reported. DatabaseHelper is shared by all tests,
 * so a handler set on it has to be taken off again.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/ledger_indexes.h"
#include "services/reports/ledger_report_helper.h"
#include "services/db/old_schema_fixture.h"
#include "services/db/db_test_env.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Gives each test a debtor PARTY with a stored opening balance of 250 and a bank BANK1 with none
// given. The 250 turns up in the expected balances below but not as a statement line.
class LedgerEngine : public ::testing::Test {
protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(QStringLiteral("PARTY"), QStringLiteral("Ravi Traders"),
                       QStringLiteral("GRP_SUNDRY_DEBTORS"), 250);
        books_->ledger(QStringLiteral("BANK1"), QStringLiteral("State Bank"),
                       QStringLiteral("GRP_BANK_ACCOUNTS"));
    }
    // The default dates span one April to March year, so a voucher outside it needs explicit dates
    // to be seen.
    std::vector<LedgerRow> lines(const QString& account, const QString& from = QStringLiteral("2024-04-01"),
                                 const QString& to = QStringLiteral("2025-03-31")) {
        return LedgerReportHelper::getLedgerEntries(account, kCo, from, to);
    }

    // Declared first and so destroyed last, after the books and the database handle that are set
    // up within it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

// account, debit, credit, label; one line expected per account named.
struct Expected {
    const char* account;
    double debit;
    double credit;
    // A null label leaves the label unchecked, while an empty text demands an empty label.
    const char* label;
};

// The reader is passed in because this is a free function and cannot call the fixture's lines()
// itself.
void expectSingleLines(const std::vector<Expected>& table,
                       const std::function<std::vector<LedgerRow>(const QString&)>& linesOf) {
    for (const Expected& e : table) {
        const auto rows = linesOf(QString::fromUtf8(e.account));
        // Stops before rows[0] is read from an empty result. ASSERT returns from this helper
        // alone, so the rest of the table is skipped but the calling test carries on.
        ASSERT_EQ(rows.size(), 1u) << e.account;
        EXPECT_DOUBLE_EQ(rows[0].debit, e.debit) << e.account;
        EXPECT_DOUBLE_EQ(rows[0].credit, e.credit) << e.account;
        if (e.label) {
            EXPECT_EQ(rows[0].otherLabel, QString::fromUtf8(e.label)) << e.account;
        }
    }
}

}  // namespace

// The taxable 1000 includes the charges, so sales get 1000 - (100 - 20) = 920. A positive charge
// is credited and a negative one debited. Debits are 1072.40 + 20 = 1092.40, and credits are 920 +
// 100 + 36 + 36 + 0.40 = 1092.40.
TEST_F(LedgerEngine, SaleWithChargesOfBothSignsPostsBalancedLines) {
    const qint64 id = books_->bill({.no = QStringLiteral("S/1"), .date = QStringLiteral("2024-06-10"),
                                    .party = QStringLiteral("PARTY"), .taxable = 1000, .cgst = 36,
                                    .sgst = 36, .roundOff = 0.40, .grand = 1072.40,
                                    .charges = {{QStringLiteral("ACC_FREIGHT_OUTWARD"), 100},
                                                {QStringLiteral("ACC_DISCOUNT_ALLOWED"), -20}}});
    const auto linesOf = [&](const QString& a) { return lines(a); };
    expectSingleLines({{"PARTY", 1072.40, 0, "Sales"},
                       {"ACC_SALES_LOCAL", 0, 920, "Ravi Traders"},
                       {"ACC_FREIGHT_OUTWARD", 0, 100, "Sales"},
                       {"ACC_DISCOUNT_ALLOWED", 20, 0, "Sales"},
                       {"ACC_CGST_OUTPUT", 0, 36, nullptr},
                       {"ACC_SGST_OUTPUT", 0, 36, nullptr},
                       {"ACC_ROUND_OFF", 0, 0.40, nullptr}},
                      linesOf);
    // A tax the bill does not carry gives no line at all, rather than a line of zero.
    EXPECT_TRUE(lines(QStringLiteral("ACC_IGST_OUTPUT")).empty());
    const LedgerRow party = lines(QStringLiteral("PARTY")).front();
    EXPECT_EQ(party.srcTable, QStringLiteral("INVOICE"));
    EXPECT_EQ(party.srcId, id);
    EXPECT_EQ(party.voucherNo, QStringLiteral("S/1"));
    // The key joins source table, row id and voucher type, so it is the same for every line one
    // voucher gives an account.
    EXPECT_EQ(party.hideKey(), QStringLiteral("INVOICE-") + QString::number(id) + QStringLiteral("-SALE"));
}

// A sale whose discount outweighs its items has negative taxes; its tax lines are posted like
// positive ones, so the bill still balances and the statement agrees with the balances.
TEST_F(LedgerEngine, ABillWithNegativeTaxStillPostsItsTaxLines) {
    // Sales are credited -200 - (-300) = 100 and the discount is debited 300. As debit less credit
    // the bill gives -236 - 100 + 300 + 18 + 18 = 0.
    books_->bill({.no = QStringLiteral("S/2"),
                  .date = QStringLiteral("2024-06-10"),
                  .party = QStringLiteral("PARTY"),
                  .taxable = -200,
                  .cgst = -18,
                  .sgst = -18,
                  .grand = -236,
                  .charges = {{QStringLiteral("ACC_DISCOUNT_ALLOWED"), -300}}});
    const LedgerBalanceMap balances =
        LedgerReportHelper::balancesAsOf(kCo, QStringLiteral("2025-04-01"));
    qint64 total = 0;
    // Balances are signed, debit positive, so a bill that balances adds nothing to the sum over
    // the accounts. Summing in paise keeps fractions from building up.
    for (auto it = balances.begin(); it != balances.end(); ++it)
        total += money::toPaise(it.value());
    EXPECT_EQ(total, money::toPaise(250));  // PARTY's stored opening balance only
    for (const char* tax : {"ACC_CGST_OUTPUT", "ACC_SGST_OUTPUT"}) {
        const QString code = QString::fromUtf8(tax);
        const auto rows = lines(code);
        ASSERT_EQ(rows.size(), 1u) << tax;
        // The statement keeps the amount on the credit side with its minus sign. The balance is
        // debit less credit, 0 - (-18) = 18, which is 1800 paise on the debit side.
        EXPECT_EQ(money::toPaise(rows[0].credit), -1800) << tax;
        EXPECT_EQ(money::toPaise(balances.value(code)), 1800) << tax;
        EXPECT_EQ(money::toPaise(LedgerReportHelper::getOpeningBalance(
                      code, kCo, QStringLiteral("2025-04-01"))),
                  1800)
            << tax;
    }
}

// A positive round-off is credited on a sale or debit note and debited on a purchase or credit
// note, and a negative one goes to the opposite side. A sale rounded down by 0.30 thus debits
// 0.30, since the customer pays less than the items come to.
TEST_F(LedgerEngine, RoundOffAndNotesFollowTheBillType) {
    struct Case {
        const char* type;
        double roundOff;
        double debit;
        double credit;
    };
    const Case cases[] = {{"SALE", -0.30, 0.30, 0}, {"CREDIT_NOTE", 0.30, 0.30, 0},
                          {"PURCHASE", -0.25, 0, 0.25}, {"DEBIT_NOTE", 0.25, 0, 0.25},
                          {"SALE", 0, 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets its own company, OVCOMP002 to OVCOMP006, so the round-off account holds
        // one bill's line at most and the voucher number 1 can be used again.
        DatabaseHelper::instance().selectCompany(QStringLiteral("OVCOMP00") + QString::number(++n + 1));
        auto db = DatabaseHelper::instance().database();
        Books books(*db, DatabaseHelper::instance().selectedCompany());
        books.ledger(QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
        books.bill({.type = QString::fromUtf8(c.type), .no = QStringLiteral("1"),
                    .date = QStringLiteral("2024-05-01"), .party = QStringLiteral("P"),
                    .taxable = 100, .roundOff = c.roundOff, .grand = 100 + c.roundOff});
        const auto rows = LedgerReportHelper::getLedgerEntries(
            QStringLiteral("ACC_ROUND_OFF"), books.company(), QStringLiteral("2024-04-01"),
            QStringLiteral("2025-03-31"));
        // A bill without round-off must leave the account empty, so the checks on rows[0] are
        // passed over.
        if (c.roundOff == 0) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.type;
        EXPECT_DOUBLE_EQ(rows[0].debit, c.debit) << c.type;
        EXPECT_DOUBLE_EQ(rows[0].credit, c.credit) << c.type;
    }
}

TEST_F(LedgerEngine, NotesReverseSalesAndPurchasesWithoutSubtractingCharges) {
    // The sales return is debited the full 500, not 500 - 10, because a note's charges are not
    // taken off. Debits of 500 + 45 + 45 equal the 590 credited to the party.
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"), .no = QStringLiteral("CN1"),
                  .date = QStringLiteral("2024-07-01"), .party = QStringLiteral("PARTY"),
                  .taxable = 500, .cgst = 45, .sgst = 45, .grand = 590,
                  .charges = {{QStringLiteral("ACC_FREIGHT_OUTWARD"), 10}}});
    books_->ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"),
                   QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // A debit note turns a purchase round: the supplier is debited 354, against 300 credited to
    // purchases and 54 to the input tax account.
    books_->bill({.type = QStringLiteral("DEBIT_NOTE"), .no = QStringLiteral("DN1"),
                  .date = QStringLiteral("2024-07-02"), .party = QStringLiteral("SUPP"),
                  .taxable = 300, .igst = 54, .grand = 354});
    const auto linesOf = [&](const QString& a) { return lines(a); };
    expectSingleLines({{"ACC_SALES_LOCAL", 500, 0, "Ravi Traders"},
                       {"ACC_CGST_OUTPUT", 45, 0, nullptr},
                       {"PARTY", 0, 590, "Sales Return"},
                       {"ACC_FREIGHT_OUTWARD", 0, 0, ""},  // a note's charge row: zero line
                       {"ACC_PURCHASE_LOCAL", 0, 300, "Supplier"},
                       {"ACC_IGST_INPUT", 0, 54, nullptr},
                       {"SUPP", 354, 0, "Purchase Return"}},
                      linesOf);
}

TEST_F(LedgerEngine, PaymentWithExtraLinesOnBothSides) {
    books_->ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"),
                   QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // A MAIN extra comes out of the party's side and a BANK extra out of the bank's. The supplier
    // gets 10000 - 500 = 9500 and the bank 10000 - 100 = 9900, so both sides still add up to
    // 10000. Every line is labelled with the main account of the opposite side.
    books_->payment({.no = QStringLiteral("P1"), .date = QStringLiteral("2024-08-01"),
                     .party = QStringLiteral("SUPP"), .bank = QStringLiteral("BANK1"),
                     .total = 10000,
                     .extras = {{QStringLiteral("ACC_OFFICE_RENT"), 500, QStringLiteral("MAIN")},
                                {QStringLiteral("ACC_BANK_CHARGES"), 100, QStringLiteral("BANK")}}});
    const auto linesOf = [&](const QString& a) { return lines(a); };
    expectSingleLines({{"SUPP", 9500, 0, "State Bank"},
                       {"ACC_OFFICE_RENT", 500, 0, "State Bank"},
                       {"BANK1", 0, 9900, "Supplier"},
                       {"ACC_BANK_CHARGES", 0, 100, "Supplier"}},
                      linesOf);
    // A receipt turns every side round.
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R1"),
                     .date = QStringLiteral("2024-08-02"), .party = QStringLiteral("PARTY"),
                     .bank = QStringLiteral("BANK1"), .total = 1000,
                     .extras = {{QStringLiteral("ACC_INTEREST_RECEIVED"), 50, QStringLiteral("MAIN")}}});
    expectSingleLines({{"PARTY", 0, 950, "State Bank"}, {"ACC_INTEREST_RECEIVED", 0, 50, "State Bank"}},
                      linesOf);
    // BANK1 now has two lines, and the later date puts the receipt last. With no BANK extra on the
    // receipt, the bank takes the full 1000.
    EXPECT_DOUBLE_EQ(lines(QStringLiteral("BANK1")).back().debit, 1000);
}

TEST_F(LedgerEngine, JournalPairContrasAndLabels) {
    // Two debits to the same account in one journal stay two lines instead of being merged into
    // 500. With no narration given, the label falls back to a fixed text.
    const qint64 j = books_->journal({.no = QStringLiteral("J1"), .date = QStringLiteral("2024-09-01"),
                                      .narration = QString(),
                                      .lines = {{QStringLiteral("ACC_SALARY"), QStringLiteral("DEBIT"), 300},
                                                {QStringLiteral("ACC_SALARY"), QStringLiteral("DEBIT"), 200},
                                                {QStringLiteral("ACC_CASH"), QStringLiteral("CREDIT"), 500}}});
    const auto salary = lines(QStringLiteral("ACC_SALARY"));
    ASSERT_EQ(salary.size(), 2u);
    EXPECT_EQ(salary[0].srcId, j);
    // Both lines come from one voucher and share its key, so the key alone cannot tell them apart.
    EXPECT_EQ(salary[0].hideKey(), salary[1].hideKey());
    EXPECT_EQ(salary[0].otherLabel, QStringLiteral("Journal Entry"));
    EXPECT_DOUBLE_EQ(salary[0].debit + salary[1].debit, 500);

    // The first account named is debited and the second credited, and each is labelled with the
    // name of the other. The cash account already has the journal's line of the day before, so the
    // contra is its second.
    books_->contra(QStringLiteral("C1"), QStringLiteral("2024-09-02"), QStringLiteral("BANK1"),
                   QStringLiteral("ACC_CASH"), 700);
    const auto cash = lines(QStringLiteral("ACC_CASH"));
    ASSERT_EQ(cash.size(), 2u);
    EXPECT_EQ(cash[1].srcTable, QStringLiteral("CONTRA"));
    EXPECT_DOUBLE_EQ(cash[1].credit, 700);
    EXPECT_EQ(cash[1].otherLabel, QStringLiteral("State Bank"));
    EXPECT_DOUBLE_EQ(lines(QStringLiteral("BANK1")).front().debit, 700);
}

// PARTY takes a different place in each kind of voucher, even as its own extra line in the
// receipt. A branch that forgot to leave out cancelled vouchers would therefore show here.
TEST_F(LedgerEngine, CancelledVouchersGiveNoLineAndNoOpeningAmount) {
    const QString p = QStringLiteral("PARTY");
    books_->bill({.no = QStringLiteral("S1"), .date = QStringLiteral("2024-04-10"), .party = p,
                  .taxable = 100, .grand = 100, .cancelled = true});
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R1"),
                     .date = QStringLiteral("2024-04-11"), .party = p, .total = 50,
                     .extras = {{p, 5, QStringLiteral("BANK")}}, .cancelled = true});
    books_->journal({.no = QStringLiteral("J1"), .date = QStringLiteral("2024-04-12"),
                     .lines = {{p, QStringLiteral("DEBIT"), 10}}, .cancelled = true});
    books_->contra(QStringLiteral("C1"), QStringLiteral("2024-04-13"), p, QStringLiteral("ACC_CASH"), 7,
                   true);
    EXPECT_TRUE(lines(p).empty());
    EXPECT_TRUE(lines(QStringLiteral("ACC_SALES_LOCAL")).empty());
    // The far date puts every voucher before the opening date, so an amount from a cancelled one
    // would move the balance off the stored 250.
    EXPECT_DOUBLE_EQ(LedgerReportHelper::getOpeningBalance(p, kCo, QStringLiteral("9999-12-31")), 250);
}

TEST_F(LedgerEngine, DateBoundsAndOpeningBalanceEachInOneStatement) {
    const QString p = QStringLiteral("PARTY");
    // The dates lie on and directly outside both ends of the year, to show that a statement takes
    // in its first and its last day.
    for (const char* date : {"2024-03-31", "2024-04-01", "2025-03-31", "2025-04-01"})
        books_->bill({.no = QString::fromUtf8(date), .date = QString::fromUtf8(date), .party = p,
                      .taxable = 100, .grand = 100});
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R"),
                     .date = QStringLiteral("2024-03-31"), .party = p, .total = 30});

    int statements = 0;
    // The hook is used here as a counter, run once for each SQL statement on this connection.
    db_->setFailureHook([&](const QString&) {
        ++statements;
        return QString();
    });
    const auto rows = lines(p);
    // Checked before anything else reads the database, as a further statement would raise the
    // count.
    EXPECT_EQ(statements, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front().entryDate, QStringLiteral("2024-04-01"));
    EXPECT_EQ(rows.back().entryDate, QStringLiteral("2025-03-31"));

    statements = 0;
    // 250 stored + 100 debit - 30 credit before the year; the line on the date itself is out.
    // The derivation is one statement; the read through the month totals gives the same.
    EXPECT_DOUBLE_EQ(
        LedgerReportHelper::derivedOpeningBalance(*db_, p, kCo, QStringLiteral("2024-04-01")), 320);
    // The count is checked before getOpeningBalance, which reads through the month totals and is
    // not held to one statement.
    EXPECT_EQ(statements, 1);
    EXPECT_DOUBLE_EQ(LedgerReportHelper::getOpeningBalance(p, kCo, QStringLiteral("2024-04-01")), 320);
    // An account with no ledger and no vouchers has an opening balance of zero, and its statement
    // is empty.
    EXPECT_DOUBLE_EQ(LedgerReportHelper::getOpeningBalance(QStringLiteral("NOBODY"), kCo,
                                                           QStringLiteral("9999-12-31")),
                     0);
    EXPECT_TRUE(lines(QStringLiteral("NOBODY")).empty());
    // The hook holds a reference to the local counter, so it has to come off the connection before
    // this function ends.
    db_->setFailureHook({});
}

TEST(LedgerEngineLookups, TypeLabelsRoutesAndSystemLedgers) {
    // The last entry is a type with no label of its own: it comes back unchanged as its label and
    // leads to the general reports route.
    const std::tuple<const char*, const char*, const char*> table[] = {
        {"SALE", "Sale", "/sales"},           {"PURCHASE", "Purchase", "/purchase"},
        {"CREDIT_NOTE", "Sale Ret.", "/credit-note"}, {"DEBIT_NOTE", "Purc. Ret.", "/debit-note"},
        {"RECEIPT", "Receipt", "/receipt"},   {"PAYMENT", "Payment", "/payment"},
        {"JOURNAL", "Journal", "/journal"},   {"CONTRA", "Contra", "/contra"},
        {"STOCK", "STOCK", "/reports"}};
    for (const auto& [code, label, route] : table) {
        EXPECT_EQ(LedgerReportHelper::typeLabel(QString::fromUtf8(code)), QString::fromUtf8(label));
        EXPECT_EQ(LedgerReportHelper::routeNameFor(QString::fromUtf8(code)), QString::fromUtf8(route));
    }
    EXPECT_TRUE(LedgerReportHelper::isSystemLedger(QStringLiteral("ACC_ROUND_OFF")));
    // Codes are matched by exact case, and the ACC_ prefix alone does not make a system ledger, as
    // ACC_CASH shows.
    EXPECT_FALSE(LedgerReportHelper::isSystemLedger(QStringLiteral("acc_round_off")));
    EXPECT_FALSE(LedgerReportHelper::isSystemLedger(QStringLiteral("ACC_CASH")));
}

// Both companies have an account PARTY with a sale on the same date, 100 in one and 40 in the
// other, so the amount tells whose books were read.
TEST_F(LedgerEngine, ReadsTheCompanyOfTheUnitOfWork) {
    books_->bill({.no = QStringLiteral("A1"), .date = QStringLiteral("2024-05-01"),
                  .party = QStringLiteral("PARTY"), .taxable = 100, .grand = 100});
    const QString other = QStringLiteral("OVCOMP002");
    // The coroutine uses references to locals of this function. That holds because waitFor does
    // not return until the work is done, and the lambda lives to the end of the same expression.
    const auto seen = QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
        other, [&](CompanyLease& lease) -> QCoro::Task<double> {
            Books theirs(*lease.database(), other);
            theirs.ledger(QStringLiteral("PARTY"), QStringLiteral("Other"),
                          QStringLiteral("GRP_SUNDRY_DEBTORS"));
            theirs.bill({.no = QStringLiteral("B1"), .date = QStringLiteral("2024-05-01"),
                         .party = QStringLiteral("PARTY"), .taxable = 40, .grand = 40});
            double total = 0;
            for (const LedgerRow& r : LedgerReportHelper::getLedgerEntries(
                     QStringLiteral("PARTY"), other, QStringLiteral("2024-04-01"),
                     QStringLiteral("2025-03-31")))
                total += r.debit;
            co_return total;
        }));
    EXPECT_DOUBLE_EQ(seen, 40);
    // After the unit of work, a plain read must be back on the company chosen in SetUp, with its
    // own 100.
    EXPECT_DOUBLE_EQ(lines(QStringLiteral("PARTY")).front().debit, 100);
}

TEST(LedgerIndexesOnOpen, NewAndUpgradedFilesGetEveryLedgerIndex) {
    DbTestEnv env;
    const QString upgraded = env.path(QStringLiteral("old.db"));
    {
        // The inner scope ends this raw connection before the same file is opened through
        // DatabaseHelper.
        SqliteDatabase raw(upgraded);
        buildOldSchema(raw, 20);
    }
    // The in-memory database starts out empty and the other has an old schema, so the creating and
    // the upgrading path are held to the same list of indexes.
    for (const QString& path : {QStringLiteral(":memory:"), upgraded}) {
        auto db = DatabaseHelper::instance().openDatabase(path);
        for (const QString& name : LedgerIndexes::names()) {
            // The query returns a row only when an index of that name exists, so a missing one
            // gives no value and fails with its name and file.
            EXPECT_TRUE(db->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' "
                                                  "AND name = ?"),
                                   {name}))
                << name.toStdString() << " in " << path.toStdString();
        }
    }
}

TEST(LedgerIndexesOnOpen, AnExistingFileSaysWhileItsBooksArePrepared) {
    DbTestEnv env;
    const QString path = env.path(QStringLiteral("old.db"));
    {
        SqliteDatabase raw(path);
        buildOldSchema(raw, 20);
    }
    std::vector<std::pair<int, int>> reports;
    // The handler is given the number of indexes built so far and the number that were missing at
    // the start.
    DatabaseHelper::instance().setPreparingBooksHandler(
        [&](const QString& file, int built, int missing) {
            EXPECT_EQ(file, path);
            reports.emplace_back(built, missing);
        });
    DatabaseHelper::instance().openDatabase(path)->close();
    const int missing = static_cast<int>(LedgerIndexes::names().size());
    // One report comes before the first index and one after each, so three missing indexes would
    // give four reports, from (0, 3) to (3, 3).
    ASSERT_EQ(reports.size(), static_cast<size_t>(missing) + 1);
    EXPECT_EQ(reports.front(), std::make_pair(0, missing));
    EXPECT_EQ(reports.back(), std::make_pair(missing, missing));
    // Once made, a later open has nothing to prepare; nor has a new file.
    reports.clear();
    DatabaseHelper::instance().openDatabase(path)->close();
    DatabaseHelper::instance().openDatabase(env.path(QStringLiteral("new.db")))->close();
    EXPECT_TRUE(reports.empty());
    // The handler refers to locals of this test but is kept by the shared DatabaseHelper, so a
    // later open would call it with dead references.
    DatabaseHelper::instance().setPreparingBooksHandler({});
}

namespace {

// The statement as the branches give it in one SQL statement, each label looked up per line:
// what getLedgerEntries returned before it named the ledgers from one read of the names and
// took the bills' charges off from one read of the charges.
std::vector<LedgerRow> branchStatement(SqliteDatabase& db, const QString& account,
                                       const QString& from, const QString& to) {
    QStringList selects;
    QVariantList args;
    for (const LedgerBranch& b : LedgerReportHelper::_branches(account, kCo)) {
        // The date condition is added with AND, so a branch's SQL has to end inside a WHERE clause
        // already.
        selects << b.sql + QStringLiteral(" AND ") + b.dateCol + QStringLiteral(" BETWEEN ? AND ?");
        // The values must follow the question marks from left to right: a branch's own arguments,
        // then its two dates, before those of the next branch.
        args << b.args << from << to;
    }
    // UNION ALL keeps equal lines, such as two like amounts in one journal, which a plain UNION
    // would merge into one.
    SqlStatement st(db, selects.join(QStringLiteral(" UNION ALL ")) +
                            QStringLiteral(" ORDER BY entry_date ASC, src_id ASC"));
    st.bindAll(args);
    std::vector<LedgerRow> rows;
    while (st.step())
        rows.emplace_back(st.text(0), st.text(1), st.int64(2), st.text(3), st.text(4), st.text(5),
                          st.real(6), st.real(7));
    return rows;
}

}  // namespace

// Runs the same vouchers through the quick statement and the slow SQL and demands equal lines. The
// vouchers are picked for the places where the two could part: missing names, repeated charges,
// cancelled bills and several lines on one date.
TEST_F(LedgerEngine, TheStatementEqualsTheBranchesLookedUpLineByLine) {
    const auto q = [](const char* t) { return QString::fromUtf8(t); };
    books_->ledger(q("FREIGHT"), q("Freight Outward"), q("GRP_INDIRECT_EXPENSES"));
    // A charge of a ledger that is not there, a party without a ledger, a bank without one.
    const std::vector<std::pair<QString, double>> charges{
        {q("FREIGHT"), 100.1}, {q("GHOST"), -20.7}, {q("FREIGHT"), 0.3}, {q("FREIGHT"), 0}};
    // FREIGHT is charged three times, once with zero, and GHOST has no ledger. Sales should get
    // 1000.55 - (100.1 - 20.7 + 0.3) = 920.85, a sum of fractions whose last bits depend on the
    // order of adding.
    books_->bill({.no = q("S1"), .date = q("2024-04-01"), .party = q("PARTY"), .taxable = 1000.55,
                  .cgst = 36.05, .sgst = 36.05, .roundOff = 0.4, .grand = 1153.15,
                  .charges = charges});
    books_->bill({.no = q("S2"), .date = q("2024-06-30"), .party = q("NOLEDGER"), .taxable = 500,
                  .igst = 90, .roundOff = -0.3, .grand = 589.7});
    books_->bill({.type = q("PURCHASE"), .no = q("B1"), .date = q("2024-06-30"), .party = q("PARTY"),
                  .taxable = 777.77, .cgst = 7, .sgst = 7, .grand = 801.87,
                  .charges = {{q("FREIGHT"), 10.1}, {q("FREIGHT"), 2.2}, {q("GHOST"), 5.5}}});
    books_->bill({.type = q("CREDIT_NOTE"), .no = q("CN1"), .date = q("2024-07-01"),
                  .party = q("PARTY"), .taxable = 100, .cgst = 9, .sgst = 9, .roundOff = 0.3,
                  .grand = 118.3, .charges = {{q("FREIGHT"), 3}}});
    books_->bill({.type = q("DEBIT_NOTE"), .no = q("DN1"), .date = q("2024-07-02"),
                  .party = q("PARTY"), .taxable = 50, .igst = 9, .grand = 59});
    books_->bill({.no = q("SX"), .date = q("2024-07-03"), .party = q("PARTY"), .taxable = 10,
                  .grand = 10, .charges = {{q("FREIGHT"), 1}}, .cancelled = true});
    // Dated one day after the year, so it must be missing from both periods below.
    books_->bill({.no = q("S3"), .date = q("2025-04-01"), .party = q("PARTY"), .taxable = 10,
                  .grand = 10, .charges = {{q("FREIGHT"), 1}}});
    books_->payment({.no = q("P1"), .date = q("2024-08-01"), .party = q("PARTY"),
                     .bank = q("BANK1"), .total = 10000,
                     .extras = {{q("FREIGHT"), 500, q("MAIN")}, {q("GHOST"), 100, q("BANK")}}});
    books_->payment({.type = q("RECEIPT"), .no = q("R1"), .date = q("2024-08-01"),
                     .party = q("NOLEDGER"), .bank = q("NOBANK"), .total = 2500,
                     .extras = {{q("FREIGHT"), 25, q("BANK")}}});
    books_->contra(q("C1"), q("2024-09-01"), q("BANK1"), q("ACC_CASH"), 700);
    books_->contra(q("C2"), q("2024-09-02"), q("NOBANK"), q("BANK1"), 70);
    books_->journal({.no = q("J1"), .date = q("2024-10-01"),
                     .lines = {{q("PARTY"), q("DEBIT"), 1000}, {q("PARTY"), q("DEBIT"), 500},
                               {q("FREIGHT"), q("CREDIT"), 1500}}});
    // Posts a journal to two accounts that bills also post to, so lines from both sources have to
    // be merged by date in one statement.
    books_->journal({.no = q("J2"), .date = q("2024-10-01"), .narration = q("Round off fixed"),
                     .lines = {{q("ACC_ROUND_OFF"), q("DEBIT"), 0.1}, {q("ACC_SALES_LOCAL"),
                                                                         q("CREDIT"), 0.1}}});

    // Accounts that exist only as a code in a voucher are read too, and NOBODY, which no voucher
    // names, has to be empty in both results.
    QStringList accounts = LedgerReportHelper::systemLedgerCodes();
    accounts << q("PARTY") << q("NOLEDGER") << q("BANK1") << q("NOBANK") << q("ACC_CASH")
             << q("FREIGHT") << q("GHOST") << q("NOBODY");
    size_t seen = 0;
    for (const QString& account : accounts) {
        // The second period is a single day that holds a sale and a purchase, so both bounds fall
        // on the same date.
        for (const auto& [from, to] : {std::pair{q("2024-04-01"), q("2025-03-31")},
                                       std::pair{q("2024-06-30"), q("2024-06-30")}}) {
            const auto expected = branchStatement(*db_, account, from, to);
            const auto got = LedgerReportHelper::getLedgerEntries(*db_, account, kCo, from, to);
            // The sizes have to agree before the loop uses one index for both lists.
            ASSERT_EQ(got.size(), expected.size()) << account.toStdString();
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(account.toStdString() + " line " + std::to_string(i));
                EXPECT_EQ(got[i].entryDate, expected[i].entryDate);
                EXPECT_EQ(got[i].srcTable, expected[i].srcTable);
                EXPECT_EQ(got[i].srcId, expected[i].srcId);
                EXPECT_EQ(got[i].vType, expected[i].vType);
                EXPECT_EQ(got[i].voucherNo, expected[i].voucherNo);
                EXPECT_EQ(got[i].otherLabel, expected[i].otherLabel);
                // Plain equality is meant here: EXPECT_DOUBLE_EQ would let through the small
                // differences that adding charges in another order leaves.
                EXPECT_EQ(got[i].debit, expected[i].debit);  // to the last bit
                EXPECT_EQ(got[i].credit, expected[i].credit);
                EXPECT_FALSE(got[i].groupKey.has_value());
            }
            seen += got.size();
        }
    }
    // Guards against a pass in which both reads came back empty and nothing was compared.
    EXPECT_GT(seen, 40u);
    // The labels that need a ledger: the party's name, or nothing without its ledger.
    const auto sales = LedgerReportHelper::getLedgerEntries(*db_, q("ACC_SALES_LOCAL"), kCo,
                                                            q("2024-04-01"), q("2025-03-31"));
    ASSERT_GE(sales.size(), 2u);
    EXPECT_EQ(sales[0].otherLabel, q("Ravi Traders"));
    EXPECT_EQ(sales[1].otherLabel, QString()) << "a party without a ledger";
}

// The voucher numbers of a statement's lines share blocks of memory: each line's number reads
// as it was stored, ASCII or not, over many blocks, and a number changed on one line leaves the
// lines beside it as they were, whether the rest of its block is still held or not.
TEST_F(LedgerEngine, EachLineKeepsTheVoucherNumberItWasStoredWith) {
    const auto q = [](const char* t) { return QString::fromUtf8(t); };
    // Covers a non-ASCII script, an empty number, a 300-character one, and one with a tab and
    // quotes. The 700 plain ones after them bring the total to 705.
    QStringList numbers{q("बिक्री/१"), q(""), QString(300, u'7'), q("S/24-25/Ā"), q("S 1\t\"x\"")};
    for (int i = 0; i < 700; ++i) numbers << QStringLiteral("INV/2024-25/%1").arg(i);
    for (const QString& no : numbers)
        books_->bill(
            {.no = no, .date = q("2024-05-02"), .party = q("PARTY"), .taxable = 10, .grand = 10});
    // The bills share one date, so the lines come in the order of their ids, the order of posting,
    // and line i can be checked against numbers[i].
    auto rows = lines(q("PARTY"));
    ASSERT_EQ(rows.size(), size_t(numbers.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString& got = rows[i].voucherNo;
        EXPECT_EQ(got, numbers[qsizetype(i)]) << i;
        // A QString's utf16() must end in a zero character, even where its text is followed in
        // memory by another number.
        EXPECT_EQ(got.utf16()[got.size()], 0) << i;
    }
    rows[10].voucherNo += q("-A");
    rows[12].voucherNo.prepend(q("X"));
    EXPECT_EQ(rows[9].voucherNo, numbers[9]);
    EXPECT_EQ(rows[11].voucherNo, numbers[11]);
    EXPECT_EQ(rows[13].voucherNo, numbers[13]);
    // One number left holding its block, written to in place.
    QString alone = rows[20].voucherNo;
    // Dropping the rows leaves alone as the last holder of its text, the case in which a string
    // may be changed in place instead of being copied first.
    rows.clear();
    alone += q("-B");
    alone.prepend(q("Y"));
    // Entry 20 is the plain number ending in 15, after the five special ones, so the result reads
    // YINV/2024-25/15-B.
    EXPECT_EQ(alone, q("Y") + numbers[20] + q("-B"));
}

/*
 * Checks how a party's bills, opening balances, journal bills and on-account amounts are listed,
 * what is still due on each, and how a sum is spread over them in list order. Database tests write
 * vouchers through Books, with clearance rows and TDS journals that point at them by id, then read
 * the result through VoucherDbHelper as maps or BillWiseItem values, or through a BillWiseList.
 * Later tests hold these readings against one another, for one party and for a group, and check
 * that the open-items queries go through indexes. The FIFO test works on hand-made maps alone.
 */
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <random>
#include <tuple>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/vouchers/bills/bill_wise_list.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
const QString kCustomer = QStringLiteral("CUST");
const QString kSupplier = QStringLiteral("SUPP");

// A company with one debtor and one creditor, and helpers to write vouchers and read item maps.
// Tests that need a clean slate for each case add further parties instead of clearing the books.
class BillWise : public ::testing::Test {
  protected:
    // The company is selected before its database is fetched, and both ledgers exist before any
    // voucher names them.
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(kCustomer, QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
        books_->ledger(kSupplier, QStringLiteral("Supplier"),
                       QStringLiteral("GRP_SUNDRY_CREDITORS"));
    }
    // Writes a receipt or a payment and returns its id. The voucher alone settles no bill: that
    // takes a clearance row carrying this id, which the tests add through books_->clearance.
    qint64 voucher(const QString& type, const QString& no, const QString& date,
                   const QString& party, double total, bool cancelled = false) {
        return books_->payment({.type = type,
                                .no = no,
                                .date = date,
                                .party = party,
                                .total = total,
                                .cancelled = cancelled});
    }
    // A missing key reads as 0, so an expected 0 does not prove that the key is there.
    static double num(const QVariantMap& row, const char* key) {
        return row.value(QString::fromUtf8(key)).toDouble();
    }
    static QString text(const QVariantMap& row, const char* key) {
        return row.value(QString::fromUtf8(key)).toString();
    }

    // Members are destroyed in reverse order, so the environment outlasts the database handle and
    // the books written through it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

// The two keys are all that the allocation tests supply: the side, and the amount due in rupees.
QVariantMap open(const char* drCr, double due) {
    return {{QStringLiteral("dr_cr"), QString::fromUtf8(drCr)},
            {QStringLiteral("balance_due"), due}};
}

}  // namespace

TEST_F(BillWise, ClearancesCountUpToTheAsOnDateAndOverClearedBillsCloseAtZero) {
    const qint64 sale = books_->bill({.no = QStringLiteral("S1"),
                                      .date = QStringLiteral("2024-05-01"),
                                      .party = kCustomer,
                                      .taxable = 1000,
                                      .grand = 1000});
    const QString against = QStringLiteral("against_invoice_id");
    const QString receipt = QStringLiteral("RECEIPT");
    const QString kind = QStringLiteral("AGAINST_BILL");
    // Lies before the as-on date of 1 July used below, so it counts there, while the one of 1
    // August does not.
    books_->clearance(
        voucher(receipt, QStringLiteral("R1"), QStringLiteral("2024-06-01"), kCustomer, 300), kind,
        against, sale, 300);
    books_->clearance(
        voucher(receipt, QStringLiteral("R2"), QStringLiteral("2024-08-01"), kCustomer, 300), kind,
        against, sale, 300);
    // A cancelled receipt clears nothing.
    books_->clearance(
        voucher(receipt, QStringLiteral("R3"), QStringLiteral("2024-06-02"), kCustomer, 900, true),
        kind, against, sale, 900);

    // As on 1 July just R1 has cleared anything: 1,000 - 300 = 700.
    const auto asOn =
        VoucherDbHelper::getBillWiseItems(kCustomer, kCo, receipt, QStringLiteral("2024-07-01"));
    ASSERT_EQ(asOn.size(), 1u);
    EXPECT_EQ(text(asOn[0], "source"), QStringLiteral("invoice"));
    EXPECT_EQ(text(asOn[0], "dr_cr"), QStringLiteral("DR"));
    EXPECT_EQ(asOn[0].value(QStringLiteral("sign")).toInt(), 1);
    EXPECT_DOUBLE_EQ(num(asOn[0], "adjusted"), 300);
    EXPECT_DOUBLE_EQ(num(asOn[0], "balance_due"), 700);
    // Without a date both live receipts count: 1,000 - 300 - 300 = 400.
    EXPECT_DOUBLE_EQ(
        num(VoucherDbHelper::getBillWiseItems(kCustomer, kCo, receipt).front(), "balance_due"),
        400);

    // Brings the clearances to 300 + 300 + 500 = 1,100 against a bill of 1,000. The balance stops
    // at 0 instead of going to -100, and the bill leaves the open items.
    books_->clearance(
        voucher(receipt, QStringLiteral("R4"), QStringLiteral("2024-09-01"), kCustomer, 500), kind,
        against, sale, 500);
    EXPECT_DOUBLE_EQ(
        num(VoucherDbHelper::getBillWiseItems(kCustomer, kCo, receipt).front(), "balance_due"), 0);
    EXPECT_TRUE(VoucherDbHelper::getOpenItemsForParty(kCustomer, kCo, receipt).empty());
}

TEST_F(BillWise, SupplierItemsOfEveryKindWithTheirSidesAndTds) {
    // The id is kept because the TDS journal below links to it; the link, not the date or number,
    // takes the 50 off this bill.
    const qint64 purchase = books_->bill({.type = QStringLiteral("PURCHASE"),
                                          .no = QStringLiteral("B7"),
                                          .date = QStringLiteral("2024-05-10"),
                                          .party = kSupplier,
                                          .taxable = 5000,
                                          .grand = 5000});
    books_->bill({.type = QStringLiteral("DEBIT_NOTE"),
                  .no = QStringLiteral("DN1"),
                  .date = QStringLiteral("2024-05-20"),
                  .party = kSupplier,
                  .taxable = 400,
                  .grand = 400});
    books_->journal({.no = QStringLiteral("TDS1"),
                     .date = QStringLiteral("2024-05-11"),
                     .lines = {{kSupplier, QStringLiteral("DEBIT"), 50},
                               {QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), 50}},
                     .tdsAgainstInvoice = purchase});
    // Two credit lines to the same supplier make one item of 1,000 + 200 = 1,200, named after the
    // party bill number and not the journal's own number.
    const qint64 bill = books_->journal(
        {.no = QStringLiteral("JB1"),
         .date = QStringLiteral("2024-06-01"),
         .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 1200},
                   {kSupplier, QStringLiteral("CREDIT"), 1000},
                   {kSupplier, QStringLiteral("CREDIT"), 200}},
         .partyBillNo = QStringLiteral("RENT-06")});
    // Linked to the journal bill through tdsAgainstJournal, this leaves 1,200 - 120 = 1,080 due.
    books_->journal({.no = QStringLiteral("TDS2"),
                     .date = QStringLiteral("2024-06-01"),
                     .lines = {{kSupplier, QStringLiteral("DEBIT"), 120}},
                     .tdsAgainstJournal = bill});
    // Without a party bill number a journal is no bill.
    books_->journal({.no = QStringLiteral("J9"),
                     .date = QStringLiteral("2024-06-02"),
                     .lines = {{kSupplier, QStringLiteral("CREDIT"), 75}}});
    // Stored without a reference, the bill is listed under the text Opening Balance.
    books_->openingBill(kSupplier, QString(), QStringLiteral("2024-03-15"), 800,
                        QStringLiteral("CR"));

    const auto items = VoucherDbHelper::getBillWiseItems(kSupplier, kCo, QStringLiteral("PAYMENT"));
    // Four and not more: the TDS journals and J9 are no items of their own.
    ASSERT_EQ(items.size(), 4u);
    // source, ref_no, dr_cr, sign, original, tds, balance_due; by ref_date
    const std::tuple<const char*, const char*, const char*, int, double, double, double>
        expected[] = {{"opening_balance", "Opening Balance", "CR", 1, 800, 0, 800},
                      {"invoice", "B7", "DR", 1, 5000, 50, 4950},
                      {"invoice", "DN1", "CR", -1, 400, 0, 400},
                      {"journal", "RENT-06", "DR", 1, 1200, 120, 1080}};
    // The sign tells how an item bears on the payment: the debit note counts against the rest, so
    // the net due is 800 + 4,950 - 400 + 1,080 = 6,430.
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& [source, refNo, drCr, sign, original, tds, due] = expected[i];
        EXPECT_EQ(text(items[i], "source"), QString::fromUtf8(source)) << i;
        EXPECT_EQ(text(items[i], "ref_no"), QString::fromUtf8(refNo)) << i;
        EXPECT_EQ(text(items[i], "dr_cr"), QString::fromUtf8(drCr)) << i;
        EXPECT_EQ(items[i].value(QStringLiteral("sign")).toInt(), sign) << i;
        EXPECT_DOUBLE_EQ(num(items[i], "original"), original) << i;
        EXPECT_DOUBLE_EQ(num(items[i], "tds"), tds) << i;
        EXPECT_DOUBLE_EQ(num(items[i], "balance_due"), due) << i;
    }
    // A journal bill is never offered to a receipt; the opening bill is, with its own sign.
    const auto receipt =
        VoucherDbHelper::getBillWiseItems(kSupplier, kCo, QStringLiteral("RECEIPT"));
    // The purchase and the debit note are not offered to a receipt either. The opening bill is
    // owed to the supplier, which runs against money coming in, hence -1.
    ASSERT_EQ(receipt.size(), 1u);
    EXPECT_EQ(receipt[0].value(QStringLiteral("sign")).toInt(), -1);
}

TEST_F(BillWise, OpenItemsOnThePaymentSideReadStoredSidesTheOtherWayRound) {
    // A bill owed to the supplier, and an advance whose side was never stored ("DR").
    books_->openingBill(kSupplier, QStringLiteral("OB-1"), QStringLiteral("2024-03-20"), 1000,
                        QStringLiteral("CR"));
    books_->openingBill(kSupplier, QStringLiteral("ADV-0"), QStringLiteral("2024-03-25"), 150,
                        QStringLiteral(""));
    // Dated before both opening bills, so it comes first in the list, which is ordered by date.
    const qint64 earlier = voucher(QStringLiteral("PAYMENT"), QStringLiteral("P1"),
                                   QStringLiteral("2024-03-10"), kSupplier, 200);
    // An on-account entry has no target, so the column is empty and the id 0; it carries its own
    // side, reference and date instead.
    books_->clearance(earlier, QStringLiteral("ON_ACCOUNT"), QString(), 0, 200,
                      QStringLiteral("DR"), QStringLiteral("P1"), QStringLiteral("2024-03-10"));

    const auto items =
        VoucherDbHelper::getOpenItemsForParty(kSupplier, kCo, QStringLiteral("PAYMENT"));
    // On the payment side a DR item is one to be paid and a CR item is an offset. The stored CR of
    // OB-1 therefore reads DR, and the stored DR of the earlier payment reads CR.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(text(items[0], "source"), QStringLiteral("clearance"));
    EXPECT_EQ(text(items[0], "dr_cr"), QStringLiteral("CR"));
    EXPECT_EQ(text(items[1], "ref_no"), QStringLiteral("OB-1"));
    EXPECT_EQ(text(items[1], "dr_cr"), QStringLiteral("DR"));
    EXPECT_EQ(text(items[2], "dr_cr"), QStringLiteral("CR"));
    // The bill-wise list keeps what is stored.
    const auto stored =
        VoucherDbHelper::getBillWiseItems(kSupplier, kCo, QStringLiteral("PAYMENT"));
    // Here OB-1 keeps its CR, and the blank side of ADV-0 reads as DR. Code that mixes the two
    // lists has to allow for this difference on the payment side.
    EXPECT_EQ(text(stored[0], "dr_cr"), QStringLiteral("CR"));
    EXPECT_EQ(text(stored[1], "dr_cr"), QStringLiteral("DR"));

    // Paying 1,000: the earlier payment and the advance offset, so the bill is settled in full.
    const auto fifo = VoucherDbHelper::suggestFifoAllocation(items, 1000);
    // A CR item adds to what can be spent. 1,000 + 200 = 1,200 pays the bill of 1,000 and leaves
    // 200, which the advance of 150 raises to 350 with no bill left to take it.
    ASSERT_EQ(fifo.size(), 3u);
    EXPECT_DOUBLE_EQ(num(fifo[0], "allocated"), 200);
    EXPECT_DOUBLE_EQ(num(fifo[1], "allocated"), 1000);
    EXPECT_DOUBLE_EQ(num(fifo[2], "allocated"), 150);

    // A receipt keeps the stored sides.
    books_->openingBill(kCustomer, QStringLiteral("OB-C"), QStringLiteral("2024-03-01"), 300,
                        QStringLiteral("DR"));
    const qint64 advance = voucher(QStringLiteral("RECEIPT"), QStringLiteral("R1"),
                                   QStringLiteral("2024-04-02"), kCustomer, 90);
    books_->clearance(advance, QStringLiteral("ON_ACCOUNT"), QString(), 0, 90, QStringLiteral("CR"),
                      QStringLiteral("R1"), QStringLiteral("2024-04-02"));
    const auto receipt =
        VoucherDbHelper::getOpenItemsForParty(kCustomer, kCo, QStringLiteral("RECEIPT"));
    ASSERT_EQ(receipt.size(), 2u);
    // The customer's bill is already DR, the side that a receipt settles, so nothing is turned
    // round, and the advance stays a CR offset.
    EXPECT_EQ(text(receipt[0], "dr_cr"), QStringLiteral("DR"));
    EXPECT_EQ(text(receipt[1], "dr_cr"), QStringLiteral("CR"));
}

TEST_F(BillWise, OnAccountAmountsStayOpenAboveOnePaisa) {
    struct Case {
        double used;
        bool open;
    };
    int n = 0;
    for (const Case c : {Case{499.995, false}, Case{499.98, true}}) {
        // A party for each case, so the entries of the first cannot show up in the list of the
        // second.
        const QString party = QStringLiteral("C") + QString::number(++n);
        books_->ledger(party, party, QStringLiteral("GRP_SUNDRY_DEBTORS"));
        const qint64 first = voucher(QStringLiteral("RECEIPT"), party + QStringLiteral("-1"),
                                     QStringLiteral("2024-04-05"), party, 500);
        // The returned id is that of the clearance row, not of the voucher; the second receipt
        // uses it to draw on this amount.
        const qint64 ref = books_->clearance(first, QStringLiteral("ON_ACCOUNT"), QString(), 0, 500,
                                             QStringLiteral("CR"), QStringLiteral("R"),
                                             QStringLiteral("2024-04-05"));
        // Uses up part of the first receipt through against_clearance_id. 500 - 499.995 leaves no
        // more than a paisa, so nothing is open; 500 - 499.98 leaves 0.02, which is.
        books_->clearance(voucher(QStringLiteral("RECEIPT"), party + QStringLiteral("-2"),
                                  QStringLiteral("2024-04-06"), party, c.used),
                          QStringLiteral("AGAINST_REF"), QStringLiteral("against_clearance_id"),
                          ref, c.used);
        const auto items =
            VoucherDbHelper::getOpenItemsForParty(party, kCo, QStringLiteral("RECEIPT"));
        ASSERT_EQ(items.size(), c.open ? 1u : 0u) << c.used;
        if (c.open) {
            // Near rather than equal, since 500 - 499.98 in doubles need not be exactly 0.02.
            EXPECT_NEAR(num(items[0], "balance_due"), 0.02, 1e-9);
        }
    }
}

// Walks the items in order with 1,000 in hand: 600 goes to the first, leaving 400; the CR item is
// taken whole and raises that to 500; the last gets those 500 of its 600.
TEST(FifoAllocation, TakesOffsetsWholeAndStopsWhenNothingIsLeft) {
    const std::vector<QVariantMap> items = {open("DR", 600), open("CR", 100), open("DR", 600)};
    const auto all = VoucherDbHelper::suggestFifoAllocation(items, 1000);
    ASSERT_EQ(all.size(), 3u);
    const double expected[] = {600, 100, 500};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(all[i].value(QStringLiteral("allocated")).toDouble(), expected[i]);
        EXPECT_TRUE(all[i].value(QStringLiteral("selected")).toBool());
    }
    // One paisa is too little to start on, just as it is too little to keep an item open.
    EXPECT_TRUE(VoucherDbHelper::suggestFifoAllocation(items, 0.01).empty());
    // The first item takes the whole 500, and the walk stops there: the CR item behind it is not
    // picked up, although it would bring in another 100.
    EXPECT_EQ(VoucherDbHelper::suggestFifoAllocation(items, 500).size(), 1u);
}

namespace {

// Every statement prepared on the database while `work` runs, as its SQL text.
QStringList statementsOf(SqliteDatabase& db, const std::function<void()>& work) {
    QStringList seen;
    // SQLite calls back as a statement starts to run. The callback is a plain C function pointer,
    // so the lambda captures nothing and gets the list through the context argument.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) {
            auto* list = static_cast<QStringList*>(ctx);
            // The text keeps its placeholders instead of the bound values, so it can be put behind
            // EXPLAIN QUERY PLAN as it is.
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            // A statement run again, say for the other side, is kept once, so its plan is checked
            // once.
            if (!list->contains(sql)) list->append(sql);
            return 0;
        },
        &seen);
    work();
    // The hook holds the address of the local list, so it has to come off before the function
    // returns.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return seen;
}

}  // namespace

// A party's open items read its own bills' clearances and TDS journals through their indexes:
// no plan step reads every clearance, voucher, journal or opening bill of the company, and
// nothing is totalled company-wide into a temporary table first.
TEST_F(BillWise, OpenItemsReadThroughTheIndexesOfTheParty) {
    const qint64 sale = books_->bill({.no = QStringLiteral("S1"),
                                      .date = QStringLiteral("2024-05-01"),
                                      .party = kCustomer,
                                      .taxable = 1000,
                                      .grand = 1000});
    // Gives the customer a bill with a clearance, so that the open-items queries have rows of both
    // kinds to read.
    books_->clearance(voucher(QStringLiteral("RECEIPT"), QStringLiteral("R1"),
                              QStringLiteral("2024-06-01"), kCustomer, 300),
                      QStringLiteral("AGAINST_BILL"), QStringLiteral("against_invoice_id"), sale,
                      300);
    // Both sides are read because the payment side and the receipt side may run different
    // statements.
    const QStringList statements = statementsOf(*db_, [&] {
        for (const QString& side : {QStringLiteral("PAYMENT"), QStringLiteral("RECEIPT")})
            VoucherDbHelper::getOpenItemsForParty(kCustomer, kCo, side);
    });
    // Without this floor the loop below could pass by having few plans or none to look at.
    ASSERT_GE(statements.size(), 4);
    // Plan steps name a table by its alias, so both the aliases and the full names are listed. A
    // walk through a whole index also begins with SCAN and is caught too. A table read under a new
    // alias has to be added here.
    const QRegularExpression wholeTable(QStringLiteral(
        "^SCAN "
        "(pc|c|v|pv|payment_clearance_entries|jm|journal_master|ob|opening_balance_bills)\\b"));
    const QRegularExpression clearances(QStringLiteral("^SEARCH (pc|c) "));
    // A clearance looked up by any other index, say one on the company, counts as a failure.
    const QRegularExpression billIndex(
        QStringLiteral("USING (COVERING )?INDEX idx_(clearance_|billwise_clearance)"));
    const QRegularExpression journals(QStringLiteral("^SEARCH (jm|journal_master) "));
    // Matches a step whose whole condition is the company: one ending in (company_id=?) fails,
    // while one that also gives the party or another column passes.
    const QRegularExpression companyWide(QStringLiteral("\\(company_id=\\?\\)$"));
    for (const QString& sql : statements) {
        // EXPLAIN QUERY PLAN describes the statement without running it, so the placeholders can
        // stay unbound.
        for (const QVariantMap& step : db_->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
            const QString detail = step.value(QStringLiteral("detail")).toString();
            const std::string where = detail.toStdString() + "\nin " + sql.toStdString();
            EXPECT_FALSE(wholeTable.match(detail).hasMatch()) << where;
            EXPECT_FALSE(companyWide.match(detail).hasMatch()) << where;
            // MATERIALIZE marks a subquery written to a temporary table first, AUTOMATIC an index
            // that SQLite builds for the one query because it has no better one.
            EXPECT_FALSE(detail.startsWith(QStringLiteral("MATERIALIZE")) ||
                         detail.contains(QStringLiteral("AUTOMATIC")))
                << where;
            if (clearances.match(detail).hasMatch()) {
                EXPECT_TRUE(billIndex.match(detail).hasMatch()) << where;
            }
            // A bill's TDS journals by its link, not by the company's journals of a period.
            if (journals.match(detail).hasMatch()) {
                // Three ways in are accepted: the two kinds of index on the TDS link, or one
                // journal fetched by its id.
                EXPECT_TRUE(detail.contains(QStringLiteral("USING INDEX idx_journal_tds_")) ||
                            detail.contains(QStringLiteral("INDEX idx_billwise_tds_invoice")) ||
                            detail.contains(QStringLiteral("USING INTEGER PRIMARY KEY")))
                    << where;
            }
        }
    }
}

// Balances are whole paise of the rounded amounts; an item is open when more than one paisa
// is due. Raw sums of doubles sit a hair off the paisa (100.11 - 100.10, a thousand of 0.10).
TEST_F(BillWise, BalancesAndOpenItemsReadWholePaise) {
    // A bill of grand is cleared times over by each; adjusted and due are the rupee figures
    // expected, and open tells whether the item stays in the open list.
    struct Case {
        double grand;
        double each;
        int times;
        double adjusted;
        double due;
        bool open;
    } cases[] = {
        {100.005, 100, 1, 100, 0.01, false},  // 0.005 is one paisa, not open
        {100.01, 100, 1, 100, 0.01, false},   // one paisa
        {100.015, 100, 1, 100, 0.02, true},   // two paise
        {100.11, 100.10, 1, 100.10, 0.01, false},
        {100, 0.10, 1000, 100, 0, false},  // exactly 100.00 cleared
        {100.5, 0.10, 1000, 100, 0.5, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString party = QStringLiteral("P") + QString::number(++n);
        SCOPED_TRACE(party.toStdString());
        books_->ledger(party, party, QStringLiteral("GRP_SUNDRY_DEBTORS"));
        const qint64 sale = books_->bill({.no = party,
                                          .date = QStringLiteral("2024-05-01"),
                                          .party = party,
                                          .taxable = c.grand,
                                          .grand = c.grand});
        const qint64 receipt = voucher(QStringLiteral("RECEIPT"), party + QStringLiteral("-R"),
                                       QStringLiteral("2024-06-01"), party, c.each * c.times);
        // Separate rows on one receipt. Adding 0.10 a thousand times in doubles does not give
        // exactly 100, whereas 1,000 x 10 paise does.
        for (int i = 0; i < c.times; ++i)
            books_->clearance(receipt, QStringLiteral("AGAINST_BILL"),
                              QStringLiteral("against_invoice_id"), sale, c.each);
        const auto items = VoucherDbHelper::getBillWiseItems(party, kCo, QStringLiteral("RECEIPT"));
        ASSERT_EQ(items.size(), 1u);
        // Exact equality on purpose: the figures have to be whole paise turned into rupees, and a
        // tolerant comparison would hide a raw sum.
        EXPECT_EQ(num(items[0], "adjusted"), c.adjusted);
        EXPECT_EQ(num(items[0], "balance_due"), c.due);
        // Inside the loop this name hides the open() helper; the calls after the loop reach the
        // helper again.
        const auto open =
            VoucherDbHelper::getOpenItemsForParty(party, kCo, QStringLiteral("RECEIPT"));
        ASSERT_EQ(open.size(), c.open ? 1u : 0u);
        if (c.open) {
            EXPECT_EQ(num(open[0], "balance_due"), c.due);
        }
    }
    // Allocations are whole paise too: what is left after 100.11 - 100.10 is one paisa.
    const auto fifo =
        VoucherDbHelper::suggestFifoAllocation({open("DR", 100.10), open("DR", 5)}, 100.11);
    // 10,011 - 10,010 leaves 1 paisa, too little to begin on the item of 5, so it is not listed at
    // all.
    ASSERT_EQ(fifo.size(), 1u);
    EXPECT_EQ(fifo[0].value(QStringLiteral("allocated")).toDouble(), 100.10);
}

// A cancelled TDS journal takes nothing off a bill or a journal bill.
TEST_F(BillWise, CancelledTdsJournalsTakeNothing) {
    const qint64 purchase = books_->bill({.type = QStringLiteral("PURCHASE"),
                                          .no = QStringLiteral("P1"),
                                          .date = QStringLiteral("2024-05-01"),
                                          .party = kSupplier,
                                          .taxable = 500,
                                          .grand = 500});
    const qint64 journalBill = books_->journal(
        {.no = QStringLiteral("JB1"),
         .date = QStringLiteral("2024-05-02"),
         .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 300},
                   {kSupplier, QStringLiteral("CREDIT"), 300}},
         .partyBillNo = QStringLiteral("JB")});
    // Each bill gets a cancelled journal of 40 and a live one of 5, so a reading that overlooks
    // the flag shows 45. The amount is also part of the number, which keeps the journals' numbers
    // apart.
    for (const bool cancelled : {true, false}) {
        const double amount = cancelled ? 40 : 5;
        books_->journal(
            {.no = QStringLiteral("T1-") + QString::number(amount),
             .date = QStringLiteral("2024-05-03"),
             .lines = {{kSupplier, QStringLiteral("DEBIT"), amount},
                       {QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), amount}},
             .cancelled = cancelled,
             .tdsAgainstInvoice = purchase});
        books_->journal(
            {.no = QStringLiteral("T2-") + QString::number(amount),
             .date = QStringLiteral("2024-05-03"),
             .lines = {{kSupplier, QStringLiteral("DEBIT"), amount},
                       {QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), amount}},
             .cancelled = cancelled,
             .tdsAgainstJournal = journalBill});
    }
    const auto items = VoucherDbHelper::getBillWiseItems(kSupplier, kCo, QStringLiteral("PAYMENT"));
    // The TDS journals debit the supplier but carry no party bill number, so they are no items of
    // their own.
    ASSERT_EQ(items.size(), 2u);
    for (const QVariantMap& item : items) {
        EXPECT_EQ(num(item, "tds"), 5.0) << text(item, "ref_no").toStdString();
        // 500 - 5 = 495 for the purchase and 300 - 5 = 295 for the journal bill.
        EXPECT_EQ(num(item, "balance_due"), num(item, "original") - 5.0);
    }
}

// A group's items, read at once (its clearances and TDS journals summed in one pass each), are
// item for item those of each party read alone, party by party in the order of their codes:
// a bill cleared by several receipts, a cancelled receipt and one after the date, receipts of
// another party clearing a party's bills (one cancelled), TDS journals
// of a bill (one cancelled, one after the date, one debiting another party), a credit note, an
// opening bill cleared in part, a journal bill with its own clearance and TDS.
TEST_F(BillWise, AGroupReadAtOnceGivesEachPartysOwnItems) {
    // Sorts before CUST although its ledger is added later, so the order of codes differs from the
    // order of entry.
    const QString other = QStringLiteral("ACUST");
    books_->ledger(other, QStringLiteral("Another"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    const auto sale = [&](const char* no, const char* date, const QString& party, double amount,
                          const char* type = "SALE") {
        return books_->bill({.type = QString::fromUtf8(type),
                             .no = QString::fromUtf8(no),
                             .date = QString::fromUtf8(date),
                             .party = party,
                             .taxable = amount,
                             .grand = amount});
    };
    const auto clear = [&](qint64 voucherId, const char* column, qint64 target, double amount) {
        books_->clearance(voucherId, QStringLiteral("AGAINST_BILL"), QString::fromUtf8(column),
                          target, amount);
    };
    const auto tds = [&](const char* no, const char* date, const QString& party, double amount,
                         qint64 bill, bool cancelled = false) {
        books_->journal(
            {.no = QString::fromUtf8(no),
             .date = QString::fromUtf8(date),
             .lines = {{party, QStringLiteral("DEBIT"), amount},
                       {QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), amount}},
             .cancelled = cancelled,
             .tdsAgainstInvoice = bill});
    };
    const qint64 s1 = sale("S1", "2024-05-01", kCustomer, 1000);
    const qint64 s2 = sale("S2", "2024-05-01", kCustomer, 2000.10);
    // Half a paisa over 999.99: rounded it is 100,000 paise, as the figures at the end show.
    const qint64 s3 = sale("S3", "2024-04-20", other, 999.995);
    sale("CN1", "2024-05-01", kCustomer, 150, "CREDIT_NOTE");
    sale("S4", "2024-07-01", other, 400);  // after the date
    // A debit opening bill of the second debtor, cleared in part below: 700 - 250.01 = 449.99.
    const qint64 ob = books_->openingBill(other, QStringLiteral("OB-1"),
                                          QStringLiteral("2024-03-31"), 700, QStringLiteral("DR"));
    clear(voucher(QStringLiteral("RECEIPT"), QStringLiteral("R1"), QStringLiteral("2024-05-10"),
                  kCustomer, 300.10),
          "against_invoice_id", s1, 300.10);
    clear(voucher(QStringLiteral("RECEIPT"), QStringLiteral("R2"), QStringLiteral("2024-05-20"),
                  kCustomer, 200.20),
          "against_invoice_id", s1, 200.20);
    clear(voucher(QStringLiteral("RECEIPT"), QStringLiteral("R3"), QStringLiteral("2024-05-21"),
                  kCustomer, 100, true),
          "against_invoice_id", s1, 100);
    // Dated after the as-on date of 30 June, so it takes nothing off S1.
    clear(voucher(QStringLiteral("RECEIPT"), QStringLiteral("R4"), QStringLiteral("2024-07-02"),
                  kCustomer, 50),
          "against_invoice_id", s1, 50);
    // One receipt clears two targets of different kinds, 999.99 + 250.01 = 1,250, so the sums must
    // go by the bill and not by the voucher.
    const qint64 r5 = voucher(QStringLiteral("RECEIPT"), QStringLiteral("R5"),
                              QStringLiteral("2024-05-25"), other, 1250);
    clear(r5, "against_invoice_id", s3, 999.99);
    clear(r5, "against_opening_bill_id", ob, 250.01);
    // The other party's receipts clearing the customer's bills: R7 is cancelled.
    for (const auto& [no, bill, amount, cancelled] :
         {std::tuple{"R6", s1, 10.0, false}, std::tuple{"R7", s2, 7.0, true}})
        clear(voucher(QStringLiteral("RECEIPT"), QString::fromUtf8(no),
                      QStringLiteral("2024-05-26"), other, amount, cancelled),
              "against_invoice_id", bill, amount);
    // Of the four journals linked to S2 this one alone counts. T2 is cancelled and T3 is dated
    // after 30 June.
    tds("T1", "2024-05-02", kCustomer, 100.05, s2);
    tds("T2", "2024-05-03", kCustomer, 20, s2, true);
    tds("T3", "2024-07-03", kCustomer, 30, s2);
    // Debits another party than the one the bill belongs to, so it does not reduce the bill.
    // Clearances differ here: R6 comes from the other party and still counts for S1.
    tds("T4", "2024-05-04", other, 40, s2);
    const qint64 purchase = books_->bill({.type = QStringLiteral("PURCHASE"),
                                          .no = QStringLiteral("P1"),
                                          .date = QStringLiteral("2024-05-05"),
                                          .party = kSupplier,
                                          .taxable = 800,
                                          .grand = 800});
    tds("T5", "2024-05-06", kSupplier, 8, purchase);
    const qint64 journalBill = books_->journal(
        {.no = QStringLiteral("JB1"),
         .date = QStringLiteral("2024-05-07"),
         .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 500},
                   {kSupplier, QStringLiteral("CREDIT"), 500}},
         .partyBillNo = QStringLiteral("RENT-05")});
    // With the payment below, the journal bill has both kinds of deduction: 500 - 50 of TDS - 100
    // cleared = 350.
    books_->journal({.no = QStringLiteral("T6"),
                     .date = QStringLiteral("2024-05-07"),
                     .lines = {{kSupplier, QStringLiteral("DEBIT"), 50}},
                     .tdsAgainstJournal = journalBill});
    clear(voucher(QStringLiteral("PAYMENT"), QStringLiteral("P-1"), QStringLiteral("2024-05-08"),
                  kSupplier, 100),
          "against_journal_id", journalBill, 100);

    const QString asOn = QStringLiteral("2024-06-30");
    // Compares field by field without stopping at the first difference, so one run shows
    // everything that is off in an item. A new field of BillWiseItem needs a line here to be
    // covered.
    const auto same = [](const BillWiseItem& a, const BillWiseItem& b) {
        EXPECT_EQ(a.partyCode, b.partyCode);
        EXPECT_EQ(a.refNo, b.refNo);
        EXPECT_EQ(a.refDate, b.refDate);
        EXPECT_EQ(a.drCr, b.drCr);
        EXPECT_EQ(a.vType(), b.vType());
        EXPECT_EQ(a.sourceText(), b.sourceText());
        EXPECT_EQ(a.refId, b.refId);
        EXPECT_EQ(a.sign, b.sign);
        EXPECT_EQ(a.original, b.original);
        EXPECT_EQ(a.adjusted, b.adjusted);
        EXPECT_EQ(a.tds, b.tds);
    };
    // Both code lists are given out of order, so the group reading has to sort them itself. The
    // second also asks for a debtor on the payment side.
    for (const auto& [side, codes] :
         {std::pair{QStringLiteral("RECEIPT"), QStringList{kCustomer, other}},
          std::pair{QStringLiteral("PAYMENT"), QStringList{kSupplier, kCustomer}}}) {
        SCOPED_TRACE(side.toStdString());
        const auto group = VoucherDbHelper::billWiseItemsOf(*db_, codes, kCo, side, asOn);
        // The reference answer: each party read by itself, in the order of the codes.
        std::vector<BillWiseItem> alone;
        QStringList sorted = codes;
        sorted.sort();
        for (const QString& code : sorted)
            for (BillWiseItem& it : VoucherDbHelper::billWiseItemsOf(*db_, {code}, kCo, side, asOn))
                alone.push_back(std::move(it));
        // Stops here on a difference in size, as the loop below uses one index for both lists.
        ASSERT_EQ(group.size(), alone.size());
        for (size_t i = 0; i < group.size(); ++i) {
            SCOPED_TRACE(group[i].refNo.toStdString());
            same(group[i], alone[i]);
        }
    }
    // The figures themselves, in paise.
    QStringList seen;
    // Two wrong readings could agree with each other, so the figures are also written out as
    // reference:original/adjusted/TDS.
    for (const BillWiseItem& it : VoucherDbHelper::billWiseItemsOf(*db_, {kCustomer, other}, kCo,
                                                                   QStringLiteral("RECEIPT"), asOn))
        seen << QStringLiteral("%1:%2/%3/%4")
                    .arg(it.refNo)
                    .arg(it.original)
                    .arg(it.adjusted)
                    .arg(it.tds);
    // ACUST comes before CUST, and within a party the dates decide. S1 has 30,010 + 20,020 + 1,000
    // = 51,030 paise cleared, from R1, R2 and R6. S2 has nothing cleared, as R7 is cancelled, and
    // 10,005 of TDS.
    EXPECT_EQ(seen.join(QLatin1Char(' ')),
              QStringLiteral("OB-1:70000/25001/0 S3:100000/99999/0 "
                             "S1:100000/51030/0 S2:200010/0/10005 CN1:15000/0/0"));
}

// A bill's number as stored, read alone or with a group: an empty number stays an empty text,
// as a stored empty number is not a missing one.
TEST_F(BillWise, AnEmptyBillNumberStaysEmptyNotMissing) {
    books_->bill({.no = QStringLiteral(""),
                  .date = QStringLiteral("2024-05-01"),
                  .party = kCustomer,
                  .taxable = 100,
                  .grand = 100});
    // Once as a single party and once as a group, where the second party has no items and must add
    // none.
    for (const QStringList& codes : {QStringList{kCustomer}, QStringList{kCustomer, kSupplier}}) {
        const auto items = VoucherDbHelper::billWiseItemsOf(*db_, codes, kCo,
                                                            QStringLiteral("RECEIPT"),
                                                            QStringLiteral("9999-12-31"));
        ASSERT_EQ(items.size(), 1u) << codes.size();
        EXPECT_TRUE(items[0].refNo.isEmpty()) << codes.size();
        // isEmpty() is true for a null QString too, so this second check is the one that tells the
        // two apart.
        EXPECT_FALSE(items[0].refNo.isNull()) << codes.size();
    }
}

// Random books of two debtors and two creditors: bills and notes of both sides, some cancelled,
// some dated in another form; opening bills of every stored side and reference; receipts and
// payments clearing them in part, some cancelled or late; TDS journals and journal bills. One
// kept list read for the group, then party by party, then for the group again, holds each
// party's items as its own map answer gives them: every field, in order.
TEST_F(BillWise, AKeptListHoldsEachPartysItemsAsItsMapsGiveThem) {
    const QString zed = QStringLiteral("ZCUST");
    const QString early = QStringLiteral("ASUPP");
    books_->ledger(zed, QStringLiteral("Zed"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    books_->ledger(early, QStringLiteral("Early"), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // Debtors first, then creditors; the code below picks a party by its position here.
    const QStringList parties{kCustomer, zed, kSupplier, early};
    // A fixed seed, so a failure can be run again. Adding or removing a draw shifts the data of
    // everything after it.
    std::mt19937 random(115);
    // A number from 0 to n - 1, so pick(n) == 0 is true about once in n.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A slash sorts after a hyphen, so 2024/05/10 comes after 2024-06-30 as a text, though as a
    // date it is earlier. Both readings must treat such a row alike.
    const auto day = [&] {
        // Now and then a date of another form, which sorts as a text.
        if (pick(25) == 0)
            return QStringLiteral("2024/05/%1").arg(1 + pick(28), 2, 10, QChar(u'0'));
        // Days from 1 April to 27 September 2024, so the as-on date of 30 June has rows on either
        // side of it.
        return QDate(2024, 4, 1).addDays(pick(180)).toString(Qt::ISODate);
    };
    // From 1.00 to 5,000.99, in whole paise.
    const auto amount = [&] { return (100 + pick(500000)) / 100.0; };
    // Something that can be cleared: the clearance column that points at it, its id, and the party
    // whose voucher will do so.
    struct Target {
        const char* column;
        qint64 id;
        QString party;
    };
    std::vector<Target> targets;
    // The order matters: the first two types go to the debtors, the last two to the creditors.
    const QString types[] = {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE"),
                             QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE")};
    for (int i = 0; i < 60; ++i) {
        const QString& type = types[pick(4)];
        const QString& party = parties[(type == types[0] || type == types[1] ? 0 : 2) + pick(2)];
        const double grand = amount();
        const qint64 id =
            books_->bill({.type = type,
                          .no = pick(15) == 0 ? QString() : QStringLiteral("B%1").arg(i),
                          .date = day(),
                          .party = party,
                          .taxable = grand,
                          .grand = grand,
                          .cancelled = pick(10) == 0});
        // Cancelled bills are kept as targets too, so some clearances point at a bill that no
        // longer counts.
        targets.push_back({"against_invoice_id", id, party});
        // A tenth of the bill may have fractions of a paisa, 12.34 / 10 = 1.234, so rounding is
        // tried as well.
        if (pick(5) == 0)
            books_->journal(
                {.no = QStringLiteral("T%1").arg(i),
                 .date = day(),
                 .lines = {{party, QStringLiteral("DEBIT"), grand / 10},
                           {QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), grand / 10}},
                 .cancelled = pick(6) == 0,
                 .tdsAgainstInvoice = id});
    }
    // Stored sides as they may be found: both plain ones, none at all, and one in mixed case.
    const QString sides[] = {QStringLiteral("DR"), QStringLiteral("CR"), QString(),
                             QStringLiteral("Cr")};
    for (int i = 0; i < 12; ++i) {
        const QString& party = parties[pick(4)];
        // A reference of its own, a blank one or none.
        const int ref = pick(3);
        // The reference is a text, a blank text or no value, three cases that both readings have
        // to name alike.
        const qint64 id = books_->openingBill(party,
                                              ref == 0   ? QVariant(QStringLiteral("OB%1").arg(i))
                                              : ref == 1 ? QVariant(QStringLiteral(""))
                                                         : QVariant(),
                                              day(), amount(), sides[pick(4)]);
        targets.push_back({"against_opening_bill_id", id, party});
    }
    for (int i = 0; i < 8; ++i) {
        // Journal bills go to the creditors alone, at positions 2 and 3.
        const QString& party = parties[2 + pick(2)];
        const double original = amount();
        const qint64 id = books_->journal(
            {.no = QStringLiteral("JB%1").arg(i),
             .date = day(),
             .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), original},
                       {party, QStringLiteral("CREDIT"), original}},
             .cancelled = pick(8) == 0,
             .partyBillNo = QStringLiteral("PB-%1").arg(i)});
        targets.push_back({"against_journal_id", id, party});
        if (pick(3) == 0)
            books_->journal({.no = QStringLiteral("TJ%1").arg(i),
                             .date = day(),
                             .lines = {{party, QStringLiteral("DEBIT"), original / 20}},
                             .tdsAgainstJournal = id});
    }
    // Targets are drawn with repetition, so some are cleared several times, perhaps beyond their
    // amount, and others not at all.
    for (int i = 0; i < 70; ++i) {
        const Target& t = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
        // A creditor's item is settled by a payment and a debtor's by a receipt, whatever kind of
        // item it is.
        const bool paid = t.party == kSupplier || t.party == early;
        const double cleared = amount() / 4;
        books_->clearance(
            voucher(paid ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT"),
                    QStringLiteral("V%1").arg(i), day(), t.party, cleared, pick(10) == 0),
            QStringLiteral("AGAINST_BILL"), QString::fromUtf8(t.column), t.id, cleared);
    }

    // One list for all the readings, so anything left over from an earlier, longer one would show
    // up in a later, shorter one.
    BillWiseList kept;
    for (const QString& side : {QStringLiteral("RECEIPT"), QStringLiteral("PAYMENT")}) {
        // The first date cuts the books in the middle, the second lies beyond every date written
        // above.
        for (const QString& asOn : {QStringLiteral("2024-06-30"), QStringLiteral("9999-12-31")}) {
            SCOPED_TRACE(QString(side + QLatin1Char(' ') + asOn).toStdString());
            std::vector<QVariantMap> maps;
            QStringList sorted = parties;
            sorted.sort();
            for (const QString& party : sorted)
                for (QVariantMap& m : VoucherDbHelper::getBillWiseItems(party, kCo, side, asOn))
                    maps.push_back(std::move(m));
            // Makes sure there is something to compare, as an empty answer would agree with an
            // empty list.
            ASSERT_GT(maps.size(), 10u);
            // Compares the list with the maps beginning at from and returns the position after the
            // last one matched, so that readings of single parties can be chained. An empty party
            // skips the check of the code, as a group holds several.
            const auto holds = [&](const BillWiseList& list, size_t from, const QString& party) {
                size_t at = from;
                for (const BillWiseList::Item& it : list) {
                    if (!party.isEmpty()) {
                        EXPECT_EQ(list.partyCode(it), party);
                    }
                    // Reports surplus items and leaves the loop, since there is no map left to
                    // index.
                    if (at >= maps.size()) {
                        ADD_FAILURE() << "more items than maps";
                        break;
                    }
                    const QVariantMap& m = maps[at++];
                    SCOPED_TRACE(m.value(QStringLiteral("ref_no")).toString().toStdString());
                    EXPECT_EQ(list.sourceText(it), m.value(QStringLiteral("source")).toString());
                    EXPECT_EQ(list.vType(it), m.value(QStringLiteral("v_type")).toString());
                    EXPECT_EQ(it.refId, m.value(QStringLiteral("ref_id")).toLongLong());
                    const QString refNo = m.value(QStringLiteral("ref_no")).toString();
                    EXPECT_EQ(list.refNo(it), refNo);
                    // Equal texts are not enough: QString compares a null and an empty text as
                    // equal, so the difference is checked by itself.
                    EXPECT_EQ(list.refNo(it).isNull(), refNo.isNull());
                    EXPECT_EQ(list.refDate(it), m.value(QStringLiteral("ref_date")).toString());
                    EXPECT_EQ(list.drCr(it), m.value(QStringLiteral("dr_cr")).toString());
                    EXPECT_EQ(it.sign, m.value(QStringLiteral("sign")).toInt());
                    // The maps hold rupees as doubles and the list holds paise, so the maps' side
                    // is converted before comparing.
                    EXPECT_EQ(it.original, money::toPaise(num(m, "original")));
                    EXPECT_EQ(it.adjusted, money::toPaise(num(m, "adjusted")));
                    EXPECT_EQ(it.tds, money::toPaise(num(m, "tds")));
                    EXPECT_EQ(it.balanceDue(), money::toPaise(num(m, "balance_due")));
                }
                return at;
            };
            kept.read(*db_, parties, kCo, side, asOn);
            // holds() notices surplus items but not missing ones at the end, so the size is
            // checked as well.
            EXPECT_EQ(kept.size(), maps.size());
            holds(kept, 0, QString());
            size_t from = 0;
            for (const QString& party : sorted) {
                kept.read(*db_, {party}, kCo, side, asOn);
                // Each party starts where the one before it ended, which works because the maps
                // were gathered in the same sorted order.
                from = holds(kept, from, party);
            }
            // Falls short if any party's reading left out an item.
            EXPECT_EQ(from, maps.size());
            // Reads the group again after the single parties, so the list has to grow back from a
            // short reading without keeping the last party's state.
            kept.read(*db_, parties, kCo, side, asOn);
            EXPECT_EQ(kept.size(), maps.size());
            holds(kept, 0, QString());
        }
    }
}

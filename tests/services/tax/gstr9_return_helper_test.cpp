/*
 * Checks the annual figures that Gstr9ReturnHelper works out from a year's bills: the 27 display
 * rows, the totals and the JSON tables for the portal. Most tests write bills through books_, call
 * annual() and compare rows by their position, with expectTablesMatchRows then checking that the
 * tables say the same as the rows. Others cover rounding, the arithmetic of Gstr9Amount, amounts
 * that are not numbers, and the walk that takes bills in batches. Where one test runs several
 * cases that change the books, each works inside a savepoint that is rolled back, so the cases do
 * not see each other's changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/tax/gst_books.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kG9Co = QStringLiteral("OVCOMP001");
const QString kG9From = QStringLiteral("2024-04-01");
const QString kG9To = QStringLiteral("2025-03-31");

// books_ writes to the same database that annual() reads. The environment is declared first so
// that it exists before SetUp and is destroyed after the other two.
class Gstr9Annual : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kG9Co);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<GstBooks>(*db_);
    }
    // Works the figures out again on each call, so a result taken earlier does not follow later
    // changes to the books.
    Gstr9SummaryResult annual(const QString& from = kG9From, const QString& to = kG9To) {
        return Gstr9ReturnHelper::getAnnualData(*db_, kG9Co, from, to);
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

// The expected cells are filled by position: taxable value, CGST, SGST, then IGST. The order
// matters, as swapped numbers would still compile.
struct G9Cell {
    double taxable, cgst, sgst, igst;
};

// One expected row: its exact label, its four amounts and how it is shown. Its place in the array
// must be its place in the result.
struct G9RowExpect {
    const char* label;
    G9Cell amount;
    bool indented, bold;
};

const G9Cell kG9Zero{0, 0, 0, 0};
const G9Cell kG9B2c{151000, 90, 90, 7500};
const G9Cell kG9B2b{2200, 71, 71, 141};
const G9Cell kG9Cn{1500, 135, 135, 0};
// B2C plus B2B less the credit notes: 151000 + 2200 - 1500 = 151700 taxable, 90 + 71 - 135 = 26
// for each of CGST and SGST, and 7500 + 141 = 7641 IGST.
const G9Cell kG9Net{151700, 26, 26, 7641};
// The year's purchases less its debit notes. It appears in rows 6A and 6A2 and has no part in the
// turnover.
const G9Cell kG9Itc{2800, 72, 72, 100};

// The 25 rows of the year's books (March sales, the year's purchases).
const G9RowExpect kG9YearRows[] = {
    {"4 - Outward/Inward Supplies (Tax Payable)", kG9Zero, false, true},
    {"4A - Supplies to Unregistered (B2C)", kG9B2c, true, false},
    {"4B - Supplies to Registered (B2B)", kG9B2b, true, false},
    {"4C - Zero Rated Export (with tax)", kG9Zero, true, false},
    {"4D - Supplies to SEZ (with tax)", kG9Zero, true, false},
    {"4E - Deemed Exports", kG9Zero, true, false},
    {"4F - Advances (tax paid, invoice not issued)", kG9Zero, true, false},
    {"4G - Inward Supplies (RCM)", kG9Zero, true, false},
    {"4H - Sub Total (A to G)", {153200, 161, 161, 7641}, true, true},
    {"4I - Credit Notes (-)", kG9Cn, true, false},
    {"4J - Debit Notes (+)", kG9Zero, true, false},
    {"4K - Amendments (+)", kG9Zero, true, false},
    {"4L - Amendments (-)", kG9Zero, true, false},
    {"4M - Sub Total (I to L)", {-1500, -135, -135, 0}, true, true},
    {"4N - Supplies & Advances (H+M)", kG9Net, false, true},
    {"5 - Outward Supplies (Tax Not Payable)", kG9Zero, false, true},
    {"5E - Nil Rated", kG9Zero, true, false},
    {"5H - Credit Notes (-)", kG9Zero, true, false},
    {"5N - Total Turnover", kG9Net, false, true},
    {"6 - ITC Availed", kG9Zero, false, true},
    {"6A - Total ITC as per GSTR-3B", kG9Itc, true, false},
    {"6A2 - Net ITC of the Year", kG9Itc, true, false},
    {"6O - Total ITC Availed", kG9Zero, true, false},
    {"7 - Net ITC Available", kG9Zero, false, true},
    {"7J - Net ITC Available for Utilization", kG9Zero, true, false},
    {"10 - Total Turnover", kG9Zero, false, true},
    {"Total Turnover (as declared)", kG9Net, true, false},
};

// Compares to the paisa, because the rows hold unrounded sums of doubles. The failure message
// shows the actual amount.
void expectCell(const GstSectionRow& r, const G9Cell& e) {
    EXPECT_TRUE(money::samePaise(r.taxableValue, e.taxable)) << r.taxableValue;
    EXPECT_TRUE(money::samePaise(r.cgst, e.cgst)) << r.cgst;
    EXPECT_TRUE(money::samePaise(r.sgst, e.sgst)) << r.sgst;
    EXPECT_TRUE(money::samePaise(r.igst, e.igst)) << r.igst;
}

// Every amount of the portal tables is its row's amount rounded to paise (the rows that have a
// table cell), and every cell the books never fill is 0.0.
void expectTablesMatchRows(const Gstr9SummaryResult& s) {
    // For cells with all five amounts. Exact equality is right here, as the row's amount goes
    // through the same rounding that the table is held to. Cess has no column in the rows and must
    // be zero.
    const auto full = [](const Json& cell, const GstSectionRow& r) {
        SCOPED_TRACE(r.label.toStdString());
        EXPECT_EQ(cell["txval"].get<double>(), Gstr1JsonBuilder::_r2(r.taxableValue));
        EXPECT_EQ(cell["camt"].get<double>(), Gstr1JsonBuilder::_r2(r.cgst));
        EXPECT_EQ(cell["samt"].get<double>(), Gstr1JsonBuilder::_r2(r.sgst));
        EXPECT_EQ(cell["iamt"].get<double>(), Gstr1JsonBuilder::_r2(r.igst));
        EXPECT_EQ(cell["csamt"].get<double>(), 0.0);
    };
    full(s.jsonTable4["b2c"], s.rows[1]);
    full(s.jsonTable4["b2b"], s.rows[2]);
    full(s.jsonTable4["sub_totalAG1"], s.rows[8]);
    full(s.jsonTable4["cr_nt"], s.rows[9]);
    full(s.jsonTable4["sub_totalIL"], s.rows[13]);
    full(s.jsonTable4["sup_adv"], s.rows[14]);
    // These cells of table 5 have only a taxable value. Tax in such a row would have no place in
    // the file, so the row's tax amounts must come to nothing.
    for (const auto& [key, at] : {std::pair{"nil", 16}, std::pair{"cr_nt", 17}}) {
        const GstSectionRow& r = s.rows[static_cast<size_t>(at)];
        EXPECT_EQ(s.jsonTable5[key]["txval"].get<double>(), Gstr1JsonBuilder::_r2(r.taxableValue))
            << key;
        EXPECT_TRUE(money::isSettled(r.cgst) && money::isSettled(r.sgst) &&
                    money::isSettled(r.igst))
            << key;
    }
    full(s.jsonTable5["total_tover"], s.rows[18]);
    full(s.jsonTable10["total_turnover"], s.rows[26]);
    // Both cells are held to row 6A, since the credit of the return and the net credit of the year
    // are the same in these books.
    for (const char* key : {"itc_3b", "itc_net"}) {
        const Json& cell = s.jsonTable6[key];
        EXPECT_EQ(cell["camt"].get<double>(), Gstr1JsonBuilder::_r2(s.rows[20].cgst)) << key;
        EXPECT_EQ(cell["iamt"].get<double>(), Gstr1JsonBuilder::_r2(s.rows[20].igst)) << key;
    }
    // The difference is what was availed less the net credit. Nothing is shown as availed, so it
    // is the whole credit with a minus sign: -72 for an SGST credit of 72.
    EXPECT_EQ(s.jsonTable6["difference"]["samt"].get<double>(),
              Gstr1JsonBuilder::_r2(-s.rows[21].sgst));
    const std::pair<const Json*, std::vector<const char*>> zeros[] = {
        {&s.jsonTable4,
         {"sez", "deemed", "at", "rchrg", "ecom", "exp", "dr_nt", "amd_pos", "amd_neg"}},
        {&s.jsonTable6,
         {"sub_totalBH", "tran1", "tran2", "isd", "itc_otr", "sub_totalKM", "total_itc_availed"}},
        {&s.jsonTable7, {"net_itc_aval"}}};
    // Compares the text and not the value, so an integer 0 or a -0.0 fails although both equal 0.0
    // as numbers. A key missing from a table does not pass unnoticed as long as it is listed here
    // and its members are walked.
    for (const auto& [table, keys] : zeros)
        for (const char* key : keys)
            for (const auto& [name, v] : (*table)[key].items())
                EXPECT_EQ(v.dump(), "0.0") << key << " " << name;
    // Walks the keys the table really has, so a cell added to table 5 later is checked without
    // being listed.
    for (const auto& [key, cell] : s.jsonTable5.items()) {
        if (key == "total_tover") continue;
        EXPECT_EQ(cell.dump(), R"({"txval":0.0})") << key;
    }
}

}  // namespace

// The full picture: every row by label, amounts and style, the totals against the monthly return,
// and the shape of the tables.
TEST_F(Gstr9Annual, TheYearsBooksGiveThe27RowsAndTheTotalsOfItsGstr1) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    const Gstr9SummaryResult s = annual();
    // The sizes are asserted first because the loop indexes both lists together.
    ASSERT_EQ(s.rows.size(), std::size(kG9YearRows));
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const GstSectionRow& r = s.rows[i];
        const G9RowExpect& e = kG9YearRows[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(r.label, QString::fromUtf8(e.label));
        expectCell(r, e.amount);
        // The annual rows give amounts only; the number of bills and the invoice value stay zero
        // even where the row has supplies.
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.invoiceValue, 0);
        EXPECT_EQ(r.indented, e.indented);
        EXPECT_EQ(r.bold, e.bold);
    }
    // The sales and credit notes of these books are all in March, so the tax of that month's
    // GSTR-1 must be the tax of the year.
    const Gstr1SummaryResult march = GstReturnHelper::getSummary(
        *db_, kG9Co, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    EXPECT_TRUE(money::samePaise(s.totalCgst, march.totalCgst));
    EXPECT_TRUE(money::samePaise(s.totalSgst, march.totalSgst));
    EXPECT_TRUE(money::samePaise(s.totalIgst, march.totalIgst));
    EXPECT_DOUBLE_EQ(s.totalIgst, 7641);
    expectTablesMatchRows(s);
    // The table keys in the portal's order.
    std::vector<std::string> keys;
    // Reading the keys back shows the order in which they will be written, which comparing two
    // JSON objects by key would not.
    for (const auto& [key, v] : s.jsonTable4.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b2b", "b2c", "sez", "deemed", "at", "rchrg", "ecom",
                                              "exp", "sub_totalAG1", "cr_nt", "dr_nt", "amd_pos",
                                              "amd_neg", "sub_totalIL", "sup_adv"}));
    EXPECT_EQ(s.jsonTable6["difference"].dump(),
              R"({"csamt":0.0,"camt":-72.0,"samt":-72.0,"iamt":-100.0})");
}

// Each case names the bills and the four groups of amounts they should end in. The remaining rows
// are derived from these, so a case states only what it is about.
TEST_F(Gstr9Annual, WhichBillsCountAndWhere) {
    books_->party(QStringLiteral("REG"), QStringLiteral("03REGIS0000R1Z1"));
    books_->party(QStringLiteral("URP"));
    books_->party(QStringLiteral("SUP"), QStringLiteral("03SUPPL0000S1Z1"),
                  QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // billed has three meanings: nullopt writes no snapshot, so the ledger's GSTIN decides; an
    // empty string is a snapshot without a GSTIN, which makes the sale B2C; any other text is the
    // GSTIN billed. Each half of the tax is 9 percent of the taxable value.
    const auto sale = [](const char* date, const char* party, std::optional<QString> billed,
                         double taxable, bool cancelled = false) {
        return GstBillSpec{.no = QStringLiteral("S"),
                           .date = QString::fromLatin1(date),
                           .party = QString::fromLatin1(party),
                           .snapshotGstin = std::move(billed),
                           .taxable = taxable,
                           .cgst = taxable * 0.09,
                           .sgst = taxable * 0.09,
                           .grand = taxable * 1.18,
                           .cancelled = cancelled};
    };
    // Takes the amounts of sale() and changes only the type, so the tax stays 9 percent each way.
    // Credit notes go to the customer, purchases and debit notes to the supplier.
    const auto typed = [&](const char* type, const char* date, double taxable) {
        GstBillSpec b = sale(date, std::string_view(type) == "CREDIT_NOTE" ? "REG" : "SUP",
                             std::nullopt, taxable);
        b.type = QString::fromLatin1(type);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<GstBillSpec> bills;
        G9Cell b2c, b2b, cn, itc;
    };
    // In the case of the year's limits the amounts double from bill to bill, so each mix of
    // counted bills has its own sum. Only 100 + 200 = 300 is right; with the day before the year
    // it would be 700. A debit note without a purchase leaves the credit negative, -300 with -27
    // of each half tax.
    const Case cases[] = {
        {"no bills", {}, kG9Zero, kG9Zero, kG9Zero, kG9Zero},
        {"the ledger's GSTIN when there is no snapshot",
         {sale("2024-06-01", "REG", std::nullopt, 100)},
         kG9Zero,
         {100, 9, 9, 0},
         kG9Zero,
         kG9Zero},
        {"a snapshot billed without a GSTIN though the ledger now has one",
         {sale("2024-06-01", "REG", QString(), 100)},
         {100, 9, 9, 0},
         kG9Zero,
         kG9Zero,
         kG9Zero},
        {"a snapshot's GSTIN though the ledger has none",
         {sale("2024-06-01", "URP", QStringLiteral(" 07BILLD0000B1Z1 "), 100)},
         kG9Zero,
         {100, 9, 9, 0},
         kG9Zero,
         kG9Zero},
        {"bills on From and To count, the days beside them and cancelled ones do not",
         {sale("2024-04-01", "URP", std::nullopt, 100),
          sale("2025-03-31", "URP", std::nullopt, 200),
          sale("2024-03-31", "URP", std::nullopt, 400),
          sale("2025-04-01", "URP", std::nullopt, 800),
          sale("2024-06-01", "URP", std::nullopt, 1600, true)},
         {300, 27, 27, 0},
         kG9Zero,
         kG9Zero,
         kG9Zero},
        {"a credit note alone",
         {typed("CREDIT_NOTE", "2024-06-01", 500)},
         kG9Zero,
         kG9Zero,
         {500, 45, 45, 0},
         kG9Zero},
        {"purchases less debit notes are the credit, never a supply",
         {typed("PURCHASE", "2024-06-01", 1000), typed("DEBIT_NOTE", "2024-07-01", 300)},
         kG9Zero,
         kG9Zero,
         kG9Zero,
         {700, 63, 63, 0}},
        {"a debit note alone",
         {typed("DEBIT_NOTE", "2024-07-01", 300)},
         kG9Zero,
         kG9Zero,
         kG9Zero,
         {-300, -27, -27, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parties stay for the next case and the bills go. All cases share one year, so bills
        // left behind would add to the next case's amounts.
        SqlSavepoint undo(*db_);
        for (const GstBillSpec& b : c.bills) books_->bill(b);
        const Gstr9SummaryResult s = annual();
        // Stops here on a wrong number of rows, because the fixed positions below would read other
        // rows or go past the end.
        ASSERT_EQ(s.rows.size(), 27u);
        expectCell(s.rows[1], c.b2c);
        expectCell(s.rows[2], c.b2b);
        expectCell(s.rows[9], c.cn);
        expectCell(s.rows[20], c.itc);
        expectCell(s.rows[21], c.itc);
        // Derived from the expected amounts, not from the result. Purchases and debit notes take
        // no part: for 1000 less 300 the credit is 700 and the turnover stays 0.
        const G9Cell net{c.b2c.taxable + c.b2b.taxable - c.cn.taxable,
                         c.b2c.cgst + c.b2b.cgst - c.cn.cgst, c.b2c.sgst + c.b2b.sgst - c.cn.sgst,
                         c.b2c.igst + c.b2b.igst - c.cn.igst};
        expectCell(s.rows[14], net);
        expectCell(s.rows[18], net);
        expectCell(s.rows[26], net);
        EXPECT_TRUE(money::samePaise(s.totalCgst, net.cgst));
        EXPECT_TRUE(money::samePaise(s.totalSgst, net.sgst));
        EXPECT_TRUE(money::samePaise(s.totalIgst, net.igst));
        expectTablesMatchRows(s);
        undo.rollback();
    }
}

// Separates the exact amounts in the rows and totals from the rounded ones in the tables. Rounding
// the rows early would make the paise of many bills drift.
TEST_F(Gstr9Annual, RowsKeepTheAmountsThatTheTablesRoundToPaise) {
    books_->party(QStringLiteral("URP"));
    books_->bill({.no = QStringLiteral("S/1"),
                  .date = QStringLiteral("2024-05-05"),
                  .party = QStringLiteral("URP"),
                  .taxable = 1234.567,
                  .cgst = 0.005,
                  .sgst = 0.004,
                  .grand = 1234.576});
    // A note with SGST only, so that the sales and the notes differ in this one amount.
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("N/1"),
                  .date = QStringLiteral("2024-05-06"),
                  .party = QStringLiteral("URP"),
                  .sgst = 0.008});
    const Gstr9SummaryResult s = annual();
    // The third decimal is kept in the row. In the table below, 1234.567 becomes 1234.57, 0.005
    // becomes 0.01 and 0.004 becomes 0.0.
    EXPECT_DOUBLE_EQ(s.rows[1].taxableValue, 1234.567);
    EXPECT_EQ(s.jsonTable4["b2c"].dump(),
              R"({"csamt":0.0,"txval":1234.57,"camt":0.01,"samt":0.0,"iamt":0.0})");
    // The notes' -0.008 and the sales' 0.004 net to -0.004: written 0.0, not -0.0.
    EXPECT_DOUBLE_EQ(s.totalSgst, 0.004 - 0.008);
    // The rounding comes after the netting. Rounded first, the two sides would be 0.00 and 0.01,
    // and their difference would be -0.01 and not zero.
    EXPECT_EQ(s.jsonTable4["sup_adv"]["samt"].dump(), "0.0");
    EXPECT_EQ(s.jsonTable4["sub_totalIL"]["samt"].dump(), "-0.01");
}

// Needs no database, so it is a plain TEST. The fields of b differ from each other, so an operator
// that used one for another would give a wrong number.
TEST(Gstr9AmountValue, AddsAndSubtractsEveryFieldAndHasThreePortalShapes) {
    // The order is taxable value, CGST, SGST, IGST and cess, while the JSON puts the cess first.
    const Gstr9Amount a{100, 9, 9, 18, 1.5};
    const Gstr9Amount b{40.25, 2, 3, 4, 0.5};
    const Gstr9Amount sum = a + b;
    const Gstr9Amount diff = a - b;
    EXPECT_EQ(sum.toJsonFull().dump(),
              R"({"csamt":2.0,"txval":140.25,"camt":11.0,"samt":12.0,"iamt":22.0})");
    EXPECT_EQ(diff.toJsonFull().dump(),
              R"({"csamt":1.0,"txval":59.75,"camt":7.0,"samt":6.0,"iamt":14.0})");
    // The same difference in the other two shapes: the first drops the taxable value, the second
    // keeps nothing else.
    EXPECT_EQ(diff.toJsonTaxOnly().dump(), R"({"csamt":1.0,"camt":7.0,"samt":6.0,"iamt":14.0})");
    EXPECT_EQ(diff.toJsonTxvalOnly().dump(), R"({"txval":59.75})");
    EXPECT_EQ(Gstr9Amount{}.toJsonFull().dump(),
              R"({"csamt":0.0,"txval":0.0,"camt":0.0,"samt":0.0,"iamt":0.0})");
}

// SQLite lets a text or a blob stand in a number column, so the reader has to refuse it itself.
// The updates cover a sale, a purchase, a debit note and a single line, each in another column.
TEST_F(Gstr9Annual, AnAmountThatIsNotANumberStopsTheReturnNamingTheBill) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    // A text in an amount column would count as 0 and quietly lower the return or the credit.
    const char* const updates[][3] = {
        {"UPDATE invoice_master SET igst_total = '141 Rs' WHERE invoice_no = 'OV/Sales/1002'",
         "OV/Sales/1002", "igst_total"},
        {"UPDATE invoice_master SET cgst_total = 'ninety' WHERE invoice_no = 'P1'", "P1",
         "cgst_total"},
        {"UPDATE invoice_master SET taxable_amount = x'00' WHERE invoice_no = 'DN1'", "DN1",
         "taxable_amount"},
        // A line's amount, read for the nil-rated supplies, of a bill with taxed lines only.
        {"UPDATE invoice_item_entries SET quantity = 'two' WHERE id = (SELECT MIN(e.id) FROM "
         "invoice_item_entries e JOIN invoice_master m ON m.id = e.invoice_id WHERE m.invoice_no "
         "= 'OV/Sales/1002')",
         "OV/Sales/1002", "quantity"},
    };
    for (const auto& [sql, bill, column] : updates) {
        SCOPED_TRACE(column);
        // One bad value at a time: with two in the books, the error might name the other bill.
        SqlSavepoint undo(*db_);
        db_->execute(QString::fromLatin1(sql));
        // The error must name both the bill and the column, so that the user can find the entry.
        // Another type of exception is not caught and fails the test.
        try {
            annual();
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bill)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(column)))
                << e.message().toStdString();
        }
        undo.rollback();
    }
}

// The year's bills taken a few at a time: every line of the bills wanted, with the values one
// walk over the year gives, and each text at one address across the batches (the HSN tables
// find their groups by it).
TEST_F(Gstr9Annual, BillsTakenInBatchesGiveEveryLineOfTheWantedBillsOnce) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    // Holds its own copy of the texts and numbers, so it can be kept after the view it was made
    // from is gone. The default comparison goes through the six values one by one and exactly.
    struct Line {
        qint64 bill;
        QString text;  // type, HSN code and unit
        double values[6];
        bool operator==(const Line&) const = default;
    };
    // Follows the pointers of the view and copies what they point to. The bar between the parts
    // keeps two different sets of texts from joining into the same string.
    const auto ofView = [](const GstLineView& l) {
        return Line{l.billId,
                    *l.voucherType + u'|' + *l.hsnCode + u'|' + *l.unitCode,
                    {l.gstRate, l.quantity, l.taxableValue, l.cgst, l.sgst, l.igst}};
    };
    std::vector<Line> expected;
    // Each stored line is dressed as a view so that both sides go through ofView. The pointers
    // lead into l and are used only within this call.
    for (const GstBillLine& l : GstBillLines::read(
             *db_, kG9Co, kG9From, kG9To, {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE")}))
        expected.push_back(ofView({l.billId, &l.voucherType, &l.hsnCode, &l.unitCode, l.gstRate,
                                   l.quantity, l.taxableValue, l.cgst, l.sgst, l.igst}));
    // The sort must be stable: it brings the bills into id order and leaves the lines of each bill
    // in the order they were read.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Line& a, const Line& b) { return a.bill < b.bill; });
    // Makes sure there is something to compare; two empty lists would be equal for every batch
    // size.
    ASSERT_GT(expected.size(), 4u);
    // The small sizes make many batch edges, where a bill could be lost or read twice, and the
    // largest takes up to a thousand bills together.
    for (const size_t perBatch : {size_t(1), size_t(2), size_t(3), size_t(1000)}) {
        SCOPED_TRACE(perBatch);
        // New totals, lines and addresses for each size, since totals.add() sums up what it is
        // given.
        Gstr9BillTotals totals(*db_, kG9Co);
        std::vector<Line> got;
        std::map<QString, const QString*> addresses;
        // The walk calls the first function for each bill head, and its answer says whether the
        // lines of that bill are wanted. The second function then gets those lines.
        Gstr9ReturnHelper::forEachBillAndLines(
            *db_, kG9Co, kG9From, kG9To,
            [&](const SqlStatement& st, GstBillLines::Head& h) {
                return Gstr9BillTotals::takesLines(totals.add(st, h.header));  // no purchases
            },
            [&](const GstBillLines::Head&, const GstLineView& l) {
                got.push_back(ofView(l));
                // try_emplace stores the address the first time a text is met and afterwards
                // returns the stored one. Comparing pointers thus fails if equal text turns up at
                // a second address, even in a later batch.
                for (const QString* text : {l.voucherType, l.hsnCode, l.unitCode})
                    EXPECT_EQ(addresses.try_emplace(*text, text).first->second, text)
                        << text->toStdString();
            },
            perBatch);
        // A bill's lines come together in line order; the bills by id within each batch.
        std::stable_sort(got.begin(), got.end(),
                         [](const Line& a, const Line& b) { return a.bill < b.bill; });
        // Since the comparison is of whole lists, a missing line, a line given twice and a changed
        // amount all fail.
        EXPECT_EQ(got, expected);
    }
}

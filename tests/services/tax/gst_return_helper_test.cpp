/*
 * Checks how a month's bills become the GSTR-1 summary, from the stored rows down to the
 * arithmetic behind the sums. The tests on GstSummary write parties and bills through books_ into
 * the selected company's database and then read them back by date range, through getSummary,
 * readPeriod or GstBillLines::read. Several of them pick summary rows by position, so they depend
 * on the order fixed in kMarchRows. The remaining tests need no database: they feed values
 * straight to the choice of a party's GSTIN, to the sum that does not depend on order, and to the
 * quick arithmetic that must agree with money's.
 */
#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/tax/gst_books.h"
#include "services/tax/returns/gst_bill_lines.h"
#include "services/tax/returns/gst_return_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Each test starts from books without bills of its own and has to write them before it calls
// summary(), which reads the database anew each time. That lets a test change the books and
// compare a second summary with the first.
class GstSummary : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<GstBooks>(*db_);
    }
    Gstr1SummaryResult summary(const QString& from = QStringLiteral("2025-03-01"),
                               const QString& to = QStringLiteral("2025-03-31")) {
        return GstReturnHelper::getSummary(*db_, kCo, from, to);
    }
    // Keeps the order of the section, so comparing with a list of ids checks the order of the
    // bills as well as which ones are there.
    static std::vector<qint64> ids(const std::vector<GstInvoiceRow>& rows) {
        std::vector<qint64> out;
        for (const GstInvoiceRow& r : rows) out.push_back(r.id);
        return out;
    }

    // Declared first and so destroyed last, after books_ and the database handle have gone.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

// One expected row, with amounts in rupees and notes already negative. The table fills the members
// by position, so a new member has to go in the same place in every entry.
struct RowExpect {
    const char* label;
    int count;
    double invoice, taxable, cgst, sgst, igst;
    bool indented, bold;
};

// The 29 rows of the March books: labels in the return's order, the filled ones with their sums.
const RowExpect kMarchRows[] = {
    {"4A - B2B Regular", 2, 2483, 2200, 71, 71, 141, false, false},
    {"4B - B2B Reverse Charge", 0, 0, 0, 0, 0, 0, false, false},
    {"5A - B2CL (Large)", 1, 157500, 150000, 0, 0, 7500, false, false},
    {"6A - Exports (with/without payment)", 0, 0, 0, 0, 0, 0, false, false},
    {"EXPWP", 0, 0, 0, 0, 0, 0, true, false},
    {"EXPWOP", 0, 0, 0, 0, 0, 0, true, false},
    {"6B - Supplies made to SEZ unit", 0, 0, 0, 0, 0, 0, false, false},
    {"SEZWP", 0, 0, 0, 0, 0, 0, true, false},
    {"SEZWOP", 0, 0, 0, 0, 0, 0, true, false},
    {"6C - Deemed Exports (DE)", 0, 0, 0, 0, 0, 0, false, false},
    {"7 - B2CS (Others)", 1, 1180, 1000, 90, 90, 0, false, false},
    {"8 - Nil rated, Exempted and Non GST", 0, 0, 0, 0, 0, 0, false, false},
    {"Nil Rated", 0, 0, 0, 0, 0, 0, true, false},
    {"Exempted", 0, 0, 0, 0, 0, 0, true, false},
    {"Non-GST", 0, 0, 0, 0, 0, 0, true, false},
    {"9B - Credit/Debit Notes (Registered) - CDNR", 1, -1180, -1000, -90, -90, 0, false, false},
    {"9B - Credit/Debit Notes (Unregistered) - CDNUR", 1, -590, -500, -45, -45, 0, false, false},
    {"11A(1),11A(2) - Tax Liability (Advances Received)", 0, 0, 0, 0, 0, 0, false, false},
    {"11B(1),11B(2) - Adjustment of Advances", 0, 0, 0, 0, 0, 0, false, false},
    {"12 - HSN-wise Summary of Outward Supplies", 4, 159393, 151700, 26, 26, 7641, false, true},
    {"B2B Supplies", 1, 1303, 1200, -19, -19, 141, true, false},
    {"B2C Supplies", 0, 158090, 150500, 45, 45, 7500, true, false},
    {"13 - Documents Issued", 2, 0, 0, 0, 0, 0, false, true},
    {"Total Docs : 7", 0, 0, 0, 0, 0, 0, true, false},
    {"Cancelled Docs : 1", 0, 0, 0, 0, 0, 0, true, false},
    {"Net Issued Docs : 6", 0, 0, 0, 0, 0, 0, true, false},
    {"14 - Supplies made through E-Commerce Operators", 0, 0, 0, 0, 0, 0, false, false},
    {"Liable to collect tax u/s 52(TCS)", 0, 0, 0, 0, 0, 0, true, false},
    {"Liable to pay tax u/s 9(5)", 0, 0, 0, 0, 0, 0, true, false},
};

// Compares the rows one by one in order, amounts to the paisa. The ASSERT on the size leaves only
// this helper, not the calling test, but it keeps the loop from reading past the end of either
// list.
void expectRows(const std::vector<GstSectionRow>& rows, const RowExpect* expected, size_t n) {
    ASSERT_EQ(rows.size(), n);
    for (size_t i = 0; i < n; ++i) {
        const GstSectionRow& r = rows[i];
        const RowExpect& e = expected[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(r.label, QString::fromUtf8(e.label));
        EXPECT_EQ(r.count, e.count);
        EXPECT_TRUE(money::samePaise(r.invoiceValue, e.invoice)) << r.invoiceValue;
        EXPECT_TRUE(money::samePaise(r.taxableValue, e.taxable)) << r.taxableValue;
        EXPECT_TRUE(money::samePaise(r.cgst, e.cgst)) << r.cgst;
        EXPECT_TRUE(money::samePaise(r.sgst, e.sgst)) << r.sgst;
        EXPECT_TRUE(money::samePaise(r.igst, e.igst)) << r.igst;
        EXPECT_EQ(r.indented, e.indented);
        EXPECT_EQ(r.bold, e.bold);
    }
}

}  // namespace

TEST_F(GstSummary, MarchBooksGiveTheReturnsRowsSectionsAndTotals) {
    ASSERT_TRUE(QFileInfo(db_->path()).isFile()) << "a company file on disk";
    const MarchBills m = writeMarchBills(*books_);
    const Gstr1SummaryResult s = summary();
    // The rows check one another. Row 12 is the sections added up, 2,200 + 150,000 + 1,000 - 1,000
    // - 500 = 151,700, and its B2B part is 2,200 - 1,000 = 1,200. CGST is 71 + 90 - 90 - 45 = 26.
    expectRows(s.rows, kMarchRows, std::size(kMarchRows));
    EXPECT_EQ(ids(s.b2b), (std::vector<qint64>{m.a, m.b}));
    EXPECT_EQ(ids(s.b2cl), (std::vector<qint64>{m.d}));
    EXPECT_EQ(ids(s.b2cs), (std::vector<qint64>{m.c}));
    EXPECT_EQ(ids(s.cdnr), (std::vector<qint64>{m.e}));
    EXPECT_EQ(ids(s.cdnur), (std::vector<qint64>{m.f}));
    EXPECT_DOUBLE_EQ(s.totalCgst, 26);
    EXPECT_DOUBLE_EQ(s.totalSgst, 26);
    EXPECT_DOUBLE_EQ(s.totalIgst, 7641);
    // CGST 26, SGST 26 and IGST 7,641, with the notes taken off.
    EXPECT_DOUBLE_EQ(s.totalTax, 7693);
    // The lists hold the bills as stored: the note positive, the party as billed.
    const GstInvoiceRow& b = s.b2b[1];
    EXPECT_EQ(b.invoiceNo, QStringLiteral("OV/Sales/1002"));
    EXPECT_EQ(b.invoiceDate, QStringLiteral("2025-03-06"));
    EXPECT_EQ(b.partyGstin, QStringLiteral("07LMNOP4321Q1Z9"));
    EXPECT_EQ(b.placeOfSupply, QStringLiteral("07"));
    EXPECT_TRUE(b.interState);
    // Row 9B shows the same note as -1,180: the sign is put on when the rows are summed, not in
    // the list.
    EXPECT_DOUBLE_EQ(s.cdnr[0].invoiceValue, 1180);
    EXPECT_TRUE(s.b2cs[0].partyGstin.isEmpty())
        << "C's snapshot GSTIN is empty: the ledger's does not count";
}

// A range without bills and a range whose end lies before its start must both give the full set of
// rows with zeros. The backward one covers March's own dates, so it would show the March bills if
// the two dates were swapped for the caller.
TEST_F(GstSummary, EmptyAndBackwardRangesGiveTheZeroReturn) {
    writeMarchBills(*books_);
    for (const auto& [from, to] :
         {std::pair{QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30")},
          std::pair{QStringLiteral("2025-03-31"), QStringLiteral("2025-03-01")}}) {
        SCOPED_TRACE(from.toStdString());
        const Gstr1SummaryResult s = summary(from, to);
        // Starts from a copy of the March rows, so labels, indents and bold type are still checked
        // while the figures are set to zero.
        std::vector<RowExpect> zero(std::begin(kMarchRows), std::end(kMarchRows));
        for (RowExpect& e : zero) e.count = 0, e.invoice = e.taxable = e.cgst = e.sgst = e.igst = 0;
        // These three rows carry their number in the label and not in the count, so the labels
        // have to be replaced by position.
        zero[23].label = "Total Docs : 0";
        zero[24].label = "Cancelled Docs : 0";
        zero[25].label = "Net Issued Docs : 0";
        expectRows(s.rows, zero.data(), zero.size());
        EXPECT_TRUE(s.b2b.empty() && s.b2cl.empty() && s.b2cs.empty() && s.cdnr.empty() &&
                    s.cdnur.empty());
        EXPECT_EQ(s.totalTax, 0);
    }
}

// An inter-state bill to an unregistered party goes to B2CL only when it is above the limit, and
// the bill's own date decides which limit holds.
TEST_F(GstSummary, LargeInterStateBillsToUnregisteredPartiesGoByTheLimitOfTheirDate) {
    books_->party(QStringLiteral("URP"));
    struct Case {
        const char* date;
        double grand;
        const char* customerState;
        const char* companyState;
        bool b2cl;
    };
    // The limit itself is not yet large: 250,000.00 stays in B2CS and one paisa more goes to B2CL.
    // The 150,000 of 31 July is above the limit of 1 August but still small on its own date.
    const Case cases[] = {
        {"2024-07-31", 250000.00, "07", "03", false},
        {"2024-07-31", 250000.01, "07", "03", true},
        {"2024-07-31", 150000.00, "07", "03", false},
        {"2024-08-01", 100000.00, "07", "03", false},
        {"2024-08-01", 100000.01, "07", "03", true},
        {"2025-03-01", 300000.00, "03", "03", false},  // within the state
        {"2025-03-01", 300000.00, "07", "", false},    // no company state: not inter-state
    };
    int n = 0;
    for (const Case& c : cases) {
        const qint64 id = books_->bill({.no = QStringLiteral("L/%1").arg(++n),
                                        .date = QString::fromLatin1(c.date),
                                        .party = QStringLiteral("URP"),
                                        .customerState = QString::fromLatin1(c.customerState),
                                        .taxable = c.grand,
                                        .grand = c.grand,
                                        .companyState = QString::fromLatin1(c.companyState)});
        // The range is the single day of the bill, so bills of the other dates do not come in.
        const Gstr1SummaryResult s =
            summary(QString::fromLatin1(c.date), QString::fromLatin1(c.date));
        SCOPED_TRACE(std::string(c.date) + " " + std::to_string(c.grand));
        // The bill must be in exactly one of the two sections, and alone there.
        EXPECT_EQ(ids(c.b2cl ? s.b2cl : s.b2cs), std::vector<qint64>{id});
        EXPECT_EQ((c.b2cl ? s.b2cs : s.b2cl).size(), 0u);
        // Several cases share a date. Without cancelling this bill, the next case would find it in
        // its sections too, and the checks for a single id and for an empty list would fail.
        db_->execute(QStringLiteral("UPDATE invoice_master SET is_cancelled = 1 WHERE id = ?"),
                     {id});
    }
    // The limits are in paise: 25,000,000 is 250,000 rupees and 10,000,000 is 100,000.
    EXPECT_EQ(GstReturnHelper::b2clLimitPaise(QStringLiteral("2024-07-31")), 25000000);
    EXPECT_EQ(GstReturnHelper::b2clLimitPaise(QStringLiteral("2024-08-01")), 10000000);
}

// A snapshot that parses as a JSON object settles the GSTIN, even when that leaves it empty; with
// anything else the ledger's is used. Both results are trimmed, which is why the ledger value here
// has spaces around it.
TEST(GstPartyGstin, TheSnapshotAsBilledDecidesWhenItIsAnObject) {
    const QString ledger = QStringLiteral(" 03LEDGER0000L1Z1 ");
    struct Case {
        const char* snapshot;  // nullptr: the column is NULL
        const char* expected;
    };
    // The first seven are objects: a missing, null or nested GSTIN gives an empty text, and the
    // number 27 becomes "27". The others are absent, blank, broken or not objects, and a good
    // object followed by other text counts as broken.
    const Case cases[] = {
        {R"({"name":"X","gstin":" 07SNAP0000S1Z1 "})", "07SNAP0000S1Z1"},
        {R"({"gstin":""})", ""},  // billed unregistered: the ledger's GSTIN is not asked
        {R"({"gstin":null})", ""},
        {R"({"name":"X"})", ""},
        {R"({"gstin":{"a":"07X"}})", ""},
        {R"({"inner":{"gstin":"07X"}})", ""},  // only the top-level member counts
        {R"({"gstin":27})", "27"},
        {nullptr, "03LEDGER0000L1Z1"},
        {"", "03LEDGER0000L1Z1"},
        {"  \n ", "03LEDGER0000L1Z1"},
        {"not json", "03LEDGER0000L1Z1"},
        {R"({"gstin":"07X"} trailing)", "03LEDGER0000L1Z1"},
        {R"({"gstin":"07X")", "03LEDGER0000L1Z1"},
        {R"(["07X"])", "03LEDGER0000L1Z1"},
        {R"("07X")", "03LEDGER0000L1Z1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot ? c.snapshot : "NULL");
        QVariantMap row;
        // A null QVariant stands for a NULL column, which is not the same input as the empty text
        // tested further down the table.
        row.insert(QStringLiteral("party_snapshot_json"),
                   c.snapshot ? QVariant(QString::fromUtf8(c.snapshot)) : QVariant());
        EXPECT_EQ(GstReturnHelper::_partyGstinFromRow(row, ledger), QString::fromUtf8(c.expected));
        // The same cases again through the form that takes raw bytes, since both must give the
        // same answer.
        EXPECT_EQ(GstReturnHelper::partyGstinOf(
                      c.snapshot ? QByteArrayView(c.snapshot) : QByteArrayView(), ledger),
                  QString::fromUtf8(c.expected));
    }
    // Here the row does not have the column at all and the ledger has no value either, so the
    // result is empty.
    QVariantMap noSnapshot;
    EXPECT_EQ(GstReturnHelper::_partyGstinFromRow(noSnapshot, QVariant()), QString());
}

// Follows three counts as bills are added: HSN keys in row 19, kinds of document in row 22, and
// the documents themselves in the labels of rows 23 and 24.
TEST_F(GstSummary, HsnKeysDocumentsAndCancelledBills) {
    books_->party(QStringLiteral("REG"), QStringLiteral(" 03REG0000R1Z1 "));
    // One HSN at two rates, and the same HSN and rate again on a note: three keys, not four.
    books_->bill({.no = QStringLiteral("S/1"),
                  .date = QStringLiteral("2025-03-02"),
                  .party = QStringLiteral("REG"),
                  .lines = {{1, 100, 18, QStringLiteral("1001")},
                            {1, 100, 12, QStringLiteral("1001")},
                            {1, 100, 5, QStringLiteral("2002")}},
                  .taxable = 300,
                  .cgst = 17.5,
                  .sgst = 17.5,
                  .grand = 335});
    Gstr1SummaryResult s = summary();
    // A key is the code together with the rate: 1001 at 18 %, 1001 at 12 % and 2002 at 5 %.
    EXPECT_EQ(s.rows[19].count, 3);
    EXPECT_EQ(s.rows[22].count, 1) << "sales only: one document kind";
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("N/1"),
                  .date = QStringLiteral("2025-03-03"),
                  .party = QStringLiteral("REG"),
                  .lines = {{1, 100, 18, QStringLiteral("1001")}},
                  .taxable = 100,
                  .cgst = 9,
                  .sgst = 9,
                  .grand = 118});
    // A cancelled bill counts only as a document.
    books_->bill({.no = QStringLiteral("S/2"),
                  .date = QStringLiteral("2025-03-04"),
                  .party = QStringLiteral("REG"),
                  .lines = {{1, 100, 3, QStringLiteral("7113")}},
                  .taxable = 100,
                  .cgst = 1.5,
                  .sgst = 1.5,
                  .grand = 103,
                  .cancelled = true});
    s = summary();
    // Still 3: the note falls on the key of 1001 at 18 %, and 7113 on the cancelled bill must not
    // open a fourth.
    EXPECT_EQ(s.rows[19].count, 3);
    EXPECT_EQ(s.rows[22].count, 2);
    EXPECT_EQ(s.rows[23].label, QStringLiteral("Total Docs : 3"));
    EXPECT_EQ(s.rows[24].label, QStringLiteral("Cancelled Docs : 1"));
    ASSERT_EQ(s.b2b.size(), 1u) << "no snapshot: the ledger's GSTIN decides";
    EXPECT_EQ(s.b2b[0].partyGstin, QStringLiteral("03REG0000R1Z1"));
    // The sale of 300 less the note of 100; the cancelled 100 is not in it. CGST goes the same
    // way, 17.5 - 9 = 8.5.
    EXPECT_DOUBLE_EQ(s.rows[20].taxableValue, 200);
    EXPECT_DOUBLE_EQ(s.totalCgst, 8.5);
}

// Each case puts a text into one column of one bill, the first in the header and the other two in
// its lines. The error has to name both the bill and the column, so that the user can find the
// entry.
TEST_F(GstSummary, AnAmountThatIsNotANumberStopsTheSummaryNamingTheBill) {
    writeMarchBills(*books_);
    // A text in an amount column would read as 0 and quietly lower the return.
    const char* const updates[][2] = {
        {"UPDATE invoice_master SET cgst_total = 'seventy' WHERE invoice_no = 'OV/Sales/1003'",
         "cgst_total"},
        {"UPDATE invoice_item_entries SET gst_rate = '18%' WHERE invoice_id = "
         "(SELECT id FROM invoice_master WHERE invoice_no = 'OV/Sales/1003')",
         "gst_rate"},
        {"UPDATE invoice_item_entries SET quantity = 'six' WHERE invoice_id = "
         "(SELECT id FROM invoice_master WHERE invoice_no = 'OV/Sales/1003')",
         "quantity"},
    };
    for (const auto& [sql, column] : updates) {
        SCOPED_TRACE(column);
        // Each damage is made within its own savepoint and rolled back at the end of the pass.
        // Otherwise the next case could stop at the earlier column and name the wrong one.
        SqlSavepoint undo(*db_);
        db_->execute(QString::fromLatin1(sql));
        try {
            summary();
            // Reached only if the summary accepted the text.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("OV/Sales/1003")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(column)))
                << e.message().toStdString();
        }
        undo.rollback();
    }
}

// The lines are read by voucher type, and a bill's freight and typed taxes are spread over its
// lines so that together they give the header again.
TEST_F(GstSummary, BillLinesCarryTheirBillsHeaderForAnyVoucherType) {
    books_->party(QStringLiteral("SUP"));
    // A purchase of 1,000 at 18 % and 200 at 5 % with freight 100 and CGST and SGST typed as
    // 100.01: the freight falls 83.33 and 16.67 by taxable value, each share with its exact tax
    // (0.41667 a half at 5 %), and the first line takes the rest of the typed taxes.
    const qint64 p =
        books_->bill({.type = QStringLiteral("PURCHASE"),
                      .no = QStringLiteral("P/1"),
                      .date = QStringLiteral("2025-03-09"),
                      .party = QStringLiteral("SUP"),
                      .lines = {{2, 500, 18, QStringLiteral(" 8523 ")},
                                {10, 20, 5, QStringLiteral("1006"), QStringLiteral("KGS"), 0}},
                      .taxable = 1300,
                      .cgst = 100.01,
                      .sgst = 100.01,
                      .grand = 1500.02,
                      .charges = {100}});
    // Same party and day as P/1, so only the voucher type keeps this sale out of the result.
    books_->bill({.no = QStringLiteral("S/1"),
                  .date = QStringLiteral("2025-03-09"),
                  .party = QStringLiteral("SUP"),
                  .lines = {{1, 50, 18, QStringLiteral("8523")}},
                  .taxable = 50,
                  .cgst = 4.5,
                  .sgst = 4.5,
                  .grand = 59});
    books_->bill({.type = QStringLiteral("PURCHASE"),
                  .no = QStringLiteral("P/2"),
                  .date = QStringLiteral("2025-03-10"),
                  .party = QStringLiteral("SUP"),
                  .taxable = 10,
                  .grand = 10});  // no lines: nothing to carry it
    const std::vector<GstBillLine> lines =
        GstBillLines::read(*db_, kCo, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"),
                           {QStringLiteral("PURCHASE")});
    // The two lines of P/1 alone: S/1 is of another type and P/2 has no lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].billId, p);
    EXPECT_EQ(lines[0].voucherType, QStringLiteral("PURCHASE"));
    // The code was entered with spaces around it and comes back trimmed.
    EXPECT_EQ(lines[0].hsnCode, QStringLiteral("8523"));
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_TRUE(money::samePaise(lines[0].taxableValue, 1083.33)) << lines[0].taxableValue;
    // The second line has 5 + 0.41667 = 5.41667 by its rate, and the first takes what is left of
    // the typed 100.01, which is 94.59333. Its own 9 % would have been 97.50.
    EXPECT_TRUE(money::samePaise(lines[0].cgst, 94.59)) << lines[0].cgst;
    EXPECT_TRUE(money::samePaise(lines[0].sgst, 94.59));
    EXPECT_DOUBLE_EQ(lines[1].quantity, 10);
    EXPECT_TRUE(money::samePaise(lines[1].taxableValue, 216.67)) << lines[1].taxableValue;
    EXPECT_TRUE(money::samePaise(lines[1].cgst, 5.42)) << lines[1].cgst;
    // Shares rounded to the paisa must still add up to the header, or the return would differ from
    // the bill.
    EXPECT_TRUE(money::samePaise(lines[0].taxableValue + lines[1].taxableValue, 1300));
    EXPECT_TRUE(money::samePaise(lines[0].cgst + lines[1].cgst, 100.01));
    EXPECT_EQ(lines[1].unitCode, QStringLiteral("KGS"));
}

// Sums of amounts that a running double sum, even one that carries its rounding error along,
// gets a last digit different in some orders.
TEST(GstSumValue, TheSameAmountsGiveTheSameSumInAnyOrder) {
    std::vector<double> amounts = {-6e15, -1e15, -0.453, 0.739, 7e15};
    // next_permutation reaches all 120 orders only when it starts from the sorted one.
    std::sort(amounts.begin(), amounts.end());
    // Gathers the distinct results, so a single element means that every order gave the same
    // double.
    std::set<double> sums;
    do {
        GstSum s;
        for (const double a : amounts) s.add(a);
        sums.insert(s.value());
    } while (std::next_permutation(amounts.begin(), amounts.end()));
    ASSERT_EQ(sums.size(), 1u);
    // The three large amounts cancel out. Near 7e15 a double steps by whole units, so a plain
    // running sum would lose the small parts in many orders.
    EXPECT_EQ(*sums.begin(), 0.739 - 0.453);
    // Amounts in 1/1024 rupee add up exactly; zero and negative zero add nothing.
    GstSum exact;
    // The check total is kept in whole numbers, in 1/1024 rupee. It stays below about 5.3e14,
    // which a double still holds exactly, so the comparison at the end can ask for equality.
    qint64 units = 0;
    for (qint64 k = 1; k <= 5000; ++k) {
        // Every third amount is negative. The factor 1048576 is 1024 x 1024, so dividing by 1024
        // leaves a whole number and no rounding enters the amounts.
        const qint64 u = (k * 7919 % 100003) * (k % 3 == 0 ? -1 : 1) * 1048576;
        units += u;
        exact.add(static_cast<double>(u) / 1024);
    }
    exact.add(0.0);
    exact.add(-0.0);
    EXPECT_EQ(exact.value(), static_cast<double>(units) / 1024);
}

// The quick forms of the sums' and lines' arithmetic against money's own, on amounts of every
// kind: keyed decimals of two and more places, shares of a division, halves of a paisa and of a
// unit, neighbours of a half, large and tiny amounts, whole and part quantities.
TEST(GstSumValue, QuickFormsCountAsMoneyCountsEveryAmount) {
    std::vector<double> amounts = {
        0.0,           -0.0,      0.004,      0.005,       -0.005,          0.0049999,
        0.0050001,     1234.5675, 1636.8175,  2.675,       1.005,           0.285,
        288.215,       100.0 / 3, -200.0 / 7, 999999.995,  999999.99999999, 1e6,
        123456789.125, 1e-9,      5e-9,       1.000000005, 4.5e-8};
    // A fixed seed makes the same amounts on each run, so a failure can be repeated. It must not
    // be zero, since shifts and XOR would then give zero for ever.
    quint64 seed = 88172645463325252ull;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 3000; ++i) {
        // Sizes run from 0.01 to 1,000,000, and the amounts are keyed with 0 to 8 decimals. Each
        // call of next() moves the sequence on, so adding or reordering calls changes all the
        // amounts after it.
        const double magnitude = std::pow(10.0, static_cast<double>(next() % 9) - 2);
        const double raw = static_cast<double>(next() % 1000000) / 1000000.0 * magnitude;
        const int places = static_cast<int>(next() % 9);
        const double keyed = std::round(raw * std::pow(10.0, places)) / std::pow(10.0, places);
        const double sign = next() % 2 ? -1 : 1;
        amounts.push_back(sign * keyed);
        amounts.push_back(sign * raw);
        // The double next to the keyed amount on the side of zero. When the keyed amount lies on a
        // half, this one falls just below it, where a careless rounding goes wrong.
        amounts.push_back(std::nextafter(sign * keyed, 0.0));
    }
    for (const double a : amounts) {
        SCOPED_TRACE(money::shortestText(a).toStdString());
        // The sum of one amount in units: its paise and what it holds below, to the unit.
        const qint64 paise = money::toPaise(a);
        // Negative when the paise were rounded up. For 0.0050001 the paise are 1 and the rest is
        // -499,990, which gives 1,000,000 - 499,990 = 500,010 units of 1e-8 rupee.
        const qint64 below = std::llround((a - money::fromPaise(paise)) * 1e8);
        const std::string units = std::to_string(paise * 1'000'000 + below);
        GstSum sum;
        sum.add(a);
        EXPECT_EQ(sum.keptUnits(), units);
        GstBillLine line;
        line.cgst = a;
        // With a tax amount alone, the line is nil-rated exactly when money takes that amount as
        // settled.
        EXPECT_EQ(GstBillLines::isNilRated(line), money::isSettled(a));
        // The tax is cleared so that the rate alone decides the next check.
        line.cgst = 0;
        line.gstRate = a;
        EXPECT_EQ(GstBillLines::isNilRated(line), money::rateHundredths(a) == 0);
        // As a rate, and as a quantity of a few places, times rates and quantities.
        for (const double other : {3.0, -2.0, 0.5, 0.333, 7.0, 1e6, 18.0, 12.34, 0.29}) {
            if (std::abs(a) > 1e9) continue;
            // Each pair is tried both ways round, as quantity x rate and as rate x quantity. The
            // 0.25 is taken off after the product is rounded: 18 x 1,000,000 - 0.25 =
            // 17,999,999.75. The results must be the same double, not just the same paisa.
            for (const auto& [q, r] : {std::pair{other, a}, std::pair{a, other}})
                EXPECT_EQ(GstBillLines::lineValue(q, r, 0.25),
                          money::fromPaise(money::roundedProductPaise(q, r)) - 0.25)
                    << q << " x " << r;
        }
    }
}

// The month's bills are read first and their lines by bill id: bills entered out of date order
// keep their lines in date order, and the summary is the same with the lines kept or not.
TEST_F(GstSummary, BillsEnteredOutOfDateOrderKeepTheirLinesInDateOrder) {
    books_->party(QStringLiteral("REG"), QStringLiteral("03REG0000R1Z1"));
    books_->party(QStringLiteral("URP"));
    std::vector<qint64> byDate(4);
    const char* const dates[] = {"2025-03-20", "2025-03-02", "2025-03-20", "2025-03-09"};
    // The place of each bill in the sorted result, by order of entry. Bills 0 and 2 share 20
    // March, so the one entered first comes first.
    const int places[] = {2, 0, 3, 1};  // in date, then id order
    for (int i = 0; i < 4; ++i)
        byDate[static_cast<size_t>(places[i])] = books_->bill(
            {.type = i == 3 ? QStringLiteral("CREDIT_NOTE") : QStringLiteral("SALE"),
             .no = QStringLiteral("S/%1").arg(i),
             .date = QString::fromLatin1(dates[i]),
             .party = i % 2 ? QStringLiteral("REG") : QStringLiteral("URP"),
             .lines = {{1.5, 10.333, 18, QStringLiteral("1001")},
                       {2, 5, 5, QStringLiteral("2002"), QStringLiteral("KGS")}},
             .taxable = 25.5,
             .cgst = 1.64,
             .sgst = 1.65,
             .grand = 28.79});
    const Gstr1Period p = GstReturnHelper::readPeriod(*db_, kCo, QStringLiteral("2025-03-01"),
                                                      QStringLiteral("2025-03-31"));
    // Every bill has two lines, so its id must appear twice in a row, with no other bill in
    // between.
    std::vector<qint64> lineBills;
    for (const GstLineView& l : p.lines) lineBills.push_back(l.billId);
    EXPECT_EQ(lineBills, (std::vector<qint64>{byDate[0], byDate[0], byDate[1], byDate[1],
                                              byDate[2], byDate[2], byDate[3], byDate[3]}));
    const Gstr1SummaryResult s = summary();
    ASSERT_EQ(s.rows.size(), p.summary.rows.size());
    for (size_t i = 0; i < s.rows.size(); ++i) {
        SCOPED_TRACE(s.rows[i].label.toStdString());
        // Compared for equality and not to the paisa: both ways of reading must end in the very
        // same doubles.
        EXPECT_EQ(s.rows[i].count, p.summary.rows[i].count);
        EXPECT_EQ(s.rows[i].taxableValue, p.summary.rows[i].taxableValue);
        EXPECT_EQ(s.rows[i].cgst, p.summary.rows[i].cgst);
        EXPECT_EQ(s.rows[i].sgst, p.summary.rows[i].sgst);
    }
    // Row 12: three sales less one note, each bill's header on its first line.
    EXPECT_EQ(s.rows[19].count, 2);
    EXPECT_TRUE(money::samePaise(s.rows[19].taxableValue, 2 * 25.5));
    // The registered party has the sale of 2 March and the note of 9 March, which cancel out,
    // while both bills of 20 March went to the unregistered one.
    EXPECT_TRUE(money::samePaise(s.rows[20].taxableValue, 0)) << "one sale and the note";
}

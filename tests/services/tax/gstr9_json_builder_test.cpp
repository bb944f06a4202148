/*
 * Checks the annual return JSON that Gstr9JsonBuilder makes from bills written into a test
 * database. The tests write bills through books_, or lines straight in SQL, then build the
 * document and compare it with a stored golden file, with the annual figures of Gstr9ReturnHelper,
 * with the HSN tables of the March GSTR-1, or with entries worked out by hand. The writer and the
 * builder share db_, so a build sees just what was written and not rolled back before it. The last
 * test looks at the query plans of the builders' statements instead of their results.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <map>
#include <string>
#include <tuple>

#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/tax/gst_books.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kG9JsonCo = QStringLiteral("OVCOMP001");
// The first two digits of a GSTIN are the state code. The registered parties of these tests are in
// 03 as well, so their bills carry CGST and SGST; a bill to a customer in state 07 carries IGST.
const QString kG9Gstin = QStringLiteral("03ABCDE1234F1Z5");
const QString kG9YearFrom = QStringLiteral("2024-04-01");
const QString kG9YearTo = QStringLiteral("2025-03-31");

// Without ORVANTA_SOURCE_DIR the prefix is empty and the path starts at the root, so the golden
// test fails on opening the file and prints the path it tried.
QString g9GoldenPath() {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
           QStringLiteral("/tests/fixtures/gst/gstr9_fy_2024_25.json");
}

// The members are destroyed in reverse order: the book writer goes first, then this handle on the
// database, and the environment last. Keep env_ declared first, so that it is set up before SetUp
// runs and outlives what is opened in it.
class Gstr9Json : public ::testing::Test {
  protected:
    void SetUp() override {
        // The company is selected before database() is asked for, so that db_ is the handle to
        // this company's books.
        DatabaseHelper::instance().selectCompany(kG9JsonCo);
        db_ = DatabaseHelper::instance().database();
        // The writer gets the same database object that the builder reads later. The codes below
        // are put in with OR REPLACE, so their descriptions are the ones given here even if a code
        // is already in the list.
        books_ = std::make_unique<GstBooks>(*db_);
        // 1006 comes with the code list; 2002 is not in it.
        for (const auto& [code, description] :
             {std::pair{"1001", "Wheat and meslin"}, std::pair{"8471", "Computers"},
              std::pair{"8523", "Recorded media"}})
            db_->execute(QStringLiteral("INSERT OR REPLACE INTO hsn_sac_master (hsn_cd, "
                                        "hsn_description, gst_rate, uqc_code) VALUES (?, ?, 18, "
                                        "'NOS')"),
                         {QString::fromLatin1(code), QString::fromLatin1(description)});
    }
    // Builds the whole document anew on each call, so a test that changes the books calls it
    // again, and one that reads several tables keeps the result.
    Json doc() {
        return Gstr9JsonBuilder::build(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo, kG9Gstin);
    }
    // The entries of "table17" or "table18" as "code unit rate qty txval iamt camt samt", the
    // numbers as written; none when the member is missing.
    std::vector<std::string> entries(const char* table) {
        // The member is looked for before it is indexed, because reading a missing key of a const
        // Json is not allowed.
        const Json d = doc();
        std::vector<std::string> out;
        if (!d.contains(table)) return out;
        for (const Json& e : d[table]["items"]) {
            std::string s = e["hsn_sc"].get<std::string>() + " " + e["uqc"].get<std::string>();
            // dump() writes a double with its decimal point, so a rate of 18 appears as "18.0".
            // The strings thus check the number's type as well as its value: an integer 18 would
            // not match.
            for (const char* k : {"rt", "qty", "txval", "iamt", "camt", "samt"})
                s += " " + e[k].dump();
            out.push_back(s);
        }
        return out;
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

}  // namespace

// Compares the encoded text, not the parsed document, so a change in key order, spacing or number
// format fails too. After an intended change, run once with ORVANTA_WRITE_GOLDEN set and look at
// the difference in the fixture.
TEST_F(Gstr9Json, TheYearsBooksGiveTheGoldenFileByteForByte) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    const QByteArray written =
        Gstr9JsonBuilder::buildAndEncode(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo, kG9Gstin)
            .toUtf8();
    // With the variable set, the file is overwritten and then compared with what was just written,
    // so such a run proves nothing about the old contents. The end of this block closes the file,
    // which flushes it before it is opened again for reading.
    if (qEnvironmentVariableIsSet("ORVANTA_WRITE_GOLDEN")) {
        QFile out(g9GoldenPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written);
    }
    QFile golden(g9GoldenPath());
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << g9GoldenPath().toStdString();
    EXPECT_EQ(written.toStdString(), golden.readAll().toStdString());
    EXPECT_FALSE(written.endsWith('\n'));
}

// Ties the HSN tables to two other calculations: their sums to the annual rows, which come from
// the bills, and the entries of table 17 to the GSTR-1 of March. One month can stand for the year
// because the sales of these books all fall in March.
TEST_F(Gstr9Json, TheHsnTablesSumToTheReturnAndTable17IsTheYearsGstr1Hsn) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    const Json d = doc();
    const Gstr9SummaryResult s =
        Gstr9ReturnHelper::getAnnualData(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo);
    // Adds up the four amounts of all entries and compares each sum with the row to the paisa,
    // since adding doubles can leave a tiny binary remainder that an exact comparison would
    // report.
    const auto expectSums = [](const Json& items, const GstSectionRow& row) {
        SCOPED_TRACE(row.label.toStdString());
        double txval = 0, iamt = 0, camt = 0, samt = 0;
        for (const Json& e : items) {
            txval += e["txval"].get<double>();
            iamt += e["iamt"].get<double>();
            camt += e["camt"].get<double>();
            samt += e["samt"].get<double>();
        }
        EXPECT_TRUE(money::samePaise(txval, row.taxableValue)) << txval;
        EXPECT_TRUE(money::samePaise(iamt, row.igst)) << iamt;
        EXPECT_TRUE(money::samePaise(camt, row.cgst)) << camt;
        EXPECT_TRUE(money::samePaise(samt, row.sgst)) << samt;
    };
    expectSums(d["table17"]["items"], s.rows[14]);  // 4N: every bill here has item lines
    expectSums(d["table18"]["items"], s.rows[20]);  // 6A

    // The March GSTR-1's two HSN tables together, entry by entry.
    using Key = std::tuple<std::string, std::string, double>;
    // Entries are matched by code, unit and rate together. The rate is a double compared exactly,
    // which works as long as both builders write the same rate the same way.
    std::map<Key, std::vector<double>> gstr1;
    // The last date comes after the GSTIN here, unlike in Gstr9JsonBuilder::build, where both
    // dates stand before it.
    const Json g1 = Gstr1JsonBuilder::build(*db_, kG9JsonCo, QStringLiteral("2025-03-01"), kG9Gstin,
                                            QStringLiteral("2025-03-31"));
    for (const char* part : {"hsn_b2b", "hsn_b2c"})
        for (const Json& e : g1["hsn"][part]) {
            // The GSTR-1 splits a group between registered and unregistered buyers, while table 17
            // has it once. The first visit makes five zeros; on a second visit resize(5) changes
            // nothing, so the amounts of both parts add up.
            std::vector<double>& v = gstr1[{e["hsn_sc"], e["uqc"], e["rt"]}];
            v.resize(5);
            int i = 0;
            for (const char* k : {"qty", "txval", "iamt", "camt", "samt"})
                v[i++] += e[k].get<double>();
        }
    // The equal number of entries, with every key of table 17 found below, shows that no GSTR-1
    // group is left out.
    ASSERT_EQ(d["table17"]["items"].size(), gstr1.size());
    for (const Json& e : d["table17"]["items"]) {
        // Indexing the map with an unknown key inserts an empty vector, so the size check that
        // follows is what reports an entry the GSTR-1 does not have. It must stop the test, as
        // v[i++] would read past the end.
        const std::vector<double>& v = gstr1[{e["hsn_sc"], e["uqc"], e["rt"]}];
        ASSERT_EQ(v.size(), 5u) << e.dump();
        int i = 0;
        for (const char* k : {"qty", "txval", "iamt", "camt", "samt"})
            EXPECT_TRUE(money::samePaise(v[i++], e[k].get<double>())) << e.dump() << " " << k;
    }
}

// Runs small sets of bills through the builder and compares the entries as text. The parties are
// written once, before the savepoints, so each case rolls back only its own bills.
TEST_F(Gstr9Json, HsnEntriesByCodeRateAndUnitWithEachBillsHeaderOnItsLines) {
    books_->party(QStringLiteral("REG"), QStringLiteral("03REGIS0000R1Z1"));
    books_->party(QStringLiteral("SUP"), QStringLiteral("03SUPPL0000S1Z1"),
                  QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // Makes a bill within the state: halfTax is both the CGST and the SGST, and the grand total is
    // the taxable value plus twice that. Purchases and debit notes go to the supplier, other types
    // to the registered customer. The tax is given and not worked out from the lines, so a case
    // can make the header differ from what the rates give.
    const auto bill = [](const char* type, const char* date, std::vector<GstLineSpec> lines,
                         double taxable, double halfTax, std::vector<double> charges = {}) {
        return GstBillSpec{
            .type = QString::fromLatin1(type),
            .no = QStringLiteral("B"),
            .date = QString::fromLatin1(date),
            .party = std::string_view(type) == "PURCHASE" || std::string_view(type) == "DEBIT_NOTE"
                         ? QStringLiteral("SUP")
                         : QStringLiteral("REG"),
            .lines = std::move(lines),
            .taxable = taxable,
            .cgst = halfTax,
            .sgst = halfTax,
            .grand = taxable + 2 * halfTax,
            .charges = std::move(charges)};
    };
    // One piece at 500 and 18 percent, so each half of the tax is 45.
    const GstLineSpec computer{1, 500, 18, QStringLiteral("8471")};
    struct Case {
        const char* name;
        std::vector<GstBillSpec> bills;
        std::vector<std::string> table17, table18;
    };
    // In the freight case the goods are 1000 and 200, so the 100 splits into 83.33 and 16.67. At 9
    // percent the first share's tax is 7.50, raised to 8, and 90 + 8 = 98; at 2.5 percent the
    // second's is 0.42, raised to 1, and 5 + 1 = 6. Together they are the header's 104. In the
    // purchase case the lines at 9 percent would give 90, but the header's 90.4 is kept, and less
    // the note's 9 it leaves 81.4.
    const Case cases[] = {
        {"no bills: neither table", {}, {}, {}},
        {"a bill without item lines gives no entry",
         {bill("SALE", "2024-06-01", {}, 100, 9), bill("PURCHASE", "2024-06-01", {}, 100, 9)},
         {},
         {}},
        {"one code at two rates and in two units",
         {bill("SALE", "2024-06-01",
               {{1, 100, 12, QStringLiteral("1001")},
                {1, 100, 18, QStringLiteral("1001")},
                {2, 50, 18, QStringLiteral("1001"), QStringLiteral("KGS")}},
               300, 24)},
         {"1001 NOS 12.0 1.0 100.0 0.0 6.0 6.0", "1001 NOS 18.0 1.0 100.0 0.0 9.0 9.0",
          "1001 KGS 18.0 2.0 100.0 0.0 9.0 9.0"},
         {}},
        {"a code stored with blanks around it is the same code",
         {bill("SALE", "2024-06-01",
               {{1, 100, 18, QStringLiteral(" 1001 ")}, {1, 100, 18, QStringLiteral("1001")}}, 200,
               18)},
         {"1001 NOS 18.0 2.0 200.0 0.0 18.0 18.0"},
         {}},
        {"credit-note lines alone count negative",
         {bill("CREDIT_NOTE", "2024-06-01", {computer}, 500, 45)},
         {"8471 NOS 18.0 -1.0 -500.0 0.0 -45.0 -45.0"},
         {}},
        {"a sale and an equal credit note give zero",
         {bill("SALE", "2024-06-01", {computer}, 500, 45),
          bill("CREDIT_NOTE", "2024-06-02", {computer}, 500, 45)},
         {"8471 NOS 18.0 0.0 0.0 0.0 0.0 0.0"},
         {}},
        {"freight of 100 spread by taxable value, each share's tax rounded up at its rate",
         {bill("SALE", "2024-06-01",
               {{1, 1000, 18, QStringLiteral("1001")},
                {1, 200, 5, QStringLiteral("2002"), QStringLiteral("KGS")}},
               1300, 104, {100})},
         {"1001 NOS 18.0 1.0 1083.33 0.0 98.0 98.0", "2002 KGS 5.0 1.0 216.67 0.0 6.0 6.0"},
         {}},
        {"groups stand in the order of bill ids, not dates",
         {bill("SALE", "2024-12-01", {{1, 100, 5, QStringLiteral("2002"), QStringLiteral("KGS")}},
               100, 2.5),
          bill("SALE", "2024-05-01", {{1, 100, 18, QStringLiteral("1001")}}, 100, 9),
          bill("SALE", "2024-06-01", {{1, 100, 5, QStringLiteral("2002"), QStringLiteral("KGS")}},
               100, 2.5)},
         {"2002 KGS 5.0 2.0 200.0 0.0 5.0 5.0", "1001 NOS 18.0 1.0 100.0 0.0 9.0 9.0"},
         {}},
        {"a purchase's tax as typed from the supplier's bill, less a debit note",
         {bill("PURCHASE", "2024-06-01", {{10, 100, 18, QStringLiteral("8523")}}, 1000, 90.4),
          bill("DEBIT_NOTE", "2024-07-01", {{1, 100, 18, QStringLiteral("8523")}}, 100, 9)},
         {},
         {"8523 NOS 18.0 9.0 900.0 0.0 81.4 81.4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from books without bills. A bill left over from the case before would
        // add to the groups of the next one.
        SqlSavepoint undo(*db_);
        // Bills are written in the order listed, so their ids rise in that order whatever their
        // dates. The case about the order of groups rests on this.
        for (const GstBillSpec& b : c.bills) books_->bill(b);
        EXPECT_EQ(entries("table17"), c.table17);
        EXPECT_EQ(entries("table18"), c.table18);
        undo.rollback();
    }
}

// Covers the lookup of descriptions for a very long list of codes. The apostrophe in each code
// would break a statement that pasted the codes into its text instead of binding them.
TEST_F(Gstr9Json, DescriptionsOfEveryCodeAreFoundBoundInChunks) {
    books_->party(QStringLiteral("SUP"), QString(), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // More distinct codes than one statement may bind, each holding an apostrophe; all but the
    // last are in the code list.
    const int codes = 33000;
    // The header is written without lines, and the lines follow in one SQL statement. Each is 1
    // piece at 1, so they add up to the header's taxable value of 33000.
    const qint64 id = books_->bill({.type = QStringLiteral("PURCHASE"),
                                    .no = QStringLiteral("P/1"),
                                    .date = QStringLiteral("2024-06-01"),
                                    .party = QStringLiteral("SUP"),
                                    .taxable = codes});
    // The values are bound in the order of their marks in the text: the first ends the counting at
    // 33000, the second is the bill's id. The doubled quote is one apostrophe, and %05d pads the
    // number, so the codes run from H'00001 to H'33000.
    db_->execute(
        QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, uqc_code, "
                       "quantity, rate, discount_amount, gst_rate, cgst_amount, sgst_amount, "
                       "igst_amount) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                       "n WHERE i < ?) SELECT ?, 'Item', printf('H''%05d', i), 'NOS', 1, 1, 0, 0, "
                       "0, 0, 0 FROM n"),
        {codes, id});
    // Fills the code list from the lines just written, leaving out the last code. That code has
    // five digits already, so %1 gives the same text as the padded form.
    db_->execute(QStringLiteral("INSERT INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, "
                                "uqc_code) SELECT hsn_cd, 'Goods ' || hsn_cd, 0, 'NOS' FROM "
                                "invoice_item_entries WHERE invoice_id = ? AND hsn_cd <> ?"),
                 {id, QStringLiteral("H'%1").arg(codes)});
    const Json d = doc();
    const Json& items = d["table18"]["items"];
    ASSERT_EQ(items.size(), static_cast<size_t>(codes));
    EXPECT_EQ(items[0]["hsn_sc"], "H'00001");
    EXPECT_EQ(items[0]["desc"], "Goods H'00001");
    // Positions count from 0, so entry 30000 holds code 30001. It lies far into the list, where a
    // slip between two chunks would show as another code's description.
    EXPECT_EQ(items[30000]["desc"], "Goods H'30001");
    EXPECT_EQ(items[codes - 1]["desc"], "");
    // Counts the descriptions over the whole list, so codes lost at the edge of a chunk are
    // noticed although only a few entries are compared by text. The one without a description is
    // the code kept off the list.
    int described = 0;
    for (const Json& e : items) described += e["desc"].get<std::string>().empty() ? 0 : 1;
    EXPECT_EQ(described, codes - 1);
    // The books hold a purchase only, and a table without entries is left out of the document.
    EXPECT_FALSE(d.contains("table17"));
}

namespace {

// The year's bills entered out of date order, with what the walks over bills and lines pass
// over or must not lose: a cancelled bill with lines, bills of another year between them (more
// than one run of bill ids), a bill without lines, a credit note in a later month on an
// earlier bill, purchases and a debit note, and codes met in another order by id than by date.
void writeBillsAgainstTheirDates(GstBooks& books) {
    books.party(QStringLiteral("REG"), QStringLiteral("03REGIS0000R1Z1"));
    books.party(QStringLiteral("URP"));
    books.party(QStringLiteral("SUP"), QStringLiteral("03SUPPL0000S1Z1"),
                QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // Rice comes to 3 x 33.35 = 100.05 with 2.50 of each half tax. Wheat comes to 1.5 x 10.333 =
    // 15.4995, which is 15.50 in paise, with 1.40 of each half tax. The odd prices make rounding
    // matter.
    const GstLineSpec rice{3, 33.35, 5, QStringLiteral("1006"), QStringLiteral("KGS")};
    const GstLineSpec wheat{1.5, 10.333, 18, QStringLiteral("1001")};
    // Entered first but dated almost at the year's end. Its id is kept for the credit note further
    // down.
    const qint64 late = books.bill({.no = QStringLiteral("S/9"),
                                    .date = QStringLiteral("2025-03-30"),
                                    .party = QStringLiteral("URP"),
                                    .lines = {rice, wheat},
                                    .taxable = 150.05,
                                    .cgst = 5.89,
                                    .sgst = 5.89,
                                    .grand = 161.83});
    books.bill({.no = QStringLiteral("S/X"),
                .date = QStringLiteral("2024-09-09"),
                .party = QStringLiteral("REG"),
                .lines = {wheat},
                .taxable = 15.5,
                .cgst = 1.4,
                .sgst = 1.4,
                .grand = 18.3,
                .cancelled = true});
    // With the cancelled bill, these put 71 bills between S/9 and S/1. Their date is before the
    // year, so none of their amounts may reach a table.
    for (int i = 0; i < 70; ++i)
        books.bill({.no = QStringLiteral("OLD/%1").arg(i),
                    .date = QStringLiteral("2023-05-01"),
                    .party = QStringLiteral("REG"),
                    .lines = {rice},
                    .taxable = 100.05,
                    .cgst = 2.5,
                    .sgst = 2.5,
                    .grand = 105.05});
    // The first sale of the year by date, with wheat before rice and wheat twice. A walk by date
    // would therefore meet code 1001 first, and a walk by id meets 1006 first, in S/9.
    books.bill({.no = QStringLiteral("S/1"),
                .date = QStringLiteral("2024-04-01"),
                .party = QStringLiteral("REG"),
                .snapshotGstin = QStringLiteral("03REGIS0000R1Z1"),
                .lines = {wheat, rice, wheat},
                .taxable = 231.1,
                .cgst = 9.9,
                .sgst = 9.9,
                .grand = 250.9});
    // It has no lines, so it counts in the bill totals but gives no HSN entry.
    books.bill({.no = QStringLiteral("S/2"),
                .date = QStringLiteral("2024-06-15"),
                .party = QStringLiteral("URP"),
                .customerState = QStringLiteral("07"),
                .taxable = 1000,
                .igst = 180,
                .grand = 1180});
    // The two halves of the tax differ by a paisa, 2.50 and 2.51, so a mix-up of the two or a
    // value worked out from the rate would show. The bill it corrects has a lower id but a later
    // date than the note.
    books.bill({.type = QStringLiteral("CREDIT_NOTE"),
                .no = QStringLiteral("N/1"),
                .date = QStringLiteral("2025-02-01"),
                .party = QStringLiteral("URP"),
                .lines = {rice},
                .taxable = 100.05,
                .cgst = 2.5,
                .sgst = 2.51,
                .grand = 105.06,
                .original = late});
    books.bill({.type = QStringLiteral("PURCHASE"),
                .no = QStringLiteral("P/1"),
                .date = QStringLiteral("2024-05-05"),
                .party = QStringLiteral("SUP"),
                .lines = {wheat, {2, 250, 18, QStringLiteral("8523")}},
                .taxable = 515.5,
                .cgst = 46.4,
                .sgst = 46.4,
                .grand = 608.3});
    // Dated a month before the purchase but entered after it, so on the purchase side too the
    // order by id is not the order by date.
    books.bill({.type = QStringLiteral("DEBIT_NOTE"),
                .no = QStringLiteral("D/1"),
                .date = QStringLiteral("2024-04-02"),
                .party = QStringLiteral("SUP"),
                .lines = {{1, 250, 18, QStringLiteral("8523")}},
                .taxable = 250,
                .cgst = 22.5,
                .sgst = 22.5,
                .grand = 295});
}

}  // namespace

// The file reads the year's bills once and their lines by bill id: its tables must be what the
// annual figures and the date-ordered walk of each table's lines give on their own.
TEST_F(Gstr9Json, OneWalkByBillIdGivesWhatEachTableGivesAlone) {
    writeBillsAgainstTheirDates(*books_);
    const Json d = doc();
    const Gstr9SummaryResult s =
        Gstr9ReturnHelper::getAnnualData(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo);
    // The tables are compared as text, so key order and number format must agree as well, and 0.0
    // is not taken for -0.0.
    for (const auto& [name, table] :
         {std::pair{"table4", &s.jsonTable4}, std::pair{"table5", &s.jsonTable5},
          std::pair{"table6", &s.jsonTable6}, std::pair{"table7", &s.jsonTable7},
          std::pair{"table10", &s.jsonTable10}})
        EXPECT_EQ(d[name].dump(), table->dump()) << name;
    // The same HSN table worked out by itself. The last argument names the types whose lines are
    // subtracted.
    const Json outward =
        Gstr9JsonBuilder::_hsnSummary(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo,
                                      {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE")},
                                      {QStringLiteral("CREDIT_NOTE")});
    const Json inward =
        Gstr9JsonBuilder::_hsnSummary(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo,
                                      {QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE")},
                                      {QStringLiteral("DEBIT_NOTE")});
    // The two groups are rice at 5 percent in KGS and wheat at 18 percent. The count is asserted
    // because the first entry is read below.
    ASSERT_EQ(outward.size(), 2u);
    EXPECT_EQ(d["table17"]["items"].dump(2), outward.dump(2));
    EXPECT_EQ(d["table18"]["items"].dump(2), inward.dump(2));
    // Bill and line ids decide the order: the late March bill was entered first.
    EXPECT_EQ(outward[0]["hsn_sc"], "1006");
    // This is 150.05 of S/9 plus 1000 of S/2. S/1 went to a registered buyer, and the cancelled
    // bill and those of 2023 do not count.
    EXPECT_EQ(s.jsonTable4["b2c"]["txval"].dump(), "1150.05");
    EXPECT_EQ(s.jsonTable4["cr_nt"]["samt"].dump(), "2.51");

    // A line amount that is not a number stops the file, naming its bill.
    db_->execute(QStringLiteral("UPDATE invoice_item_entries SET rate = 'ten' WHERE invoice_id = "
                                "(SELECT id FROM invoice_master WHERE invoice_no = 'P/1')"));
    // This comes last because the bad rate stays in the books and would stop any later build.
    // ADD_FAILURE only records a failure and throws nothing, so the catch does not hide a build
    // that went through.
    try {
        doc();
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("P/1"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("rate"))) << e.message().toStdString();
    }
}

// Both returns read the bills and their lines from the GST indexes alone: a column added to one
// of their statements that the index lacks would send each row back to its table.
TEST_F(Gstr9Json, TheReturnsReadBillsAndLinesFromTheirIndexesAlone) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    QStringList statements;
    // The hook is used as a listener: it keeps each different statement once and returns an empty
    // string, so that no failure is asked for.
    db_->setFailureHook([&](const QString& sql) {
        if (!statements.contains(sql)) statements << sql;
        return QString();
    });
    Gstr1JsonBuilder::build(*db_, kG9JsonCo, QStringLiteral("2025-03-01"), kG9Gstin,
                            QStringLiteral("2025-03-31"));
    // The derivation from the bills, as the kept sums derive each date.
    Gstr9JsonBuilder::buildDerived(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo, kG9Gstin);
    // The hook must be off before the loop. It would otherwise append the EXPLAIN statements to
    // the list that is being walked.
    db_->setFailureHook({});
    int read = 0;
    for (const QString& sql : statements) {
        if (!sql.contains(QStringLiteral("FROM invoice_"))) continue;
        for (const QVariantMap& row : db_->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
            const QString detail = row.value(QStringLiteral("detail")).toString();
            // Only the steps that reach the bills, the lines or a whole table are checked; other
            // steps of a plan, such as sorting, are passed over.
            if (!detail.startsWith(QStringLiteral("SEARCH im")) &&
                !detail.startsWith(QStringLiteral("SEARCH ie")) &&
                !detail.startsWith(QStringLiteral("SCAN")))
                continue;
            ++read;
            // The bills that notes correct are looked up by id, a few at most.
            EXPECT_TRUE(detail.contains(QStringLiteral("USING COVERING INDEX idx_gst_")) ||
                        detail.contains(QStringLiteral("USING INTEGER PRIMARY KEY")))
                << detail.toStdString() << "\n" << sql.toStdString();
        }
    }
    // The line statement has the same text in both returns and was kept once, so there are two
    // bill statements and one for the lines. The exact count also fails if the filters above stop
    // matching, when the loop would check nothing.
    EXPECT_EQ(read, 3) << "the bills of each return, and the lines of both by bill id";
    // A ledger's statement over the same columns keeps the ledgers' narrower index.
    const std::vector<QVariantMap> ledger = db_->query(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT im.invoice_date, im.id, im.voucher_type, "
                       "im.invoice_no, im.account_code, im.taxable_amount FROM invoice_master im "
                       "WHERE im.company_id = ? AND im.is_cancelled = 0 AND im.voucher_type IN "
                       "('SALE', 'DEBIT_NOTE') AND im.invoice_date >= ? ORDER BY im.invoice_date"),
        {kG9JsonCo, kG9YearFrom});
    // One plan row means one step through the index and no separate sort for the ORDER BY.
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_FALSE(ledger[0].value(QStringLiteral("detail")).toString().contains(
        QStringLiteral("idx_gst_")))
        << ledger[0].value(QStringLiteral("detail")).toString().toStdString();
}

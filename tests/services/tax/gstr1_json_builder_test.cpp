/*
 * Checks the GSTR-1 return built from a company's bills, both as a JSON document and as the exact
 * text of the file. The fixture opens a test database, each database test writes bills into it
 * through books_, and text() or doc() then runs the builder over a date range; results are
 * compared with a golden file, literal JSON, the summary from GstReturnHelper, or the message of a
 * refused build. The tests of numbers need no database: they compare rounding and the streaming
 * writer GstJsonText with the JSON library's own dump. Bills must be written before the builder is
 * called, since it reads them from the database.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/tax/gst_books.h"
#include "services/tax/gst_json_text.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kJsonCo = QStringLiteral("OVCOMP001");
const QString kGstin = QStringLiteral("03ABCDE1234F1Z5");

// Without ORVANTA_SOURCE_DIR the variable reads as empty and the path starts at the root
// directory, so the golden test fails to open it and prints the path it tried.
QString goldenPath() {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
           QStringLiteral("/tests/fixtures/gst/gstr1_march_2025.json");
}

// Members are destroyed in reverse order of declaration: books_ goes before the db_ it was built
// on, and env_, which exists before SetUp runs, goes last. Keep that order when adding members.
class Gstr1Json : public ::testing::Test {
  protected:
    void SetUp() override {
        // The company is chosen first, because database() is then asked for the connection of that
        // selection.
        DatabaseHelper::instance().selectCompany(kJsonCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<GstBooks>(*db_);
    }
    // The builder takes the GSTIN between the two dates. All four arguments after the database are
    // strings, so swapping them here would still compile.
    QByteArray text(const QString& from = QStringLiteral("2025-03-01"),
                    const QString& to = QStringLiteral("2025-03-31")) {
        return Gstr1JsonBuilder::buildAndEncode(*db_, kJsonCo, from, kGstin, to);
    }
    Json doc(const QString& from = QStringLiteral("2025-03-01"),
             const QString& to = QStringLiteral("2025-03-31")) {
        return Gstr1JsonBuilder::build(*db_, kJsonCo, from, kGstin, to);
    }
    // The message build() raises, or "" when it builds.
    QString refusal() {
        // Only DataError counts as a refusal. Another exception type escapes and fails the test
        // instead of passing as a message.
        try {
            doc();
        } catch (const DataError& e) {
            return e.message();
        }
        return QString();
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

}  // namespace

TEST_F(Gstr1Json, MarchBooksGiveTheGoldenFileByteForByte) {
    writeMarchBills(*books_);
    const QByteArray written = text();
    // With ORVANTA_WRITE_GOLDEN set, the fixture is rewritten first and the comparison below reads
    // back what was just written, so such a run only regenerates the file. The block's scope
    // matters: it closes and flushes out before the same path is opened for reading.
    if (qEnvironmentVariableIsSet("ORVANTA_WRITE_GOLDEN")) {
        QFile out(goldenPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written);
    }
    QFile golden(goldenPath());
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenPath().toStdString();
    EXPECT_EQ(written.toStdString(), golden.readAll().toStdString());
    // The text ends at its closing brace. An editor that adds a final newline to the fixture
    // breaks the comparison above.
    EXPECT_FALSE(written.endsWith('\n'));
}

TEST_F(Gstr1Json, EachHsnArraySumsToItsSummaryRow) {
    writeMarchBills(*books_);
    const Json d = doc();
    const Gstr1SummaryResult s = GstReturnHelper::getSummary(
        *db_, kJsonCo, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    // Adds up the four amounts over one HSN array and holds them against one summary row, whose
    // label is put in the trace so that a failure tells which table is off. Sums of doubles drift
    // in their last bits, hence samePaise and not plain equality.
    const auto check = [](const Json& entries, const GstSectionRow& row) {
        SCOPED_TRACE(row.label.toStdString());
        double txval = 0, iamt = 0, camt = 0, samt = 0;
        for (const Json& e : entries) {
            txval += e["txval"].get<double>();
            iamt += e["iamt"].get<double>();
            camt += e["camt"].get<double>();
            samt += e["samt"].get<double>();
        }
        EXPECT_TRUE(money::samePaise(txval, row.taxableValue));
        EXPECT_TRUE(money::samePaise(iamt, row.igst));
        EXPECT_TRUE(money::samePaise(camt, row.cgst));
        EXPECT_TRUE(money::samePaise(samt, row.sgst));
    };
    // Summary rows are picked by position, 20 for registered and 21 for unregistered buyers.
    // Inserting a row before them means changing these indices.
    check(d["hsn"]["hsn_b2b"], s.rows[20]);
    check(d["hsn"]["hsn_b2c"], s.rows[21]);
}

TEST_F(Gstr1Json, AnEmptyRangeGivesTheHeaderOnlyAndThePeriodComesFromTheToDate) {
    writeMarchBills(*books_);
    // No bills fall in April, so the sections are left out altogether and not written as empty
    // arrays; the four header keys remain.
    EXPECT_EQ(text(QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30")),
              QByteArray("{\n  \"gstin\": \"03ABCDE1234F1Z5\",\n  \"fp\": \"042025\",\n"
                         "  \"version\": \"GST3.2.2\",\n  \"hash\": \"hash\"\n}"));
    books_->bill({.no = QStringLiteral("OV/Sales/2001"),
                  .date = QStringLiteral("2025-04-10"),
                  .party = QStringLiteral("CUS_A"),
                  .snapshotGstin = QStringLiteral("03PQRST5678K1Z2"),
                  .lines = {{1, 100, 18, QStringLiteral("1001")}},
                  .taxable = 100,
                  .cgst = 9,
                  .sgst = 9,
                  .grand = 118});
    // The range straddles two months and its last day is the date of the new bill, which shows
    // that the end date is included. The period is April, 042025, although the range starts in
    // March.
    const Json d = doc(QStringLiteral("2025-03-15"), QStringLiteral("2025-04-10"));
    EXPECT_EQ(d["fp"], "042025");
    const Json& inv = d["b2b"][0]["inv"];  // A and B are before the 15th
    // A fatal check, so that inv[0] is not read from an empty array.
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv[0]["inum"], "OV/Sales/2001");
    EXPECT_EQ(d["cdnr"][0]["nt"][0]["nt_num"], "CN/1");
    // A document series starts at its first number inside the range, here 1005, and not at the
    // first number in the books.
    EXPECT_EQ(d["doc_issue"]["doc_det"][0]["docs"][0]["from"], "OV/Sales/1005");
}

TEST_F(Gstr1Json, UnregisteredSuppliesGoByPlaceOfSupplyAndTheirNotesByTheBillTheyCorrect) {
    const MarchBills m = writeMarchBills(*books_);
    // A 0 % bill to another state (nil-rated, so in no B2CS group), a small inter-state bill,
    // and three inter-state notes to unregistered parties: on the B2CL bill D, on the small
    // bill, on none.
    books_->bill({.no = QStringLiteral("OV/Sales/1006"),
                  .date = QStringLiteral("2025-03-26"),
                  .party = QStringLiteral("CUS_D"),
                  .customerState = QStringLiteral("07"),
                  .lines = {{1, 5000, 0, QStringLiteral("0713")}},
                  .taxable = 5000,
                  .grand = 5000});
    // The id is kept so that CN/4 can name this bill as its original. Tax is 2000 at 18 % = 360,
    // all of it IGST because the buyer is in another state.
    const qint64 small = books_->bill({.no = QStringLiteral("OV/Sales/1007"),
                                       .date = QStringLiteral("2025-03-26"),
                                       .party = QStringLiteral("CUS_D"),
                                       .customerState = QStringLiteral("08"),
                                       .lines = {{1, 2000, 18, QStringLiteral("8471")}},
                                       .taxable = 2000,
                                       .igst = 360,
                                       .grand = 2360});
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("CN/3"),
                  .date = QStringLiteral("2025-03-27"),
                  .party = QStringLiteral("CUS_D"),
                  .customerState = QStringLiteral("07"),
                  .lines = {{1, 10000, 5, QStringLiteral("1006"), QStringLiteral("KGS")}},
                  .taxable = 10000,
                  .igst = 500,
                  .grand = 10500,
                  .original = m.d});
    // Same place and rate as the small bill it corrects, so it is netted into that bill's B2CS
    // group and not listed as a note.
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("CN/4"),
                  .date = QStringLiteral("2025-03-28"),
                  .party = QStringLiteral("CUS_D"),
                  .customerState = QStringLiteral("08"),
                  .lines = {{1, 500, 18, QStringLiteral("8471")}},
                  .taxable = 500,
                  .igst = 90,
                  .grand = 590,
                  .original = small});
    // With no original to follow, this note goes by its own place of supply and makes a group of
    // its own with negative amounts.
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("CN/5"),
                  .date = QStringLiteral("2025-03-28"),
                  .party = QStringLiteral("CUS_D"),
                  .customerState = QStringLiteral("09"),
                  .lines = {{1, 100, 18, QStringLiteral("8471")}},
                  .taxable = 100,
                  .igst = 18,
                  .grand = 118});
    const Json d = doc();
    // Comparing dumps also checks key order and number type: the integer 0 of csamt prints as 0, a
    // real zero as 0.0. Place 08 nets the bill and CN/4: 2000 - 500 = 1500 and 360 - 90 = 270.
    // Place 09 holds CN/5 alone, so it is -100 and -18.
    EXPECT_EQ(d["b2cs"].dump(), Json::parse(R"([
        {"sply_ty": "INTRA", "rt": 18.0, "typ": "OE", "pos": "03", "txval": 500.0,
         "camt": 45.0, "samt": 45.0, "csamt": 0},
        {"sply_ty": "INTER", "rt": 18.0, "typ": "OE", "pos": "08", "txval": 1500.0,
         "iamt": 270.0, "csamt": 0},
        {"sply_ty": "INTER", "rt": 18.0, "typ": "OE", "pos": "09", "txval": -100.0,
         "iamt": -18.0, "csamt": 0}])")
                                    .dump());
    EXPECT_EQ(d["nil"].dump(), Json::parse(R"({"inv": [{"sply_ty": "INTRB2C", "expt_amt": 0.0,
        "nil_amt": 5000.0, "ngsup_amt": 0.0}]})")
                                   .dump());
    // Of the three new notes only CN/3 is listed singly, because its original is a large bill; its
    // amounts stay positive, with ntty "C" marking the credit.
    EXPECT_EQ(d["cdnur"].dump(), Json::parse(R"([
        {"typ": "B2CL", "nt_num": "CN/3", "nt_dt": "27-03-2025", "ntty": "C", "val": 10500.0,
         "pos": "07", "itms": [{"num": 1, "itm_det": {"txval": 10000.0, "rt": 5.0, "csamt": 0,
         "iamt": 500.0}}]}])")
                                     .dump());
    // The summary keeps every unregistered note in its CDNUR row; the HSN table nets them all.
    const Gstr1SummaryResult s = GstReturnHelper::getSummary(
        *db_, kJsonCo, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    // Four notes are the three added here and one from the March books. The new ones come to 10000
    // + 500 + 100 = 10600, so the March note accounts for the other 500 of the 11100. That 500 is
    // already netted in the 150500 below, which is why only 10600 is taken off there.
    EXPECT_EQ(s.rows[16].count, 4);
    EXPECT_TRUE(money::samePaise(s.rows[16].taxableValue, -11100));
    EXPECT_TRUE(money::samePaise(s.rows[21].taxableValue, 150500 + 5000 + 2000 - 10600));
}

// The file as written while walking is the library's dump of the parsed file, byte for byte, on
// a month with every section: a nil-rated bill, a note on the large bill, a party billed with a
// GSTIN of quotes, a backslash, a tab and non-ASCII letters, and amounts on a half paisa.
TEST_F(Gstr1Json, TheFileIsTheDumpOfItsDocumentInEverySection) {
    const MarchBills m = writeMarchBills(*books_);
    books_->party(QStringLiteral("CUS_ODD"));
    books_->bill({.no = QStringLiteral("OV/Sales/1006"),
                  .date = QStringLiteral("2025-03-26"),
                  .party = QStringLiteral("CUS_D"),
                  .lines = {{1, 5000, 0, QStringLiteral("0713")}},
                  .taxable = 5000,
                  .grand = 5000});
    // The lines give 3 x 0.145 = 0.435 and 1234.5675, together the taxable 1235.0025. The GSTIN
    // comes from the bill's snapshot, as the party was created without one.
    books_->bill({.no = QStringLiteral("OV/Sales/1007"),
                  .date = QStringLiteral("2025-03-27"),
                  .party = QStringLiteral("CUS_ODD"),
                  .snapshotGstin = QStringLiteral("03\"Q\\R\t₹ĀZ"),
                  .lines = {{3, 0.145, 18, QStringLiteral("100110"), QStringLiteral("GMS")},
                            {1, 1234.5675, 12, QStringLiteral("12345678")}},
                  .taxable = 1235.0025,
                  .cgst = 74.1,
                  .sgst = 74.1,
                  .grand = 1383.2});
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"),
                  .no = QStringLiteral("CN/3"),
                  .date = QStringLiteral("2025-03-28"),
                  .party = QStringLiteral("CUS_D"),
                  .customerState = QStringLiteral("07"),
                  .lines = {{1, 10000, 5, QStringLiteral("1006"), QStringLiteral("KGS")}},
                  .taxable = 10000,
                  .igst = 500,
                  .grand = 10500,
                  .original = m.d});
    const QByteArray file = text();
    const Json d = Json::parse(file.cbegin(), file.cend());
    for (const char* section : {"b2b", "b2cl", "b2cs", "nil", "cdnr", "cdnur", "hsn", "doc_issue"})
        EXPECT_TRUE(d.contains(section)) << section;
    // The odd party forms the third B2B group, after the two from the March books. Reading its
    // GSTIN back unchanged shows that the escapes survive a round trip.
    EXPECT_EQ(d["b2b"][2]["ctin"], "03\"Q\\R\t₹ĀZ");
    // text() and doc() reach the same bytes by two routes: the builder's own encoding, and the
    // finished document passed through portalJsonText.
    EXPECT_EQ(file, Gstr1JsonBuilder::portalJsonText(doc()).toUtf8());
}

TEST_F(Gstr1Json, LargeBillsGroupByPlaceInTheOrderPlacesFirstOccur) {
    books_->party(QStringLiteral("URP"));
    int n = 0;
    // Initializers in braces are evaluated left to right, so ++n in the number takes effect before
    // the date uses n: the first bill is L/1 of 2025-03-01. Moving .date ahead of .no would break
    // this.
    for (const char* pos : {"07", "08", "07"})
        books_->bill({.no = QStringLiteral("L/%1").arg(++n),
                      .date = QStringLiteral("2025-03-0%1").arg(n),
                      .party = QStringLiteral("URP"),
                      .customerState = QString::fromLatin1(pos),
                      .lines = {{1, 200000, 5, QStringLiteral("1006")}},
                      .taxable = 200000,
                      .igst = 10000,
                      .grand = 210000});
    // Held by value on purpose. A reference into the temporary that doc() returns would dangle
    // after this statement.
    const Json b2cl = doc()["b2cl"];
    ASSERT_EQ(b2cl.size(), 2u);
    EXPECT_EQ(b2cl[0]["pos"], "07");
    // L/3 joins the group opened by L/1 although L/2, for another place, came between them.
    ASSERT_EQ(b2cl[0]["inv"].size(), 2u);
    EXPECT_EQ(b2cl[0]["inv"][1]["inum"], "L/3");
    EXPECT_EQ(b2cl[0]["inv"][0].dump(), Json::parse(R"({"inum": "L/1", "idt": "01-03-2025",
        "val": 210000.0, "itms": [{"num": 1, "itm_det": {"txval": 200000.0, "rt": 5.0,
        "csamt": 0, "iamt": 10000.0}}]})")
                                            .dump());
    EXPECT_EQ(b2cl[1]["pos"], "08");
}

TEST(Gstr1JsonNumbers, AmountsArePaiseAndRealsKeepOneDecimal) {
    struct Case {
        double in, out;
    };
    // Halves round away from zero as they are written in decimal, not as the double stores them:
    // 1.005 * 100 is 100.49999999999999 in binary, so a plain round would give 1.00 where 1.01 is
    // wanted.
    for (const Case& c :
         {Case{2.675, 2.68}, Case{1.005, 1.01}, Case{-2.675, -2.68}, Case{1234.5, 1234.5},
          Case{0.004, 0}, Case{-0.001, 0}, Case{-0.005, -0.01}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Gstr1JsonBuilder::_r2(c.in), c.out);
    }
    // The equality check above cannot see this, because -0.0 == 0.0. A negative zero would be
    // printed as -0.0 in the file.
    EXPECT_FALSE(std::signbit(Gstr1JsonBuilder::_r2(-0.001))) << "no negative zero";
    Json d = Json::object();
    d["a"] = Gstr1JsonBuilder::_r2(1234.5);
    d["b"] = Gstr1JsonBuilder::_r2(100);
    d["c"] = Json::array({0.25, 3.0, 40.0});
    d["d"] = Gstr1JsonBuilder::_r2(-0.001);
    d["e"] = Gstr1JsonBuilder::_r2(123456789012.34);
    d["f"] = Json::array();
    d["g"] = 0;
    d["h"] = "Ā\"\\";
    EXPECT_EQ(
        Gstr1JsonBuilder::portalJsonText(d),
        QStringLiteral("{\n  \"a\": 1234.5,\n  \"b\": 100.0,\n  \"c\": [\n    0.25,\n    3.0,\n"
                       "    40.0\n  ],\n  \"d\": 0.0,\n  \"e\": 123456789012.34,\n  \"f\": [],\n"
                       "  \"g\": 0,\n  \"h\": \"Ā\\\"\\\\\"\n}"));
    EXPECT_EQ(Gstr1JsonBuilder::returnPeriod(QStringLiteral("2025-03-31")),
              QStringLiteral("032025"));
}

// The text written as it is walked is the library's dump of the same document, for the scalars
// written without the library (numbers, plain ASCII) and those it still writes (escapes, other
// characters, text that is not UTF-8).
TEST(Gstr1JsonNumbers, TheWalkedTextIsTheLibrarysDump) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Corners of number printing: both zeros, values the library writes with an exponent, the
    // smallest positive double, and NaN and infinity, which JSON cannot hold and the library
    // writes as null.
    const std::vector<double> reals = {0.0,
                                       -0.0,
                                       18.0,
                                       1234.5,
                                       -0.25,
                                       1e-7,
                                       1e16,
                                       123456789012.34,
                                       5e-324,
                                       nan,
                                       std::numeric_limits<double>::infinity()};
    // The smallest 64-bit integer has no positive counterpart, so a writer that negates before
    // printing digits would overflow on it.
    const std::vector<qint64> integers = {0, -5, 42, std::numeric_limits<qint64>::min()};
    // 0x1f is the last control character that JSON must escape, while 0x7f goes out as it is. The
    // emoji is a surrogate pair in QString and four bytes in UTF-8.
    const std::vector<QString> texts = {QString(),
                                        QStringLiteral("OV/Sales/1001"),
                                        QStringLiteral("say \"no\""),
                                        QStringLiteral("back\\slash"),
                                        QStringLiteral("tab\tand\nline"),
                                        QString(QChar(0x7f)),
                                        QString(QChar(0x1f)),
                                        QStringLiteral("Ā ₹ 😀")};
    // The writer and the library document are filled side by side with the same keys in the same
    // order; a step added to one needs its twin in the other, or the final comparison fails.
    GstJsonText w;
    Json d = Json::object();
    w.beginObject();
    w.key("reals");
    w.beginArray();
    for (const double r : reals) w.value(r);
    w.endArray();
    d["reals"] = reals;
    w.key("integers");
    w.beginArray();
    for (const qint64 i : integers) w.value(i);
    w.endArray();
    d["integers"] = integers;
    w.key("texts");
    w.beginArray();
    Json texted = Json::array();
    for (const QString& t : texts) {
        // Each text goes through both overloads, QString and string_view, so the expected array
        // holds it twice. The view points into a temporary that lives only until the end of the
        // statement.
        w.value(t);
        w.value(std::string_view(t.toStdString()));
        texted.push_back(t.toStdString());
        texted.push_back(t.toStdString());
    }
    w.endArray();
    d["texts"] = texted;
    w.member("literal", "N");
    d["literal"] = "N";
    w.key("empty");
    w.beginObject();
    w.endObject();
    d["empty"] = Json::object();
    // Deeper than the indents kept ready.
    w.key("deep");
    Json deep = Json::array({1});
    for (int i = 0; i < 70; ++i) w.beginArray();
    w.value(1);
    // deep starts as [1], one level, and 69 wraps bring it to the 70 arrays opened above. The 70th
    // close stands after the loop because it has no wrap to match.
    for (int i = 0; i < 69; ++i) {
        w.endArray();
        deep = Json::array({deep});
    }
    w.endArray();
    d["deep"] = deep;
    w.endObject();
    EXPECT_EQ(w.text().toStdString(), d.dump(2));
    // Bytes that are not UTF-8 are refused as the library's dump refuses them.
    GstJsonText bad;
    // The byte 0xff cannot occur in UTF-8. The exception must come from value() itself, not from a
    // later call to text().
    EXPECT_THROW(bad.value(std::string_view("\xff")), Json::type_error);
}

// Whole paise are written without the library: each as its shortest form, the library's text
// of the same double, on both sides of every place where the form changes (a tenth, a whole
// number, a zero, the sign, 10^13) and over random paise at every size; doubles that are not
// whole paise (a third decimal, a hair off a paisa) go to the library as before.
TEST(Gstr1JsonNumbers, WholePaiseAreWrittenAsTheLibraryWritesThem) {
    std::vector<double> reals = {0.01,  0.1,   0.05,  0.5,   1.0,   1.1,  1.01,  10.0,
                                 99.99, 100.0, 0.001, 0.125, 2.675, 1e13, -1e13, 9999999999999.99,
                                 -0.01, -0.1,  -1.0,  -0.0,  0.0,   1e-2, 18.0,  1234.5675};
    // The fixed seed makes a failure repeatable with the same standard library; the distribution
    // may give other numbers under another one.
    std::mt19937_64 random(115);
    for (int digits = 1; digits <= 15; ++digits) {
        // The bound is in paise: 15 digits give 10^15 paise, which is 10^13 in rupees, the same
        // limit as the fixed cases above. Starting from one digit gives small amounts as many
        // samples as large ones.
        const qint64 top = static_cast<qint64>(std::pow(10.0, digits));
        std::uniform_int_distribution<qint64> paise(-top, top);
        for (int i = 0; i < 400; ++i) {
            const double x = static_cast<double>(paise(random)) / 100.0;
            // The nearest doubles on either side of a whole paisa print with more digits, and the
            // writer must not round them to the paisa.
            reals.insert(reals.end(), {x, std::nextafter(x, 1e300), std::nextafter(x, -1e300)});
        }
    }
    for (const double x : reals) {
        GstJsonText w;
        w.value(x);
        // Stops at the first mismatch, with 17 digits, enough to identify the double exactly.
        ASSERT_EQ(w.text().toStdString(), Json(x).dump()) << std::setprecision(17) << x;
    }
}

TEST_F(Gstr1Json, CodesAndNumbersThePortalRefusesStopTheBuild) {
    writeMarchBills(*books_);
    EXPECT_EQ(refusal(), QString());
    struct HsnCase {
        const char* code;
        bool taken;
    };
    // Codes of 4, 6 or 8 digits are taken, and spaces around them do not matter; other lengths,
    // letters and an empty code are refused. The code is not put back after each case, so the last
    // case must be a taken one, or the number cases below would fail on the HSN code.
    for (const HsnCase& c :
         {HsnCase{"10", false}, HsnCase{"100", false}, HsnCase{"10011", false},
          HsnCase{"123456789", false}, HsnCase{"10A1", false}, HsnCase{"", false},
          HsnCase{" 8471 ", true}, HsnCase{"847130", true}, HsnCase{"84713010", true}}) {
        SCOPED_TRACE(c.code);
        db_->execute(
            QStringLiteral("UPDATE invoice_item_entries SET hsn_cd = ? WHERE invoice_id = "
                           "(SELECT id FROM invoice_master WHERE invoice_no = 'OV/Sales/1003')"),
            {QString::fromLatin1(c.code)});
        const QString message = refusal();
        if (c.taken) {
            EXPECT_EQ(message, QString());
        } else {
            // A refusal has to quote the offending code and name the bill, so that the user can
            // find it.
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.code))))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("OV/Sales/1003"))) << message.toStdString();
        }
    }

    struct NumberCase {
        const char* no;
        const char* replaces;
        bool taken;
    };
    // A number may have 16 characters at most, and a space, underscore or dot is refused. It is
    // checked where the file shows it: in a listed bill or note, or as the first or last of a
    // document series.
    const NumberCase numbers[] = {
        {"OV/CreditNote/1001", "CN/1", false},  // 18 characters
        {"ABCDEFGHIJ12345/", "CN/1", true},     // 16
        {"CN 1", "CN/1", false},
        {"CN_1", "CN/1", false},
        {"OV/Sales/1001X", "OV/Sales/1001", true},
        {"OV/Sales/1001-ABCD", "OV/Sales/1001", false},  // a B2B number
        {"CN.2", "CN/2", false},                     // a netted note, but the last of its series
        {"OV Sales 1003", "OV/Sales/1003", true},    // a B2CS bill inside its series: not written
        {"OV/Sales/1005.", "OV/Sales/1005", false},  // cancelled, but the series ends on it
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.no);
        const QString no = QString::fromLatin1(c.no);
        db_->execute(
            QStringLiteral("UPDATE invoice_master SET invoice_no = ? WHERE invoice_no = ?"),
            {no, QString::fromLatin1(c.replaces)});
        const QString message = refusal();
        if (c.taken)
            EXPECT_EQ(message, QString());
        else
            EXPECT_TRUE(message.contains(no)) << message.toStdString();
        // Puts the old number back, so that each case starts from the same books. The checks above
        // are non-fatal, so this runs even after a failure.
        db_->execute(
            QStringLiteral("UPDATE invoice_master SET invoice_no = ? WHERE invoice_no = ?"),
            {QString::fromLatin1(c.replaces), no});
    }
}

TEST_F(Gstr1Json, OnlyCreditNotesAndOnlyCancelledBillsStillListTheirDocuments) {
    books_->party(QStringLiteral("REG"), QStringLiteral("03REG0000R1Z1"));
    // Numbered against their dates: the series runs by date, not by number.
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"), .no = QStringLiteral("N/9"),
                  .date = QStringLiteral("2025-03-02"), .party = QStringLiteral("REG"),
                  .lines = {{2, 100, 18, QStringLiteral("1001"), QStringLiteral("NOS")},
                            {3, 50, 18, QStringLiteral("1001"), QStringLiteral("KGS")}},
                  .taxable = 350, .cgst = 31.5, .sgst = 31.5, .grand = 413});
    books_->bill({.type = QStringLiteral("CREDIT_NOTE"), .no = QStringLiteral("N/3"),
                  .date = QStringLiteral("2025-03-05"), .party = QStringLiteral("REG"),
                  .taxable = 10, .grand = 10, .cancelled = true});
    Json d = doc();
    // The keys are collected before d is indexed: d is not const, and [] with a missing key would
    // add it. Their order is also checked, and sections without content must be absent.
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"gstin", "fp", "version", "hash", "cdnr", "hsn",
                                              "doc_issue"}));
    // The lines of the note count as negative, and KGS comes before NOS although the bill has them
    // the other way round. For KGS, 150 at 18 % is 27, half of it 13.5.
    EXPECT_EQ(d["hsn"].dump(), Json::parse(R"({"hsn_b2b": [
        {"num": 1, "hsn_sc": "1001", "uqc": "KGS", "rt": 18.0, "qty": -3.0, "txval": -150.0,
         "iamt": 0.0, "camt": -13.5, "samt": -13.5, "csamt": 0},
        {"num": 2, "hsn_sc": "1001", "uqc": "NOS", "rt": 18.0, "qty": -2.0, "txval": -200.0,
         "iamt": 0.0, "camt": -18.0, "samt": -18.0, "csamt": 0}]})")
                                   .dump());
    // The cancelled N/3 still closes the series and counts in totnum: 2 documents less 1 cancelled
    // leaves a net issue of 1.
    EXPECT_EQ(d["doc_issue"].dump(), Json::parse(R"({"doc_det": [{"doc_num": 5,
        "doc_typ": "Credit Note", "docs": [{"num": 1, "from": "N/9", "to": "N/3", "totnum": 2,
        "cancel": 1, "net_issue": 1}]}]})")
                                         .dump());

    // With no WHERE clause this cancels both notes. The amounts disappear from the return, but the
    // series is still reported, with 2 - 2 = 0 issued.
    db_->execute(QStringLiteral("UPDATE invoice_master SET is_cancelled = 1"));
    d = doc();
    EXPECT_FALSE(d.contains("cdnr") || d.contains("hsn"));
    EXPECT_EQ(d["doc_issue"]["doc_det"][0]["docs"][0]["net_issue"], 0);
}

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <map>
#include <string>
#include <tuple>

#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/tax/gst_books.h"
#include "services/tax/gstr1_json_builder.h"
#include "services/tax/gstr9_json_builder.h"
#include "services/tax/gstr9_return_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kG9JsonCo = QStringLiteral("OVCOMP001");
const QString kG9Gstin = QStringLiteral("03ABCDE1234F1Z5");
const QString kG9YearFrom = QStringLiteral("2024-04-01");
const QString kG9YearTo = QStringLiteral("2025-03-31");

QString g9GoldenPath() {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
           QStringLiteral("/tests/fixtures/gst/gstr9_fy_2024_25.json");
}

class Gstr9Json : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kG9JsonCo);
        db_ = DatabaseHelper::instance().database();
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
    Json doc() {
        return Gstr9JsonBuilder::build(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo, kG9Gstin);
    }
    // The entries of "table17" or "table18" as "code unit rate qty txval iamt camt samt", the
    // numbers as written; none when the member is missing.
    std::vector<std::string> entries(const char* table) {
        const Json d = doc();
        std::vector<std::string> out;
        if (!d.contains(table)) return out;
        for (const Json& e : d[table]["items"]) {
            std::string s = e["hsn_sc"].get<std::string>() + " " + e["uqc"].get<std::string>();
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

TEST_F(Gstr9Json, TheYearsBooksGiveTheGoldenFileByteForByte) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    const QByteArray written =
        Gstr9JsonBuilder::buildAndEncode(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo, kG9Gstin)
            .toUtf8();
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

TEST_F(Gstr9Json, TheHsnTablesSumToTheReturnAndTable17IsTheYearsGstr1Hsn) {
    writeMarchBills(*books_);
    writeYearPurchases(*books_);
    const Json d = doc();
    const Gstr9SummaryResult s =
        Gstr9ReturnHelper::getAnnualData(*db_, kG9JsonCo, kG9YearFrom, kG9YearTo);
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
    expectSums(d["table18"]["items"], s.rows[18]);  // 6A

    // The March GSTR-1's two HSN tables together, entry by entry.
    using Key = std::tuple<std::string, std::string, double>;
    std::map<Key, std::vector<double>> gstr1;
    const Json g1 = Gstr1JsonBuilder::build(*db_, kG9JsonCo, QStringLiteral("2025-03-01"), kG9Gstin,
                                            QStringLiteral("2025-03-31"));
    for (const char* part : {"hsn_b2b", "hsn_b2c"})
        for (const Json& e : g1["hsn"][part]) {
            std::vector<double>& v = gstr1[{e["hsn_sc"], e["uqc"], e["rt"]}];
            v.resize(5);
            int i = 0;
            for (const char* k : {"qty", "txval", "iamt", "camt", "samt"})
                v[i++] += e[k].get<double>();
        }
    ASSERT_EQ(d["table17"]["items"].size(), gstr1.size());
    for (const Json& e : d["table17"]["items"]) {
        const std::vector<double>& v = gstr1[{e["hsn_sc"], e["uqc"], e["rt"]}];
        ASSERT_EQ(v.size(), 5u) << e.dump();
        int i = 0;
        for (const char* k : {"qty", "txval", "iamt", "camt", "samt"})
            EXPECT_TRUE(money::samePaise(v[i++], e[k].get<double>())) << e.dump() << " " << k;
    }
}

TEST_F(Gstr9Json, HsnEntriesByCodeRateAndUnitWithEachBillsHeaderOnItsLines) {
    books_->party(QStringLiteral("REG"), QStringLiteral("03REGIS0000R1Z1"));
    books_->party(QStringLiteral("SUP"), QStringLiteral("03SUPPL0000S1Z1"),
                  QStringLiteral("GRP_SUNDRY_CREDITORS"));
    const auto bill = [](const char* type, const char* date, std::vector<GstLineSpec> lines,
                         double taxable, double halfTax) {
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
            .grand = taxable + 2 * halfTax};
    };
    const GstLineSpec computer{1, 500, 18, QStringLiteral("8471")};
    struct Case {
        const char* name;
        std::vector<GstBillSpec> bills;
        std::vector<std::string> table17, table18;
    };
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
        {"freight of 100 and its tax on the first line only",
         {bill("SALE", "2024-06-01",
               {{1, 1000, 18, QStringLiteral("1001")},
                {1, 200, 5, QStringLiteral("2002"), QStringLiteral("KGS")}},
               1300, 104)},
         {"1001 NOS 18.0 1.0 1100.0 0.0 99.0 99.0", "2002 KGS 5.0 1.0 200.0 0.0 5.0 5.0"},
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
        SqlSavepoint undo(*db_);
        for (const GstBillSpec& b : c.bills) books_->bill(b);
        EXPECT_EQ(entries("table17"), c.table17);
        EXPECT_EQ(entries("table18"), c.table18);
        undo.rollback();
    }
}

TEST_F(Gstr9Json, DescriptionsOfEveryCodeAreFoundBoundInChunks) {
    books_->party(QStringLiteral("SUP"), QString(), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // More distinct codes than one statement may bind, each holding an apostrophe; all but the
    // last are in the code list.
    const int codes = 33000;
    const qint64 id = books_->bill({.type = QStringLiteral("PURCHASE"),
                                    .no = QStringLiteral("P/1"),
                                    .date = QStringLiteral("2024-06-01"),
                                    .party = QStringLiteral("SUP"),
                                    .taxable = codes});
    db_->execute(
        QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, uqc_code, "
                       "quantity, rate, discount_amount, gst_rate, cgst_amount, sgst_amount, "
                       "igst_amount) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                       "n WHERE i < ?) SELECT ?, 'Item', printf('H''%05d', i), 'NOS', 1, 1, 0, 0, "
                       "0, 0, 0 FROM n"),
        {codes, id});
    db_->execute(QStringLiteral("INSERT INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, "
                                "uqc_code) SELECT hsn_cd, 'Goods ' || hsn_cd, 0, 'NOS' FROM "
                                "invoice_item_entries WHERE invoice_id = ? AND hsn_cd <> ?"),
                 {id, QStringLiteral("H'%1").arg(codes)});
    const Json d = doc();
    const Json& items = d["table18"]["items"];
    ASSERT_EQ(items.size(), static_cast<size_t>(codes));
    EXPECT_EQ(items[0]["hsn_sc"], "H'00001");
    EXPECT_EQ(items[0]["desc"], "Goods H'00001");
    EXPECT_EQ(items[30000]["desc"], "Goods H'30001");
    EXPECT_EQ(items[codes - 1]["desc"], "");
    int described = 0;
    for (const Json& e : items) described += e["desc"].get<std::string>().empty() ? 0 : 1;
    EXPECT_EQ(described, codes - 1);
    EXPECT_FALSE(d.contains("table17"));
}

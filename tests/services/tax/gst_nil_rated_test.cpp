// Nil-rated supplies (every 0 % line without tax) in the GST returns: out of GSTR-1's taxed
// sections into its nil-rated table by kind, credit notes on them lowering the same rows, still
// in the HSN summary and the documents; in GSTR-9's table 5 rather than 4. And the refusal of an
// HSN code the portal does not take in a month whose GSTR-1 is locked.
#include <gtest/gtest.h>

#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/tax/gst_books.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kNilCo = QStringLiteral("OVCOMP001");
// A GSTIN begins with the two digits of its state, 03 here. N/3 and CN/2 have customer state 07,
// which is why the expected tables put them in the inter-state rows.
const QString kNilGstin = QStringLiteral("03ABCDE1234F1Z5");
const QString kFrom = QStringLiteral("2025-03-01");
const QString kTo = QStringLiteral("2025-03-31");

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// Every test writes its own books for the same company and month. TearDown puts the clock back
// because the last test fixes it through a static call, and the fixed time would otherwise reach
// later tests in the same process.
class NilRated : public ::testing::Test {
  protected:
    void SetUp() override {
        // The company is chosen first because database() is then asked without naming one.
        DatabaseHelper::instance().selectCompany(kNilCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<GstBooks>(*db_);
    }
    void TearDown() override { Clock::reset(); }

    // The month: to a registered party within the state a bill whose first line is 6,000 of
    // rice at 0 % and whose 5 % line is 2,000, with freight of 100 that falls 75 on the rice and
    // 25 on the 5 % line, which carries all of the header's tax; 3,000 of rice to an unregistered
    // party; 1,000 of rice to a registered party in another state; credit notes on rice of 500 to
    // the unregistered party and of 400 to an unregistered party in another state, to whom nothing
    // was sold at 0 %.
    void writeMonth() {
        parties();
        const QString rice = q("1006");
        // The lines are 6,000 and 2,000, so the freight splits as 100 x 6,000 / 8,000 = 75 and 25.
        // The header's tax of 105 is 5 % of 2,100, more than the 101.25 that 2,025 alone would
        // give, so the tests can tell that the 5 % line takes the typed tax and not a recomputed
        // one.
        books_->bill({.no = q("N/1"),
                      .date = q("2025-03-03"),
                      .party = q("CUS_A"),
                      .snapshotGstin = q("03PQRST5678K1Z2"),
                      .lines = {{60, 100, 0, rice, q("KGS")}, {20, 100, 5, q("2002"), q("KGS")}},
                      .taxable = 8100,
                      .cgst = 52.5,
                      .sgst = 52.5,
                      .grand = 8205,
                      .charges = {100}});
        books_->bill({.no = q("N/2"),
                      .date = q("2025-03-04"),
                      .party = q("CUS_D"),
                      .lines = {{30, 100, 0, rice, q("KGS")}},
                      .taxable = 3000,
                      .grand = 3000});
        books_->bill({.no = q("N/3"),
                      .date = q("2025-03-05"),
                      .party = q("CUS_B"),
                      .snapshotGstin = q("07LMNOP4321Q1Z9"),
                      .customerState = q("07"),
                      .lines = {{10, 100, 0, rice, q("KGS")}},
                      .taxable = 1000,
                      .grand = 1000});
        // Notes are entered with positive amounts; the voucher type alone makes them lower a row,
        // here 3,000 - 500 = 2,500.
        books_->bill({.type = q("CREDIT_NOTE"),
                      .no = q("CN/1"),
                      .date = q("2025-03-10"),
                      .party = q("CUS_D"),
                      .lines = {{5, 100, 0, rice, q("KGS")}},
                      .taxable = 500,
                      .grand = 500});
        // With no sale of this kind to lower, the row ends at -400. The negative figure has to
        // reach the return and must not be cut to zero.
        books_->bill({.type = q("CREDIT_NOTE"),
                      .no = q("CN/2"),
                      .date = q("2025-03-12"),
                      .party = q("CUS_F"),
                      .customerState = q("07"),
                      .lines = {{4, 100, 0, rice, q("KGS")}},
                      .taxable = 400,
                      .grand = 400});
    }

    // CUS_D and CUS_F are entered without a GSTIN, which makes them unregistered. This is apart
    // from writeMonth() so that the HSN test can have the parties without the month's bills.
    void parties() {
        books_->party(q("CUS_A"), q("03PQRST5678K1Z2"));
        books_->party(q("CUS_B"), q("07LMNOP4321Q1Z9"));
        books_->party(q("CUS_D"));
        books_->party(q("CUS_F"));
    }

    // Members are destroyed in reverse order: books_ goes before the db_ it was built on, and env_
    // goes last.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

// Gives the first row with exactly this label, or null when there is none. The pointer leads into
// the caller's vector, so it holds only while that vector lives unchanged.
const GstSectionRow* rowOf(const std::vector<GstSectionRow>& rows, const char* label) {
    for (const GstSectionRow& r : rows)
        if (r.label == q(label)) return &r;
    return nullptr;
}

}  // namespace

TEST_F(NilRated, TheSummaryKeepsNilRatedLinesOutOfTheTaxedSectionsAndShowsThemInTable8) {
    writeMonth();
    const Gstr1SummaryResult s = GstReturnHelper::getSummary(*db_, kNilCo, kFrom, kTo);
    // N/1 stays among the B2B bills for its 5 % line, while N/3, also to a registered party, has
    // rice only and drops out.
    ASSERT_EQ(s.b2b.size(), 1u);
    EXPECT_EQ(s.b2b[0].invoiceNo, q("N/1"));
    EXPECT_TRUE(s.b2cs.empty() && s.b2cl.empty() && s.cdnr.empty() && s.cdnur.empty());
    // N/1 has rice too but is already listed in b2b, so two sales remain here, N/2 and N/3, beside
    // the two notes.
    ASSERT_EQ(s.nilSales.size(), 2u);
    ASSERT_EQ(s.nilNotes.size(), 2u);

    // Documents count bills and notes alike: the intra-state B2C row has N/2 and CN/1, hence 2 and
    // 2,500. The intra-state B2B row is the rice with its freight, 6,000 + 75.
    struct Kind {
        int kind;
        bool present;
        int documents;
        double amount;
    } kinds[] = {{Gstr1SummaryResult::kNilInterB2b, true, 1, 1000},
                 {Gstr1SummaryResult::kNilInterB2c, true, 1, -400},
                 {Gstr1SummaryResult::kNilIntraB2b, true, 1, 6075},
                 {Gstr1SummaryResult::kNilIntraB2c, true, 2, 2500}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(Gstr1SummaryResult::nilSupplyType(k.kind));
        // The kind constants are also the positions in s.nil, so the cast picks the matching row.
        const GstNilSupply& n = s.nil[static_cast<size_t>(k.kind)];
        EXPECT_EQ(n.present, k.present);
        EXPECT_EQ(n.documents, k.documents);
        EXPECT_EQ(money::toPaise(n.amount), money::toPaise(k.amount));
    }

    // Row 4A shows only the taxed part of N/1, 2,025 + 105 = 2,130, not the bill's 8,205. Row 8 is
    // 6,075 + 3,000 + 1,000 - 500 - 400 = 9,175, and row 12 adds the taxed part back: 9,175 +
    // 2,025 = 11,200.
    struct RowCase {
        const char* label;
        int count;
        double invoice, taxable, cgst, sgst;
    } rows[] = {
        {"4A - B2B Regular", 1, 2130, 2025, 52.5, 52.5},
        {"7 - B2CS (Others)", 0, 0, 0, 0, 0},
        {"8 - Nil rated, Exempted and Non GST", 5, 9175, 9175, 0, 0},
        {"Nil Rated", 5, 9175, 9175, 0, 0},
        {"Exempted", 0, 0, 0, 0, 0},
        {"9B - Credit/Debit Notes (Unregistered) - CDNUR", 0, 0, 0, 0, 0},
        {"12 - HSN-wise Summary of Outward Supplies", 2, 11305, 11200, 52.5, 52.5},
        {"Total Docs : 5", 0, 0, 0, 0, 0},
    };
    ASSERT_EQ(s.rows.size(), 29u);
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.label);
        const GstSectionRow* r = rowOf(s.rows, c.label);
        // Stops the test here, since the checks below read through the pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->count, c.count);
        EXPECT_EQ(money::toPaise(r->invoiceValue), money::toPaise(c.invoice));
        EXPECT_EQ(money::toPaise(r->taxableValue), money::toPaise(c.taxable));
        EXPECT_EQ(money::toPaise(r->cgst), money::toPaise(c.cgst));
        EXPECT_EQ(money::toPaise(r->sgst), money::toPaise(c.sgst));
    }
    // In paise: 52.50 of CGST and 52.50 of SGST.
    EXPECT_EQ(money::toPaise(s.totalTax), 10500);
}

TEST_F(NilRated, ThePortalJsonHasANilTableAfterB2csAndTheHsnSummaryKeepsEveryLine) {
    writeMonth();
    const Json d = Gstr1JsonBuilder::build(*db_, kNilCo, kFrom, kNilGstin, kTo);
    std::vector<std::string> keys;
    // The expected keys are not in alphabetical order, so this checks the order in which the
    // builder adds them. Sections without bills, such as b2cs and cdnr, must leave no key at all.
    for (const auto& [key, value] : d.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"gstin", "fp", "version", "hash", "b2b", "nil",
                                              "hsn", "doc_issue"}));

    // The registered bill holds its 5 % line only, with its share of the freight; the rice's
    // share is nil-rated with the rice.
    const Json& inv = d["b2b"][0]["inv"][0];
    EXPECT_EQ(inv["inum"], "N/1");
    // The invoice value is still that of the whole bill, rice included, although only the 5 % line
    // is listed below it.
    EXPECT_EQ(inv["val"], 8205.0);
    ASSERT_EQ(inv["itms"].size(), 1u);
    // Comparing the dumped text also fixes the order of the members and the form of the numbers,
    // such as 0 against 0.0.
    EXPECT_EQ(inv["itms"][0]["itm_det"].dump(),
              R"({"txval":2025.0,"rt":5.0,"csamt":0,"camt":52.5,"samt":52.5})");

    EXPECT_EQ(d["nil"].dump(),
              R"({"inv":[)"
              R"({"sply_ty":"INTRB2B","expt_amt":0.0,"nil_amt":1000.0,"ngsup_amt":0.0},)"
              R"({"sply_ty":"INTRB2C","expt_amt":0.0,"nil_amt":-400.0,"ngsup_amt":0.0},)"
              R"({"sply_ty":"INTRAB2B","expt_amt":0.0,"nil_amt":6075.0,"ngsup_amt":0.0},)"
              R"({"sply_ty":"INTRAB2C","expt_amt":0.0,"nil_amt":2500.0,"ngsup_amt":0.0}]})");

    // Bills and notes of rice only stay in the HSN summary and the documents.
    const Json& b2b = d["hsn"]["hsn_b2b"];
    // Rice to registered parties is 6,000 + 75 + 1,000 = 7,075 for 60 + 10 units, from the mixed
    // bill and from N/3.
    ASSERT_EQ(b2b.size(), 2u);
    EXPECT_EQ(b2b[0]["hsn_sc"], "1006");
    EXPECT_EQ(b2b[0]["txval"], 7075.0);
    EXPECT_EQ(b2b[0]["qty"], 70.0);
    EXPECT_EQ(b2b[1]["hsn_sc"], "2002");
    EXPECT_EQ(b2b[1]["txval"], 2025.0);
    const Json& b2c = d["hsn"]["hsn_b2c"];
    ASSERT_EQ(b2c.size(), 1u);
    // Both notes lower the B2C rice: 3,000 - 500 - 400 = 2,100, and 30 - 5 - 4 = 21 units.
    EXPECT_EQ(b2c[0]["txval"], 2100.0);
    EXPECT_EQ(b2c[0]["qty"], 21.0);
    EXPECT_EQ(d["doc_issue"]["doc_det"][0]["docs"][0]["totnum"], 3);
    EXPECT_EQ(d["doc_issue"]["doc_det"][1]["docs"][0]["totnum"], 2);
}

TEST_F(NilRated, AMonthWithoutNilRatedLinesHasNoNilTable) {
    writeMarchBills(*books_);
    const Json d = Gstr1JsonBuilder::build(*db_, kNilCo, kFrom, kNilGstin, kTo);
    EXPECT_FALSE(d.contains("nil"));
    const Gstr1SummaryResult s = GstReturnHelper::getSummary(*db_, kNilCo, kFrom, kTo);
    // The summary keeps its row with a count of 0, while the JSON leaves the whole table out.
    EXPECT_EQ(rowOf(s.rows, "Nil Rated")->count, 0);
    EXPECT_TRUE(s.nilSales.empty() && s.nilNotes.empty());
}

TEST_F(NilRated, Gstr9PutsNilRatedSuppliesIn5EAndTheirNotesIn5HWithTheSameTotalTurnover) {
    writeMonth();
    // The annual figures are asked for March alone, so they can be compared with the month's
    // GSTR-1 above.
    const Gstr9SummaryResult r = Gstr9ReturnHelper::getAnnualData(*db_, kNilCo, kFrom, kTo);
    const Json& t4 = r.jsonTable4;
    EXPECT_EQ(t4["b2b"].dump(),
              R"({"csamt":0.0,"txval":2025.0,"camt":52.5,"samt":52.5,"iamt":0.0})");
    EXPECT_EQ(t4["b2c"]["txval"], 0.0);
    EXPECT_EQ(t4["cr_nt"]["txval"], 0.0);
    EXPECT_EQ(t4["sup_adv"]["txval"], 2025.0);
    const Json& t5 = r.jsonTable5;
    // 5E holds the sales before notes, 6,075 + 3,000 + 1,000 = 10,075. The notes of 900 stand in
    // their own cell as a positive amount and turn negative only in the H to K subtotal, which
    // leaves 9,175.
    const std::pair<const char*, double> cells[] = {
        {"exmt", 0},    {"nil", 10075}, {"non_gst", 0},        {"sub_totalAF", 10075},
        {"cr_nt", 900}, {"dr_nt", 0},   {"sub_totalHK", -900}, {"tover_tax_np", 9175}};
    for (const auto& [key, txval] : cells) EXPECT_EQ(t5[key]["txval"], txval) << key;
    // 5N is 4N + 5M: every sale less every note, as before nil-rated lines were told apart.
    EXPECT_EQ(t5["total_tover"].dump(),
              R"({"csamt":0.0,"txval":11200.0,"camt":52.5,"samt":52.5,"iamt":0.0})");
    EXPECT_EQ(r.jsonTable10["total_turnover"], t5["total_tover"]);

    // An ASSERT cannot be used in a lambda that returns a value, so a missing row is reported and
    // -1 returned, which none of the expected amounts equals.
    const auto row = [&](const char* label) {
        const GstSectionRow* at = rowOf(r.rows, label);
        EXPECT_NE(at, nullptr) << label;
        return at ? money::toPaise(at->taxableValue) : -1;
    };
    EXPECT_EQ(row("4A - Supplies to Unregistered (B2C)"), 0);
    EXPECT_EQ(row("4B - Supplies to Registered (B2B)"), 202500);
    EXPECT_EQ(row("4I - Credit Notes (-)"), 0);
    EXPECT_EQ(row("5E - Nil Rated"), 1007500);
    EXPECT_EQ(row("5H - Credit Notes (-)"), 90000);
    EXPECT_EQ(row("5N - Total Turnover"), 1120000);
    EXPECT_EQ(money::toPaise(r.totalCgst), 5250);

    // The portal file takes the same tables, and its table 17 keeps the rice.
    const Json g9 = Gstr9JsonBuilder::build(*db_, kNilCo, kFrom, kTo, kNilGstin);
    EXPECT_EQ(g9["table4"], t4);
    EXPECT_EQ(g9["table5"], t5);
    ASSERT_TRUE(g9.contains("table17"));
    EXPECT_EQ(g9["table17"]["items"][0]["hsn_sc"], "1006");
    // Table 17 has the rice of registered and unregistered parties in one item: 7,075 + 2,100.
    EXPECT_EQ(g9["table17"]["items"][0]["txval"], 9175.0);
}

TEST_F(NilRated, ABadHsnCodeInALockedMonthNamesTheBillsAndSendsTheUserToThePortal) {
    parties();
    // Only "85" is refused, as it has two digits; 8471 on the same bill has four and must not
    // appear in the message.
    books_->bill({.no = q("OV/Sales/7"),
                  .date = q("2025-03-03"),
                  .party = q("CUS_D"),
                  .lines = {{1, 1000, 18, q("85")}, {1, 100, 18, q("8471")}},
                  .taxable = 1100,
                  .cgst = 99,
                  .sgst = 99,
                  .grand = 1298});
    books_->bill({.type = q("CREDIT_NOTE"),
                  .no = q("CN/9"),
                  .date = q("2025-03-20"),
                  .party = q("CUS_D"),
                  .lines = {{1, 100, 18, q("85")}},
                  .taxable = 100,
                  .cgst = 9,
                  .sgst = 9,
                  .grand = 118});
    // Gives the message of the refusal, or an empty string if the build went through, which then
    // fails the checks on the text.
    const auto refusal = [&] {
        try {
            Gstr1JsonBuilder::build(*db_, kNilCo, kFrom, kNilGstin, kTo);
        } catch (const DataError& e) {
            return e.message();
        }
        return QString();
    };
    // Until 11 April the March bills may still be cancelled and entered again.
    Clock::setFixed(QDateTime(QDate(2025, 4, 11), QTime(18, 0)));
    const QString open = refusal();
    EXPECT_TRUE(open.contains(q("\"85\" on OV/Sales/7"))) << open.toStdString();
    EXPECT_TRUE(open.contains(q("Cancel that bill"))) << open.toStdString();

    // Only the clock has moved, from the evening of the 11th to the next morning. The same books
    // are refused again, but the advice changes because cancelling is no longer possible.
    Clock::setFixed(QDateTime(QDate(2025, 4, 12), QTime(9, 0)));
    const QString locked = refusal();
    EXPECT_EQ(locked, q("The GST portal does not take the HSN codes on OV/Sales/7 (\"85\"), "
                        "CN/9 (\"85\") (it needs 4, 6 or 8 digits). The GSTR-1 of 03-2025 is "
                        "locked, so these bills cannot be changed here: correct that month's "
                        "return on the GST portal."));
    EXPECT_FALSE(locked.contains(q("Cancel")));
}

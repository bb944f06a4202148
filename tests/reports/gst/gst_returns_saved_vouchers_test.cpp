// A month of books entered through the voucher screens' own save routines (sale bills, purchase
// bills with a job worker's automatic TDS, a credit and a debit note), then GSTR-1, GSTR-9 and
// the TDS report of that month compared with the figures worked out by hand. Also bills with
// extra charges, reported rate by rate as the bills taxed them, and a bill number the portal
// does not take in a month whose return is locked.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/gst/gstr9_excel_exporter.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "services/tax/tds/tds_report_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/notes/note_state.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
const QString kOwnGstin = s("03AAACO1234A1Z5");
const QString kCustGstin = s("03BBBCP5678B1Z2");
const QString kMarchFrom = s("2025-03-01");
const QString kMarchTo = s("2025-03-31");

DesktopItemLine item(const char* name, const char* hsn, double gst, const char* unit,
                     double qty, double rate) {
    return DesktopItemLine{s(name), s(hsn), gst, s(unit), qty, rate, QString(), true};
}

// A charge row as the user fills it: the ledger's name typed and picked, then the amount.
struct TypedCharge {
    const char* ledger;
    const char* amount;
};

// The one of `found` (ledgers) named `name`; else the first.
QVariantMap named(const std::vector<QVariantMap>& found, const char* name) {
    for (const QVariantMap& l : found)
        if (l.value(s("name_en")).toString() == s(name)) return l;
    return found.empty() ? QVariantMap() : found.front();
}

QVariantMap partyIn(const std::vector<QVariantMap>& parties, const char* code) {
    for (const QVariantMap& p : parties)
        if (p.value(s("account_code")).toString() == s(code)) return p;
    ADD_FAILURE() << "no party " << code;
    return {};
}

class GstReturnsFromSavedVouchers : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        isTdsDynamicNotifier().setValue(true);
        // The last day of March: the month's GSTR-1 is still open.
        Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        InvoicePdfGenerator::setSink([](const InvoicePrintRecord&) {});
        QDir(assets_.path()).mkpath(s("assets/data"));
        QFile tds(assets_.filePath(s("assets/data/final_sme_tds_master_2025.csv")));
        ASSERT_TRUE(tds.open(QIODevice::WriteOnly));
        tds.write(
            "section,rate,notes,ledger\n1023 Job work - individual,0.01,x,TDS Job Work\n"
            "1024 Job work - others,0.02,x,TDS Job Work\n");
        tds.close();
        const QString states =
            qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/assets/data/state_master.csv");
        QFile::copy(states, assets_.filePath(s("assets/data/state_master.csv")));
        QFile shipped(states);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        env_.writeDataFile(s("state_master.csv"), shipped.readAll());
        AppDataStore::setAssetsFolder(assets_.path());
        DefaultAccountsData::seedCompanyMasterData(kCo);
        TdsMasterService::resetForTests();
        const std::pair<const char*, const char*> profile[] = {
            {"_name", "Orvanta Traders"}, {"_street", "12 Mall Road"}, {"_area", "Model Town"},
            {"_state", "Punjab"},         {"_pincode", "141001"},      {"_gstin", "03AAACO1234A1Z5"},
            {"_pan", "AAACO1234A"}};
        for (const auto& [suffix, value] : profile)
            PreferenceStore::instance().setString(kCo + s(suffix), s(value));
        ledger("CUSTA", "Sharma Stores", "GRP_SUNDRY_DEBTORS", "03BBBCP5678B1Z2", "");
        ledger("CUSTU", "Walk-in Buyer", "GRP_SUNDRY_DEBTORS", "", "");
        ledger("SUPA", "Beta Mills", "GRP_SUNDRY_CREDITORS", "03CCCCB5678B1Z2", "");
        ledger("JW", "Kapoor Stitching", "GRP_JOB_WORKER", "03ABCPA1234A1Z1", "ABCPA1234A");
        ledger("CUSTD", "Delhi Traders", "GRP_SUNDRY_DEBTORS", "07DDDCP5678D1Z2", "");
    }
    void TearDown() override {
        TdsMasterService::resetForTests();
        InvoicePdfGenerator::setSink({});
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }
    void ledger(const char* code, const char* name, const char* group, const char* gstin,
                const char* pan) {
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, gstin, pan_no, state, address) VALUES (?, ?, ?, ?, ?, ?, ?, "
                       "'Punjab', 'Ghumar Mandi')"),
                     {kCo, s(code), s(name), s(name), s(group), s(gstin), s(pan)});
    }

    // A sale bill as the screen saves it: the party chosen from the list, the lines reported
    // by the grid, then the screen's own save.
    // With charges, each row's ledger typed and picked from the suggestions, then its amount;
    // with a number, that typed over the one proposed.
    void sale(int day, const char* party, std::vector<DesktopItemLine> lines,
              const std::vector<TypedCharge>& charges = {}, const char* number = nullptr) {
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        QCoro::waitFor(st._loadDbMasterData());
        st._loadInvoiceNumber();
        if (number) st._invoiceNoController = s(number);
        st.setInvoiceDate(QDate(2025, 3, day));
        st._selectParty(partyIn(st._parties, party));
        st._onGridChanged(lines);
        for (std::size_t i = 0; i < charges.size(); ++i) {
            const int row = int(i);
            if (i % 2 == 0) st._addExtraChargeRows();
            st.setChargeSearchText(row, s(charges[i].ledger));
            std::vector<QVariantMap> found;
            for (const int at : st.chargeSuggestions(row))
                found.push_back(st._chargeAccounts[std::size_t(at)]);
            ASSERT_FALSE(found.empty()) << charges[i].ledger;
            st.chooseChargeAccount(row, named(found, charges[i].ledger));
            st.setChargeAmount(row, s(charges[i].amount));
        }
        QCoro::waitFor(st._saveInvoiceToDatabase());
        ASSERT_FALSE(st.notices.empty());
        EXPECT_EQ(st.notices.back().tone, NoticeTone::Success) << st.notices.back().text.toStdString();
    }
    // With charges as on a sale; with typed taxes, CGST and SGST typed over the proposals.
    void purchase(int day, const char* party, const char* billNo,
                  std::vector<DesktopItemLine> lines, const std::vector<TypedCharge>& charges = {},
                  const char* typedCgstAndSgst = nullptr) {
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st._loadInternalNumber();
        st.setInvoiceDate(QDate(2025, 3, day));
        st._supplierBillNoController = s(billNo);
        st._selectParty(partyIn(st._parties, party));
        st._onGridChanged(lines);
        for (std::size_t i = 0; i < charges.size(); ++i) {
            if (i % 2 == 0) st._addExtraChargeRows();
            st.setChargeSearch(i, s(charges[i].ledger));
            const std::vector<QVariantMap> found = st.charges().chargeSuggestions(i);
            ASSERT_FALSE(found.empty()) << charges[i].ledger;
            st.setChargeAccount(i, named(found, charges[i].ledger));
            st.setChargeAmount(i, s(charges[i].amount));
        }
        if (typedCgstAndSgst) {
            st.lines()._cgstController = s(typedCgstAndSgst);
            st.lines()._sgstController = s(typedCgstAndSgst);
        }
        QCoro::waitFor(st._savePurchaseVoucher());
        EXPECT_EQ(count("invoice_master", "PURCHASE"), purchases_ + 1) << billNo;
        ++purchases_;
    }
    void note(NoteKind kind, int day, const char* party, const char* against,
              std::vector<DesktopItemLine> lines) {
        NoteScreenState st(test::processSources(), kind, kCo, dialogs_);
        st.start();
        st.setNoteDate(QDate(2025, 3, day));
        st._selectParty(partyIn(st._parties, party));
        const auto bill = db_->query(s("SELECT id, invoice_date FROM invoice_master WHERE "
                                       "invoice_no = ? AND voucher_type = ?"),
                                     {s(against), st.billType()});
        ASSERT_EQ(bill.size(), 1u) << against;
        // The bill picked from the party's bills.
        const qint64 billId = bill.front().value(s("id")).toLongLong();
        for (const QVariantMap& b : st._partyBills)
            if (b.value(s("id")).toLongLong() == billId)
                QCoro::waitFor(st._selectOriginalBill(b));
        ASSERT_EQ(st.originalBill()._originalInvoiceId, billId) << against;
        EXPECT_EQ(st.originalBill()._originalInvoiceNo, s(against));
        EXPECT_EQ(st.originalBill()._originalInvoiceDate,
                  bill.front().value(s("invoice_date")).toString());
        st._onGridChanged(lines);
        QCoro::waitFor(st._saveNote());
        ASSERT_FALSE(st.notices.empty());
        EXPECT_EQ(count("invoice_master", kind == NoteKind::credit ? "CREDIT_NOTE" : "DEBIT_NOTE"),
                  1)
            << st.notices.back().text.toStdString();
    }
    qint64 count(const char* table, const char* type) {
        return db_
            ->scalar(s("SELECT COUNT(*) FROM ") + s(table) + s(" WHERE voucher_type = ?"),
                     {s(type)})
            ->toLongLong();
    }

    // The month, worked out by hand (company in Punjab, every party in Punjab):
    //   S1 to Sharma Stores (registered): rice 50 kg x 40 at 0 % and 10 jars x 100 at 5 %:
    //      3,000 taxable, CGST and SGST 25 each, 3,050.
    //   S2 to a walk-in buyer: 2 drives x 500 at 18 %: 1,000, CGST and SGST 90 each, 1,180.
    //   S3 to the walk-in buyer: rice 20 kg x 40 at 0 %: 800.
    //   C1 to Sharma Stores against S1: 1 jar back: 100, CGST and SGST 2.50 each, 105.
    //   P1 from Beta Mills: 10 drives x 200 at 18 %: 2,000, CGST and SGST 180 each, 2,360.
    //   P2 from the job worker Kapoor Stitching (an individual): stitching 40,000 at 18 %:
    //      CGST and SGST 3,600 each, 47,200; above the 30,000 of one bill, TDS of 1 % on the
    //      40,000 before GST: 400.
    //   D1 to Beta Mills against P1: 1 drive back: 200, CGST and SGST 18 each, 236.
    void enterTheMonth() {
        sale(3, "CUSTA", {item("Rice", "1006", 0, "KGS", 50, 40), item("Jar", "3923", 5, "NOS", 10, 100)});
        sale(5, "CUSTU", {item("Drive", "8471", 18, "NOS", 2, 500)});
        sale(8, "CUSTU", {item("Rice", "1006", 0, "KGS", 20, 40)});
        purchase(10, "SUPA", "BM/77", {item("Drive", "8471", 18, "NOS", 10, 200)});
        purchase(12, "JW", "KS/5", {item("Stitching", "9988", 18, "NOS", 1, 40000)});
        note(NoteKind::credit, 15, "CUSTA", "OV/Sales/1001", {item("Jar", "3923", 5, "NOS", 1, 100)});
        note(NoteKind::debit, 18, "SUPA", "BM/77", {item("Drive", "8471", 18, "NOS", 1, 200)});
    }

    DbTestEnv env_;
    QTemporaryDir assets_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
    qint64 purchases_ = 0;
};

}  // namespace

TEST_F(GstReturnsFromSavedVouchers, Gstr1OfTheMonthHoldsTheFiguresWorkedOutByHand) {
    enterTheMonth();
    const Gstr1SummaryResult s1 = GstReturnHelper::getSummary(*db_, kCo, kMarchFrom, kMarchTo);
    EXPECT_EQ(money::toPaise(s1.totalCgst), 11250);
    EXPECT_EQ(money::toPaise(s1.totalSgst), 11250);
    EXPECT_EQ(money::toPaise(s1.totalIgst), 0);
    struct Row {
        const char* label;
        int count;
        double invoice, taxable, cgst;
    } rows[] = {
        {"4A - B2B Regular", 1, 1050, 1000, 25},
        {"7 - B2CS (Others)", 1, 1180, 1000, 90},
        {"Nil Rated", 2, 2800, 2800, 0},
        {"9B - Credit/Debit Notes (Registered) - CDNR", 1, -105, -100, -2.5},
        {"12 - HSN-wise Summary of Outward Supplies", 3, 4925, 4700, 112.5},
        {"Total Docs : 4", 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const auto at = std::find_if(s1.rows.begin(), s1.rows.end(),
                                     [&](const GstSectionRow& x) { return x.label == s(r.label); });
        ASSERT_NE(at, s1.rows.end());
        EXPECT_EQ(at->count, r.count);
        EXPECT_EQ(money::toPaise(at->invoiceValue), money::toPaise(r.invoice));
        EXPECT_EQ(money::toPaise(at->taxableValue), money::toPaise(r.taxable));
        EXPECT_EQ(money::toPaise(at->cgst), money::toPaise(r.cgst));
        EXPECT_EQ(money::toPaise(at->sgst), money::toPaise(r.cgst));
    }

    const Json d = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(d["fp"], "032025");
    EXPECT_EQ(d["b2b"].dump(),
              R"([{"ctin":"03BBBCP5678B1Z2","inv":[{"inum":"OV/Sales/1001","idt":"03-03-2025",)"
              R"("val":3050.0,"pos":"03","rchrg":"N","inv_typ":"R","itms":[{"num":1,"itm_det":)"
              R"({"txval":1000.0,"rt":5.0,"csamt":0,"camt":25.0,"samt":25.0}}]}]}])");
    EXPECT_EQ(d["b2cs"].dump(),
              R"([{"sply_ty":"INTRA","rt":18.0,"typ":"OE","pos":"03","txval":1000.0,)"
              R"("camt":90.0,"samt":90.0,"csamt":0}])");
    EXPECT_EQ(d["nil"].dump(),
              R"({"inv":[{"sply_ty":"INTRAB2B","expt_amt":0.0,"nil_amt":2000.0,"ngsup_amt":0.0},)"
              R"({"sply_ty":"INTRAB2C","expt_amt":0.0,"nil_amt":800.0,"ngsup_amt":0.0}]})");
    ASSERT_TRUE(d.contains("cdnr"));
    const Json& nt = d["cdnr"][0]["nt"][0];
    EXPECT_EQ(d["cdnr"][0]["ctin"], kCustGstin.toStdString());
    EXPECT_EQ(nt["val"], 105.0);
    EXPECT_EQ(nt["itms"][0]["itm_det"].dump(),
              R"({"txval":100.0,"rt":5.0,"csamt":0,"camt":2.5,"samt":2.5})");
    EXPECT_FALSE(d.contains("cdnur"));
    // HSN: the rice sold to both, the jars less the one returned, the drives.
    const auto hsn = [&](const char* table) {
        std::vector<std::tuple<std::string, double, double, double>> out;
        for (const Json& e : d["hsn"][table])
            out.emplace_back(e["hsn_sc"].get<std::string>(), e["rt"].get<double>(),
                             e["qty"].get<double>(), e["txval"].get<double>());
        return out;
    };
    using H = std::tuple<std::string, double, double, double>;
    EXPECT_EQ(hsn("hsn_b2b"), (std::vector<H>{{"1006", 0, 50, 2000}, {"3923", 5, 9, 900}}));
    EXPECT_EQ(hsn("hsn_b2c"), (std::vector<H>{{"1006", 0, 20, 800}, {"8471", 18, 2, 1000}}));
    const Json& docs = d["doc_issue"]["doc_det"];
    EXPECT_EQ(docs[0]["docs"][0]["from"], "OV/Sales/1001");
    EXPECT_EQ(docs[0]["docs"][0]["to"], "OV/Sales/1003");
    EXPECT_EQ(docs[0]["docs"][0]["net_issue"], 3);
    EXPECT_EQ(docs[1]["docs"][0]["totnum"], 1);
}

TEST_F(GstReturnsFromSavedVouchers, Gstr9AndTheTdsReportOfTheMonthHoldTheFiguresWorkedOutByHand) {
    enterTheMonth();
    const Gstr9SummaryResult r = Gstr9ReturnHelper::getAnnualData(*db_, kCo, kMarchFrom, kMarchTo);
    const Json& t4 = r.jsonTable4;
    EXPECT_EQ(t4["b2b"].dump(), R"({"csamt":0.0,"txval":1000.0,"camt":25.0,"samt":25.0,"iamt":0.0})");
    EXPECT_EQ(t4["b2c"].dump(), R"({"csamt":0.0,"txval":1000.0,"camt":90.0,"samt":90.0,"iamt":0.0})");
    EXPECT_EQ(t4["cr_nt"].dump(), R"({"csamt":0.0,"txval":100.0,"camt":2.5,"samt":2.5,"iamt":0.0})");
    EXPECT_EQ(t4["sup_adv"].dump(),
              R"({"csamt":0.0,"txval":1900.0,"camt":112.5,"samt":112.5,"iamt":0.0})");
    EXPECT_EQ(r.jsonTable5["nil"]["txval"], 2800.0);
    EXPECT_EQ(r.jsonTable5["cr_nt"]["txval"], 0.0);
    EXPECT_EQ(r.jsonTable5["total_tover"].dump(),
              R"({"csamt":0.0,"txval":4700.0,"camt":112.5,"samt":112.5,"iamt":0.0})");
    // Input credit: both purchases less the debit note.
    EXPECT_EQ(r.jsonTable6["itc_3b"].dump(), R"({"csamt":0.0,"camt":3762.0,"samt":3762.0,"iamt":0.0})");
    EXPECT_EQ(money::toPaise(r.totalCgst), 11250);

    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    std::vector<std::pair<std::string, double>> inward;
    for (const Json& e : g9["table18"]["items"])
        inward.emplace_back(e["hsn_sc"].get<std::string>(), e["txval"].get<double>());
    EXPECT_EQ(inward, (std::vector<std::pair<std::string, double>>{{"8471", 1800}, {"9988", 40000}}));

    // The job worker's TDS, booked with its bill, in the fourth quarter of 2024-25.
    const std::vector<TdsReportSection> tds =
        TdsReportHelper::build(*db_, kCo, TdsQuarter{2024, 4});
    ASSERT_EQ(tds.size(), 1u);
    ASSERT_EQ(tds[0].parties.size(), 1u);
    const TdsReportPartyRow& p = tds[0].parties[0];
    EXPECT_EQ(p.partyCode, s("JW"));
    EXPECT_EQ(p.pan, s("ABCPA1234A"));
    EXPECT_EQ(money::toPaise(p.tds[2]), 40000);
    EXPECT_EQ(money::toPaise(p.amounts[2]), 4000000);
    EXPECT_EQ(money::toPaise(p.totalTds()), 40000);
    EXPECT_EQ(money::toPaise(tds[0].monthTds()[0] + tds[0].monthTds()[1]), 0);
}

namespace {

// The items of a GSTR-1 invoice or an HSN table as (rate or code, taxable value, CGST, IGST).
using Cells = std::vector<std::tuple<std::string, double, double, double>>;

Cells itemsOf(const Json& invoice) {
    Cells out;
    for (const Json& item : invoice["itms"]) {
        const Json& d = item["itm_det"];
        out.emplace_back(d["rt"].dump(), d["txval"].get<double>(), d.value("camt", 0.0),
                         d.value("iamt", 0.0));
    }
    return out;
}

Cells hsnOf(const Json& entries) {
    Cells out;
    for (const Json& e : entries)
        out.emplace_back(e["hsn_sc"].get<std::string>(), e["txval"].get<double>(),
                         e["camt"].get<double>(), e["iamt"].get<double>());
    return out;
}

}  // namespace

// Rice 60 kg x 100 at 0 % and tea 20 kg x 100 at 5 % with freight of 100: the bill spreads the
// freight by taxable value, 75 on the rice and 25 on the tea, whose tax of 1.25 is 0.625 a half,
// rounded up to 1: CGST and SGST 51 each, 8,202. The returns report what the bill taxed (2,025
// at 5 %) and what it left untaxed (6,075), and a credit note of 5 kg of rice lowers the latter.
TEST_F(GstReturnsFromSavedVouchers, ASalesChargesAreReportedOnTheRatesThatBoreThem) {
    sale(3, "CUSTA",
         {item("Rice", "1006", 0, "KGS", 60, 100), item("Tea", "0902", 5, "KGS", 20, 100)},
         {{"Freight & Forwarding Charges", "100"}});
    const QVariantMap bill =
        db_->query(s("SELECT cgst_total, grand_total FROM invoice_master WHERE voucher_type = "
                     "'SALE'"))
            .front();
    EXPECT_EQ(money::toPaise(bill.value(s("cgst_total")).toDouble()), 5100);
    EXPECT_EQ(money::toPaise(bill.value(s("grand_total")).toDouble()), 820200);
    note(NoteKind::credit, 10, "CUSTA", "OV/Sales/1001", {item("Rice", "1006", 0, "KGS", 5, 100)});

    const Json d = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(d["b2b"][0]["inv"][0]["itms"].dump(),
              R"([{"num":1,"itm_det":{"txval":2025.0,"rt":5.0,"csamt":0,"camt":51.0,)"
              R"("samt":51.0}}])");
    EXPECT_EQ(d["nil"]["inv"][0].dump(),
              R"({"sply_ty":"INTRAB2B","expt_amt":0.0,"nil_amt":5575.0,"ngsup_amt":0.0})");
    EXPECT_EQ(hsnOf(d["hsn"]["hsn_b2b"]), (Cells{{"0902", 2025, 51, 0}, {"1006", 5575, 0, 0}}));

    const Gstr9SummaryResult r = Gstr9ReturnHelper::getAnnualData(*db_, kCo, kMarchFrom, kMarchTo);
    EXPECT_EQ(r.jsonTable4["b2b"].dump(),
              R"({"csamt":0.0,"txval":2025.0,"camt":51.0,"samt":51.0,"iamt":0.0})");
    EXPECT_EQ(r.jsonTable5["nil"]["txval"], 6075.0);
    EXPECT_EQ(r.jsonTable5["cr_nt"]["txval"], 500.0);

    // Table 5 as the screen and its CSV show it: 5E and 5H under the heading, as filed.
    const std::vector<QStringList> csv =
        Gstr9ExcelExporter::buildRows(s("Orvanta Traders"), s("2024-25"), kOwnGstin, r);
    const auto rowAfter = [&](const char* label) {
        const auto at = std::find_if(csv.begin(), csv.end(), [&](const QStringList& row) {
            return !row.isEmpty() && row.front() == s(label);
        });
        return at == csv.end() || at + 1 == csv.end() ? QStringList() : *(at + 1);
    };
    const QStringList e5 = {s("    5E - Nil Rated"), s("6075.00"), s("0.00"), s("0.00"), s("0.00")};
    const QStringList h5 = {s("    5H - Credit Notes (-)"), s("500.00"), s("0.00"), s("0.00"),
                            s("0.00")};
    EXPECT_EQ(rowAfter("5 - Outward Supplies (Tax Not Payable)"), e5);
    EXPECT_EQ(rowAfter("    5E - Nil Rated"), h5);
    EXPECT_EQ(rowAfter("    5H - Credit Notes (-)").value(0), s("5N - Total Turnover"));
}

// To a registered buyer in Delhi, four rate groups with freight of 700 less a discount of 100:
// the net 600 falls by taxable value, 90 / 150 / 120 / 240 on the 1,500 / 2,500 / 2,000 / 4,000
// at 0 / 5 / 12 / 18 %, whose IGST of 7.50 / 14.40 / 43.20 the bill rounds up to 8 / 15 / 44
// beside the items' 125 / 240 / 720: IGST 1,152 on 10,600.
TEST_F(GstReturnsFromSavedVouchers, AnInterStateSalesNetChargesKeepEachGroupsShareAndTax) {
    sale(4, "CUSTD",
         {item("Rice", "1006", 0, "KGS", 10, 150), item("Tea", "0902", 5, "KGS", 10, 250),
          item("Cable", "8544", 12, "NOS", 4, 500), item("Drive", "8471", 18, "NOS", 2, 2000)},
         {{"Freight & Forwarding Charges", "700"}, {"Discount", "100"}});
    const QVariantMap bill =
        db_->query(s("SELECT taxable_amount, igst_total FROM invoice_master")).front();
    EXPECT_EQ(money::toPaise(bill.value(s("taxable_amount")).toDouble()), 1060000);
    EXPECT_EQ(money::toPaise(bill.value(s("igst_total")).toDouble()), 115200);

    const Json d = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(itemsOf(d["b2b"][0]["inv"][0]),
              (Cells{{"5.0", 2650, 0, 133}, {"12.0", 2120, 0, 255}, {"18.0", 4240, 0, 764}}));
    EXPECT_EQ(d["nil"]["inv"][0]["sply_ty"], "INTRB2B");
    EXPECT_EQ(d["nil"]["inv"][0]["nil_amt"], 1590.0);

    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    EXPECT_EQ(hsnOf(g9["table17"]["items"]), (Cells{{"1006", 1590, 0, 0},
                                                    {"0902", 2650, 0, 133},
                                                    {"8544", 2120, 0, 255},
                                                    {"8471", 4240, 0, 764}}));
    EXPECT_EQ(g9["table4"]["b2b"]["txval"], 9010.0);
    EXPECT_EQ(g9["table4"]["b2b"]["iamt"], 1152.0);
    EXPECT_EQ(g9["table5"]["nil"]["txval"], 1590.0);
}

// A purchase keeps the charges' tax exact: freight of 250.50 less a discount of 50 over rice
// 2,000 at 0 %, oil 1,500 at 5 % and drives 1,500 at 18 %, shares 80.20 / 60.15 / 60.15, CGST
// 1.50375 and 5.4135 on the two taxed shares beside the items' 37.50 and 135; the proposed
// 179.42 stands in the header, and the fraction of a paisa it rounds off falls on the first
// taxed line, the oil. Taxes typed over the proposals fall there too.
TEST_F(GstReturnsFromSavedVouchers, APurchasesChargesAndTypedTaxesInTheInwardHsnTable) {
    const std::vector<DesktopItemLine> lines = {item("Rice", "1006", 0, "KGS", 50, 40),
                                                item("Oil", "1512", 5, "LTR", 10, 150),
                                                item("Drive", "8471", 18, "NOS", 3, 500)};
    const std::vector<TypedCharge> charges = {{"Freight & Forwarding Charges", "250.50"},
                                              {"Discount", "50"}};
    purchase(10, "SUPA", "BM/81", lines, charges);
    purchase(20, "SUPA", "BM/82", lines, charges, "180.00");
    const auto inward = [&](int day) {
        const QString date = QDate(2025, 3, day).toString(Qt::ISODate);
        return hsnOf(Gstr9JsonBuilder::build(*db_, kCo, date, date, kOwnGstin)["table18"]["items"]);
    };
    EXPECT_EQ(
        inward(10),
        (Cells{{"1006", 2080.2, 0, 0}, {"1512", 1560.15, 39.01, 0}, {"8471", 1560.15, 140.41, 0}}));
    EXPECT_EQ(
        inward(20),
        (Cells{{"1006", 2080.2, 0, 0}, {"1512", 1560.15, 39.59, 0}, {"8471", 1560.15, 140.41, 0}}));
}

// A bill number the portal does not take, typed on a bill of March: until the 11th of April the
// bill may be cancelled and entered again; from the 12th the month's GSTR-1 is locked, so the
// refusal sends the user to the portal instead.
TEST_F(GstReturnsFromSavedVouchers, ANumberThePortalRefusesInALockedMonthSendsTheUserToThePortal) {
    sale(3, "CUSTA", {item("Jar", "3923", 5, "NOS", 10, 100)}, {}, "OV Sales 9");
    const auto refusal = [&] {
        try {
            Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
        } catch (const DataError& e) {
            return e.message();
        }
        return QString();
    };
    Clock::setFixed(QDateTime(QDate(2025, 4, 11), QTime(18, 0)));
    const QString open = refusal();
    EXPECT_TRUE(open.contains(s("OV Sales 9"))) << open.toStdString();
    EXPECT_TRUE(open.contains(s("Cancel that bill"))) << open.toStdString();

    Clock::setFixed(QDateTime(QDate(2025, 4, 12), QTime(9, 0)));
    EXPECT_EQ(refusal(),
              s("The GST portal does not take the numbers OV Sales 9: it takes at most 16 "
                "characters, only letters, digits, \"/\" and \"-\". The GSTR-1 of 03-2025 is "
                "locked, so these bills cannot be changed here: correct that month's return on "
                "the GST portal."));
}

// Rice 7 kg x 576.43 at 0 % (4,035 in whole rupees) and tea 10 kg x 100 at 5 %; two credit
// notes, each of half a kilo of rice and a kilo of tea, picked from the bill as the note screen
// offers its lines. Each note takes 288.22 for its rice (0.5 x 576.43 = 288.215, the half paisa
// up) and 100 for its tea, CGST and SGST 2.50: 388.22. The returns report those values, not the
// unrounded product 288.21499... that would put 100.01 on the tea.
TEST_F(GstReturnsFromSavedVouchers, ANotesLinesAreReportedAtTheValuesTheNoteTookForThem) {
    sale(3, "CUSTA",
         {item("Rice", "1006", 0, "KGS", 7, 576.43), item("Tea", "0902", 5, "KGS", 10, 100)});
    for (const int day : {10, 12}) {
        NoteScreenState st(test::processSources(), NoteKind::credit, kCo, dialogs_);
        st.start();
        st.askReplaceItems = nullptr;
        st.setNoteDate(QDate(2025, 3, day));
        st._selectParty(partyIn(st._parties, "CUSTA"));
        ASSERT_EQ(st._partyBills.size(), 1u);
        QCoro::waitFor(st._selectOriginalBill(st._partyBills.front()));
        std::vector<DesktopItemLine> lines = st.gridLines();
        ASSERT_EQ(lines.size(), 2u);
        lines[0].quantity = 0.5;
        lines[1].quantity = 1;
        st._onGridChanged(lines);
        QCoro::waitFor(st._saveNote());
    }
    const auto notes = db_->query(
        s("SELECT taxable_amount FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE'"));
    ASSERT_EQ(notes.size(), 2u);
    for (const QVariantMap& n : notes)
        EXPECT_EQ(money::toPaise(n.value(s("taxable_amount")).toDouble()), 38822);

    const Json d = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(d["nil"]["inv"][0]["nil_amt"], 3458.56);
    EXPECT_EQ(hsnOf(d["hsn"]["hsn_b2b"]), (Cells{{"0902", 800, 20, 0}, {"1006", 3458.56, 0, 0}}));
    EXPECT_EQ(itemsOf(d["cdnr"][0]["nt"][1]), (Cells{{"5.0", 100, 2.5, 0}}));
    const Gstr9SummaryResult r = Gstr9ReturnHelper::getAnnualData(*db_, kCo, kMarchFrom, kMarchTo);
    EXPECT_EQ(r.jsonTable5["nil"]["txval"], 4035.0);
    EXPECT_EQ(r.jsonTable5["cr_nt"]["txval"], 576.44);
}

// Drives 1.5 x 10.01 on four lines at 18 % and rice 1 x 100 at 0 %, with freight of 100: the
// purchase takes its lines unrounded (15.015 each) and its header rounds once, 260.06, where the
// lines as billed (15.02 each) and the freight make 260.08. The freight is shared by taxable
// value, 37.53 on the drives' 60.08 and 62.47 on the rice's 100; the two paise the header
// rounded off fall on the first taxed line, the drives (97.59), not over the freight's shares.
TEST_F(GstReturnsFromSavedVouchers, APurchasesRoundedOffPaiseFallOnItsFirstTaxedLine) {
    std::vector<DesktopItemLine> lines(4, item("Drive", "8471", 18, "NOS", 1.5, 10.01));
    lines.push_back(item("Rice", "1006", 0, "KGS", 1, 100));
    purchase(10, "SUPA", "BM/91", lines, {{"Freight & Forwarding Charges", "100"}});
    const QVariantMap bill =
        db_->query(s("SELECT taxable_amount, cgst_total FROM invoice_master")).front();
    EXPECT_EQ(money::toPaise(bill.value(s("taxable_amount")).toDouble()), 26006);
    const double cgst = bill.value(s("cgst_total")).toDouble();

    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    EXPECT_EQ(hsnOf(g9["table18"]["items"]),
              (Cells{{"8471", 97.59, cgst, 0}, {"1006", 162.47, 0, 0}}));
}

// Shares of the charges that fall on a half paisa: the returns round each rate's exact taxable
// value and tax half away from zero, whichever line takes what the header holds beyond the
// others.
// - A sale to Sharma Stores of tea 107 at 5 % and a drive 893 at 18 % with freight of 75: the
//   tea's share is 75 x 107 / 1,000 = 8.025, so 115.025 at 5 % (CGST and SGST 3 on the tea and 1
//   on its share), and the drive's 66.975, so 959.975 at 18 % (81 and 7).
// - A purchase from Delhi Mills of oil 100 at 5 % and a drive 500 at 18 % with freight of 250.50:
//   shares 41.75 and 208.75, IGST 5 + 2.0875 on the oil and 90 + 37.575 on the drive; the header
//   holds the 134.66 they round to, so the oil's IGST is 134.66 - 127.575 = 7.085.
TEST_F(GstReturnsFromSavedVouchers, ChargeSharesOnAHalfPaisaRoundAwayFromZeroInTheReturns) {
    sale(3, "CUSTA", {item("Tea", "0902", 5, "KGS", 1, 107), item("Drive", "8471", 18, "NOS", 1, 893)},
         {{"Freight & Forwarding Charges", "75"}});
    ledger("SUPD", "Delhi Mills", "GRP_SUNDRY_CREDITORS", "07EEECD5678E1Z2", "");
    purchase(10, "SUPD", "DM/7",
             {item("Oil", "1512", 5, "LTR", 1, 100), item("Drive", "8471", 18, "NOS", 1, 500)},
             {{"Freight & Forwarding Charges", "250.50"}});
    const QVariantMap bought =
        db_->query(s("SELECT igst_total FROM invoice_master WHERE voucher_type = 'PURCHASE'"))
            .front();
    EXPECT_EQ(money::toPaise(bought.value(s("igst_total")).toDouble()), 13466);

    const Json g1 = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(itemsOf(g1["b2b"][0]["inv"][0]), (Cells{{"5.0", 115.03, 4, 0}, {"18.0", 959.98, 88, 0}}));
    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    EXPECT_EQ(hsnOf(g9["table17"]["items"]), (Cells{{"0902", 115.03, 4, 0}, {"8471", 959.98, 88, 0}}));
    EXPECT_EQ(hsnOf(g9["table18"]["items"]),
              (Cells{{"1512", 141.75, 0, 7.09}, {"8471", 708.75, 0, 127.58}}));
}

// Two purchases from Delhi Mills, each of oil 100 at 5 % and then a drive at 18 %: 100.80, whose
// exact IGST is 18.144, and 123.45, 22.221. The drives' IGST in the inward HSN table is their
// sum, 40.365, a half paisa: 40.37. The oil takes what each header holds beyond its drive,
// 23.14 - 18.144 and 27.22 - 22.221: 9.995, so 10.00.
TEST_F(GstReturnsFromSavedVouchers, AnHsnsExactTaxesFromSeveralBillsAddUpAsWritten) {
    ledger("SUPD", "Delhi Mills", "GRP_SUNDRY_CREDITORS", "07EEECD5678E1Z2", "");
    purchase(10, "SUPD", "DM/8",
             {item("Oil", "1512", 5, "LTR", 1, 100), item("Drive", "8471", 18, "NOS", 1, 100.80)});
    purchase(11, "SUPD", "DM/9",
             {item("Oil", "1512", 5, "LTR", 1, 100), item("Drive", "8471", 18, "NOS", 1, 123.45)});
    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    EXPECT_EQ(hsnOf(g9["table18"]["items"]),
              (Cells{{"1512", 200, 0, 10}, {"8471", 224.25, 0, 40.37}}));
}

// Nine sales to a walk-in buyer, each of rice and wheat 1 x 100 at 0 % and tea 1 x 100 at 5 %
// with freight of 1: each 0 % line takes a third of a rupee of the freight, 100.333... The
// year's nil-rated supplies are the nine bills' eighteen such lines, 1,806 exactly, and 4A the
// rest of the 2,709 taxable: 903, as GSTR-1 reports them; not a line rounded at a time.
TEST_F(GstReturnsFromSavedVouchers, TheAnnualNilRatedSuppliesAreTheExactSumOfTheirLines) {
    for (int day = 1; day <= 9; ++day)
        sale(day, "CUSTU",
             {item("Rice", "1006", 0, "KGS", 1, 100), item("Wheat", "1001", 0, "KGS", 1, 100),
              item("Tea", "0902", 5, "KGS", 1, 100)},
             {{"Freight & Forwarding Charges", "1"}});
    const Json g1 = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(g1["nil"]["inv"][0]["nil_amt"], 1806.0);
    const Gstr9SummaryResult r = Gstr9ReturnHelper::getAnnualData(*db_, kCo, kMarchFrom, kMarchTo);
    EXPECT_EQ(r.jsonTable5["nil"]["txval"], 1806.0);
    EXPECT_EQ(r.jsonTable4["b2c"]["txval"], 903.0);
    EXPECT_EQ(r.jsonTable5["total_tover"]["txval"], 2709.0);
}

// Rice 0.285 kg and 0.5 kg on one bill: 0.785 kg, which the returns print as 0.79 (a half at
// two places, away from zero); the doubles of the two quantities add up to 0.78499999...
TEST_F(GstReturnsFromSavedVouchers, TheHsnTablesAddTheQuantitiesAsKeyed) {
    sale(3, "CUSTA",
         {item("Rice", "1006", 0, "KGS", 0.285, 40), item("Rice", "1006", 0, "KGS", 0.5, 40)});
    const Json g1 = Gstr1JsonBuilder::build(*db_, kCo, kMarchFrom, kOwnGstin, kMarchTo);
    EXPECT_EQ(g1["hsn"]["hsn_b2b"][0]["qty"], 0.79);
    const Json g9 = Gstr9JsonBuilder::build(*db_, kCo, kMarchFrom, kMarchTo, kOwnGstin);
    EXPECT_EQ(g9["table17"]["items"][0]["qty"], 0.79);
}

// A month of books entered through the voucher screens' own save routines (sale bills, purchase
// bills with a job worker's automatic TDS, a credit and a debit note), then GSTR-1, GSTR-9 and
// the TDS report of that month compared with the figures worked out by hand.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fakes/counting_drive_sync.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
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
    void sale(int day, const char* party, std::vector<DesktopItemLine> lines) {
        SaleBillScreenState st(kCo, dialogs_);
        st._loadCompanyProfile();
        QCoro::waitFor(st._loadDbMasterData());
        st._loadInvoiceNumber();
        st._invoiceDate = QDateTime(QDate(2025, 3, day), QTime(11, 0));
        st._selectParty(partyIn(st._parties, party));
        st._onGridChanged(lines);
        QCoro::waitFor(st._saveInvoiceToDatabase());
        ASSERT_FALSE(st.notices.empty());
        EXPECT_EQ(st.notices.back().tone, NoticeTone::Success) << st.notices.back().text.toStdString();
    }
    void purchase(int day, const char* party, const char* billNo,
                  std::vector<DesktopItemLine> lines) {
        PurchaseScreenState st(kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st._loadInternalNumber();
        st._invoiceDate = QDateTime(QDate(2025, 3, day), QTime(11, 0));
        st._supplierBillNoController = s(billNo);
        st._selectParty(partyIn(st._parties, party));
        st._onGridChanged(lines);
        QCoro::waitFor(st._savePurchaseVoucher());
        EXPECT_EQ(count("invoice_master", "PURCHASE"), purchases_ + 1) << billNo;
        ++purchases_;
    }
    void note(NoteKind kind, int day, const char* party, const char* against,
              std::vector<DesktopItemLine> lines) {
        NoteScreenState st(kind, kCo, dialogs_);
        st.start();
        st._noteDate = QDateTime(QDate(2025, 3, day), QTime(11, 0));
        st._selectParty(partyIn(st._parties, party));
        const auto bill = db_->query(s("SELECT id, invoice_date FROM invoice_master WHERE "
                                       "invoice_no = ? AND voucher_type = ?"),
                                     {s(against), st.billType()});
        ASSERT_EQ(bill.size(), 1u) << against;
        st._originalInvoiceId = bill.front().value(s("id")).toLongLong();
        st._originalInvoiceNo = s(against);
        st._originalInvoiceDate = bill.front().value(s("invoice_date")).toString();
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

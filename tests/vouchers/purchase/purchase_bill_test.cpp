// The purchase bill's state: its exact taxes and proposals, the stored rows with a job worker's
// TDS journal, the save road's refusals, the internal number, the lists, a saved bill viewed,
// copied and pasted, and the AI scan of a supplier's bill.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>

#include <qcoro/qcorotimer.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/gemini_answer.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/accounts/default_accounts_data.h"
#include "services/ai/ai_provider_manager.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/common/grids/desktop_item_grid_state.h"
#include "vouchers/purchase/purchase_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
// The first two digits are the state code. "03" here against a supplier's "03" makes a purchase
// intra-state (CGST and SGST), and against "07" inter-state (IGST).
const QString kOwnGstin = s("03AAACO1234A1Z5");
const QString kFreight = s("ACC_FREIGHT_INWARD");
const QString kDiscount = s("ACC_DISCOUNT_ALLOWED");

// Mind the order: the tests pass quantity, rate, GST, while the struct takes the GST rate third,
// ahead of unit and quantity. All of these are numbers that convert silently, so a swap compiles
// and shows up only in wrong totals.
DesktopItemLine line(double qty, double rate, double gst, const char* name = "Bolt",
                     const char* hsn = "7318") {
    return DesktopItemLine{s(name), s(hsn), gst, s("PCS"), qty, rate, QString(), true};
}

// Dialogs whose question about the financial year is answered only once `answered` is set.
class AnsweringLaterDialogs : public RecordingVoucherDialogs {
  public:
    // The question is recorded before the first suspension, so a test can see it in `asked` while
    // the save is still waiting. The wait is a 5 ms poll on the event loop. A test must set
    // `answered` before it waits for the save, or that wait does not end. `switchYear` is read
    // after the wait, so it too can be set late.
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override {
        asked << s("fy:") + dateFy + QLatin1Char('/') + activeFy;
        while (!answered) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return switchYear;
    }
    bool answered = false;
};

// Gives each test a fresh company with four ledgers, a fixed clock and one ready state in
// `state_`. Tests that need another supplier, setting or mode change the database or the
// preferences first and then build a state of their own, because a state reads these through its
// load calls.
class PurchaseBill : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notifiers are shared by the whole process and several tests switch TDS or GST on or
        // off, so they are reset before and after each test to keep one test's switch out of the
        // next.
        resetAppNotifiersForTests();
        // 20 April 2025 lies in the financial year 2025-26 together with the bills' usual date of
        // 5 April, and before the point where April is locked. An ordinary save therefore meets
        // neither the year question nor the lock.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company is selected before the database is fetched, so `db_` is the handle of this
        // company's books.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // The two job-work sections of the TDS master.
        QDir(assets_.path()).mkpath(s("assets/data"));
        QFile tds(assets_.filePath(s("assets/data/final_sme_tds_master_2025.csv")));
        ASSERT_TRUE(tds.open(QIODevice::WriteOnly));
        // Rates are fractions: 0.01 is 1 % and 0.02 is 2 %. The job-work test counts on these two
        // figures and on the section numbers 1023 and 1024.
        tds.write(
            "section,rate,notes,ledger\n1023 Job work - individual,0.01,x,TDS Job Work\n"
            "1024 Job work - others,0.02,x,TDS Job Work\n");
        // Closing flushes the buffered rows to disk. Without it the services could read an
        // incomplete file.
        tds.close();
        // The state list is the real one from the source tree, so the tests need
        // ORVANTA_SOURCE_DIR in their environment.
        QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/assets/data/state_master.csv"),
                    assets_.filePath(s("assets/data/state_master.csv")));
        // Both files are in place by now. The services are pointed at the folder before the
        // company is seeded and before the TDS master is reset, so whatever they read afterwards
        // comes from here.
        AppDataStore::setAssetsFolder(assets_.path());
        DefaultAccountsData::seedCompanyMasterData(kCo);
        TdsMasterService::resetForTests();
        prefs().setString(kCo + s("_name"), s("Orvanta Traders"));
        prefs().setString(kCo + s("_gstin"), kOwnGstin);
        prefs().setString(kCo + s("_area"), s("Model Town"));
        // These rows go in before the state loads its masters below, since a state finds its
        // suppliers in the list loaded then. SUPA and SUPB share the company's code 03. No PAN is
        // given, so the tests on TDS add a job worker of their own.
        ledger("SUPA", "M/s. Alpha & Sons", "GRP_SUNDRY_CREDITORS", "03ABCPA1234A1Z1", "");
        ledger("SUPB", "Beta Mills", "GRP_SUNDRY_CREDITORS", "03BBBCB5678B1Z2", "");
        ledger("DEBT", "Gamma Stores", "GRP_SUNDRY_DEBTORS", "", "");
        ledger("FRT", "Cartage by Truck", "GRP_DIRECT_EXPENSES", "", "");
        // Built last, once ledgers, preferences and asset files exist, because the three loads
        // that follow read them.
        state_ = std::make_unique<PurchaseScreenState>(test::processSources(), kCo, dialogs_);
        state_->_loadCompanyProfile();
        state_->_loadDbMasterData();
        state_->_loadInternalNumber();
    }
    void TearDown() override {
        // Runs after every test body, so the rows a test adds to the sync log are checked without
        // the test asking for it. It needs the database and therefore comes before the resets.
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        // The state goes before the services and the clock it was working with are put back.
        state_.reset();
        TdsMasterService::resetForTests();
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // Writes straight to the table, using one name for both languages. A state that is already
    // loaded doesn't see the row until `_loadDbMasterData` runs again. No sync log row results,
    // which lets the tests count the rows a save adds.
    void ledger(const char* code, const char* name, const char* group, const char* gstin,
                const char* pan, const char* state = "") {
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, gstin, pan_no, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kCo, s(code), s(name), s(name), s(group), s(gstin), s(pan), s(state)});
    }
    QVariantMap party(const char* code) { return party(*state_, code); }
    // Searches the list the given state has loaded, not the database, so a ledger inserted after
    // the load is not found. An unknown code gives an empty map instead of a failure, which is why
    // some tests assert the chosen supplier before they go on.
    static QVariantMap party(const PurchaseScreenState& st, const char* code) {
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")).toString() == s(code)) return p;
        return {};
    }
    // The charge rows as a user keys them: two rows to each press of the add button, the
    // ledger picked (or only its name typed), the amount typed.
    static void keyCharges(PurchaseScreenState& st, const std::vector<PurchaseChargeRow>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // One press adds rows i and i + 1, so pressing on even indexes creates a row just
            // before it is filled. Three charges take two presses and leave a fourth, blank row on
            // the form.
            if (i % 2 == 0) st._addExtraChargeRows();
            // A row with an account is set as if picked from the list, without going through the
            // suggestions. A row without one holds only typed text, and its amount then counts for
            // nothing in the totals.
            if (rows[i].account)
                st.setChargeAccount(
                    i, {{s("account_code"), *rows[i].account}, {s("name_en"), rows[i].searchText}});
            else
                st.setChargeSearch(i, rows[i].searchText);
            st.setChargeAmount(i, rows[i].amountText);
        }
    }
    // A bill ready to save: supplier A (its name only typed, not chosen from the list, when
    // `chosen` is false), INV 12, the given lines and charges, the proposals.
    void fill(PurchaseScreenState& st, std::vector<DesktopItemLine> lines,
              std::vector<PurchaseChargeRow> charges = {}, bool chosen = true) {
        // The date is within the active financial year, so the save asks no question about it. A
        // test for another date sets it after this call.
        st.setInvoiceDate(QDate(2025, 4, 5));
        st._supplierBillNoController = s("INV 12");
        if (chosen)
            st._selectParty(party("SUPA"));
        else
            st.supplier()._partyNameController = s("M/s. Alpha & Sons");
        keyCharges(st, charges);
        // Supplier and charges are in place by now, so this call proposes the taxes and round-off
        // from the complete bill.
        st._onGridChanged(lines);
    }
    // Runs the save to its end on the event loop. It returns nothing: whether the bill was stored
    // or refused is read from `notices` and from the tables.
    void save(PurchaseScreenState& st) { QCoro::waitFor(st._savePurchaseVoucher()); }
    qint64 count(const char* table) {
        // The table name is joined into the SQL text, so pass a literal. COUNT gives one row even
        // for an empty table, so the result can be dereferenced.
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    static PreferenceStore& prefs() { return PreferenceStore::instance(); }
    // Where the counter of the internal number is kept. The key is absent until a bill has been
    // saved, and the refusal tests use that to show that no number was used up.
    static QString counterKey() {
        return VoucherConfigPrefs::key(kCo, s("purchase_internal_number"));
    }

    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // database handle and the state.
    DbTestEnv env_;
    QTemporaryDir assets_;
    // The sync service installed in SetUp writes its requests here, so this log has to outlive it.
    // TearDown removes the service while the log still exists.
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    // Handed to each state by reference, so it stands before `state_` and is destroyed after it.
    RecordingVoucherDialogs dialogs_;
    std::unique_ptr<PurchaseScreenState> state_;
};

const QString kSaved =
    s("परचेज वाउचर सफलतापूर्वक सेव हो गया! "
      "✔️");

}  // namespace

// Each case keys a whole bill and compares the proposed fields as text, to the last digit. The
// taxable value alone is compared with a tolerance, since it is a sum of doubles that may carry
// more than two decimals.
TEST_F(PurchaseBill, WorkedBillsProposeExactTaxesAndTheRoundOff) {
    struct Case {
        const char* what;
        std::vector<DesktopItemLine> lines;
        std::vector<PurchaseChargeRow> charges;
        bool sameState;
        double taxable;
        const char *cgst, *sgst, *igst, *roundOff;
        double grand;
    };
    // Each half of the tax is rounded by itself. Case 7: 5 % of 107 is 5.35, half is 2.675, so
    // 2.68 twice, and 112.36 needs -0.36. Case 4: freight is taxed with the goods, 9 % of 1100.40
    // is 99.036, so 99.04 twice, and 1298.48 needs -0.48. Case 9: the 70 without an account and
    // the negative 5 are left out, so the value is 13345 + 250. The goods bear 370.35 + 400, the
    // freight their average rate, 250 × 770.35 / 13345 = 14.43, together 784.78.
    const std::vector<Case> cases = {
        {"1", {line(1, 1000, 18)}, {}, true, 1000, "90.00", "90.00", "0.00", "0.00", 1180},
        {"2", {line(1, 1000, 18)}, {}, false, 1000, "0.00", "0.00", "180.00", "0.00", 1180},
        {"3", {line(1, 99.99, 5)}, {}, true, 99.99, "2.50", "2.50", "0.00", "0.01", 105},
        {"4",
         {line(1, 1000, 18)},
         {{kFreight, {}, s("100.40")}},
         true,
         1100.40,
         "99.04",
         "99.04",
         "0.00",
         "-0.48",
         1298},
        {"5",
         {line(1, 1000, 18)},
         {{kDiscount, {}, s("50")}},
         true,
         950,
         "85.50",
         "85.50",
         "0.00",
         "0.00",
         1121},
        {"6", {line(3, 33.33, 28)}, {}, false, 99.99, "0.00", "0.00", "28.00", "0.01", 128},
        {"7", {line(1, 107, 5)}, {}, true, 107, "2.68", "2.68", "0.00", "-0.36", 112},
        {"8", {line(2, 617.25, 0)}, {}, true, 1234.50, "0.00", "0.00", "0.00", "0.50", 1235},
        {"9",
         {line(1, 12345, 3, "Gold", "7108"), line(1, 1000, 40, "Cola", "2202")},
         {{kFreight, {}, s("250")}, {std::nullopt, {}, s("70")}, {kFreight, {}, s("-5")}},
         false,
         13595,
         "0.00",
         "0.00",
         "784.78",
         "0.22",
         14380},
        // Half a paisa over: the taxable value keeps 1234.50 and the bill, nearer 1234 than 1235,
        // rounds down by exactly half a rupee.
        {"10", {line(1, 1234.495, 0)}, {}, true, 1234.495, "0.00", "0.00", "0.00", "-0.50", 1234},
    };
    // A supplier of the company's state, and one of Delhi.
    ledger("DELHI", "Delta Delhi", "GRP_SUNDRY_CREDITORS", "07DDDCD1234D1Z4", "");
    // A new state for each case keeps typed fields and charge rows from carrying over. It loads
    // its masters after the Delhi ledger was inserted, or that supplier would not be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st._selectParty(party(st, c.sameState ? "SUPA" : "DELHI"));
        // Checked before the figures, because a wrong flag would make the three tax fields fail
        // together and hide the cause.
        ASSERT_EQ(st.lines()._isIntraState, c.sameState);
        keyCharges(st, c.charges);
        st._onGridChanged(c.lines);
        EXPECT_DOUBLE_EQ(st._getEffectiveTotals().taxable, c.taxable);
        EXPECT_EQ(st.lines()._cgstController, s(c.cgst));
        EXPECT_EQ(st.lines()._sgstController, s(c.sgst));
        EXPECT_EQ(st.lines()._igstController, s(c.igst));
        EXPECT_EQ(st._roundOffController, s(c.roundOff));
        EXPECT_EQ(st.grandTotal(), c.grand);
        // What is stored adds up to the paisa: taxable value, taxes and round-off make the total.
        const InvoiceModel m = st.invoiceModel(VoucherTaxIdSnapshot{});
        // Added in whole paise, since doubles such as 99.04 and -0.48 need not add up exactly.
        // Case 4: 110040 + 9904 + 9904 + 0 - 48 = 129800.
        EXPECT_EQ(money::toPaise(m.taxableAmount) + money::toPaise(m.cgstTotal) +
                      money::toPaise(m.sgstTotal) + money::toPaise(m.igstTotal) +
                      money::toPaise(m.roundOff),
                  money::toPaise(m.grandTotal));
        EXPECT_EQ(m.grandTotal, c.grand);
    }
}

// Works on the fields as a user would overtype them, then changes the supplier under a bill that
// already has items.
TEST_F(PurchaseBill, TypedFiguresCountAsTypedAndTheStateOfTheSupplierMovesTheTax) {
    PurchaseScreenState& st = *state_;
    st._onGridChanged({line(1, 1000, 18)});
    // Setting the field does not touch the round-off already proposed, which is 0.00 here, so the
    // total is simply 1000 + 91 + 90.
    st.lines()._cgstController = s("91");
    EXPECT_EQ(st.grandTotal(), 1181);
    st.lines()._cgstController = s("  ");
    EXPECT_EQ(st.grandTotal(), 1180);  // an emptied field falls back to the computed tax
    // Text that is no number adds nothing to the total and raises no error.
    st._roundOffController = s("abc");
    EXPECT_EQ(st.grandTotal(), 1180);
    // Spaces around the number are ignored, and a typed round-off is taken as it stands: 1180 -
    // 0.5 stays 1179.5 and is not rounded again.
    st._roundOffController = s(" -0.5 ");
    EXPECT_EQ(st.grandTotal(), 1179.5);

    // A supplier of another state chosen after the items: the whole tax becomes IGST.
    ledger("DELHI", "Delta Delhi", "GRP_SUNDRY_CREDITORS", "07DDDCD1234D1Z4", "");
    ledger("NOGST", "Nogst Punjab", "GRP_SUNDRY_CREDITORS", "", "", "Punjab");
    ledger("NOGSTD", "Nogst Delhi", "GRP_SUNDRY_CREDITORS", "", "", "Delhi");
    ledger("NOSTATE", "Nogst Nowhere", "GRP_SUNDRY_CREDITORS", "", "", "");
    st._loadDbMasterData();
    // Choosing a supplier proposes the taxes afresh and overwrites what the fields held, including
    // the CGST blanked above.
    st._selectParty(party("DELHI"));
    EXPECT_FALSE(st.lines()._isIntraState);
    EXPECT_EQ(st.lines()._igstController, s("180.00"));
    EXPECT_EQ(st.lines()._cgstController, s("0.00"));
    EXPECT_EQ(st.lines()._sgstController, s("0.00"));
    // A supplier without GSTIN is decided by the state of its ledger, not by the last supplier.
    const std::pair<const char*, bool> cases[] = {
        {"NOGST", true}, {"NOGSTD", false}, {"SUPA", true}, {"NOSTATE", true}};
    // The state was inter-state just before, and the first three suppliers flip the flag each
    // time, so a flag left over from the previous supplier would be noticed. The last has neither
    // GSTIN nor state and counts as intra-state.
    for (const auto& [code, intra] : cases) {
        st._selectParty(party(code));
        EXPECT_EQ(st.lines()._isIntraState, intra) << code;
    }
    // Without an own GSTIN the flag never moves.
    prefs().setString(kCo + s("_gstin"), QString());
    // A second state is needed because the company's GSTIN is taken up by `_loadCompanyProfile`,
    // which `state_` ran before the preference was emptied.
    PurchaseScreenState noGstin(test::processSources(), kCo, dialogs_);
    noGstin._loadCompanyProfile();
    noGstin._loadDbMasterData();
    noGstin._selectParty(party(noGstin, "DELHI"));
    // The flag starts as intra-state, and the Delhi GSTIN has no own code to be compared with.
    EXPECT_TRUE(noGstin.lines()._isIntraState);
}

// Follows one bill into the tables it touches: header, items, charges and sync log, and then
// checks that the form is ready for the next one.
TEST_F(PurchaseBill, StoresTheBillToThePaisaWithItsLinesChargesAndOneBatch) {
    PurchaseScreenState& st = *state_;
    // The second charge row is left blank on purpose. It must not reach the table, where one
    // charge is counted below.
    fill(st, {line(1, 1000, 18)}, {{s("FRT"), s("Cartage by Truck"), s("100.40")}, {}});
    save(st);
    ASSERT_EQ(st.notices, QStringList{kSaved});
    const auto header = db_->query(s("SELECT * FROM invoice_master")).at(0);
    const qint64 id = header.value(s("id")).toLongLong();
    // The values are compared as variants. Tax on goods and freight together is 9 % of 1100.40,
    // rounded to 99.04 in each half, and the total of 1298.48 is brought to 1298 by the round-off.
    const std::pair<const char*, QVariant> expected[] = {
        {"voucher_type", s("PURCHASE")},
        {"invoice_no", s("INV 12")},
        {"invoice_date", s("2025-04-05")},
        {"account_code", s("SUPA")},
        {"company_state_code", s("03")},
        {"customer_state_code", s("03")},
        {"supply_type", s("B2B")},
        {"taxable_amount", 1100.40},
        {"cgst_total", 99.04},
        {"sgst_total", 99.04},
        {"igst_total", 0.0},
        {"round_off", -0.48},
        {"grand_total", 1298.0},
        {"payment_status", s("UNPAID")},
        {"source", s("MANUAL")},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(header.value(s(column)), value) << column;
    EXPECT_TRUE(header.value(s("eway_bill_no")).isNull());
    // Compared as whole text, so key order and the empty fields count as well. The header keeps
    // its own copy of the company's details so that a later change of name does not alter a bill
    // already stored.
    EXPECT_EQ(header.value(s("company_snapshot_json")).toString(),
              s(R"({"name":"Orvanta Traders","address":"Model Town","gstin":"03AAACO1234A1Z5",)"
                R"("pan":"","tan":"","msme":"","phone":"","email":"","logoPath":null,"upiId":"",)"
                R"("bankDetails":{"bank_name":"","branch":"","account_no":"","ifsc":""},)"
                R"("termsAndConditions":[]})"));
    EXPECT_EQ(header.value(s("party_snapshot_json")).toString(),
              s(R"({"name":"M/s. Alpha & Sons","gstin":"03ABCPA1234A1Z1","pan":"",)"
                R"("address":"","phone":"","email":""})"));

    const auto item = db_->query(s("SELECT * FROM invoice_item_entries")).at(0);
    // The row holds the tax of its own goods, 9 % of 1000. The header's 99.04 also contains the
    // tax on the freight, so the rows alone do not add up to the header.
    EXPECT_EQ(item.value(s("cgst_amount")).toDouble(), 90);
    EXPECT_EQ(item.value(s("sgst_amount")).toDouble(), 90);
    EXPECT_EQ(item.value(s("igst_amount")).toDouble(), 0);
    EXPECT_EQ(item.value(s("uqc_code")).toString(), s("PCS"));
    // An empty description is stored as NULL, not as an empty string.
    EXPECT_TRUE(item.value(s("item_description")).isNull());
    const auto charge = db_->query(s("SELECT * FROM invoice_extra_charges")).at(0);
    EXPECT_EQ(charge.value(s("amount")).toDouble(), 100.40);
    EXPECT_EQ(charge.value(s("description")).toString(), s("Cartage by Truck"));
    EXPECT_EQ(count("invoice_extra_charges"), 1);

    const auto log =
        db_->query(s("SELECT table_name, record_id, batch_id FROM sync_log ORDER BY id"));
    // One row each for header, item and charge. The ledgers inserted by the fixture add none, so
    // the first row belongs to this save.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].value(s("table_name")).toString(), s("invoice_master"));
    EXPECT_EQ(log[0].value(s("record_id")).toLongLong(), id);
    EXPECT_EQ(log[2].value(s("batch_id")), log[0].value(s("batch_id")));
    EXPECT_EQ(sync_.requests, QStringList{kCo});

    // The form is empty for the next bill, with the next number.
    EXPECT_TRUE(st.lines()._items.empty());
    EXPECT_TRUE(st.charges()._extraChargeRows.empty());
    EXPECT_TRUE(st.supplier()._partyAccountCode.isEmpty());
    EXPECT_TRUE(st._supplierBillNoController.isEmpty());
    // An empty form proposes a round-off of 0.00, while its tax fields are blank rather than zero.
    EXPECT_EQ(st._roundOffController, s("0.00"));
    EXPECT_TRUE(st.lines()._cgstController.isEmpty() && st.lines()._igstController.isEmpty());
    EXPECT_EQ(st._invoiceDate, Clock::now());
    // The saved bill used 0001, and the state moves on without being loaded again.
    EXPECT_EQ(st._internalNumber, s("PUR-25-26/0002"));
    EXPECT_FALSE(st._isSaving);
}

// A typed tax is the supplier's figure for the whole bill, so it replaces the header total while
// the item rows keep the computed tax.
TEST_F(PurchaseBill, ACorrectedTaxIsStoredInTheHeaderOnlyAndTheStateCodesFollowTheSupplier) {
    ledger("NOGST", "Nogst Punjab", "GRP_SUNDRY_CREDITORS", "", "", "Punjab");
    ledger("NOGSTD", "Nogst Delhi", "GRP_SUNDRY_CREDITORS", "", "", "Delhi");
    state_->_loadDbMasterData();
    struct Case {
        const char* supplier;
        const char* cgst;
        const char *supply, *customerCode;
        double cgstTotal, igstTotal, itemCgst;
    };
    // With CGST typed as 90.10 the bill comes to 1000 + 90.10 + 90 = 1180.10, and the round-off
    // proposed earlier stays at zero. A supplier without GSTIN makes the supply B2C-Small, and its
    // state code comes from the ledger's state: 03 for Punjab, 07 for Delhi.
    const Case cases[] = {
        {"SUPA", "90.10", "B2B", "03", 90.10, 0, 90},
        {"NOGST", nullptr, "B2C-Small", "03", 90, 0, 90},
        {"NOGSTD", nullptr, "B2C-Small", "07", 0, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supplier);
        // The checks below read the first row of each table, so the previous case's bill has to be
        // gone.
        db_->execute(s("DELETE FROM invoice_master"));
        db_->execute(s("DELETE FROM invoice_item_entries"));
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        fill(st, {line(1, 1000, 18)});
        // `fill` has already chosen SUPA. This choice replaces it and proposes the taxes anew for
        // the case's own supplier.
        st._selectParty(party(st, c.supplier));
        // Typed after the supplier is chosen, because that choice rewrites the tax fields and
        // would lose the correction.
        if (c.cgst) st.lines()._cgstController = s(c.cgst);
        save(st);
        const auto h = db_->query(s("SELECT * FROM invoice_master")).at(0);
        EXPECT_EQ(h.value(s("supply_type")).toString(), s(c.supply));
        EXPECT_EQ(h.value(s("company_state_code")).toString(), s("03"));
        EXPECT_EQ(h.value(s("customer_state_code")).toString(), s(c.customerCode));
        EXPECT_EQ(h.value(s("cgst_total")).toDouble(), c.cgstTotal);
        EXPECT_EQ(h.value(s("igst_total")).toDouble(), c.igstTotal);
        EXPECT_EQ(h.value(s("grand_total")).toDouble(), c.cgst ? 1180.10 : 1180);
        EXPECT_EQ(db_->scalar(s("SELECT cgst_amount FROM invoice_item_entries"))->toDouble(),
                  c.itemCgst);
    }
}

// First asks for the deduction alone, over PANs, groups and the automatic switch, then saves two
// bills and reads the journals written with them.
TEST_F(PurchaseBill, AJobWorkersBillBooksItsTdsJournalInTheSameBatch) {
    isTdsDynamicNotifier().setValue(true);
    struct Case {
        const char* pan;
        double taxable;
        double tds;  // 0: none
        const char* section;
    };
    // The fourth letter of a PAN tells the kind of holder: P is a person, taxed at 1 %, and C a
    // company, taxed at 2 %. The base is the value before GST. 30000 exactly is still free of
    // deduction, so the limit has to be exceeded, not just reached.
    const Case cases[] = {
        {"ABCPA1234A", 35000, 350, "1023"},     // an individual: 1 % of the value before GST
        {"ABCCA1234A", 31234.56, 625, "1024"},  // 624.6912 to paise 624.69, then up
        {"ABC12", 31000, 6200, "1024"},         // no valid PAN: 20 %
        {"ABCCA1234A", 30000, 0, ""},           // not above the single-bill limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        // The job worker is replaced under the same code for each case, and a new state then loads
        // it with the new PAN.
        db_->execute(s("DELETE FROM ledgers WHERE account_code = 'JW'"));
        ledger("JW", "M/s. Alpha & Sons", "GRP_JOB_WORKER", "03ABCPA1234A1Z1", c.pan);
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadDbMasterData();
        st._selectParty(party(st, "JW"));
        // Without this check a supplier that was not found would also give no deduction, and the
        // last case would pass for the wrong reason.
        ASSERT_EQ(st.supplier()._partyAccountCode, s("JW"));
        const auto tds = st._autoTdsForPurchase(*db_, c.taxable, s("2025-04-05"));
        if (c.tds == 0) {
            EXPECT_FALSE(tds);
            continue;
        }
        ASSERT_TRUE(tds);
        EXPECT_EQ(tds->amount, c.tds);
        EXPECT_EQ(tds->ledgerCode, s("ACC_TDS_JOB_WORK"));
        EXPECT_EQ(tds->sectionCode, s(c.section));
        EXPECT_EQ(tds->base, c.taxable);
    }
    // A sub-group of the job workers counts; a creditor does not; nor does manual TDS.
    db_->execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
                   "nature, under_group_code) VALUES (?, 'GRP_USER_JW', 'Weavers', 'Weavers', "
                   "'liability', 'GRP_JOB_WORKER')"),
                 {kCo});
    // The ledger left by the last case stays in use to the end of the test, now in the sub-group.
    // Its PAN is that of a company, which gives the 2 % journal below.
    db_->execute(s("UPDATE ledgers SET group_code = 'GRP_USER_JW' WHERE account_code = 'JW'"));
    PurchaseScreenState st(test::processSources(), kCo, dialogs_);
    st._loadDbMasterData();
    st._selectParty(party(st, "JW"));
    const QString day = s("2025-04-05");
    EXPECT_TRUE(st._autoTdsForPurchase(*db_, 40000, day));
    // The amount is the same as for the job worker, so the supplier's group alone makes the
    // difference.
    st._selectParty(party(st, "SUPA"));
    EXPECT_FALSE(st._autoTdsForPurchase(*db_, 40000, day));
    // With the switch off the same job worker and amount give nothing, which shows that the switch
    // is consulted at the time of the call.
    isTdsDynamicNotifier().setValue(false);
    st._selectParty(party(st, "JW"));
    EXPECT_FALSE(st._autoTdsForPurchase(*db_, 40000, day));
    isTdsDynamicNotifier().setValue(true);

    // Saved twice (the second after the question): two journals, numbered apart.
    state_->_loadDbMasterData();
    // Both bills have the same supplier and number, so the second save asks about the repeat.
    // Answering yes lets it through.
    state_->askDuplicate = [](QString) -> QCoro::Task<bool> { co_return true; };
    for (int i = 0; i < 2; ++i) {
        // A save empties the form, so the second round keys the bill again. `fill` chooses SUPA,
        // and the job worker is chosen over it before saving.
        fill(*state_, {line(1, 40000, 18)});
        state_->_selectParty(party("JW"));
        save(*state_);
    }
    const auto journals = db_->query(s("SELECT * FROM journal_master ORDER BY id"));
    ASSERT_EQ(journals.size(), 2u);
    EXPECT_EQ(journals[0].value(s("voucher_no")).toString(), s("TDS/ALPHA/INV 12"));
    // The number is built from the supplier's name, without "M/s." and in capitals, and the bill's
    // number. As that is taken by the first journal, the second gets "-2".
    EXPECT_EQ(journals[1].value(s("voucher_no")).toString(), s("TDS/ALPHA/INV 12-2"));
    EXPECT_EQ(journals[0].value(s("narration")).toString(), s("TDS against bill INV 12"));
    EXPECT_EQ(journals[0].value(s("voucher_date")).toString(), s("2025-04-05"));
    // The lower id is the first bill, and the first journal has to point to it.
    const qint64 billId = db_->scalar(s("SELECT MIN(id) FROM invoice_master"))->toLongLong();
    EXPECT_EQ(journals[0].value(s("tds_against_invoice_id")).toLongLong(), billId);
    const auto entries =
        db_->query(s("SELECT account_code, entry_type, amount, tds_section_code, tds_base_amount, "
                     "tds_party_code FROM journal_entries WHERE journal_id = ? ORDER BY id"),
                   {journals[0].value(s("id"))});
    // Two sides: the job worker is debited, which lowers what is owed to him, and the TDS ledger
    // takes the 800. The section, base and party are read from the TDS side.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value(s("account_code")).toString(), s("JW"));
    EXPECT_EQ(entries[0].value(s("entry_type")).toString(), s("DEBIT"));
    EXPECT_EQ(entries[1].value(s("account_code")).toString(), s("ACC_TDS_JOB_WORK"));
    EXPECT_EQ(entries[1].value(s("amount")).toDouble(), 800);  // a firm: 2 % of 40000
    EXPECT_EQ(entries[1].value(s("tds_section_code")).toString(), s("1024"));
    EXPECT_EQ(entries[1].value(s("tds_base_amount")).toDouble(), 40000);
    EXPECT_EQ(entries[1].value(s("tds_party_code")).toString(), s("JW"));

    // The journal's rows are logged before the header, all under the bill's batch.
    const auto log = db_->query(
        s("SELECT table_name, batch_id FROM sync_log WHERE batch_id = (SELECT batch_id FROM "
          "sync_log ORDER BY id LIMIT 1) ORDER BY id"));
    // The query picks the batch of the oldest log row, that is the first save, so the second
    // bill's rows stay out of this list.
    QStringList tables;
    for (const auto& row : log) tables << row.value(s("table_name")).toString();
    EXPECT_EQ(tables, (QStringList{s("journal_master"), s("journal_entries"), s("journal_entries"),
                                   s("invoice_master"), s("invoice_item_entries")}));
}

// Each case starts from a bill that would save, spoils one thing and states what must come of it.
// The checks after the save are shared, so a new refusal needs only a new entry in the table.
TEST_F(PurchaseBill, TheSaveRoadRefusesAsksAndRollsBack) {
    const QString locked =
        s("GSTR-1 for this month is already locked (after the 11th) — vouchers for this date can "
          "no longer be saved/edited/cancelled.");
    // Puts an earlier bill with the same number, dated 1 April, straight into the table. It leaves
    // no log row, so the counts taken around the save are not disturbed.
    const auto storeEarlier = [this](const char* supplier, int cancelled) {
        db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                       "invoice_date, account_code, company_state_code, customer_state_code, "
                       "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                       "grand_total, is_cancelled) VALUES (?, 'PURCHASE', 'INV 12', '2025-04-01', "
                       "?, '03', '03', 'B2B', 1, 0, 0, 0, 1, ?)"),
                     {kCo, s(supplier), cancelled});
    };
    // `notices` and `asked` must match in full and in order. `billsAdded` leaves out the earlier
    // bill a case may have stored itself.
    struct Case {
        const char* what;
        std::function<void(PurchaseScreenState&)> arrange;
        QStringList notices;
        QStringList asked;
        qint64 billsAdded;
        bool supplierChosen = true;
    };
    // A repeat means the same number from the same supplier, and a cancelled earlier bill counts
    // too: the first repeat case stores one and is still asked. Declining gives no notice. The
    // same number from SUPB raises no question. In the locked case today becomes 12 May, one day
    // past the 11th, for a bill of April.
    const std::vector<Case> cases = {
        {"no bill number",
         [](PurchaseScreenState& st) { st._supplierBillNoController = s("  "); },
         {s("कृपया सप्लायर का बिल नंबर भरें।")},
         {},
         0},
        {"no supplier",
         [](PurchaseScreenState&) {},
         {s("कृपया लिस्ट में से एक सप्लायर चुनें।")},
         {},
         0,
         false},
        {"no item",
         [](PurchaseScreenState& st) { st._onGridChanged({}); },
         {s("कृपया कम से कम एक आइटम जोड़ें।")},
         {},
         0},
        {"repeat, cancel",
         [&](PurchaseScreenState&) { storeEarlier("SUPA", 1); },
         {},
         {s("Bill No. \"INV 12\" पहले से \"M/s. Alpha & Sons\" के लिए 2025-04-01 को दर्ज है।\n\n"
            "क्या फिर भी सेव करें?")},
         0},
        {"repeat, save anyway",
         [&](PurchaseScreenState& st) {
             storeEarlier("SUPA", 0);
             // Replaces the loop's answer of "no" with "yes". The first eight characters of the
             // question, "Bill No.", go into the notices, which proves that the question came
             // before the message of success.
             st.askDuplicate = [&st](QString text) -> QCoro::Task<bool> {
                 st.notices << text.left(8);
                 co_return true;
             };
         },
         {s("Bill No."), kSaved},
         {},
         1},
        {"another supplier's number",
         [&](PurchaseScreenState&) { storeEarlier("SUPB", 0); },
         {kSaved},
         {},
         1},
        {"locked month",
         [](PurchaseScreenState&) { Clock::setFixed(QDateTime(QDate(2025, 5, 12), QTime(0, 0))); },
         {locked},
         {},
         0},
        {"failure in the journal",
         [this](PurchaseScreenState& st) {
             // A journal is written only when TDS is automatic and the supplier is a job worker,
             // so both are arranged here. The new ledger must be loaded before it can be chosen.
             isTdsDynamicNotifier().setValue(true);
             ledger("JW", "Jay Works", "GRP_JOB_WORKER", "", "ABCPA1234A");
             st._loadDbMasterData();
             st._selectParty(party(st, "JW"));
             st._onGridChanged({line(1, 40000, 18)});  // above the single-bill limit
             // The hook returns the error text, or an empty string to let a statement pass.
             // Failing at the entries means the journal's header has already been written in the
             // same transaction, so the rollback has something to undo.
             db_->setFailureHook([](const QString& sql) -> QString {
                 return sql.contains(s("INSERT INTO \"journal_entries\"")) ? s("disk I/O error")
                                                                           : QString();
             });
         },
         {s("सेव करते समय त्रुटि: disk I/O error")},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db_->execute(s("DELETE FROM invoice_master"));
        db_->execute(s("DELETE FROM ledgers WHERE account_code = 'JW'"));
        // Clock, TDS switch, counter and tables are set back for each case, since the cases change
        // them and share one database.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        isTdsDynamicNotifier().setValue(false);
        prefs().remove(counterKey());
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        QStringList asked;
        // The usual answer is "no", with the question recorded. It is set before `arrange`, so
        // that a case can put in its own answer.
        st.askDuplicate = [&asked](QString text) -> QCoro::Task<bool> {
            asked << text;
            co_return false;
        };
        fill(st, {line(1, 1000, 18)}, {}, c.supplierChosen);
        c.arrange(st);
        // Counted after `arrange`, so a bill the case stored beforehand is not taken for one the
        // save added.
        const qint64 before = count("invoice_master");
        const qint64 logBefore = count("sync_log");
        save(st);
        // Removed before the tables are read and before the next case, or a later journal would
        // fail as well.
        db_->setFailureHook({});
        EXPECT_EQ(st.notices, c.notices) << st.notices.join(u'|').toStdString();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(count("invoice_master"), before + c.billsAdded);
        EXPECT_FALSE(st._isSaving);
        // Whether saved, refused or failed, the save must leave no transaction open. The next case
        // uses the same connection.
        EXPECT_FALSE(db_->inTransaction());
        if (c.billsAdded == 0) {
            EXPECT_EQ(count("sync_log"), logBefore);
            EXPECT_EQ(count("journal_master"), 0);
            EXPECT_FALSE(prefs().contains(counterKey()));
            // This bites where the user declined the repeat: there is no notice then, so the lines
            // must still be on the form. Cases with a notice pass here whatever the form holds.
            EXPECT_FALSE(st.lines()._items.empty() && c.notices.isEmpty())
                << "the form stays filled";
        }
    }
}

// The screen closes, and takes its state, while its save waits on the question about a repeated
// bill number: the save ends without touching the state (AddressSanitizer reports any touch)
// and stores nothing.
TEST_F(PurchaseBill, AStateClosedWhileItsSaveAsksAboutARepeatStoresNothing) {
    // The earlier bill with the same number and supplier is what brings up the question the save
    // will wait on.
    db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
                   "account_code, company_state_code, customer_state_code, supply_type, "
                   "taxable_amount, cgst_total, sgst_total, igst_total, grand_total, is_cancelled) "
                   "VALUES (?, 'PURCHASE', 'INV 12', '2025-04-01', 'SUPA', '03', '03', 'B2B', 1, 0, "
                   "0, 0, 1, 0)"),
                 {kCo});
    fill(*state_, {line(1, 1000, 18)});
    // The answer comes after 50 ms, when the state is already gone together with this function
    // object. The lambda captures nothing, so resuming it reads nothing that was destroyed.
    state_->askDuplicate = [](QString) -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return true;  // "save anyway", answered after the screen has gone
    };
    const qint64 bills = count("invoice_master");
    const qint64 logRows = count("sync_log");
    // The task starts at once and runs until it waits for the answer, so the save is truly under
    // way when the state is destroyed on the next line.
    QCoro::Task<void> saving = state_->_savePurchaseVoucher();
    state_.reset();
    // Waiting here lets the "yes" arrive and the rest of the save run out. Without it the checks
    // below would come before the save had had its chance to store anything.
    QCoro::waitFor(std::move(saving));
    EXPECT_EQ(count("invoice_master"), bills);
    EXPECT_EQ(count("sync_log"), logRows);
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_FALSE(prefs().contains(counterKey()));
    state_ = std::make_unique<PurchaseScreenState>(test::processSources(), kCo, dialogs_);
}

// The clock, not a bill's date, decides the year in the number.
TEST_F(PurchaseBill, TheInternalNumberFollowsTheFinancialYearOfToday) {
    // The year turns on 1 April, so 31 March 2026 still belongs to 25-26. Each year is cut to two
    // digits, and for January 2100 the year 2099-2100 becomes 99-00.
    const std::pair<QDate, const char*> cases[] = {
        {QDate(2026, 3, 31), "PUR-25-26/0001"},
        {QDate(2026, 4, 1), "PUR-26-27/0001"},
        {QDate(2100, 1, 1), "PUR-99-00/0001"},
    };
    for (const auto& [today, number] : cases) {
        Clock::setFixed(QDateTime(today, QTime(9, 0)));
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        // Loading shows the next number without using it up, so a further state in the same year
        // would show 0001 again.
        st._loadInternalNumber();
        EXPECT_EQ(st._internalNumber, s(number));
        EXPECT_EQ(st._headerVoucherNo(), s(number));
    }
    Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    PurchaseScreenState st(test::processSources(), kCo, dialogs_);
    // Nothing is stored for this year yet, so the current number counts as 1 and the bump leads to
    // 2.
    st._bumpInternalNumber();
    EXPECT_EQ(st._internalNumber, s("PUR-26-27/0002"));
    // A state in view mode shows dots until its bill is loaded. Afterwards it shows the bill's own
    // number, not the internal one.
    PurchaseScreenState viewed(test::processSources(), kCo, dialogs_, s("view"));
    EXPECT_EQ(viewed._headerVoucherNo(), s("..."));
}

// Covers who is offered as a supplier, what is offered as a charge, and how the item grid is kept
// in step with the state.
TEST_F(PurchaseBill, SuppliersChargesAndTheGridsLines) {
    db_->execute(
        s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
          "nature, under_group_code) VALUES (?, 'GRP_USER_CR', 'Local Creditors', 'Local', "
          "'liability', 'GRP_SUNDRY_CREDITORS')"),
        {kCo});
    ledger("LOCAL", "Local Supplier", "GRP_USER_CR", "", "");
    PurchaseScreenState& st = *state_;
    st._loadDbMasterData();
    QStringList suppliers;
    for (const auto& p : st._parties) suppliers << p.value(s("account_code")).toString();
    // Debtors are offered as well as creditors, and a group the user made below the creditors
    // counts through its parent.
    EXPECT_TRUE(suppliers.contains(s("DEBT")));
    EXPECT_TRUE(suppliers.contains(s("LOCAL")));
    // No ledger may stand in both lists, or a party could be booked as a charge.
    for (const auto& l : st._chargeAccounts) {
        EXPECT_FALSE(suppliers.contains(l.value(s("account_code")).toString()));
    }
    // Leading spaces and case do not matter, and the text may stand inside the name: "mill" finds
    // Beta Mills alone.
    st.supplier()._partyNameController = s("  mill");
    ASSERT_EQ(st.partySuggestions().size(), 1u);
    st.supplier()._partyNameController = s("beta mills");
    EXPECT_TRUE(st.partySuggestions().empty());  // exact: nothing listed, nothing chosen
    EXPECT_TRUE(st.supplier()._partyAccountCode.isEmpty());

    st._addExtraChargeRows();
    ASSERT_EQ(st.charges()._extraChargeRows.size(), 2u);
    st.setChargeSearch(0, s("truck"));
    ASSERT_EQ(st.charges().chargeSuggestions(0).size(), 1u);
    st.setChargeAccount(0, st.charges().chargeSuggestions(0).front());
    EXPECT_TRUE(st.charges().chargeSuggestions(0).empty());
    st._onGridChanged({line(1, 1000, 18)});
    st.setChargeAmount(0, s("100"));
    // The charge is taxed with the goods as soon as its amount is typed: 9 % of 1000 + 100 is
    // 99.00.
    EXPECT_EQ(st.lines()._cgstController, s("99.00"));
    // With its account gone the row counts for nothing, though its amount of 100 is still there,
    // so the tax falls back to 90.00.
    st.setChargeSearch(0, s("Cartage"));  // typing clears the chosen account
    EXPECT_EQ(st.lines()._cgstController, s("90.00"));
    st._removeExtraChargeRow(0);
    EXPECT_EQ(st.charges()._extraChargeRows.size(), 1u);

    // The grid's own edits keep its generation; lines from outside raise it.
    EXPECT_FALSE(st.lines().syncGridVersion());
    // The signature joins name, quantity, rate, unit and description, and a whole number is
    // written with ".0". The GST rate is not part of it.
    EXPECT_EQ(ItemLinesPart::_itemsSig(st.lines()._items), s("Bolt|1.0|1000.0|PCS|"));
    DesktopItemLine described = line(2, 10.5, 18);
    described.description = s("M8");
    st._onGridChanged({described});
    EXPECT_EQ(st.lines()._itemsSignature, s("Bolt|2.0|10.5|PCS|M8"));
    EXPECT_FALSE(st.lines().syncGridVersion());
    EXPECT_EQ(st.lines()._gridVersion, 0);

    // With GST switched off the rates of 18 and 5 are set to zero on the lines themselves, not
    // merely left out of the tax. TearDown resets the switch.
    isGstApplicableNotifier().setValue(false);
    st._onGridChanged({line(1, 100, 18), line(2, 50, 5)});
    for (const auto& item : st.lines()._items) EXPECT_EQ(item.gstRate, 0);
    EXPECT_EQ(st.lines()._cgstController, s("0.00"));
}

// Takes one stored bill through view, copy, paste and cancellation. Stored values are altered on
// purpose, so that a figure worked out anew would differ from the one expected.
TEST_F(PurchaseBill, ASavedBillIsViewedAsStoredCopiedAndPastedAndCancelled) {
    // Twelve lines, a freight and a discount, inter-state by its codes though the GSTINs agree.
    std::vector<DesktopItemLine> lines;
    // The quantities 1 to 12 add up to 78, so at a rate of 10 the goods are worth 780.
    for (int i = 1; i <= 12; ++i) lines.push_back(line(i, 10, 18, "Bolt"));
    fill(*state_, lines, {{s("FRT"), {}, s("100")}, {kDiscount, {}, s("50")}});
    save(*state_);
    const qint64 id = db_->scalar(s("SELECT id FROM invoice_master"))->toLongLong();
    // The bill was saved as intra-state with a round-off of -0.40, as 830 + 149.40 is 979.40.
    // Neither new value could come from a fresh calculation, so the view must be reading the
    // stored row.
    db_->execute(s("UPDATE invoice_master SET customer_state_code = '07', round_off = 0.4 "
                   "WHERE id = ?"),
                 {id});

    // Changed after the save, so the name on the viewed bill shows whether it comes from the
    // bill's own copy or from today's preferences.
    prefs().setString(kCo + s("_name"), s("Renamed Traders"));
    PurchaseScreenState view(test::processSources(), kCo, dialogs_, s("view"), id);
    view._loadCompanyProfile();
    view._loadDbMasterData();
    // Loaded after the company profile, so the details kept with the bill replace those of today.
    view._loadVoucherForView();
    EXPECT_FALSE(view._isLoadingVoucher);
    EXPECT_EQ(view.letterhead()._companyName, s("Orvanta Traders"));  // the letterhead as billed
    EXPECT_EQ(view._supplierBillNoController, s("INV 12"));
    EXPECT_EQ(view._headerVoucherNo(), s("INV 12"));
    // The stored text is kept beside the parsed date, unchanged even when it cannot be read as a
    // date.
    EXPECT_EQ(view._savedInvoiceDate, s("2025-04-05"));
    EXPECT_EQ(view._invoiceDate.date(), QDate(2025, 4, 5));
    EXPECT_EQ(view.supplier()._partyNameController, s("M/s. Alpha & Sons"));
    // Follows the stored state codes, 03 against 07. The CGST checked below still stands, because
    // viewing does not work the taxes out again.
    EXPECT_FALSE(view.lines()._isIntraState);
    EXPECT_EQ(view._roundOffController, s("0.40"));
    EXPECT_EQ(view.lines()._cgstController, s("74.70"));  // 780 + 50 net charges, at 18 % in halves
    EXPECT_EQ(view.lines()._items.size(), 12u);
    EXPECT_EQ(view.lines().gridLines().size(), 12u);
    ASSERT_EQ(view.charges()._extraChargeRows.size(), 2u);
    // The charge was keyed without a name, so the view shows the ledger's name.
    EXPECT_EQ(view.charges()._extraChargeRows[0].searchText, s("Cartage by Truck"));
    EXPECT_EQ(view.charges()._extraChargeRows[1].amountText, s("50.00"));
    EXPECT_EQ(view.charges()._extraChargeRows[1].searchText,
              view.charges()._chargeAccountName(kDiscount));
    // Loaded lines come from outside the grid, so its version has to rise for the grid to be built
    // anew.
    EXPECT_TRUE(view.lines().syncGridVersion());

    // Copy: every line with values fixed, charges with amounts; a paste into a new bill.
    const auto copy = view._copyVoucher();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->itemLines.size(), 12u);
    EXPECT_EQ(copy->partyCode, s("SUPA"));
    EXPECT_EQ(copy->extraCharges.size(), 2u);
    PurchaseScreenState& fresh = *state_;
    fresh._selectParty(party("SUPB"));
    // Three charges leave four rows on the form. The paste has to replace them, not add to them,
    // so two are expected afterwards.
    keyCharges(fresh, {{kFreight, s("x"), s("1")}, {}, {}});
    // A changed copy whose supplier no longer exists. The true copy is pasted after it, so both
    // outcomes are seen on the same form.
    VoucherCopy gone = *copy;
    gone.partyCode = s("NOBODY");
    fresh._pasteVoucher(gone);
    EXPECT_EQ(fresh.supplier()._partyAccountCode,
              s("SUPB"));  // a supplier gone keeps the present one
    EXPECT_EQ(fresh.charges()._extraChargeRows.size(), 2u);
    EXPECT_EQ(fresh.lines()._pendingGridLines.size(), 12u);
    // The copy carries fixed values, but a paste releases them, so that the new bill takes HSN and
    // GST rate from today's master.
    EXPECT_FALSE(fresh.lines()._pendingGridLines[0].valuesFixed);
    EXPECT_EQ(fresh.lines()._gridVersion, 1);
    fresh._pasteVoucher(*copy);
    EXPECT_EQ(fresh.supplier()._partyAccountCode, s("SUPA"));
    // The fresh grid fills HSN and rate from the master and reports all twelve.
    DesktopItemGridState grid(
        {{{s("item_name"), s("Bolt")}, {s("hsn_code"), s("7318")}, {s("gst_rate"), 12.0}}}, {},
        fresh.lines()._pendingGridLines, [](const std::vector<DesktopItemLine>&) {});
    // The grid is built from the pending lines with a master in which Bolt bears 12 %. Its
    // callback does nothing, so its lines are reported by hand, and the rate of 12 in place of 18
    // shows where it came from.
    fresh._onGridChanged(grid.lines());
    EXPECT_EQ(fresh.lines()._items[0].gstRate, 12);
    EXPECT_EQ(fresh.lines()._items.size(), 12u);
    // Pending lines are dropped once the grid has reported, so they cannot be put in a second
    // time.
    EXPECT_TRUE(fresh.lines()._pendingGridLines.empty());

    // Cancel through the engine's flow.
    dialogs_.userConfirmed = true;
    bool closed = false;
    // Records the value passed on closing, so the check below needs both a call and `true`.
    view.onClose = [&](bool r) { closed = r; };
    QCoro::waitFor(view.cancelVoucher());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dialogs_.asked.contains(s("eway"))) << "a purchase has no e-way bill question";
    EXPECT_EQ(db_->scalar(s("SELECT is_cancelled FROM invoice_master WHERE id = ?"), {id})->toInt(),
              1);
}

// A view must open even when parts of the bill cannot be read: first the party's copy and the date
// are spoilt, then the ledger is missing too, and last the bill itself does not exist.
TEST_F(PurchaseBill, AViewedBillFallsBackToItsLedgerAndToTheEmptyForm) {
    fill(*state_, {line(1, 1000, 18)});
    save(*state_);
    const qint64 id = db_->scalar(s("SELECT id FROM invoice_master"))->toLongLong();
    db_->execute(s("UPDATE invoice_master SET party_snapshot_json = '', invoice_date = '5th April' "
                   "WHERE id = ?"),
                 {id});
    PurchaseScreenState view(test::processSources(), kCo, dialogs_, s("view"), id);
    // The masters are not loaded here, so the name and GSTIN found do not depend on the state's
    // list of suppliers.
    view._loadVoucherForView();
    EXPECT_EQ(view.supplier()._partyNameController, s("M/s. Alpha & Sons"));
    EXPECT_EQ(view.supplier()._partyGstinController, s("03ABCPA1234A1Z1"));
    EXPECT_EQ(view._invoiceDate, Clock::now());  // unreadable: today stays
    EXPECT_EQ(view._savedInvoiceDate, s("5th April"));

    db_->execute(s("DELETE FROM ledgers WHERE account_code = 'SUPA'"));
    PurchaseScreenState gone(test::processSources(), kCo, dialogs_, s("view"), id);
    gone._loadVoucherForView();
    EXPECT_TRUE(gone.supplier()._partyNameController.isEmpty());
    EXPECT_TRUE(gone.supplier()._partyGstinController.isEmpty());

    // An id without a row ends the loading state and leaves an empty form, with no message to the
    // user.
    PurchaseScreenState unknown(test::processSources(), kCo, dialogs_, s("view"), 999);
    unknown._loadVoucherForView();
    EXPECT_FALSE(unknown._isLoadingVoucher);
    EXPECT_TRUE(unknown.lines()._items.empty());
    EXPECT_TRUE(unknown.notices.isEmpty());
}

namespace {

// A bill scan against a fake Gemini, a fake secure store and a fake file dialog.
class PurchaseScan : public PurchaseBill {
  protected:
    // The base runs first, as it makes the books and the state. The fakes are then in place before
    // a test starts a scan.
    void SetUp() override {
        PurchaseBill::SetUp();
        // Any key that is fetched is answered with the same text, and other calls report success.
        // This makes the AI count as active in the test.
        channels_.fake("secure_storage", [](const std::string& method, const Json&) -> Json {
            return method == "fetch" ? Json("AIzaKey") : Json(true);
        });
        // Reads `picked_` at the time of the call, so the path may be set further down.
        channels_.fake("file_dialog", [this](const std::string&, const Json&) -> Json {
            return Json(picked_.toStdString());
        });
        // Starts from empty settings and redirects the Gemini host alone to the local server, so
        // the scans send their requests there and not to the real service.
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.aiHosts.gemini = server_.baseUrl();
        DeploymentSettings::setForTests(settings);
        QFile photo(dir_.filePath(s("bill.jpg")));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        // A few bytes are enough, since the fake server gives its set answer whatever picture it
        // receives.
        photo.write("\x89PNG\r\n\x1a\n");
        picked_ = photo.fileName();
    }
    void TearDown() override {
        AiProviderManager::resetForTests();
        DeploymentSettings::resetForTests();
        PurchaseBill::TearDown();
    }
    // Wraps the bill in the form of a Gemini answer. The server keeps giving it until another
    // answer is set, so set the new one before each scan that needs it.
    void answer(const Json& bill) {
        server_.respondWith(200, geminiAnswerBody(bill));
    }

    FakeChannels channels_;
    FakeHttpServer server_;
    QTemporaryDir dir_;
    QString picked_;
};

}  // namespace

// One state goes through a full scan, a scan without lines and a failed one, and each step checks
// what the earlier ones left. A second state then shows how a running save blocks both actions.
TEST_F(PurchaseScan, FillsNumberDateAndEveryLineButNeverTheSupplier) {
    PurchaseScreenState& st = *state_;
    QCoro::waitFor(st._checkAiActive());
    EXPECT_TRUE(st._isAiActive);
    // Lines already on the form, which the scan has to keep and add to.
    st._onGridChanged({line(1, 10, 18), line(2, 10, 18), line(3, 10, 18)});
    Json items = Json::array();
    for (int i = 1; i <= 12; ++i)
        items.push_back({{"description", " Nut " + std::to_string(i)},
                         {"quantity", i},
                         {"unit", "kg"},
                         {"rate", 2.5}});
    answer({{"challan_no", " B-77 "}, {"challan_date", "5/4/25"}, {"items", items}});
    QCoro::waitFor(st._scanBillWithAI());
    EXPECT_EQ(st._supplierBillNoController, s("B-77"));
    EXPECT_EQ(st._invoiceDate.date(), QDate(2025, 4, 5));
    // The 3 lines on the form and the 12 scanned ones. They wait as pending lines until the grid
    // takes them.
    ASSERT_EQ(st.lines()._pendingGridLines.size(), 15u);
    // Index 3 is the first scanned line. Its name is trimmed and its unit put in capitals, while
    // HSN and GST rate stay empty because the scan does not supply them.
    EXPECT_EQ(st.lines()._pendingGridLines[3],
              (DesktopItemLine{s("Nut 1"), QString(), 0, s("KG"), 1, 2.5, QString(), false}));
    EXPECT_EQ(st.lines()._gridVersion, 1);
    EXPECT_TRUE(st.supplier()._partyAccountCode.isEmpty());
    EXPECT_EQ(st.notices.back(), s("बिल सफलतापूर्वक स्कैन हो गया! विवरण की जाँच करें।"));
    EXPECT_FALSE(st._isSaving);

    // No lines: number and date still set; an unreadable date keeps the date.
    answer({{"challan_no", "B-78"}, {"challan_date", "05/04"}});
    // A third date, different from the 5 April of the first scan and from today's 20 April, so it
    // is clear that the date was kept and not set again.
    st.setInvoiceDate(QDate(2025, 4, 9));
    QCoro::waitFor(st._scanBillWithAI());
    EXPECT_EQ(st._supplierBillNoController, s("B-78"));
    EXPECT_EQ(st._invoiceDate.date(), QDate(2025, 4, 9));
    // Without new lines the grid is not rebuilt, so its version stays where the first scan put it.
    EXPECT_EQ(st.lines()._gridVersion, 1);

    // A failure keeps what was filled and tells the error.
    server_.respondWith(500, "down", "text/plain");
    QCoro::waitFor(st._scanBillWithAI());
    EXPECT_TRUE(st.notices.back().startsWith(s("AI स्कैनिंग में त्रुटि: ")));
    EXPECT_EQ(st._supplierBillNoController, s("B-78"));
    EXPECT_FALSE(st._isSaving);

    // Busy: while a save waits for the user's answer about the financial year, neither a
    // second scan nor a second save starts.
    const auto requests = server_.requests().size();
    // The active year becomes 2024-25 while the bill is dated 5 April 2025, in 2025-26. The save
    // therefore has to ask, and with this dialog it stays waiting.
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    // Declared before the state that holds a reference to it, so it is destroyed after it.
    AnsweringLaterDialogs later;
    PurchaseScreenState busy(test::processSources(), kCo, later);
    busy._loadCompanyProfile();
    busy._loadDbMasterData();
    fill(busy, {line(1, 1000, 18)});
    // Runs up to the question about the year and stays there. The flag asserted next is what turns
    // the later calls away.
    QCoro::Task<void> first = busy._savePurchaseVoucher();
    ASSERT_TRUE(busy._isSaving);
    busy.notices.clear();
    // Both calls return at once. Had the second save gone ahead, it would have asked the same
    // question, and the list checked below would hold two entries.
    QCoro::waitFor(busy._scanBillWithAI());
    QCoro::waitFor(busy._savePurchaseVoucher());
    EXPECT_EQ(later.asked, QStringList{s("fy:2025-26/2024-25")});
    later.answered = true;  // "no": the bill stays unsaved
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(busy._isSaving);
    // No request has reached the provider since the count taken before, so the refused scan
    // stopped before sending its picture.
    EXPECT_EQ(server_.requests().size(), requests);
    EXPECT_EQ(count("invoice_master"), 0);
}

TEST_F(PurchaseScan, AScreenClosedWhileTheProviderAnswersIsLeftAlone) {
    // The screen closes, and takes its state, while the provider still works on the bill: the
    // scan ends without touching the state again (AddressSanitizer reports any touch).
    for (const int status : {200, 500}) {
        // The answer is held back for 200 ms, long enough for the state to be destroyed first.
        // Statuses 200 and 500 send the scan down its success and its failure path.
        server_.setHandler([status](const HttpRequest&) {
            HttpResponse slow{status, geminiAnswerBody(Json::object())};
            slow.delayMs = 200;
            return slow;
        });
        const auto requests = server_.requests().size();
        QCoro::Task<void> scan = state_->_scanBillWithAI();
        state_.reset();
        QCoro::waitFor(std::move(scan));
        // Proves that the scan had really reached the provider. A scan that gave up earlier would
        // pass the rest of the test without showing anything.
        EXPECT_EQ(server_.requests().size(), requests + 1) << status;
        // The loop's next round starts its scan on this state.
        state_ = std::make_unique<PurchaseScreenState>(test::processSources(), kCo, dialogs_);
    }
}

// A test function stands in for the master forms. It records what each form was opened with and
// reports a saved name back, as the form would.
TEST_F(PurchaseBill, MastersCreatedInPlaceComeBackChosen) {
    PurchaseScreenState& st = *state_;
    std::vector<PurchaseMasterRequest> opened;
    bool saveIt = true;
    // Works on the test's own variables by reference, so changing `saveIt` later changes what the
    // same function does.
    st.openMaster = [&](PurchaseMasterRequest r) -> QCoro::Task<bool> {
        opened.push_back(r);
        if (!saveIt) co_return false;
        // A form opened without a name saves nothing here, though it still returns true. That
        // keeps the first prompt from choosing a supplier.
        if (r.kind == PurchaseMasterRequest::Kind::account && !r.initialName.isEmpty()) {
            ledger("NEW", "Navin Steels", "GRP_SUNDRY_CREDITORS", "07NNNCN1234N1Z1", "");
            // The name is reported in small letters, unlike the ledger's own spelling, so choosing
            // it must ignore case. The ledger is in the table by then, and the state has to load
            // it again to find it.
            r.onSaved(s("navin steels"));
        } else if (r.kind == PurchaseMasterRequest::Kind::item) {
            r.onSaved(s("Hex Nut"));
        }
        co_return true;
    };
    // A typed name that exists opens an empty form; a new one is handed over.
    st.supplier()._partyNameController = s(" beta MILLS ");
    // " beta MILLS " matches an existing supplier once trimmed and compared without case, so the
    // form opens blank and not with a name already taken.
    QCoro::waitFor(st._promptAddNewParty());
    st.supplier()._partyNameController = s(" Navin ");
    QCoro::waitFor(st._promptAddNewParty());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].initialName, QString());
    EXPECT_EQ(opened[1].initialName, s("Navin"));
    EXPECT_EQ(st.supplier()._partyAccountCode, s("NEW"));  // reloaded and chosen, ignoring case
    EXPECT_FALSE(st.lines()._isIntraState);

    EXPECT_EQ(QCoro::waitFor(st._promptAddNewItem()), s("Hex Nut"));
    EXPECT_EQ(opened.back().initialName, QString());
    // Returns the name as it stands after the edit, which may differ from the one passed in.
    EXPECT_EQ(QCoro::waitFor(st._modifyItem(s("Bolt"))), s("Hex Nut"));
    EXPECT_EQ(opened.back().itemName, s("Bolt"));
    // From here on the form is closed without saving, and the prompts must return no name.
    saveIt = false;
    EXPECT_FALSE(QCoro::waitFor(st._promptAddNewItem(s("Washer"))));
    EXPECT_FALSE(QCoro::waitFor(st._modifyItem(s("Bolt"))));
    EXPECT_TRUE(st.lines()._items.empty()) << "nothing goes into a row";

    // A viewed bill cannot be changed, so its prompts must return before they open a form. The
    // same function and list are used, and the unchanged count shows it.
    PurchaseScreenState view(test::processSources(), kCo, dialogs_, s("view"), 1);
    view.openMaster = st.openMaster;
    const auto before = opened.size();
    QCoro::waitFor(view._promptAddNewParty());
    EXPECT_FALSE(QCoro::waitFor(view._promptAddNewItem()));
    EXPECT_EQ(opened.size(), before);
}

// A discount larger than the goods turns a purchase round as it does a sale: the discount says
// so beside its amount, and the save stores nothing and puts the focus there.
TEST_F(PurchaseBill, ADiscountThatTakesTheBillBelowZeroIsRefusedBesideIt) {
    PurchaseScreenState& st = *state_;
    // -1 stands for "not called", as 0 is a real row.
    int focused = -1;
    st.onFocusCharge = [&](int row) { focused = row; };
    fill(st, {line(1, 48.97, 5)});
    st._addExtraChargeRows();
    st.setChargeAccount(
        0, {{s("account_code"), s("ACC_DISCOUNT_ALLOWED")}, {s("name_en"), s("Discount Allowed")}});
    // 500 against goods of 48.97. The note appears as soon as the amount is typed, before any
    // save.
    st.setChargeAmount(0, s("500"));
    EXPECT_EQ(st.chargeNote(0), s("This discount takes the bill below zero"));
    EXPECT_EQ(st.chargeNote(1), QString());
    save(st);
    EXPECT_EQ(focused, 0);
    // Neither count can be negative, so a sum of zero means that both tables are empty.
    EXPECT_EQ(count("invoice_master") + count("sync_log"), 0);

    // A discount down to the goods' own value leaves a bill of nothing, which is no fault.
    st.setChargeAmount(0, s("48.97"));
    // 48.97 less 48.97 is exactly zero, which is allowed. The refusal starts below zero, and -1
    // then means that no row is at fault.
    EXPECT_EQ(st.chargeNote(0), QString());
    EXPECT_EQ(st.chargeTakingBillBelowZero(), -1);
}

// The save of a new sale bill into a company file: the stored header, lines, charges and log
// rows, the snapshots, the next number, the print hand-off, and every refusal leaving nothing.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <qcoro/qcorotimer.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/item_bill_parties.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/company_profile_prefs.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

using orvanta::test::kCo;
// The first two digits of a GSTIN are the state code. 03 is Punjab, as in the company's own GSTIN,
// so a bill to this party stays within the state and splits its tax into CGST and SGST.
const QString kPartyGstin = s("03BBBCP5678B1Z2");

// A grid line with the values a user would key; nothing is computed here. An empty `hsn` gives a
// line that has no HSN and is named just "Item ", which the save test uses to reach the stand-by
// code 9988.
DesktopItemLine line(double qty, double rate, double gst, const char* hsn, const char* desc = "") {
    DesktopItemLine l;
    l.name = s("Item ") + s(hsn);
    l.hsn = s(hsn);
    l.unit = s("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    l.description = s(desc);
    return l;
}

// Dialogs whose FY question takes a while, as a user's answer does.
class SlowDialogs : public RecordingVoucherDialogs {
  public:
    // The question is recorded before the wait, so a test can count it even while the answer is
    // pending. The sleep suspends the save that awaits this task and hands control back to the
    // test, which can then press save again. The arguments are taken by value and so live in the
    // coroutine's own frame across the wait.
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override {
        asked << s("fy:") + dateFy + QLatin1Char('/') + activeFy;
        co_await QCoro::sleepFor(30ms);
        co_return switchYear;
    }
};

// Runs each test against a real company file with the process-wide preferences, clock, drive and
// print sink replaced or preset. Tests build a state, call `fill`, alter one thing, call `save`,
// then read the tables, `printed_`, `sync_` and the counter.
class SaleBillSave : public ::testing::Test {
  protected:
    // Sets the process up before a state exists, since states read the clock, the open company and
    // the preferences as they load. The clock stands at 20 April 2025, so the bill date of 5 April
    // used by `fill` falls in the same month and the same financial year.
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // Samples the connection at the very moment the backup is asked for. A request made while
        // the save's transaction was still open would leave the flag false, so it proves the order
        // of commit first, backup second.
        sync_.onRequest = [this](const QString&) { committedAtRequest_ = !db_->inTransaction(); };
        InvoicePdfGenerator::setSink(
            [this](const InvoicePrintRecord& r) { printed_.push_back(r); });

        // Several values are awkward on purpose. The district is in lower case and already part of
        // the area, so the address must name it once; the terms hold a blank line and padding,
        // which must shrink to two clean entries; a UPI id is present with no setting to show it,
        // so the snapshot carries an empty one.
        const std::pair<const char*, const char*> profile[] = {
            {"_name", "Orvanta Traders"},
            {"_street", "12 Mall Road"},
            {"_area", "Model Town, Ludhiana"},
            {"_district", "ludhiana"},
            {"_state", "Punjab"},
            {"_pincode", "141001"},
            {"_gstin", "03AAACO1234A1Z5"},
            {"_pan", "AAACO1234A"},
            {"_tan", "LDHO01234A"},
            {"_mobile", "9876543210"},
            {"_email", "bills@orvanta.in"},
            {"_msme", "UDYAM-PB-01-0000001"},
            {"_bank_name", "Punjab Bank"},
            {"_account_no", "001234"},
            {"_ifsc_code", "PUNB0001234"},
            {"_branch_address", "Mall Road"},
            {"_upi_id", "orvanta@upi"},
            {"_bill_terms", "Goods once sold\n\n  Subject to Ludhiana  \n"},
        };
        for (const auto& [suffix, value] : profile) prefs().setString(kCo + s(suffix), s(value));
        prefs().setBool(kCo + s("_show_msme_number"), true);

        // The ledger has a PAN but no GSTIN. That PAN, ABCDE1234F, differs from the BBBCP5678B
        // inside the GSTIN that `fill` types, so the party snapshot shows which of the two the
        // save took.
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, pan_no, state) VALUES (?, 'PARTY1', 'Sharma Stores', "
                       "'Sharma Stores', 'GRP_SUNDRY_DEBTORS', 'ABCDE1234F', 'Punjab')"),
                     {kCo});
        // The ledgers the charge rows are keyed against.
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code) VALUES (?, 'ACC_FREIGHT_OUTWARD', 'Freight Outward', "
                       "'Freight Outward', 'GRP_INDIRECT_EXPENSE'), (?, 'ACC_DISCOUNT_ALLOWED', "
                       "'Discount Allowed', 'Discount Allowed', 'GRP_INDIRECT_EXPENSE')"),
                     {kCo, kCo});
    }
    // The log check needs the connection, which is unset if `SetUp` stopped early. The sink and
    // the drive service outlive a test while pointing into this fixture, so both are let go before
    // the fixture is destroyed.
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        InvoicePdfGenerator::setSink({});
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    static PreferenceStore& prefs() { return PreferenceStore::instance(); }
    static QString counterKey() { return VoucherConfigPrefs::key(kCo, s("sales_starting_number")); }

    // A bill as a user fills it: letterhead, number, a registered party of Punjab (only typed,
    // not chosen from the list, when `chosen` is false), two lines (one with a description, one
    // without HSN), a discount of 40 and freight of 100.4.
    void fill(SaleBillScreenState& state, bool chosen = true) {
        // The ledgers come first, because the party search and the charge accounts used below work
        // on the lists this loads.
        QCoro::waitFor(state._loadDbMasterData());
        state._loadCompanyProfile();
        state._loadInvoiceNumber();
        state.setInvoiceDate(QDate(2025, 4, 5));
        state.setPartyName(s("Sharma"));
        // A failed ASSERT leaves only this helper, not the test that called it, so a test whose
        // party search fails goes on with a half-filled bill and reports further errors after this
        // one.
        ASSERT_EQ(state.partySearch().matches.size(), 1u);
        if (chosen)
            state._selectParty(
                state._parties.at(std::size_t(state.partySearch().matches.front())));
        // Typed after the party is chosen, so these values stand over anything the choice filled
        // in. The padding here and in the payment terms checks trimming: the bill prints "Sharma
        // Stores" and "30 Days".
        state.party()._partyNameController = s(" Sharma Stores ");
        state.party()._partyAddressController = s("Ghumar Mandi, Ludhiana");
        state.party()._partyPhoneController = s("9800000001");
        state.party()._partyEmailController = s("sharma@example.in");
        state.party()._paymentTermsController = s(" 30 ");
        state.setPartyGstin(kPartyGstin);
        // One call adds two rows, which is why rows 0 and 1 can both be keyed straight after it.
        state._addExtraChargeRows();
        keyCharge(state, 0, "ACC_DISCOUNT_ALLOWED", "40");
        keyCharge(state, 1, "ACC_FREIGHT_OUTWARD", "100.4");
        state._onGridChanged({line(6, 100, 18, "1001", " Blue "), line(4, 100, 5, "")});
    }

    // A charge row as a user keys it: the ledger picked from those offered, the amount typed.
    static void keyCharge(SaleBillScreenState& state, int row, const char* code,
                          const char* amount) {
        // Looks only among the accounts offered to the user. A code that is not offered picks
        // nothing and raises no failure here; the row then has an amount without a ledger, so a
        // test needs its ledgers inserted before the master data is loaded.
        for (const QVariantMap& ledger : state._chargeAccounts)
            if (ledger.value(s("account_code")).toString() == s(code))
                state.chooseChargeAccount(row, ledger);
        state.setChargeAmount(row, s(amount));
    }

    // Runs the event loop until the save has finished, including any question it awaits, so the
    // checks that follow see its final state.
    void save(SaleBillScreenState& state) { QCoro::waitFor(state._saveInvoiceToDatabase()); }
    // A new bill to Sharma Stores of `lines` with a pair of empty charge rows, no bill stored
    // before it; a refused save's focus is written to `focused`.
    void chargedBill(SaleBillScreenState& state, const std::vector<DesktopItemLine>& lines,
                     int& focused) {
        // The cases of one test share a company file and each proposes the same first number or
        // counts a single bill, so an earlier case's header has to go first.
        db_->execute(s("DELETE FROM invoice_master"));
        printed_.clear();
        // Holds `focused` by reference, so the caller's variable must still exist whenever this
        // state saves. Callers start it at -1, which tells "never focused" apart from row 0.
        state.onFocusCharge = [&focused](int row) { focused = row; };
        // Reuses `fill` for the party and letterhead, then strips its discount and freight.
        // Removing index 0 until nothing is left works because the later rows move down, and it
        // does not depend on how many rows there were.
        fill(state);
        while (!state.figures()._extraChargeRows.empty()) state._removeExtraChargeRow(0);
        state._onGridChanged(lines);
        state._addExtraChargeRows();
    }
    // The save refused with the focus on the first charge row: nothing stored or printed.
    void expectRefusedAtFirstCharge(const SaleBillScreenState& state, int focused,
                                    qint64 before) {
        // `before` must be counted after the case is arranged and before the save, so that rows
        // already in the file do not count against the refusal.
        EXPECT_EQ(focused, 0);
        EXPECT_EQ(storedRows(), before);
        EXPECT_FALSE(state._isSaving);
        EXPECT_TRUE(printed_.empty());
    }

    // The table name is joined into the text because SQL parameters can stand for values only, not
    // for names.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // One figure over the four tables a save writes, so a row left behind in any one of them shows
    // as a difference.
    qint64 storedRows() {
        return count("invoice_master") + count("invoice_item_entries") +
               count("invoice_extra_charges") + count("sync_log");
    }

    // Members are destroyed in reverse order, so being declared first keeps the environment in
    // place until `db_` and the other members are gone.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    bool committedAtRequest_ = false;
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
    std::vector<InvoicePrintRecord> printed_;
};

// Compared as exact text, so the order of the keys counts as well as their values. Inside the raw
// string `\n` is a backslash and an n, the JSON escape between the two address lines, and not a
// real line break.
const char* kCompanySnapshot =
    R"({"name":"Orvanta Traders","invoiceType":"TRADER","address":"12 Mall Road\nModel Town, )"
    R"(Ludhiana, Punjab-141001","gstin":"03AAACO1234A1Z5","pan":"AAACO1234A","tan":"LDHO01234A",)"
    R"("msme":"UDYAM-PB-01-0000001","phone":"9876543210","email":"bills@orvanta.in",)"
    R"("logoPath":null,"upiId":"","bankDetails":{"bank_name":"Punjab Bank","branch":"Mall Road",)"
    R"("account_no":"001234","ifsc":"PUNB0001234"},"termsAndConditions":["Goods once sold",)"
    R"("Subject to Ludhiana"]})";
// Name, address, phone and email are those typed on the bill, with the name trimmed, while the PAN
// comes from the ledger.
const char* kPartySnapshot =
    R"({"name":"Sharma Stores","gstin":"03BBBCP5678B1Z2","pan":"ABCDE1234F",)"
    R"("address":"Ghumar Mandi, Ludhiana","phone":"9800000001","email":"sharma@example.in"})";

}  // namespace

// Follows one ordinary bill through everything a save touches: header, lines, charges, log rows,
// backup request, counter and print. The order of the checks matters, since the ids read from the
// tables are then used to verify the log.
TEST_F(SaleBillSave, StoresBillLinesChargesAndLogRowsInOneBatchThenNumbersAndPrints) {
    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    bool closedWith = false;
    state.onClose = [&](bool result) { closedWith = result; };
    fill(state);
    ASSERT_EQ(state._invoiceNoController, s("OV/Sales/1001"));
    save(state);

    ASSERT_EQ(state.notices,
              (std::vector<SaleBillNotice>{{s("Bill saved."), NoticeTone::Success}}));
    EXPECT_TRUE(closedWith);
    const auto headers = db_->query(s("SELECT * FROM invoice_master"));
    ASSERT_EQ(headers.size(), 1u);
    // The id is generated, so it is taken out of the row before the comparison and kept to check
    // that the lines, charges and log point at this header.
    QVariantMap header = headers.front();
    const qint64 id = header.take(s("id")).toLongLong();
    // Lines 600 and 400 (CGST 54 and 10 each side); net charges 60 spread 36 / 24, their tax
    // rounded up to 4 and 1 a side.
    const QVariantMap expected = {
        {s("company_id"), kCo},
        {s("voucher_type"), s("SALE")},
        {s("invoice_no"), s("OV/Sales/1001")},
        {s("invoice_date"), s("2025-04-05")},
        {s("account_code"), s("PARTY1")},
        {s("company_state_code"), s("03")},
        {s("customer_state_code"), s("03")},
        {s("supply_type"), s("B2B")},
        {s("original_invoice_id"), QVariant()},
        {s("taxable_amount"), 1060.0},
        {s("cgst_total"), 69.0},
        {s("sgst_total"), 69.0},
        {s("igst_total"), 0.0},
        {s("round_off"), 0.0},
        {s("grand_total"), 1198.0},
        {s("narration"), QVariant()},
        {s("is_cancelled"), 0},
        {s("payment_status"), s("UNPAID")},
        {s("source"), s("MANUAL")},
        {s("eway_bill_no"), QVariant()},
        {s("eway_bill_date"), QVariant()},
        {s("company_snapshot_json"), s(kCompanySnapshot)},
        {s("party_snapshot_json"), s(kPartySnapshot)},
    };
    // Counts the columns left once the id is out. The loop below walks only the expected names, so
    // without this a column added to the table would go unnoticed. The totals add up as 600 + 400
    // + 60 = 1060 taxable, 54 + 10 + 4 + 1 = 69 a side, and 1060 + 69 + 69 = 1198.
    EXPECT_EQ(header.size(), 23);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant got = header.value(it.key());
        // Null is compared first because a null and an empty string both read as empty text. The
        // rest is compared as text, so 0 and 0.0 count as equal whichever number type the database
        // returns.
        EXPECT_EQ(got.isNull(), it.value().isNull()) << it.key().toStdString();
        if (!it.value().isNull()) {
            EXPECT_EQ(got.toString(), it.value().toString()) << it.key().toStdString();
        }
    }

    const auto items = db_->query(
        s("SELECT id, invoice_id, item_name, hsn_cd, uqc_code, quantity, rate, discount_amount, "
          "gst_rate, cgst_amount, sgst_amount, igst_amount, item_description "
          "FROM invoice_item_entries ORDER BY id"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value(s("hsn_cd")).toString(), s("1001"));
    EXPECT_EQ(items[0].value(s("cgst_amount")).toDouble(), 54);
    EXPECT_EQ(items[0].value(s("item_description")).toString(), s("Blue"));
    // The second line was keyed without an HSN and is stored under 9988. Its blank description
    // becomes null, not an empty string.
    EXPECT_EQ(items[1].value(s("hsn_cd")).toString(), s("9988"));
    EXPECT_EQ(items[1].value(s("sgst_amount")).toDouble(), 10);
    EXPECT_TRUE(items[1].value(s("item_description")).isNull());
    for (const auto& item : items) EXPECT_EQ(item.value(s("invoice_id")).toLongLong(), id);

    const auto charges = db_->query(
        s("SELECT id, invoice_id, account_code, description, amount FROM invoice_extra_charges "
          "ORDER BY id"));
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(charges[0].value(s("account_code")).toString(), s("ACC_DISCOUNT_ALLOWED"));
    EXPECT_EQ(charges[0].value(s("description")).toString(), s("Discount Allowed"));
    // A discount is keyed as a positive 40 and stored negative, so the charges of a bill can
    // simply be summed. The freight keyed as 100.4 is stored as 100, in whole rupees.
    EXPECT_EQ(charges[0].value(s("amount")).toDouble(), -40);
    EXPECT_EQ(charges[1].value(s("description")).toString(), s("Freight Outward"));
    EXPECT_EQ(charges[1].value(s("amount")).toDouble(), 100);

    const auto log = db_->query(
        s("SELECT table_name, record_id, batch_id, operation FROM sync_log ORDER BY id"));
    // The log must follow the order of writing: the header, then each line, then each charge, with
    // every entry naming the id its row really got.
    const std::vector<std::pair<QString, qint64>> logged = {
        {s("invoice_master"), id},
        {s("invoice_item_entries"), items[0].value(s("id")).toLongLong()},
        {s("invoice_item_entries"), items[1].value(s("id")).toLongLong()},
        {s("invoice_extra_charges"), charges[0].value(s("id")).toLongLong()},
        {s("invoice_extra_charges"), charges[1].value(s("id")).toLongLong()}};
    ASSERT_EQ(log.size(), logged.size());
    // A random UUID in lower case: the third group starts with the version digit 4 and the fourth
    // with the variant, one of 8, 9, a or b.
    static const QRegularExpression uuidV4(
        s("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString batch = log[0].value(s("batch_id")).toString();
    EXPECT_TRUE(uuidV4.match(batch).hasMatch()) << batch.toStdString();
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].value(s("table_name")).toString(), logged[i].first) << i;
        EXPECT_EQ(log[i].value(s("record_id")).toLongLong(), logged[i].second) << i;
        EXPECT_EQ(log[i].value(s("batch_id")).toString(), batch);
        EXPECT_EQ(log[i].value(s("operation")).toString(), s("INSERT"));
    }
    EXPECT_EQ(sync_.requests, QStringList{kCo});
    EXPECT_TRUE(committedAtRequest_);
    // On disk: another connection to the file sees it all.
    SqliteDatabase other(db_->path());
    EXPECT_EQ(other.scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(), 5);

    // The bill used 1001, the start when no counter is stored, so the preference now exists and
    // holds the number after it.
    EXPECT_EQ(prefs().getInt(counterKey()), 1002);

    ASSERT_EQ(printed_.size(), 1u);
    const InvoicePrintRecord& r = printed_.front();
    EXPECT_EQ(r.invoiceNo, s("OV/Sales/1001"));
    // The printed date has no leading zeros, unlike the stored form 2025-04-05.
    EXPECT_EQ(r.invoiceDate, s("5/4/2025"));
    EXPECT_EQ(r.creditDays, s("30 Days"));
    EXPECT_EQ(r.placeOfSupply, s("Punjab (03)"));
    EXPECT_EQ(r.invoiceType, s("TRADER"));
    EXPECT_EQ(r.partyName, s("Sharma Stores"));
    EXPECT_EQ(r.extraCharges,
              (std::vector<PrintedCharge>{{s("ACC_DISCOUNT_ALLOWED"), s("Discount Allowed"), -40},
                                          {s("ACC_FREIGHT_OUTWARD"), s("Freight Outward"), 100}}));
    EXPECT_EQ(r.items.size(), 2u);
    // The printed subtotal already includes the net charges of 60, so it equals the stored taxable
    // amount and not the 1000 of the lines.
    EXPECT_EQ(r.subtotal, 1060);
    EXPECT_EQ(r.cgst, 69);
    EXPECT_EQ(r.sgst, 69);
    EXPECT_EQ(r.igst, 0);
    EXPECT_EQ(r.grandTotal, 1198);
}

// With no flag stored, numbers are app-generated: a fixed "OV/Sales/" that ignores the user's
// prefix, and a number padded to three digits, so 7 gives 007 and 12345 stays as it is. With the
// flag off, the user's prefix is joined as typed with no padding, even with a leading space, and a
// blank one falls back to "SAL-". A counter not yet stored starts at 1001.
TEST_F(SaleBillSave, ProposedNumbers) {
    const QString flag = VoucherConfigPrefs::key(kCo, s("sales_app_generated"));
    const QString prefix = VoucherConfigPrefs::key(kCo, s("sales_prefix"));
    struct Case {
        std::optional<bool> appGenerated;
        const char* prefix;
        std::optional<qint64> next;
        const char* proposed;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, std::nullopt, "OV/Sales/1001"},
        {true, nullptr, 7, "OV/Sales/007"},
        {true, "INV/", 12345, "OV/Sales/12345"},
        {false, "   ", std::nullopt, "SAL-1001"},
        {false, nullptr, 5, "SAL-5"},
        {false, "INV/", std::nullopt, "INV/1001"},
        {false, " INV/", 42, " INV/42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        // An unset option in a case must mean an absent key, not a false or zero one, so the keys
        // of the previous case are removed before any are set.
        for (const QString& key : {flag, prefix, counterKey()}) prefs().remove(key);
        if (c.appGenerated) prefs().setBool(flag, *c.appGenerated);
        if (c.prefix) prefs().setString(prefix, s(c.prefix));
        if (c.next) prefs().setInt(counterKey(), *c.next);
        SaleBillScreenState state(test::processSources(), kCo, dialogs_);
        state._loadInvoiceNumber();
        EXPECT_EQ(state._invoiceNoController, s(c.proposed));
    }
}

// The counter moves on from its own value, 7 to 8, and takes nothing from the number in the typed
// text. The typed number itself is stored trimmed.
TEST_F(SaleBillSave, ATypedNumberStillMovesTheCounterByOne) {
    prefs().setInt(counterKey(), 7);
    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    fill(state);
    state._invoiceNoController = s(" HAND-99 ");
    save(state);
    EXPECT_EQ(db_->scalar(s("SELECT invoice_no FROM invoice_master"))->toString(), s("HAND-99"));
    EXPECT_EQ(prefs().getInt(counterKey()), 8);
}

// The bill's commit is the save's one wait for the disk: the counter that follows is written
// without its own (the books heal it after a power cut), and it is still in the file for the
// next window. A change of the numbering itself stays durable.
TEST_F(SaleBillSave, TheCounterMovesWithoutADurableWriteOfThePreferences) {
    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    fill(state);
    // Read after `fill`, so that only writes made by the save are compared.
    const qint64 durableBefore = prefs().durableWrites();
    save(state);
    ASSERT_EQ(state.notices.size(), 1u);
    EXPECT_EQ(state.notices.back().tone, NoticeTone::Success);
    EXPECT_EQ(prefs().durableWrites(), durableBefore);
    EXPECT_EQ(prefs().getInt(counterKey()), 1002);
    // A second store opened on the same path has to read the file, so this shows the number has
    // left the first store's memory.
    EXPECT_EQ(PreferenceStore(prefs().filePath()).getInt(counterKey()), 1002);

    // An ordinary change does raise the count by one, which proves that the unchanged count above
    // means something.
    prefs().setInt(counterKey(), 2001);
    EXPECT_EQ(prefs().durableWrites(), durableBefore + 1);
}

// Choosing a series swaps the name, address, contact details, terms and numbering together, and
// saving moves the counter of that series alone. Going back to the company's own entry must undo
// the whole swap, with nothing of the series left in the letterhead.
TEST_F(SaleBillSave, ASeriesGivesItsLetterheadAndNumberAndTheOwnEntryRestoresTheCompanys) {
    BillSeries series;
    series.id = s("S2");
    series.name = s("Brand Two");
    series.street = s("");
    series.area = s("");
    series.district = s("");
    series.pincode = s("141008");
    series.isJobWorker = true;
    series.ownNumbering = true;
    series.prefix = s("BR-");
    series.nextNumber = 17;
    series.terms = s("Series terms");
    // Stored before any state exists, because a state can only choose from the list it loads.
    BillSeriesStore::save(kCo, series);
    prefs().setBool(kCo + s("_show_bank_details"), false);
    prefs().remove(kCo + s("_state"));  // a PIN alone stands alone

    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    QCoro::waitFor(state._loadSeriesList());
    fill(state);
    state._onSeriesChanged(s("S2"));
    EXPECT_EQ(state._invoiceNoController, s("BR-17"));
    EXPECT_EQ(state.letterhead()._companyName, s("Brand Two"));
    EXPECT_EQ(state.letterhead()._brandOf, s("Orvanta Traders"));
    EXPECT_EQ(state.letterhead()._invoiceType, s("JOB_WORK"));

    VoucherTaxIdSnapshot ids{s("AAACO1234A"), s("LDHO01234A"), s("ABCDE1234F")};
    // Phone and email are empty because the series has none, and the company's are not borrowed.
    // GSTIN, PAN, TAN and MSME number remain the company's, and the bank details are empty because
    // showing them was switched off above.
    EXPECT_EQ(state.companySnapshotJson(ids),
              s(R"({"name":"Brand Two","seriesId":"S2","seriesName":"Brand Two",)"
                R"("brandOf":"Orvanta Traders","invoiceType":"JOB_WORK","address":"141008",)"
                R"("gstin":"03AAACO1234A1Z5","pan":"AAACO1234A","tan":"LDHO01234A",)"
                R"("msme":"UDYAM-PB-01-0000001","phone":"","email":"","logoPath":null,)"
                R"("upiId":"","bankDetails":{},"termsAndConditions":["Series terms"]})"));
    save(state);
    EXPECT_EQ(db_->scalar(s("SELECT invoice_no FROM invoice_master"))->toString(), s("BR-17"));
    // The series goes from 17 to 18, while the company's own counter is not even created. That is
    // why the company's entry still proposes 1001 further down.
    EXPECT_EQ(BillSeriesStore::loadAll(kCo).front().nextNumber, 18);
    EXPECT_FALSE(prefs().contains(counterKey()));

    // A fresh state stands for the next window: it must find the moved series number in storage,
    // not in the memory of the state that saved.
    SaleBillScreenState next(test::processSources(), kCo, dialogs_);
    QCoro::waitFor(next._loadSeriesList());
    next._onSeriesChanged(s("S2"));
    EXPECT_EQ(next._invoiceNoController, s("BR-18"));
    // An empty id selects the company's own entry.
    next._onSeriesChanged(QString());
    EXPECT_EQ(next._invoiceNoController, s("OV/Sales/1001"));
    EXPECT_EQ(next.letterhead()._companyName, s("Orvanta Traders"));
    EXPECT_EQ(next.letterhead()._brandOf, QString());
    EXPECT_EQ(next.letterhead()._invoiceType, s("TRADER"));
    EXPECT_EQ(next.letterhead()._companyAddress, s("12 Mall Road\nModel Town, Ludhiana-141001"));
    EXPECT_TRUE(next.letterhead()._companyBankDetails.empty());
}

// The letterhead part alone, with no state around it: a chosen series gives its own value even
// where it is empty, while the tax ids stay the company's and its name goes under the brand.
TEST(SaleBillLetterheadPart, AChosenSeriesPrintsItsOwnLetterheadUnderTheCompanysTaxIds) {
    CompanyProfilePrefs profile;
    profile.name = s("Orvanta Traders");
    profile.street = s("12 Mall Road");
    profile.state = s("Punjab");
    profile.pincode = s("141001");
    profile.gstin = s("03AAACO1234A1Z5");
    profile.pan = s("AAACO1234A");
    profile.mobile = s("9876543210");
    profile.upiId = s("orvanta@upi");
    SaleBillLetterhead part;
    // The first fill has no series chosen, which gives the company's plain letterhead to compare
    // the second one with.
    part._fillSaleLetterhead(profile);
    EXPECT_EQ(part._companyName, s("Orvanta Traders"));
    EXPECT_EQ(part._companyAddress, s("12 Mall Road\nPunjab-141001"));
    EXPECT_EQ(part._companyPhone, s("9876543210"));
    EXPECT_EQ(part._companyUpiId, QString());  // the UPI id prints only when shown
    EXPECT_EQ(part._invoiceType, s("TRADER"));
    EXPECT_EQ(part._brandOf, QString());

    BillSeries series;
    series.id = s("S2");
    series.name = s("Brand Two");
    series.pincode = s("141008");
    series.isJobWorker = true;
    // The values are checked after a second fill, which rebuilds the letterhead from the profile
    // with the series laid over it. Whoever changes the series or the profile has to fill again.
    part.chooseSeries(series);
    profile.showUpi = true;
    part._fillSaleLetterhead(profile);
    EXPECT_EQ(part._companyName, s("Brand Two"));
    // The series has no street, and the company's "12 Mall Road" is not used in its place. The
    // state is still the company's, so only the PIN differs from a plain company line.
    EXPECT_EQ(part._companyAddress, s("Punjab-141008"));
    EXPECT_EQ(part._companyPhone, QString());
    // The UPI id is taken from the company even under a series, and appears now only because
    // `showUpi` was turned on.
    EXPECT_EQ(part._companyUpiId, s("orvanta@upi"));
    EXPECT_EQ(part._myGstin, s("03AAACO1234A1Z5"));
    EXPECT_EQ(part._myPan, s("AAACO1234A"));
    EXPECT_EQ(part._myPinCode, s("141008"));
    EXPECT_EQ(part._invoiceType, s("JOB_WORK"));
    EXPECT_EQ(part._ownCompanyName, s("Orvanta Traders"));
    EXPECT_EQ(part._brandOf, s("Orvanta Traders"));
}

// The street takes a line of its own; area, district and state are joined by commas, and the PIN
// follows a hyphen. Empty parts leave no stray comma, hyphen or line break. A district already
// named in the area is dropped whatever its case, and the PIN is trimmed.
TEST_F(SaleBillSave, LetterheadAddress) {
    struct Case {
        const char *street, *area, *district, *state, *pin, *address;
    };
    const Case cases[] = {
        {"12 Mall Road", "Model Town", "Ludhiana", "Punjab", "141001",
         "12 Mall Road\nModel Town, Ludhiana, Punjab-141001"},
        {"", "Model Town, LUDHIANA", "ludhiana", "", "", "Model Town, LUDHIANA"},
        {"", "", "", "", " 141001 ", "141001"},
        {"12 Mall Road", "", "", "", "", "12 Mall Road"},
        {"", "", "Ludhiana", "Punjab", "", "Ludhiana, Punjab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // All five parts are written in each case, empty ones too, so nothing from the profile in
        // `SetUp` or from the case before shows through.
        prefs().setString(kCo + s("_street"), s(c.street));
        prefs().setString(kCo + s("_area"), s(c.area));
        prefs().setString(kCo + s("_district"), s(c.district));
        prefs().setString(kCo + s("_state"), s(c.state));
        prefs().setString(kCo + s("_pincode"), s(c.pin));
        SaleBillScreenState state(test::processSources(), kCo, dialogs_);
        state._loadCompanyProfile();
        EXPECT_FALSE(state._isLoadingProfile);
        EXPECT_EQ(state.letterhead()._companyAddress, s(c.address));
    }
}

TEST_F(SaleBillSave, ABuyerWithoutGstinAndAnEwayNumber) {
    // Saved before `fill`, which loads the parties; a party added later would not be in the list
    // to choose from.
    test::saveParties(*db_, kCo, {{"Delhi Buyer", "", "Delhi"}});
    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    fill(state);
    test::chooseParty(state, s("Delhi Buyer"));
    // `fill` typed a Punjab GSTIN. With it cleared, the buyer's state has to come from the ledger:
    // Delhi, code 07. That differs from the company's 03, so the tax is IGST and the supply type
    // B2C-Small.
    state.setPartyGstin(QString());
    state.eway()._ewayBillNoController = s(" 123456789012 ");
    state.setEwayBillDate(QDate(2025, 4, 6));
    save(state);
    const auto row =
        db_->query(s("SELECT supply_type, customer_state_code, igst_total, "
                     "eway_bill_no, eway_bill_date FROM invoice_master"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].value(s("supply_type")).toString(), s("B2C-Small"));
    EXPECT_EQ(row[0].value(s("customer_state_code")).toString(), s("07"));
    EXPECT_GT(row[0].value(s("igst_total")).toDouble(), 0);
    // The padding around the e-way number is trimmed, leaving the twelve digits the field demands.
    EXPECT_EQ(row[0].value(s("eway_bill_no")).toString(), s("123456789012"));
    EXPECT_EQ(row[0].value(s("eway_bill_date")).toString(), s("2025-04-06"));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].placeOfSupply, s("Delhi (07)"));
    EXPECT_EQ(printed_[0].ewayBillDate, s("6/4/2025"));
}

// Each case fills a good bill, spoils one thing and saves. Whatever the reason, whether a field
// error, a silent stop, the user's answer or a failing database, the outcome must be the same: no
// new rows, the counter still at 1001, nothing printed, the window open and able to save again.
TEST_F(SaleBillSave, RefusalsStoreNothingAndLeaveTheCounter) {
    // The bill is dated 5 April 2025 and that case moves the clock to 12 May, one day past the
    // 11th of the following month.
    const QString lockedMonth =
        s("GSTR-1 for this month is already locked (after the 11th) — vouchers for this date can "
          "no longer be saved/edited/cancelled.");
    struct Case {
        const char* what;
        // Runs after `fill`, so it can overwrite what was filled in, or change the database and
        // clock just ahead of the save.
        std::function<void(SaleBillScreenState&)> arrange;
        std::vector<SaleBillNotice> notices;
        QString fieldError = QString();
        QStringList asked = QStringList();
        bool partyChosen = true;
    };
    // Lives outside the table because the failure hook goes on counting in it after `arrange` has
    // returned.
    int itemInserts = 0;
    const std::vector<Case> cases = {
        {"11-digit e-way number",
         [](SaleBillScreenState& st) { st.eway()._ewayBillNoController = s("12345678901"); },
         {},
         s("Must be 12 digits")},
        {"no lines", [](SaleBillScreenState& st) { st._onGridChanged({}); }, {}},
        {"no party",
         [](SaleBillScreenState&) {},
         {{s("Please select a party from the list"), NoticeTone::Plain}},
         QString(),
         QStringList(),
         false},
        {"e-way bill needed, no JSON",
         [](SaleBillScreenState& st) { st._onGridChanged({line(1, 200000, 18, "1001")}); },
         {{s("E-Way Bill is required for this amount — please tap \"Generate E-Way Bill JSON\" "
             "first."),
           NoticeTone::Error}}},
        {"number of a cancelled sale",
         [this](SaleBillScreenState&) {
             // The row is marked cancelled by its last value, yet its number stays taken: a
             // cancelled bill keeps its place in the sequence.
             db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                            "invoice_date, account_code, company_state_code, "
                            "customer_state_code, supply_type, taxable_amount, cgst_total, "
                            "sgst_total, igst_total, grand_total, is_cancelled) VALUES (?, "
                            "'SALE', 'OV/Sales/1001', '2025-04-01', 'PARTY1', '03', '03', 'B2B', "
                            "1, 0, 0, 0, 1, 1)"),
                          {kCo});
         },
         {{s("This voucher number already exists — please use a different number."),
           NoticeTone::Error}}},
        {"Change Date",
         [this](SaleBillScreenState&) {
             // The active year becomes 2024-25 while the bill's date lies in 2025-26, so the save
             // asks. The answer no ends it without a notice, leaving the user to change the date.
             FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
             dialogs_.switchYear = false;
         },
         {},
         QString(),
         {s("fy:2025-26/2024-25")}},
        {"locked month",
         [](SaleBillScreenState&) { Clock::setFixed(QDateTime(QDate(2025, 5, 12), QTime(0, 0))); },
         {{lockedMonth, NoticeTone::Error}}},
        {"failure at the second item",
         [&](SaleBillScreenState&) {
             itemInserts = 0;
             // A non-empty text makes the statement fail with that error, and an empty one lets it
             // run. The count rises only for item inserts, because `&&` stops at the first false
             // test. Failing on the second means the header and one line are already written and
             // must be rolled back.
             db_->setFailureHook([&](const QString& sql) -> QString {
                 if (sql.contains(s("INSERT INTO \"invoice_item_entries\"")) && ++itemInserts == 2)
                     return s("disk I/O error");
                 return {};
             });
         },
         {{s("Error saving the bill"), NoticeTone::Plain}}},
        {"duplicate query failing",
         [this](SaleBillScreenState&) {
             // When the lookup for a taken number cannot be answered, the save must stop; reading
             // the failure as "not taken" could store the same number twice.
             db_->setFailureHook([](const QString& sql) -> QString {
                 return sql.startsWith(s("SELECT 1 FROM invoice_master")) ? s("database is locked")
                                                                          : QString();
             });
         },
         {{s("Error saving the bill"), NoticeTone::Plain}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier cases left behind: the cancelled sale, the active year and the moved
        // clock would otherwise refuse later cases for the wrong reason.
        db_->execute(s("DELETE FROM invoice_master"));
        db_->execute(s("DELETE FROM financial_years"));
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        dialogs_.asked.clear();
        printed_.clear();
        prefs().setInt(counterKey(), 1001);
        bool closed = false;

        SaleBillScreenState state(test::processSources(), kCo, dialogs_);
        state.onClose = [&](bool) { closed = true; };
        fill(state, c.partyChosen);
        c.arrange(state);
        // Counted after `arrange`, since the cancelled-sale case adds a header of its own.
        const qint64 arranged = storedRows();
        save(state);
        // The hook is taken off before the checks, so that their own queries run undisturbed.
        db_->setFailureHook({});

        EXPECT_EQ(state.notices, c.notices);
        EXPECT_EQ(state.eway()._ewayBillNoError, c.fieldError);
        EXPECT_EQ(dialogs_.asked, c.asked);
        EXPECT_FALSE(state._isSaving);
        EXPECT_FALSE(closed);
        EXPECT_EQ(storedRows(), arranged);
        EXPECT_EQ(count("invoice_item_entries") + count("invoice_extra_charges"), 0);
        EXPECT_EQ(prefs().getInt(counterKey()), 1001);
        EXPECT_TRUE(printed_.empty());
        // A transaction left open after a failure would swallow the next save's writes, so the
        // connection must be back outside one.
        EXPECT_FALSE(db_->inTransaction());
    }
    // Checked once after the loop, which covers all the cases: a refused save asks for no backup.
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(SaleBillSave, ThePurchaseOfTheSameNumberDoesNotBlockTheSale) {
    // Same company and same number as the sale about to be proposed, differing in the voucher
    // type. Numbers are unique within a type, so both rows must fit in the table.
    db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                   "invoice_date, account_code, company_state_code, customer_state_code, "
                   "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                   "grand_total) VALUES (?, 'PURCHASE', 'OV/Sales/1001', '2025-04-01', "
                   "'PARTY1', '03', '03', 'B2B', 1, 0, 0, 0, 1)"),
                 {kCo});
    SaleBillScreenState state(test::processSources(), kCo, dialogs_);
    fill(state);
    save(state);
    EXPECT_EQ(state.notices.back().text, s("Bill saved."));
    EXPECT_EQ(count("invoice_master"), 2);
}

TEST_F(SaleBillSave, ASecondSaveWhileTheFirstWaitsStoresOneBill) {
    SlowDialogs dialogs;
    dialogs.switchYear = true;
    // An active year other than that of the bill's date forces the question, which gives the first
    // save a point at which it waits.
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    SaleBillScreenState state(test::processSources(), kCo, dialogs);
    fill(state);
    // The task runs at once up to the pending question and then returns here, with `_isSaving`
    // already set. That flag is what turns the second call away.
    QCoro::Task<void> first = state._saveInvoiceToDatabase();
    EXPECT_TRUE(state._isSaving);
    QCoro::waitFor(state._saveInvoiceToDatabase());  // F2 again: nothing
    // Lets the first save get its answer and finish. One question, one bill, one backup request
    // and one step of the counter show that the second call did nothing at all.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(count("invoice_master"), 1);
    EXPECT_EQ(dialogs.asked.count(s("fy:2025-26/2024-25")), 1);
    EXPECT_EQ(prefs().getInt(counterKey()), 1002);
    EXPECT_EQ(sync_.requests, QStringList{kCo});
}

// A sale's lines are whole rupees: a bolt of 0.118 kg at 2.15 is a line of no rupee, and freight
// of 269.98 on it once saved 270 with no GST, there being no item's value to share the freight's
// tax by. The freight says so beside its amount, and the save stores nothing and puts the focus
// there; an item worth a rupee takes the freight and its tax (CGST 1 + 25 at 18 %).
TEST_F(SaleBillSave, AChargeOnItemsWorthNoRupeeIsRefusedBesideIt) {
    const QString worthNothing = s("The items come to ₹0: this charge has no item value to carry its GST");
    const QVariantMap freight{{s("account_code"), s("ACC_FREIGHT_OUTWARD")},
                              {s("name_en"), s("Freight Outward")}};
    // The rounding decides each case: 0.118 x 2.15 is 0.25 and 0.2 x 1.2 is 0.24, both 0 rupees,
    // and two such lines are still 0 because each is rounded by itself. 0.118 x 4.25 is 0.50 and a
    // little more, which rounds to 1.
    struct Case {
        const char* what;
        std::vector<DesktopItemLine> lines;
        bool saved;
    } cases[] = {
        {"the repro", {line(0.118, 2.15, 18, "7318")}, false},
        {"two lines of no rupee", {line(0.118, 2.15, 18, "7318"), line(0.2, 1.2, 5, "7317")}, false},
        {"a line of a rupee", {line(0.118, 4.25, 18, "7318")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaleBillScreenState state(test::processSources(), kCo, dialogs_);
        int focused = -1;
        chargedBill(state, c.lines, focused);
        state.chooseChargeAccount(0, freight);
        state.setChargeAmount(0, s("269.98"));
        // Read before the save: the note follows from what is keyed and does not wait for a
        // refused save.
        EXPECT_EQ(state.chargeNote(0), c.saved ? QString() : worthNothing);
        const qint64 before = storedRows();
        save(state);
        if (c.saved) {
            ASSERT_EQ(count("invoice_master"), 1);
            const QVariantMap bill =
                db_->query(s("SELECT taxable_amount, cgst_total FROM invoice_master")).front();
            // Taxable is 1 + 270 = 271 rupees, and CGST is 1 + 25 = 26 (9 % of 1 and of 270, each
            // rounded up). Comparing in paise avoids testing doubles for equality.
            EXPECT_EQ(money::toPaise(bill.value(s("taxable_amount")).toDouble()), 27100);
            EXPECT_EQ(money::toPaise(bill.value(s("cgst_total")).toDouble()), 2600);
            continue;
        }
        expectRefusedAtFirstCharge(state, focused, before);
    }
}

// The taken-number test of a save looks up one index entry instead of walking every sale.
TEST_F(SaleBillSave, TheTakenNumberTestSearchesTheNumberIndex) {
    // The query text here is a copy, so a change to the save's own lookup has to be repeated in
    // it. "COVERING" in the plan means the index alone answers, without reading the bill's row.
    QStringList plan;
    for (const auto& row : db_->query(
             s("EXPLAIN QUERY PLAN SELECT 1 FROM invoice_master WHERE company_id = ? AND "
               "voucher_type = ? AND invoice_no = ? LIMIT 1"),
             {kCo, s("SALE"), s("OV/Sales/1001")}))
        plan << row.value(s("detail")).toString();
    EXPECT_EQ(plan.join(u'\n'),
              s("SEARCH invoice_master USING COVERING INDEX idx_invoice_number (company_id=? AND "
                "voucher_type=? AND invoice_no=?)"));
}

// One soap of 48.97 at 5 % with a discount of 500 once saved taxable -451, taxes of -11 and a
// total of -473, printed "Rupees Minus Four Hundred Seventy Three Only". The discount that takes
// the bill below zero says so beside its amount as it is typed, and the save stores nothing and
// puts the focus there; a freight after it that lifts the bill again clears it.
TEST_F(SaleBillSave, ADiscountThatTakesTheBillBelowZeroIsRefusedBesideIt) {
    const QString belowZero = s("This discount takes the bill below zero");
    const QVariantMap discount{{s("account_code"), s("ACC_DISCOUNT_ALLOWED")},
                               {s("name_en"), s("Discount Allowed")}};
    const QVariantMap freight{{s("account_code"), s("ACC_FREIGHT_OUTWARD")},
                              {s("name_en"), s("Freight Outward")}};
    // The soap rounds to 49. Less 500 it is -451, and less 50 it is -1, the smallest amount below
    // zero. A freight of 600 brings it to 149, but one of 400 only to -51.
    struct Case {
        const char* what;
        const char* discount;
        const char* freight;  // a second row after the discount; "" leaves it blank
        bool saved;
    } cases[] = {
        {"the repro", "500", "", false},
        {"a rupee below nothing", "50", "", false},
        {"a freight after it lifts the bill", "500", "600", true},
        {"a freight too small to lift it", "500", "400", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaleBillScreenState state(test::processSources(), kCo, dialogs_);
        int focused = -1;
        chargedBill(state, {line(1, 48.97, 5, "3401")}, focused);
        state.chooseChargeAccount(0, discount);
        state.setChargeAmount(0, s(c.discount));
        // The freight account is chosen in each case, even where its amount is blank, so a row
        // with a ledger and no amount must neither change the result nor draw a note.
        state.chooseChargeAccount(1, freight);
        state.setChargeAmount(1, s(c.freight));
        EXPECT_EQ(state.chargeNote(0), c.saved ? QString() : belowZero);
        // The note belongs to the discount that caused the fall. A freight too small to make up
        // for it is not blamed.
        EXPECT_EQ(state.chargeNote(1), QString());
        const qint64 before = storedRows();
        save(state);
        if (c.saved) {
            EXPECT_EQ(count("invoice_master"), 1);
            EXPECT_GE(db_->scalar(s("SELECT grand_total FROM invoice_master"))->toDouble(), 0);
            continue;
        }
        expectRefusedAtFirstCharge(state, focused, before);
    }
}

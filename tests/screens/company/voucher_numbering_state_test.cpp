// The voucher configuration's rows, previews and save, on a real preference file and company
// database: defaults, no-company keys, the UPI check, and a failing write leaving nothing.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "fakes/company_db.h"
#include "fakes/item_bill_books.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/company/voucher_numbering_state.h"
#include "services/cheques/cheque_format_store.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/active_company.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Each value is the index of that voucher's row in the state's rows(), sales being 0 and receipt
// 7, so the order here has to follow the order of the rows there.
enum Row { sales, purchase, journal, contra, debitNote, creditNote, payment, receipt };

class VoucherNumberingStateTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        db_ = newCompanyDatabase();
        // The seeded values differ from the defaults that a save writes: bank details 0 against 1,
        // job worker 1 against 0, UPI 1 against 0, and 'old' against an empty id. A row the save
        // has written can thus be told from one it left alone.
        db_->execute(s("INSERT INTO companies (id, name, show_bank_details, is_job_worker, "
                       "show_upi_setup, upi_id) VALUES (?, 'Orvanta Traders', 0, 1, 1, 'old')"),
                     {kCo});
    }
    // Sets or clears the active company in the process's preferences first, then builds and loads
    // a new state. A second call in one test therefore sees only what a save has stored, not what
    // was typed into the earlier state.
    VoucherNumberingState loaded(const QString& companyId) {
        if (companyId.isEmpty())
            ActiveCompany::clear(prefs());
        else
            ActiveCompany::setId(companyId, prefs());
        VoucherNumberingState state(test::processSources());
        state.load();
        return state;
    }
    // Reads the company's switches straight from the table, past the state. at(0) relies on the
    // row inserted in SetUp.
    QVariantMap companyRow() {
        return db_
            ->query(s("SELECT show_bank_details, is_job_worker, show_upi_setup, upi_id "
                      "FROM companies WHERE id = ?"),
                    {kCo})
            .at(0);
    }
    // The fixture owns the database for the length of a test; save() is handed the bare pointer.
    std::shared_ptr<SqliteDatabase> db_;
};

TEST_F(VoucherNumberingStateTest, PreviewsFollowTheRowsSettings) {
    auto st = loaded(kCo);
    ASSERT_FALSE(st.loading());
    ASSERT_EQ(st.rows().size(), 8u);
    EXPECT_EQ(st.row(sales).preview(), s("OV/Sales/1001"));
    EXPECT_EQ(st.row(purchase).preview(), s("(Supplier Bill Number will be used as Voucher No.)"));
    EXPECT_EQ(st.row(receipt).preview(),
              s("(Cheque / Transaction Number will be used as Voucher No.)"));
    // A row whose preview is only a sentence still has an internal number of its own.
    EXPECT_EQ(st.row(purchase).systemInternalNumber(), s("PUR-26-27/0001"));

    // The automatic form pads the number to three digits and never cuts it: 7 becomes 007, while
    // 12345 stays whole.
    st.setStartingNumberText(contra, s("7"));
    EXPECT_EQ(st.row(contra).preview(), s("OV/Contra/007"));
    st.setStartingNumberText(contra, s("12345"));
    EXPECT_EQ(st.row(contra).preview(), s("OV/Contra/12345"));
    // Text that is no whole number of at most 9 digits keeps the last number.
    for (const char* bad : {"", "12a", "-5", "1234567890", " 7"}) {
        // The row holds 12345 from the step above, so a lenient reading, such as " 7" taken as 7,
        // would show at once.
        st.setStartingNumberText(contra, s(bad));
        EXPECT_EQ(st.row(contra).startingNumber, 12345) << bad;
    }
    st.setStartingNumberText(debitNote, s("7"));
    EXPECT_EQ(st.row(debitNote).preview(), s("OV/DrNote/007"));

    // With the automatic form off, the preview is the prefix followed by the unpadded number. A
    // prefix that is empty or only spaces gives way to one built in for the voucher type. For
    // sales that is SAL-, which is not the SLS- that a save stores by default.
    st.setAppGenerated(sales, false);
    st.setPrefix(sales, s("   "));
    EXPECT_EQ(st.row(sales).preview(), s("SAL-1001"));
    st.setAppGenerated(creditNote, false);
    st.setPrefix(creditNote, s(""));
    EXPECT_EQ(st.row(creditNote).preview(), s("CLD-1001"));
    st.setPrefix(creditNote, s("CR/"));
    EXPECT_EQ(st.row(creditNote).preview(), s("CR/1001"));

    // The journal row is always app generated here.
    st.setAppGenerated(journal, false);
    EXPECT_TRUE(st.row(journal).appGenerated);

    // Copies stay between 1 and 9.
    st.decrementCopies(sales);
    EXPECT_EQ(st.row(sales).copies, 1);
    // Without the upper bound, twelve steps up from 1 would end at 13.
    for (int i = 0; i < 12; ++i) st.incrementCopies(sales);
    EXPECT_EQ(st.row(sales).copies, 9);
}

TEST_F(VoucherNumberingStateTest, OneCardOpenAtATime) {
    auto st = loaded(kCo);
    EXPECT_FALSE(st.expanded());
    st.toggleCard(sales);
    // The sales row has index 0, so an open first card must still be distinct from no open card.
    EXPECT_EQ(st.expanded(), sales);
    st.toggleCard(contra);
    EXPECT_EQ(st.expanded(), contra);
    st.toggleCard(contra);
    EXPECT_FALSE(st.expanded());
}

// Nothing is edited before the save. The five rows that count their own numbers store a prefix, a
// flag and a starting number; purchase, payment and receipt, which take their number from
// elsewhere, must store none of the three.
TEST_F(VoucherNumberingStateTest, SaveAtOnceStoresTheDefaultsUnderTheCompany) {
    auto st = loaded(kCo);
    const auto result = st.save(db_.get());
    ASSERT_TRUE(result.saved) << result.errorKey.toStdString();

    auto& p = prefs();
    const std::pair<const char*, const char*> prefixes[] = {{"sales", "SLS-"},
                                                            {"journal", "JV-"},
                                                            {"contra", "CON-"},
                                                            {"debit_note", "DEB-"},
                                                            {"credit_note", "CLD-"}};
    for (const auto& [type, prefix] : prefixes) {
        // The company id leads each key, so the sales prefix is stored under the id followed by
        // _sales_prefix.
        const QString stem = kCo + QLatin1Char('_') + s(type);
        EXPECT_EQ(p.getString(stem + s("_prefix")), s(prefix)) << type;
        EXPECT_EQ(p.getBool(stem + s("_app_generated")), true) << type;
        EXPECT_EQ(p.getInt(stem + s("_starting_number")), 1001) << type;
    }
    for (const char* type : {"purchase", "payment", "receipt"})
        for (const char* field : {"_app_generated", "_starting_number", "_prefix"})
            EXPECT_FALSE(p.contains(kCo + QLatin1Char('_') + s(type) + s(field))) << type << field;
    EXPECT_EQ(p.getString(kCo + s("_payment_paper_size")), s("A4"));
    EXPECT_EQ(p.getBool(kCo + s("_purchase_item_description")), false);
    // While a company is active, nothing may land under the bare key, which is the one used when
    // there is no company.
    EXPECT_FALSE(p.contains(s("sales_prefix")));

    // The company's switches were read as stored nowhere, so their defaults go to the row.
    const auto row = companyRow();
    EXPECT_EQ(row.value(s("show_bank_details")).toInt(), 1);
    EXPECT_EQ(row.value(s("is_job_worker")).toInt(), 0);
    EXPECT_EQ(row.value(s("show_upi_setup")).toInt(), 0);
    EXPECT_EQ(row.value(s("upi_id")).toString(), s(""));
    // Neither the seeding nor the save's update of the company row may leave an entry in the sync
    // log.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(), 0);
}

TEST_F(VoucherNumberingStateTest, WithNoCompanyTheKeysAreBareAndTheRowIsLeft) {
    auto st = loaded(QString());
    st.setStartingNumberText(sales, s("55"));
    st.setStartingNumberText(sales, s(""));  // cleared: keeps 55
    st.setUpiOnBill(true);                   // shows the default, but is still checked
    // The switch is on, so an empty id would have the whole save refused.
    st.setUpiId(s("name@bank"));
    ASSERT_TRUE(st.save(db_.get()).saved);
    EXPECT_EQ(prefs().getInt(s("sales_starting_number")), 55);
    EXPECT_EQ(prefs().getString(s("sales_prefix")), s("SLS-"));
    // Joining an empty company id to a key would give names with a leading underscore. The
    // company's own switches must not be stored under such names, nor reach the row of a company
    // that is not active.
    EXPECT_FALSE(prefs().contains(s("_show_upi_setup")));
    EXPECT_FALSE(prefs().contains(s("_upi_id")));
    EXPECT_FALSE(prefs().contains(s("_payment_cheque_printing")));
    EXPECT_EQ(companyRow().value(s("upi_id")).toString(), s("old"));
    EXPECT_EQ(ActiveCompany::id(prefs()), QString());
}

TEST_F(VoucherNumberingStateTest, UpiIdIsCheckedOnlyWhileTheSwitchIsOn) {
    // In turn: two @ signs together, no name, no bank, a space inside, the link separators & and
    // =, nothing at all, and two @ signs apart.
    const char* refused[] = {"a@@b", "@bank", "name@", "na me@bank", "x@bank&am=1", "", "a@b@c"};
    for (const char* id : refused) {
        auto st = loaded(kCo);
        st.setUpiOnBill(true);
        st.setUpiId(s(id));
        const auto result = st.save(db_.get());
        EXPECT_FALSE(result.saved) << id;
        EXPECT_EQ(result.errorKey, s("vnum_upi_id_required")) << id;
        // Every successful save writes a sales prefix, so its absence shows that the check comes
        // before the first write. The preferences are shared by all the passes, so one stray write
        // would fail the later ones too.
        EXPECT_FALSE(prefs().contains(kCo + s("_sales_prefix"))) << id;
    }
    {
        auto st = loaded(kCo);
        st.setUpiOnBill(true);
        // The outer spaces are trimmed before the check; dot, underscore, digits and hyphen are
        // accepted.
        st.setUpiId(s(" name.x_1@ok-bank "));
        ASSERT_TRUE(st.save(db_.get()).saved);
        EXPECT_EQ(prefs().getString(kCo + s("_upi_id")), s("name.x_1@ok-bank"));
        EXPECT_EQ(companyRow().value(s("show_upi_setup")).toInt(), 1);
    }
    auto st = loaded(kCo);
    EXPECT_TRUE(st.upiOnBill());
    st.setUpiOnBill(false);
    // "x" would be refused with the switch on. With it off the id is still trimmed, then stored in
    // both the preferences and the company row.
    st.setUpiId(s("  x  "));
    ASSERT_TRUE(st.save(db_.get()).saved);
    EXPECT_EQ(prefs().getString(kCo + s("_upi_id")), s("x"));
    EXPECT_EQ(companyRow().value(s("upi_id")).toString(), s("x"));
}

// The values set here differ from the defaults, so one that was not stored or not read back shows
// up in the second state.
TEST_F(VoucherNumberingStateTest, StoredValuesLoadBack) {
    {
        auto st = loaded(kCo);
        st.setAppGenerated(sales, false);
        st.setPrefix(sales, s("INV-"));
        st.setStartingNumberText(sales, s("42"));
        st.setPaperSize(payment, s("A5"));
        st.setItemDescription(purchase, true);
        st.setJobWorker(true);
        st.setShowBankDetails(false);
        st.setChequePrinting(false);
        st.setWantToPrint(sales, false);
        ASSERT_TRUE(st.save(db_.get()).saved);
    }
    auto st = loaded(kCo);
    EXPECT_EQ(st.row(sales).preview(), s("INV-42"));
    EXPECT_EQ(st.row(payment).paperSize, s("A5"));
    EXPECT_TRUE(st.row(purchase).itemDescription);
    EXPECT_TRUE(st.jobWorker());
    EXPECT_FALSE(st.showBankDetails());
    EXPECT_FALSE(st.chequePrinting());
    // The cheque format store looks the setting up by itself and has to agree with what the state
    // saved.
    EXPECT_FALSE(ChequeFormatStore::isEnabled(kCo));
    EXPECT_TRUE(st.row(sales).wantToPrint);  // never stored
    EXPECT_EQ(companyRow().value(s("is_job_worker")).toInt(), 1);
    EXPECT_EQ(companyRow().value(s("show_bank_details")).toInt(), 0);
}

TEST_F(VoucherNumberingStateTest, AFailingWriteLeavesTheStoredSettingsAsTheyWere) {
    // An older value is put in place so that the test can tell a write that was undone from one
    // that never happened.
    prefs().setString(kCo + s("_sales_prefix"), s("OLD-"));
    {
        // Another connection to the same file makes one later write fail.
        SqliteDatabase raw(prefs().filePath());
        // The trigger lives in the file, so it also acts on the connection the preferences use. It
        // stops a single key and lets the others through, which leaves earlier writes to be rolled
        // back. The key is spelled out and has to match kCo followed by _show_bank_details.
        raw.executeScript(
            s("CREATE TRIGGER fail_one BEFORE INSERT ON preferences WHEN NEW.key = "
              "'OVCOMP001_show_bank_details' BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }
    auto st = loaded(kCo);
    st.setPrefix(sales, s("NEW-"));
    st.setShowBankDetails(false);
    const auto result = st.save(db_.get());
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.errorKey, s("vnum_save_failed"));
    EXPECT_TRUE(result.detail.contains(s("disk is full"))) << result.detail.toStdString();

    PreferenceStore::resetForTests();  // read the file again, not this window's view
    EXPECT_EQ(prefs().getString(kCo + s("_sales_prefix")), s("OLD-"));
    EXPECT_FALSE(prefs().contains(kCo + s("_journal_prefix")));
    EXPECT_FALSE(prefs().contains(kCo + s("_payment_paper_size")));
    EXPECT_EQ(companyRow().value(s("show_bank_details")).toInt(), 0);  // untouched
    // A save that reached the row would have replaced 'old' with the empty default.
    EXPECT_EQ(companyRow().value(s("upi_id")).toString(), s("old"));
}

// Handed a preference file of its own, the state reads and writes there alone: the process's
// preferences neither give the company nor take the settings.
TEST_F(VoucherNumberingStateTest, HandedItsOwnPreferencesItKeepsTheSettingsThere) {
    // The process's preferences name another company, so a state that read them would fail the
    // companyId() check below.
    ActiveCompany::setId(s("OTHERCO"), prefs());
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    // Same database, separate preference file. The temporary folder is declared before the sources
    // and so outlives them.
    OwnSources sources(db_, own.filePath(s("preferences.db")));
    ActiveCompany::setId(kCo, sources.prefs);
    VoucherNumberingState st(sources.sources());
    st.load();
    ASSERT_EQ(st.companyId(), kCo);
    st.setStartingNumberText(contra, s("77"));
    st.setChequePrinting(false);
    const auto result = st.save(db_.get());
    ASSERT_TRUE(result.saved) << result.errorKey.toStdString();

    EXPECT_EQ(sources.prefs.getInt(kCo + s("_contra_starting_number")), 77);
    EXPECT_FALSE(ChequeFormatStore::isEnabled(sources.prefs, kCo));
    EXPECT_FALSE(prefs().contains(kCo + s("_contra_starting_number")));
    EXPECT_TRUE(ChequeFormatStore::isEnabled(prefs(), kCo));
}

}  // namespace

// A note's number goes into the GST return as it stands: at most 16 letters, digits, "/", "-".
TEST_F(VoucherNumberingStateTest, ANoteNumberThePortalWouldNotTakeIsRefused) {
    struct Case {
        const char* prefix;
        bool saved;
    };
    // "SRT/2025-26/" has 12 characters and makes 16 with 1001, which just fits; "SRET/2025-26/"
    // makes 17. "RET 1001" is short enough but holds a space. The accepted case must come first,
    // because the refused ones then expect its prefix to be still stored.
    for (const Case& c : {Case{"SRT/2025-26/", true}, Case{"SRET/2025-26/", false},
                          Case{"RET ", false}}) {
        SCOPED_TRACE(c.prefix);
        auto st = loaded(kCo);
        st.setUpiId(s("orvanta@upi"));
        st.setAppGenerated(creditNote, false);
        st.setStartingNumberText(creditNote, s("1001"));
        st.setPrefix(creditNote, s(c.prefix));
        const auto result = st.save(db_.get());
        EXPECT_EQ(result.saved, c.saved);
        const auto stored = prefs().getString(kCo + s("_credit_note_prefix"));
        if (c.saved) {
            EXPECT_EQ(stored, s(c.prefix));
            continue;
        }
        // The template and the detail are joined here, so the whole message is checked, including
        // the refused number and the row's name in it, Sale Return.
        EXPECT_EQ(AppStrings::template_(result.errorKey, {{s("error"), result.detail}}),
                  s("Sale Return \"") + s(c.prefix) +
                      s("1001\": the GST portal takes at most 16 characters, only letters, "
                        "digits, \"/\" and \"-\". Shorten or change the prefix."));
        EXPECT_EQ(stored, s("SRT/2025-26/"));  // the earlier save's, untouched
    }
    // The automatic form of a six-digit counter fits; of a seven-digit one it does not.
    auto st = loaded(kCo);
    st.setUpiId(s("orvanta@upi"));
    st.setAppGenerated(debitNote, true);
    // "OV/DrNote/" takes 10 characters, so six digits make 16 and seven make 17. The credit note
    // row loads the prefix accepted above, so only the debit note can cause the refusal.
    st.setStartingNumberText(debitNote, s("999999"));
    EXPECT_TRUE(st.save(db_.get()).saved);
    st.setStartingNumberText(debitNote, s("1000000"));
    EXPECT_FALSE(st.save(db_.get()).saved);
}

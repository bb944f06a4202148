// The sale bill's e-way bill and challan scan on the state object: when the sections show, the
// upload files byte for byte, the lock, the number and date of a saved bill, and a challan read
// by AI (a fake provider on 127.0.0.1, a fake file dialog).
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <map>

#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/gemini_answer.h"
#include "fakes/item_bill_books.h"
#include "fakes/item_bill_parties.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/ai/ai_provider_manager.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "vouchers/common/grids/desktop_item_grid_state.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
// The first two digits of a GSTIN are the state code. Against this 03, a party with 03 is in the
// same state and one with 07 is in another.
const QString kOwn = s("03AAACO1234A1Z5");

// Builds an item line in pieces. Quantity, rate and tax rate are all doubles in a row, so the
// compiler will not notice if two are swapped.
DesktopItemLine line(const char* name, double qty, double rate, double gst, const char* hsn) {
    DesktopItemLine l;
    l.name = s(name);
    l.hsn = s(hsn);
    l.unit = s("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    return l;
}

// The golden files are read from the source tree, not the build folder, so a rewritten one shows
// up as a change to the sources.
QString fixture(const QString& name) {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/tests/fixtures/eway_bill/") + name;
}

class SaleBillEway : public ::testing::Test {
  protected:
    // Puts the files and preferences in place first and loads the company profile last, since the
    // loaded state reflects what was stored by then.
    void SetUp() override {
        resetAppNotifiersForTests();
        QFile shipped(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                      s("/assets/data/state_master.csv"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        // The tests work with the state table that the program ships, copied into the test's own
        // data folder, so an edit to the asset reaches them too.
        env_.writeDataFile(s("state_master.csv"), shipped.readAll());
        DocumentSaver::setDownloadsFolder(downloads_.path());
        // The company as its set-up leaves it: a job worker of Ludhiana.
        const std::pair<const char*, const char*> profile[] = {
            {"_name", "Orvanta Traders"},
            {"_street", "12 Mall Road"},
            {"_area", "Model Town, Ludhiana"},
            {"_district", "ludhiana"},
            {"_state", "Punjab"},
            {"_pincode", "141001"},
        };
        // Each preference key is the company id followed by the suffix, so other companies'
        // settings would not be picked up.
        for (const auto& [suffix, value] : profile)
            PreferenceStore::instance().setString(kCo + s(suffix), s(value));
        PreferenceStore::instance().setString(kCo + s("_gstin"), kOwn);
        PreferenceStore::instance().setBool(kCo + s("_is_job_worker"), true);
        state_._loadCompanyProfile();
    }
    void TearDown() override {
        DocumentSaver::setDownloadsFolder(QString());
        resetAppNotifiersForTests();
    }
    // Bill 3 of the worked bills: 6 x 100 @18 and 4 x 100 @5, freight 100, for a party of
    // Ludhiana chosen from the ledgers (none when `chosen` is false) with the GSTIN given, or
    // without one in the ledger state given.
    void fillBill(SaleBillScreenState& st, const QString& partyGstin,
                  const QString& ledgerState = QString(), bool chosen = true) {
        // Tests also pass in states they have just built, which have not been through the
        // fixture's SetUp, so the profile is loaded here as well.
        st._loadCompanyProfile();
        // The blanks around this and the fields below are deliberate input: the file name expected
        // later, "Sale-1024_EWB.json", has none of them.
        st._invoiceNoController = s(" OV/Sales/1024 ");
        st.setInvoiceDate(QDate(2025, 4, 5));
        if (chosen) {
            // The ledger state is part of the ledger's name, so calls that share one database get
            // different ledgers: "Sharma Stores Punjab" and "Sharma Stores Delhi". Without a
            // state, trimming leaves "Sharma Stores".
            const QByteArray name = QString(s("Sharma Stores ") + ledgerState).trimmed().toUtf8();
            // Both byte arrays are named variables because the party record takes bare pointers
            // into them; temporaries would be gone before saveParties reads them.
            const QByteArray state = ledgerState.toUtf8();
            saveParties(*DatabaseHelper::instance().database(), kCo,
                        {{.name = name.constData(), .state = state.constData(),
                          .city = "Ludhiana"}});
            // The ledger just saved can be chosen only once the state has loaded the master data
            // again.
            QCoro::waitFor(st._loadDbMasterData());
            chooseParty(st, QString::fromUtf8(name));
            EXPECT_EQ(st.party()._partyCity, s("Ludhiana"));
            EXPECT_EQ(st.party()._partyLedgerState, ledgerState);
        }
        // Typed after the choice, so every bill carries the same party name, whichever ledger was
        // picked.
        st.party()._partyNameController = s(" Sharma Stores ");
        st.party()._partyAddressController = s(" Ghumar Mandi ");
        st.party()._partyPincodeController = s(" 141008 ");
        st.setPartyGstin(partyGstin);
        // Run after the GSTIN is set, because whether the sale is within the state or between
        // states depends on the party.
        st._checkGstTaxType();
        st.eway()._transporterController = s(" Sidhu Roadways ");
        st.eway()._vehicleNoController = s(" PB10AB1234 ");
        st.eway()._distanceController = s(" 120 ");
        // The row has to exist before an account and an amount can be put into row 0.
        st._addExtraChargeRows();
        st.chooseChargeAccount(0, {{s("account_code"), s("ACC_FREIGHT_OUTWARD")},
                                   {s("name_en"), s("Freight Outward")}});
        st.setChargeAmount(0, s("100"));
        // The goods come to 600 at 18% and 400 at 5%, so 1,000 before tax and freight. Two rates
        // on one bill and a Hindi item name make the byte comparison cover split tax and UTF-8
        // text.
        st._onGridChanged({line("सूती कमीज़ (Cotton shirt)", 6, 100, 18, "1001"),
                           line("Thread", 4, 100, 5, "2002")});
    }
    // Gives the notices in the order they were raised, without their tones.
    QStringList noticeTexts() const {
        QStringList out;
        for (const SaleBillNotice& n : state_.notices) out << n.text;
        return out;
    }

    // Declared first, so the test environment is set up before the state is built and taken down
    // after the state is gone.
    DbTestEnv env_;
    QTemporaryDir downloads_;
    RecordingVoucherDialogs dialogs_;
    SaleBillScreenState state_{test::processSources(), kCo, dialogs_};
};

}  // namespace

// Runs one bill per case through the two questions asked about the section: is it shown, and does
// the save insist on it. The 10,000 case between states shows that the first can be true without
// the second.
TEST_F(SaleBillEway, SectionsShowAboveTheOwnStatesLimit) {
    struct Case {
        const char* what;
        const char* own;
        bool inter, gst;
        double total;
        bool shown, mandatory;
    };
    // A bill's total is whole rupees: "above" is a rupee above.
    const Case cases[] = {
        {"Maharashtra intra 75,000: limit 100,000", "27AAACO1234A1Z5", false, true, 75000, false,
         false},
        {"Uttar Pradesh intra 75,000: limit 50,000", "09AAACO1234A1Z5", false, true, 75000, true,
         true},
        {"inter-state 10,000: shown, the save does not ask", "03AAACO1234A1Z5", true, true, 10000,
         true, false},
        {"inter-state above 50,000", "03AAACO1234A1Z5", true, true, 50001, true, true},
        {"GST off", "09AAACO1234A1Z5", true, false, 500000, false, false},
        {"total 0", "09AAACO1234A1Z5", true, true, 0, false, false},
    };
    for (const Case& c : cases) {
        // The GST switch is shared by the whole process, so every case sets it, and TearDown puts
        // it back.
        isGstApplicableNotifier().setValue(c.gst);
        PreferenceStore::instance().setString(kCo + s("_gstin"), s(c.own));
        // A new state for each case, so no party, total or profile is carried over from the one
        // before.
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        // A party of another state, or of the company's own.
        st.setPartyGstin(c.inter ? s("07CCCCD9012C1Z9") : s(c.own).left(2) + s("BBBCP5678B1Z2"));
        // Checks the case itself: if the party were not placed in the intended state, the results
        // below would say nothing about the limit.
        ASSERT_EQ(st.party()._isInterState, c.inter) << c.what;
        // With one line at 0% tax the grand total equals the rate, so the case's total is hit
        // exactly.
        st._onGridChanged({line("Loom", 1, c.total, 0, "8446")});
        ASSERT_EQ(st.figures()._grandTotal, c.total) << c.what;
        EXPECT_EQ(st._isEwayBillRequired(), c.shown) << c.what;
        EXPECT_EQ(st._isEwayBillMandatory(), c.mandatory) << c.what;
    }
}

TEST_F(SaleBillEway, TheLimitsFileReplacesBothMapsOnlyWithAUsableLimit) {
    // Quotes are removed, and a comma inside them does not split the field.
    EXPECT_EQ(SaleBillScreenState::_parseCsvLine(s(R"("03","Punjab, India",75000)")),
              (QStringList{s("03"), s("Punjab, India"), s("75000")}));
    // Taken from a state that has read no limits file. It is the expected map wherever a file
    // holds no usable limit.
    const QMap<QString, double> builtIn = state_.eway()._intraStateEwbThresholds;
    struct Case {
        const char* what;
        const char* file;
        QMap<QString, double> intra, inter;
    };
    // The header line is skipped in each file. The first also has a Windows line end, an empty
    // line and blanks around 09, and still gives two limits. In the third, "lots" is no number and
    // the other line has no state code, so the built-in limits stay.
    const Case cases[] = {
        {"three fields: the inter-state map empties",
         "code,state,intra\n03,Punjab,75000\r\n\n 09 ,\"Uttar Pradesh, UP\",60000\n",
         {{s("03"), 75000}, {s("09"), 60000}},
         {}},
        {"four fields, one line too short",
         "code,state,intra,inter\n07,Delhi,100000,200000\n08,Rajasthan\n",
         {{s("07"), 100000}},
         {{s("07"), 200000}}},
        {"no usable field 3", "code,state,intra\n03,Punjab,lots\n,Nowhere,10\n", builtIn, {}},
        {"header only", "code,state,intra\n", builtIn, {}},
    };
    for (const Case& c : cases) {
        // Loading replaces the maps inside the state, so a reused one would hide a case that
        // changes nothing.
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        env_.writeDataFile(s("eway_bill_state_thresholds.csv"), c.file);
        st._loadEwayBillThresholds();
        EXPECT_EQ(st.eway()._intraStateEwbThresholds, c.intra) << c.what;
        EXPECT_EQ(st.eway()._interStateEwbThresholds, c.inter) << c.what;
    }
    // With only three fields every inter-state limit is 50,000.
    env_.writeDataFile(s("eway_bill_state_thresholds.csv"), "h\n03,Punjab,75000\n");
    // The company is in state 03, the very state in the file, so its limit of 75,000 within the
    // state must not be used for sales between states.
    state_._loadEwayBillThresholds();
    EXPECT_EQ(state_._interStateEwbThreshold(), 50000);
}

// Builds the same bill for four parties and compares the written bytes, so a change in key order,
// spacing or number format fails as much as a wrong value.
TEST_F(SaleBillEway, UploadFilesMatchTheGoldenFilesByteForByte) {
    struct Case {
        const char* file;
        QString gstin, ledgerState;
    };
    // The first two parties have a GSTIN, one of state 03 and one of 07. The other two have none,
    // so the state of their ledger is the only thing that differs between them.
    const Case cases[] = {
        {"bill3_intra.json", s("03BBBCP5678B1Z2"), QString()},
        {"bill3_inter.json", s("07CCCCD9012C1Z9"), QString()},
        {"bill3_urp_punjab.json", QString(), s("Punjab")},
        {"bill3_urp_delhi.json", QString(), s("Delhi")},
    };
    for (const Case& c : cases) {
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        fillBill(st, c.gstin, c.ledgerState);
        const QByteArray bytes = ewayBillJsonBytes(st._buildEwayBillJson());
        QFile golden(fixture(s(c.file)));
        // With this variable set, the files are overwritten with the present output and nothing is
        // compared. Such a run proves nothing: read the changed files, then run again without it.
        if (qEnvironmentVariableIsSet("ORVANTA_WRITE_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(bytes);
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_EQ(bytes.toStdString(), golden.readAll().toStdString()) << c.file;
    }
}

// Follows one bill through generating, recomputing, a refused and an accepted unlock, and a save.
// The lock and the JSON flag are separate: a recompute clears only the flag, an unlock clears
// both.
TEST_F(SaleBillEway, GenerateLocksTheBillAndSavesTheFile) {
    fillBill(state_, s("07CCCCD9012C1Z9"));
    QCoro::waitFor(state_._showEwayBillJsonDialog());
    EXPECT_TRUE(state_.eway()._ewayJsonGenerated);
    EXPECT_TRUE(state_.eway()._isInvoiceLocked);
    ASSERT_EQ(state_.notices.size(), 1u);
    EXPECT_EQ(state_.notices[0],
              (SaleBillNotice{s("E-Way Bill JSON saved:\nDownload/Orvanta/Sale-1024_EWB.json"),
                              NoticeTone::Success}));
    QFile saved(downloads_.filePath(s("Orvanta/Sale-1024_EWB.json")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is compared with JSON built after the lock, so generating must not alter anything
    // that goes into it.
    EXPECT_EQ(saved.readAll(), ewayBillJsonBytes(state_._buildEwayBillJson()));

    // A recompute clears the JSON flag; the lock stays until the user unlocks.
    state_._calculateTotals();
    EXPECT_FALSE(state_.eway()._ewayJsonGenerated);
    EXPECT_TRUE(state_.eway()._isInvoiceLocked);
    // The user says no: the dialog is asked, but the lock stays.
    dialogs_.unlockInvoice = false;
    QCoro::waitFor(state_._confirmUnlockInvoice());
    EXPECT_TRUE(state_.eway()._isInvoiceLocked);
    QCoro::waitFor(state_._showEwayBillJsonDialog());  // the file made again, still locked
    ASSERT_TRUE(state_.eway()._ewayJsonGenerated);
    dialogs_.unlockInvoice = true;
    QCoro::waitFor(state_._confirmUnlockInvoice());
    EXPECT_FALSE(state_.eway()._isInvoiceLocked);
    EXPECT_FALSE(state_.eway()._ewayJsonGenerated);
    // Just two questions were recorded, one for each unlock; making the file again does not ask.
    EXPECT_EQ(dialogs_.asked, (QStringList{s("unlock"), s("unlock")}));
    // The save asks for the JSON again (above the inter-state limit).
    state_._onGridChanged({line("Loom", 1, 60000, 18, "8446")});
    // Cleared so that what follows shows the notices of the save alone.
    state_.notices.clear();
    QCoro::waitFor(state_._saveInvoiceToDatabase());
    // The changed line is 60,000 before tax, over the 50,000 limit between states, and the unlock
    // has dropped the JSON flag. The save therefore stops with this one notice.
    EXPECT_EQ(noticeTexts(), QStringList{AppStrings::of(s("ewb_required_first"))});
}

// The lock must depend on a file really being there; otherwise the user would have a frozen bill
// and nothing to upload.
TEST_F(SaleBillEway, AFileThatWasNotSavedLeavesTheBillUnlocked) {
    // An ordinary file stands where a folder is needed, so the download folder set below it,
    // "plain/Downloads", cannot be created on any platform.
    QFile blocker(downloads_.filePath(s("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DocumentSaver::setDownloadsFolder(downloads_.filePath(s("plain/Downloads")));
    fillBill(state_, s("03BBBCP5678B1Z2"));
    QCoro::waitFor(state_._showEwayBillJsonDialog());
    EXPECT_FALSE(state_.eway()._ewayJsonGenerated);
    EXPECT_FALSE(state_.eway()._isInvoiceLocked);
    ASSERT_EQ(state_.notices.size(), 1u);
    EXPECT_EQ(state_.notices[0].tone, NoticeTone::Error);
    // The notice is checked in two parts: the fixed opening, and the cause, which must reach the
    // user.
    EXPECT_TRUE(state_.notices[0].text.startsWith(s("Could not save the E-Way Bill JSON: ")));
    EXPECT_TRUE(state_.notices[0].text.contains(s("is a file, not a folder")))
        << state_.notices[0].text.toStdString();

    // Without a party or without lines nothing is written and nothing locks.
    for (int missing = 0; missing < 2; ++missing) {
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        // Round 0 chooses no party but still types a name, address and GSTIN, which does not count
        // as a party. Round 1 has a party, and its lines are then taken away.
        fillBill(st, s("03BBBCP5678B1Z2"), QString(), missing != 0);
        if (missing != 0) st._onGridChanged({});
        QCoro::waitFor(st._showEwayBillJsonDialog());
        EXPECT_FALSE(st.eway()._isInvoiceLocked);
        ASSERT_EQ(st.notices.size(), 1u);
        // The download folder is still the impossible one, so an attempt to write would have given
        // the other message. This text shows that the bill is checked first.
        EXPECT_EQ(st.notices[0].text, AppStrings::of(s("sale_select_party_and_item")));
    }
}

// The second text holds only 3 + 4 + 4 = 11 digits and is still taken over: the paste does not
// check the length. Texts without a digit keep the number that was there.
TEST_F(SaleBillEway, PastedNumbersKeepTheirFirstTwelveDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234-5678 9012 34ab", "123456789012"},
        {"EWB no. 351 0000 1234", "35100001234"},
        {"no digits here", "999999999999"},
        {"", "999999999999"},
    };
    for (const auto& [clipboard, expected] : cases) {
        // Put back each round, so that a kept number can be told from one left by an earlier case.
        state_.eway()._ewayBillNoController = s("999999999999");
        state_._pasteEwayBillNo(s(clipboard));
        EXPECT_EQ(state_.eway()._ewayBillNoController, s(expected)) << clipboard;
    }
}

// Opens a stored bill in view mode and updates only its e-way details. Every update that succeeds
// must change the row, write one sync_log row and ask for one sync; one that is refused or finds
// no bill does none of these.
TEST_F(SaleBillEway, ASavedBillTakesTheNumberAndDateWithItsLogRow) {
    CountingDriveSync::Log sync;
    // The fake counts into the local `sync`, so it has to be replaced again before this test
    // returns.
    DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync));
    // The company is selected before its database is fetched for the direct SQL below.
    DatabaseHelper::instance().selectCompany(kCo);
    const auto db = DatabaseHelper::instance().database();
    db->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
                  "VALUES (?, 'PARTY1', 'Sharma Stores', 'Sharma Stores', 'GRP_SUNDRY_DEBTORS')"),
                {kCo});
    // The bill is cancelled and already has a number and a date, so an unwanted write would show
    // and a cancelled bill is seen to accept the update.
    db->execute(
        s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
          "account_code, company_state_code, customer_state_code, supply_type, taxable_amount, "
          "cgst_total, sgst_total, igst_total, grand_total, is_cancelled, eway_bill_no, "
          "eway_bill_date) VALUES (?, 'SALE', 'OV/Sales/1001', '2025-04-05', 'PARTY1', '03', '03', "
          "'B2B', 100, 9, 9, 0, 118, 1, '111111111111', '2025-04-06')"),
        {kCo});
    const qint64 id = db->scalar(s("SELECT id FROM invoice_master"))->toLongLong();
    // Reads the row afresh on each call. The table holds this one bill, so no condition is needed.
    auto stored = [&] {
        return db->query(s("SELECT eway_bill_no, eway_bill_date FROM invoice_master")).at(0);
    };
    auto logRows = [&] {
        return db
            ->scalar(s("SELECT COUNT(*) FROM sync_log WHERE operation = 'UPDATE' "
                       "AND table_name = 'invoice_master'"))
            ->toLongLong();
    };

    // The last two arguments open the bill with this id for viewing, the mode in which its number
    // and date can be updated.
    SaleBillScreenState view(test::processSources(), kCo, dialogs_, s("view"), id);
    // 11 digits: nothing written.
    view.eway()._ewayBillNoController = s("12345678901");
    QCoro::waitFor(view._updateEwayBillDetails());
    EXPECT_EQ(stored().value(s("eway_bill_no")).toString(), s("111111111111"));
    // A refused number must leave no trace in the log either, or other devices would be sent a
    // change that never happened.
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(sync.requests.isEmpty());
    // Twelve digits and a date on a cancelled bill, then an empty number and no date.
    view.eway()._ewayBillNoController = s(" 351000012345 ");
    view.setEwayBillDate(QDate(2025, 4, 7));
    // The number is twelve digits with a blank on each side; it passes the length check and is
    // stored without the blanks.
    QCoro::waitFor(view._updateEwayBillDetails());
    EXPECT_EQ(stored().value(s("eway_bill_no")).toString(), s("351000012345"));
    EXPECT_EQ(stored().value(s("eway_bill_date")).toString(), s("2025-04-07"));
    view.eway()._ewayBillNoController.clear();
    view.setEwayBillDate(std::nullopt);
    QCoro::waitFor(view._updateEwayBillDetails());
    // An emptied field is stored as NULL, not as an empty text, and is accepted although it does
    // not have twelve digits.
    EXPECT_TRUE(stored().value(s("eway_bill_no")).isNull());
    EXPECT_TRUE(stored().value(s("eway_bill_date")).isNull());
    EXPECT_EQ(logRows(), 2);
    EXPECT_EQ(sync.requests, (QStringList{kCo, kCo}));
    const QString twelve = AppStrings::of(s("sale_eway_must_be_12_digits"));
    const QString done = AppStrings::of(s("sale_eway_details_updated"));
    QStringList texts;
    for (const SaleBillNotice& n : view.notices) texts << n.text;
    // The order shows which attempt gave which notice: the short number was refused, then the two
    // updates went through.
    EXPECT_EQ(texts, (QStringList{twelve, done, done}));

    // A bill that is not there: the red notice, no log row.
    SaleBillScreenState gone(test::processSources(), kCo, dialogs_, s("view"), id + 1);
    // The table has one row, so id + 1 matches nothing and the update changes no row. That must be
    // reported as an error and not as done.
    QCoro::waitFor(gone._updateEwayBillDetails());
    ASSERT_EQ(gone.notices.size(), 1u);
    EXPECT_EQ(gone.notices[0].text, AppStrings::of(s("sale_error_updating_details")));
    EXPECT_EQ(logRows(), 2);
    // The fake refers to `sync`, which ends with this test, so the service must not keep it.
    DriveSyncService::resetForTests();
}

// With the day first, "05/04/2025" is 5 April, not 4 May, and a year of 25 means 2025. A day that
// does not exist, such as 31 February, gives no date instead of rolling over into March. Too few
// or too many parts, and the year 1999, give none either.
TEST(SaleBillChallanDates, DayMonthYearOrYearFirst) {
    const std::pair<const char*, std::optional<QDate>> cases[] = {
        {"05/04/2025", QDate(2025, 4, 5)},
        {"5-4-25", QDate(2025, 4, 5)},
        {"5.4.2025", QDate(2025, 4, 5)},
        {" 2025-04-05 ", QDate(2025, 4, 5)},
        {"2025/4/5", QDate(2025, 4, 5)},
        {"31/02/2025", std::nullopt},
        {"2025-02-31", std::nullopt},
        {"5/4", std::nullopt},
        {"5/4/2025/1", std::nullopt},
        {"1999-01-01", std::nullopt},
        {"", std::nullopt},
        {"the 5th", std::nullopt},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(SaleBillScreenState::_tryParseDdMmYyyy(s(text)), date) << text;
}

namespace {

// A challan scan against a fake Gemini, a fake secure store and a fake file dialog.
class SaleBillScan : public SaleBillEway {
  protected:
    // The base fixture runs first, so the company and the download folder exist before the photo
    // is written there.
    void SetUp() override {
        SaleBillEway::SetUp();
        // The fake looks in `keys_` at each call, so a test can add or remove a key later. An
        // unknown key is answered with null, and methods other than "fetch" with true.
        channels_.fake("secure_storage",
                       [this](const std::string& method, const Json& args) -> Json {
                           const std::string key = args.value("key", "");
                           if (method == "fetch")
                               return keys_.count(key) ? Json(keys_[key]) : Json();
                           return true;
                       });
        // An empty `picked_` is answered with null, which stands for the user cancelling the
        // dialog.
        channels_.fake("file_dialog", [this](const std::string&, const Json&) -> Json {
            return picked_.isEmpty() ? Json() : Json(picked_.toStdString());
        });
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.aiHosts.gemini = server_.baseUrl();
        // Sends the Gemini requests to the local fake server, so no test reaches the real service.
        DeploymentSettings::setForTests(settings);
        keys_["ai_api_key_gemini"] = "AIzaKey";
        QFile photo(downloads_.filePath(s("challan.jpg")));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        // A few bytes are enough because the answer comes from the fake server, whatever the
        // picture shows. The file is closed when `photo` goes out of scope at the end of SetUp,
        // before a scan reads it.
        photo.write("\x89PNG\r\n\x1a\n");
        picked_ = photo.fileName();
    }
    // Undoes the scan's own settings first and the base fixture's after them, the reverse of
    // SetUp.
    void TearDown() override {
        AiProviderManager::resetForTests();
        DeploymentSettings::resetForTests();
        SaleBillEway::TearDown();
    }
    // Wraps the challan in the body of a Gemini answer, so the scan has to unpack it as it would a
    // real one.
    void answer(const Json& challan) {
        server_.respondWith(200, geminiAnswerBody(challan));
    }
    // The blanks around the description and the small letters in the unit are there to be tidied
    // by the scan. The number in each name equals the quantity, so a lost or misplaced line can be
    // recognised.
    static Json items(int count) {
        Json list = Json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back({{"description", " Shirt " + std::to_string(i) + " "},
                            {"quantity", i},
                            {"unit", "kgs"},
                            {"rate", 10.5}});
        return list;
    }
    void scan() { QCoro::waitFor(state_._scanChallanFromImage()); }
    // An earlier scan's challan, OLD-1 of 1 January 2025, without lines; its notice cleared.
    void scanEarlierChallan() {
        // Gives the tests a known number and date to lose. Both differ from what later answers
        // hold, so a kept value cannot be mistaken for a new one.
        answer({{"challan_no", "OLD-1"}, {"challan_date", "01/01/2025"}});
        scan();
        ASSERT_EQ(state_._challanNoController, s("OLD-1"));
        ASSERT_EQ(state_._challanDate, QDate(2025, 1, 1));
        // A challan without lines does not count as a change to the grid.
        ASSERT_EQ(state_.scan()._gridVersion, 0);
        state_.notices.clear();
    }

    FakeChannels channels_;
    std::map<std::string, std::string> keys_;
    FakeHttpServer server_;
    QString picked_;
};

}  // namespace

// The button needs both a job worker's bill and a stored key; each is taken away in turn.
TEST_F(SaleBillScan, TheButtonShowsForAJobWorkerWithAKey) {
    QCoro::waitFor(state_._checkAiActive());
    EXPECT_TRUE(state_.showsChallanScan());
    // A trader's bill, by the company's set-up.
    PreferenceStore::instance().setBool(kCo + s("_is_job_worker"), false);
    // The preference is read when the profile is loaded, so changing it has no effect on this
    // state until then.
    state_._loadCompanyProfile();
    EXPECT_EQ(state_.letterhead()._invoiceType, s("TRADER"));
    EXPECT_FALSE(state_.showsChallanScan());
    keys_.clear();
    // A new state looks for the key from the start and so cannot rely on the earlier find. Its
    // company is by now a trader as well.
    SaleBillScreenState noKey(test::processSources(), kCo, dialogs_);
    QCoro::waitFor(noKey._checkAiActive());
    EXPECT_FALSE(noKey.showsChallanScan());
}

TEST_F(SaleBillScan, AScreenClosedWhileTheProviderAnswersIsLeftAlone) {
    // The screen closes, and takes its state, while the provider still reads the challan: the
    // scan ends without touching the state again (AddressSanitizer reports any touch).
    for (const int status : {200, 500}) {
        // The answer is held back for 200 ms, so the state is gone before it arrives. Status 200
        // takes the path of a good answer and 500 that of a failure; both have to notice that the
        // screen is closed.
        server_.setHandler([status](const HttpRequest&) {
            HttpResponse slow{status, geminiAnswerBody(Json::object())};
            slow.delayMs = 200;
            return slow;
        });
        auto st = std::make_unique<SaleBillScreenState>(test::processSources(), kCo, dialogs_);
        const auto requests = server_.requests().size();
        // A QCoro task starts running when it is called and comes back at its first wait, so the
        // scan is already under way when the state is destroyed on the next line.
        QCoro::Task<void> scan = st->_scanChallanFromImage();
        st.reset();
        QCoro::waitFor(std::move(scan));
        // One more request shows that the scan did reach the provider; had it ended early, the
        // test would pass without testing anything.
        EXPECT_EQ(server_.requests().size(), requests + 1) << status;
    }
}

// Scanned lines are added after the lines already on the bill: 0 + 12 = 12 in the first case and 8
// + 12 = 20 in the second. None may be dropped for want of rows.
TEST_F(SaleBillScan, EveryScannedLineGoesIntoTheGrid) {
    struct Case {
        const char* what;
        int filled, scanned;
    };
    for (const Case c : {Case{"empty bill", 0, 12}, Case{"eight filled", 8, 12}}) {
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        std::vector<DesktopItemLine> lines;
        for (int i = 0; i < c.filled; ++i) lines.push_back(line("Filled", 1, 100, 18, "1001"));
        st._onGridChanged(lines);
        answer({{"challan_no", " JW/77 "},
                {"challan_date", "05/04/2025"},
                {"items", items(c.scanned)}});
        QCoro::waitFor(st._scanChallanFromImage());
        ASSERT_EQ(int(st.scan()._pendingGridLines.size()), c.filled + c.scanned) << c.what;
        // The version goes up once for the whole scan, not once for each line.
        EXPECT_EQ(st.scan()._gridVersion, 1);
        EXPECT_TRUE(st.scan()._pendingScannedItems.empty());
        EXPECT_EQ(st._challanNoController, s("JW/77"));
        EXPECT_EQ(st._challanDate, QDate(2025, 4, 5));
        // The scanned lines start right after the filled ones, at index 0 or 8.
        const DesktopItemLine& first = st.scan()._pendingGridLines[std::size_t(c.filled)];
        // " Shirt 1 " has lost its blanks and "kgs" has become "KGS". What the challan does not
        // give stays empty or 0.
        EXPECT_EQ(first, (DesktopItemLine{s("Shirt 1"), QString(), 0, s("KGS"), 1, 10.5, QString(),
                                          false}));
        if (c.filled) {
            // Lines that were on the bill before the scan are marked so that their values are kept
            // as entered.
            EXPECT_TRUE(st.scan()._pendingGridLines[0].valuesFixed);
        }
        // The grid built from the seed keeps every line.
        DesktopItemGridState grid({}, {}, st.scan()._pendingGridLines,
                                  [](const std::vector<DesktopItemLine>&) {});
        EXPECT_EQ(grid.rowCount(), c.filled + c.scanned);
        // The last row, index 11 or 19, must be the twelfth scanned item, so the order is kept and
        // nothing is cut off at the end.
        EXPECT_EQ(grid.row(grid.rowCount() - 1).itemText, s("Shirt 12"));
        EXPECT_EQ(st.notices.back(), (SaleBillNotice{AppStrings::of(s("sale_challan_autofilled")),
                                                     NoticeTone::Success}));
        EXPECT_FALSE(st.scan()._isScanning);
    }
}

// Number and date are judged separately: one that is missing or unreadable leaves the earlier
// value, while the other is still taken.
TEST_F(SaleBillScan, AnswersWithoutLinesOrWithUnreadableDatesKeepWhatTheyCannotFill) {
    struct Case {
        Json answer;
        QString number;
        QDate date;
    };
    // A blank number does not wipe out OLD-1, and 31 February does not replace the date. The last
    // answer gives the number as 512 without quotes: it is taken as text, though its date of four
    // parts is refused.
    const Case cases[] = {
        {{{"challan_no", "JW/9"}, {"challan_date", "2025-04-05"}}, s("JW/9"), QDate(2025, 4, 5)},
        {{{"challan_no", "  "}, {"challan_date", "31/02/2025"}, {"items", Json()}},
         s("OLD-1"),
         QDate(2025, 1, 1)},
        {{{"challan_date", "5/4"}}, s("OLD-1"), QDate(2025, 1, 1)},
        {{{"challan_no", 512}, {"challan_date", "5/4/2025/1"}}, s("512"), QDate(2025, 1, 1)},
    };
    for (const Case& c : cases) {
        // Repeated each round, because the case before may have changed the number or the date.
        scanEarlierChallan();
        answer(c.answer);
        scan();
        EXPECT_EQ(state_._challanNoController, c.number) << c.answer.dump();
        EXPECT_EQ(state_._challanDate, c.date) << c.answer.dump();
        EXPECT_EQ(state_.scan()._gridVersion, 0);
        EXPECT_TRUE(state_.scan()._pendingGridLines.empty());
    }
}

// First a cancelled dialog, which stays silent, then three failures, each of which gives one red
// notice. In all four the earlier challan must survive.
TEST_F(SaleBillScan, CancelAndFailuresChangeNothing) {
    scanEarlierChallan();
    const auto requests = server_.requests().size();
    // Cancel: no request, no notice.
    const QString photo = std::exchange(picked_, QString());
    scan();
    // The count is compared with the one taken after the earlier scan, which had sent a request of
    // its own.
    EXPECT_EQ(server_.requests().size(), requests);
    EXPECT_TRUE(state_.notices.empty());
    EXPECT_EQ(state_._challanNoController, s("OLD-1"));
    // The photo is picked again; otherwise the cases below would end as cancelled scans.
    picked_ = photo;

    // Each case is set up by a function run just before its own scan, since they all change the
    // same server and key store.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString error;
    };
    // The missing key comes last because it stays missing for the rest of the test. The expected
    // texts name the cause, so a case that failed for another reason would not pass.
    const Case cases[] = {
        {"the provider fails", [this] { server_.respondWith(500, "down", "text/plain"); },
         AiProviderManager::allFailedHeader() +
             s("\nGemini (Google): Exception: Gemini request failed: HTTP 500")},
        {"a rate that is no number",
         [this] {
             // "10%" is not read as 10. The whole answer is refused, including its number "X",
             // which could have been used.
             answer({{"challan_no", "X"}, {"items", Json::array({{{"rate", "10%"}}})}});
         },
         s("FormatException: rate is not a number: 10%")},
        {"no key", [this] { keys_.clear(); }, AiProviderManager::noProviderMessage()},
    };
    for (const Case& c : cases) {
        state_.notices.clear();
        c.arrange();
        scan();
        ASSERT_EQ(state_.notices.size(), 1u) << c.what;
        EXPECT_EQ(state_.notices[0],
                  (SaleBillNotice{AppStrings::template_(s("sale_scan_failed_template"),
                                                        {{s("error"), c.error}}),
                                  NoticeTone::Error}))
            << c.what;
        // Matters most for the bad rate: the answer held a number, but nothing may be filled in
        // before all of it has been read.
        EXPECT_EQ(state_._challanNoController, s("OLD-1")) << c.what;
        EXPECT_EQ(state_._challanDate, QDate(2025, 1, 1)) << c.what;
        EXPECT_EQ(state_.scan()._gridVersion, 0) << c.what;
        // The flag must be cleared after a failure as well, or the screen would go on showing a
        // scan in progress.
        EXPECT_FALSE(state_.scan()._isScanning) << c.what;
    }
    // The notices above were compared with a text made from the same template, which would match
    // even if the template had no place for the error. This shows that the error really appears.
    EXPECT_TRUE(AppStrings::template_(s("sale_scan_failed_template"), {{s("error"), s("E")}})
                    .contains(s("E")));
}

// The company set-up form's state on a real company file: what a save writes (the companies
// row, the primary bank ledger, the default chart, the log rows and the profile preferences),
// that a refused write leaves nothing, the form's rules, the bank accounts, and the PIN-code and
// IFSC fills against a fake look-up server.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "company_setup_form.h"
#include "fakes/company_setup_sources.h"
#include "fakes/fake_http_server.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/company/setup/company_setup_state.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

// Runs the set-up form's state without its screen, against a real SQLite company file, scripted
// dialogs and a local look-up server. A test opens a state, fills it through setters or by writing
// its fields, runs the save to its end, then reads the tables, the log rows, the preferences and
// the recorded notices. Setters apply the form's rules and may start look-ups or dialogs, while a
// direct write to a field skips both, and tests choose between them for that reason. The bank and
// look-up fixtures build on the base one. The last test runs apart from them, over sources it
// owns.
const QString kSetupStateCo = s("OVCOMP001");

// Dialogs that answer as told and count what was asked.
class FakeDialogs : public CompanySetupDialogs {
  public:
    std::optional<QString> tdsChoice = s("DYNAMIC");
    // One answer serves both questions, making an account the default and deleting one.
    bool confirmAnswer = true;
    std::optional<GstTaxpayer> taxpayer;
    int tdsAsked = 0, securityShown = 0, deleteAsked = 0, signatoryOpened = 0, resultShown = 0;
    // Above zero, the security step holds a save open this long, so a test can press save again
    // meanwhile.
    std::chrono::milliseconds securityDelay{0};
    // The reasons shown for failed links, one entry for each time the dialog was opened.
    QStringList linkFailures;
    QStringList defaultAsked;
    QStringList afterSave;  // the steps a save of a new company opened, in order

    QCoro::Task<std::optional<QString>> pickTdsMode(bool, std::optional<QString>) override {
        ++tdsAsked;
        co_return tdsChoice;
    }
    QCoro::Task<bool> confirmMakeDefault(QString name) override {
        defaultAsked << name;
        co_return confirmAnswer;
    }
    QCoro::Task<bool> confirmDeleteBank() override {
        ++deleteAsked;
        co_return confirmAnswer;
    }
    // The step is noted before the wait, so afterSave keeps the order in which steps opened. With
    // no delay the task never suspends.
    QCoro::Task<> setUpSecurity(QString) override {
        ++securityShown;
        afterSave << s("security");
        if (securityDelay.count() > 0) co_await QCoro::sleepFor(securityDelay);
    }
    QCoro::Task<std::optional<GstTaxpayer>> verifyGstin(QString) override { co_return taxpayer; }
    QCoro::Task<> showVerifyResult(GstTaxpayer) override {
        ++resultShown;
        co_return;
    }
    void openSignatoryDialog() override { ++signatoryOpened; }
    QCoro::Task<> openBillSeries(QString, bool) override {
        afterSave << s("series");
        co_return;
    }
    // The company id goes into the entry, so a test proves which company the import was started
    // for as well as when.
    QCoro::Task<bool> importBusyData(QString companyId) override {
        afterSave << s("import ") + companyId;
        co_return true;
    }
    QCoro::Task<std::optional<QString>> pickLogo() override { co_return std::nullopt; }
    QCoro::Task<> showLinkFailed(QString reason) override {
        linkFailures << reason;
        co_return;
    }
    QCoro::Task<> showRestoreIncomplete() override { co_return; }
};

class CompanySetup : public ::testing::Test {
  public:
    // The clock stands at 10 May 2026, which falls in the financial year that starts in 2026; the
    // default books-start year and the year list depend on it. The company must be selected before
    // database() is asked for, since that answers for the selected one.
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kSetupStateCo);
        db_ = DatabaseHelper::instance().database();
    }
    // The log rows are checked while the connection is still held. The pointer can be null when
    // the set-up stopped early, so it is tested first.
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        db_.reset();
        Clock::reset();
    }

    // Opens the form as a user would find it, with the saved values already loaded, because the
    // load is run to its end here. The callbacks and the dialogs pointer refer to the fixture, so
    // the state must not outlive the test. It does not run the voucher check that the import tick
    // needs; tests of the import call that themselves.
    std::unique_ptr<CompanySetupState> open() {
        CompanySetupSources sources = processCompanySetupSources();
        // The process-wide table is replaced by the small one below, so the Udyam prefixes come
        // from known rows: PB for Punjab and DL for Delhi.
        sources.stateCodes = [this]() -> StateAlphaCodeMapper& { return stateCodes_; };
        auto st = std::make_unique<CompanySetupState>(sources, QVariant(kSetupStateCo), &dialogs_);
        // Texts and kinds are appended together, so the last entry of each list belongs to the
        // same notice.
        st->onNotice = [this](const QString& text, CompanySetupState::NoticeKind kind) {
            notices_ << text;
            kinds_.push_back(kind);
        };
        st->onClose = [this] { ++closed_; };
        QCoro::waitFor(st->_loadSavedDataForCompany());
        return st;
    }
    // A form that passes every check.
    static void fill(CompanySetupState& st) { fillSavableSetupForm(st); }
    // Waits for the whole save, including the security, import and bill series steps that follow
    // the writing.
    static void save(CompanySetupState& st) { QCoro::waitFor(st._saveData()); }
    // A query without a value counts as 0.
    int count(const char* sql, const QVariantList& params = {}) {
        return db_->scalar(s(sql), params).value_or(0).toInt();
    }
    // Tells a key that was never written, shown as <absent>, from one stored as empty text. A
    // cleared Udyam number is stored empty, while a dropped TDS mode leaves no key at all.
    static QString pref(const char* suffix) {
        return PreferenceStore::instance()
            .getString(kSetupStateCo + QLatin1Char('_') + s(suffix))
            .value_or(s("<absent>"));
    }
    // An empty map means the company has no ledger with that code; tests use this to prove a
    // deletion.
    QVariantMap ledger(const char* code) {
        const auto rows = db_->query(
            s("SELECT * FROM ledgers WHERE company_id = ? AND account_code = ?"), {kSetupStateCo, s(code)});
        return rows.empty() ? QVariantMap() : rows.front();
    }
    // Gives each log row as operation, table and key, such as "INSERT companies/OVCOMP001", in the
    // order written.
    QStringList logRows() {
        QStringList out;
        for (const auto& r : db_->query(s("SELECT operation, table_name, record_key FROM sync_log "
                                          "ORDER BY id")))
            out << r.value(s("operation")).toString() + QLatin1Char(' ') +
                       r.value(s("table_name")).toString() + QLatin1Char('/') +
                       r.value(s("record_key")).toString();
        return out;
    }

    // Declared first, so it is destroyed last, after the database pointer and everything else
    // below it.
    DbTestEnv env_;
    // The two-letter codes of the states the form is handed.
    StateAlphaCodeMapper stateCodes_{StateAlphaCodeMapper::parse(
        s("state_code,state_name,alpha_code\n03,Punjab,PB\n07,Delhi,DL\n"))};
    std::shared_ptr<SqliteDatabase> db_;
    FakeDialogs dialogs_;
    QStringList notices_;
    std::vector<CompanySetupState::NoticeKind> kinds_;
    int closed_ = 0;
};

// The save writes the bank ledger before the companies row, as its log order shows, so a refusal
// at that row proves that the earlier writes are undone too.
TEST_F(CompanySetup, ARefusedInsertLeavesNothingAndASecondSaveCompletes) {
    db_->execute(
        s("CREATE TRIGGER refuse BEFORE INSERT ON companies BEGIN "
          "SELECT RAISE(ABORT, 'disk refused'); END"));
    auto st = open();
    fill(*st);
    // Without a bank name the save writes no primary ledger, and the ledger count below would
    // prove nothing.
    st->setPrimaryBankName(s("State Bank"));
    save(*st);
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_TRUE(notices_[0].contains(s("disk refused"))) << notices_[0].toStdString();
    EXPECT_EQ(kinds_[0], CompanySetupState::NoticeKind::red);
    EXPECT_EQ(count("SELECT COUNT(*) FROM companies"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_groups"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), 0);
    // The preferences live outside the database and no rollback reaches them, so they must stay
    // unwritten until the rows are in.
    EXPECT_EQ(pref("name"), s("<absent>"));
    EXPECT_EQ(dialogs_.securityShown, 0);
    EXPECT_EQ(closed_, 0);
    EXPECT_EQ(st->_nameController, s("SHREE TRADERS"));  // the form keeps its values

    db_->execute(s("DROP TRIGGER refuse"));
    // The same state is saved again, which also shows that the failed save did not leave the form
    // marked as saving.
    save(*st);
    EXPECT_EQ(count("SELECT COUNT(*) FROM companies"), 1);
    // The default chart comes whole with the first successful save: 33 account groups.
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_groups"), 33);
    EXPECT_EQ(pref("name"), s("SHREE TRADERS"));
    EXPECT_EQ(dialogs_.securityShown, 1);
    EXPECT_EQ(closed_, 1);
}

TEST_F(CompanySetup, APressWhileASaveRunsIsIgnored) {
    // Keeps the first save waiting in its security step while the second is pressed.
    dialogs_.securityDelay = 50ms;
    auto st = open();
    fill(*st);
    // A QCoro task runs at once up to its first wait, so the saving mark is already set when the
    // call returns.
    QCoro::Task<> first = st->_saveData();
    EXPECT_TRUE(st->_saving);
    QCoro::waitFor(st->_saveData());  // returns at once
    QCoro::waitFor(std::move(first));
    // One row alone: the second press wrote nothing, and no bank was named, so no ledger row is
    // logged either.
    EXPECT_EQ(logRows(), QStringList({s("INSERT companies/OVCOMP001")}));
    EXPECT_EQ(dialogs_.securityShown, 1);
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(st->_saving);
}

// The failure must reach the dialog with a reason, and the linking mark must be cleared again,
// with no e-mail kept as linked.
TEST_F(CompanySetup, ALinkWithoutADriveShowsTheServicesReason) {
    auto st = open();
    QCoro::waitFor(st->_linkGoogleAccount());
    ASSERT_EQ(dialogs_.linkFailures.size(), 1);
    EXPECT_FALSE(dialogs_.linkFailures[0].isEmpty());
    EXPECT_FALSE(st->_linking);
    EXPECT_FALSE(st->_linkedEmail);
}

TEST_F(CompanySetup, TheSaveRulesStopOrStoreAsTheyShould) {
    // A second company known by its name preference and its database file; the duplicate-name case
    // below runs into it.
    PreferenceStore::instance().setString(s("OVCOMP002_name"), s("Shree Ganesh"));
    QDir().mkpath(CompanyDataStore::folderPath(s("OVCOMP002")));
    QFile(CompanyDataStore::dbPath(s("OVCOMP002"))).open(QIODevice::WriteOnly);
    // One rule for each entry: change is applied to a form that would otherwise save, and check
    // looks at the outcome.
    struct Case {
        const char* what;
        std::function<void(CompanySetupState&)> change;
        std::function<void(CompanySetup&, CompanySetupState&)> check;
    };
    // Expects a refused save. With a field the message stands beside that field; with a null field
    // it is the last notice. The inner function copies its values, because it is called after this
    // one has returned.
    const auto stopped = [](const char* field, const char* key) {
        return [=](CompanySetup& t, CompanySetupState& st) {
            EXPECT_EQ(t.closed_, 0);
            if (field) {
                EXPECT_EQ(st._fieldErrors.value(s(field)), AppStrings::of(s(key)));
            } else {
                ASSERT_FALSE(t.notices_.isEmpty());
                EXPECT_EQ(t.notices_.back(), AppStrings::of(s(key)));
            }
        };
    };
    // Expects the form to have closed, then runs the further check when one is given; an empty
    // function means closing is enough.
    const auto saved = [](std::function<void(CompanySetup&)> more) {
        return [=](CompanySetup& t, CompanySetupState&) {
            EXPECT_EQ(t.closed_, 1);
            if (more) more(t);
        };
    };
    // The order matters, because every case works on the same company and loads what earlier cases
    // saved. In the bill terms case the typed numbers and empty lines are dropped before
    // numbering: A, an empty line, "3.  B", a bare "2." and C become 1. A, 2. B and 3. C.
    const Case cases[] = {
        {"27 GSTIN with Gujarat",
         [](auto& st) {
             // State code 27 is Maharashtra, so Gujarat contradicts it. The error is put on the
             // PIN field, not on the GSTIN.
             st.setGstin(s("27AAACB1234C1Z5"));
             st._stateController = s("Gujarat");
         },
         stopped("pincode", "csetup_gstin_pin_state_mismatch")},
        {"27 GSTIN with no state",
         [](auto& st) {
             // With the state blank there is nothing to compare the code with, so the save goes
             // through.
             st.setGstin(s("27AAACB1234C1Z5"));
             st._stateController.clear();
         },
         saved({})},
        {"GSTIN of one character", [](auto& st) { st.setGstin(s("2")); }, saved({})},
        {"GSTIN of code 25", [](auto& st) { st.setGstin(s("25AAACB1234C1Z5")); }, saved({})},
        {"TAN blank drops the mode",
         [](auto& st) {
             // A full TAN opens the mode picker and keeps its answer, so blanking the TAN
             // afterwards really has a mode to drop.
             QCoro::waitFor(st.setTan(s("ABCD12345E")));  // the mode is asked and kept
             ASSERT_TRUE(st._tdsMode);
             QCoro::waitFor(st.setTan(QString()));
         },
         saved([](CompanySetup& t) {
             // Dropped in both places: the preference key is gone and the column is null, not
             // empty text.
             EXPECT_EQ(pref("tds_mode"), s("<absent>"));
             EXPECT_TRUE(t.db_->scalar(s("SELECT tds_mode FROM companies"))->isNull());
         })},
        {"terms renumbered", [](auto& st) { st._billTermsController = s("A\n\n3.  B\n2.\nC"); },
         saved([](CompanySetup&) { EXPECT_EQ(pref("bill_terms"), s("1. A\n2. B\n3. C")); })},
        {"another company's name", [](auto& st) { st.setName(s(" shree  GANESH ")); },
         stopped(nullptr, "csetup_duplicate_company_name")},
        {"edited verified GSTIN",
         [this](auto& st) {
             // The mark belongs to the exact GSTIN that was verified. Changing its last character
             // from 4 to 5 removes the mark, and the save stores it as empty text.
             GstTaxpayer tp;
             tp.gstin = s("03AAACB1234C1Z4");
             tp.status = s("Active");
             dialogs_.taxpayer = tp;
             st.setGstin(tp.gstin);
             QCoro::waitFor(st._verifyGstin());
             ASSERT_TRUE(st.gstinVerified());
             st.setGstin(s("03AAACB1234C1Z5"));
         },
         saved([](CompanySetup&) { EXPECT_EQ(pref("gstin_verified"), QString()); })},
        {"a full Udyam number",
         [](auto& st) {
             st._resolveMsmeAlphaCode(s("Punjab"));  // as the PIN's look-up does
             st.setMsme(s("UDYAM-PB-12-1234567"));
         },
         saved([](CompanySetup& t) {
             // A complete number also switches on its display, in the preference and in the
             // companies row alike.
             EXPECT_EQ(pref("msme"), s("UDYAM-PB-12-1234567"));
             EXPECT_EQ(PreferenceStore::instance().getBool(kSetupStateCo + s("_show_msme_number")), true);
             EXPECT_EQ(t.db_->scalar(s("SELECT show_msme_number FROM companies"))->toInt(), 1);
         })},
        {"a cleared Udyam number", [](auto& st) { st.setMsme(QString()); },
         saved([](CompanySetup&) {
             // This works on the number the case before it saved: clearing stores empty text and
             // switches the display off again.
             EXPECT_EQ(pref("msme"), QString());
             EXPECT_EQ(PreferenceStore::instance().getBool(kSetupStateCo + s("_show_msme_number")), false);
         })},
        {"a half Udyam number",
         [](auto& st) {
             // The last group has two digits where the complete number above has seven, so the
             // save stops at the field.
             st._resolveMsmeAlphaCode(s("Punjab"));
             st.setMsme(s("UDYAM-PB-12-12"));
         },
         stopped("msme", "csetup_invalid_udyam_number")},
        {"an old books-start year", [](auto& st) { st.pickBooksStartYear(s("2019")); },
         saved([](CompanySetup&) { EXPECT_EQ(pref("financial_year"), s("2019")); })},
        {"a birth date",
         [](auto& st) {
             // The GSTIN must go first: an earlier case saved one, and while it is valid the PAN
             // field takes no change.
             st.setGstin(QString());  // a proprietor's PAN: the birth date identifies
             st.setPan(s("ABCPT1234K"));
             // The seed is taken after the PAN is set, because the holder type comes from the
             // PAN's fourth letter, here P.
             CompanySetupState::Signatory sig = st.signatorySeed();
             sig.name = s("Ram");
             sig.fatherName = s("Shyam");
             sig.dob = QDate(1990, 1, 1);
             ASSERT_EQ(st.saveSignatory(sig), QString());
         },
         saved([](CompanySetup& t) {
             // The date is stored as a timestamp at midnight, with milliseconds.
             EXPECT_EQ(t.db_->scalar(s("SELECT dob FROM companies"))->toString(),
                       s("1990-01-01T00:00:00.000"));
         })},
        {"a nine-digit mobile", [](auto& st) { st.setMobile(s("987654321")); },
         stopped("mobile", "csetup_enter_valid_10_digit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closings and notices are collected by the fixture across all the forms it opens, so they
        // are cleared before each case.
        closed_ = 0;
        notices_.clear();
        auto st = open();
        fill(*st);
        c.change(*st);
        save(*st);
        c.check(*this, *st);
    }
}

TEST_F(CompanySetup, TaxIdentifierLocksStopOnlyAChangeOfALoadedIdentifier) {
    // A journal posting to a GST ledger and one to a TDS ledger lock both.
    auto st = open();
    // The first save stores the PAN that the locks later compare with.
    fill(*st);
    save(*st);
    db_->execute(s("INSERT INTO journal_master (id, company_id, voucher_no, voucher_date) VALUES "
                   "(1, ?, 'J1', '2026-05-01')"),
                 {kSetupStateCo});
    // Both postings sit in one journal; the locks go by the ledger codes of its entries.
    db_->execute(
        s("INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) "
          "VALUES (1, 'ACC_CGST_OUTPUT', 'D', 10), (1, 'ACC_TDS_194C', 'C', 10)"));
    closed_ = 0;
    // A new form is opened because the locks are read while it loads; the earlier one was loaded
    // before the postings existed.
    auto locked = open();
    ASSERT_TRUE(locked->_locks.gstLocked);
    ASSERT_TRUE(locked->_locks.tdsLocked);
    // This differs from the loaded ABCPT1234K, which is what the lock refuses.
    locked->setPan(s("ABCPT9999K"));
    save(*locked);
    ASSERT_FALSE(notices_.isEmpty());
    EXPECT_EQ(notices_.back(), AppStrings::of(s("csetup_gst_locked_fy")));
    EXPECT_EQ(closed_, 0);

    // With the loaded PAN back in the field the lock has nothing to object to, even though it is
    // still in force.
    locked->setPan(s("ABCPT1234K"));
    locked->_tanController = s("ABCD12345E");  // no TAN was loaded: any may be entered
    save(*locked);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(pref("tan"), s("ABCD12345E"));
}

TEST_F(CompanySetup, TheFormFollowsTheGstinPanAndTan) {
    auto st = open();
    st->setName(s("Shree"));
    // The text is put into capitals first, then characters 3 to 12 give the PAN: 27AAACB1234C1Z5
    // holds AAACB1234C.
    st->setGstin(s("27aaacb1234c1z5"));
    EXPECT_EQ(st->_gstinController, s("27AAACB1234C1Z5"));
    EXPECT_TRUE(st->_gstinValid);
    EXPECT_EQ(st->_panController, s("AAACB1234C"));
    st->setPan(s("ZZZZZ0000Z"));  // the PAN field is disabled while the GSTIN is valid
    EXPECT_EQ(st->_panController, s("AAACB1234C"));
    // The CIN belongs to a company, which the C in fourth place of the PAN stands for.
    EXPECT_TRUE(st->showsCin());

    // A null designation means that the seed must leave it unset, which differs from offering
    // empty text.
    const struct {
        const char* pan;
        const char* designation;
    } holders[] = {{"AAACB1234C", nullptr},
                   {"AAAFB1234C", nullptr},
                   {"AAAPB1234C", "Proprietor"},
                   {"AAAHB1234C", "Karta"}};
    for (const auto& h : holders) {
        // Each PAN gets a new form, since the one above holds a valid GSTIN and would ignore the
        // change.
        auto form = open();
        form->setPan(s(h.pan));
        const auto seed = form->signatorySeed();
        // Position 3 counts from zero, so this is the fourth letter: AAAPB1234C gives P.
        EXPECT_EQ(seed.holderType, s(h.pan).mid(3, 1));
        EXPECT_EQ(seed.designation,
                  h.designation ? std::optional<QString>(s(h.designation)) : std::nullopt)
            << h.pan;
    }

    // The first complete TAN opens the picker. Shortening it and completing it again does not ask
    // a second time, because the mode is already chosen.
    QCoro::waitFor(st->setTan(s("abcd12345e")));
    QCoro::waitFor(st->setTan(s("ABCD12345")));
    QCoro::waitFor(st->setTan(s("ABCD12345E")));
    EXPECT_EQ(dialogs_.tdsAsked, 1);
    EXPECT_EQ(st->_tdsMode, s("DYNAMIC"));
    // The mode is in the preferences although this form has never been saved.
    EXPECT_EQ(pref("tds_mode"), s("DYNAMIC"));

    // The list runs from one year before the current financial year to three after it, by the
    // fixed clock.
    EXPECT_EQ(CompanySetupState::_getYearList(),
              QStringList({s("2025"), s("2026"), s("2027"), s("2028"), s("2029")}));
    // 2019 is not in that list, so the picker falls back to 2026, although a save would still
    // store the 2019 that was picked.
    st->pickBooksStartYear(s("2019"));
    EXPECT_EQ(st->pickerYear(), s("2026"));
}

TEST_F(CompanySetup, TheSignatoryDialogNeedsItsIdentifierByHolderType) {
    auto st = open();
    CompanySetupState::Signatory sig;
    sig.name = s(" Ram ");
    sig.fatherName = s("Shyam");
    sig.address = s("Ludhiana");
    sig.holderType = s("P");
    // saveSignatory answers with the key of its message, or with empty text when the details were
    // stored.
    EXPECT_EQ(st->saveSignatory(sig), s("csetup_fill_all_fields"));  // no birth date
    sig.dob = QDate(1990, 1, 1);
    EXPECT_EQ(st->saveSignatory(sig), QString());
    // The spaces around the name typed as " Ram " are cut before storing.
    EXPECT_EQ(pref("proprietor_name"), s("Ram"));
    EXPECT_EQ(pref("dob"), s("1990-01-01T00:00:00.000"));
    EXPECT_TRUE(st->_signatoryDetailsPresent);
    // The birth date still set does not help here: a holder of type C is identified by a DIN
    // instead.
    sig.holderType = s("C");
    EXPECT_EQ(st->saveSignatory(sig), s("csetup_fill_all_fields"));  // DIN missing
    // The parts are trimmed and joined by commas, and the PIN follows after a dash, so "12 Road "
    // leaves no stray space.
    EXPECT_EQ(CompanySetupState::signatoryAddressWith(s("12 Road "), s("Model Town"), s("Ludhiana"),
                                                      s("Punjab"), s("141002")),
              s("12 Road, Model Town, Ludhiana, Punjab - 141002"));
}

// ---- bank accounts ----------------------------------------------------------------------

class BankAccounts : public CompanySetup {
  protected:
    // The account's code is USR_ACC_ followed by the clock's milliseconds, so the caller chooses
    // the code through millis and must pass a new value for each account. The clock stays at that
    // moment afterwards.
    void addExtra(CompanySetupState& st, const char* name, qint64 millis) {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(millis));
        BankEntryForm f;
        f.bankName = s(name);
        f.ifsc = s("hdfc0000001");
        f.openingAmount = s("1234.5");
        ASSERT_TRUE(QCoro::waitFor(st.addExtraBankAccount(f)));
    }
};

TEST_F(BankAccounts, TheDefaultMarkAndTheLetterheadFollowEachOther) {
    auto st = open();
    fill(*st);
    addExtra(*st, "HDFC Bank", 1700000000000);
    const QString extra = s("USR_ACC_1700000000000");
    // The IFSC was typed in small letters; it is stored in capitals.
    EXPECT_EQ(ledger("USR_ACC_1700000000000").value(s("bank_ifsc_code")), s("HDFC0000001"));
    ASSERT_EQ(st->_extraBankAccounts.size(), 1u);
    QCoro::waitFor(st->_confirmMakeDefault(extra, s("HDFC Bank")));
    EXPECT_EQ(dialogs_.defaultAsked, QStringList({s("HDFC Bank")}));
    EXPECT_EQ(pref("bank_name"), s("HDFC Bank"));

    // The extra account is the default: the primary one saved now is not.
    st->setPrimaryBankName(s("State Bank"));
    // The save must write the primary account without the default mark, and must leave the
    // letterhead's bank name alone.
    save(*st);
    EXPECT_EQ(ledger("ACC_PRIMARY_BANK").value(s("is_default_bank")).toInt(), 0);
    EXPECT_EQ(pref("bank_name"), s("HDFC Bank"));

    // Deleting the default is refused; once another is the default it goes, logged.
    auto again = open();
    EXPECT_FALSE(again->_primaryIsDefault);
    EXPECT_EQ(again->_primaryBank.bankName, s("HDFC Bank"));  // the letterhead shows
    // The refusal comes before the question, so no delete dialog is counted.
    QCoro::waitFor(again->_confirmDeleteExtraBankAccount(again->_extraBankAccounts.front()));
    EXPECT_EQ(notices_.back(), AppStrings::of(s("csetup_extra_bank_is_default")));
    EXPECT_EQ(dialogs_.deleteAsked, 0);
    // Called directly, this changes the default without asking; _confirmMakeDefault is the way
    // that asks.
    QCoro::waitFor(again->_makeDefaultBankAccount(s("ACC_PRIMARY_BANK")));
    EXPECT_TRUE(again->_primaryIsDefault);
    QCoro::waitFor(again->_confirmDeleteExtraBankAccount(again->_extraBankAccounts.front()));
    EXPECT_EQ(dialogs_.deleteAsked, 1);
    EXPECT_TRUE(ledger("USR_ACC_1700000000000").isEmpty());
    // The deletion is logged under the account's code.
    EXPECT_EQ(logRows().back(), s("DELETE ledgers/USR_ACC_1700000000000"));
    EXPECT_TRUE(again->_extraBankAccounts.empty());

    // A blank bank name leaves the primary ledger as it was.
    again->setPrimaryBankName(QString());
    // The form's bank name is blank, yet neither the ledger's name nor the letterhead's is blanked
    // by the save.
    save(*again);
    EXPECT_EQ(ledger("ACC_PRIMARY_BANK").value(s("name_en")), s("State Bank"));
    EXPECT_EQ(pref("bank_name"), s("State Bank"));
}

// The primary bank has no ledger row until a save names it, so the choice cannot be marked in the
// table. The mark is taken off the extra account, the form remembers the choice, and the next save
// writes it.
TEST_F(BankAccounts, MakingAnUnsavedPrimaryTheDefaultClearsEveryMark) {
    auto st = open();
    fill(*st);
    addExtra(*st, "HDFC Bank", 1700000000000);
    QCoro::waitFor(st->_makeDefaultBankAccount(s("USR_ACC_1700000000000")));
    QCoro::waitFor(st->_makeDefaultBankAccount(s("ACC_PRIMARY_BANK")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE is_default_bank = 1"), 0);
    st->setPrimaryBankName(s("State Bank"));
    save(*st);
    EXPECT_EQ(ledger("ACC_PRIMARY_BANK").value(s("is_default_bank")).toInt(), 1);
}

TEST_F(BankAccounts, OpeningAmountsShowAsStored) {
    // A whole amount shows without decimals, any other with two: 5000 stays 5000 and 1234.5
    // becomes 1234.50.
    EXPECT_EQ(CompanySetupState::_formatBankOpening(5000), s("5000"));
    EXPECT_EQ(CompanySetupState::_formatBankOpening(1234.5), s("1234.50"));
    BankEntryForm f;
    f.openingAmount = s("250");
    f.side = s("Cr");
    // Credit is stored as a negative figure, so 250 Cr becomes -250; text that is no number counts
    // as 0.
    EXPECT_EQ(CompanySetupState::signedOpening(f), -250.0);
    f.openingAmount = s("abc");
    EXPECT_EQ(CompanySetupState::signedOpening(f), 0.0);
}

TEST_F(BankAccounts, AnAccountUsedByAnyVoucherIsNotDeleted) {
    auto st = open();
    fill(*st);
    save(*st);
    // One use of the account for each kind of record that can refer to it. The placeholders are
    // the company first and the account code second.
    const char* uses[] = {
        "INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, voucher_date, "
        "account_code, bank_cash_account_code, total_amount) VALUES (?, 'PAYMENT', 'P1', "
        "'2026-05-01', 'ACC_CASH', ?, 10)",
        "INSERT INTO contra_voucher_master (company_id, voucher_no, voucher_date, "
        "dr_account_code, cr_account_code, total_amount) VALUES (?, 'C1', '2026-05-01', ?, "
        "'ACC_CASH', 10)",
        "INSERT INTO journal_master (id, company_id, voucher_no, voucher_date) VALUES (7, ?, "
        "'J7', '2026-05-01'); INSERT INTO journal_entries (journal_id, account_code, "
        "entry_type, amount) VALUES (7, ?, 'D', 10)",
        "INSERT INTO bank_reconciliation_status (company_id, bank_account_code, src_table, "
        "src_id) VALUES (?, ?, 'payment_voucher_master', 1)",
        "INSERT INTO opening_balance_bank_items (company_id, account_code, item_type, ref_date, "
        "amount) VALUES (?, ?, 'ISSUED', '2026-03-31', 10)",
    };
    qint64 millis = 1700000000000;
    for (const char* sql : uses) {
        SCOPED_TRACE(sql);
        // Each round raises the clock by a millisecond and so gets an account with a code of its
        // own.
        addExtra(*st, "Used Bank", ++millis);
        const QString code = s("USR_ACC_") + QString::number(millis);
        const QString text = s(sql);
        // The journal use is two statements with one placeholder each: the first takes the
        // company, the second the account code. They are split at the semicolon and run one after
        // the other.
        if (text.contains(s("journal_entries"))) {
            db_->execute(text.section(s("; "), 0, 0), {kSetupStateCo});
            db_->execute(text.section(s("; "), 1, 1), {code});
        } else {
            db_->execute(text, {kSetupStateCo, code});
        }
        // The counter runs through the whole test, so it is compared with its value before this
        // attempt.
        const int asked = dialogs_.deleteAsked;
        QVariantMap row = ledger(code.toLatin1().constData());
        QCoro::waitFor(st->_confirmDeleteExtraBankAccount(row));
        EXPECT_EQ(notices_.back(), AppStrings::of(s("csetup_bank_in_use")));
        // An account in use is a warning, not a failed write, so the notice is orange.
        EXPECT_EQ(kinds_.back(), CompanySetupState::NoticeKind::orange);
        EXPECT_EQ(dialogs_.deleteAsked, asked);
        EXPECT_FALSE(ledger(code.toLatin1().constData()).isEmpty());
        // The voucher tables are emptied so that each refusal rests on the one record its own
        // round inserted.
        db_->execute(
            s("DELETE FROM payment_voucher_master; DELETE FROM contra_voucher_master; "
              "DELETE FROM journal_entries; DELETE FROM journal_master; "
              "DELETE FROM bank_reconciliation_status; "
              "DELETE FROM opening_balance_bank_items"));
    }
}

// ---- look-ups ---------------------------------------------------------------------------

class Lookups : public CompanySetup {
  protected:
    // Both look-ups are process-wide objects, so they are reset before and after each test. They
    // share one server, whose request list therefore counts PIN and IFSC requests together.
    void SetUp() override {
        CompanySetup::SetUp();
        PincodeLookup::resetForTests();
        IfscLookup::resetForTests();
        DeploymentSettings settings;
        settings.pincodeLookupBaseUrl = server_.baseUrl();
        settings.ifscLookupBaseUrl = server_.baseUrl();
        DeploymentSettings::setForTests(settings);
        // Short enough that a hanging answer ends well within the two seconds waitIdle allows.
        PincodeLookup::instance().setTimeout(400ms);
        IfscLookup::instance().setTimeout(400ms);
    }
    void TearDown() override {
        DeploymentSettings::resetForTests();
        PincodeLookup::resetForTests();
        IfscLookup::resetForTests();
        CompanySetup::TearDown();
    }
    // Builds a successful PIN answer with one post office, whose name becomes the area. The texts
    // go into the JSON as they are, so they must not contain quotes.
    static QByteArray office(const char* name, const char* district, const char* state) {
        return QByteArray(R"([{"Status":"Success","PostOffice":[{"Name":")") + name +
               R"(","District":")" + district + R"(","State":")" + state + R"("}]}])";
    }
    // Waits until the server has had at least this many requests and no look-up is running. The
    // number is a total since the server started, not an addition. After 400 turns of 5 ms, about
    // two seconds, it gives up silently and leaves the failure to the checks that follow.
    void waitIdle(CompanySetupState& st, std::size_t requests) {
        for (int i = 0; i < 400 && (server_.requests().size() < requests || st.pincodeLoading() ||
                                    st.ifscLoading() || busy(st));
             ++i)
            QCoro::waitFor(QCoro::sleepFor(5ms));
    }
    // A look-up still waiting for an answer, for whichever text asked.
    static bool busy(const CompanySetupState& st) { return st.lookupsRunning(); }

    FakeHttpServer server_;
};

TEST_F(Lookups, ANewCompanyIsSavedWithItsRowBankChartAndPassword) {
    server_.respondWith(200, R"({"BANK":"State Bank of India","BRANCH":"Mall Road",)"
                             R"("CITY":"Ludhiana"})");
    auto st = open();
    fill(*st);
    st->setPrimaryIfsc(s("SBIN0001234"));
    // The bank details are typed only after the answer is in, because the answer fills the bank's
    // name and branch itself.
    waitIdle(*st, 1);
    // The branch is joined from the answer's BRANCH and CITY.
    ASSERT_EQ(st->_primaryBank.branch, s("Mall Road, Ludhiana"));  // the look-up fills the branch
    st->setPrimaryBankName(s(" State Bank "));
    st->setPrimaryAccountNo(s("001122"));
    st->setPrimaryOpening(s("250"));
    // The side decides the sign: 250 on the credit side is stored as -250.
    st->setPrimaryOpeningSide(s("Cr"));
    save(*st);

    const auto row =
        db_->query(s("SELECT id, name, gstin, pan, tan_no, tds_mode, mobile, email, "
                     "google_account_email, pincode, street, area, district, state, "
                     "msme_reg_no, proprietor_name, father_name, proprietor_address, "
                     "dob, upi_id, bill_terms, financial_year, logo_path, "
                     "is_job_worker, show_bank_details, show_upi_setup, "
                     "show_msme_number FROM companies"));
    ASSERT_EQ(row.size(), 1u);
    const QVariantMap& c = row.front();
    EXPECT_EQ(c.value(s("id")).toString(), kSetupStateCo);
    EXPECT_EQ(c.value(s("name")).toString(), s("SHREE TRADERS"));
    // The street typed as "12 mall road" is stored with capital initials, unlike the name, which
    // is stored wholly in capitals.
    EXPECT_EQ(c.value(s("street")).toString(), s("12 Mall Road"));
    EXPECT_EQ(c.value(s("pan")).toString(), s("ABCPT1234K"));
    // No TAN was entered, so the mode stays null; the birth date was not given either.
    EXPECT_TRUE(c.value(s("tds_mode")).isNull());
    EXPECT_TRUE(c.value(s("dob")).isNull());
    EXPECT_EQ(c.value(s("bill_terms")).toString(), s("1. Goods once sold will not be taken back."));
    EXPECT_EQ(c.value(s("financial_year")).toString(), s("2026"));
    EXPECT_EQ(c.value(s("show_bank_details")).toInt(), 1);
    EXPECT_EQ(c.value(s("show_msme_number")).toInt(), 0);

    // The save also wrote the 33 groups and 92 ledgers of the default chart, but none of them is
    // logged. The bank ledger comes before the company.
    EXPECT_EQ(logRows(),
              QStringList({s("INSERT ledgers/ACC_PRIMARY_BANK"), s("INSERT companies/OVCOMP001")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_groups WHERE company_id = ?", {kSetupStateCo}),
              33);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND account_code <> "
                    "'ACC_PRIMARY_BANK'",
                    {kSetupStateCo}),
              92);
    const QVariantMap bank = ledger("ACC_PRIMARY_BANK");
    EXPECT_EQ(bank.value(s("is_default_bank")).toInt(), 1);
    EXPECT_EQ(bank.value(s("name_en")).toString(), s("State Bank"));
    EXPECT_EQ(bank.value(s("opening_balance")).toDouble(), -250.0);
    EXPECT_EQ(pref("bank_name"), s("State Bank"));
    EXPECT_EQ(pref("account_no"), s("001122"));
    EXPECT_EQ(pref("ifsc_code"), s("SBIN0001234"));
    EXPECT_EQ(pref("branch_address"), s("Mall Road, Ludhiana"));
    EXPECT_EQ(PreferenceStore::instance().getString(s("active_company_id")), kSetupStateCo);
    EXPECT_EQ(dialogs_.securityShown, 1);
    EXPECT_EQ(closed_, 1);

    // Opened again, the opening shows as typed, the drive never linked shows as not linked,
    // and a save updates.
    auto again = open();
    EXPECT_FALSE(again->_linkedEmail);
    // The stored -250 is split again into the figure 250 and the side Cr.
    EXPECT_EQ(again->_primaryBank.openingAmount, s("250"));
    EXPECT_EQ(again->_primaryBank.side, s("Cr"));
    save(*again);
    // The first two rows are those of the first save; the second save adds updates and no insert.
    EXPECT_EQ(logRows().mid(2),
              QStringList({s("UPDATE ledgers/ACC_PRIMARY_BANK"), s("UPDATE companies/OVCOMP001")}));
    // The count stays at one: the security step belongs to a company's first save.
    EXPECT_EQ(dialogs_.securityShown, 1);
    EXPECT_EQ(closed_, 2);
}

TEST_F(Lookups, APinFillsTheAddressMsmePrefixAndJurisdiction) {
    server_.respondWith(200, office("Connaught Place", "New Delhi", "Delhi"));
    auto st = open();
    st->_billTermsController =
        s("1. Goods once sold will not be taken back.\n"
          "2. Subject to LUDHIANA Jurisdiction ONLY.");
    st->setPincode(s("110001"));
    // The loading mark is set as soon as the sixth digit is in, before any answer has come.
    EXPECT_TRUE(st->pincodeLoading());
    waitIdle(*st, 1);
    EXPECT_EQ(server_.requests()[0].path, QByteArray("/pincode/110001"));
    EXPECT_EQ(st->_areaController, s("Connaught Place"));
    EXPECT_EQ(st->_districtController, s("New Delhi"));
    EXPECT_EQ(st->_stateController, s("Delhi"));
    // The prefix uses the state's code from the table the fixture hands in, DL for Delhi.
    EXPECT_EQ(st->_msmeController, s("UDYAM-DL-"));
    // The place in the jurisdiction term changes from LUDHIANA to DELHI; the other term and the
    // numbering stay.
    EXPECT_EQ(st->_billTermsController, s("1. Goods once sold will not be taken back.\n"
                                          "2. Subject to DELHI Jurisdiction ONLY."));
    EXPECT_FALSE(st->pincodeLoading());
}

TEST_F(Lookups, AnotherStatesPinEmptiesTheAddressAndStopsTheSave) {
    server_.respondWith(200, office("Fort", "Mumbai", "Maharashtra"));
    auto st = open();
    fill(*st);
    // State code 07 is Delhi, while the PIN will be answered with Maharashtra.
    st->setGstin(s("07AAACB1234C1Z5"));
    st->_areaController = s("Old");
    st->setPincode(s("400001"));
    waitIdle(*st, 1);
    // The new address is not filled in, and the old one is emptied too, since it no longer belongs
    // to the PIN.
    EXPECT_EQ(st->_areaController, QString());
    EXPECT_EQ(st->_stateController, QString());
    // The mismatch found by the look-up is remembered and stops the save, with both states named
    // in the message.
    save(*st);
    EXPECT_EQ(closed_, 0);
    EXPECT_EQ(
        st->_fieldErrors.value(s("pincode")),
        AppStrings::template_(s("csetup_pin_gstin_state_mismatch_template"),
                              {{s("pinState"), s("Maharashtra")}, {s("gstState"), s("Delhi")}}));
}

TEST_F(Lookups, ASlowAnswerForAnOlderPinIsDropped) {
    server_.setHandler([](const HttpRequest& r) {
        HttpResponse a;
        // The first PIN is answered after 150 ms and the second at once, so the answers arrive in
        // the reverse order.
        if (r.path.endsWith("110001")) {
            a.body = office("Connaught Place", "New Delhi", "Delhi");
            a.delayMs = 150;
        } else {
            a.body = office("Ludhiana City", "Ludhiana", "Punjab");
        }
        return a;
    });
    auto st = open();
    st->setPincode(s("110001"));
    st->setPincode(s("141001"));
    waitIdle(*st, 2);
    // 200 ms outlasts the 150 ms delay, so the old answer has certainly had its chance to
    // overwrite the new one.
    QCoro::waitFor(QCoro::sleepFor(200ms));
    waitIdle(*st, 2);
    EXPECT_EQ(st->_stateController, s("Punjab"));
    EXPECT_EQ(st->_areaController, s("Ludhiana City"));
}

TEST_F(Lookups, FailedAnswersChangeNothingAndBadCodesAskNothing) {
    struct Case {
        int status;
        QByteArray body;
        bool hang;
    };
    // In order: a server error, a body that is not JSON, an empty list, an error status without
    // post offices, and a request that never gets an answer.
    const Case cases[] = {{500, "[]", false},
                          {200, "not json", false},
                          {200, "[]", false},
                          {200, R"([{"Status":"Error","PostOffice":null}])", false},
                          {200, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server_.setHandler([c](const HttpRequest&) {
            HttpResponse a;
            a.status = c.status;
            a.body = c.body;
            a.hang = c.hang;
            return a;
        });
        auto st = open();
        st->_areaController = s("Keep");
        // The server keeps its requests from round to round, so the wait is for one more than
        // there were.
        const std::size_t before = server_.requests().size();
        st->setPincode(s("141001"));
        waitIdle(*st, before + 1);
        EXPECT_FALSE(st->pincodeLoading());  // a hang ends at the time-out
        EXPECT_EQ(st->_areaController, s("Keep"));
    }
    const std::size_t before = server_.requests().size();
    auto st = open();
    // Five digits, a leading zero, and a letter that is dropped and leaves five digits: none is a
    // complete PIN.
    for (const char* pin : {"11000", "011000", "11000a"}) st->setPincode(s(pin));
    // Ten characters, one short of an IFSC's eleven.
    st->setPrimaryIfsc(s("SBIN000123"));
    // Leaves time for a request sent by mistake to arrive before the count is compared.
    QCoro::waitFor(QCoro::sleepFor(50ms));
    EXPECT_EQ(server_.requests().size(), before);
    EXPECT_EQ(st->_pincodeController, s("11000"));  // letters never reach the field
}

TEST_F(Lookups, AnIfscFillsTheBankAndBranch) {
    server_.respondWith(200, R"({"BANK":"State Bank of India","BRANCH":"Mall Road",)"
                             R"("CITY":"Ludhiana"})");
    auto st = open();
    st->setPrimaryIfsc(s("sbin0001234"));
    waitIdle(*st, 1);
    // The code typed in small letters is asked for in capitals.
    EXPECT_EQ(server_.requests()[0].path, QByteArray("/SBIN0001234"));
    EXPECT_EQ(st->_primaryBank.bankName, s("State Bank of India"));
    EXPECT_EQ(st->_primaryBank.branch, s("Mall Road, Ludhiana"));
}

TEST_F(Lookups, AVerifiedTaxpayerWithThePinFilledAsksNothing) {
    GstTaxpayer tp;
    tp.gstin = s("03AAACB1234C1Z5");
    tp.status = s("Active");
    tp.legalName = s("Shree Traders");
    tp.addressLine = s("12 Mall Road");
    tp.pincode = s("141008");
    tp.state = s("Punjab");
    dialogs_.taxpayer = tp;
    auto st = open();
    st->setGstin(tp.gstin);
    // Written directly, so the form has its PIN without a look-up of its own; any request seen
    // would come from the verification.
    st->_pincodeController = s("141001");
    st->_areaController = s("Model Town");
    QCoro::waitFor(st->_verifyGstin());
    QCoro::waitFor(QCoro::sleepFor(50ms));
    EXPECT_TRUE(server_.requests().empty());
    // The taxpayer's 141008 does not replace the PIN already typed. The empty name, in contrast,
    // is filled from the legal name.
    EXPECT_EQ(st->_pincodeController, s("141001"));
    EXPECT_EQ(st->_areaController, s("Model Town"));
    EXPECT_EQ(st->_nameController, s("SHREE TRADERS"));
    EXPECT_EQ(dialogs_.resultShown, 1);
    EXPECT_TRUE(st->gstinVerified() == tp.isActive());
}

}  // namespace

TEST_F(CompanySetup, TheImportTickStartsTheImportAfterTheSecuritySetUpAndBeforeTheSeries) {
    auto st = open();
    // open() only loads the saved values, so the voucher check is run here; without it the tick
    // would have no effect.
    QCoro::waitFor(st->_checkCanImportData());
    ASSERT_TRUE(st->_companyHasNoVouchers);
    fill(*st);
    st->tickImportData(true);
    st->tickAddBillSeries(true);
    save(*st);
    EXPECT_EQ(dialogs_.afterSave, QStringList({s("security"), s("import ") + kSetupStateCo, s("series")}));

    // Unticked, or a company with a voucher (a cancelled one too): no import.
    dialogs_.afterSave.clear();
    st->tickImportData(false);
    save(*st);
    EXPECT_FALSE(dialogs_.afterSave.join(u',').contains(s("import")));
    // Cancelled, but still a voucher: the company counts as one that has been used.
    db_->execute(s("INSERT INTO journal_master (company_id, voucher_no, voucher_date, is_cancelled) "
                   "VALUES (?, 'J1', '2026-05-01', 1)"),
                 {kSetupStateCo});
    // The finding is kept in the state, so it must be worked out again after the insert.
    QCoro::waitFor(st->_checkCanImportData());
    EXPECT_FALSE(st->_companyHasNoVouchers);
    // The tick is tried on purpose; the save must still start no import.
    st->tickImportData(true);
    save(*st);
    EXPECT_FALSE(dialogs_.afterSave.join(u',').contains(s("import")));
}

// A bank opening of twenty nines once read as none: "Company profile saved" with an opening
// of 0. The primary bank's opening and the add dialog's refuse it beside the field and store
// nothing; Devanagari digits count as their figure.
TEST_F(BankAccounts, AnOpeningTooLargeIsRefusedBesideItsFieldAndNothingSaved) {
    const QString tooLarge = s("An amount must stay below Rs. 1,00,00,00,00,000.");
    auto st = open();
    fill(*st);
    st->setPrimaryBankName(s("State Bank"));
    st->setPrimaryOpening(s("99999999999999999999"));
    // The counts are taken before the save, so the checks show that it added nothing.
    const int companies = count("SELECT COUNT(*) FROM companies");
    const int logged = count("SELECT COUNT(*) FROM sync_log");
    save(*st);
    EXPECT_EQ(st->_fieldErrors.value(s("bankOpening")), tooLarge);
    EXPECT_EQ(count("SELECT COUNT(*) FROM companies"), companies);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), logged);

    BankEntryForm extra;
    extra.bankName = s("HDFC Bank");
    extra.openingAmount = s("99999999999999999999");
    // The note under the add dialog's field and the refusal to add are checked apart, because the
    // dialog shows the first and the state enforces the second.
    EXPECT_EQ(CompanySetupState::openingNote(extra.openingAmount), tooLarge);
    EXPECT_FALSE(QCoro::waitFor(st->addExtraBankAccount(extra)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'HDFC Bank'"), 0);

    st->setPrimaryOpening(s("२५०"));
    st->setPrimaryOpeningSide(s("Cr"));
    // The same form saves once the figure is acceptable, and the old error no longer stands beside
    // the field.
    save(*st);
    EXPECT_FALSE(st->_fieldErrors.contains(s("bankOpening")));
    EXPECT_EQ(ledger("ACC_PRIMARY_BANK").value(s("opening_balance")).toDouble(), -250.0);
}

// Over a company database and a preference file of its own, with nothing of the process set
// up: the form is loaded, checked and saved, its TDS mode, Udyam prefix and bank accounts kept,
// all in what it is handed; it asks for its company to be put in force instead of selecting it.
TEST(CompanySetupHanded, SavesTheCompanyAndItsBankIntoWhatItIsHanded) {
    // There is no fixture here, so the clock is fixed and given back by hand.
    Clock::setFixed(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
    // Declared before the state, and so destroyed after it; the same holds for the dialogs, which
    // the state reaches through a pointer.
    OwnCompanySetup company;
    OwnSources& own = *company.sources;
    FakeDialogs dialogs;
    dialogs.tdsChoice = s("MANUAL");
    CompanySetupState st(company.setupSources(), QVariant(kCo), &dialogs);
    int closed = 0;
    st.onClose = [&] { ++closed; };
    QStringList notices;
    st.onNotice = [&](const QString& text, CompanySetupState::NoticeKind) { notices << text; };
    // The full opening is used here, not only the load: it also asks for the company to be
    // selected and starts the voucher check.
    st.open();
    EXPECT_EQ(company.selected, QStringList({kCo}));
    // The check ends on its own time, so it is polled for up to a second.
    for (int i = 0; i < 200 && !st._companyHasNoVouchers; ++i) QCoro::waitFor(QCoro::sleepFor(5ms));
    ASSERT_TRUE(st._companyHasNoVouchers);

    fillSavableSetupForm(st);
    QCoro::waitFor(st.setTan(s("ABCD12345E")));
    EXPECT_EQ(dialogs.tdsAsked, 1);
    st._resolveMsmeAlphaCode(s("Punjab"));
    EXPECT_EQ(st._msmeController, s("UDYAM-PB-"));
    st.setMsme(s("UDYAM-PB-12-1234567"));
    st.setPrimaryBankName(s("Punjab National Bank"));
    st.setPrimaryAccountNo(s("7788"));
    st.setPrimaryOpening(s("1500.50"));
    st.setPrimaryOpeningSide(s("Dr"));
    // Taken before the save, because only the growth shows that the writing went through the
    // handed books.
    const int unitsBefore = own.books.units;
    QCoro::waitFor(st._saveData());
    // When the form stays open, the notices collected so far say why.
    ASSERT_EQ(closed, 1) << notices.join(u'|').toStdString();
    EXPECT_GT(own.books.units, unitsBefore);
    EXPECT_EQ(own.books.lastCompany, kCo);
    const auto rows = company.db->query(
        s("SELECT name, tan_no, tds_mode, msme_reg_no, financial_year FROM companies"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(s("name")).toString(), s("SHREE TRADERS"));
    EXPECT_EQ(rows.front().value(s("tan_no")).toString(), s("ABCD12345E"));
    EXPECT_EQ(rows.front().value(s("tds_mode")).toString(), s("MANUAL"));
    EXPECT_EQ(rows.front().value(s("msme_reg_no")).toString(), s("UDYAM-PB-12-1234567"));
    EXPECT_EQ(rows.front().value(s("financial_year")).toString(), s("2026"));
    EXPECT_EQ(company.db->scalar(s("SELECT COUNT(*) FROM account_groups"))->toInt(), 33);
    const auto bank = company.db->query(
        s("SELECT name_en, bank_account_no, opening_balance, is_default_bank FROM ledgers "
          "WHERE account_code = 'ACC_PRIMARY_BANK'"));
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(bank.front().value(s("name_en")).toString(), s("Punjab National Bank"));
    EXPECT_EQ(bank.front().value(s("bank_account_no")).toString(), s("7788"));
    // Compared in whole paise, 1500.50 being 150050, so that no rounding of a double can disturb
    // it.
    EXPECT_EQ(money::toPaise(bank.front().value(s("opening_balance")).toDouble()), 150050);
    EXPECT_EQ(bank.front().value(s("is_default_bank")).toInt(), 1);
    // Reads the handed preference file and not the process-wide store that the fixture's pref
    // uses.
    const auto ownPref = [&](const char* suffix) {
        return own.prefs.getString(kCo + QLatin1Char('_') + s(suffix)).value_or(s("<absent>"));
    };
    EXPECT_EQ(ownPref("name"), s("SHREE TRADERS"));
    EXPECT_EQ(ownPref("tds_mode"), s("MANUAL"));
    EXPECT_EQ(ownPref("msme"), s("UDYAM-PB-12-1234567"));
    EXPECT_EQ(ownPref("bank_name"), s("Punjab National Bank"));
    EXPECT_EQ(own.prefs.getString(s("active_company_id")), kCo);
    EXPECT_EQ(dialogs.securityShown, 1);

    // A further account made the default moves the letterhead's bank in the same preferences.
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000000));
    BankEntryForm extra;
    extra.bankName = s("HDFC Bank");
    extra.openingAmount = s("10");
    ASSERT_TRUE(QCoro::waitFor(st.addExtraBankAccount(extra)));
    ASSERT_EQ(st._extraBankAccounts.size(), 1u);
    QCoro::waitFor(st._confirmMakeDefault(s("USR_ACC_1700000000000"), s("HDFC Bank")));
    EXPECT_FALSE(st._primaryIsDefault);
    EXPECT_EQ(ownPref("bank_name"), s("HDFC Bank"));
    // Comes after the last write, so that it covers the save, the added account and the change of
    // default together.
    company.expectProcessUntouched();
    resetAppNotifiersForTests();  // the save set the GST and TDS flags from its preferences
    Clock::reset();
}

// The journal voucher on a company file: numbering, the balance rule, the save with its log and
// the refusals, the TDS of a party's bill and its automatic TDS journal, the view, cancel, copy
// and paste, and the screen's keys. What it does as the contra does is dc_voucher_kinds_test's.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/debug_capture.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/contra_voucher_state.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The id is also the front part of the company's preference keys, as in OVCOMP001_journal_prefix,
// and what a save passes to the drive sync, so the tests build their expected keys and sync
// requests from this one constant.
const QString kJournalCo = s("OVCOMP001");

// A debit row with an empty narration; a test that needs a narration on the row builds the DcLine
// itself. The name is left empty unless the test passes one, so a row is normally known by its
// account code alone.
DcLine d(const char* code, double amount, const char* name = "") {
    return DcLine{s("D"), s(code), s(name), amount, QString()};
}
// The credit counterpart of d(), differing in the side letter "C". A balanced journal needs the
// amounts of its d() rows and its c() rows to add up to the same figure.
DcLine c(const char* code, double amount, const char* name = "") {
    return DcLine{s("C"), s(code), s(name), amount, QString()};
}

// Answers "switch" to the year question a moment after it is asked, as a person would.
class SlowYearAnswer : public RecordingVoucherDialogs {
  public:
    // The question is recorded first and answered afterwards, so a test can count how often it was
    // put even while an answer is pending. The result true stands for switching to the other year,
    // which lets the waiting save go on.
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override {
        asked << s("fy:") + dateFy + QLatin1Char('/') + activeFy;
        // The sleep suspends this coroutine and hands control back to the caller of the save. With
        // an immediate answer nothing would hold the first save open, and the second one could not
        // overlap it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return true;
    }
};

// Each test drives real JournalVoucherScreen objects on a navigator stack over a real SQLite
// company file. The dialogs, the drive sync and the clock are replaced, so a test reads outcomes
// from the recorded messages, the sync log and the tables.
class Journal : public ::testing::Test {
  protected:
    void SetUp() override {
        // 20 June 2025 is the date a new journal proposes, and it lies in the financial year
        // 2025-26. The year tests rely on that: 1 December 2024 falls in the year before, 1 April
        // 2026 in the year after.
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        // The TDS sections and rates come from this table, so it must be in the test's data folder
        // before a screen asks for them. A failed ASSERT here skips the test's body, while
        // TearDown still runs.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    s("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(s("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kJournalCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kJournalCo);
        books_->ledger(s("DELTA"), s("Shri Delta Traders"), s("GRP_SUNDRY_CREDITORS"));
        // The PAN decides the rate: with a well-formed one a professional's bill is taxed at 10%,
        // without one at 20%. OMEGA gets none here, and NONAME has a PAN but a blank name, which
        // is the case for the TDS voucher's number.
        setPan("DELTA", "ABCDE1234F");
        books_->ledger(s("OMEGA"), s("Omega Works"), s("GRP_SUNDRY_CREDITORS"));
        books_->ledger(s("NONAME"), s(""), s("GRP_SUNDRY_CREDITORS"));
        setPan("NONAME", "ABCDE1234F");
        // Both switches have to be on for the automatic TDS. A test that wants a plain journal to
        // a party turns the dynamic one off, which is the manual mode without notice or TDS
        // journal.
        isTdsApplicableNotifier().setValue(true);
        isTdsDynamicNotifier().setValue(true);
        // The copy slot is static and outlives a screen, so a voucher copied by an earlier test
        // would otherwise be there to paste. TearDown empties it again for the same reason.
        VoucherHotkeys::copied().reset();
        // An empty page lies at the bottom of the stack. popToFirst() returns to it, and a depth
        // of 1 means that the journal above it has closed.
        nav_.push(new QWidget());
        nav_.resize(1100, 900);
        // isVisible() is true only if the ancestors are shown as well, so the checks on labels and
        // boxes need the stack itself on screen.
        nav_.show();
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT stopped SetUp before db_ was set, hence the test for
        // null. The log is checked first, while the database is still held.
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        VoucherHotkeys::copied().reset();
        // The screens are popped and their pending events handled before db_ is let go, so that
        // nothing still queued for a screen runs after the fixture has given up its database.
        nav_.popToFirst();
        settle();
        db_.reset();
        resetAppNotifiersForTests();
        TdsMasterService::resetForTests();
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // Writes straight into the ledger row, past the account screen and whatever it checks. That is
    // how a malformed PAN such as "BAD" gets into the books.
    void setPan(const char* code, const char* pan) {
        db_->execute(s("UPDATE ledgers SET pan_no = ? WHERE company_id = ? AND account_code = ?"),
                     {s(pan), kJournalCo, s(code)});
    }
    // Handling one event can post another, so a single round may stop halfway through a chain.
    // Work that waits on a timer is not waited for here; a test awaits the task itself for that.
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Without an id the screen opens to add a journal, with one to view it. The messages are
    // cleared first, so what a test reads afterwards belongs to this screen. closed_ takes over
    // the new screen's task, which yields the value the screen is popped with.
    JournalVoucherScreen* open(std::optional<int> id = std::nullopt) {
        dialogs_->messages.clear();
        auto* screen = new JournalVoucherScreen(test::processSources(), kJournalCo,
                                                id ? s("view") : s("add"), id, nullptr, dialogs_);
        closed_ = nav_.pushAndWait(screen);
        settle();
        return screen;
    }
    // A new journal with `lines`, saved; the messages it showed.
    QStringList saveBill(std::vector<DcLine> lines, const char* billNo = "") {
        // The lines and the bill number are put into the state as the widgets would report them,
        // and the save is awaited to its end. Since open() has cleared the messages, the returned
        // list holds just those of this journal, refusals included.
        JournalVoucherScreen* j = open();
        j->state()._onGridChanged(lines);
        j->state()._partyBillNoController = s(billNo);
        QCoro::waitFor(j->state()._save());
        settle();
        return dialogs_->messages;
    }
    // The scalar is dereferenced without a check, so the query must yield a row. A COUNT does so
    // even over an empty table.
    int count(const char* sql) { return db_->scalar(s(sql))->toInt(); }
    std::vector<QVariantMap> rows(const char* sql, QVariantList args = {}) {
        return db_->query(s(sql), args);
    }

    // Members are destroyed in reverse order of declaration, so the environment with its files
    // outlives the database handle, the books and the screens declared below it.
    DbTestEnv env_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    // Shared with each screen that open() makes. It keeps the messages as "red:..." or "green:..."
    // and the questions in `asked`, and a test sets its answers beforehand, as with userConfirmed.
    std::shared_ptr<RecordingVoucherDialogs> dialogs_ = std::make_shared<RecordingVoucherDialogs>();
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
    // Yields true after a save or a cancel. It is moved into waitFor, so it can be awaited once
    // for each opened screen.
    QCoro::Task<QVariant> closed_;
};

}  // namespace

TEST_F(Journal, NumberProposedFromThePreferencesAndAdvancedAfterASave) {
    // An absent optional stands for a preference never stored, which is not the same as a stored
    // false or an empty prefix.
    struct Case {
        std::optional<bool> generated;
        std::optional<QString> prefix;
        std::optional<qint64> next;
        const char* journal;
        const char* contra;
    };
    // An absent flag counts as generated. A generated number ignores the prefix and is padded to
    // three digits, so 7 gives 007 while 1001 stays as it is. With the flag off there is no
    // padding, a missing prefix falls back to JV- or CON-, and a stored empty one gives the bare
    // 7.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "OV/Journal Voucher/1001", "OV/Contra/1001"},
        {true, s("JRN/"), 7, "OV/Journal Voucher/007", "OV/Contra/007"},
        {false, std::nullopt, 1001, "JV-1001", "CON-1001"},
        {false, s(""), 7, "7", "7"},
        {false, s("JRN/"), 1001, "JRN/1001", "JRN/1001"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.journal);
        EXPECT_EQ(JournalVoucherScreenState::proposedNumber(k.generated, k.prefix, k.next),
                  s(k.journal));
        EXPECT_EQ(ContraVoucherScreenState::proposedNumber(k.generated, k.prefix, k.next),
                  s(k.contra));
    }
    // Read under the company's keys; after a save the next one, whatever the generation flag.
    PreferenceStore& prefs = PreferenceStore::instance();
    prefs.setBool(kJournalCo + s("_journal_app_generated"), false);
    prefs.setString(kJournalCo + s("_journal_prefix"), s("JRN/"));
    EXPECT_EQ(open()->voucherNoField()->text(), s("JRN/1001"));
    // No starting number is stored yet, so this journal takes 1001 and the save leaves 1002
    // behind. The screen opened just before was not saved and used up nothing.
    saveBill({d("ACC_LEGAL_PROFESSIONAL", 10), c("ACC_CASH", 10)});
    EXPECT_EQ(prefs.getInt(kJournalCo + s("_journal_starting_number")), 1002);
    // Without the flag the number is a generated one again, but the counter is the same: 1002 goes
    // on from the journal saved under JRN/.
    prefs.remove(kJournalCo + s("_journal_app_generated"));
    EXPECT_EQ(open()->voucherNoField()->text(), s("OV/Journal Voucher/1002"));
}

TEST_F(Journal, TotalsBoxAndSaveFollowTheBalance) {
    JournalVoucherScreen* j = open();
    // Asks the shared key table directly, without a key press. As it has no save on F2, the
    // presses below test what the screen itself binds while the journal is balanced.
    const auto f2Saves = [&] {
        return VoucherHotkeys::keyFor(Qt::Key_F2, Qt::NoModifier, {}, true, false).has_value();
    };
    EXPECT_FALSE(f2Saves()) << "the table binds no save of its own";
    EXPECT_EQ(j->totalDebitLabel()->text(), s("Total Debit: ₹0.00"));
    EXPECT_TRUE(j->differenceLabel()->isVisible());
    // An empty journal has equal totals, yet it counts as unbalanced: the difference reads 0.00
    // and saving stays off until there are amounts.
    EXPECT_EQ(j->differenceLabel()->text(), s("Difference: ₹0.00 — Dr and Cr must be equal."));
    EXPECT_TRUE(j->totalsBox()->styleSheet().contains(s("#FFF3E0"), Qt::CaseInsensitive))
        << "orange";
    EXPECT_FALSE(j->actionButton()->isEnabled());

    QTest::keyClick(j->hotkeys(), Qt::Key_F2);
    settle();
    EXPECT_TRUE(dialogs_->messages.isEmpty()) << "F2 is unbound while not balanced";

    // One paisa apart is the smallest difference there can be, and it must still block the save.
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 100), c("ACC_CASH", 99.99)});
    EXPECT_EQ(j->differenceLabel()->text(), s("Difference: ₹0.01 — Dr and Cr must be equal."));
    EXPECT_FALSE(j->actionButton()->isEnabled());
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 100), c("ACC_CASH", 100)});
    EXPECT_FALSE(j->differenceLabel()->isVisible());
    EXPECT_TRUE(j->totalsBox()->styleSheet().contains(s("#E8F5E9"), Qt::CaseInsensitive))
        << "green";
    EXPECT_EQ(j->totalCreditLabel()->text(), s("Total Credit: ₹100.00"));
    EXPECT_TRUE(j->actionButton()->isEnabled());

    QTest::keyClick(j->hotkeys(), Qt::Key_F2);
    settle();
    // The whole list is compared, so the earlier F2 on the unbalanced journal must have left
    // nothing behind, not even a refusal.
    EXPECT_EQ(dialogs_->messages, QStringList{s("green:Journal voucher saved.")});
    EXPECT_EQ(QCoro::waitFor(std::move(closed_)), QVariant(true));
}

TEST_F(Journal, SaveWritesMasterEntriesAndLogUnderOneBatch) {
    // In the manual mode crediting DELTA adds no TDS journal, so the counts below are those of a
    // single voucher.
    isTdsDynamicNotifier().setValue(false);
    JournalVoucherScreen* j = open();
    j->state()._onGridChanged(
        {DcLine{s("D"), s("ACC_LEGAL_PROFESSIONAL"), s("Legal"), 100.5, s("fees")},
         c("DELTA", 60.5), c("ACC_CASH", 40)});
    // The spaces around the narration and the bill number are there to be trimmed: the stored
    // values are "March fees" and "B-1".
    j->state()._narrationController = s("  March fees  ");
    j->state()._partyBillNoController = s(" B-1 ");
    QCoro::waitFor(j->state()._save());
    settle();
    const auto master = rows("SELECT * FROM journal_master");
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master[0].value(s("voucher_no")), s("OV/Journal Voucher/1001"));
    EXPECT_EQ(master[0].value(s("voucher_date")), s("2025-06-20"));
    EXPECT_EQ(master[0].value(s("narration")), s("March fees"));
    EXPECT_EQ(master[0].value(s("party_bill_no")), s("B-1")) << "one party credited";
    const auto entries = rows(
        "SELECT account_code, entry_type, amount, narration FROM "
        "journal_entries ORDER BY id");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value(s("account_code")), s("ACC_LEGAL_PROFESSIONAL"));
    EXPECT_EQ(entries[0].value(s("entry_type")), s("DEBIT"));
    EXPECT_DOUBLE_EQ(entries[0].value(s("amount")).toDouble(), 100.5);
    EXPECT_EQ(entries[0].value(s("narration")), s("fees"));
    EXPECT_EQ(entries[2].value(s("entry_type")), s("CREDIT"));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), 1);
    // One log row for the master and one for each of the three entries makes four. The single
    // batch id lets them be handled together as one save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), 4);
    // The sync is asked for once per save, not once per stored row.
    EXPECT_EQ(sync_.requests, QStringList{kJournalCo});

    // Two parties credited: the bill number is not written.
    saveBill({d("ACC_LEGAL_PROFESSIONAL", 20), c("DELTA", 10), c("OMEGA", 10)}, "B-2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE party_bill_no IS NULL"), 1);
}

TEST_F(Journal, ASaveAskedForWhileOneIsUnderWayLeavesThatOneWhole) {
    // The first save waits on the year question; the second is asked for meanwhile.
    books_->year(2025, true);
    // This test has its own dialogs in place of dialogs_, because the answer must come late enough
    // for a second save to be asked for in between.
    const auto dialogs = std::make_shared<SlowYearAnswer>();
    auto* j = new JournalVoucherScreen(test::processSources(), kJournalCo, s("add"), std::nullopt,
                                       nullptr, dialogs);
    closed_ = nav_.pushAndWait(j);
    settle();
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 20), c("DELTA", 20)});
    // The books' active year is 2025-26, and 1 December 2024 belongs to 2024-25, so the save has
    // to ask before it may go on.
    j->state().setVoucherDate(QDate(2024, 12, 1));
    // The coroutine runs as far as the year question and returns unfinished. The check of _saving
    // that follows proves that the overlap exists; without it the test could pass with two saves
    // run one after the other.
    QCoro::Task<> first = j->state()._save();
    ASSERT_TRUE(j->state()._saving);
    // The second call has to end without asking or storing anything. The first is awaited after it
    // and stores its journal as if nothing had happened.
    QCoro::waitFor(j->state()._save());
    QCoro::waitFor(std::move(first));
    settle();
    EXPECT_EQ(dialogs->asked.count(s("fy:2024-25/2025-26")), 1) << "asked once";
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_date = '2024-12-01'"), 1);
    // Two entries are the debit and the credit of one journal; a second save going through would
    // have made four.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 2);
}

// Both cases of the table balance, 100 against 100 and 12.345 against 12.345, so it is the check
// of the single lines that refuses them and not the balance rule.
TEST_F(Journal, RefusalsStoreNothing) {
    struct Case {
        const char* name;
        std::vector<DcLine> lines;
        const char* number;
        const char* message;
    };
    const Case cases[] = {
        {"a row without amount",
         {d("ACC_LEGAL_PROFESSIONAL", 100), d("ACC_OFFICE_RENT", 0), c("ACC_CASH", 100)},
         "J1",
         "red:Please enter a valid amount in every line."},
        // Once stored as 12.35 on both sides while the cells showed 12.345.
        {"a figure with three decimals",
         {d("ACC_LEGAL_PROFESSIONAL", 12.345), c("ACC_CASH", 12.345)},
         "J1",
         "red:An amount has at most two decimals."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JournalVoucherScreen* j = open();
        j->state()._onGridChanged(k.lines);
        j->state()._voucherNoController = s(k.number);
        QCoro::waitFor(j->state()._save());
        ASSERT_EQ(dialogs_->messages.size(), 1);
        EXPECT_TRUE(dialogs_->messages[0].startsWith(s(k.message)))
            << dialogs_->messages[0].toStdString();
        // A refusal must also clear the flag. If it stayed set, the screen would treat the next
        // attempt as a save already under way.
        EXPECT_FALSE(j->state()._saving);
        EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries"), 0);
        nav_.popToFirst();
        settle();
    }

    // A date in another year: "Change Date" leaves the screen open, ready to save again.
    books_->year(2025, true);
    JournalVoucherScreen* j = open();
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 100), c("ACC_CASH", 100)});
    j->state().setVoucherDate(QDate(2024, 12, 1));
    // These dialogs do not agree to switch the year, so the save ends after the question. The
    // screen has to stay on top with its button enabled, for the user to correct the date.
    QCoro::waitFor(j->state()._save());
    settle();
    EXPECT_EQ(dialogs_->asked, QStringList{s("fy:2024-25/2025-26")});
    EXPECT_EQ(nav_.top(), j);
    EXPECT_TRUE(j->actionButton()->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 0);
}

TEST_F(Journal, TheNumberThatCannotAdvanceNeverFailsAStoredJournal) {
    // The preference file refuses every write from now on.
    const QString file = PreferenceStore::instance().filePath();
    {
        // A connection of its own, closed at the end of the block before the save starts. Two
        // triggers are needed because a value may be written by an insert or by an update, and
        // each must fail.
        SqliteDatabase prefs(file);
        prefs.execute(
            s("CREATE TRIGGER no_write BEFORE INSERT ON preferences "
              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        prefs.execute(
            s("CREATE TRIGGER no_update BEFORE UPDATE ON preferences "
              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    // Capturing starts before the save, since the failed advance is reported in the debug output
    // alone; the user still sees the green message.
    DebugCapture debug;
    const QStringList shown = saveBill({d("ACC_LEGAL_PROFESSIONAL", 10), c("ACC_CASH", 10)});
    EXPECT_EQ(shown, QStringList{s("green:Journal voucher saved.")});
    EXPECT_TRUE(debug.contains(s("Error advancing journal number: ")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 1);
    EXPECT_EQ(nav_.depth(), 1) << "closed";
}

// Three bills of one party in one year. 40000 stays below the limit of 50000; 20000 more makes
// 60000 and crosses it, so 10% is due on the whole 60000; after that a bill of 5000 is taxed on
// its own amount.
TEST_F(Journal, PartyBillsCarryTheirTdsAndItsJournal) {
    // Bill 1: below the year's limit.
    JournalVoucherScreen* j = open();
    j->state()._onGridChanged(
        {d("ACC_LEGAL_PROFESSIONAL", 40000), c("DELTA", 40000, "Shri Delta Traders")});
    // The key joins the party's code and the year the financial year starts in. A change of either
    // one means that other earlier bills count towards the limit.
    EXPECT_EQ(j->state()._tdsHistoryKey, s("DELTA|2025"));
    ASSERT_TRUE(j->tdsBanner()->isVisible());
    auto banner = j->state()._buildTdsBanner();
    EXPECT_EQ(banner->title, s("TDS threshold not crossed yet"));
    EXPECT_EQ(banner->lines, QStringList{s("1027 194J(b) Fees for professional services: total "
                                           "₹40000.00 of limit ₹50000.00 — no TDS yet")});
    EXPECT_EQ(j->partyBillLabel()->text(),
              s("Party Bill No (optional — makes this a bill-wise reference)"));
    // Awaiting the save matters here: bill 2 counts this journal's 40000 among the earlier bills,
    // so it must be stored before the next screen opens.
    QCoro::waitFor(j->state()._save());
    settle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 1) << "no TDS journal";

    // Bill 2 crosses it: without a bill number the save stops.
    j = open();
    j->state()._onGridChanged(
        {d("ACC_LEGAL_PROFESSIONAL", 20000), c("DELTA", 20000, "Shri Delta Traders")});
    banner = j->state()._buildTdsBanner();
    EXPECT_EQ(banner->title, s("On save, a separate TDS voucher will be created automatically:"));
    EXPECT_EQ(banner->lines,
              QStringList{s("1027 194J(b) Fees for professional services @ 10% on ₹60000.00 = "
                            "₹6000.00\n(this bill ₹20000.00 + earlier bills ₹40000.00 — limit "
                            "crossed)")});
    EXPECT_EQ(j->partyBillLabel()->text(), s("Party Bill No * (required for TDS)"));
    QCoro::waitFor(j->state()._save());
    EXPECT_EQ(dialogs_->messages,
              QStringList{s("red:Enter Party Bill No — TDS is being deducted on this bill")});
    // The same screen goes on after the refusal; with the bill number filled in, the next save
    // stores the bill and its TDS journal.
    j->state()._partyBillNoController = s("INV-88");
    QCoro::waitFor(j->state()._save());
    settle();
    const auto tds = rows("SELECT * FROM journal_master WHERE tds_against_journal_id IS NOT NULL");
    ASSERT_EQ(tds.size(), 1u);
    EXPECT_EQ(tds[0].value(s("voucher_no")), s("TDS/DELTA/INV-88"));
    EXPECT_EQ(tds[0].value(s("narration")), s("TDS against bill INV-88 (OV/Journal Voucher/1002)"));
    const qint64 bill2 = db_->scalar(s("SELECT id FROM journal_master WHERE voucher_no = "
                                       "'OV/Journal Voucher/1002'"))
                             ->toLongLong();
    // The link goes from the TDS journal to the bill, by the bill's row id. Cancelling a bill
    // finds its TDS journal through this column.
    EXPECT_EQ(tds[0].value(s("tds_against_journal_id")).toLongLong(), bill2);
    const auto lines = rows(
        "SELECT account_code, entry_type, amount, tds_section_code, "
        "tds_base_amount, tds_party_code, narration FROM journal_entries "
        "WHERE journal_id = ? ORDER BY id",
        {tds[0].value(s("id"))});
    // The party is debited the 6000 withheld, and the TDS account is credited with it. Section,
    // base and party stand on the credit line, and the base is the 60000 of both bills, not the
    // 20000 of this one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value(s("account_code")), s("DELTA"));
    EXPECT_EQ(lines[0].value(s("entry_type")), s("DEBIT"));
    EXPECT_DOUBLE_EQ(lines[0].value(s("amount")).toDouble(), 6000);
    EXPECT_EQ(lines[1].value(s("account_code")), s("ACC_TDS_PROF_TECH_FEES"));
    EXPECT_EQ(lines[1].value(s("tds_section_code")), s("1027"));
    EXPECT_DOUBLE_EQ(lines[1].value(s("tds_base_amount")).toDouble(), 60000);
    EXPECT_EQ(lines[1].value(s("tds_party_code")), s("DELTA"));
    EXPECT_TRUE(lines[1].value(s("narration")).isNull());

    // Bill 3 under the same number: its own base only, the number made unique.
    saveBill({d("ACC_LEGAL_PROFESSIONAL", 5000), c("DELTA", 5000, "Shri Delta Traders")}, "INV-88");
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_no = 'TDS/DELTA/INV-88-2'"),
              1);
    // Newest first, and scalar() takes the first row, so this is bill 3's deduction: 10% of 5000
    // is 500. The earlier 60000 were taxed with bill 2 and must not be taxed again.
    EXPECT_DOUBLE_EQ(db_->scalar(s("SELECT amount FROM journal_entries WHERE entry_type = "
                                   "'CREDIT' AND tds_section_code = '1027' ORDER BY id DESC"))
                         ->toDouble(),
                     500);
}

TEST_F(Journal, TdsNoticeCases) {
    struct Case {
        const char* name;
        std::vector<DcLine> lines;
        const char* line;  // the notice's one line; empty: no notice at all
    };
    // "BAD" does not have the form of a PAN, so OMEGA is taxed at the higher rate, as a party
    // without any PAN would be.
    setPan("OMEGA", "BAD");
    // 20% of 60000 is 12000. 10% of 55555.55 is 5555.555, which becomes the whole rupee 5556. With
    // two parties credited, or with the 6000 already entered in a TDS account, there must be no
    // automatic deduction at all.
    const Case cases[] = {
        {"no valid PAN",
         {d("ACC_LEGAL_PROFESSIONAL", 60000), c("OMEGA", 60000)},
         "1027 194J(b) Fees for professional services @ 20% on ₹60000.00 = ₹12000.00 (no valid "
         "PAN, higher rate)"},
        {"rent of a month, rounded up",
         {d("ACC_OFFICE_RENT", 55555.55), c("DELTA", 55555.55)},
         "1009 194-I(b) Rent of land or building or furniture @ 10% on ₹55555.55 = ₹5556.00"},
        {"two parties credited",
         {d("ACC_LEGAL_PROFESSIONAL", 60000), c("DELTA", 30000), c("OMEGA", 30000)},
         ""},
        {"TDS entered by hand",
         {d("ACC_LEGAL_PROFESSIONAL", 60000), c("DELTA", 54000), c("ACC_TDS_PROF_TECH_FEES", 6000)},
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JournalVoucherScreen* j = open();
        j->state()._onGridChanged(k.lines);
        const auto banner = j->state()._buildTdsBanner();
        // Dereferencing the text gives its first character, which is zero for an empty one, so an
        // empty expectation demands a hidden notice.
        EXPECT_EQ(j->tdsBanner()->isVisible(), *k.line != 0);
        if (*k.line) {
            ASSERT_TRUE(banner);
            EXPECT_EQ(banner->lines, QStringList{s(k.line)});
        } else {
            EXPECT_FALSE(banner);
        }
        nav_.popToFirst();
        settle();
    }

    // The manual mode: no notice, no TDS journal.
    isTdsDynamicNotifier().setValue(false);
    // The same figures with the automatic mode on would be taxed and would need a bill number.
    // Here the journal is saved without one and stays alone in the table.
    saveBill({d("ACC_LEGAL_PROFESSIONAL", 60000), c("DELTA", 60000)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 1);
    isTdsDynamicNotifier().setValue(true);

    // A nameless party; and a year's change loads the next year's history.
    saveBill({d("ACC_LEGAL_PROFESSIONAL", 60000), c("NONAME", 60000)}, "X1");
    // With a blank name the middle part of the number becomes PARTY; the account code NONAME is
    // not used in its place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_no = 'TDS/PARTY/X1'"), 1);
    JournalVoucherScreen* j = open();
    // 31 March 2026 is the last day of 2025-26 and 1 April the first of 2026-27. The second date
    // change alone must renew the key, without another report from the grid.
    j->state().setVoucherDate(QDate(2026, 3, 31));
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 100), c("DELTA", 100)});
    EXPECT_EQ(j->state()._tdsHistoryKey, s("DELTA|2025"));
    j->state().setVoucherDate(QDate(2026, 4, 1));
    EXPECT_EQ(j->state()._tdsHistoryKey, s("DELTA|2026"));

    // A section without a limit at a rate of 0 reads as a taxed line.
    for (TdsSection& section : j->state()._tdsSections)
        if (section.code == s("1022")) section.rate = 0.0;
    // Interest falls under the section whose rate was just set to 0. The line must still read as a
    // deduction of 0.00 on 1000 and not as a limit that has yet to be crossed.
    j->state()._onGridChanged({d("ACC_INTEREST_PAID", 1000), c("DELTA", 1000)});
    const auto banner = j->state()._buildTdsBanner();
    ASSERT_TRUE(banner);
    ASSERT_EQ(banner->lines.size(), 1);
    EXPECT_TRUE(banner->lines[0].endsWith(s(" @ 0% on ₹1000.00 = ₹0.00")))
        << banner->lines[0].toStdString();

    // The history cannot be read at the save: the journal is not stored without its TDS.
    db_->execute(s("ALTER TABLE journal_entries RENAME TO journal_entries_away"));
    j->state()._onGridChanged({d("ACC_LEGAL_PROFESSIONAL", 60000), c("OMEGA", 60000)});
    j->state()._partyBillNoController = s("Z1");
    // Cleared after the lines are set, so the single message counted below can come from the save
    // alone.
    dialogs_->messages.clear();
    QCoro::waitFor(j->state()._save());
    db_->execute(s("ALTER TABLE journal_entries_away RENAME TO journal_entries"));
    ASSERT_EQ(dialogs_->messages.size(), 1);
    EXPECT_TRUE(dialogs_->messages[0].startsWith(s("red:Something went wrong while saving: ")));
    // One journal from the manual mode, and NONAME's bill with its TDS journal, make three. The
    // failed save has added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 3);
}

// The bill's credit goes to a code that has no ledger, and a TDS journal is linked to it, so this
// one voucher serves the missing name, the copy and the cancel of both journals.
TEST_F(Journal, ViewCancelCopyAndPaste) {
    const qint64 bill = books_->journal(
        {.no = s("J1"),
         .date = s("2025-05-02"),
         .narration = s("rent"),
         .lines = {{s("ACC_OFFICE_RENT"), s("DEBIT"), 500}, {s("GONE"), s("CREDIT"), 500}},
         .partyBillNo = s("R-5")});
    const qint64 tds =
        books_->journal({.no = s("TDS/X/R-5"), .date = s("2025-05-02"), .tdsAgainstJournal = bill});
    // Another company in the same database file. Its journal's id exists in the table, so the
    // screen must look at the company as well and not at the id alone.
    Books other(*db_, s("OTHER"), false);
    const qint64 foreign = other.journal({.no = s("J9"), .date = s("2025-05-02")});
    {
        JournalVoucherScreen* j = open(int(foreign));
        EXPECT_EQ(dialogs_->messages, QStringList{s("red:Voucher not found.")});
        EXPECT_FALSE(j->actionButton()->isEnabled()) << "nothing to cancel";
    }

    // From here on j is the company's own bill; the screen of the foreign voucher still lies below
    // it on the stack.
    JournalVoucherScreen* j = open(int(bill));
    EXPECT_EQ(j->appBar()->title(), s("Journal Voucher (View)"));
    ASSERT_NE(j->grid(), nullptr);
    EXPECT_EQ(j->grid()->state().row(1).code(), s("GONE"));
    EXPECT_EQ(j->state()._gridLines[1].accountName, QString()) << "no ledger, no name";
    EXPECT_TRUE(j->partyBillBox()->isVisible());

    QTest::keyClick(j->hotkeys(), Qt::Key_F12);
    settle();
    ASSERT_TRUE(VoucherHotkeys::copied());
    EXPECT_EQ(VoucherHotkeys::copied()->dcLines.size(), 2u);

    // The answer to the confirmation is set before the click. For a viewed journal the action
    // button cancels it rather than saving.
    dialogs_->userConfirmed = true;
    j->actionButton()->click();
    settle();
    EXPECT_EQ(QCoro::waitFor(std::move(closed_)), QVariant(true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE is_cancelled = 1"), 2)
        << "with its TDS journal " << tds;

    // Pasted into a new journal: lines and narration, not the number or the date.
    JournalVoucherScreen* fresh = open();
    QTest::keyClick(fresh->hotkeys(), Qt::Key_F12, Qt::AltModifier);
    settle();
    // The counter still stands at 1001, because the journals were written into the tables directly
    // and not through a screen's save. The date is today's, not the copied 2 May.
    EXPECT_EQ(fresh->voucherNoField()->text(), s("OV/Journal Voucher/1001"));
    EXPECT_EQ(fresh->dateButton()->text(), s("20-06-2025"));
    EXPECT_EQ(fresh->narrationField()->toPlainText(), s("rent"));
    EXPECT_EQ(fresh->grid()->state().row(0).code(), s("ACC_OFFICE_RENT"));
    EXPECT_EQ(fresh->state()._lines.size(), 2u);
}

TEST_F(Journal, KeysOfANewAndASavedJournal) {
    JournalVoucherScreen* j = open();
    // F3, Alt+F1 and Ctrl+F1 add an account for the active row.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> adds[] = {{Qt::Key_F3, Qt::NoModifier},
                                                              {Qt::Key_F1, Qt::AltModifier},
                                                              {Qt::Key_F1, Qt::ControlModifier}};
    // Each key is tried from the journal itself, and the account screen it opened is popped again
    // so that the next key reaches the journal's hotkeys.
    for (const auto& [key, mods] : adds) {
        QTest::keyClick(j->hotkeys(), key, mods);
        settle();
        EXPECT_NE(dynamic_cast<AddAccountScreen*>(nav_.top()), nullptr);
        nav_.pop();
        settle();
    }
    // Inside the grid its own keys act on the screen's lines: F7 repeats, F9 deletes, Alt+M
    // modifies the row's account.
    using Cell = DesktopDcGridState::Cell;
    const std::vector<DcLine> two{d("ACC_OFFICE_RENT", 50, "Office Rent"),
                                  c("ACC_CASH", 50, "Cash")};
    // replaceLines fills the grid and _onGridChanged the screen's state. Both are set to the same
    // two lines, since the keys below act in the grid while the counts are read from the state.
    j->grid()->replaceLines(two);
    j->state()._onGridChanged(two);
    j->grid()->cell(2, Cell::account)->setFocus();
    // Row 2 is the blank one after the two lines. F7 fills it by repeating a line, making three,
    // and F9 on the same row brings the count back to two.
    QTest::keyClick(j->grid()->cell(2, Cell::account), Qt::Key_F7);
    settle();
    EXPECT_EQ(j->state()._lines.size(), 3u);
    QTest::keyClick(j->grid()->cell(2, Cell::account), Qt::Key_F9);
    settle();
    EXPECT_EQ(j->state()._lines.size(), 2u);
    j->grid()->cell(0, Cell::amount)->setFocus();
    // Pressed in the amount cell, to show that the account meant is that of the row, whichever of
    // its cells has the focus.
    QTest::keyClick(j->grid()->cell(0, Cell::amount), Qt::Key_M, Qt::AltModifier);
    settle();
    auto* modify = dynamic_cast<AddAccountScreen*>(nav_.top());
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(modify->accountCode(), s("ACC_OFFICE_RENT"));
    nav_.pop();
    settle();
    j->grid()->replaceLines({});
    j->state()._onGridChanged({});

    // A saved journal takes no paste and no save, and its grid takes no keys.
    const qint64 id = books_->journal(
        {.no = s("J1"),
         .date = s("2025-05-02"),
         .lines = {{s("ACC_OFFICE_RENT"), s("DEBIT"), 5}, {s("ACC_CASH"), s("CREDIT"), 5}}});
    // The copy is of the journal's own type and has two good lines, so what keeps it out is the
    // view mode and not the kind of voucher.
    VoucherHotkeys::copied() = VoucherCopy{.voucherType = s("JOURNAL"),
                                           .dcLines = {d("ACC_CASH", 1), c("ACC_OFFICE_RENT", 1)}};
    JournalVoucherScreen* v = open(int(id));
    QTest::keyClick(v->hotkeys(), Qt::Key_F12, Qt::AltModifier);
    QTest::keyClick(v->hotkeys(), Qt::Key_F3);
    QTest::keyClick(v->hotkeys(), Qt::Key_F2);
    settle();
    EXPECT_EQ(nav_.top(), v);
    // The copied voucher begins with ACC_CASH, so ACC_OFFICE_RENT in the first row shows that the
    // paste did not take place.
    EXPECT_EQ(v->grid()->state().row(0).code(), s("ACC_OFFICE_RENT"));
    EXPECT_TRUE(dialogs_->messages.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 1);
}

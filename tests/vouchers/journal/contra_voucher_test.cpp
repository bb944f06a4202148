// The contra voucher on a company file: the checks of a save in their order, the stored row, the
// view with its instrument types, the empty company, the keys; and pictures of both screens, in
// English and Hindi, for review. What it does as the journal does is dc_voucher_kinds_test's.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include "fakes/app_theme_scope.h"
#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/contra_voucher_screen.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kContraCo = s("OVCOMP001");

// The code doubles as the ledger name, and the last field, the line's narration, stays empty.
DcLine contraDebit(const char* code, double amount) {
    return DcLine{s("D"), s(code), s(code), amount, QString()};
}
DcLine contraCredit(const char* code, double amount) {
    return DcLine{s("C"), s(code), s(code), amount, QString()};
}

// Runs real contra screens in a visible navigator over a test database, with dialogs that record
// their messages instead of showing them.
class Contra : public ::testing::Test {
  protected:
    void SetUp() override {
        // New vouchers take their date from this clock, so a saved row can be compared with
        // 2025-06-20.
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kContraCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kContraCo);
        books_->ledger(s("SBI"), s("State Bank"), s("GRP_BANK_ACCOUNTS"));
        // The copied voucher is shared by the whole process, so it is cleared before and after
        // each test; otherwise one test could paste what another copied.
        VoucherHotkeys::copied().reset();
        // A plain page at the bottom of the stack, which popToFirst() returns to after the screens
        // above it are closed.
        nav_.push(new QWidget());
        nav_.resize(1100, 820);
        nav_.show();
        // Qt gives keyboard focus only to widgets in the active window.
        QApplication::setActiveWindow(&nav_);
    }
    // The order matters: the log rows are checked while the database is still held, then the
    // screens are closed and their queued events run, and after that the database and the shared
    // services are let go. db_ is null if SetUp stopped early.
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        VoucherHotkeys::copied().reset();
        nav_.popToFirst();
        settle();
        db_.reset();
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        TdsMasterService::resetForTests();
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // Handling one event can queue another, as when a coroutine resumes, so the queue is run four
    // times. It does not wait for timers that are not yet due.
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Without an id the screen opens to add a voucher, with one to view it. Old messages are
    // dropped first, so a test reads those of this screen alone. closed_ keeps the task that
    // finishes when the screen closes, and the next open() replaces it.
    ContraVoucherScreen* open(std::optional<int> id = std::nullopt) {
        dialogs_->messages.clear();
        auto* screen = new ContraVoucherScreen(test::processSources(), kContraCo,
                                               id ? s("view") : s("add"), id, nullptr, dialogs_);
        closed_ = nav_.pushAndWait(screen);
        settle();
        return screen;
    }
    // Takes the first value of the result without a check, which suits COUNT(*) because it returns
    // one row even for an empty table.
    int count(const char* sql) { return db_->scalar(s(sql))->toInt(); }
    QString notice() { return NoticeBar::of(nav_.top())->shownText(); }

    // Destruction runs from the bottom up: the waiting task and the navigator go before the
    // database, the fakes and the environment they use.
    DbTestEnv env_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<RecordingVoucherDialogs> dialogs_ = std::make_shared<RecordingVoucherDialogs>();
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
    QCoro::Task<QVariant> closed_;
};

}  // namespace

// The first two cases also have unequal totals, 100 against 0 and 200 against 0, yet get the
// message about the lines, so the line check comes before the totals check.
TEST_F(Contra, ChecksInTheirOrderAndARefusalStoresNothing) {
    struct Case {
        const char* name;
        std::vector<DcLine> lines;
        const char* number;
        const char* message;  // empty: saved
    };
    // The saving case has to stay last: each refusal expects an empty table, and a saved C1 would
    // break that. Reusing C1 also shows that a refused save does not use up its number. The totals
    // may differ by less than a paisa: 100 against 100.01 is refused, 100 against 100.005 is
    // saved.
    const Case cases[] = {
        {"one debit, no credit",
         {contraDebit("SBI", 100)},
         "C1",
         "Contra needs exactly one Debit and one Credit line"},
        {"two debits",
         {contraDebit("SBI", 100), contraDebit("ACC_CASH", 100)},
         "C1",
         "Contra needs exactly one Debit and one Credit line"},
        {"a paisa apart",
         {contraDebit("SBI", 100), contraCredit("ACC_CASH", 100.01)},
         "C1",
         "Debit and Credit totals do not match"},
        {"one ledger on both lines",
         {contraDebit("SBI", 100), contraCredit("SBI", 100)},
         "C1",
         "Debit and Credit account cannot be the same."},
        {"both 0", {contraDebit("SBI", 0), contraCredit("ACC_CASH", 0)}, "C1", "Please enter a valid amount."},
        {"half a paisa apart", {contraDebit("SBI", 100), contraCredit("ACC_CASH", 100.005)}, "C1", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContraVoucherScreen* v = open();
        // Hands the lines to the state as if the grid had reported them, without typing into
        // cells.
        v->state()._onGridChanged(k.lines);
        v->state()._voucherNoController = s(k.number);
        // Runs the event loop until the save has finished, so messages and rows can be read right
        // after.
        QCoro::waitFor(v->state()._save());
        settle();
        if (*k.message) {
            // The recorder puts the colour of the message before its text: red for a refusal,
            // green for a success.
            EXPECT_EQ(dialogs_->messages, QStringList{s("red:") + s(k.message)});
            EXPECT_EQ(count("SELECT COUNT(*) FROM contra_voucher_master"), 0);
            nav_.popToFirst();
            settle();
        } else {
            EXPECT_EQ(dialogs_->messages, QStringList{s("green:Contra voucher saved.")});
            // The stored total is 100 and not 100.005, so it comes from the debit side.
            EXPECT_DOUBLE_EQ(
                db_->scalar(s("SELECT total_amount FROM contra_voucher_master"))->toDouble(),
                100.0);
        }
    }
}

TEST_F(Contra, SaveStoresTheRowAndARefNumberTypedBeforeCash) {
    // Has to be set before the screen opens, which builds its number from it: 7 is padded to three
    // digits and gives 007.
    PreferenceStore::instance().setInt(kContraCo + s("_contra_starting_number"), 7);
    ContraVoucherScreen* v = open();
    EXPECT_EQ(v->voucherNoField()->text(), s("OV/Contra/007"));
    EXPECT_FALSE(v->refBox()->isVisible()) << "Cash to begin with";
    v->state()._onGridChanged({DcLine{s("D"), s("SBI"), s("State Bank"), 2500, s("in")},
                               DcLine{s("C"), s("ACC_CASH"), s("Cash"), 2500, s("out")}});
    v->modeField()->setCurrentIndex(v->modeField()->findData(s("CHQ")));
    // Qt emits activated for a user's choice but not for setCurrentIndex(), so the test sends it
    // by hand to make the screen react.
    Q_EMIT v->modeField()->activated(v->modeField()->currentIndex());
    ASSERT_TRUE(v->refBox()->isVisible());
    // The spaces test trimming and the zeros test that the number is kept as text: the row below
    // holds 000123.
    QTest::keyClicks(v->refField(), s(" 000123 "));
    v->modeField()->setCurrentIndex(v->modeField()->findData(s("CASH")));
    Q_EMIT v->modeField()->activated(v->modeField()->currentIndex());
    // Going back to Cash hides the box but keeps what was typed, and the save still stores it in
    // inst_no.
    EXPECT_FALSE(v->refBox()->isVisible());
    v->state()._narrationController = s(" cash deposit ");
    QTest::keyClick(v->hotkeys(), Qt::Key_F2);
    settle();
    // The task can be waited for once, so it is moved out. True is the result a screen closes with
    // after a save; if the screen stayed open, this wait would not end.
    EXPECT_EQ(QCoro::waitFor(std::move(closed_)), QVariant(true));
    const auto rows = db_->query(s("SELECT * FROM contra_voucher_master"));
    ASSERT_EQ(rows.size(), 1u);
    const QVariantMap& r = rows[0];
    EXPECT_EQ(r.value(s("company_id")), kContraCo);
    EXPECT_EQ(r.value(s("voucher_no")), s("OV/Contra/007"));
    EXPECT_EQ(r.value(s("voucher_date")), s("2025-06-20"));
    EXPECT_EQ(r.value(s("dr_account_code")), s("SBI"));
    EXPECT_EQ(r.value(s("cr_account_code")), s("ACC_CASH"));
    EXPECT_DOUBLE_EQ(r.value(s("total_amount")).toDouble(), 2500);
    EXPECT_EQ(r.value(s("inst_type")), s("CASH"));
    // Stored although the type is CASH, since the hidden number is not cleared.
    EXPECT_EQ(r.value(s("inst_no")), s("000123"));
    EXPECT_EQ(r.value(s("narration")), s("cash deposit"));
    EXPECT_EQ(r.value(s("is_cancelled")).toInt(), 0);
    EXPECT_EQ(r.value(s("dr_narration")), s("in"));
    EXPECT_EQ(r.value(s("cr_narration")), s("out"));
    // One save writes one log row for the voucher table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE table_name = 'contra_voucher_master'"), 1);
    // The next number moves from 7 to 8 once the voucher is saved.
    EXPECT_EQ(PreferenceStore::instance().getInt(kContraCo + s("_contra_starting_number")), 8);
}

TEST_F(Contra, ViewShowsTheStoredType) {
    const qint64 upi = books_->contra(s("C1"), s("2025-05-03"), s("SBI"), s("ACC_CASH"), 75.5);
    // The books helper takes no instrument type or number, so both are written straight into the
    // row.
    db_->execute(
        s("UPDATE contra_voucher_master SET inst_type = 'UPI', inst_no = 'U-9' WHERE id = ?"),
        {upi});
    // Two gaps in one voucher: an empty instrument type, and a credit account without a ledger.
    const qint64 blank = books_->contra(s("C2"), s("2025-05-04"), s("ACC_CASH"), s("GONE"), 5);
    db_->execute(s("UPDATE contra_voucher_master SET inst_type = '' WHERE id = ?"), {blank});

    // Row ids are 64-bit while the screen takes an int, hence the cast.
    ContraVoucherScreen* v = open(int(upi));
    // The list shows a label, not the stored value: UPI appears as Digital.
    EXPECT_EQ(v->modeField()->currentText(), s("Digital"));
    EXPECT_TRUE(v->refBox()->isVisible());
    EXPECT_EQ(v->refField()->text(), s("U-9"));
    EXPECT_EQ(v->dateButton()->text(), s("03-05-2025"));
    ASSERT_NE(v->grid(), nullptr);
    // Row 0 is the debit line and row 1 the credit line. The name is looked up from the ledger,
    // since the voucher row was given just the code.
    EXPECT_EQ(v->grid()->state().row(0).name(), s("State Bank"));
    EXPECT_EQ(v->grid()->state().row(1).amountText, s("75.50"));
    // Qt lets mouse events pass through a form with this attribute, so clicks cannot change a
    // stored voucher. Keys are not affected by it.
    EXPECT_TRUE(v->form()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(v->hotkeys()->voucherId(), upi);

    ContraVoucherScreen* b = open(int(blank));
    // An empty type is shown as Cash, and so the reference box stays hidden.
    EXPECT_EQ(b->modeField()->currentText(), s("Cash"));
    EXPECT_FALSE(b->refBox()->isVisible());
    EXPECT_EQ(b->state()._gridLines[1].accountName, s("GONE")) << "no ledger: the code";
}

TEST_F(Contra, EmptyCompanyAndTheKeys) {
    // No cash or bank ledger: the amber notice, and the grid finds nothing.
    db_->execute(
        s("DELETE FROM ledgers WHERE group_code IN ('GRP_CASH_IN_HAND', "
          "'GRP_BANK_ACCOUNTS')"));
    ContraVoucherScreen* v = open();
    // isVisible() is true only when the parents are shown as well, which is why SetUp shows the
    // navigator.
    EXPECT_TRUE(v->noAccountNotice()->isVisible());
    EXPECT_TRUE(v->grid()->state().matches(0, s("a")).empty());

    // F2 saves whatever the balance: an unbalanced contra is told so.
    v->state()._onGridChanged({contraDebit("SBI", 10), contraCredit("ACC_CASH", 20)});
    // The ledger of SBI was deleted above, yet the answer is about the totals, 10 against 20.
    QTest::keyClick(v->hotkeys(), Qt::Key_F2);
    settle();
    EXPECT_EQ(dialogs_->messages, QStringList{s("red:Debit and Credit totals do not match")});

    // A contra's copy fills lines and narration, never number, date or mode.
    VoucherHotkeys::copied() = VoucherCopy{.voucherType = s("CONTRA"),
                                           .dcLines = {contraDebit("SBI", 5), contraCredit("ACC_CASH", 5)},
                                           .narration = s("moved")};
    // Set before the paste, so that an overwritten number would show at the end.
    v->state()._voucherNoController = s("MINE");
    QTest::keyClick(v->hotkeys(), Qt::Key_F12, Qt::AltModifier);
    settle();
    EXPECT_EQ(v->state()._narrationController, s("moved"));
    // The amount is taken over with the lines and shown with two decimals: 5 becomes 5.00.
    EXPECT_EQ(v->state()._amountController, s("5.00"));
    // The paste has to reach the grid the user sees, not just the state behind it.
    EXPECT_EQ(v->grid()->state().row(1).code(), s("ACC_CASH"));
    EXPECT_EQ(v->voucherNoField()->text(), s("MINE"));
}

// Under the program's theme, in English and Hindi: the date box of a new journal and contra
// shows its date, the contra's mode list its highlighted entry; and pictures for a reviewer.
TEST_F(Contra, PicturesOfBothScreensForReview) {
    const AppThemeScope theme;
    // ORVANTA_BUILD_DIR must be set, or the path becomes /screens at the root.
    const QString dir = qEnvironmentVariable("ORVANTA_BUILD_DIR") + s("/screens");
    QDir().mkpath(dir);
    nav_.resize(1100, 1000);
    books_->ledger(s("DELTA"), s("Shri Delta Traders"), s("GRP_SUNDRY_CREDITORS"));
    db_->execute(s("UPDATE ledgers SET pan_no = 'ABCDE1234F' WHERE account_code = 'DELTA'"));
    // Earlier vouchers for the same party: 40000 and 20000 are on the books when the new journal
    // adds 30000, which brings the party to 90000.
    books_->journal({.no = s("J-1"),
                     .date = s("2025-05-10"),
                     .lines = {{s("ACC_LEGAL_PROFESSIONAL"), s("DEBIT"), 40000},
                               {s("DELTA"), s("CREDIT"), 40000}}});
    const qint64 journal =
        books_->journal({.no = s("J-2"),
                         .date = s("2025-05-12"),
                         .narration = s("Legal fees, May"),
                         .lines = {{s("ACC_LEGAL_PROFESSIONAL"), s("DEBIT"), 20000},
                                   {s("DELTA"), s("CREDIT"), 20000}},
                         .partyBillNo = s("INV-88")});
    const qint64 contra =
        books_->contra(s("OV/Contra/1001"), s("2025-06-02"), s("SBI"), s("ACC_CASH"), 15000);
    // These switches are shared by the whole process; TearDown resets them for the next test.
    isTdsApplicableNotifier().setValue(true);
    isTdsDynamicNotifier().setValue(true);
    QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                    s("/assets/data/final_sme_tds_master_2025.csv"),
                env_.dataFile(s("final_sme_tds_master_2025.csv")));
    // Four screens in two languages give eight pictures. The language is set before the screens
    // are built.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        const QString tag = language == AppLanguage::english ? s("en") : s("hi");
        // Saves a picture such as contra_cheque_hi.png and then closes the screen, so checks on a
        // screen must come before its shoot() call.
        const auto shoot = [&](QWidget* screen, const char* name) {
            settle();
            EXPECT_TRUE(screen->grab().save(dir + s("/") + s(name) + s("_") + tag + s(".png")));
            nav_.popToFirst();
            settle();
        };
        auto* entry = new JournalVoucherScreen(test::processSources(), kContraCo, s("add"),
                                               std::nullopt, nullptr, dialogs_);
        nav_.push(entry);
        settle();
        const std::vector<DcLine> lines{
            DcLine{s("D"), s("ACC_LEGAL_PROFESSIONAL"), s("Legal & Professional Exp"), 30000,
                   s("June retainer")},
            DcLine{s("C"), s("DELTA"), s("Shri Delta Traders"), 30000, QString()}};
        // The grid and the state are each given the lines, so that the picture and the values
        // computed from them agree.
        entry->grid()->replaceLines(lines);
        entry->state()._onGridChanged(lines);
        EXPECT_EQ(legibilityFaults(entry->dateButton()), QStringList()) << tag.toStdString();
        shoot(entry, "journal_tds_catch_up");
        nav_.push(new JournalVoucherScreen(test::processSources(), kContraCo, s("view"),
                                           int(journal), nullptr, dialogs_));
        shoot(nav_.top(), "journal_view");

        auto* cheque = new ContraVoucherScreen(test::processSources(), kContraCo, s("add"),
                                               std::nullopt, nullptr, dialogs_);
        nav_.push(cheque);
        settle();
        const std::vector<DcLine> pair{contraDebit("SBI", 15000), contraCredit("ACC_CASH", 15000)};
        cheque->grid()->replaceLines(pair);
        cheque->state()._onGridChanged(pair);
        cheque->state()._instNoController = s("004512");
        cheque->state().setInstType(s("CHQ"));
        settle();
        EXPECT_EQ(legibilityFaults(cheque->dateButton()), QStringList()) << tag.toStdString();
        // Tests each entry of the list as if it were the highlighted one, since a poor colour pair
        // could affect a single entry. A failure names the language and the entry's index.
        for (int i = 0; i < cheque->modeField()->count(); ++i)
            EXPECT_GE(highlightedEntryContrast(cheque->modeField(), i), 4.5)
                << tag.toStdString() << " " << i;
        shoot(cheque, "contra_cheque");
        nav_.push(new ContraVoucherScreen(test::processSources(), kContraCo, s("view"), int(contra),
                                          nullptr, dialogs_));
        shoot(nav_.top(), "contra_view");
    }
}

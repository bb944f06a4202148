// What the journal and the contra screen do alike, one test over the kind on a company file: a
// blank or taken number is refused and stores nothing; a voucher not found offers nothing to
// cancel; a stored one is shown read-only and cancelled by Alt+X; an empty one copies nothing
// and takes no copy of another type.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include <functional>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/contra_voucher_screen.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kKindsCo = s("OVCOMP001");

// Lets a test drive either kind through the common base types. The state is part of the screen, so
// both pointers end with it.
struct DcScreen {
    DcVoucherScreen* screen;
    DcVoucherState* state;
};

// What a test needs to know about one kind: how to open its screen, how to put a voucher in the
// books without the screen, and where its rows are stored.
struct DcKind {
    const char* name;
    const char* table;  // its stored rows
    std::function<DcScreen(std::optional<int>, std::shared_ptr<VoucherDialogs>)> make;
    // A voucher stored in the books: number, date, cancelled.
    std::function<qint64(Books&, const QString&, const QString&, bool)> store;
    std::vector<DcLine> balanced;  // lines a save takes
};

// Works for a screen class that has this constructor and whose state() returns a reference to a
// class derived from DcVoucherState; both pointers are then narrowed to their bases.
template <class Screen>
DcScreen makeDcScreen(std::optional<int> id, std::shared_ptr<VoucherDialogs> dialogs) {
    auto* screen = new Screen(test::processSources(), kKindsCo, id ? s("view") : s("add"), id,
                              nullptr, std::move(dialogs));
    return {screen, &screen->state()};
}

DcLine kindLine(const char* side, const char* code, double amount) {
    return DcLine{s(side), s(code), s(code), amount, QString()};
}

// Each row runs through all tests below, so a further kind needs one more row and no new test.
const DcKind kDcKinds[] = {
    {"journal", "journal_master", &makeDcScreen<JournalVoucherScreen>,
     [](Books& books, const QString& no, const QString& date, bool cancelled) {
         // A balanced journal of 5 on each side, written directly to the books, so the checks of
         // the screen do not apply.
         return books.journal({.no = no,
                               .date = date,
                               .lines = {{s("ACC_OFFICE_RENT"), s("DEBIT"), 5},
                                         {s("ACC_CASH"), s("CREDIT"), 5}},
                               .cancelled = cancelled});
     },
     {kindLine("D", "ACC_LEGAL_PROFESSIONAL", 100), kindLine("C", "ACC_CASH", 100)}},
    {"contra", "contra_voucher_master", &makeDcScreen<ContraVoucherScreen>,
     [](Books& books, const QString& no, const QString& date, bool cancelled) {
         return books.contra(no, date, s("SBI"), s("ACC_CASH"), 5, cancelled);
     },
     {kindLine("D", "SBI", 100), kindLine("C", "ACC_CASH", 100)}},
};

// GetParam() gives the kind under test; the helpers below use it to pick the screen and the table.
class DcVoucherKinds : public ::testing::TestWithParam<DcKind> {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        // If the copy fails, the test body is skipped but TearDown still runs, which is why
        // TearDown checks db_ before using it.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    s("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(s("final_sme_tds_master_2025.csv"))));
        // Drops a table loaded by an earlier test, so the service reads the copy made for this
        // one.
        TdsMasterService::resetForTests();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kKindsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kKindsCo);
        books_->ledger(s("SBI"), s("State Bank"), s("GRP_BANK_ACCOUNTS"));
        VoucherHotkeys::copied().reset();
        nav_.push(new QWidget());
        nav_.resize(1100, 900);
        nav_.show();
        QApplication::setActiveWindow(&nav_);
    }
    // Screens are closed and their events run before the database and the services they use are
    // released.
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        VoucherHotkeys::copied().reset();
        nav_.popToFirst();
        settle();
        db_.reset();
        resetAppNotifiersForTests();
        TdsMasterService::resetForTests();
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // The kind builds the screen, and the navigator's task is kept in closed_ so that a test can
    // wait for the result later.
    DcScreen open(std::optional<int> id = std::nullopt) {
        dialogs_->messages.clear();
        const DcScreen opened = GetParam().make(id, dialogs_);
        closed_ = nav_.pushAndWait(opened.screen);
        settle();
        return opened;
    }
    // SQL takes WHERE 1 as true, so without an argument every row of the kind's table is counted.
    int stored(const char* where = "1") {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(GetParam().table) + s(" WHERE ") + s(where))
            ->toInt();
    }
    int count(const char* sql) { return db_->scalar(s(sql))->toInt(); }
    QString notice() { return NoticeBar::of(nav_.top())->shownText(); }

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

TEST_P(DcVoucherKinds, ABlankOrTakenNumberIsRefusedAndStoresNothing) {
    // The number of a cancelled voucher stays used.
    GetParam().store(*books_, s("TAKEN"), s("2025-05-01"), true);
    struct Case {
        const char* number;
        const char* message;  // how the message begins
    };
    // The second message goes on with SQLite's own text, which names the table and so differs
    // between the kinds; just the beginning is compared.
    const Case cases[] = {
        {"  ", "red:Please enter a Voucher No."},
        {"TAKEN", "red:Something went wrong while saving: UNIQUE constraint failed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.number);
        const DcScreen v = open();
        v.state->_onGridChanged(GetParam().balanced);
        v.state->_voucherNoController = s(k.number);
        QCoro::waitFor(v.state->_save());
        settle();
        // Stops the test here if there is no message, because the next line reads the first one.
        ASSERT_EQ(dialogs_->messages.size(), 1);
        EXPECT_TRUE(dialogs_->messages[0].startsWith(s(k.message)))
            << dialogs_->messages[0].toStdString();
        // The flag must be cleared after a failed save too, or the user could not try again with
        // another number.
        EXPECT_FALSE(v.state->_saving);
        EXPECT_EQ(nav_.top(), v.screen) << "left open";
        // The one row is TAKEN itself, stored before the loop.
        EXPECT_EQ(stored(), 1);
        // The books helper logs nothing, and a refused save must not leave a log row for a voucher
        // that was not stored.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), 0);
        nav_.popToFirst();
        settle();
    }
}

TEST_P(DcVoucherKinds, AStoredVoucherIsShownReadOnlyAndCancelledByAltX) {
    // Nothing has been stored yet, so no row can have this id.
    const DcScreen none = open(404);
    EXPECT_EQ(dialogs_->messages, QStringList{s("red:Voucher not found.")});
    EXPECT_FALSE(none.screen->actionButton()->isEnabled()) << "nothing to cancel";
    EXPECT_EQ(none.screen->hotkeys()->voucherId(), std::nullopt);

    const qint64 id = GetParam().store(*books_, s("V1"), s("2025-05-03"), false);
    nav_.popToFirst();
    settle();
    const DcScreen v = open(int(id));
    EXPECT_TRUE(dialogs_->messages.isEmpty());
    EXPECT_EQ(v.screen->dateButton()->text(), s("03-05-2025"));
    EXPECT_EQ(v.screen->voucherNoField()->text(), s("V1"));
    EXPECT_TRUE(v.screen->form()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(v.screen->hotkeys()->voucherId(), id);
    EXPECT_TRUE(v.screen->actionButton()->isEnabled());

    // The recorded dialogs answer the question before the cancel with this value, so it is set
    // before the key is pressed.
    dialogs_->userConfirmed = true;
    QTest::keyClick(v.screen->hotkeys(), Qt::Key_X, Qt::AltModifier);
    settle();
    // A cancel closes the screen with true, the same result as a save.
    EXPECT_EQ(QCoro::waitFor(std::move(closed_)), QVariant(true));
    // Cancelling keeps the row and its number and sets a flag on it.
    EXPECT_EQ(stored("voucher_no = 'V1' AND is_cancelled = 1"), 1);
}

TEST_P(DcVoucherKinds, AnEmptyVoucherCopiesNothingAndTakesNoCopyOfAnotherType) {
    const DcScreen v = open();
    QTest::keyClick(v.screen->hotkeys(), Qt::Key_F12);
    settle();
    EXPECT_EQ(notice(), s("Nothing to copy — this voucher has no lines yet"));
    // The refused copy must leave the shared copy empty, not filled with a voucher without lines.
    EXPECT_FALSE(VoucherHotkeys::copied());

    // Put in place by hand, because neither screen here can copy a sale.
    VoucherHotkeys::copied() =
        VoucherCopy{.voucherType = s("SALE"), .dcLines = {kindLine("D", "SBI", 1)}};
    QTest::keyClick(v.screen->hotkeys(), Qt::Key_F12, Qt::AltModifier);
    settle();
    EXPECT_EQ(notice(), s("The copied voucher is of another type. It can be filled only into "
                          "the same type."));
    // The refusal comes before any line is filled in, even though the copy has a line of the same
    // shape.
    EXPECT_TRUE(v.state->_gridLines.empty());
}

// The name becomes the end of each test's name, as in /journal, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DcVoucherKinds, ::testing::ValuesIn(kDcKinds),
                         [](const ::testing::TestParamInfo<DcKind>& info) {
                             return std::string(info.param.name);
                         });

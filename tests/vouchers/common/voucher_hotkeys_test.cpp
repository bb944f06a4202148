// The voucher keyboard on a company file: which keys bind, copying and pasting through the one
// slot (emptied by closing the company), stepping to the neighbouring voucher, the list, and
// cancelling, also with the focus in a text field.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/desktop_sources.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "navigation/navigator_stack.h"
#include "screens/desktop/desktop_home_shell.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/active_company.h"
#include "utils/clock.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/text_field_key_pass.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
using Mods = Qt::KeyboardModifiers;

// The single default line in dcLines is what makes this copy acceptable: F12 refuses a voucher
// without lines, even one that has a narration. The party code lets a test recognise this copy in
// the slot later.
VoucherCopy saleCopy() {
    VoucherCopy c;
    c.voucherType = s("SALE");
    c.partyCode = s("ACC_PARTY");
    c.dcLines.push_back(DcLine{});
    return c;
}

// Voucher screens are pushed on nav_ above one plain page, so depth 1 means no voucher is open and
// depth 2 means one is. Questions and messages go to the recorder dialogs_, which the tests read
// instead of answering real windows.
class Hotkeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock, the sync service, the window lock and the copy slot belong to the process and
        // not to the fixture, so TearDown puts each of them back.
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        // The company must be selected before database() is called, as db_ is meant to be that
        // company's file.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kCo, false);
        VoucherHotkeys::copied().reset();
        // This page stays at the bottom: popToFirst() returns to it, and every expected depth
        // counts it as 1.
        nav_.push(new QWidget());
        nav_.resize(900, 600);
        nav_.show();
        // Qt reports a focus widget only while one of its windows is active, and the tests check
        // and use the focus.
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        VoucherHotkeys::copied().reset();
        // The voucher screens go first and their queued events are run, and only then are the
        // database handle and the process services let go.
        nav_.popToFirst();
        settle();
        db_.reset();
        DriveSyncService::resetForTests();
        CompanyWindowLock::resetForTests();
        Clock::reset();
    }
    static void settle() {
        // Handling one event can queue another, as when a key starts work that continues later, so
        // a single round could return too early.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // A voucher screen of `type` as the navigator's top page, with a text field in its page;
    // its keys read in `books` (none: the process's).
    VoucherHotkeys* open(const char* type, std::optional<qint64> id,
                         VoucherHotkeys::Actions actions = {}, CompanyBooks* books = nullptr) {
        // field_ always points into the screen opened last. It is the only input on that page and
        // dangles once the screen has been removed and deleted.
        auto* page = new QWidget();
        field_ = new QLineEdit(page);
        auto* keys = new VoucherHotkeys(books ? *books : *processSources().books, MakerContact{},
                                        kCo, s(type), id, std::move(actions), page, dialogs_);
        nav_.push(keys);
        settle();
        return keys;
    }
    // Settling here means that a caller can check notices, depth and the database as soon as key()
    // returns.
    void key(QWidget* to, Qt::Key k, Mods m = Qt::NoModifier) {
        QTest::keyClick(to, k, m);
        settle();
    }
    // The notice is read from whichever page is on top now, so after a step that opened another
    // voucher it is that voucher's bar and not the one that took the key.
    QString notice() { return NoticeBar::of(nav_.top())->shownText(); }
    // Null when the top page is anything else, including the bare VoucherHotkeys that open()
    // pushes. The stepping test relies on this to tell that no neighbour was opened.
    JournalVoucherScreen* topJournal() { return dynamic_cast<JournalVoucherScreen*>(nav_.top()); }
    // SQL can't bind a table name, so it is joined into the text and callers pass literals, while
    // the id is bound. The row has to exist, since the result is dereferenced unchecked.
    int cancelled(const char* table, qint64 id) {
        return db_->scalar(s("SELECT is_cancelled FROM ") + s(table) + s(" WHERE id = ?"), {id})
            ->toInt();
    }

    // Members are destroyed in reverse order, so the environment declared first outlives the
    // database handle, the books and the navigator.
    DbTestEnv env_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<RecordingVoucherDialogs> dialogs_ = std::make_shared<RecordingVoucherDialogs>();
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
    QLineEdit* field_ = nullptr;
};

}  // namespace

// Each row of the table is put to keyFor three times: with every action given, with none, and for
// a type without a tile. The second half presses keys on a real screen to show that a bound key
// runs its action once.
TEST_F(Hotkeys, OnlyTheGivenActionsBindAndOnlyWithTheExactModifiers) {
    using K = VoucherHotkeys::Key;
    const auto none = [] {};
    VoucherHotkeys::Actions all;
    // For keyFor it matters only whether an action is set, so the bodies do nothing.
    all.onSave = all.onPrint = all.onAddParty = all.onAddItem = all.onModifyMaster = none;
    all.onCopy = [] { return std::optional<VoucherCopy>(); };
    all.onPaste = [](const VoucherCopy&) {};
    struct Case {
        Qt::Key key;
        Mods m;
        std::optional<K> bound;  // with every action, a tile and a voucher id
    };
    const Mods alt = Qt::AltModifier, ctrl = Qt::ControlModifier, plain = Qt::NoModifier;
    // Modifiers must match exactly, except that the keypad flag is disregarded: PageDown from the
    // keypad still steps, while PageDown with Meta does not. One key may serve several actions, as
    // F2 alone saves but adds an item with Alt or Ctrl.
    const std::vector<Case> cases{
        {Qt::Key_F2, plain, K::save},
        {Qt::Key_P, alt, K::print},
        {Qt::Key_P, ctrl, K::print},
        {Qt::Key_P, alt | ctrl, std::nullopt},
        {Qt::Key_F3, plain, K::addParty},
        {Qt::Key_F1, alt, K::addParty},
        {Qt::Key_F1, ctrl, K::addParty},
        {Qt::Key_F2, alt, K::addItem},
        {Qt::Key_F2, ctrl, K::addItem},
        {Qt::Key_F2, ctrl | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_F12, plain, K::copy},
        {Qt::Key_F12, alt, K::paste},
        {Qt::Key_F12, ctrl, std::nullopt},
        {Qt::Key_M, ctrl, K::modifyMaster},
        {Qt::Key_F5, plain, K::openList},
        {Qt::Key_PageUp, plain, K::previous},
        {Qt::Key_PageDown, Qt::KeypadModifier, K::next},
        {Qt::Key_PageDown, Qt::MetaModifier, std::nullopt},
        {Qt::Key_X, alt, K::cancel},
        {Qt::Key_X, ctrl, K::cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.m.toInt());
        EXPECT_EQ(VoucherHotkeys::keyFor(c.key, c.m, all, true, true), c.bound);
        // True for the keys that need a callback from the screen; list, previous, next and cancel
        // come with the type. F5 gives false, so it stays bound without actions and is lost
        // without a tile. Plain F2 gives true and behaves the other way round. An unbound row
        // gives false and must stay unbound in both checks.
        const bool ownAction = c.bound && *c.bound != K::openList && *c.bound != K::previous &&
                               *c.bound != K::next && *c.bound != K::cancel;
        // No actions given: only the type's own keys remain.
        EXPECT_EQ(VoucherHotkeys::keyFor(c.key, c.m, {}, true, true).has_value(),
                  c.bound && !ownAction);
        // A type without a tile has no list, steps or cancel.
        EXPECT_EQ(VoucherHotkeys::keyFor(c.key, c.m, all, false, true).has_value(), ownAction);
    }
    // With a tile but no voucher id there is nothing saved to cancel, so Alt+X is left to others.
    EXPECT_FALSE(VoucherHotkeys::keyFor(Qt::Key_X, alt, all, true, false)) << "new voucher";

    // On a screen: F2 and Ctrl+F2 act once each, Ctrl+Shift+F2 and an unbound print do not.
    int saves = 0, items = 0;
    // onPrint is left unset, which is why Alt+P below must pass without effect.
    VoucherHotkeys::Actions some;
    some.onSave = [&] { ++saves; };
    some.onAddItem = [&] { ++items; };
    VoucherHotkeys* keys = open("SALE", std::nullopt, some);
    EXPECT_EQ(QApplication::focusWidget(), field_) << "the screen's first field takes the focus";
    key(keys, Qt::Key_F2);
    key(keys, Qt::Key_F2, ctrl);
    key(keys, Qt::Key_F2, ctrl | Qt::ShiftModifier);
    key(keys, Qt::Key_P, alt);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(items, 1);
    // The last argument marks the event as auto-repeat, which QTest::keyClick doesn't do. It is
    // sent straight to the screen, and saves goes from 1 to 2.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(keys, &repeat);
    EXPECT_EQ(saves, 2) << "a held key repeats";
}

// The same callbacks serve every screen here, with onScreen changed between key presses to vary
// what F12 finds. What a paste delivers is collected in `filled`.
TEST_F(Hotkeys, CopyAndPasteGoThroughOneSlotThatClosingTheCompanyEmpties) {
    // Empty at first, which must give the same notice as a voucher that exists but has no lines.
    std::optional<VoucherCopy> onScreen;  // what the sale screen would copy
    std::vector<QString> filled;
    VoucherHotkeys::Actions sale;
    sale.onCopy = [&] { return onScreen; };
    sale.onPaste = [&](const VoucherCopy& c) { filled.push_back(c.voucherType); };

    VoucherHotkeys* first = open("SALE", std::nullopt, sale);
    key(first, Qt::Key_F12);
    EXPECT_EQ(notice(), s("Nothing to copy — this voucher has no lines yet"));
    EXPECT_FALSE(VoucherHotkeys::copied());
    onScreen = saleCopy();
    key(first, Qt::Key_F12);
    EXPECT_EQ(notice(),
              s("Voucher copied. Open a new voucher of the same type and press Alt + F12."));
    ASSERT_TRUE(VoucherHotkeys::copied());
    // A voucher without lines copies nothing and leaves the earlier copy.
    onScreen = VoucherCopy{.voucherType = s("SALE"), .narration = s("only words")};
    key(first, Qt::Key_F12);
    EXPECT_EQ(notice(), s("Nothing to copy — this voucher has no lines yet"));
    // The refused copy carried no party code, so finding ACC_PARTY shows that the slot was left
    // alone and not overwritten with an empty voucher.
    EXPECT_EQ(VoucherHotkeys::copied()->partyCode, s("ACC_PARTY"));
    EXPECT_TRUE(NoticeBar::of(first)->pendingTexts().isEmpty()) << "each one replaced the last";

    // This screen has the same onPaste as the sale screens, so the refusal can come only from
    // comparing its type with the copied one. `filled` staying empty shows that the callback
    // wasn't reached.
    VoucherHotkeys* purchase = open("PURCHASE", std::nullopt, sale);
    key(purchase, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(notice(), s("The copied voucher is of another type. It can be filled only into "
                          "the same type."));
    EXPECT_TRUE(filled.empty());
    // Two fresh screens are filled from one copy, which shows that pasting doesn't use it up.
    for (int i = 0; i < 2; ++i) {
        VoucherHotkeys* next = open("SALE", std::nullopt, sale);
        key(next, Qt::Key_F12, Qt::AltModifier);
        EXPECT_EQ(notice(), s("Voucher filled. Number and date are new — check and save (F2)."));
    }
    EXPECT_EQ(filled, (std::vector<QString>{s("SALE"), s("SALE")}));
    EXPECT_TRUE(VoucherHotkeys::copied()) << "a paste leaves the copy";

    // Close the company through the shell, open it again: nothing left to paste.
    ActiveCompany::setId(kCo, PreferenceStore::instance());
    ASSERT_TRUE(CompanyWindowLock::acquire(kCo));
    {
        // The inner scope destroys the shell before the company is selected again.
        DesktopHomeShell shell(test::processDesktopSources());
        QCoro::waitFor(shell.closeCompany());
    }
    EXPECT_FALSE(VoucherHotkeys::copied());
    // Selecting the company again must not bring the old copy back: the paste gets the notice for
    // an empty slot and `filled` keeps its two entries.
    DatabaseHelper::instance().selectCompany(kCo);
    ActiveCompany::setId(kCo, PreferenceStore::instance());
    VoucherHotkeys* reopened = open("SALE", std::nullopt, sale);
    key(reopened, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(notice(), s("No copied voucher. Open a voucher and press F12 first."));
    EXPECT_EQ(filled.size(), 2u);
}

TEST_F(Hotkeys, PageUpAndDownStepByDateThenIdPastCancelledOnes) {
    // 7 and 9 on the 1st, 8 on the 2nd; 10, cancelled, on the 1st.
    db_->execute(s("INSERT INTO sqlite_sequence (name, seq) VALUES ('journal_master', 6)"));
    // The sequence starts at 6, so these four get the ids 7 to 10 in the order they are written.
    // J8 has a lower id than J9 but a later date, which makes the walk 7, 9, 8 and tells ordering
    // by date apart from ordering by id.
    books_->journal({.no = s("J7"), .date = s("2025-04-01")});
    books_->journal({.no = s("J8"), .date = s("2025-04-02")});
    books_->journal({.no = s("J9"), .date = s("2025-04-01")});
    books_->journal({.no = s("J10"), .date = s("2025-04-01"), .cancelled = true});

    // A new voucher: nothing forward; backward the newest, on top of the entry.
    VoucherHotkeys* entry = open("JOURNAL", std::nullopt);
    // A new voucher stands after all saved ones, so forward finds nothing and the depth stays 2.
    key(entry, Qt::Key_PageDown);
    EXPECT_EQ(notice(), s("No more vouchers on this side"));
    EXPECT_EQ(nav_.depth(), 2);
    key(entry, Qt::Key_PageUp);
    ASSERT_NE(topJournal(), nullptr);
    // 8 has the latest date, although 9 and 10 have higher ids.
    EXPECT_EQ(topJournal()->voucherId(), 8);
    EXPECT_EQ(topJournal()->mode(), s("view"));
    EXPECT_EQ(topJournal()->companyId(), kCo);
    EXPECT_EQ(nav_.depth(), 3);
    EXPECT_EQ(nav_.widget(1), entry) << "the entry stays underneath";

    // A saved voucher gives way to its neighbour.
    const auto step = [&](qint64 from, Qt::Key k) -> std::optional<int> {
        // Every step starts again from the bottom page. The depth is then 2 whether the neighbour
        // replaced the shown voucher or none was found.
        nav_.popToFirst();
        settle();
        VoucherHotkeys* shown = open("JOURNAL", from);
        key(shown, k);
        EXPECT_EQ(nav_.depth(), 2);
        JournalVoucherScreen* j = topJournal();
        // Without a neighbour the top page is still the VoucherHotkeys opened above and not a
        // journal screen, so the result is empty.
        return j ? j->voucherId() : std::nullopt;
    };
    EXPECT_EQ(step(7, Qt::Key_PageDown), 9);
    EXPECT_EQ(step(9, Qt::Key_PageDown), 8) << "10 is cancelled";
    EXPECT_EQ(step(8, Qt::Key_PageUp), 9);
    EXPECT_EQ(step(7, Qt::Key_PageUp), std::nullopt);
    // step() leaves its screen on top, so the notice of the last call can still be read here.
    EXPECT_EQ(notice(), s("No more vouchers on this side"));
    EXPECT_EQ(step(8, Qt::Key_PageDown), std::nullopt);

    // F5: the type's list above the screen, its entries opening read-only.
    nav_.popToFirst();
    settle();
    // The list is put above the voucher and doesn't replace it: bottom page, voucher and list make
    // the depth 3.
    key(open("JOURNAL", 8), Qt::Key_F5);
    auto* list = dynamic_cast<VoucherListScreen*>(nav_.top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->voucherType(), s("JOURNAL"));
    EXPECT_EQ(list->companyId(), kCo);
    EXPECT_EQ(nav_.depth(), 3);
}

// The neighbour and the voucher a cancel asks about are read in the books the keys are handed:
// here a company file of the test's own, while the process's books hold no journal.
TEST_F(Hotkeys, ReadInTheBooksTheyAreHanded) {
    QTemporaryDir own;
    const std::shared_ptr<SqliteDatabase> other =
        DatabaseHelper::instance().openDatabase(own.filePath(s("company.db")));
    // The first journal in a fresh file gets id 1, the id expected and opened below.
    Books(*other, kCo, false).journal({.no = s("J1"), .date = s("2025-04-01")});
    OneDatabaseBooks handed(other);

    // Looked up in the process's books, this step would find no journal and the top page would not
    // be a journal screen.
    key(open("JOURNAL", std::nullopt, {}, &handed), Qt::Key_PageUp);
    ASSERT_NE(topJournal(), nullptr);
    EXPECT_EQ(topJournal()->voucherId(), 1);

    nav_.popToFirst();
    settle();
    // userConfirmed is not set in this test, so the cancel ends at the question. That the question
    // was asked at all shows voucher 1 was found in the handed file, because an id that isn't
    // there asks nothing.
    key(open("JOURNAL", 1, {}, &handed), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(dialogs_->asked, QStringList{s("user:Enter password to cancel this voucher")});
    EXPECT_EQ(nav_.depth(), 2) << "not confirmed: the screen stays";
}

TEST_F(Hotkeys, CancelCtrlXAndCtrlPFromATextField) {
    // Stays alive for the whole test, since here the keys are sent to the text field and not to
    // the voucher screen itself.
    TextFieldKeyPass pass;
    const qint64 sale =
        books_->bill({.type = s("SALE"), .no = s("S1"), .date = s("2025-06-02"), .party = s("C")});
    const qint64 gone = books_->bill({.type = s("SALE"),
                                      .no = s("S2"),
                                      .date = s("2025-06-03"),
                                      .party = s("C"),
                                      .cancelled = true});
    // From here the recorder confirms the user, so an unwanted cancel would go all the way through
    // and be noticed.
    dialogs_->userConfirmed = true;
    int prints = 0;
    VoucherHotkeys::Actions shownSale;
    shownSale.onPrint = [&] { ++prints; };

    // Already cancelled, or no longer there: nothing asked, nothing shown.
    for (qint64 id : {gone, qint64(404)}) {
        // One id belongs to a cancelled bill and the other to none. In both cases Alt+X must end
        // before the password question, with the screen still on top.
        VoucherHotkeys* keys = open("SALE", id, shownSale);
        key(keys, Qt::Key_X, Qt::AltModifier);
        EXPECT_TRUE(dialogs_->asked.isEmpty());
        EXPECT_TRUE(dialogs_->messages.isEmpty());
        EXPECT_EQ(nav_.top(), keys);
    }

    // A new voucher: Ctrl+X is the field's cut.
    open("SALE", std::nullopt, shownSale);
    field_->setText(s("abc"));
    field_->setFocus();
    // Cut works on the selection only, so the whole text is selected and an empty field proves
    // that the field got the key.
    field_->selectAll();
    key(field_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field_->text(), QString());
    EXPECT_TRUE(dialogs_->asked.isEmpty());

    // A saved one: Ctrl+P prints and Ctrl+X cancels from the field, which keeps its text; the
    // screen closes with the result true.
    nav_.popToFirst();
    settle();
    // Built by hand instead of through open(), because the result the screen closes with is
    // available only from pushAndWait.
    auto* page = new QWidget();
    auto* field = new QLineEdit(s("abc"), page);
    auto* keys = new VoucherHotkeys(*processSources().books, MakerContact{}, kCo, s("SALE"), sale,
                                    shownSale, page, dialogs_);
    // The task is kept and not waited for yet: it finishes only when the screen closes, which the
    // Ctrl+X below brings about.
    QCoro::Task<QVariant> closed = nav_.pushAndWait(keys);
    settle();
    field->setFocus();
    field->selectAll();
    key(field, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 1);
    key(field, Qt::Key_X, Qt::ControlModifier);
    // Exactly one question in the whole test, so none of the earlier key presses left one behind.
    EXPECT_EQ(dialogs_->asked, QStringList{s("user:Enter password to cancel this voucher")});
    EXPECT_EQ(dialogs_->messages, QStringList{s("green:Voucher cancelled.")});
    EXPECT_EQ(cancelled("invoice_master", sale), 1);
    EXPECT_EQ(nav_.depth(), 1);
    // The depth already shows that the screen is gone, so this wait only collects its result.
    EXPECT_EQ(QCoro::waitFor(std::move(closed)), QVariant(true));
}

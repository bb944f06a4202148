// The sale bill screen as a user meets it: the keys of each mode, the read-only bill region of a
// viewed or locked bill, the grid's own keys, the party field's list, the summary, and PNGs of
// a new, a viewed and a locked bill.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <chrono>

#include <qcoro/qcorotimer.h>

#include "fakes/app_theme_scope.h"
#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/debug_capture.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "vouchers/sale/sale_bill_screen.h"
#include "vouchers/sale/sale_bill_state.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;
using Mods = Qt::KeyboardModifiers;

namespace {

using orvanta::test::kCo;

// Stands in for the account and item master windows. A request is noted as its kind plus the name
// handed over, so F3 with nothing typed leaves exactly "account:" or "item:", and the default
// Outcome goes back to the screen at once.
class CountingMasters : public SaleBillMasters {
  public:
    QStringList opened;
    QCoro::Task<Outcome> openAccount(QString, QString name, std::optional<QString>) override {
        opened << s("account:") + name;
        co_return Outcome{};
    }
    QCoro::Task<Outcome> openItem(QString, QString name, std::optional<QString>) override {
        opened << s("item:") + name;
        co_return Outcome{};
    }
};

// Gives a test one company with two debtors, a freight ledger and three items, and a shown
// navigator to push bill screens on. Printing, dialogs, master windows and drive sync go to
// recorders, so a test presses keys and then reads what was recorded, what the database holds and
// what the widgets show. Much of what SetUp changes is process-wide, which is why TearDown puts it
// back.
class SaleBillScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        AppLanguageNotifier::resetForTests();
        // Bills in these tests are dated 2025-06-02, before this fixed day, so the result does not
        // hang on the day the tests run.
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kCo, false);
        // Printed records land in printed_ instead of a PDF. The callback holds this fixture's
        // address, so TearDown has to clear it before the fixture goes.
        InvoicePdfGenerator::setSink(
            [this](const InvoicePrintRecord& r) { printed_.push_back(r); });
        // The copied voucher is shared by the whole process; one left by another test could
        // otherwise be pasted here.
        VoucherHotkeys::copied().reset();
        PreferenceStore& prefs = PreferenceStore::instance();
        prefs.setString(kCo + s("_name"), s("Orvanta Traders"));
        // The leading 03 is the state code that a party's GSTIN is compared with: Alpha (03) is in
        // the same state, Beta (07) in another. The place of supply and the CGST/SGST or IGST rows
        // in the tests depend on these digits.
        prefs.setString(kCo + s("_gstin"), s("03AAACO1234A1Z5"));
        prefs.setString(kCo + s("_street"), s("12 Mall Road"));
        // Two debtors and one expense ledger: the party list is expected to hold just the two
        // debtors, while Cartage Outward is there to be picked as a charge.
        for (const auto& [code, name, group, gstin] :
             {std::tuple{"P_ALPHA", "Alpha Traders", "GRP_SUNDRY_DEBTORS", "03AAAPA1111A1Z1"},
              std::tuple{"P_BETA", "Beta Supplies", "GRP_SUNDRY_DEBTORS", "07BBBPB2222B1Z2"},
              std::tuple{"X_FREIGHT", "Cartage Outward", "GRP_INDIRECT_EXPENSE", ""}})
            db_->execute(s("INSERT OR REPLACE INTO ledgers (company_id, account_code, name_en, "
                           "name_hi, group_code, gstin) VALUES (?, ?, ?, ?, ?, ?)"),
                         {kCo, s(code), s(name), s(name), s(group), s(gstin)});
        // Washer differs from the other two in HSN code and GST rate, so a line linked to the
        // wrong item shows up in the checks.
        for (const auto& [name, hsn, gst, price] :
             {std::tuple{"Bolt", "7318", 18.0, 5.0}, std::tuple{"Nut", "7318", 18.0, 2.0},
              std::tuple{"Washer", "7319", 12.0, 1.0}})
            db_->execute(s("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                           "selling_price) VALUES (?, ?, ?, ?, 'PCS', ?)"),
                         {kCo, s(name), s(hsn), gst, price});
        // A plain widget forms the bottom of the stack, so closing a bill screen leaves depth 1
        // and popToFirst has somewhere to land.
        nav_.push(new QWidget());
        nav_.resize(1100, 680);
        // Qt's isVisible is true only when the ancestors are shown too, and a field has focus only
        // in the active window. The visibility and focus checks therefore need the navigator shown
        // and active.
        nav_.show();
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        VoucherHotkeys::copied().reset();
        // The bill screens are popped while the print sink, the database handle and the fakes are
        // still in place; the steps below then take those away.
        nav_.popToFirst();
        settle();
        InvoicePdfGenerator::setSink({});
        db_.reset();
        DriveSyncService::resetForTests();
        CompanyWindowLock::resetForTests();
        Clock::reset();
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
    }
    // Lets coroutines and queued events run: a 15 ms wait on the event loop, then four more rounds
    // of events. Work that may take longer, such as a save with its print, is awaited with
    // qWaitFor instead.
    static void settle() {
        QCoro::waitFor(QCoro::sleepFor(15ms));
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Pushes a new screen and lets it load before returning. With no id it is a bill in "add"
    // mode, with an id it is that saved bill in "view" mode. Dialogs and masters are shared with
    // the fixture, so a test can set answers and read requests while the screen is up.
    SaleBillScreen* open(std::optional<int> id = std::nullopt) {
        auto* screen = new SaleBillScreen(test::processSources(), kCo, id ? s("view") : s("add"),
                                          id, nullptr, dialogs_, masters_);
        nav_.push(screen);
        settle();
        return screen;
    }
    // Settles after the key, so the effect can be checked on the next line. A test that needs two
    // presses before the screen can react calls QTest::keyClick itself.
    void key(QWidget* to, Qt::Key k, Mods m = Qt::NoModifier) {
        QTest::keyClick(to, k, m);
        settle();
    }
    QString notice() { return NoticeBar::of(nav_.top())->shownText(); }
    qint64 bills() { return db_->scalar(s("SELECT COUNT(*) FROM invoice_master"))->toLongLong(); }
    // Finds a party among those the screen loaded, by account code. The reference points into the
    // screen's own list, so use it before that list can change. An unknown code fails the test and
    // yields the first party so that the caller can go on.
    const QVariantMap& party(SaleBillScreen& screen, const char* code) {
        for (const QVariantMap& p : screen.state()._parties)
            if (p.value(s("account_code")).toString() == s(code)) return p;
        ADD_FAILURE() << code;
        return screen.state()._parties.front();
    }
    // The bill locked as its e-way file's Generate leaves it, the file in a folder of the test.
    void lock(SaleBillScreen& screen) {
        DocumentSaver::setDownloadsFolder(downloads_.path());
        QCoro::waitFor(screen.state()._showEwayBillJsonDialog());
        // The folder setting is put back before the assertion, because a failed ASSERT returns
        // from here at once and would leave it pointing into the test's folder.
        DocumentSaver::setDownloadsFolder(QString());
        // A fatal assertion in a helper ends the helper, not the test: on failure refresh is
        // skipped and the calling test runs on.
        ASSERT_TRUE(screen.state().eway()._isInvoiceLocked);
        screen.refresh();
    }
    // A bill on screen: a party, three lines through a paste and two charges.
    void fill(SaleBillScreen& screen) {
        SaleBillScreenState& st = screen.state();
        VoucherCopy copy;
        copy.voucherType = s("SALE");
        copy.partyCode = s("P_ALPHA");
        // The copied lines carry only name, quantity and rate; HSN code and GST rate have to come
        // from the item master. The lines make 100 × 5 + 200 × 2 + 50 × 1 = 950.
        for (const auto& [name, qty, rate] :
             {std::tuple{"Bolt", 100.0, 5.0}, std::tuple{"Nut", 200.0, 2.0},
              std::tuple{"Washer", 50.0, 1.0}})
            copy.itemLines.push_back({.name = s(name), .quantity = qty, .rate = rate});
        // Amounts are text, as typed in the charge fields. Freight adds 120 and the discount takes
        // off 50, so the subtotal goes from 950 to 1020.
        copy.extraCharges = {{s("X_FREIGHT"), s("120")}, {s("ACC_DISCOUNT_ALLOWED"), s("50")}};
        st._pasteVoucher(copy);
        settle();
    }
    // Saves a picture of the widget in the screenshots folder under the build directory. It
    // settles first so that pending layout and painting are in the image; a failed save is
    // reported but does not stop the test.
    void shoot(QWidget* w, const char* name) {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        settle();
        EXPECT_TRUE(w->grab().toImage().save(QDir(dir).filePath(s(name))));
    }

    DbTestEnv env_;
    QTemporaryDir downloads_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<RecordingVoucherDialogs> dialogs_ = std::make_shared<RecordingVoucherDialogs>();
    std::shared_ptr<CountingMasters> masters_ = std::make_shared<CountingMasters>();
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    // Filled by the sink set in SetUp, one record per print, so its size tells how often a bill
    // was printed.
    std::vector<InvoicePrintRecord> printed_;
    // Declared last and so destroyed first: any widget it still holds goes while the dialogs,
    // masters and database environment above it exist.
    NavigatorStack nav_;
};

}  // namespace

TEST_F(SaleBillScreenTest, AddModeKeysSaveOnceAndStepToSavedBills) {
    // Saved before the screen opens, so that there is an earlier bill to step back to.
    const qint64 older = books_->bill(
        {.type = s("SALE"), .no = s("S1"), .date = s("2025-06-02"), .party = s("P_ALPHA")});
    SaleBillScreen* screen = open();
    ASSERT_FALSE(screen->state()._isLoadingProfile);
    ASSERT_EQ(screen->state()._parties.size(), 2u);

    // A new bill stands after the last saved one: stepping forward meets the end and gives a
    // notice, stepping back opens the latest saved bill as a screen of its own on top.
    key(screen->hotkeys(), Qt::Key_PageDown);
    EXPECT_EQ(notice(), s("No more vouchers on this side"));
    key(screen->hotkeys(), Qt::Key_PageUp);
    auto* latest = dynamic_cast<SaleBillScreen*>(nav_.top());
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->voucherId(), older);
    // Popping the viewed bill must bring back the very same add screen, which the rest of the test
    // goes on using.
    nav_.pop();
    settle();
    ASSERT_EQ(nav_.top(), screen);

    key(screen->hotkeys(), Qt::Key_F3);
    EXPECT_EQ(masters_->opened, QStringList{s("account:")});

    fill(*screen);
    ASSERT_EQ(screen->state().figures()._items.size(), 3u);
    // Relinked to the item master by name: its HSN code and rate, the typed quantity and rate.
    EXPECT_EQ(screen->state().figures()._items[2].hsnCd, s("7319"));
    EXPECT_EQ(screen->state().figures()._items[2].gstRate, 12);
    EXPECT_EQ(screen->state().figures()._items[1].quantity, 200);
    // Counted after the older bill was stored, so the check below measures just what F2 adds.
    const qint64 before = bills();
    // Two presses with no settling between them, as from an impatient user: the second arrives
    // while the first save may still be running and must not store or print another bill.
    QTest::keyClick(screen->hotkeys(), Qt::Key_F2);
    QTest::keyClick(screen->hotkeys(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed_.size() == 1u; }));
    // The wait above ends at the first print. This gives a second save time to appear before the
    // counts are checked.
    settle();
    EXPECT_EQ(bills(), before + 1);
    EXPECT_EQ(printed_.size(), 1u);
    // Alpha's GSTIN begins with 03, the state code of Punjab.
    EXPECT_EQ(printed_[0].placeOfSupply, s("Punjab (03)"));
}

TEST_F(SaleBillScreenTest, ViewModeTakesNoInputButReprintsAndCancels) {
    const qint64 id = books_->bill({.type = s("SALE"),
                                    .no = s("S7"),
                                    .date = s("2025-06-02"),
                                    .party = s("P_ALPHA"),
                                    .charges = {{s("X_FREIGHT"), 40}}});
    // With a sale in the copy slot a paste would have a line to bring in, so ignoring the key is a
    // real refusal and not just an empty slot.
    VoucherCopy slot;
    slot.voucherType = s("SALE");
    slot.itemLines.push_back({.name = s("Bolt"), .quantity = 1, .rate = 1});
    VoucherHotkeys::copied() = slot;
    SaleBillScreen* screen = open(int(id));
    ASSERT_EQ(screen->state()._invoiceNoController, s("S7"));
    EXPECT_FALSE(screen->saveButton()->isVisible());
    EXPECT_TRUE(screen->reprintButton()->isVisible());
    EXPECT_EQ(screen->state().figures()._extraChargeRows.at(0).searchText, s("Cartage Outward"));

    for (const auto& [k, m] : {std::pair{Qt::Key_F2, Mods()}, std::pair{Qt::Key_F3, Mods()},
                               std::pair{Qt::Key_F12, Mods(Qt::AltModifier)}})
        key(screen->hotkeys(), k, m);
    EXPECT_TRUE(masters_->opened.isEmpty());
    // The one bill is the one stored above: F2 saved nothing, and the keys were refused without a
    // notice.
    EXPECT_EQ(bills(), 1);
    EXPECT_EQ(notice(), QString());

    // The region takes no click or key, and is not greyed.
    QTest::mouseClick(screen->partyField(), Qt::LeftButton);
    QTest::keyClicks(screen->partyField(), s("zz"));
    settle();
    EXPECT_FALSE(screen->partyField()->hasFocus());
    EXPECT_TRUE(screen->partyField()->isEnabled());
    EXPECT_EQ(screen->partyField()->text(), s("Alpha Traders"));

    // The shortcut and the button must both reprint, and each print adds one record: first 1, then
    // 2.
    key(screen->hotkeys(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(printed_.size(), 1u);
    QTest::mouseClick(screen->reprintButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(printed_.size(), 2u);

    // The answer is set before the key, because the recording dialog replies with it when the
    // screen asks for confirmation.
    dialogs_->userConfirmed = true;
    key(screen->hotkeys(), Qt::Key_X, Qt::AltModifier);
    // A confirmed cancel closes the screen, leaving just the base widget. The bill's row stays in
    // the table and is marked cancelled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav_.depth() == 1; }));
    EXPECT_EQ(db_->scalar(s("SELECT is_cancelled FROM invoice_master WHERE id = ?"), {id})->toInt(),
              1);
}

TEST_F(SaleBillScreenTest, ALockedBillTakesOnlyUnlockInItsRegionWhileSaveStillWorks) {
    SaleBillScreen* screen = open();
    fill(*screen);
    lock(*screen);
    // The party field and the add-charge button lie in the locked region: the name must stay as
    // pasted and the charge rows must stay at two.
    QTest::mouseClick(screen->partyField(), Qt::LeftButton);
    QTest::keyClicks(screen->partyField(), s("zz"));
    QTest::mouseClick(screen->addChargeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->state().party()._partyNameController, s("Alpha Traders"));
    EXPECT_EQ(screen->state().figures()._extraChargeRows.size(), 2u);
    // The banner's button still works in a locked bill, and the request goes through the dialog.
    // Nothing has told the dialog to agree yet, so the bill stays locked for the checks that
    // follow.
    QTest::mouseClick(screen->lockBanner()->unlockButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialogs_->asked, QStringList{s("unlock")});
    // The e-way number and the save button sit outside the region that stops input, which is what
    // keeps them usable while the bill is locked.
    EXPECT_FALSE(screen->billRegion()->isAncestorOf(screen->ewayNumberSection()));
    EXPECT_FALSE(screen->billRegion()->isAncestorOf(screen->saveButton()));
    key(screen->hotkeys(), Qt::Key_F3);  // a new party would change the locked bill
    EXPECT_TRUE(masters_->opened.isEmpty());
    // Saving a locked bill is allowed, and the print shows that it went through.
    key(screen->hotkeys(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed_.size() == 1u; }));

    // Unlocked again, the region takes input.
    SaleBillScreen* next = open();
    fill(*next);
    lock(*next);
    // This time the dialog agrees, so the same button lifts the lock.
    dialogs_->unlockInvoice = true;
    QTest::mouseClick(next->lockBanner()->unlockButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(next->state().eway()._isInvoiceLocked);
    next->partyField()->setFocus();
    // The pasted name is selected so that typing replaces it. Without this the letters would be
    // added to "Alpha Traders" and the check for "ALP" would fail.
    next->partyField()->selectAll();
    QTest::keyClicks(next->partyField(), s("ALP"));
    settle();
    EXPECT_EQ(next->state().party()._partyNameController, s("ALP"));
}

TEST_F(SaleBillScreenTest, TheGridsOwnKeysActOnTheGridAndThePartyFieldLists) {
    SaleBillScreen* screen = open();
    fill(*screen);
    DesktopItemGrid* grid = screen->itemGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), s("sale-grid-1"));
    using Cell = DesktopItemGridState::Cell;
    // F9 removes the row it is pressed in. Bolt goes, so Nut moves to row 0 and Washer to row 1.
    grid->cell(0, Cell::item)->setFocus();
    key(grid->cell(0, Cell::item), Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state().figures()._items.size() == 2u; }));
    // Row 2 is now the first one after the items; F7 there copies the item from the row above,
    // hence Washer.
    grid->cell(2, Cell::item)->setFocus();
    key(grid->cell(2, Cell::item), Qt::Key_F7);
    EXPECT_EQ(grid->cell(2, Cell::item)->text(), s("Washer"));
    // In a grid cell F3 belongs to the grid, whereas the same key sent to the screen's hotkeys
    // opens a new account.
    grid->cell(3, Cell::item)->setFocus();
    key(grid->cell(3, DesktopItemGridState::Cell::item), Qt::Key_F3);
    EXPECT_EQ(masters_->opened, QStringList{s("item:")});  // the grid's new item, not a party
    EXPECT_EQ(screen->itemGrid(), grid);  // typing elsewhere keeps the grid and its rows

    screen->partyField()->setFocus();
    screen->partyField()->selectAll();
    QTest::keyClicks(screen->partyField(), s("ALP"));
    settle();
    EXPECT_EQ(screen->itemGrid(), grid);
    ASSERT_TRUE(screen->partyList()->isVisible());
    // "ALP" matches Alpha Traders and not Beta Supplies, so one entry remains, with the GSTIN on
    // its second line.
    ASSERT_EQ(screen->partyList()->count(), 1);
    EXPECT_EQ(screen->partyList()->item(0)->text(), s("Alpha Traders\nGSTIN: 03AAAPA1111A1Z1"));
    QListWidget* list = screen->partyList();
    // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    settle();
    EXPECT_EQ(screen->state().party()._partyAccountCode, s("P_ALPHA"));
    EXPECT_FALSE(screen->partyList()->isVisible());  // the name now stands in full

    // A charge row from the keyboard and a click on its suggestion.
    const double before = screen->state().figures()._subtotal;
    QTest::mouseClick(screen->addChargeButton(), Qt::LeftButton);
    settle();
    // The added row is reached as 3, with the two pasted charges already in place.
    ASSERT_NE(screen->chargeAccountField(3), nullptr);
    QTest::keyClicks(screen->chargeAccountField(3), s("cart"));
    settle();
    // The suggestion list is looked up under the account field's parent, so it is this row's own
    // list. "cart" has to match in any letter case and leave only Cartage Outward.
    auto* offered = screen->chargeAccountField(3)->parentWidget()->findChild<QListWidget*>();
    ASSERT_TRUE(offered && offered->isVisible() && offered->count() == 1);
    QTest::mouseClick(offered->viewport(), Qt::LeftButton, {},
                      offered->visualItemRect(offered->item(0)).center());
    settle();
    EXPECT_EQ(screen->chargeAccountField(3)->text(), s("Cartage Outward"));
    QTest::keyClicks(screen->chargeAmountField(3), s("12.5"));
    settle();
    // The typed 12.5 counts as 13: the subtotal moves in whole rupees with the half rounded up,
    // which also makes the exact comparison of doubles sound.
    EXPECT_EQ(screen->state().figures()._subtotal, before + 13);
    // A charge that adds shows the bare rupee sign; one that is taken off shows a minus before it.
    EXPECT_EQ(screen->chargeAmountPrefix(3)->text(), s("₹ "));
    EXPECT_EQ(screen->chargeAmountPrefix(1)->text(), s("− ₹ "));

    screen->partyField()->setFocus();
    screen->partyField()->selectAll();
    // No ledger matches "zzz", so the list gives way to the row that says the party is missing.
    QTest::keyClicks(screen->partyField(), s("zzz"));
    settle();
    EXPECT_FALSE(screen->partyList()->isVisible());
    EXPECT_TRUE(screen->partyMissingRow()->isVisible());
}

TEST_F(SaleBillScreenTest, SummaryRowsFollowGstAndTheTaxTypeAndRoundTheGrandTotal) {
    SaleBillScreen* screen = open();
    SaleBillScreenState& st = screen->state();
    const auto shown = [&](const char* key) { return screen->summaryRow(key)->isVisible(); };
    screen->refresh();
    // With no party chosen the bill counts as one within the state, so the tax is split into CGST
    // and SGST.
    EXPECT_TRUE(shown("cgst") && shown("sgst") && !shown("igst"));
    // Beta's GSTIN begins with 07 and the company's with 03. A sale to another state carries IGST
    // alone, and the rows must switch on the selection itself, without a refresh.
    st._selectParty(party(*screen, "P_BETA"));
    EXPECT_TRUE(!shown("cgst") && !shown("sgst") && shown("igst"));
    fill(*screen);
    screen->refresh();
    // 500 + 400 + 50 of lines, 120 of freight and 50 of discount: 1020 and its IGST.
    EXPECT_EQ(screen->summaryAmount("subtotal")->text(),
              SaleBillScreenState::amountText(st.figures()._subtotal));
    EXPECT_EQ(screen->summaryAmount("subtotal")->text(), QStringLiteral("₹1020.00"));
    EXPECT_EQ(screen->summaryAmount("grand")->text(),
              SaleBillScreenState::grandTotalText(st.figures()._grandTotal));
    // The texts: paise on the amounts, the grand total to the rupee.
    EXPECT_EQ(SaleBillScreenState::amountText(100.5), QStringLiteral("₹100.50"));
    EXPECT_EQ(SaleBillScreenState::grandTotalText(100.5), QStringLiteral("₹101"));

    // With GST off for the company the three tax rows go, and the subtotal and grand total stay.
    isGstApplicableNotifier().setValue(false);
    screen->refresh();
    EXPECT_TRUE(shown("subtotal") && shown("grand"));
    EXPECT_FALSE(shown("cgst") || shown("sgst") || shown("igst"));
}

// Under the program's theme, in English and Hindi: the screen's larger and smaller texts are
// sized without the toolkit's refusals (the theme sizes fonts in pixels), "Save & Print" shows
// its "&" (no mnemonic) and each charge row's remove cross is drawn, readable, in its button.
TEST_F(SaleBillScreenTest, ReadsUnderTheThemeAndScreenshots) {
    // Theme and log are in place before the screen is built, so its fonts are sized under the
    // theme and any warning given while building is caught. Both stay in force to the end of the
    // test.
    const AppThemeScope theme;
    const DebugCapture log;
    SaleBillScreen* screen = open();
    fill(*screen);
    EXPECT_FALSE(log.contains(s("setPointSizeF"))) << log.lines().join(s("\n")).toStdString();
    shoot(&nav_, "sale_bill_new_en_1100x680.png");
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        settle();
        // Looked up again for each language, after settling, so the loop does not rely on a
        // pointer from before the texts changed.
        auto* save = screen->findChild<QPushButton*>(s("saleSave"));
        // A single "&" in a button's text marks the next character as a shortcut and is not drawn.
        // An empty mnemonic shows that the sign was escaped.
        EXPECT_EQ(QKeySequence::mnemonic(save->text()), QKeySequence());
        QStringList removes;
        // Faults from the visible remove buttons are gathered in one list, so a failure prints
        // them together.
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->text() == s("✕") && b->isVisible()) {
                // Buttons lower on the form may be scrolled out of sight, and legibility is judged
                // on what is drawn, so each is brought into view first.
                bringIntoView(b);
                removes += legibilityFaults(b);
            }
        EXPECT_EQ(removes, QStringList());
        bringIntoView(save);
        EXPECT_EQ(legibilityFaults(save), QStringList());
    }
    shoot(&nav_, "sale_bill_new_hi_1100x680.png");
    // Back to English before the next pictures, whose file names say "en".
    appLanguageNotifier().setValue(AppLanguage::english);
    nav_.resize(1920, 1080);
    shoot(&nav_, "sale_bill_new_en_maximised.png");
    lock(*screen);
    shoot(&nav_, "sale_bill_locked_en.png");
    // The window goes back to the smaller size named in the last picture's file name.
    nav_.resize(1100, 680);

    // A long bill number, an out-of-state party and a charge give the view-mode picture more to
    // show than a bare bill.
    const qint64 id = books_->bill({.type = s("SALE"),
                                    .no = s("OV/Sales/1001"),
                                    .date = s("2025-06-02"),
                                    .party = s("P_BETA"),
                                    .charges = {{s("X_FREIGHT"), 40}}});
    open(int(id));
    shoot(&nav_, "sale_bill_view_en_1100x680.png");
}

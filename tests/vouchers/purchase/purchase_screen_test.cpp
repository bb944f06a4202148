// The purchase bill screen on a company file: its keys, the save button and the charge rows, the
// summary's rows, a saved bill shown read-only, and screenshots of the four looks.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/open_dialog.h"
#include "fakes/pictures_only.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/purchase/purchase_screen.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Puts a real PurchaseScreen on a navigator over a temporary company file, sends it keys and
// clicks, and reads its widgets and the tables afterwards. The fixture fixes the clock, fakes the
// drive sync and the channels, and seeds one supplier. Each test opens a screen through the
// fixture, changes it by input or by calling its state directly, and lets queued events run before
// it checks the result. The first test follows one new bill through a refused save, the second
// shows a bill written straight into the tables, and the third takes pictures in two languages.
const QString kPurchaseScreenCo = s("OVCOMP001");

class PurchaseScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        AppLanguageNotifier::resetForTests();
        // 20 April 2025 lies in the Indian financial year that began on 1 April, so 31 March 2025
        // in the busy step belongs to the year before.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kPurchaseScreenCo);
        db_ = DatabaseHelper::instance().database();
        PreferenceStore::instance().setString(kPurchaseScreenCo + s("_name"), s("Orvanta Traders"));
        // A GSTIN begins with its state's code: 03 here against 07 for the supplier below, so
        // purchases from that supplier are inter-state and bear IGST.
        PreferenceStore::instance().setString(kPurchaseScreenCo + s("_gstin"), s("03AAACO1234A1Z5"));
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, gstin) VALUES (?, 'SUPA', 'Alpha Mills', 'Alpha Mills', "
                       "'GRP_SUNDRY_CREDITORS', '07ABCPA1234A1Z1')"),
                     {kPurchaseScreenCo});
        // The bottom page. Screens under test go on top of it, and popToFirst() in TearDown comes
        // back to it.
        nav_.push(new QWidget());
        nav_.resize(1100, 900);
        nav_.show();
        // Qt reports a focus widget only for the active window, and key() asks for that widget.
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        // The screens leave and their queued events run while the database and the singletons are
        // still in place; the resets follow.
        nav_.popToFirst();
        settle();
        db_.reset();
        DriveSyncService::resetForTests();
        CompanyWindowLock::resetForTests();
        AppLanguageNotifier::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }
    // Handling one event can post another, so the queue is run several times. It does not wait for
    // timers that are not yet due.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Without an id the screen has no saved bill behind it, in view mode too. The navigator takes
    // the raw pointer, and the tests never delete it.
    PurchaseScreen* open(const char* mode, std::optional<int> id = std::nullopt) {
        auto* screen = new PurchaseScreen(test::processSources(), kPurchaseScreenCo, s(mode), id);
        nav_.push(screen);
        settle();
        return screen;
    }
    // Sends the key to the widget that has the focus, as a keyboard would, and falls back to the
    // hotkeys widget when none has it.
    void key(PurchaseScreen* screen, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : screen->hotkeys(), Qt::Key(k), m);
        settle();
    }
    static void shoot(QWidget& w, const char* name) {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        w.grab().save(QDir(dir).filePath(s(name)));
    }
    // Rate 100 with 18 % GST keeps the sums easy: a quantity of 2 gives 200 and a tax of 36.
    static DesktopItemLine bolt(double qty) {
        return {s("Bolt"), s("7318"), 18, s("PCS"), qty, 100, QString(), true};
    }

    DbTestEnv env_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    NavigatorStack nav_;
};

}  // namespace

TEST_F(PurchaseScreenTest, SaveIsOfferedOnlyWithAnItemAndTheKeysFollowTheMode) {
    PurchaseScreen* screen = open("add");
    PurchaseScreenState& st = screen->state();
    EXPECT_EQ(screen->grid()->objectName(), s("item-grid-0"));
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_FALSE(screen->cancelButton()->isVisible());
    key(screen, Qt::Key_F2);
    EXPECT_TRUE(st.notices.isEmpty()) << "F2 is unbound without an item";

    // Reports lines the way the grid does. The number in the grid's object name is its generation:
    // it stays 0 here and becomes 1 after the paste further down.
    st._onGridChanged({bolt(2)});
    settle();
    EXPECT_EQ(screen->grid()->objectName(), s("item-grid-0")) << "the grid's own lines keep it";
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    key(screen, Qt::Key_F2);
    // The text asks for the supplier's bill number. With an item present F2 reaches the save,
    // which stops at this empty field.
    EXPECT_EQ(st.notices, QStringList{s("कृपया सप्लायर का बिल नंबर भरें।")});
    key(screen, Qt::Key_X, Qt::AltModifier);  // no saved bill: no cancel
    EXPECT_EQ(nav_.top(), screen);

    // One press of the add-charge button gives two rows.
    QTest::mouseClick(screen->addChargeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(st.charges()._extraChargeRows.size(), 2u);

    // A supplier of another state moves the tax to the one IGST row.
    st._selectParty(st._parties.at(0));
    settle();
    EXPECT_TRUE(screen->taxField(2)->isVisibleTo(screen));
    EXPECT_FALSE(screen->taxField(0)->isVisibleTo(screen));
    // 2 x 100 = 200 at 18 % gives 36 of IGST and 236 in all. The two charge rows just added are
    // still empty and add nothing.
    EXPECT_EQ(screen->taxField(2)->text(), s("36.00"));
    EXPECT_EQ(screen->grandTotalLabel()->text(), s("Rs. 236.00"));
    QTest::keyClicks(screen->taxField(3), s("x"));  // "0.00x" reads as no number: adds 0
    settle();
    EXPECT_EQ(screen->grandTotalLabel()->text(), s("Rs. 236.00"));

    // Paste raises the grid's generation.
    VoucherCopy copy;
    copy.voucherType = s("PURCHASE");
    copy.itemLines = {bolt(1), bolt(3)};
    st._pasteVoucher(copy);
    settle();
    EXPECT_EQ(screen->grid()->objectName(), s("item-grid-1"));

    // Busy: while the save of a bill dated in the year before the active one waits on the
    // question of the financial year, the layer covers the body and the save is off.
    FinancialYearHelper::bootstrapIfNeeded(*db_, kPurchaseScreenCo, 2025);
    // The year now active begins on 1 April 2025. Lines and a bill number are set so that the save
    // gets past the check that stopped F2 and reaches the question.
    st._onGridChanged({bolt(1), bolt(3)});
    st._supplierBillNoController = s("SB-7");
    settle();
    st.setInvoiceDate(QDate(2025, 3, 31));
    // The click returns while the save is still waiting for the answer, which is what lets the
    // test look at the busy state.
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QDialog* asked = openDialogOver(screen);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(st._isSaving);
    EXPECT_TRUE(screen->busyLayer()->isVisible());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    shoot(*screen, "purchase_busy.png");
    asked->reject();  // "no": the bill stays unsaved
    settle();
    EXPECT_FALSE(st._isSaving);
    EXPECT_FALSE(screen->busyLayer()->isVisible());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // A refused question must leave no row behind, and the checks above show that the form can be
    // used again.
    EXPECT_EQ(db_->query(s("SELECT id FROM invoice_master")).size(), 0u);
    st.setInvoiceDate(QDate(2025, 4, 20));

    // The supplier is still of another state, yet with GST off the IGST row goes. Row 3 does not
    // depend on GST and stays.
    isGstApplicableNotifier().setValue(false);
    screen->refresh();
    EXPECT_EQ(screen->summaryTitle()->text(), s("Bill Summary"));
    EXPECT_FALSE(screen->taxField(2)->isVisibleTo(screen));
    EXPECT_TRUE(screen->taxField(3)->isVisibleTo(screen));
}

TEST_F(PurchaseScreenTest, ASavedBillIsShownReadOnlyWithItsCancel) {
    // Written by SQL, so the view is tested apart from the save. The figures agree with the line
    // below: 10 x 100 = 1000, 18 % IGST 180, total 1180.
    db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                   "invoice_date, account_code, company_state_code, customer_state_code, "
                   "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, round_off, "
                   "grand_total) VALUES (?, 'PURCHASE', 'INV 12', '2025-04-05', 'SUPA', '03', "
                   "'07', 'B2B', 1000, 0, 0, 180, 0, 1180)"),
                 {kPurchaseScreenCo});
    const int id = db_->scalar(s("SELECT id FROM invoice_master"))->toInt();
    db_->execute(
        s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, uqc_code, "
          "quantity, rate, gst_rate, cgst_amount, sgst_amount, igst_amount) VALUES (?, 'Bolt', "
          "'7318', 'PCS', 10, 100, 18, 0, 0, 180)"),
        {id});
    PurchaseScreen* screen = open("view", id);
    EXPECT_EQ(screen->state().lines()._items.size(), 1u);
    // Loading the saved lines raised the generation once, so the grid was built from them.
    EXPECT_EQ(screen->grid()->objectName(), s("item-grid-1"));
    EXPECT_EQ(screen->grid()->state().rowCount() >= 1, true);
    EXPECT_FALSE(screen->saveButton()->isVisible());
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
    EXPECT_EQ(screen->taxField(2)->text(), s("180.00"));
    EXPECT_TRUE(screen->taxField(2)->isReadOnly());
    EXPECT_EQ(screen->grandTotalLabel()->text(), s("Rs. 1180.00"));
    EXPECT_FALSE(screen->scanCard()->isVisible());
    shoot(*screen, "purchase_view.png");
    nav_.pop();
    settle();

    // View mode without a bill: there is nothing to cancel, so the button is off and Alt+X must
    // leave the screen on top.
    PurchaseScreen* empty = open("view");
    EXPECT_FALSE(empty->cancelButton()->isEnabled());
    key(empty, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(nav_.top(), empty);
}

TEST_F(PurchaseScreenTest, ScreenshotsOfANewBillInEnglishAndHindi) {
    ORVANTA_PICTURES_ONLY();
    for (const auto& [language, name] : {std::pair{AppLanguage::english, "purchase_new_en.png"},
                                         std::pair{AppLanguage::hindi, "purchase_new_hi.png"}}) {
        // Set before the screen is opened, so that its texts are built in this language from the
        // start.
        appLanguageNotifier().setValue(language);
        PurchaseScreen* screen = open("add");
        PurchaseScreenState& st = screen->state();
        st._supplierBillNoController = s("INV 12");
        st._selectParty(st._parties.at(0));
        // Lines and a charge from outside the grid (a pasted bill's): the grid is built from
        // them.
        VoucherCopy copy;
        copy.voucherType = s("PURCHASE");
        copy.itemLines = {bolt(10)};
        copy.extraCharges = {{s("ACC_FREIGHT_INWARD"), s("100.40")}};
        st._pasteVoucher(copy);
        settle();
        // Called after the paste has settled, when the lines and the freight are already part of
        // the bill.
        st._autoFillRoundOff();
        settle();
        shoot(*screen, name);
        nav_.pop();
        settle();
    }
}

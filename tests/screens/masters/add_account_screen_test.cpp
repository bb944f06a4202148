// The account master screen under the offscreen platform: typing rules of the identifier and
// number fields, the group field's keyboard, the keyboard save, the long-press account list,
// the bill and cheque dialogs, and screenshots of its main states in English and Hindi (PNG
// files under <build>/screenshots for a reviewer).
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "fakes/app_theme_scope.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/depreciation_rate_service.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Checks `pred` about every 5 ms, and QTest::qWait runs the event loop between checks, so timers,
// coroutines and dialogs move on while the test waits. `ms` counts the planned waits and not the
// measured time. On time-out it returns false and fails nothing, so the caller has to test the
// result.
template <typename Pred>
bool until(Pred pred, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (pred()) return true;
        QTest::qWait(5);
    }
    // One more check after the last wait, for a condition that came true during it.
    return pred();
}

// Tests on the real widget tree over a company file of their own. A test calls open(), finds
// widgets by their object names, sends key and mouse events, and reads or sets the form's state
// directly through screen_->state(). What a test changes in the process (notifiers, clock,
// verifier) is put back in SetUp or TearDown.
class AccountScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        appLanguageNotifier().resetForTests();
        DepreciationRateService::resetForTests();
        PincodeLookup::resetForTests();
        // The rate table is copied from the source tree named by ORVANTA_SOURCE_DIR into the
        // test's own data folder, before a screen is opened.
        QFile rates(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                    s("/assets/data/income_tax_depreciation_rates_india.csv"));
        rates.open(QIODevice::ReadOnly);
        env_.writeDataFile(s("income_tax_depreciation_rates_india.csv"), rates.readAll());
        Clock::setFixed(QDateTime(QDate(2025, 11, 20), QTime(10, 0)));
        // The company is chosen first, because database() takes no argument and hands out the file
        // of the chosen one.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override {
        // The verifier is static and outlives the test that set it, while its lambda refers to
        // that test's local `calls`. An empty function takes it out.
        AddAccountScreen::setGstinVerifier({});
        // The screen goes before the database handle, so it is not left standing on a closed file.
        screen_.reset();
        db_.reset();
        appLanguageNotifier().resetForTests();
        Clock::reset();
    }
    // Opens the form for a new account, or for the account `code` when one is given. A second call
    // replaces the screen, so widget pointers found before it are dead afterwards.
    AddAccountScreen& open(std::optional<QString> code = std::nullopt) {
        screen_ =
            std::make_unique<AddAccountScreen>(processSources(), kCo, QString(), nullptr, code);
        screen_->resize(900, 1000);
        screen_->show();
        // The groups that pick() walks through come with the load, so nothing may be picked before
        // the loading flag drops.
        EXPECT_TRUE(until([&] { return !screen_->state()._isLoading; }));
        return *screen_;
    }
    // Finds a widget by object name at any depth; null if the name or the type T does not match.
    template <typename T = QWidget>
    T* child(const char* name) {
        return screen_->findChild<T*>(s(name));
    }
    // Waits for a visible dialog with this name, since a click or a coroutine may bring it up only
    // on a later turn of the event loop. It looks at all the matches, because a closed dialog of
    // the same name can still await its deletion. Null after the time-out.
    template <typename T = QDialog>
    T* shown(const char* name) {
        T* found = nullptr;
        until([&] {
            for (auto* d : screen_->findChildren<T*>(s(name)))
                if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }
    // Picks the group in the state and goes round the text field; a code that is not among the
    // loaded groups changes nothing.
    void pick(const char* code) {
        for (const auto& g : screen_->state()._groups)
            if (g.code == s(code)) screen_->state()._onGroupPicked(g);
    }
    // Runs the event loop a few times so that pending layout and painting are done before the
    // grab. A failed save marks the test as failed but leaves only this function, and the test
    // goes on.
    static void shoot(QWidget& w, const QString& name) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
    }

    // Members are destroyed in reverse order, so the environment outlasts the handle and the
    // screen that use its files.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<AddAccountScreen> screen_;
};

TEST_F(AccountScreen, IdentifierAndNumberFieldsTakeTheirForm) {
    // Set before open(), so that the form comes up with its GSTIN field.
    isGstApplicableNotifier().setValue(true);
    open();
    pick("GRP_SUNDRY_CREDITORS");
    auto* gstin = child<QLineEdit>("gstinField");
    ASSERT_TRUE(gstin->isVisible());
    // Eighteen characters are typed and the first fifteen stay, in capitals. The leading 27 gives
    // Maharashtra, and the ten characters after it, ABCDE1234F, give the PAN, whose field is
    // locked as long as the GSTIN supplies it.
    QTest::keyClicks(gstin, s("27abcde1234f1z5xyz"));
    EXPECT_EQ(gstin->text(), s("27ABCDE1234F1Z5"));
    EXPECT_EQ(child<QLineEdit>("stateField")->text(), s("Maharashtra"));
    EXPECT_EQ(child<QLineEdit>("panField")->text(), s("ABCDE1234F"));
    EXPECT_FALSE(child<QLineEdit>("panField")->isEnabled());
    EXPECT_TRUE(child<QLabel>("gstinNote")->text().contains(s("Maharashtra")));
    gstin->clear();
    // QLineEdit::clear() does not send textEdited, which Qt keeps for the user's own edits, so the
    // state is emptied too; the PAN can then be typed by hand.
    screen_->state().setGstin(QString());
    auto* pan = child<QLineEdit>("panField");
    QTest::keyClicks(pan, s("abcde1234fgh"));
    EXPECT_EQ(pan->text(), s("ABCDE1234F"));
    auto* mobile = child<QLineEdit>("mobileField");
    // The letter is dropped first, leaving 9876543210123, and then the first ten digits are kept.
    QTest::keyClicks(mobile, s("98a76543210123"));
    EXPECT_EQ(mobile->text(), s("9876543210"));
    auto* pin = child<QLineEdit>("pincodeField");
    // Without the x this is 1410012, cut to six digits: 141001.
    QTest::keyClicks(pin, s("14x10012"));
    EXPECT_EQ(pin->text(), s("141001"));
    child<QCheckBox>("msmeSwitch")->click();
    auto* msme = child<QLineEdit>("msmeNoField");
    ASSERT_TRUE(msme->isVisible());
    QTest::keyClicks(msme, s("udyam-pb"));
    EXPECT_EQ(msme->text(), s("UDYAM-PB"));
    // A capital starts each word, also after a slash or a hyphen.
    QTest::keyClicks(child<QLineEdit>("addressField"), s("12 mall road/near-gate"));
    EXPECT_EQ(child<QLineEdit>("addressField")->text(), s("12 Mall Road/Near-Gate"));
}

TEST_F(AccountScreen, VerifyFillsTheFormThroughTheVerifierThenShowsItsResult) {
    isGstApplicableNotifier().setValue(true);
    // Records the order of events: the GSTIN when the verifier is asked, then "result" when its
    // result is shown.
    QStringList calls;
    // A coroutine lambda reaches its captures through the lambda object, which must therefore live
    // until the coroutine ends; the GSTIN is taken by value and lives in the coroutine itself.
    AddAccountScreen::setGstinVerifier(
        [&calls](QWidget*,
                 QString gstin) -> QCoro::Task<std::optional<AddAccountState::VerifiedTaxpayer>> {
            calls << gstin;
            AddAccountState::VerifiedTaxpayer tp{
                gstin, true, s("Sharma Traders"), s("12 Mall Road"), s("Amritsar"), s("Punjab"),
                s(""), {}};
            tp.showResult = [&calls](QWidget*) -> QCoro::Task<> {
                calls << s("result");
                co_return;
            };
            co_return tp;
        });
    open();
    pick("GRP_SUNDRY_DEBTORS");
    auto* verify = child<QPushButton>("verifyGstinButton");
    // The button stays hidden until a full GSTIN has been typed.
    EXPECT_FALSE(verify->isVisible());
    QTest::keyClicks(child<QLineEdit>("gstinField"), s("03ABCDE1234F1Z5"));
    ASSERT_TRUE(verify->isVisible());
    verify->click();
    EXPECT_TRUE(until([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{s("03ABCDE1234F1Z5"), s("result")}));
    EXPECT_EQ(child<QLineEdit>("nameField")->text(), s("Sharma Traders"));
    EXPECT_EQ(child<QLineEdit>("addressField")->text(), s("12 Mall Road"));
    EXPECT_TRUE(child<QLabel>("gstinNote")->text().contains(s("✓")));
}

TEST_F(AccountScreen, GroupFieldPicksByKeyboardAndSavesByKeyboard) {
    open();
    auto* group = child<QLineEdit>("groupField");
    group->setFocus();
    // Of the groups offered, one has "deb" in its name, so Down and Return land on Sundry Debtors.
    QTest::keyClicks(group, s("deb"));
    auto* list = child<QListWidget>("groupList");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 1);
    QTest::keyClick(group, Qt::Key_Down);
    QTest::keyClick(group, Qt::Key_Return);
    ASSERT_TRUE(screen_->state()._selectedGroup.has_value());
    EXPECT_EQ(screen_->state()._selectedGroup->code, s("GRP_SUNDRY_DEBTORS"));
    EXPECT_EQ(group->text(), s("Sundry Debtors"));
    // Any change to the text drops the picked group, as the text no longer names it. Backspace
    // restores the name, and the group is picked again from the list.
    QTest::keyClicks(group, s("x"));
    EXPECT_FALSE(screen_->state()._selectedGroup.has_value());
    QTest::keyClick(group, Qt::Key_Backspace);
    QTest::keyClick(group, Qt::Key_Down);
    QTest::keyClick(group, Qt::Key_Return);
    ASSERT_TRUE(screen_->state()._selectedGroup.has_value());

    QTest::keyClicks(child<QLineEdit>("nameField"), s("sharma traders"));
    EXPECT_EQ(child<QLineEdit>("nameField")->text(), s("Sharma Traders"));
    // A debtor is not saved without a PAN and a PIN code.
    QTest::keyClicks(child<QLineEdit>("panField"), s("ABCDE1234F"));
    QTest::keyClicks(child<QLineEdit>("pincodeField"), s("141001"));
    QTest::keyClicks(child<QLineEdit>("paymentTermsField"), s("30"));
    auto* save = child<QPushButton>("saveAccountButton");
    save->setFocus();
    // Space presses the focused button, so the whole entry is made without the mouse.
    QTest::keyClick(save, Qt::Key_Space);
    auto* saved = shown<QMessageBox>("accountSavedDialog");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->text(),
              s("Account saved successfully (Payment Terms: 30 Days). Add another account?"));
    // The button is found by its English label, which holds because SetUp resets the language.
    for (auto* b : saved->buttons())
        if (b->text() == s("Add Another")) b->click();
    EXPECT_TRUE(until([&] { return child<QLineEdit>("nameField")->text().isEmpty(); }));
    EXPECT_EQ(
        db_->scalar(s("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Sharma Traders'"))->toInt(),
        1);
}

TEST_F(AccountScreen, LongPressListsAccountsAndABankRowOnlyExplains) {
    // Both rows are in the file before the screen opens: a user's account with a credit of 250,
    // stored as -250, and one in the bank group.
    db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                   "opening_balance) VALUES (?, 'USR_ACC_1', 'Gupta Sons', 'Gupta Sons', "
                   "'GRP_SUNDRY_DEBTORS', -250), (?, 'BANK_1', 'HDFC Current', 'HDFC', "
                   "'GRP_BANK_ACCOUNTS', 0)"),
                 {kCo, kCo});
    open();
    // qt_scrollarea_viewport is the name Qt itself gives the viewport of a scroll area, the widget
    // that gets a press on an empty part of the form.
    auto* viewport =
        child<QWidget>("accountForm")->findChild<QWidget*>(s("qt_scrollarea_viewport"));
    ASSERT_NE(viewport, nullptr);
    // The button is held until the sheet is up; releasing it sooner would make this a click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    auto* sheet = shown("existingAccountsSheet");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    auto* list = sheet->findChild<QListWidget*>(s("accountList"));
    // The search also looks at account codes, whatever their case: "usr_acc_" finds USR_ACC_1 and
    // leaves BANK_1 out.
    QTest::keyClicks(sheet->findChild<QLineEdit*>(s("accountSearch")), s("usr_acc_"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().contains(s("Gupta Sons")));
    EXPECT_TRUE(list->item(0)->text().contains(s("₹-250.0")));
    sheet->findChild<QLineEdit*>(s("accountSearch"))->setText(s("hdfc"));
    ASSERT_EQ(list->count(), 1);
    // The signal is sent directly, so the test needs no position of the row on screen.
    Q_EMIT list->itemClicked(list->item(0));
    auto* notice = shown<QMessageBox>("primaryBankNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(screen_->findChild<QMessageBox*>(s("accountActions")), nullptr);
    // The pointer turns null when the message box is deleted, which tells more than its being
    // hidden.
    const QPointer<QMessageBox> gone(notice);
    notice->buttons().front()->click();
    EXPECT_TRUE(until([&] { return !gone; }));
}

TEST_F(AccountScreen, BillDialogAddsOnlyRealBillsAndCancelKeepsTheList) {
    open();
    pick("GRP_SUNDRY_DEBTORS");
    screen_->state().setOpeningAmount(s("1000"));
    screen_->state().setOpeningBills({{std::nullopt, s("A"), QDate(2025, 4, 1), 600},
                                      {std::nullopt, s("B"), QDate(2025, 4, 2), 400}});
    screen_->refresh();
    auto* row = child<QPushButton>("billBreakdownRow");
    EXPECT_TRUE(row->text().contains(s("2 bills — ₹1000.00")));
    EXPECT_FALSE(row->text().contains(s("does not match")));
    // The bills add up to 1000.00; two paise of difference is a mismatch, whereas one paisa would
    // still pass.
    screen_->state().setOpeningAmount(s("1000.02"));
    EXPECT_TRUE(row->text().contains(s(" (does not match Opening Balance)")));

    row->click();
    auto* dialog = shown("billBreakdownDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>(s("billTotal"))->text().contains(s("(mismatch)")));
    dialog->findChild<QPushButton*>(s("addBillButton"))->click();
    auto* add = shown("addBillDialog");
    ASSERT_NE(add, nullptr);
    auto* ref = add->findChild<QLineEdit*>(s("billRefField"));
    auto* amount = add->findChild<QLineEdit*>(s("billAmountField"));
    auto* confirm = add->findChild<QPushButton*>(s("addBillConfirm"));
    // Zero, a negative, a word, a figure with a comma and a reference of blanks: each must leave
    // the dialog open.
    for (const auto& [r, a] : std::vector<std::pair<const char*, const char*>>{
             {"X1", "0"}, {"X1", "-5"}, {"X1", "abc"}, {"X1", "1,000"}, {"   ", "10"}}) {
        ref->setText(s(r));
        amount->setText(s(a));
        confirm->click();
        // Gives a dialog that wrongly accepted the input the chance to close before it is checked.
        QApplication::processEvents();
        EXPECT_TRUE(add->isVisible()) << r << " " << a;
    }
    ref->setText(s("C"));
    amount->setText(s("25"));
    confirm->click();
    EXPECT_TRUE(
        until([&] { return dialog->findChild<QListWidget*>(s("billList"))->count() == 3; }));
    const QPointer<QDialog> gone(dialog);
    // The third bill is in the dialog's own list; Cancel drops it, and the state still has the two
    // it started with.
    dialog->findChild<QPushButton*>(s("billCancel"))->click();
    EXPECT_TRUE(until([&] { return !gone; }));
    EXPECT_EQ(screen_->state()._openingBills.size(), 2u);

    screen_->state().setUnclearedCheques({{std::nullopt, s("1"), QDate(2025, 4, 1), 1},
                                          {std::nullopt, s("2"), QDate(2025, 4, 1), 1},
                                          {std::nullopt, s("3"), QDate(2025, 4, 1), 1}},
                                         {});
    screen_->refresh();
    EXPECT_TRUE(child<QPushButton>("bankBreakdownRow")
                    ->text()
                    .contains(s("3 issued, 0 deposited (uncleared)")));
}

// Under the program's theme, in English and Hindi: every text of the creditor's form reads (the
// bill-wise row in its own colour on white, a matching and a mismatching breakdown), and the
// pictures of the form's main states for a reviewer.
TEST_F(AccountScreen, ReadsUnderTheThemeInEnglishAndHindi) {
    const AppThemeScope theme;
    isGstApplicableNotifier().setValue(true);
    // Stock opening at 1000 Dr: the banner shows what the creditor's opening leaves of it.
    {
        // A state without a screen is enough to store the account, and the block ends it before
        // the screens load the openings.
        AddAccountState stock(processSources(), kCo);
        QCoro::waitFor(stock._initAndLoadData());
        stock._nameController = s("Opening Stock");
        for (const auto& g : stock._groups)
            if (g.code == s("GRP_STOCK_IN_HAND")) stock._onGroupPicked(g);
        stock.setOpeningAmount(s("1000"));
        ASSERT_EQ(QCoro::waitFor(stock._saveAccount()).kind,
                  AddAccountState::SaveResult::Kind::inserted);
    }
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        const QString tag = language == AppLanguage::hindi ? s("hi") : s("en");
        // Set before open(), so that the whole form is built in this language.
        appLanguageNotifier().setValue(language);
        auto& screen = open();
        pick("GRP_SUNDRY_CREDITORS");
        screen.state()._nameController = s("Sharma Traders");
        screen.state().setGstin(s("27ABCDE1234F1Z5"));
        screen.state().setOpeningSide(s("Cr"));
        // Against 1000 Dr of stock, 400 Cr leaves a difference of 600 for the banner.
        screen.state().setOpeningAmount(s("400"));
        screen.state().setOpeningBills({{std::nullopt, s("INV-7"), QDate(2025, 3, 3), 400}});
        screen.refresh();
        shoot(screen, s("account_creditor_") + tag + s(".png"));
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the faults.
        EXPECT_EQ(legibilityFaults(&screen), QStringList()) << tag.toStdString();
        auto* billRow = child<QPushButton>("billBreakdownRow");
        // The expected text comes from the same template in the current language, so one check
        // serves both.
        EXPECT_TRUE(billRow->text().contains(
            AppStrings::template_(s("acc_opening_bills_summary_template"),
                                  {{s("count"), s("1")}, {s("amount"), s("400.00")}})));
        bringIntoView(billRow);
        EXPECT_EQ(legibilityFaults(billRow), QStringList()) << tag.toStdString();
        // The bill stays at 400, so the row now shows a mismatch.
        screen.state().setOpeningAmount(s("450"));
        screen.refresh();
        bringIntoView(billRow);
        EXPECT_EQ(legibilityFaults(billRow), QStringList()) << tag.toStdString();
        shoot(screen, s("account_creditor_bills_mismatch_") + tag + s(".png"));

        pick("GRP_FIXED_ASSETS");
        auto& st = screen.state();
        // The category comes first: the type is picked by its index, here the first one.
        st.pickAssetCategory(st._assetCategories.front().first);
        st.pickAssetType(0);
        // After 3 October, so the asset counts as held for less than 180 days of that year.
        st.pickPurchaseDate(QDate(2025, 10, 20));
        shoot(screen, s("account_asset_") + tag + s(".png"));

        screen._openManageGroupsSheet();
        auto* groups = shown("manageGroupsSheet");
        ASSERT_NE(groups, nullptr);
        shoot(*groups, s("account_manage_groups_") + tag + s(".png"));
        const QPointer<QDialog> groupsGone(groups);
        groups->reject();
        // The sheet must be gone before the next language's open() replaces the screen it belongs
        // to.
        EXPECT_TRUE(until([&] { return !groupsGone; }));

        pick("GRP_SUNDRY_CREDITORS");
        screen._showOpeningBalanceBreakdownDialog();
        auto* bills = shown("billBreakdownDialog");
        ASSERT_NE(bills, nullptr);
        shoot(*bills, s("account_bill_breakdown_") + tag + s(".png"));
        const QPointer<QDialog> billsGone(bills);
        bills->reject();
        EXPECT_TRUE(until([&] { return !billsGone; }));
    }
}

}  // namespace

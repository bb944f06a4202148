// The voucher configuration and profile screens driven by keys, and the logout's end state on
// a real data root: lock, active company, copied voucher, app-lock keys, the one page left.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "fakes/app_theme_scope.h"
#include "fakes/debug_capture.h"
#include "fakes/desktop_sources.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/own_company.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/reports_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/company/bill_series_screen.h"
#include "screens/company/profile_screen.h"
#include "screens/company/voucher_numbering_screen.h"
#include "screens/incometax/itr_computation_screen.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/helpers/helper_process.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/active_company.h"
#include "services/prefs/app_language_store.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "vouchers/bank/payment_screen.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "vouchers/notes/credit_note_screen.h"
#include "vouchers/purchase/purchase_screen.h"
#include "vouchers/sale/sale_bill_screen.h"
#include "widgets/bars/brand_footer.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Saves a picture of `w` when ORVANTA_SHOT_DIR names a folder.
void shoot(QWidget* w, const char* name) {
    // An unset variable reads as an empty string, so ordinary runs return here and take no
    // pictures.
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // The wait runs the event loop, so pending layout and painting can finish before the grab.
    QTest::qWait(100);
    // The result of the save is dropped: a picture that can't be written doesn't fail the test.
    w->grab().save(QDir(dir).filePath(s(name) + s(".png")));
}

// Polls the application's top-level widgets up to 50 times with 10 ms between rounds, so it gives
// up after roughly half a second. Only a visible widget counts, which skips a closed dialog of the
// same name that still exists. The result is null when nothing turns up or when the widget found
// isn't a T, so callers check it before use.
template <typename T>
T* waitForDialog(const char* name) {
    for (int i = 0; i < 50; ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == s(name) && w->isVisible()) return qobject_cast<T*>(w);
        QTest::qWait(10);
    }
    return nullptr;
}

// Adds one helper to the application fixture, for the tests that need a screen standing as its own
// exposed window.
class CompanySettingsScreens : public AppTestFixture {
  protected:
    void show(QWidget* w) {
        w->resize(900, 1000);
        w->show();
        // A failed assertion here returns from this helper only; the test that called it is marked
        // failed but runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Tests that read the application's focus widget, or move it with Tab, need this window to
        // be the active one.
        w->activateWindow();
    }
};

// Every screen with the maker's strip shows the maker it is handed (in its sources or as its own
// argument), not the deployment's own; the voucher keys hand it on to the list they open.
TEST_F(CompanySettingsScreens, FootersShowTheMakerTheyAreHanded) {
    MakerContact maker;
    maker.phones = {s("98765 43210"), s("0161 400 400")};
    maker.webAddress = s("own-makers.example");
    // Were the deployment's address the same as this one, a screen showing the wrong maker would
    // still pass.
    ASSERT_NE(DeploymentSettings::instance().maker.webAddress, maker.webAddress);
    OwnCompany company;
    company.sources->maker = maker;
    OwnDesktop desk(*company.sources);
    desk.deployment.maker = maker;
    const ItemBillSources bills = company.sources->sources();
    const ReportSources reports = reportSourcesOf(*company.sources);
    // Stands in for each of the five amounts the income tax screen is given. It captures nothing,
    // so its coroutine has no closure to outlive.
    const auto noAmount = []() -> QCoro::Task<double> { co_return 0.0; };
    // Factories rather than finished screens: each one is built, checked and destroyed before the
    // next is made. They capture the locals above by reference, so they must run within this test.
    const std::vector<std::function<QWidget*()>> screens{
        [&] { return new VoucherNumberingScreen(bills, maker); },
        [&] { return new ProfileScreen(desk.sources()); },
        [&] { return new JournalVoucherScreen(bills, kCo, s("add"), std::nullopt); },
        [&] { return new PaymentScreen(bills, kCo, s("add"), std::nullopt); },
        [&] { return new SaleBillScreen(bills, kCo, s("add"), std::nullopt); },
        [&] { return new PurchaseScreen(bills, kCo, s("add"), std::nullopt); },
        [&] { return new CreditNoteScreen(bills, kCo, s("add"), std::nullopt); },
        [&] { return new AddAccountScreen(bills, kCo); },
        [&] {
            return new VoucherListScreen(company.sources->books, maker, kCo, s("SALE"),
                                         s("vtype_sale"), 0xFF16A34A, {});
        },
        [&] { return new ReportsScreen(maker, kCo); },
        [&] { return new TrialBalanceScreen(reports, kCo); },
        [&] { return new TdsReportScreen(reports, kCo); },
        [&] {
            return new ItrComputationScreen(s("Sample Traders"), s("ABCDE1234F"), s("2025-26"), kCo,
                                            noAmount, noAmount, noAmount, noAmount, noAmount,
                                            ItrServices::defaults(bills));
        },
    };
    // Demands exactly one footer in the screen's whole widget tree. The two phones must come out
    // as one text joined by a comma and a space. The assertion leaves only this lambda, so the
    // loop below still checks the remaining screens.
    const auto expectOwnMaker = [](QWidget* screen) {
        // The object name in the trace tells which screen failed, since all of them share these
        // checks.
        SCOPED_TRACE(screen->objectName().toStdString());
        const QList<BrandFooter*> footers = screen->findChildren<BrandFooter*>();
        ASSERT_EQ(footers.size(), 1);
        EXPECT_EQ(footers.front()->phoneLabel()->text(), s("98765 43210, 0161 400 400"));
        EXPECT_EQ(footers.front()->webLabel()->text(), s("own-makers.example"));
    };
    for (const auto& make : screens) {
        const std::unique_ptr<QWidget> screen(make());
        expectOwnMaker(screen.get());
    }

    NavigatorStack nav;
    auto* journal = new JournalVoucherScreen(bills, kCo, s("add"), std::nullopt);
    nav.push(journal);
    QTest::keyClick(journal->hotkeys(), Qt::Key_F5);
    // If the key opened nothing, the journal is still on top and the cast gives null, which the
    // next assertion catches.
    auto* list = dynamic_cast<VoucherListScreen*>(nav.top());
    ASSERT_NE(list, nullptr);
    expectOwnMaker(list);
    QTest::qWait(50);  // the list's load, over the test's own books
    company.expectProcessUntouched();
}

TEST_F(CompanySettingsScreens, NumberingCardsOpenOneAtATimeByKeys) {
    ActiveCompany::setId(kCo, prefs());
    VoucherNumberingScreen screen(test::processSources(), MakerContact{});
    show(&screen);
    // The heads are picked by index: 0 opens the sales section and 3 the contra section, as the
    // lookups below confirm.
    QPushButton* sales = screen.cardHead(0);
    QPushButton* contra = screen.cardHead(3);
    sales->setFocus();
    QTest::keyClick(sales, Qt::Key_Space);
    EXPECT_EQ(screen.state().expanded(), 0);
    EXPECT_TRUE(screen.findChild<QWidget*>(s("section_sales")));
    shoot(&screen, "numbering_sales_open");

    contra->setFocus();
    QTest::keyClick(contra, Qt::Key_Return);
    EXPECT_EQ(screen.state().expanded(), 3);
    // The closed section has to leave the widget tree, not just be hidden, because findChild also
    // returns hidden children. Events run first so that pending work can finish.
    QApplication::processEvents();
    EXPECT_FALSE(screen.findChild<QWidget*>(s("section_sales")));
    EXPECT_TRUE(screen.findChild<QWidget*>(s("section_contra")));

    // Copies on the sales card: plus stops at 9, minus at 1.
    QTest::keyClick(sales, Qt::Key_Enter);
    // Looked up only now: the first sales section went away when contra opened, so a pointer taken
    // earlier would be stale.
    auto* plus = screen.findChild<QPushButton*>(s("copiesPlus"));
    auto* minus = screen.findChild<QPushButton*>(s("copiesMinus"));
    ASSERT_TRUE(plus && minus);
    // The count starts at its lower limit of 1, so minus is disabled from the outset.
    EXPECT_FALSE(minus->isEnabled());
    plus->setFocus();
    // From 1, eight presses reach 9 and disable plus, which ends the loop. The cap of 12 keeps a
    // button that never disables from looping forever, and the checks below then fail.
    for (int i = 0; i < 12 && plus->isEnabled(); ++i) QTest::keyClick(plus, Qt::Key_Space);
    EXPECT_EQ(screen.state().row(0).copies, 9);
    EXPECT_FALSE(plus->isEnabled());
    minus->setFocus();
    for (int i = 0; i < 12 && minus->isEnabled(); ++i) QTest::keyClick(minus, Qt::Key_Space);
    EXPECT_EQ(screen.state().row(0).copies, 1);
    EXPECT_FALSE(minus->isEnabled());

    // The application tells its windows of a new language; here the test does.
    AppLanguageStore::set(AppLanguage::hindi);
    // sendEvent delivers the event before it returns; the processEvents after it covers whatever
    // the screen posts in response.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&screen, &change);
    QApplication::processEvents();
    // The button is found again by name, so the check holds even if the language change rebuilt
    // it.
    EXPECT_EQ(screen.findChild<QPushButton*>(s("vnumSave"))->text(),
              AppStrings::get(s("vnum_save_configuration"), AppLanguage::hindi));
    shoot(&screen, "numbering_sales_open_hi");
}

// The save of an open company's configuration, pressed again and again, then the screen closed:
// the screen's guard survives every save and Qt finds nothing deleted behind its owner's back.
TEST_F(CompanySettingsScreens, SavingTheConfigurationKeepsTheScreensGuardWhole) {
    // The company is made active in the preferences and also selected in the database before the
    // screen is built.
    ActiveCompany::setId(kCo, prefs());
    DatabaseHelper::instance().selectCompany(kCo);
    // Starts before the screen exists, so messages from its building, its saves and its deletion
    // are all caught.
    DebugCapture debug;
    auto* screen = new VoucherNumberingScreen(test::processSources(), MakerContact{});
    show(screen);
    auto* save = screen->findChild<QPushButton*>(s("vnumSave"));
    ASSERT_NE(save, nullptr);
    // Each press gets 50 ms of event loop, so the work it starts can go on before the next press.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::qWait(50);
    }
    QPointer<VoucherNumberingScreen> guard(screen);
    delete screen;
    EXPECT_TRUE(guard.isNull());
    // Qt prints a warning with these words when an object held by a shared pointer is deleted
    // directly, so its absence from the captured lines is the proof.
    for (const QString& line : debug.lines())
        EXPECT_FALSE(line.contains(s("shared QObject"))) << line.toStdString();
}

// Under the program's theme every text of the numbering cards reads: the card heads on white,
// the copies' minus and plus drawn in their small buttons; in English and Hindi.
TEST_F(CompanySettingsScreens, NumberingCardsReadUnderTheThemeInEnglishAndHindi) {
    const AppThemeScope theme;
    ActiveCompany::setId(kCo, prefs());
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        // Set before the screen is built, so its texts are in this language from the start.
        appLanguageNotifier().setValue(language);
        VoucherNumberingScreen screen(test::processSources(), MakerContact{});
        show(&screen);
        screen.cardHead(0)->click();
        QTest::qWait(50);
        ASSERT_TRUE(screen.findChild<QPushButton*>(s("copiesPlus")));
        const QString tag = language == AppLanguage::hindi ? s("hi") : s("en");
        // The card opens over a few frames: its fields lie inside it once it stands open.
        (void)QTest::qWaitFor([&] { return legibilityFaults(&screen).isEmpty(); }, 10000);
        // The wait's result is ignored and the faults are gathered once more here, so a failure
        // prints the faults themselves rather than a bare timeout.
        EXPECT_EQ(legibilityFaults(&screen), QStringList()) << tag.toStdString();
        EXPECT_TRUE(saveScreenshot(&screen, s("numbering_sales_open_") + tag + s(".png")));
    }
}

TEST_F(CompanySettingsScreens, ProfileLanguageByKeysTurnsTheScreenHindi) {
    ProfileScreen screen(test::processDesktopSources());
    show(&screen);
    screen.setFocus();
    shoot(&screen, "profile");
    QWidget* w = QApplication::focusWidget();
    // Tabs at most ten times towards the language card. When nothing has the focus, the key goes
    // to the screen itself, because keyClick needs a real widget.
    for (int i = 0; i < 10 && QApplication::focusWidget() != screen.languageCard(); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen,
                        Qt::Key_Tab);
    }
    (void)w;
    ASSERT_EQ(QApplication::focusWidget(), screen.languageCard());
    QTest::keyClick(screen.languageCard(), Qt::Key_Return);
    auto* dialog = waitForDialog<QDialog>("languageDialog");
    ASSERT_TRUE(dialog);
    auto* list = dialog->findChild<QListWidget*>(s("languageChoices"));
    // The test counts on a single Down putting the choice on Hindi, and on Return both accepting
    // it and applying it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(AppLanguageNotifier::instance().value(), AppLanguage::hindi);
    // The card shows the chosen language under its own name, while its title is looked up in the
    // string table.
    EXPECT_EQ(screen.languageCard()->findChild<QLabel*>(s("trailing"))->text(), s("हिंदी"));
    EXPECT_EQ(screen.languageCard()->findChild<QLabel*>(s("title"))->text(),
              AppStrings::get(s("pf_change_language_title"), AppLanguage::hindi));
    EXPECT_EQ(
        screen.logoutButton()->text().contains(AppStrings::get(s("logout"), AppLanguage::hindi)),
        true);
    shoot(&screen, "profile_hi");

    // Esc closes the dialog with nothing changed.
    QTest::keyClick(screen.languageCard(), Qt::Key_Space);
    dialog = waitForDialog<QDialog>("languageDialog");
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog->findChild<QListWidget*>(s("languageChoices")), Qt::Key_Down);
    QTest::keyClick(dialog->findChild<QListWidget*>(s("languageChoices")), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(AppLanguageNotifier::instance().value(), AppLanguage::hindi);
}

TEST_F(CompanySettingsScreens, SecurityNeedsAnOpenCompanyAndTheSaverCardToggles) {
    prefs();
    // Declared before the screen because the hook below writes to it by reference.
    QStringList asked;
    ProfileServices services = ProfileServices::defaults(test::processDesktopSources());
    // Replaces the real security step with one that only records the company id it was called
    // with.
    services.changeSecurity = [&](QWidget*, QString id) -> QCoro::Task<> {
        asked << id;
        co_return;
    };
    ProfileScreen screen(services, nullptr);
    show(&screen);
    QTest::keyClick(screen.securityCard(), Qt::Key_Return);
    QApplication::processEvents();
    // With no active company the key press must not reach the hook at all.
    EXPECT_TRUE(asked.isEmpty());
    // The same screen is used again without rebuilding, so it has to find the active company when
    // the card is pressed, not when it was made.
    ActiveCompany::setId(kCo, prefs());
    QTest::keyClick(screen.securityCard(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{kCo});

    ASSERT_TRUE(screen.state().screenSaverOn());
    QTest::keyClick(screen.saverCard(), Qt::Key_Space);
    EXPECT_FALSE(screen.state().screenSaverOn());
    // The preference holds the opposite of the switch: saver on is stored as false, saver off as
    // true.
    EXPECT_EQ(prefs().getBool(s("desktop_screen_saver_off")), true);
    QTest::keyClick(screen.saverCard(), Qt::Key_Space);
    EXPECT_TRUE(screen.state().screenSaverOn());
    EXPECT_EQ(prefs().getBool(s("desktop_screen_saver_off")), false);

    // A failing write leaves the switch as it was.
    ProfileServices broken = services;
    // Only this copy of the services throws; the first screen was built from the other one.
    broken.setScreenSaverEnabled = [](bool) { throw std::runtime_error("read-only"); };
    ProfileScreen other(broken, nullptr);
    other.saverCard()->click();
    // The toggles above ended with the saver on, so this screen starts on and must still be on
    // after the throw.
    EXPECT_TRUE(other.state().screenSaverOn());
}

TEST_F(CompanySettingsScreens, LogoutClosesTheCompanyAndLeavesTheControlPanelAlone) {
    ActiveCompany::setId(kCo, prefs());
    ASSERT_TRUE(CompanyWindowLock::acquire(kCo));
    // An empty voucher is enough: the logout is checked for clearing the optional, whatever it
    // holds.
    VoucherHotkeys::copied() = VoucherCopy{};
    // Any value serves here, since the later checks only ask whether the keys still exist.
    for (const char* key : {"app_pin_hash", "app_pin_salt", "uses_app_pin_mode",
                            "last_active_timestamp", "went_to_background"})
        prefs().setString(s(key), s("x"));
    prefs().setBool(s("session_unlocked"), true);

    NavigatorStack root;
    root.resize(900, 900);
    // A plain page lies beneath the profile, so the stack is two deep before the logout.
    root.push(new QWidget);
    auto* profile = new ProfileScreen(test::processDesktopSources());
    root.push(profile);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));

    // Clicks logout, finds the dialog and presses the named button, then runs the event loop for
    // about 100 ms so that the logout's later steps can finish. The click returns while the dialog
    // is still open, which is why it can be searched for afterwards. It works through the profile
    // pointer, so a confirmed logout has to be the last call.
    const auto answer = [&](const char* button) {
        profile->logoutButton()->click();
        auto* dialog = waitForDialog<QDialog>("logoutDialog");
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton*>(s(button))->click();
        for (int i = 0; i < 20; ++i) QTest::qWait(5);
    };
    // Cancel goes first: page, company, copied voucher and session must all survive it, and the
    // confirm below then starts from that same state.
    answer("logoutCancel");
    EXPECT_EQ(root.depth(), 2);
    EXPECT_EQ(ActiveCompany::id(prefs()), kCo);
    EXPECT_TRUE(VoucherHotkeys::copied().has_value());
    EXPECT_EQ(prefs().getBool(s("session_unlocked")), true);

    answer("logoutConfirm");
    EXPECT_EQ(root.depth(), 1);
    // The plain page pushed first has no object name, so a named page here shows that the bottom
    // page was replaced too, not merely uncovered.
    EXPECT_EQ(root.top()->objectName().isEmpty(), false);
    EXPECT_EQ(qobject_cast<ProfileScreen*>(root.top()), nullptr);
    EXPECT_FALSE(prefs().contains(s("active_company_id")));
    EXPECT_FALSE(VoucherHotkeys::copied().has_value());
    for (const char* key : {"app_pin_hash", "app_pin_salt", "uses_app_pin_mode",
                            "last_active_timestamp", "went_to_background"})
        EXPECT_FALSE(prefs().contains(s(key))) << key;
    EXPECT_EQ(prefs().getBool(s("session_unlocked")), false);
    // A second process tries to take the company's lock and reports the outcome, which proves the
    // release outside this process as well.
    HelperProcess other({s("company"), kCo});
    EXPECT_EQ(other.readLine(), s("acquired true"));
}

TEST_F(CompanySettingsScreens, SeriesListOpensThePrefilledFormAtOnce) {
    // The company's details are stored under its id plus a suffix, and the new series form is
    // expected to read them from there.
    prefs().setString(kCo + s("_name"), s("Orvanta Traders"));
    prefs().setString(kCo + s("_street"), s("12 Mall Road"));
    prefs().setString(kCo + s("_gstin"), s("03AAACO1234A1Z5"));
    BillSeries two;
    two.id = s("S2");
    two.name = s("Ganesh Brand");
    // Copied from the first series, then given its own id, name and numbering, so both kinds of
    // series are in the store.
    BillSeries three = two;
    three.id = s("S3");
    three.name = s("Shakti Foods");
    three.ownNumbering = true;
    three.prefix = s("SF-");
    three.nextNumber = 41;
    BillSeriesStore::save(kCo, two);
    BillSeriesStore::save(kCo, three);

    NavigatorStack root;
    root.resize(900, 1000);
    // With false as the last argument the list stays on its own; with true, further down, it also
    // opens the form.
    root.push(new BillSeriesScreen(processSources(), kCo, false));
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    shoot(&root, "series_list");
    root.push(new BillSeriesScreen(processSources(), kCo, true));
    // The form comes up through the event loop, so the wait allows up to 200 ms for the third
    // page: list, second list, form.
    for (int i = 0; i < 20 && root.depth() < 3; ++i) QTest::qWait(10);
    ASSERT_EQ(root.depth(), 3);
    auto* form = qobject_cast<_BillSeriesForm*>(root.top());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field(s("street"))->text(), s("12 Mall Road"));
    // With S2 and S3 stored, the new series is given the next id, S4.
    EXPECT_EQ(form->state().series().id, s("S4"));
    // The series isn't stored yet, so the form offers no delete.
    EXPECT_FALSE(form->deleteButton()->isVisible());
    shoot(&root, "series_form");
    // Back to the list: the screen's wait for its form ends before the test does.
    root.pop();
    QTest::qWait(20);
    // Only the form was popped; the two lists stay on the stack.
    EXPECT_EQ(root.depth(), 2);
}

}  // namespace

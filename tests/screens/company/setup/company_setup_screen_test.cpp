// The company set-up screen driven by keys, and its pictures in English and Hindi.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "company_setup_form.h"
#include "fakes/company_setup_sources.h"
#include "fakes/fake_http_server.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "screens/app_test_fixture.h"
#include "screens/company/setup/company_setup_screen.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/prefs/preference_store.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Drives the company set-up screen with real key presses and clicks, then checks its fields,
// dialogs and notice bar. Each test builds the screen over the process-wide sources, so the
// fixture resets the database helper before and after it. Dialogs open as windows of their own and
// are found by object name, by polling while events run. The language, the deployment settings and
// the database are shared by the whole process, so a test that changes the first two puts them
// back before it ends.
const QString kSetupScreenCo = s("OVCOMP001");

// Saves a picture of the widget as name.png, and does nothing when ORVANTA_SHOT_DIR is unset or
// empty.
void shootSetup(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // Events run for a moment first, so pending layout and painting are done before the grab.
    QTest::qWait(100);
    w->grab().save(QDir(dir).filePath(s(name) + s(".png")));
}

// Polls up to 100 times with 10 ms between, about a second in all, and answers null when no
// visible window of that name appears. A window of that name but another type also gives null,
// through the cast.
template <typename T>
T* waitForTopLevel(const char* name) {
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == s(name) && w->isVisible()) return qobject_cast<T*>(w);
        QTest::qWait(10);
    }
    return nullptr;
}

class CompanySetupScreenTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        DatabaseHelper::resetForTests();
        prefs();
    }
    void TearDown() override {
        // A test that stops early can leave a dialog open, so leftovers are scheduled for deletion
        // before the database helper is reset.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->deleteLater();
        QApplication::processEvents();
        DatabaseHelper::resetForTests();
        AppTestFixture::TearDown();
    }
    std::unique_ptr<CompanySetupScreen> show() {
        auto screen = std::make_unique<CompanySetupScreen>(
            processCompanySetupSources(), DeploymentSettings::instance().gstPortalSearchUrl,
            MakerContact{}, QVariant(kSetupScreenCo));
        screen->resize(900, 1900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // Key focus needs an active window; without it the hasFocus checks would fail whatever the
        // screen does.
        screen->activateWindow();
        QTest::qWait(20);
        return screen;
    }
    // Leaves the two traces of a second company: its name preference and a database file, here
    // empty. The folder is made first because QFile does not create missing directories.
    static void otherCompany(const char* id, const char* name) {
        PreferenceStore::instance().setString(s(id) + s("_name"), s(name));
        QDir().mkpath(CompanyDataStore::folderPath(s(id)));
        QFile(CompanyDataStore::dbPath(s(id))).open(QIODevice::WriteOnly);
    }
};

TEST_F(CompanySetupScreenTest, KeysKeepTheFieldsInTheirForm) {
    otherCompany("OVCOMP002", "Shree Ganesh");
    auto screen = show();
    // The other names arrive after the screen is shown; typing earlier would leave the duplicate
    // check nothing to compare with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()._otherCompanyNames.empty(); }));

    // A repeated name keeps the focus.
    QLineEdit* name = screen->nameField();
    name->setFocus();
    // Lower case and a double space still count as "Shree Ganesh": the field shows capitals and
    // keeps both spaces, but the comparison ignores them.
    QTest::keyClicks(name, s("shree  ganesh"));
    EXPECT_EQ(name->text(), s("SHREE  GANESH"));
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::qWait(30);
    EXPECT_TRUE(name->hasFocus());
    // The suffix makes the name unique, so the same Tab key now leaves the field.
    QTest::keyClicks(name, s(" CO"));
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::qWait(30);
    EXPECT_FALSE(name->hasFocus());

    // The PIN takes digits only; the opening amount two decimals.
    QLineEdit* pin = screen->pincodeField();
    pin->setFocus();
    QTest::keyClicks(pin, s("14a10"));
    EXPECT_EQ(pin->text(), s("1410"));
    EXPECT_EQ(screen->state()._pincodeController, s("1410"));
    QLineEdit* opening = screen->openingField();
    opening->setFocus();
    // The third decimal is refused, not rounded: 12.345 typed key by key stays at 12.34.
    QTest::keyClicks(opening, s("12.345"));
    EXPECT_EQ(opening->text(), s("12.34"));
    EXPECT_EQ(screen->state()._primaryBank.openingAmount, s("12.34"));

    // Enter on the bank card asks to make it the default.
    screen->primaryBankCard()->setFocus();
    QTest::keyClick(screen->primaryBankCard(), Qt::Key_Return);
    auto* ask = waitForTopLevel<QMessageBox>("changeDefaultBankDialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), s("Change Default Bank?"));
    ask->reject();

    // A change of language draws the page again around the same values.
    AppLanguageNotifier::instance().setValue(AppLanguage::hindi);
    QTest::qWait(30);
    EXPECT_EQ(screen->nameField()->text(), s("SHREE  GANESH CO"));
    EXPECT_EQ(screen->openingField()->text(), s("12.34"));
    // The notifier belongs to the process, so English is restored for the tests that follow.
    AppLanguageNotifier::instance().setValue(AppLanguage::english);
    QTest::qWait(30);
}

// The import a save starts fails (the file dialog answers an error): its error shows in the red
// notice bar instead of dying with the task left running.
TEST_F(CompanySetupScreenTest, AnErrorOfTheImportASaveStartsIsShown) {
    // The company is selected before its row is inserted, because database() answers for the
    // selected company. With the row in place the save is an update.
    DatabaseHelper::instance().selectCompany(kSetupScreenCo);
    DatabaseHelper::instance().database()->execute(
        s("INSERT INTO companies (id, name) VALUES (?, 'Shree Traders')"), {kSetupScreenCo});
    fakes_.fake("file_dialog", [](const std::string&, const Json&) -> Json {
        throw FakeChannelFailure{"unavailable", "no file dialog here"};
    });
    auto screen = show();
    CompanySetupState& st = screen->state();
    // The import tick counts only for a company found to have no vouchers, and that finding
    // arrives after the screen opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return st._companyHasNoVouchers; }));
    fillSavableSetupForm(st);
    st.tickImportData(true);
    auto* save = screen->findChild<QPushButton*>(s("saveButton"));
    ASSERT_NE(save, nullptr);
    save->click();

    // The profile's own notice comes first; the import's error waits behind it.
    NoticeBar* bar = NoticeBar::of(screen.get());
    // Polled with a side effect: once the import's error is seen waiting, the notice in front is
    // dismissed, and a later poll finds the error shown.
    const auto errorShown = [&] {
        if (bar->shownText().contains(s("no file dialog here"))) return true;
        if (bar->pendingTexts().join(u'|').contains(s("no file dialog here"))) bar->dismiss();
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(errorShown, 5000)) << bar->shownText().toStdString();
    EXPECT_EQ(bar->shownTone(), NoticeBar::Tone::error);
}

TEST_F(CompanySetupScreenTest, PicturesOfTheFilledFormAndTheSignatoryDialog) {
    if (qEnvironmentVariable("ORVANTA_SHOT_DIR").isEmpty()) GTEST_SKIP() << "no picture folder";
    FakeHttpServer server;  // the IFSC look-up fills the primary bank
    server.respondWith(200, R"({"BANK":"State Bank of India","BRANCH":"Mall Road",)"
                            R"("CITY":"Ludhiana"})");
    DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
    settings.ifscLookupBaseUrl = server.baseUrl();
    // The look-up address must be in force before the IFSC is entered further down, or the request
    // would not reach the fake server.
    DeploymentSettings::setForTests(settings);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        AppLanguageNotifier::instance().setValue(language);
        const char* tag = language == AppLanguage::english ? "en" : "hi";
        auto screen = show();
        CompanySetupState& st = screen->state();
        for (const char* bank : {"HDFC Bank", "ICICI Bank"}) {
            BankEntryForm f;
            f.bankName = s(bank);
            f.accountNo = s("50100123456");
            f.ifsc = s("HDFC0000123");
            QCoro::waitFor(st.addExtraBankAccount(f));
        }
        st.setGstin(s("03AAACB1234C1Z5"));
        st.setName(s("Shree Traders"));
        st.setStreet(s("12 mall road"));
        // The address is written straight into the state, past setPincode, so no PIN look-up is
        // sent and the server sees the IFSC request alone.
        st._pincodeController = s("141001");
        st._areaController = s("Ludhiana");
        st._districtController = s("Ludhiana");
        st._stateController = s("Punjab");
        st.setMobile(s("9876543210"));
        st.setPrimaryIfsc(s("SBIN0001234"));
        // The branch is filled by the look-up's answer, so the picture waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !st._primaryBank.branch.isEmpty(); }));
        st.setPrimaryAccountNo(s("001122334455"));
        st.setPrimaryOpening(s("5000"));
        QTest::qWait(50);
        shootSetup(screen.get(), (std::string("company_setup_form_") + tag).c_str());
        screen->_showProprietorDialog();
        auto* dialog = waitForTopLevel<QDialog>("signatoryDialog");
        ASSERT_NE(dialog, nullptr);
        shootSetup(dialog, (std::string("company_setup_signatory_") + tag).c_str());
        dialog->reject();
        // The screen goes first, then the database helper's state, then the file. The Hindi round
        // thus starts from an empty company instead of one that already holds the two extra
        // accounts.
        screen.reset();
        DatabaseHelper::resetForTests();
        QFile::remove(CompanyDataStore::dbPath(kSetupScreenCo));
    }
    AppLanguageNotifier::instance().setValue(AppLanguage::english);
    DeploymentSettings::resetForTests();
}

}  // namespace

// The desktop shell, its pages, the start-up gate, the terms, the screen saver and the profile
// over a company of the test's own: its books, its preference file, its drive and deployment
// settings of its own, with nothing of the process set up.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "fakes/books_fixture.h"
#include "fakes/desktop_sources.h"
#include "fakes/own_company.h"
#include "fakes/sample_company.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/company/profile_state.h"
#include "screens/desktop/desktop_home_shell.h"
#include "screens/desktop/help/desktop_manual_page.h"
#include "screens/desktop/help/desktop_system_info_page.h"
#include "screens/desktop/help/desktop_system_info_state.h"
#include "screens/desktop/welcome/desktop_welcome_page.h"
#include "screens/desktop/welcome/transactions_state.h"
#include "screens/desktop/welcome/welcome_screen.h"
#include "screens/saver/screen_saver.h"
#include "screens/saver/screen_saver_state.h"
#include "screens/shell/desktop_entry_gate.h"
#include "screens/shell/desktop_terms_screen.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/last_gstr1_json.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Every label text below `root`, joined.
QString shownText(const QWidget* root) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>()) out << l->text();
    return out.join(u'\n');
}

// The channels are faked; the process's own preferences are never opened.
class DesktopHanded : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher", "print"});
        desk.deployment.maker.name = s("Own Makers");
        desk.deployment.maker.phones = {s("98765 43210")};
        desk.deployment.maker.webAddress = s("own.example");
    }
    void TearDown() override {
        Clock::reset();
        AppTestFixture::TearDown();
    }
    PreferenceStore& prefs() { return company.sources->prefs; }
    void openInPrefs(const char* name) {
        prefs().setString(s("active_company_id"), kCo);
        prefs().setString(s("active_company_name"), s(name));
    }

    OwnCompany company;
    OwnDesktop desk{*company.sources};
};

}  // namespace

// The open company is read from, restored into and cleared from the handed preferences; the
// selection and the upload of waiting changes go to the handed books and drive.
TEST_F(DesktopHanded, TheShellKeepsTheOpenCompanyInThePreferencesItIsHanded) {
    openInPrefs("Own Traders");
    prefs().setString(kCo + s("_name"), s("Own Traders Pvt"));
    QStringList steps;
    DesktopShellServices services = DesktopShellServices::defaults(desk.sources());
    // The steps that reach the window and the data root's files stand aside.
    services.flushSettings = [&steps](const QString& id) { steps << s("flush ") + id; };
    services.releaseLock = [&steps](const QString& id) { steps << s("release ") + id; };
    services.setTitles = [&steps](const QString& name) { steps << s("titles ") + name; };
    services.refreshTaxFlags = [] {};
    DesktopHomeShell shell(desk.sources(), services);
    shell.resize(1100, 680);
    shell.show();
    settle();
    EXPECT_EQ(shell.openCompanyId(), kCo);
    EXPECT_EQ(steps, QStringList{s("titles Own Traders")});
    auto* page = shell.content()->top()->findChild<DesktopWelcomePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(shownText(page->footer()).contains(s("98765 43210")));
    EXPECT_TRUE(shownText(page->footer()).contains(s("own.example")));

    QCoro::waitFor(shell.companyOpened());
    EXPECT_EQ(company.sources->syncs.requests, QStringList{kCo});

    prefs().setString(s("active_company_id"), s("SOMEONE_ELSE"));
    QCoro::waitFor(shell.restoreOpenCompanyPrefs());
    EXPECT_EQ(desk.selected, QStringList{kCo});
    EXPECT_EQ(prefs().getString(s("active_company_id")), std::optional<QString>(kCo));
    EXPECT_EQ(prefs().getString(s("active_company_name")),
              std::optional<QString>(s("Own Traders Pvt")));

    QCoro::waitFor(shell.closeCompany());
    EXPECT_EQ(desk.selected, (QStringList{kCo, QString()}));
    EXPECT_EQ(prefs().getString(s("active_company_id")), std::nullopt);
    EXPECT_EQ(prefs().getString(s("active_company_name")), std::nullopt);
    EXPECT_FALSE(shell.state().companyOpen());
    EXPECT_TRUE(steps.contains(s("release ") + kCo));
    company.expectProcessUntouched();
}

// The dashboard reads its figures from the handed books and the last GSTR-1 from the handed
// preferences; the welcome route makes the stored year active on the handed books.
TEST_F(DesktopHanded, TheDashboardAndTheWelcomeRouteReadTheBooksTheyAreHanded) {
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    Books books(*company.db, kCo);
    books.bill({.type = s("SALE"),
                .no = s("S-7"),
                .date = s("2026-03-05"),
                .party = s("ACC_ASHA"),
                .taxable = 1000,
                .grand = 1180});
    LastGstr1JsonPrefs::record(prefs(), kCo, {s("2026-02-11"), s("012026")});
    TransactionsState dashboard(desk.sources(), kCo);
    dashboard.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dashboard.allLoaded(); }, 5000));
    ASSERT_TRUE(dashboard.recent().has_value());
    ASSERT_EQ(dashboard.recent()->size(), 1u);
    ASSERT_TRUE(dashboard.week().has_value());
    EXPECT_EQ(money::toPaise(dashboard.week()->sales), 118000);
    ASSERT_TRUE(dashboard.gstr1().has_value());
    EXPECT_EQ(dashboard.gstr1()->date, s("2026-02-11"));
    EXPECT_EQ(dashboard.gstr1()->month, s("012026"));

    openInPrefs("Own Traders");
    prefs().setString(kCo + s("_financial_year"), s("2024"));
    NavigatorStack nav;
    auto* welcome = new WelcomeScreen(desk.sources());
    nav.push(welcome);
    settle();
    EXPECT_EQ(welcome->shownName(), s("Own Traders"));
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*company.db, kCo), 2024);
    EXPECT_EQ(welcome->shownYear(), s("2024-25"));
    company.expectProcessUntouched();
}

// The open company and its drive account on the system information page come from the handed
// preferences and books; the manual names the handed maker.
TEST_F(DesktopHanded, TheHelpPagesShowWhatTheyAreHanded) {
    openInPrefs("Own Traders");
    company.db->execute(
        s("INSERT INTO companies (id, name, google_account_email) VALUES (?, ?, ?)"),
        {kCo, s("Own Traders"), s(" books@own.example ")});
    const DesktopSources sources = desk.sources();
    DesktopSystemInfoState info(sources, SystemInfoProvider::forThisComputer());
    const InfoRows data = info._data();
    auto value = [&data](const char* label) {
        for (const auto& [l, v] : data)
            if (l == s(label)) return v;
        return s("<missing>");
    };
    EXPECT_EQ(value("Open Company"), s("Own Traders"));
    EXPECT_EQ(value("Google Drive Account"), s("books@own.example"));

    DesktopManualPage manual(desk.deployment.maker);
    const QString body = manual.body()->toPlainText();
    EXPECT_TRUE(body.contains(s("Developed by Own Makers")));
    EXPECT_TRUE(body.contains(s("Phone: 98765 43210")));
    EXPECT_TRUE(body.contains(s("Website: own.example")));
    company.expectProcessUntouched();
}

// The gate reads the acceptance from the handed preferences; the terms store it there; the
// screen saver's switch and open company, and the profile's switch, live there too.
TEST_F(DesktopHanded, TheGateTheTermsAndTheSaverUseThePreferencesTheyAreHanded) {
    openInPrefs("Own Traders");
    {
        NavigatorStack nav;
        auto* gate = new DesktopEntryGate(desk.sources());
        nav.push(gate);
        settle();
        auto* terms = qobject_cast<DesktopTermsScreen*>(gate->chosenWidget());
        ASSERT_NE(terms, nullptr) << "not accepted in the handed preferences";
        NavigatorStack own;
        auto* screen = new DesktopTermsScreen(desk.sources());
        own.push(screen);
        own.show();
        QTest::keyClick(screen->tickBox(), Qt::Key_Space);
        screen->pressNext();
        EXPECT_EQ(prefs().getBool(QString::fromLatin1(DesktopEntryGateState::kTermsAcceptedKey)),
                  std::optional<bool>(true));
        EXPECT_EQ(own.top()->objectName(), s("DesktopHomeShell"));
    }
    openInPrefs("Own Traders");
    NavigatorStack nav;
    auto* gate = new DesktopEntryGate(desk.sources());
    nav.push(gate);
    settle();
    ASSERT_NE(qobject_cast<DesktopHomeShell*>(gate->chosenWidget()), nullptr);
    EXPECT_EQ(prefs().getString(s("active_company_id")), std::nullopt)
        << "the shell starts with no company open";

    openInPrefs("Own Traders");
    const ScreenSaverState::Services saver = ScreenSaverState::defaultServices(
        [this]() -> PreferenceStore& { return prefs(); }, *desk.sources().books);
    EXPECT_EQ(saver.openCompany(), (std::pair<QString, QString>{kCo, s("Own Traders")}));
    EXPECT_TRUE(saver.enabled());
    const ProfileServices profile = ProfileServices::defaults(desk.sources());
    profile.setScreenSaverEnabled(false);
    EXPECT_EQ(prefs().getBool(s("desktop_screen_saver_off")), std::optional<bool>(true));
    EXPECT_FALSE(saver.enabled());
    EXPECT_FALSE(profile.screenSaverEnabled());
    company.expectProcessUntouched();
}

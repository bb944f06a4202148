// The two welcome pages (the shell's root page with its menus, the "/welcome" page with its
// active company and year) and the reports hub.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "fakes/app_theme_scope.h"
#include "fakes/company_db.h"
#include "fakes/desktop_sources.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_report_screen.h"
#include "reports/reports_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/company/control_panel/control_panel_screen.h"
#include "screens/desktop/desktop_home_shell.h"
#include "screens/desktop/welcome/desktop_welcome_page.h"
#include "screens/desktop/welcome/welcome_screen.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/config/maker_contact.h"
#include "services/fy/financial_year_helper.h"
#include "widgets/elided_label.h"

using namespace orvanta;

namespace {

QString wt(const char* s) {
    return QString::fromUtf8(s);
}

// Gives posted events four rounds, since a handler in one round may post work for the next.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Builds a shared record that cannot be changed, with the id "C1" and the name "ACME Traders". The
// defaults leave the PAN and the user empty, which are the cases where the page shows no PAN line
// and no user button.
OpenCompanyRecord company(const char* pan = "", const char* user = "",
                          const char* proprietor = "  Ravi Kumar ") {
    return std::make_shared<const OpenCompanyInfo>(
        OpenCompanyInfo{wt("C1"), wt("ACME Traders"), wt(pan), wt(proprietor), wt(user)});
}

using WelcomePages = test::AppTestFixture;

// Finds a menu entry by its object name, which does not change with the language as its text may.
// The result is null when no entry has the name; the callers trigger it at once, so the name has
// to be on the menu.
QAction* entry(QMenu* menu, const char* name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == wt(name)) return a;
    return nullptr;
}

}  // namespace

// Builds three pages in turn: one with no company, one with a bare company, and one with a PAN, a
// user and a dashboard. The parts that are absent are looked up and found null, so they are not
// made at all rather than hidden.
TEST_F(WelcomePages, TheShellsPageShowsTheCompanyPartsOnlyWithACompany) {
    DesktopWelcomePage none(nullptr, nullptr, DeploymentSettings::instance().maker);
    none.resize(1100, 680);
    none.show();
    settle();
    EXPECT_NE(none.pictureLabel(), nullptr);
    EXPECT_FALSE(none.pictureLabel()->pixmap().isNull());
    // 55 % of 1100 is 605, so the picture starts at x = 495.
    EXPECT_EQ(none.pictureLabel()->x(), 1100 - 605) << "the right 55 %";
    EXPECT_EQ(none.topRightBar(), nullptr);
    for (const char* part : {"activeCompanyCard", "welcomeAccentBar", "welcomeProprietor"})
        EXPECT_EQ(none.findChild<QWidget*>(wt(part)), nullptr) << part;

    // This page is not shown: its buttons and labels exist once it is constructed, and findChild()
    // does not need them visible.
    DesktopWelcomePage plain(company(), nullptr, DeploymentSettings::instance().maker);
    EXPECT_EQ(plain.userButton(), nullptr) << "no security user: only the company menu";
    ASSERT_NE(plain.companyButton(), nullptr);
    EXPECT_TRUE(plain.companyButton()->toolTip().isEmpty());
    EXPECT_EQ(plain.findChild<QLabel*>(wt("activeCompanyPan")), nullptr) << "no PAN, no line";
    EXPECT_NE(plain.findChild<QWidget*>(wt("welcomeProprietor")), nullptr);

    // Made without a parent; the page puts it inside a widget of its own, whose top edge is
    // checked below.
    auto* dashboard = new QWidget();
    DesktopWelcomePage full(company("ABCDE1234F", "admin"), dashboard,
                            DeploymentSettings::instance().maker);
    full.resize(1000, 680);
    full.show();
    settle();
    ASSERT_NE(full.userButton(), nullptr);
    EXPECT_EQ(full.findChild<QLabel*>(wt("activeCompanyPan"))->text(), wt("PAN : ABCDE1234F"));
    EXPECT_EQ(full.pictureLabel(), nullptr) << "the dashboard takes the picture's place";
    // The page is 1000 pixels wide with a dashboard; the table below gives 500 for the same width
    // without one.
    EXPECT_EQ(full.greeting()->width(), 420);
    EXPECT_EQ(full.dashboard()->parentWidget()->geometry().top(), 96);
    EXPECT_TRUE(
        full.footer()->findChild<QLabel*>(wt("welcomeFooterPhones"))->text().contains(wt(" | ")));

    // The expected numbers fit 42 % of the width with a dashboard and 50 % without, held between
    // 380 and 620. With a dashboard, 800 would give 336 and becomes 380, while 1600 would give 672
    // and becomes 620. Without one, 1000 gives 500 and 2000 stops at 620.
    struct Case {
        int width;
        bool dashboard;
        int greeting;
    } cases[] = {{800, true, 380}, {1600, true, 620}, {1000, false, 500}, {2000, false, 620}};
    for (const Case& c : cases)
        EXPECT_EQ(DesktopWelcomeState::greetingWidth(c.width, c.dashboard), c.greeting) << c.width;
}

// The picture keeps inside its room at every size of window, the 1600 x 900 one too: the drawn
// laptop (a square glyph of the room's height / 0.7 when the program has no picture file) was cut
// at the room's right edge.
TEST(WelcomePicture, FitsItsRoomWhole) {
    for (const QSize window : {QSize(1100, 700), QSize(1366, 768), QSize(1600, 900),
                               QSize(1920, 1080), QSize(2560, 1080)}) {
        // What the window leaves for the page: 1600 x 900 becomes 1260 x 780. The picture's room
        // is then computed inside this area.
        const QSize area(window.width() - 340, window.height() - 120);
        const QRect room = DesktopWelcomeState::pictureRect(area);
        // The first picture is the square glyph. The other two have the same 3:2 shape at
        // different sizes, so the checks below ask for the same drawn size from both, within the
        // tolerance: the result depends on the shape and not on the size of the file.
        for (const QSizeF picture : {QSizeF(room.height() / 0.7, room.height() / 0.7),
                                     QSizeF(1200, 800), QSizeF(300, 200)}) {
            const QRectF drawn = DesktopWelcomeState::pictureFit(room.size(), picture);
            // pictureFit() is given just the size of the room, so its result is measured from the
            // room's own corner and is compared with a rectangle at (0, 0).
            EXPECT_TRUE(QRectF(QPointF(0, 0), room.size()).contains(drawn))
                << window.width() << "x" << window.height() << ", picture " << picture.width();
            // As large as the room allows: it meets the room's height or its width.
            EXPECT_TRUE(qAbs(drawn.height() - room.height()) < 0.5 ||
                        qAbs(drawn.width() - room.width()) < 0.5);
            // The picture is scaled and not stretched: 1200 x 800 has to keep its ratio of 1.5.
            EXPECT_NEAR(drawn.width() / drawn.height(), picture.width() / picture.height(), 1e-6);
        }
    }
}

// In the content area of the smallest (1100), a 1280- and a 1366-pixel wide window (the shell's
// panel takes 340), the greeting and the company's parts are drawn whole and readable over the
// picture, in English and Hindi.
TEST_F(WelcomePages, TheCompanyPartsReadBesideThePictureAtCommonWidths) {
    // Declared before the pages, so it outlives every one of them.
    const test::AppThemeScope theme;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        for (const QSize size :
             {QSize(1100 - 340, 640), QSize(1280 - 340, 650), QSize(1366 - 340, 700)}) {
            // A new page for each language and size, built after the language is set, so nothing
            // is carried over from the pass before.
            DesktopWelcomePage page(company("ABCDE1234F", "admin"), nullptr,
                                    DeploymentSettings::instance().maker);
            page.resize(size);
            page.show();
            settle();
            ASSERT_NE(page.pictureLabel(), nullptr);
            const QString tag = (language == AppLanguage::hindi ? wt("hi_") : wt("en_")) +
                                QString::number(size.width());
            EXPECT_EQ(test::legibilityFaults(&page), QStringList()) << tag.toStdString();
            // The names in the top bar draw their own text.
            for (const char* name : {"topRightCompanyName"}) {
                auto* label = page.findChild<ElidedLabel*>(wt(name));
                ASSERT_NE(label, nullptr) << name;
                const QString text = label->text();
                // The two measures below need the label with and without its text, to tell the
                // pixels of the letters from the picture behind them. The text is saved first
                // because restore has to put back exactly what the page showed: the check of
                // shownText() and the screenshot come afterwards.
                const auto blank = [&] { label->setText(QString()); };
                const auto restore = [&] { label->setText(text); };
                EXPECT_GE(test::textContrast(label, blank, restore), 4.5)
                    << name << " " << tag.toStdString();
                EXPECT_GE(test::inkShown(label, blank, restore), 0.95)
                    << name << " " << tag.toStdString();
                // Equal texts mean that nothing was cut to an ellipsis at this width.
                EXPECT_EQ(label->shownText(), text) << name << " " << tag.toStdString();
            }
            // The name carries the language and the page width, such as welcome_company_hi_760.png
            // for the 1100-pixel window.
            EXPECT_TRUE(test::saveScreenshot(&page, wt("welcome_company_") + tag + wt(".png")));
        }
    }
}

// Runs the menu entries inside a real shell whose services write their calls into a list, then on
// a page that stands alone. The order matters: the company is closed first, opened again, and then
// switched.
TEST_F(WelcomePages, TheMenusReachTheShellAndDoNothingOutsideOne) {
    fakes_.fakeAll({"launcher"});
    // Stored before the shell is built, so that it starts with this company open and its page has
    // both menus.
    prefs().setString(wt("active_company_id"), wt("C1"));
    prefs().setString(wt("active_company_name"), wt("ACME"));
    QStringList calls;
    DesktopShellServices s = DesktopShellServices::defaults(test::processDesktopSources());
    // A user name is what gives the page its user menu; with an empty one there would be no entry
    // for changing the password.
    s.securityUserName = [](const QString&) { return wt("admin"); };
    // The id is taken by value, so the coroutine holds its own copy. The co_return makes this a
    // coroutine although it waits for nothing.
    s.changeUserPassword = [&calls](QWidget*, QString id) -> QCoro::Task<> {
        calls << wt("password ") + id;
        co_return;
    };
    s.releaseLock = [&calls](const QString& id) { calls << wt("release ") + id; };
    DesktopHomeShell shell(test::processDesktopSources(), s);
    shell.resize(1100, 680);
    shell.show();
    settle();
    // Looked up again at each use, because closing or opening a company may put another page in
    // the place of the last one.
    auto page = [&]() { return shell.content()->top()->findChild<DesktopWelcomePage*>(); };
    ASSERT_NE(page(), nullptr);
    ASSERT_NE(page()->userMenu(), nullptr);
    entry(page()->userMenu(), "changeUserPassword")->trigger();
    settle();
    EXPECT_EQ(calls, QStringList{wt("password C1")});

    entry(page()->companyMenu(), "closeCompany")->trigger();
    settle();
    EXPECT_FALSE(shell.state().companyOpen());
    // Closing has to give back the lock of the company that was open, under that company's id.
    EXPECT_TRUE(calls.contains(wt("release C1")));

    // The company was closed above, so its id is stored again and the shell is told to open it;
    // the switch entry needs an open company to leave.
    prefs().setString(wt("active_company_id"), wt("C1"));
    QCoro::waitFor(shell.companyOpened());
    settle();
    entry(page()->companyMenu(), "switchCompany")->trigger();
    settle();
    EXPECT_FALSE(shell.state().companyOpen());
    // Switching closes the company as well, but ends on the control panel with its view for
    // opening a company.
    auto* list = dynamic_cast<ControlPanelScreen*>(shell.content()->top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->desktopView(), ControlPanelDesktopView::openCompany);

    // Outside a shell the entries do nothing.
    DesktopWelcomePage alone(company("", "admin"), nullptr, DeploymentSettings::instance().maker);
    entry(alone.companyMenu(), "closeCompany")->trigger();
    entry(alone.userMenu(), "changeUserPassword")->trigger();
    settle();
    // Still the single call made inside the shell: the page standing alone has the same menu entry
    // but added no second one.
    EXPECT_EQ(calls.count(wt("password C1")), 1);
}

TEST_F(WelcomePages, TheWelcomeRouteGivesWayToTheControlPanelWithoutACompany) {
    NavigatorStack nav;
    nav.push(new QWidget());
    // No active company id has been stored in this test yet, so the screen has nothing to show and
    // puts the control panel in its own place.
    nav.push(new WelcomeScreen(test::processDesktopSources()));
    settle();
    EXPECT_NE(dynamic_cast<ControlPanelScreen*>(nav.top()), nullptr);
    EXPECT_EQ(nav.depth(), 2) << "replaced, not pushed over";

    // The id and the year are both set before the next welcome screen is made, so that it stays
    // and has no need of the books.
    prefs().setString(wt("active_company_id"), wt("C1"));
    activeFYStartYearNotifier().setValue(2025);
    // Books that count their reads and have no database to give.
    struct CountingBooks final : CompanyBooks {
        std::shared_ptr<SqliteDatabase> database() override {
            // Counts the requests, so a read is noticed although it would yield nothing.
            ++reads;
            return nullptr;
        }
        // Reports failure without running the work it was given.
        QCoro::Task<bool> runWithCompany(QString, Work) override { co_return false; }
        int reads = 0;
    } books;
    DesktopSources sources = test::processDesktopSources();
    sources.books = &books;
    auto* welcome = new WelcomeScreen(sources);
    nav.push(welcome);
    settle();
    // An id was stored in this test but no name, so the placeholder stands in the name's place.
    EXPECT_EQ(welcome->shownName(), wt("Company Name"));
    EXPECT_EQ(welcome->shownYear(), wt("2025-26"));
    EXPECT_EQ(books.reads, 0) << "the year is known: no database read";

    // A tile opens its page; the company is closed meanwhile; back on the page it gives way.
    welcome->buttons()[0]->click();
    auto* add = dynamic_cast<AddAccountScreen*>(nav.top());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->companyId(), wt("C1"));
    // Removed while the account page covers the welcome page. Nothing has to happen at that
    // moment; the welcome page looks again when the pop brings it back on top.
    prefs().remove(wt("active_company_id"));
    nav.pop();
    settle();
    EXPECT_NE(dynamic_cast<ControlPanelScreen*>(nav.top()), nullptr);
}

// The year is known from the preferences alone at the start. The screen has to carry it into both
// the company's database and the process-wide value, and then show what the latter holds.
TEST_F(WelcomePages, TheWelcomeRouteMakesTheStoredYearActiveWhenNoneIs) {
    prefs().setString(wt("active_company_id"), wt("C1"));
    prefs().setString(wt("active_company_name"), wt("ACME Traders"));
    prefs().setString(wt("C1_financial_year"), wt("2024"));
    auto db = test::newCompanyDatabase();
    test::OneDatabaseBooks books(db);
    DesktopSources sources = test::processDesktopSources();
    sources.books = &books;
    NavigatorStack nav;
    auto* welcome = new WelcomeScreen(sources);
    nav.push(welcome);
    settle();
    // The stored text "2024" is the first calendar year of the financial year, so it is shown as
    // 2024-25.
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*db, wt("C1")), 2024);
    EXPECT_EQ(activeFYStartYearNotifier().value(), 2024);
    EXPECT_EQ(welcome->shownYear(), wt("2024-25"));
    EXPECT_EQ(welcome->shownName(), wt("ACME Traders"));
    activeFYStartYearNotifier().setValue(2025);
    // Checked without a settle() in between, so the label has to follow the value at once.
    EXPECT_EQ(welcome->shownYear(), wt("2025-26")) << "follows the process-wide value";
}

TEST_F(WelcomePages, TheHubListsTheReportsThatApplyAndPassesItsCompany) {
    struct Case {
        bool gst, tds;
        size_t count;
        const char* last;
    } cases[] = {{false, false, 6, "/balance_sheet"},
                 {false, true, 7, "/tds_report"},
                 {true, false, 7, "/gst_returns"},
                 {true, true, 8, "/tds_report"}};
    // Six reports are there in every case, and GST and TDS add one each: 6, 7, 7 and 8. With both
    // on, the TDS report comes after the GST returns, and the ledger report is first throughout.
    for (const Case& c : cases) {
        const auto entries = ReportsScreen::entries(c.gst, c.tds);
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_STREQ(entries.front().route, "/ledger_report");
        EXPECT_STREQ(entries.back().route, c.last);
    }

    // Set before the hub is made. GST off and TDS on is the second case above: seven cards with
    // the TDS report last, which is why the last card is clicked for it below.
    isGstApplicableNotifier().setValue(false);
    isTdsApplicableNotifier().setValue(true);
    // An empty id is tried too: the hub hands it on as it is and does not put another company in
    // its place.
    for (const char* id : {"", "C7"}) {
        NavigatorStack nav;
        auto* hub = new ReportsScreen(MakerContact{}, wt(id));
        nav.push(hub);
        nav.resize(900, 700);
        nav.show();
        settle();
        EXPECT_EQ(hub->appBar()->title(), wt("Reports"));
        ASSERT_EQ(hub->cards().size(), 7u);
        QTest::mouseClick(hub->cards().front(), Qt::LeftButton);
        auto* ledger = dynamic_cast<LedgerReportScreen*>(nav.top());
        ASSERT_NE(ledger, nullptr);
        EXPECT_EQ(ledger->companyId(), wt(id));
        // Back to the hub and laid out again before its last card is clicked.
        nav.pop();
        settle();
        QTest::mouseClick(hub->cards().back(), Qt::LeftButton);
        auto* tds = dynamic_cast<TdsReportScreen*>(nav.top());
        ASSERT_NE(tds, nullptr);
        EXPECT_EQ(tds->companyId(), wt(id));
    }
}

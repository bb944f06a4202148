// The portal screen's and the pop-up's states over a faked web-view channel: what each creates
// and registers, which events it takes (its own view's only), when the login is typed in, and
// the income-tax portal's clean start.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtTest/QTest>

#include "fakes/home_shell_harness.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "services/paths/desktop_web_view_env.h"
#include "screens/app_test_fixture.h"
#include "screens/eservices/e_service_web_view_screen.h"
#include "screens/eservices/e_service_web_view_state.h"
#include "navigation/navigator_stack.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolButton>
#include "services/eservices/e_service_portal.h"

using namespace orvanta;

namespace {

QString vs(const char* text) { return QString::fromUtf8(text); }

// Stands in for the native side of the web view. The fake answers "create" with the next view id
// and other methods with true, and the calls are recorded; event() sends what the native side
// would report. A test opens a state, sends it events and reads the recorded calls, while settings
// and environment are process-wide and are therefore set anew for each test.
class PortalStateTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The environment is kept for the whole process, so one made by an earlier test has to go
        // before this one counts on preparing its own.
        DesktopWebViewEnv::resetForTests();
        DeploymentSettings s = DeploymentSettings::fromJson(Json::object());
        // The two portals share a host and differ in the port, 8123 and 8124, so an origin check
        // has to look at the port as well.
        s.eServicePortalHosts.gst = QUrl(vs("http://127.0.0.1:8123"));
        s.eServicePortalHosts.eFiling = QUrl(vs("http://127.0.0.1:8124"));
        DeploymentSettings::setForTests(s);
        // Every "create" takes a new number, so the first view of a test is 7 and the second is 8,
        // whichever state asks for it.
        fakes_.fake("web_view", [this](const std::string& method, const Json&) -> Json {
            if (method == "create") return {{"viewId", nextView_++}};
            return true;
        });
    }
    void TearDown() override {
        // Goes before the base fixture is taken down, so no environment is left for the next test.
        DesktopWebViewEnv::resetForTests();
        AppTestFixture::TearDown();
    }
    void event(const char* name, Json payload) {
        fakes_.messenger().sendEvent("orvanta/web_view", name, payload.dump());
    }
    // Picks the web-view calls of one method, in the order they were made. A negative view means
    // any view; otherwise the call must name that view, and a call without a "viewId", such as
    // "create", does not match.
    std::vector<test::RecordedCall> callsOf(const char* method, int view = -1) const {
        std::vector<test::RecordedCall> out;
        for (const auto& c : fakes_.calls())
            if (c.plugin == "web_view" && c.method == method &&
                (view < 0 || c.args.value("viewId", -1) == view))
                out.push_back(c);
        return out;
    }
    // Keeps the order of the calls, so that a test can check which came first.
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : fakes_.calls())
            if (c.plugin == "web_view") out.push_back(c.method);
        return out;
    }
    // The environment has to be ready before a view is asked for, so prepare() comes first. Each
    // waitFor() returns when its coroutine has ended, so "create" has been answered by then. A
    // failed assertion leaves just this helper, which is why tests check the view id themselves;
    // 42 is a made-up window handle.
    static void open(PortalViewState& state) {
        QCoro::waitFor(state.prepare());
        ASSERT_TRUE(state.environmentReady());
        QCoro::waitFor(state.openView(42, QRect(0, 40, 800, 500)));
    }
    // The password holds an apostrophe, so a test can see how it is quoted in the script that
    // fills the page.
    static EServiceCredential login(EServiceType type) {
        return EServiceCredential(vs("OVCOMP001"), type, {}, vs("ABCDE1234F"), {}, vs("user-1"),
                                  vs("pw'1"));
    }
    int nextView_ = 7;
};

// Follows one portal view through its life: events before it exists, its own loads, another view's
// loads, pages of other origins and events after it is closed. The count of fills shows which of
// these were taken.
TEST_F(PortalStateTest, FillsOncePerLoadOfItsOwnOriginAndHearsOnlyItsView) {
    EServiceWebViewState state(login(EServiceType::gst));
    EXPECT_FALSE(state.environmentReady());
    EXPECT_TRUE(state.loading());
    // Before "create" answers nothing is filled.
    event("loadFinished", {{"viewId", 7}, {"url", "http://127.0.0.1:8123/services/login"}});
    EXPECT_EQ(state.fillsRun(), 0);
    open(state);
    ASSERT_EQ(state.viewId(), 7);

    const auto created = callsOf("create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args.at("window"), 42);
    EXPECT_EQ(created[0].args.at("multipleWindows"), true);
    EXPECT_EQ(created[0].args.at("deliverDownloads"), true);
    EXPECT_EQ(created[0].args.at("scriptsInSubFrames"), true);
    EXPECT_TRUE(created[0].args.at("userDataFolder").get<std::string>().ends_with("/WebView2"));
    std::vector<std::string> handlers;
    for (const auto& c : callsOf("addScriptMessageHandler")) handlers.push_back(c.args.at("name").get<std::string>());
    // The names are compared in the order of registration. A pop-up registers a shorter list,
    // without the one for step one.
    EXPECT_EQ(handlers, (std::vector<std::string>{"orvantaStep1Done", "orvantaBlobCaptured",
                                                  "orvantaBlobDownload", "orvantaFetchFallback"}));
    ASSERT_EQ(callsOf("loadUrl").size(), 1u);
    EXPECT_EQ(callsOf("loadUrl")[0].args.at("url"), "http://127.0.0.1:8123/services/login");
    EXPECT_TRUE(callsOf("deleteAllCookies").empty());  // the GST portal keeps the shared jar

    event("loadStarted", {{"viewId", 8}});
    event("loadFinished", {{"viewId", 8}, {"url", "http://127.0.0.1:8123/services/login"}});
    EXPECT_EQ(state.fillsRun(), 0);  // another view's
    // A start sets the loading state again, and the matching finish both ends it and runs one
    // fill.
    event("loadStarted", {{"viewId", 7}});
    EXPECT_TRUE(state.loading());
    event("loadFinished", {{"viewId", 7}, {"url", "http://127.0.0.1:8123/services/login"}});
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.fillsRun(), 1);
    const auto scripts = callsOf("executeScript", 7);
    ASSERT_EQ(scripts.size(), 1u);
    // The password pw'1 arrives inside double quotes, so its apostrophe cannot end the string in
    // the script.
    EXPECT_NE(scripts[0].args.at("script").get<std::string>().find("\"pw'1\""), std::string::npos);

    // Pages of another origin get nothing.
    for (const char* page : {"http://localhost:8123/services/login",
                             "http://127.0.0.1:9999/services/login", "https://127.0.0.1:8123/"})
        event("loadFinished", {{"viewId", 7}, {"url", page}});
    // Each address differs from the portal's origin in one part: the host name, the port or the
    // scheme. The name localhost counts as another host although it usually leads to the same
    // machine as 127.0.0.1.
    EXPECT_EQ(state.fillsRun(), 1);
    // The path is not part of the origin, so another page of the portal is filled too, once for
    // this load.
    event("loadFinished", {{"viewId", 7}, {"url", "http://127.0.0.1:8123/other"}});
    EXPECT_EQ(state.fillsRun(), 2);

    // Closing disposes of the view once, and a late event that still carries its number is then
    // ignored.
    state.close();
    EXPECT_EQ(callsOf("dispose", 7).size(), 1u);
    event("loadFinished", {{"viewId", 7}, {"url", "http://127.0.0.1:8123/services/login"}});
    EXPECT_EQ(state.fillsRun(), 2);
}

// Every portal screen, however often one is opened, asks for its view in the one shared
// environment: its cookies and the pop-ups of its pages go only with that.
TEST_F(PortalStateTest, EveryOpeningAsksForTheViewInTheSharedEnvironment) {
    // Each round creates and closes its own state, so a folder chosen per screen or per opening
    // would show up in the calls.
    for (int opening = 0; opening < 3; ++opening) {
        EServiceWebViewState state(login(EServiceType::gst));
        open(state);
        state.close();
    }
    EServicePopupWebViewState popup(5);
    open(popup);
    const auto created = callsOf("create");
    // Three portal openings and one pop-up.
    ASSERT_EQ(created.size(), 4u);
    for (const auto& c : created) {
        ASSERT_TRUE(c.args.contains("userDataFolder")) << c.args.dump();
        EXPECT_TRUE(c.args.at("userDataFolder").get<std::string>().ends_with("/WebView2"))
            << c.args.dump();
    }
}

// Follows the income-tax portal from its clearing before the first request to its first step,
// which the page itself reports through a script message. The state has to remember that step,
// because a new load starts the page's scripts afresh.
TEST_F(PortalStateTest, EFilingStartsCleanOnceAndKeepsStepOneAcrossLoads) {
    EServiceWebViewState state(login(EServiceType::eFiling));
    open(state);
    const auto m = methods();
    // Gives the place of the first call with this name. A name that was not called gives the end
    // of the list, so a clearing that did not happen fails the comparison below too.
    const auto at = [&m](const char* name) {
        return std::find(m.begin(), m.end(), name) - m.begin();
    };
    // Every cookie goes before the first request, not at its start.
    EXPECT_LT(at("deleteAllCookies"), at("loadUrl"));
    EXPECT_LT(at("clearCache"), at("loadUrl"));
    EXPECT_TRUE(state.cookiesCleared());
    EXPECT_EQ(callsOf("deleteAllCookies", 7).size(), 1u);
    EXPECT_EQ(callsOf("clearCache", 7).size(), 1u);

    const char* home = "http://127.0.0.1:8124/iec/foservices/#/login";
    // Step one from a page of another origin does not count.
    event("scriptMessage", {{"viewId", 7}, {"name", "orvantaStep1Done"}, {"message", ""},
                            {"url", "http://127.0.0.1:9999/"}});
    EXPECT_FALSE(state.stepOneDone());
    // The script carries the state's own knowledge into the page. It still says false here, which
    // shows that the message from the other origin left nothing behind.
    event("loadFinished", {{"viewId", 7}, {"url", home}});
    EXPECT_NE(callsOf("executeScript").back().args.at("script").get<std::string>().find(
                  "var stepOne = false;"),
              std::string::npos);
    // The same message as before, now sent from a page of the portal's own origin, is accepted.
    event("scriptMessage",
          {{"viewId", 7}, {"name", "orvantaStep1Done"}, {"message", ""}, {"url", home}});
    EXPECT_TRUE(state.stepOneDone());
    // Neither the start nor the end of another load takes step one back, and the next script
    // therefore begins with true.
    event("loadStarted", {{"viewId", 7}});
    event("loadFinished", {{"viewId", 7}, {"url", home}});
    EXPECT_TRUE(state.stepOneDone());
    EXPECT_NE(callsOf("executeScript").back().args.at("script").get<std::string>().find(
                  "var stepOne = true;"),
              std::string::npos);
    // A second load in this screen clears nothing.
    EXPECT_EQ(callsOf("deleteAllCookies").size(), 1u);
}

// Runs a portal and its pop-up side by side as views 7 and 8 over the same channel. Both hear the
// same events, so the view id in each one has to decide which state acts.
TEST_F(PortalStateTest, NewWindowsBecomePopupsThatNeitherFillNorClear) {
    EServiceWebViewState portal(login(EServiceType::eFiling));
    std::vector<int> popups;
    QObject::connect(&portal, &EServiceWebViewState::popupRequested,
                     [&popups](int id) { popups.push_back(id); });
    std::vector<QString> downloads;
    PortalDownloadHooks hooks;
    hooks.captureScript = vs("/* capture */");
    hooks.onDownloadRequested = [&downloads](const Json& p) {
        downloads.push_back(vs("portal ") + QString::fromStdString(p.value("url", "")));
    };
    // Given before the view is opened, because the capture script is registered while the view is
    // being made.
    portal.setDownloadHooks(hooks);
    open(portal);
    EXPECT_EQ(callsOf("addScriptToExecuteOnDocumentCreated", 7).size(), 1u);
    event("newWindowRequested", {{"viewId", 7}, {"windowId", 31}, {"url", "http://x/"}});
    // The window id of the request is what the signal carries. It is passed to the pop-up's state,
    // and its "create" call names it as "attachTo".
    ASSERT_EQ(popups, std::vector<int>{31});

    EServicePopupWebViewState popup(31);
    PortalDownloadHooks popupHooks;
    popupHooks.onDownloadRequested = [&downloads](const Json& p) {
        downloads.push_back(vs("popup ") + QString::fromStdString(p.value("url", "")));
    };
    popup.setDownloadHooks(popupHooks);
    // Marks where the portal's own calls end, so the loop below looks at what was called from the
    // pop-up's opening onwards.
    const std::size_t before = fakes_.calls().size();
    open(popup);
    ASSERT_EQ(popup.viewId(), 8);
    const Json created = callsOf("create").back().args;
    EXPECT_EQ(created.at("attachTo"), 31);
    // Unlike the portal, the pop-up does not ask for windows of its own.
    EXPECT_FALSE(created.contains("multipleWindows"));
    std::vector<std::string> handlers;
    for (const auto& c : callsOf("addScriptMessageHandler", 8)) handlers.push_back(c.args.at("name").get<std::string>());
    // No handler for step one, as a pop-up does not fill in the login.
    EXPECT_EQ(handlers, (std::vector<std::string>{"orvantaBlobCaptured", "orvantaFetchFallback"}));
    event("loadStarted", {{"viewId", 8}});
    EXPECT_TRUE(popup.loading());
    // This is the portal's login page itself, so the missing fill comes from the view being a
    // pop-up and not from a foreign origin.
    event("loadFinished", {{"viewId", 8}, {"url", "http://127.0.0.1:8124/iec/foservices/#/login"}});
    EXPECT_FALSE(popup.loading());
    event("newWindowRequested", {{"viewId", 8}, {"windowId", 32}, {"url", "http://x/"}});
    for (std::size_t i = before; i < fakes_.calls().size(); ++i) {
        EXPECT_NE(fakes_.calls()[i].method, "executeScript");
        EXPECT_NE(fakes_.calls()[i].method, "deleteAllCookies");
        EXPECT_NE(fakes_.calls()[i].method, "loadUrl");
    }
    // Window 32 was asked for by view 8, so the portal, which owns view 7, does not announce it.
    EXPECT_EQ(popups, std::vector<int>{31});

    // Each view's downloads go to its own hooks.
    event("downloadRequested", {{"viewId", 8}, {"url", "a.pdf"}, {"suggestedName", "a.pdf"}});
    event("downloadRequested", {{"viewId", 7}, {"url", "b.pdf"}, {"suggestedName", "b.pdf"}});
    EXPECT_EQ(downloads, (std::vector<QString>{vs("popup a.pdf"), vs("portal b.pdf")}));

    // The portal gone: a new window it asked for is not shown.
    portal.close();
    event("newWindowRequested", {{"viewId", 7}, {"windowId", 33}, {"url", "http://x/"}});
    EXPECT_EQ(popups, std::vector<int>{31});
}

// Uses the real screens in a real window, since the view is attached to that window's native
// handle. It goes through waiting, showing, opening a pop-up and leaving both screens by key.
TEST_F(PortalStateTest, ScreensWaitThenShowTheViewAndTheirKeysGoBack) {
    QWidget window;
    window.resize(900, 700);
    auto* column = new QVBoxLayout(&window);
    auto* nav = new NavigatorStack(&window);
    column->addWidget(nav);
    nav->push(new QWidget());
    auto* portal = new EServiceWebViewScreen(login(EServiceType::gst));
    nav->push(portal);
    // Waiting: the progress indicator only.
    EXPECT_EQ(portal->findChild<QWidget*>(vs("portalViewPlace"))->isVisibleTo(portal), false);
    // The portal was pushed while the window was hidden, so it had no view yet. Showing the window
    // lets it prepare the environment and ask for one.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The view is made asynchronously after the window appears, so its id is polled for up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return portal->state().viewId().has_value(); }, 5000));
    EXPECT_TRUE(portal->findChild<QWidget*>(vs("portalViewPlace"))->isVisible());
    EXPECT_EQ(portal->findChild<QLabel*>(vs("portalTitle"))->text(), vs("GST Portal"));
    // The view gets the handle of the top-level window, not of the portal screen inside it.
    EXPECT_EQ(callsOf("create")[0].args.at("window"), static_cast<quint64>(window.winId()));
    // The view is there but its first page is still loading; the bar goes with the finished load
    // sent next.
    EXPECT_TRUE(portal->findChild<QProgressBar*>(vs("portalLoading"))->isVisible());
    event("loadFinished", {{"viewId", 7}, {"url", "http://127.0.0.1:8123/services/login"}});
    EXPECT_FALSE(portal->findChild<QProgressBar*>(vs("portalLoading"))->isVisible());

    event("newWindowRequested", {{"viewId", 7}, {"windowId", 5}, {"url", "http://x/"}});
    // The pop-up's screen has to be on top as soon as the event is sent, with no wait in between.
    auto* popup = dynamic_cast<EServicePopupWebViewScreen*>(nav->top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<QToolButton*>(vs("portalPopupClose"))->toolTip(), vs("बंद करें"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return popup->state().viewId() == 8; }, 5000));
    // The key is handled by the screen that has the focus, so the focus is set before the shortcut
    // is sent.
    popup->setFocus();
    QTest::keyClick(popup, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(nav->top(), portal);
    QTest::qWait(0);  // the pop-up goes later
    // Disposing is tied to the removal of the pop-up's screen, which happens after the navigator
    // has already gone back to the portal.
    EXPECT_EQ(callsOf("dispose", 8).size(), 1u);

    portal->setFocus();
    QTest::keyClick(portal, Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 1);
    // Runs the deferred deletion of the portal's screen, after which its view must have been
    // disposed of, and once only.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(callsOf("dispose", 7).size(), 1u);
}

// The waiting portal and a popup as the user sees them, in the program's window and theme: their
// texts readable in English and Hindi, and their pictures saved for a reviewer.
TEST_F(PortalStateTest, ScreenshotsOfTheWaitingPortalAndAPopupInEnglishAndHindi) {
    fakes_.fakeAll({"launcher"});
    test::HomeShellHarness h;
    // The pages go into the shell's own content navigator, so they are drawn with the frame and
    // the theme around them.
    NavigatorStack* content = h.shell()->content();
    for (AppLanguage l : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(l);
        const QString suffix = vs(l == AppLanguage::english ? "_en.png" : "_hi.png");
        auto* portal = new EServiceWebViewScreen(login(EServiceType::gst));
        // Not shown yet: the environment is not asked for, the screen waits.
        EXPECT_FALSE(portal->state().environmentReady());
        // The title is compared with the string table in the current language, so it has to follow
        // the language set just above.
        EXPECT_EQ(portal->findChild<QLabel*>(vs("portalTitle"))->text(),
                  AppStrings::of(vs("eservice_gst_portal")));
        // Asks whether the bar would show if the portal were shown. isVisible() would be false
        // here in any case, because the portal is not on the screen yet.
        EXPECT_FALSE(portal->findChild<QProgressBar*>(vs("portalLoading"))->isVisibleTo(portal));
        content->push(portal);
        test::HomeShellHarness::settle(100);
        EXPECT_EQ(test::legibilityFaults(portal), QStringList()) << suffix.toStdString();
        EXPECT_TRUE(test::saveScreenshot(&h.app(), vs("eservice_portal_waiting") + suffix));
        // The portal goes before the pop-up is pushed, so the second picture does not depend on
        // the first screen.
        content->popToFirst();
        auto* popup = new EServicePopupWebViewScreen(3);
        // The tooltip is the same Hindi text in both passes, so it does not follow the language.
        EXPECT_EQ(popup->findChild<QToolButton*>(vs("portalPopupClose"))->toolTip(),
                  vs("बंद करें"));
        content->push(popup);
        test::HomeShellHarness::settle(100);
        EXPECT_EQ(test::legibilityFaults(popup), QStringList()) << suffix.toStdString();
        EXPECT_TRUE(test::saveScreenshot(&h.app(), vs("eservice_popup") + suffix));
        content->popToFirst();
        test::HomeShellHarness::settle();
    }
    // The language is process-wide, so it is put back for the tests that run after this one.
    appLanguageNotifier().setValue(AppLanguage::english);
}

}  // namespace

namespace {

TEST_F(PortalStateTest, APlaceAskedWhileTheViewIsMadeReachesItAndNoneAfterClose) {
    EServicePopupWebViewState state(31);
    // The screen went under another page before "create" answered.
    state.place(QRect(0, 40, 640, 400), false);
    // Without a view id there is nothing to send the place to; the state keeps the rectangle and
    // the shown flag until it has one.
    EXPECT_TRUE(callsOf("place").empty());
    open(state);
    // The kept place is sent once "create" has answered, with the new id 7 and the flag still
    // false. A view made while its screen is covered therefore does not appear over the other
    // page.
    ASSERT_EQ(callsOf("place").size(), 1u);
    const Json placed = callsOf("place")[0].args;
    EXPECT_EQ(placed.at("viewId"), 7);
    EXPECT_EQ(placed.at("width"), 640);
    EXPECT_EQ(placed.at("height"), 400);
    EXPECT_EQ(placed.at("shown"), false);
    // With a view in hand the place is passed on at once, and this time the view is shown.
    state.place(QRect(0, 40, 700, 400), true);
    ASSERT_EQ(callsOf("place").size(), 2u);
    EXPECT_EQ(callsOf("place")[1].args.at("shown"), true);
    state.close();
    state.place(QRect(0, 40, 800, 400), true);
    // The count stays at two: a place given after closing is dropped, since the view it was meant
    // for has been disposed of.
    EXPECT_EQ(callsOf("place").size(), 2u);
}

}  // namespace

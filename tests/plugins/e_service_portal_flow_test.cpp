// A government portal through the program's real window, with the real browser: the portal
// pages come from 127.0.0.1, every other channel is faked. A GST login typed from the shell's
// e-services menu opens the portal's login page filled; the captcha typed and Enter send one
// POST with all three; a download link's file lands in the downloads folder, a file over the cap
// or sent on to an outside address does not; the view follows its screen. Opened again, a
// portal screen still opens its pop-ups and asks for its page with the session cookie; the side
// menu lies above an open page and takes its clicks.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWebEngineWidgets/QWebEngineView>

#include "engine_qt.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/debug_capture.h"
#include "fakes/fake_http_server.h"
#include "fakes/home_shell_harness.h"
#include "orvanta/engine.h"
#include "platform/message_channel.h"
#include "plugin_registry.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/eservices/e_service_actions.h"
#include "screens/eservices/e_service_login_form_screen.h"
#include "screens/eservices/e_service_web_view_screen.h"
#include "screens/eservices/portal_download_hooks.h"
#include "services/cloud/drive_sync_service.h"
#include "services/eservices/portal_downloads.h"
#include "services/paths/desktop_web_view_env.h"
#include "utils/files/document_saver.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QByteArray kPortalLogin = R"HTML(<!DOCTYPE html><html><body>
<form method="post" action="/services/authenticate">
<input type="text" id="username" name="username" placeholder="Username">
<input type="password" id="user_pass" name="user_pass" placeholder="Password">
<input type="text" id="captchaInput" name="captcha" placeholder="Enter characters">
<button type="submit" id="login">LOGIN</button>
</form>
<a id="pdf" href="/files/GSTR1.pdf" download="GSTR1.pdf">GSTR-1</a>
<a id="big" href="/files/big.pdf" download="big.pdf">big</a>
<a id="away" href="/files/away.pdf" download="away.pdf">away</a>
<button id="pop" onclick="window.open('/popup')">pop</button>
<script>document.cookie = 'sid=portal-session; path=/';
window.__presses = 0;
document.addEventListener('mousedown', function () { window.__presses++; }, true);</script>
</body></html>)HTML";

const QByteArray kPdf = "%PDF-1.4\n" + QByteArray(600, 'x') + "\n%%EOF\n";

// Runs the event loop until `done` holds. A step of the real browser (a page, a script's
// answer, a pop-up, the focus in a page) takes seconds, on a busy machine under the sanitizers
// half a minute and more; the bound is far above that and only ends a test whose page never
// comes.
bool waitForPage(const std::function<bool()>& done) { return HomeShellHarness::waitFor(done, 300000); }

class PortalFlow : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The real browser behind the "web_view" channel; everything else faked.
        const QString build = qEnvironmentVariable("ORVANTA_BUILD_DIR");
        auto project = engine::EngineProject::fromDataFolder(build.toStdString() + "/tests",
                                                            "empty_app_data");
        controller_ = engine::ViewController::create(800, 600, project);
        ASSERT_NE(controller_->engine(), nullptr) << controller_->failureReason();
        plugins::registerPlatformPlugins(*controller_->engine());
        engine::Messenger& real = controller_->engine()->messenger();
        engine::Messenger& app = fakes_.messenger();
        app.setMethodHandler("orvanta/web_view",
                             [&real](const std::string& method, const std::string& args,
                                     engine::ReplyFn reply) {
                                 real.invoke("orvanta/web_view", method, args, std::move(reply));
                             });
        real.setEventListener("orvanta/web_view",
                              [&app](const std::string& event, const std::string& json) {
                                  app.sendEvent("orvanta/web_view", event, json);
                              });
        fakes_.fakeAll({"launcher"});
        fakes_.fakeSecureStore(kept_);

        server_.setHandler([this](const HttpRequest& r) { return answer(r); });
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.eServicePortalHosts.gst = QUrl(server_.baseUrl());
        DeploymentSettings::setForTests(settings);
        DesktopWebViewEnv::resetForTests();
        DocumentSaver::setDownloadsFolder(downloads_.filePath(QStringLiteral("Downloads")));
        setEServicePortalFactory(
            [](const EServiceCredential& c) { return new EServiceWebViewScreen(c); });
        setPortalDownloadsProvider(portalDownloadHooksFor);

        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        PreferenceStore::instance().setString(company_->id() + QStringLiteral("_gstin"),
                                              QStringLiteral("03ABCDE1234F1Z5"));
        isGstApplicableNotifier().setValue(true);
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), QStringLiteral("Shree Traders"));
    }
    void TearDown() override {
        h_.reset();
        HomeShellHarness::settle(200);
        company_.reset();
        setEServicePortalFactory({});
        setPortalDownloadsProvider({});
        DocumentSaver::setDownloadsFolder(QString());
        DesktopWebViewEnv::resetForTests();
        DriveSyncService::resetForTests();
        controller_.reset();
        AppTestFixture::TearDown();
    }

    HttpResponse answer(const HttpRequest& r) {
        requests_.push_back(r);
        HttpResponse out;
        const QByteArray path = r.path.split('?').first();
        // The browser's own request for a download is cancelled once its answer begins; the
        // program's GET (no browser fetch headers) is the one that counts.
        const bool browser = r.headers.contains("sec-fetch-mode");
        if (path == "/services/login") {
            out.contentType = "text/html; charset=utf-8";
            out.body = kPortalLogin;
        } else if (path == "/popup") {
            out.contentType = "text/html; charset=utf-8";
            out.body = "<!DOCTYPE html><html><body id='popup'>pop-up "
                       "<a id='pdf' href='/files/GSTR1.pdf' download='GSTR1.pdf'>GSTR-1</a>"
                       "</body></html>";
        } else if (path == "/services/authenticate") {
            out.contentType = "text/html; charset=utf-8";
            out.body = "<!DOCTYPE html><html><body>signed in</body></html>";
        } else if (path == "/files/GSTR1.pdf") {
            out.contentType = "application/pdf";
            out.body = r.headers.value("cookie").contains("sid=portal-session") ? kPdf : "denied";
        } else if (path == "/files/big.pdf") {
            // Over the cap by its Content-Length; only a little of it is ever sent.
            out.contentType = "application/pdf";
            out.body = QByteArray(PortalDownloads::kDefaultFileCap + 1, 'x');
            out.cutAfter = 1000;
        } else if (path == "/files/away.pdf") {
            out.contentType = "application/pdf";
            out.body = kPdf;
            if (!browser) {
                out.status = 302;
                out.location = "file:///etc/hostname";
            }
        }
        return out;
    }

    // The e-services menu, GST Portal, the login typed and saved: the portal screen on top.
    // Once the login is stored, Open Portal opens the portal at once.
    EServiceWebViewScreen* openGstPortal() {
        QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::eServices),
                          Qt::LeftButton);
        // The flyout menu of the e-services card (the fifth) takes the focus in its own time.
        const std::string menu = "DesktopFlyoutMenu_4";
        h_->run({
            {"", menu},
            {"Home", menu},
            {"Right", menu},
            {"Down", menu},  // Open portal
        });
        if (!kept_.empty()) {
            h_->run({{"Return", "eServiceWebViewScreen"}});
            return dynamic_cast<EServiceWebViewScreen*>(h_->topPage());
        }
        h_->run({
            {"Return", "eServiceUserId"},
            {"\"gst_user1\"", "eServiceUserId"},
            {"Tab", "eServicePassword"},
            {"\"pa'ss\"1\"", "eServicePassword"},
            {"Tab", "eServicePasswordEye"},
            {"Tab", "eServiceMobile"},
            {"Return", "eServiceWebViewScreen"},
        });
        return dynamic_cast<EServiceWebViewScreen*>(h_->topPage());
    }
    // The portal screen on top with its login page shown.
    EServiceWebViewScreen* openGstPortalPage() {
        EServiceWebViewScreen* screen = openGstPortal();
        if (!screen) return nullptr;
        const bool shown = waitForPage(
            [&] {
                return screen->state().viewId() && !screen->state().loading() &&
                       !page(screen, fieldScript("username")).is_null();
            });
        if (!shown)
            ADD_FAILURE() << "the login page was not shown: view " << screen->state().viewId().value_or(0)
                          << (screen->state().loading() ? ", loading" : ", not loading") << ", "
                          << requestsFor("/services/login").size() << " request(s) for it";
        return shown ? screen : nullptr;
    }
    // Esc from outside the page closes the portal screen.
    void closePortal(EServiceWebViewScreen* screen) {
        const int depth = h_->depth();
        screen->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitForPage([&] { return screen->hasFocus(); }));
        h_->press("Esc");
        ASSERT_TRUE(waitForPage([&] { return h_->depth() == depth - 1; }));
        // Its view is taken down after the screen; the next opening makes a new one.
        ASSERT_TRUE(waitForPage([&] { return webView() == nullptr; }));
    }
    // The requests for `path` so far, oldest first.
    std::vector<HttpRequest> requestsFor(const QByteArray& path) const {
        std::vector<HttpRequest> out;
        std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(out),
                     [&](const HttpRequest& r) { return r.path.split('?').first() == path; });
        return out;
    }
    Json page(const EServiceWebViewScreen* screen, const std::string& script) {
        return pageOf(*const_cast<EServiceWebViewScreen*>(screen)->state().viewId(), script);
    }
    static Json pageOf(int viewId, const std::string& script) {
        return QCoro::waitFor(MessageChannel(QStringLiteral("web_view"))
                                  .call(QStringLiteral("executeScript"),
                                        {{"viewId", viewId}, {"script", script}}))
            .value;
    }
    static std::string fieldScript(const char* id) {
        return std::string("(function(){var e=document.getElementById('") + id +
               "');return e?e.value:null;})()";
    }
    // The web view lying over the screen's body.
    QWebEngineView* webView() const {
        const auto views = h_->app().findChildren<QWebEngineView*>();
        for (QWebEngineView* v : views)
            if (v->isVisible()) return v;
        return nullptr;
    }
    QByteArray saved(const char* name) const {
        QFile f(downloads_.filePath(QStringLiteral("Downloads/Orvanta/") + QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<engine::ViewController> controller_;
    FakeHttpServer server_;
    std::vector<HttpRequest> requests_;
    QTemporaryDir downloads_;
    std::map<std::string, std::string> kept_;
    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

TEST_F(PortalFlow, TheLoginPageOpensFilledAndTheCaptchaAndEnterSendOnePost) {
    EServiceWebViewScreen* screen = openGstPortal();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitForPage(
        [&] { return screen->state().viewId() && page(screen, fieldScript("user_pass")) == "pa'ss\"1"; }));
    EXPECT_EQ(page(screen, fieldScript("username")), "gst_user1");
    EXPECT_EQ(page(screen, fieldScript("captchaInput")), "");

    // The user clicks into the captcha field and types it, then Enter.
    QWebEngineView* view = webView();
    ASSERT_NE(view, nullptr);
    const Json box = page(screen,
                          "(function(){var r=document.getElementById('captchaInput')"
                          ".getBoundingClientRect();return [r.left+r.width/2, r.top+r.height/2];})()");
    ASSERT_TRUE(box.is_array());
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(box[0].get<double>()), int(box[1].get<double>())));
    ASSERT_TRUE(waitForPage(
        [&] { return page(screen, "document.activeElement && document.activeElement.id") == "captchaInput"; }));
    h_->press("\"AB12c\"");
    h_->press("Return");
    ASSERT_TRUE(waitForPage(
        [&] {
            return std::any_of(requests_.begin(), requests_.end(), [](const HttpRequest& r) {
                return r.method == "POST";
            });
        }));
    std::vector<HttpRequest> posts;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(posts),
                 [](const HttpRequest& r) { return r.method == "POST"; });
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].path.startsWith("/services/authenticate"));
    const QUrlQuery fields(QString::fromUtf8(posts[0].body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("gst_user1"));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("user_pass"), QUrl::FullyDecoded), QStringLiteral("pa'ss\"1"));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("captcha"), QUrl::FullyDecoded), QStringLiteral("AB12c"));
}

TEST_F(PortalFlow, ADownloadLinkSavesItsFileAndRefusesOneTooLargeOrSentAway) {
    EServiceWebViewScreen* screen = openGstPortal();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitForPage(
        [&] { return screen->state().viewId() && !page(screen, fieldScript("username")).is_null(); }));
    struct Case {
        const char* link;
        QString notice;
    };
    const std::vector<Case> cases = {
        {"pdf", PortalDownloads::savedText(QStringLiteral("GSTR1.pdf"))},
        {"big", PortalDownloads::tooLargeText()},
        {"away", PortalDownloads::errorText(QStringLiteral("असमर्थित पता"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        page(screen, std::string("document.getElementById('") + c.link + "').click(); true");
        EXPECT_TRUE(waitForPage([&] { return screen->noticeText() == c.notice; }))
            << screen->noticeText().toStdString();
    }
    EXPECT_EQ(saved("GSTR1.pdf"), kPdf);  // fetched with the page's own session cookie
    const QStringList files =
        QDir(downloads_.filePath(QStringLiteral("Downloads/Orvanta"))).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("GSTR1.pdf")});
    // Nothing of the browser's own download is left anywhere else.
    EXPECT_FALSE(QFile::exists(downloads_.filePath(QStringLiteral("Downloads/GSTR1.pdf"))));
}

TEST_F(PortalFlow, TheViewFollowsItsScreenAndPopUpsComeAndGo) {
    EServiceWebViewScreen* screen = openGstPortal();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitForPage(
        [&] { return screen->state().viewId() && !page(screen, fieldScript("username")).is_null(); }));
    QWebEngineView* view = webView();
    ASSERT_NE(view, nullptr);
    QWidget* body = screen->findChild<QWidget*>(QStringLiteral("portalBody"));
    const auto bodyArea = [&] { return QRect(body->mapTo(body->window(), QPoint()), body->size()); };
    EXPECT_EQ(view->geometry(), bodyArea());

    // The window made smaller: the view with it.
    h_->app().resize(1100, 700);
    EXPECT_TRUE(waitForPage([&] { return view->geometry() == bodyArea(); }));
    EXPECT_LE(view->geometry().right(), 1100);

    // Twenty pop-ups opened by the page and closed with Ctrl+W: each shows its own page over
    // the portal's, which comes back as it was; no page is torn down twice.
    DebugCapture debug;
    const int depth = h_->depth();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        page(screen, "document.getElementById('pop').click(); true");
        ASSERT_TRUE(waitForPage([&] { return h_->depth() == depth + 1; }));
        auto* popup = dynamic_cast<EServicePopupWebViewScreen*>(h_->topPage());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(waitForPage(
            [&] {
                return popup->state().viewId() &&
                       pageOf(*popup->state().viewId(), "document.body && document.body.id") == "popup";
            }));
        EXPECT_FALSE(view->isVisible());  // the portal's page under the pop-up is hidden
        // The user clicks into the pop-up's page, and Ctrl+W closes it from there.
        QWebEngineView* shownView = webView();
        ASSERT_NE(shownView, nullptr);
        ASSERT_NE(shownView, view);
        QWidget* pageInput = shownView->focusProxy() ? shownView->focusProxy() : shownView;
        QTest::mouseClick(pageInput, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        ASSERT_TRUE(waitForPage([&] { return QApplication::focusWidget() == pageInput; }));
        h_->press("Ctrl+W");
        ASSERT_TRUE(waitForPage([&] { return h_->depth() == depth; }));
        ASSERT_TRUE(waitForPage([&] { return view->isVisible(); }));
    }
    EXPECT_EQ(view->geometry(), bodyArea());
    // The pop-ups' views go after their screens: one shown view is left.
    const auto shownViews = [&] {
        int shown = 0;
        for (QWebEngineView* v : h_->app().findChildren<QWebEngineView*>()) shown += v->isVisible();
        return shown;
    };
    EXPECT_TRUE(waitForPage([&] { return shownViews() == 1; })) << shownViews() << " views shown";
    for (const QString& line : debug.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("shared QObject"))) << line.toStdString();
}

TEST_F(PortalFlow, EveryPortalScreenOpensItsPopUpsHoweverOftenOpened) {
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        EServiceWebViewScreen* screen = openGstPortalPage();
        ASSERT_NE(screen, nullptr);
        const int depth = h_->depth();
        const std::size_t asked = requestsFor("/popup").size();
        page(screen, "document.getElementById('pop').click(); true");
        ASSERT_TRUE(waitForPage([&] { return h_->depth() == depth + 1; }));
        auto* popup = dynamic_cast<EServicePopupWebViewScreen*>(h_->topPage());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(waitForPage(
            [&] {
                return popup->state().viewId() &&
                       pageOf(*popup->state().viewId(), "document.body && document.body.id") == "popup";
            }))
            << requestsFor("/popup").size() - asked << " pop-up request(s), view "
            << popup->state().viewId().value_or(0);
        EXPECT_EQ(requestsFor("/popup").size(), asked + 1);
        // Its download saves, shown in its own strip.
        QFile::remove(downloads_.filePath(QStringLiteral("Downloads/Orvanta/GSTR1.pdf")));
        pageOf(*popup->state().viewId(), "document.getElementById('pdf').click(); true");
        EXPECT_TRUE(waitForPage(
            [&] { return popup->noticeText() == PortalDownloads::savedText(QStringLiteral("GSTR1.pdf")); }))
            << popup->noticeText().toStdString();
        EXPECT_EQ(saved("GSTR1.pdf"), kPdf);
        // Ctrl+W from inside its page closes it.
        QWebEngineView* shownView = webView();
        ASSERT_NE(shownView, nullptr);
        QWidget* pageInput = shownView->focusProxy() ? shownView->focusProxy() : shownView;
        QTest::mouseClick(pageInput, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        ASSERT_TRUE(waitForPage([&] { return QApplication::focusWidget() == pageInput; }));
        h_->press("Ctrl+W");
        ASSERT_TRUE(waitForPage([&] { return h_->depth() == depth; }));
        closePortal(screen);
    }
}

TEST_F(PortalFlow, AReopenedPortalPageSendsTheSessionCookieWithItsOwnRequest) {
    // The page sets its session cookie as it loads; each later opening of the screen asks for
    // the page with it, as the page's own requests do.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        EServiceWebViewScreen* screen = openGstPortalPage();
        ASSERT_NE(screen, nullptr);
        const std::vector<HttpRequest> loads = requestsFor("/services/login");
        ASSERT_EQ(loads.size(), std::size_t(opening + 1));
        const QByteArray cookie = loads.back().headers.value("cookie");
        if (opening == 0)
            EXPECT_FALSE(cookie.contains("sid=")) << cookie.toStdString();
        else
            EXPECT_TRUE(cookie.contains("sid=portal-session")) << cookie.toStdString();
        closePortal(screen);
    }
}

TEST_F(PortalFlow, TheSideMenuLiesAboveAnOpenPortalPageAndTakesItsClicks) {
    EServiceWebViewScreen* screen = openGstPortalPage();
    ASSERT_NE(screen, nullptr);
    QWebEngineView* view = webView();
    ASSERT_NE(view, nullptr);
    QWidget* window = view->window();

    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::eServices), Qt::LeftButton);
    ASSERT_TRUE(HomeShellHarness::settledOn(QStringLiteral("DesktopFlyoutMenu_4")));
    DesktopFlyoutMenu* menu = h_->shell()->flyout();
    ASSERT_NE(menu, nullptr);
    // The first row, GST Portal, lies over the page once the menu is laid out.
    QWidget* rows = menu->rowList();
    const auto firstRow = [&] { return QPoint(rows->width() / 2, DesktopFlyoutMenu::kListPadding + 8); };
    ASSERT_TRUE(waitForPage([&] { return rows->isVisible() && menu->rowAt(firstRow()) == 0; }));
    const QPoint inRows = firstRow();
    const QPoint at = rows->mapTo(window, inRows);
    ASSERT_TRUE(view->geometry().contains(at)) << "the menu does not lie over the page here";
    QWidget* hit = window->childAt(at);
    EXPECT_TRUE(hit == menu || menu->isAncestorOf(hit))
        << HomeShellHarness::describe(hit).toStdString();

    // A click there, through the window as the pointer gives it, opens the row; the page sees
    // nothing of it.
    const std::size_t before = menu->model().visible().size();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(waitForPage([&] { return menu->model().visible().size() == before + 2; }))
        << "GST Portal did not open";
    EXPECT_EQ(page(screen, "window.__presses"), 0);
    EXPECT_EQ(HomeShellHarness::focusName(), QStringLiteral("DesktopFlyoutMenu_4"));

    // Esc closes the menu; the page takes clicks again.
    h_->press("Esc");
    ASSERT_TRUE(waitForPage([&] { return h_->shell()->flyout() == nullptr; }));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(waitForPage([&] { return page(screen, "window.__presses") == 1; }));
}

// Not run under the sanitizers (label "webengine"). The GSTIN check dialog with the real web
// view on a fake GST portal on 127.0.0.1: the search box filled and the captcha focused after
// every load, the portal's error shown, answers of another GSTIN or of another site's page
// ignored, a page without the box given up after its ticks, and the first good answer taken once.
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include "fakes/debug_capture.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/paths/desktop_web_view_env.h"
#include "plugin_fixture.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/masters/gst_verify_dialog_state.h"
#include "services/config/deployment_settings.h"

using namespace orvanta;

namespace {

const QByteArray kPortalPage = R"HTML(<!DOCTYPE html>
<html><body>
<input id="for_gstin" placeholder="GSTIN/UIN of the Taxpayer">
<input id="fo-captcha" name="cap" placeholder="Enter Characters shown">
<script>
  var seen = [];
  ['input', 'change', 'keyup', 'blur'].forEach(function (n) {
    document.getElementById('for_gstin').addEventListener(n, function () { seen.push(n); });
  });
  function searchByXhr() {
    var x = new XMLHttpRequest(); x.open('POST', '/services/api/search'); x.send('{}');
  }
  function searchByFetch() { fetch('/services/api/search', {method: 'POST', body: '{}'}); }
</script></body></html>
)HTML";

const QByteArray kPageWithoutBox = "<!DOCTYPE html><html><body><p>Maintenance</p></body></html>";

QByteArray taxpayer(const char* gstin) {
    return QByteArray(R"({"gstin": ")") + gstin +
           R"(", "lgnm": "Sharma Traders", "sts": "Active",
              "pradr": {"adr": "12, MG Road, Indore, Indore, Madhya Pradesh, 452001"}})";
}

// A portal whose search answers with `answer`.
struct FakePortal {
    test::FakeHttpServer server;
    QByteArray answer = "{}";
    FakePortal() {
        server.setHandler([this](const test::HttpRequest& r) {
            test::HttpResponse out;
            out.contentType = "text/html; charset=utf-8";
            if (r.path.startsWith("/services/searchtp")) {
                out.body = kPortalPage;
            } else if (r.path.startsWith("/services/api/search")) {
                out.contentType = "application/json";
                out.body = answer;
            } else {
                out.body = kPageWithoutBox;
            }
            return out;
        });
    }
    std::string page(const char* path = "/services/searchtp") const {
        return server.baseUrl().toStdString() + path;
    }
};

class GstVerifyDialogTest : public test::PluginFixture {
  protected:
    void SetUp() override {
        PluginFixture::SetUp();
        DesktopWebViewEnv::resetForTests();
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.gstPortalSearchUrl = QUrl(QString::fromStdString(portal.page()));
        DeploymentSettings::setForTests(settings);
        GstVerifyDialogState::setTickIntervalForTests(40);
    }
    void TearDown() override {
        GstVerifyDialogState::setTickIntervalForTests(700);
        DeploymentSettings::resetForTests();
        DesktopWebViewEnv::resetForTests();
        PluginFixture::TearDown();
    }
    Json run(int viewId, const std::string& script) {
        return call("web_view", "executeScript", {{"viewId", viewId}, {"script", script}}).value;
    }
    // Waits until the page shown is `url` and the box has been filled in it.
    void waitFilled(GstVerifyDialogState& state, const std::string& url) {
        const std::string probe =
            "(window.__leaving ? 'old page' : location.href) + '|' + "
            "document.getElementById('for_gstin').value + '|' + "
            "document.activeElement.id + '|' + seen.join(',')";
        const Json expected = url + "|23ABCDE1234F1Z5|fo-captcha|input,change,keyup,blur";
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return state.viewId() && run(*state.viewId(), probe) == expected; }, 20000))
            << run(*state.viewId(), probe).dump();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !state.filling(); }, 5000));
    }
    void go(GstVerifyDialogState& state, const std::string& url) {
        run(*state.viewId(),
            "window.__leaving = true; location.href = " + Json(url).dump() + "; 0");
    }
    void waitError(GstVerifyDialogState& state, const char* text) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return state.errorText() == QString::fromLatin1(text); }, 10000))
            << text;
    }
    void shoot(QWidget* w, const char* name) {
        const QString dir =
            qEnvironmentVariable("ORVANTA_BUILD_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QTest::qWait(300);
        w->screen()->grabWindow(w->winId()).save(QDir(dir).filePath(QString::fromLatin1(name)));
    }

    test::TempDataRoot root;
    FakePortal portal;
};

TEST_F(GstVerifyDialogTest, FillsTheBoxAndTakesOnlyThePortalsAnswerForTheGstin) {
    FakePortal elsewhere;  // another origin: same host, another port
    elsewhere.answer = taxpayer("23ABCDE1234F1Z5");
    window()->show();
    auto shown = GstVerifyDialog::show(window(), QStringLiteral(" 23abcde1234f1z5 "),
                                       DeploymentSettings::instance().gstPortalSearchUrl);
    auto* dialog = window()->findChild<GstVerifyDialog*>();
    ASSERT_NE(dialog, nullptr);
    GstVerifyDialogState& state = dialog->state();
    int accepted = 0;
    QObject::connect(&state, &GstVerifyDialogState::accepted, [&accepted]() { ++accepted; });
    waitFilled(state, portal.page());
    EXPECT_EQ(run(*state.viewId(), "navigator.userAgent"),
              GstVerifyDialogState::userAgent().toStdString());
    shoot(dialog, "gst_verify_hint_en.png");

    // The portal's error shows and the dialog waits.
    portal.answer = R"({"errorCode": "SWEB_9000", "message": "Invalid Captcha"})";
    run(*state.viewId(), "searchByXhr(); 0");
    waitError(state, "SWEB_9000 Invalid Captcha");
    shoot(dialog, "gst_verify_error_en.png");

    // A taxpayer of another GSTIN is ignored: the error after it still arrives.
    portal.answer = taxpayer("07AAAAA0000A1Z5");
    run(*state.viewId(), "searchByFetch(); 0");
    portal.answer = R"({"errorCode": "SWEB_9001", "message": ""})";
    run(*state.viewId(), "searchByXhr(); 0");
    waitError(state, "SWEB_9001");

    // A reloaded page is filled again and still reports.
    run(*state.viewId(), "window.__leaving = true; location.reload(); 0");
    waitFilled(state, portal.page());
    portal.answer = R"({"errorCode": "SWEB_9002", "message": "Try again"})";
    run(*state.viewId(), "searchByFetch(); 0");
    waitError(state, "SWEB_9002 Try again");

    // A page of another origin the user was sent to cannot answer.
    go(state, elsewhere.page());
    waitFilled(state, elsewhere.page());
    run(*state.viewId(), "searchByXhr(); searchByFetch(); 0");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return elsewhere.server.requests().size() >= 3; }, 10000));
    go(state, portal.page());
    waitFilled(state, portal.page());
    portal.answer = R"({"errorCode": "SWEB_9003"})";
    run(*state.viewId(), "searchByXhr(); 0");
    waitError(state, "SWEB_9003");
    EXPECT_TRUE(dialog->isVisible());

    // A page without the box: the filling gives up after its runs.
    go(state, portal.page("/maintenance"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return state.fillCount() == GstVerifyDialogState::kMaxFillRuns && !state.filling();
        },
        10000));
    QTest::qWait(200);
    EXPECT_EQ(state.fillCount(), GstVerifyDialogState::kMaxFillRuns);

    // The first good answer closes the dialog once, though XHR and fetch both report it.
    go(state, portal.page());
    waitFilled(state, portal.page());
    portal.answer = taxpayer("23ABCDE1234F1Z5");
    run(*state.viewId(), "searchByXhr(); searchByFetch(); 0");
    const std::optional<GstTaxpayer> result = QCoro::waitFor(std::move(shown));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->gstin, QStringLiteral("23ABCDE1234F1Z5"));
    EXPECT_EQ(result->district, QStringLiteral("Indore"));
    QTest::qWait(300);
    EXPECT_EQ(accepted, 1);
}

// Twenty times opened over a screen of its own and closed every way: by its close button once
// the page is filled, by the portal's answer (the close then comes from inside the page's own
// message), and at once, its screen closing right after. Every web view goes, page first, and
// Qt never finds an object deleted behind its owner's back.
TEST_F(GstVerifyDialogTest, OpenedAndClosedTwentyTimesLeavesNoViewAndNoSharedObjectDeleted) {
    window()->show();
    test::DebugCapture debug;
    std::vector<int> views;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        auto* screen = new QWidget(window());
        screen->resize(window()->size());
        screen->show();
        auto shown = GstVerifyDialog::show(screen, QStringLiteral("23ABCDE1234F1Z5"),
                                           DeploymentSettings::instance().gstPortalSearchUrl);
        auto* dialog = screen->findChild<GstVerifyDialog*>();
        ASSERT_NE(dialog, nullptr);
        GstVerifyDialogState& state = dialog->state();
        switch (i % 3) {
            case 0:
                waitFilled(state, portal.page());
                views.push_back(*state.viewId());
                QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("gstVerifyClose")),
                              Qt::LeftButton);
                EXPECT_FALSE(QCoro::waitFor(std::move(shown)));
                break;
            case 1:
                waitFilled(state, portal.page());
                views.push_back(*state.viewId());
                portal.answer = taxpayer("23ABCDE1234F1Z5");
                run(*state.viewId(), "searchByXhr(); 0");
                EXPECT_TRUE(QCoro::waitFor(std::move(shown)));
                portal.answer = "{}";
                break;
            default:
                QTest::qWait(i * 10);  // the view being made, or just made
                dialog->reject();
                EXPECT_FALSE(QCoro::waitFor(std::move(shown)));
                break;
        }
        delete screen;  // the screen closes before the dialog's own deferred deletion
        QTest::qWait(50);
    }
    QTest::qWait(300);
    for (const int id : views)
        EXPECT_EQ(call("web_view", "executeScript", {{"viewId", id}, {"script", "1"}}).errorCode,
                  QStringLiteral("no-view"))
            << id;
    for (const QWidget* w : window()->findChildren<QWidget*>())
        EXPECT_FALSE(w->inherits("QWebEngineView")) << "a web view was left";
    for (const QString& line : debug.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("shared QObject"))) << line.toStdString();
}

}  // namespace

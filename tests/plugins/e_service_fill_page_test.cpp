// The login-filling script in a real browser page served from 127.0.0.1: what it types where,
// what it leaves, and that it touches nothing on a page of another origin.
#include <QtTest/QTest>

#include <algorithm>

#include "fakes/fake_http_server.h"
#include "platform/web_view_events.h"
#include "plugin_fixture.h"
#include "services/eservices/e_service_portal.h"

using namespace orvanta;

namespace {

// Each test puts its HTML into pages_, opens a web view on the local server and looks at the page
// by running small scripts in it. The view's id is kept in view_, so that TearDown can close it
// even when an ASSERT ends the test early.
class EServiceFillPage : public test::PluginFixture {
  protected:
    void SetUp() override {
        PluginFixture::SetUp();
        // The timings are set through a static call and so outlast the fixture, which is why
        // TearDown resets them.
        EServicePortal::setFillTimingForTests({50, 40, 100});
        // The page is looked up at each request, so a test may add pages after SetUp. The query is
        // cut off first, and a path without an entry gets an empty page.
        server_.setHandler([this](const test::HttpRequest& r) {
            test::HttpResponse out;
            out.contentType = "text/html; charset=utf-8";
            out.body = pages_.value(r.path.split('?').first(), QByteArray("<html></html>"));
            return out;
        });
        window()->show();
    }
    void TearDown() override {
        EServicePortal::resetFillTimingForTests();
        // Zero means that no view is open. A test that closes its last view itself must set view_
        // back to 0.
        if (view_) call("web_view", "dispose", {{"viewId", view_}});
        PluginFixture::TearDown();
    }
    // Loads `url` in a fresh view and runs the kind's script for the start page `start`.
    void loadAndFill(const QString& url, EServiceType type, const QString& user,
                     const QString& password, const QUrl& start) {
        // A failed ASSERT in this helper ends the helper only; the calling test goes on and fails
        // at its own checks. The address loaded and the start address are separate, so a test can
        // load a page that is not the start page.
        view_ = call("web_view", "create", {{"width", 640}, {"height", 480}})
                    .value.at("viewId")
                    .get<int>();
        ASSERT_TRUE(call("web_view", "loadUrl", {{"viewId", view_}, {"url", url.toStdString()}}).ok);
        const QString script = EServicePortal::fillScript(type, user, password, false, start);
        ASSERT_TRUE(call("web_view", "executeScript",
                         {{"viewId", view_}, {"script", script.toStdString()}})
                        .ok);
    }
    // Gives JSON null while no element has this id, so a wait on the value simply goes on until
    // the field appears. The id is put between single quotes as it stands and must not contain
    // one.
    Json valueOf(const char* id) {
        const std::string script =
            std::string("(function(){var e=document.getElementById('") + id +
            "');return e?e.value:null;})()";
        return call("web_view", "executeScript", {{"viewId", view_}, {"script", script}}).value;
    }
    QString base() const { return server_.baseUrl(); }

    test::FakeHttpServer server_;
    QMap<QByteArray, QByteArray> pages_;
    int view_ = 0;
};

// The search box stands before the user name and the captcha after the password, so a script that
// filled every text field, or just the first one, would be caught. A submit is recorded in
// window.submitted and cancelled, which keeps the page in place for the checks.
const QByteArray kGstLogin = R"HTML(<!DOCTYPE html><html><body>
<form onsubmit="window.submitted = true; return false;">
<input type="text" id="search" placeholder="Search">
<input type="text" id="username" name="username" placeholder="Username">
<input type="password" id="user_pass" name="user_pass" placeholder="Password">
<input type="text" id="captchaInput" placeholder="Enter characters">
<button type="submit" id="login">LOGIN</button>
</form><script>
document.getElementById('username').addEventListener('input', function () { window.heard = true; });
</script></body></html>)HTML";

TEST_F(EServiceFillPage, FillsTheGstLoginAndLeavesCaptchaAndButton) {
    pages_["/services/login"] = kGstLogin;
    const QUrl start(base() + QStringLiteral("/services/login"));
    // The password has a quote, a backslash, a line feed and a carriage return, each of which
    // would end or change a script string if it were put in unescaped.
    loadAndFill(start.toString(), EServiceType::gst, QStringLiteral("ovuser"),
                QStringLiteral("a'b\\c\nd\re"), start);
    // The script hands over a'b\c, line feed, de; a one-line field drops the line feed itself.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valueOf("user_pass") == "a'b\\cde"; }, 5000))
        << valueOf("user_pass").dump();
    EXPECT_EQ(valueOf("username"), "ovuser");
    EXPECT_EQ(valueOf("search"), "");
    EXPECT_EQ(valueOf("captchaInput"), "");
    // Comparing with true inside the page turns a flag that was never set into false instead of
    // null.
    const auto flag = [this](const char* name) {
        return call("web_view", "executeScript",
                    {{"viewId", view_}, {"script", std::string("window.") + name + " === true"}})
            .value;
    };
    EXPECT_EQ(flag("heard"), true);      // through the page's own value setter and events
    EXPECT_EQ(flag("submitted"), false);  // never the final button
}

TEST_F(EServiceFillPage, FillsAFormThatShowsUpLaterAndNothingOnAnotherOrigin) {
    // The form is added 300 ms after the page loads, so the script may find no fields on its first
    // look and has to keep trying.
    pages_["/late"] = R"HTML(<!DOCTYPE html><html><body><div id="box"></div><script>
setTimeout(function () {
  document.getElementById('box').innerHTML =
    '<input type="text" id="username" placeholder="Username"><input type="password" id="pw">';
}, 300);</script></body></html>)HTML";
    const QUrl start(base() + QStringLiteral("/services/login"));
    // The page is /late while the start address is /services/login. Filling is still expected,
    // because the two share an origin and the path does not matter.
    loadAndFill(base() + QStringLiteral("/late"), EServiceType::gst, QStringLiteral("u1"),
                QStringLiteral("p1"), start);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valueOf("pw") == "p1"; }, 5000));
    EXPECT_EQ(valueOf("username"), "u1");
    // The first view is closed here because loadAndFill overwrites view_, and TearDown would then
    // know only the second.
    call("web_view", "dispose", {{"viewId", view_}});

    // The same page reached as "localhost": another origin, nothing typed.
    pages_["/services/login"] = kGstLogin;
    const QString other = QStringLiteral("http://localhost:") + QString::number(server_.port()) +
                          QStringLiteral("/services/login");
    loadAndFill(other, EServiceType::gst, QStringLiteral("u2"), QStringLiteral("p2"), start);
    // Nothing signals that a field was left alone, so the test gives the script a fixed time
    // before it looks.
    QTest::qWait(400);
    EXPECT_EQ(valueOf("username"), "");
    EXPECT_EQ(valueOf("user_pass"), "");
}

TEST_F(EServiceFillPage, TracesTakesTheTanFieldBeforeAnEarlierPlainOne) {
    // The plain field comes before the TAN field, and a captcha before both, so taking the first
    // text field would give the wrong one.
    pages_["/auth/login/loginScreen"] = R"HTML(<!DOCTYPE html><html><body>
<input type="text" id="captchaInput" placeholder="captcha">
<input type="text" id="plain" placeholder="Name">
<input type="text" id="tan" placeholder="TAN">
<input type="password" id="pw" placeholder="Password">
</body></html>)HTML";
    const QUrl start(base() + QStringLiteral("/auth/login/loginScreen"));
    loadAndFill(start.toString(), EServiceType::traces, QStringLiteral("DELA12345B"),
                QStringLiteral("secret"), start);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valueOf("pw") == "secret"; }, 5000));
    EXPECT_EQ(valueOf("tan"), "DELA12345B");
    EXPECT_EQ(valueOf("plain"), "");
    EXPECT_EQ(valueOf("captchaInput"), "");
}

TEST_F(EServiceFillPage, TwoStepTypesThePanTellsTheHostAndPressesContinueOnce) {
    // This first step has no password field, and its button counts the presses in window.clicks.
    pages_["/iec/foservices/"] = R"HTML(<!DOCTYPE html><html><body>
<input type="text" id="panAdhaarUserId" placeholder="Enter your User ID">
<button id="cont" onclick="window.clicks = (window.clicks || 0) + 1">Continue</button>
</body></html>)HTML";
    std::vector<std::string> messages;
    MessageChannel(QStringLiteral("web_view"))
        .onEvent([&messages](const QString& event, const Json& payload) {
            if (event == QStringLiteral("scriptMessage"))
                messages.push_back(payload.at("name").get<std::string>());
        });
    const QUrl start(base() + QStringLiteral("/iec/foservices/#/login"));
    view_ = call("web_view", "create", {{"width", 640}, {"height", 480}}).value.at("viewId").get<int>();
    // The handler is registered under the name the script reports to, before the page is loaded
    // and the script runs, so the message has somewhere to arrive. That extra step is why
    // loadAndFill is not used here.
    ASSERT_TRUE(call("web_view", "addScriptMessageHandler",
                     {{"viewId", view_}, {"name", "orvantaStep1Done"}})
                    .ok);
    ASSERT_TRUE(call("web_view", "loadUrl", {{"viewId", view_}, {"url", start.toString().toStdString()}}).ok);
    const QString script = EServicePortal::fillScript(EServiceType::eFiling,
                                                      QStringLiteral("ABCDE1234F"),
                                                      QStringLiteral("pw"), false, start);
    call("web_view", "executeScript", {{"viewId", view_}, {"script", script.toStdString()}});
    ASSERT_TRUE(QTest::qWaitFor([&]() { return valueOf("panAdhaarUserId") == "ABCDE1234F"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !messages.empty(); }, 5000));
    EXPECT_EQ(messages[0], "orvantaStep1Done");
    // The wait leaves time for a second press to show. A button that was never pressed would fail
    // as well, since window.clicks would then be undefined and not 1.
    QTest::qWait(600);
    EXPECT_EQ(call("web_view", "executeScript", {{"viewId", view_}, {"script", "window.clicks"}}).value,
              1);
}

TEST_F(EServiceFillPage, CookiesAreReadByAddressAndAllDeletedBeforeTheAnswer) {
    // The three cookies differ in reach: sid applies to the whole site, deep only below /deep, and
    // old has already expired, so the browser drops it.
    pages_["/set"] = R"HTML(<!DOCTYPE html><html><body><script>
document.cookie = 'sid=abc; path=/';
document.cookie = 'deep=1; path=/deep';
document.cookie = 'old=1; path=/; expires=Thu, 01 Jan 2015 00:00:00 GMT';
</script></body></html>)HTML";
    std::vector<std::string> events;
    MessageChannel(QStringLiteral("web_view"))
        .onEvent([&events](const QString& event, const Json&) {
            events.push_back(event.toStdString());
        });
    view_ = call("web_view", "create", {{"width", 640}, {"height", 480}}).value.at("viewId").get<int>();
    ASSERT_TRUE(call("web_view", "loadUrl",
                     {{"viewId", view_}, {"url", QString(base() + QStringLiteral("/set")).toStdString()}})
                    .ok);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "loadStarted");
    // The names are sorted so that the order in which the cookies are returned does not matter.
    const auto names = [this](const QString& url) {
        std::vector<std::string> out;
        const ChannelResult r =
            call("web_view", "cookies", {{"viewId", view_}, {"url", url.toStdString()}});
        for (const auto& c : r.value) out.push_back(c.at("name").get<std::string>());
        std::sort(out.begin(), out.end());
        return out;
    };
    // A cookie set by a page may reach the cookie store a little after the load has ended, hence
    // the wait. Both sid and deep apply to /deep/x, which makes two.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return names(base() + QStringLiteral("/deep/x")).size() == 2; },
                                5000));
    EXPECT_EQ(names(base() + QStringLiteral("/")), std::vector<std::string>{"sid"});
    // A cookie path matches whole path segments, so /deeper does not fall under /deep although it
    // begins with the same letters.
    EXPECT_EQ(names(base() + QStringLiteral("/deeper")), std::vector<std::string>{"sid"});
    EXPECT_TRUE(names(QStringLiteral("https://other.example/")).empty());
    const ChannelResult deleted = call("web_view", "deleteAllCookies", {{"viewId", view_}});
    ASSERT_TRUE(deleted.ok) << deleted.errorCode.toStdString();
    // This is read once, without a wait, because the answer to deleteAllCookies must come only
    // after the cookies are gone.
    EXPECT_TRUE(names(base() + QStringLiteral("/deep/x")).empty());
    // A view on the default profile (no storage folder) has no cache the plug-in may renew.
    EXPECT_EQ(call("web_view", "clearCache", {{"viewId", view_}}).errorCode.toStdString(),
              "unavailable");
    // As the income-tax portal starts: its first page right after.
    EXPECT_TRUE(call("web_view", "loadUrl",
                     {{"viewId", view_}, {"url", QString(base() + QStringLiteral("/next")).toStdString()}})
                    .ok);
}

TEST_F(EServiceFillPage, ADeliveringViewHandsItsDownloadsToTheProgram) {
    // The link's address ends in report.csv but its download attribute says gstr1.csv, so the
    // checks can tell the address from the suggested name.
    pages_["/files"] = R"HTML(<!DOCTYPE html><html><body>
<a id="get" href="/report.csv" download="gstr1.csv">get</a></body></html>)HTML";
    view_ = call("web_view", "create", {{"width", 640}, {"height", 480}, {"deliverDownloads", true}})
                .value.at("viewId")
                .get<int>();
    std::vector<Json> downloads;
    // The subscription is declared after the list its callback writes to, so it is destroyed
    // before that list.
    const WebViewEvents::Subscription heard =
        WebViewEvents::listen(view_, [&downloads](const QString& event, const Json& payload) {
            if (event == QStringLiteral("downloadRequested")) downloads.push_back(payload);
        });
    ASSERT_TRUE(call("web_view", "loadUrl",
                     {{"viewId", view_}, {"url", QString(base() + QStringLiteral("/files")).toStdString()}})
                    .ok);
    call("web_view", "executeScript", {{"viewId", view_}, {"script", "document.getElementById('get').click()"}});
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !downloads.empty(); }, 5000));
    EXPECT_EQ(downloads[0].at("url"), QString(base() + QStringLiteral("/report.csv")).toStdString());
    EXPECT_EQ(downloads[0].at("suggestedName"), "gstr1.csv");
    // The short wait would let a second report of the same download come in.
    QTest::qWait(200);
    EXPECT_EQ(downloads.size(), 1u);
}

TEST_F(EServiceFillPage, NewWindowsWaitForAViewToTakeThemAndOpenNoMoreWindows) {
    pages_["/home"] = "<!DOCTYPE html><html><body>home</body></html>";
    pages_["/pop"] = "<!DOCTYPE html><html><body id='pop'>pop-up</body></html>";
    // The page keeps the new window in window.w, so that its state can be asked for later. The
    // closing "true" makes the script's result a plain value instead of the window object.
    const auto open = [this](int view, const char* path) {
        return call("web_view", "executeScript",
                    {{"viewId", view},
                     {"script", std::string("window.w = window.open('") + path + "'); true"}});
    };
    view_ = call("web_view", "create",
                 {{"width", 640}, {"height", 480}, {"multipleWindows", true}})
                .value.at("viewId")
                .get<int>();
    std::vector<Json> windows;
    // Events from the opener and from the pop-up go into the same list, so its size alone shows
    // whether either of them asked for another window.
    const auto listen = [&windows](int view) {
        return WebViewEvents::listen(view, [&windows](const QString& event, const Json& payload) {
            if (event == QStringLiteral("newWindowRequested")) windows.push_back(payload);
        });
    };
    const WebViewEvents::Subscription heard = listen(view_);
    ASSERT_TRUE(call("web_view", "loadUrl",
                     {{"viewId", view_}, {"url", QString(base() + QStringLiteral("/home")).toStdString()}})
                    .ok);
    open(view_, "/pop");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !windows.empty(); }, 5000));
    EXPECT_EQ(windows[0].at("url"), QString(base() + QStringLiteral("/pop")).toStdString());
    // This id stands for the waiting page until a view takes it by passing it as attachTo.
    const int windowId = windows[0].at("windowId").get<int>();

    // The held page is the one the opener's script has: it shows in the view that attaches.
    const ChannelResult popup = call("web_view", "create",
                                     {{"width", 320}, {"height", 240}, {"attachTo", windowId}});
    ASSERT_TRUE(popup.ok) << popup.errorCode.toStdString();
    const int popupId = popup.value.at("viewId").get<int>();
    const WebViewEvents::Subscription popupHeard = listen(popupId);
    // The new view may not have its document yet, so the script checks for a body before reading
    // its id, and the test waits until that id is the pop-up's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return call("web_view", "executeScript",
                        {{"viewId", popupId}, {"script", "document.body && document.body.id"}})
                       .value == "pop";
        },
        5000));
    // The handle held by the opener must still be open, which shows that attaching did not replace
    // the window with a new one.
    EXPECT_EQ(call("web_view", "executeScript", {{"viewId", view_}, {"script", "window.w.closed"}}).value,
              false);
    // A window can be taken once; after that its id is no longer known.
    EXPECT_EQ(call("web_view", "create", {{"attachTo", windowId}}).errorCode.toStdString(), "no-window");

    // A pop-up opens no windows of its own.
    open(popupId, "/pop");
    QTest::qWait(300);
    // The list still has only the first request, so the pop-up's own window.open was not passed
    // on.
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", popupId}}).ok);

    // A window whose opener went before anyone took it is gone with it.
    open(view_, "/pop");
    // This second request comes from the opener again and is left waiting on purpose.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return windows.size() == 2u; }, 5000));
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", view_}}).ok);
    // The opener is already closed, so TearDown must not close it again.
    view_ = 0;
    EXPECT_EQ(call("web_view", "create", {{"attachTo", windows[1].at("windowId")}})
                  .errorCode.toStdString(),
              "no-window");
}

TEST_F(EServiceFillPage, AViewIsPlacedAndHiddenInItsWindow) {
    pages_["/home"] = "<!DOCTYPE html><html><body>home</body></html>";
    view_ = call("web_view", "create", {{"width", 640}, {"height", 480}}).value.at("viewId").get<int>();
    ASSERT_TRUE(call("web_view", "loadUrl",
                     {{"viewId", view_}, {"url", QString(base() + QStringLiteral("/home")).toStdString()}})
                    .ok);
    const auto page = [this](const char* script) {
        return call("web_view", "executeScript", {{"viewId", view_}, {"script", script}}).value;
    };
    ASSERT_TRUE(call("web_view", "place",
                     {{"viewId", view_}, {"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}})
                    .ok);
    // The page learns its new size some time after the call returns, so the width is waited for.
    // The height is then read without a wait, as it belongs to the same resize.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return page("window.innerWidth") == 300; }, 5000))
        << page("window.innerWidth").dump();
    EXPECT_EQ(page("window.innerHeight"), 200);
    // Here place gets neither position nor size, only whether the view is shown. The page itself
    // must notice, through its visibility state, and again when the view comes back.
    ASSERT_TRUE(call("web_view", "place", {{"viewId", view_}, {"shown", false}}).ok);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return page("document.visibilityState") == "hidden"; }, 5000));
    ASSERT_TRUE(call("web_view", "place", {{"viewId", view_}, {"shown", true}}).ok);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return page("document.visibilityState") == "visible"; }, 5000));
}

}  // namespace

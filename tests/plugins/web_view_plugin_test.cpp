// Not run under the sanitizers (label "webengine", left out by the asan test preset): Chromium
// inside QtWebEngine reserves large address ranges of its own that AddressSanitizer's shadow
// memory does not leave it.
// The web-view plug-in under a real display: a page from a server on 127.0.0.1, a script run at
// document creation, a page message reaching the application's handler, and script results.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <vector>

#include "fakes/fake_http_server.h"
#include "plugin_fixture.h"

using namespace orvanta;

namespace {

// Answers every request with one page; just enough HTTP for a browser.
class PageServer {
  public:
    explicit PageServer(QByteArray page) : page_(std::move(page)) {
        // Port 0 lets the system pick a free port, so runs side by side do not clash; url() reads
        // the chosen port back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this]() {
            // One newConnection signal may stand for several waiting connections, so they are
            // taken until none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is also the context object, so this handler goes away with it and
                // cannot run on a deleted socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    // A request may arrive in pieces, so bytes are gathered until the blank line
                    // that ends the headers. After "GET / HT" nothing is sent; the answer goes out
                    // once "\r\n\r\n" has come in.
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    request_.clear();
                    const QByteArray& body = page_;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // disconnectFromHost first sends what is still waiting to be written, so the
                    // page is not cut short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/";
    }

  private:
    QTcpServer server_;
    QByteArray page_;
    // Request bytes received so far, emptied as soon as the headers are complete.
    QByteArray request_;
};

// The page posts an object and then a string, in that order, to cover both kinds of message.
// createdFirst is true just when the document-creation script ran before this inline one.
const QByteArray kPage = R"HTML(<!DOCTYPE html>
<html><head><title>Orvanta test</title></head>
<body><p id="greeting">namaste</p>
<script>
  app.postMessage({loaded: true, createdFirst: window.orvantaCreated === true});
  app.postMessage('plain text');
</script></body></html>
)HTML";

// One scriptMessage event as the application receives it. message is text in either case: JSON for
// a posted object, the bare characters for a posted string.
struct Message {
    int viewId;
    std::string name;
    std::string message;
};

using WebViewPluginTest = test::PluginFixture;

TEST_F(WebViewPluginTest, LoadsALocalPageRunsScriptsAndDeliversItsMessages) {
    PageServer server(kPage);
    std::vector<Message> messages;
    // Listening starts before the view exists, so no message from the page's load can be missed.
    MessageChannel(QStringLiteral("web_view"))
        .onEvent([&messages](const QString& event, const Json& payload) {
            if (event == QStringLiteral("scriptMessage"))
                messages.push_back({payload.at("viewId").get<int>(),
                                    payload.at("name").get<std::string>(),
                                    payload.at("message").get<std::string>()});
        });
    window()->show();

    const ChannelResult created = call("web_view", "create", {{"width", 640}, {"height", 480}});
    ASSERT_TRUE(created.ok) << created.errorMessage.toStdString();
    const int id = created.value.at("viewId").get<int>();
    // The script and the handler must both be in place before loadUrl. The page uses them while it
    // loads; without the handler, app would be undefined and neither message would be posted.
    ASSERT_TRUE(call("web_view", "addScriptToExecuteOnDocumentCreated",
                     {{"viewId", id}, {"script", "window.orvantaCreated = true;"}})
                    .ok);
    ASSERT_TRUE(call("web_view", "addScriptMessageHandler", {{"viewId", id}, {"name", "app"}}).ok);

    const ChannelResult loaded =
        call("web_view", "loadUrl", {{"viewId", id}, {"url", server.url()}});
    ASSERT_TRUE(loaded.ok) << loaded.errorMessage.toStdString();
    EXPECT_EQ(loaded.value, true);

    // Messages arrive as events of their own and may come after loadUrl has answered, so the event
    // loop runs until both are here. The ASSERT also guards the indexing below.
    ASSERT_TRUE(QTest::qWaitFor([&messages]() { return messages.size() >= 2; }, 20000));
    EXPECT_EQ(messages[0].viewId, id);
    EXPECT_EQ(messages[0].name, "app");
    // The object is parsed before comparing, so key order and spacing do not matter. The string
    // that follows is compared as it stands, without JSON quotes.
    EXPECT_EQ(Json::parse(messages[0].message), (Json{{"loaded", true}, {"createdFirst", true}}));
    EXPECT_EQ(messages[1].message, "plain text");

    // Script results by kind: a string, a string joined with a boolean, a nested object with a
    // fraction and a null inside a list, and undefined, which must arrive as null.
    struct Case {
        const char* script;
        Json value;
    } cases[] = {
        {"document.getElementById('greeting').textContent", "namaste"},
        {"document.title + ' ' + window.orvantaCreated", "Orvanta test true"},
        {"({total: 1180.5, lines: [1, null, true]})",
         {{"total", 1180.5}, {"lines", {1, nullptr, true}}}},
        {"undefined", nullptr},
    };
    // Both sides are dumped and read again as nlohmann::json, which keeps object keys sorted. The
    // order of "total" and "lines" thus drops out, while the order within the list still counts.
    for (const auto& c : cases) {
        const ChannelResult r =
            call("web_view", "executeScript", {{"viewId", id}, {"script", c.script}});
        ASSERT_TRUE(r.ok) << c.script;
        // An object's keys come back in no fixed order.
        EXPECT_EQ(nlohmann::json::parse(r.value.dump()), nlohmann::json::parse(c.value.dump()))
            << c.script;
    }

    // Only the registered handler's messages reach the application.
    call("web_view", "executeScript",
         {{"viewId", id},
          {"script", "window.__orvantaBridge.post('other', 'x'); app.postMessage('last');"}});
    // The message for 'other' was posted first, so 'last' serves as the marker to wait for. With
    // 'other' dropped, the third message is 'last' and each recorded name is still "app".
    ASSERT_TRUE(QTest::qWaitFor([&messages]() { return messages.size() >= 3; }, 10000));
    EXPECT_EQ(messages.back().message, "last");
    for (const auto& m : messages) EXPECT_EQ(m.name, "app");

    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
    // Once disposed, the id is treated like one that was never given out.
    EXPECT_EQ(call("web_view", "executeScript", {{"viewId", id}, {"script", "1"}}).errorCode,
              QStringLiteral("no-view"));
}

TEST_F(WebViewPluginTest, RefusesUnknownViewsBadNamesAndAddresses) {
    EXPECT_EQ(
        call("web_view", "loadUrl", {{"viewId", 999}, {"url", "http://127.0.0.1/"}}).errorCode,
        QStringLiteral("no-view"));
    // create works without arguments: size and storage folder are optional.
    const int id = call("web_view", "create").value.at("viewId").get<int>();
    // The name becomes an object that page scripts use, as in app.postMessage, so it must be a
    // plain identifier. Refused here are an empty name, a hyphen, embedded script code and a
    // leading digit.
    for (const char* name : {"", "a-b", "x;alert(1)", "9lives"}) {
        EXPECT_EQ(
            call("web_view", "addScriptMessageHandler", {{"viewId", id}, {"name", name}}).errorCode,
            QStringLiteral("bad-arguments"))
            << name;
    }
    // One text that is no address at all, and one that parses but has a scheme that would run code
    // instead of loading a page.
    for (const char* url : {"not a url", "javascript:alert(1)"}) {
        EXPECT_EQ(call("web_view", "loadUrl", {{"viewId", id}, {"url", url}}).errorCode,
                  QStringLiteral("bad-arguments"))
            << url;
    }
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
}

// A call that must answer within `ms`: a load the browser holds back fails the test instead of
// hanging it.
ChannelResult callWithin(int ms, const char* method, Json args) {
    // A QCoro task starts running when it is created, so it makes progress while the loop below
    // merely polls it.
    auto task = MessageChannel(QStringLiteral("web_view"))
                    .call(QString::fromLatin1(method), std::move(args));
    if (!QTest::qWaitFor([&task]() { return task.isReady(); }, ms)) {
        // Kept, so that a late answer resumes no freed call.
        static std::vector<QCoro::Task<ChannelResult>> unanswered;
        // The static vector holds the unfinished coroutine until the program ends; the test itself
        // can go on and fail with "no-answer".
        unanswered.push_back(std::move(task));
        return ChannelResult{false, nullptr, QStringLiteral("no-answer"), {}};
    }
    // The task is finished by now, so waitFor just hands over its result.
    return QCoro::waitFor(std::move(task));
}

TEST_F(WebViewPluginTest, ClearingTheCacheFetchesCachedPagesAgainAndLoadsGoOn) {
    QTemporaryDir folder;
    // What an earlier run left in the folder's disk cache goes with the profile's first view.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("cache/Cache")));
    // Stands in for a cache file left by an earlier run; it is closed before the view is created,
    // so the test holds no open handle on it.
    QFile stale(folder.path() + QStringLiteral("/cache/Cache/data_1"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("a cached portal page");
    stale.close();

    test::FakeHttpServer server;
    // Each path gets its own small page that may be reused for an hour without asking the server.
    // A repeated request for /page therefore shows that the cache was emptied. The cookie comes
    // from /set alone, which is first loaded after the clearing rounds.
    server.setHandler([](const test::HttpRequest& r) {
        test::HttpResponse out;
        out.contentType = "text/html; charset=utf-8";
        out.body = "<!DOCTYPE html><html><body>" + r.path + "</body></html>";
        out.headers = {{"Cache-Control", "max-age=3600"}};
        if (r.path == "/set") out.headers.push_back({"Set-Cookie", "sid=after; Path=/"});
        return out;
    });
    // Counts the /page requests that reached the server. Loads served from the cache leave no
    // trace here, and requests for other paths are left out.
    const auto pageRequests = [&server]() {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [](const test::HttpRequest& r) { return r.path == "/page"; });
    };
    const auto load = [&](int id, const char* path) {
        return callWithin(10000, "loadUrl",
                          {{"viewId", id}, {"url", server.baseUrl().toStdString() + path}});
    };
    const int id = call("web_view", "create",
                        {{"width", 320}, {"height", 240},
                         {"userDataFolder", folder.path().toStdString()}})
                       .value.at("viewId")
                       .get<int>();
    // The old file must be gone as soon as create has answered, before the first load.
    EXPECT_FALSE(stale.exists());
    ASSERT_TRUE(load(id, "/page").value == true);
    // Going to another page in between makes the next /page load a new visit, not a repeat of the
    // page already shown.
    ASSERT_TRUE(load(id, "/other").value == true);
    ASSERT_TRUE(load(id, "/page").value == true);
    ASSERT_EQ(pageRequests(), 1) << "the page was not cached, so the clearing proves nothing";

    // As the income-tax portal starts: cookies gone, cache emptied, its page at once, again and
    // again; each time the page comes from the server once more.
    for (int round = 1; round <= 4; ++round) {
        ASSERT_TRUE(callWithin(5000, "deleteAllCookies", {{"viewId", id}}).ok) << round;
        // The load follows as soon as clearCache answers, with no pause, so the answer must mean
        // that the view is ready to load again.
        const ChannelResult cleared = callWithin(5000, "clearCache", {{"viewId", id}});
        ASSERT_TRUE(cleared.ok) << cleared.errorCode.toStdString();
        const ChannelResult loaded = load(id, "/page");
        ASSERT_TRUE(loaded.value == true) << "round " << round << ": "
                                          << loaded.errorCode.toStdString();
        EXPECT_EQ(pageRequests(), 1 + round);
        // Leaves /page, so that the next round's load is again a new visit.
        ASSERT_TRUE(load(id, "/other").value == true) << round;
    }
    // The cache works on after its renewal, and so do the cookies and their mirror.
    ASSERT_TRUE(load(id, "/page").value == true);
    EXPECT_EQ(pageRequests(), 5);
    ASSERT_TRUE(load(id, "/set").value == true);
    // The cookie may show up in the plug-in's list a little after the page has loaded, so the list
    // is asked for repeatedly. Exactly one entry is expected, since the cookies were deleted in
    // each round; the size test also guards c[0].
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            const Json c = call("web_view", "cookies",
                                {{"viewId", id}, {"url", server.baseUrl().toStdString() + "/"}})
                               .value;
            return c.size() == 1 && c[0].at("value") == "after";
        },
        5000));
    // The folder that held the stale file is gone although pages were cached in the meantime, so
    // the working cache does not live there.
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/cache")).exists());
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
}

// This view is created without a userDataFolder, so there is no folder whose cache could be
// renewed.
TEST_F(WebViewPluginTest, AViewWithoutAStorageFolderCannotHaveItsCacheCleared) {
    const int id = call("web_view", "create").value.at("viewId").get<int>();
    EXPECT_EQ(call("web_view", "clearCache", {{"viewId", id}}).errorCode,
              QStringLiteral("unavailable"));
    // An unknown id must still be told apart from a known view that has no storage folder.
    EXPECT_EQ(call("web_view", "clearCache", {{"viewId", 999}}).errorCode,
              QStringLiteral("no-view"));
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
}

}  // namespace

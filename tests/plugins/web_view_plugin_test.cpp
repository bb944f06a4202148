// Not run under the sanitizers (label "webengine", left out by the asan test preset): Chromium
// inside QtWebEngine reserves large address ranges of its own that AddressSanitizer's shadow
// memory does not leave it.
// The web-view plug-in under a real display: a page from a server on 127.0.0.1, a script run at
// document creation, a page message reaching the application's handler, and script results.
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <vector>

#include "plugin_fixture.h"

using namespace orvanta;

namespace {

// Answers every request with one page; just enough HTTP for a browser.
class PageServer {
  public:
    explicit PageServer(QByteArray page) : page_(std::move(page)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    request_.clear();
                    const QByteArray& body = page_;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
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
    QByteArray request_;
};

const QByteArray kPage = R"HTML(<!DOCTYPE html>
<html><head><title>Orvanta test</title></head>
<body><p id="greeting">namaste</p>
<script>
  app.postMessage({loaded: true, createdFirst: window.orvantaCreated === true});
  app.postMessage('plain text');
</script></body></html>
)HTML";

struct Message {
    int viewId;
    std::string name;
    std::string message;
};

using WebViewPluginTest = test::PluginFixture;

TEST_F(WebViewPluginTest, LoadsALocalPageRunsScriptsAndDeliversItsMessages) {
    PageServer server(kPage);
    std::vector<Message> messages;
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
    ASSERT_TRUE(call("web_view", "addScriptToExecuteOnDocumentCreated",
                     {{"viewId", id}, {"script", "window.orvantaCreated = true;"}})
                    .ok);
    ASSERT_TRUE(call("web_view", "addScriptMessageHandler", {{"viewId", id}, {"name", "app"}}).ok);

    const ChannelResult loaded =
        call("web_view", "loadUrl", {{"viewId", id}, {"url", server.url()}});
    ASSERT_TRUE(loaded.ok) << loaded.errorMessage.toStdString();
    EXPECT_EQ(loaded.value, true);

    ASSERT_TRUE(QTest::qWaitFor([&messages]() { return messages.size() >= 2; }, 20000));
    EXPECT_EQ(messages[0].viewId, id);
    EXPECT_EQ(messages[0].name, "app");
    EXPECT_EQ(Json::parse(messages[0].message), (Json{{"loaded", true}, {"createdFirst", true}}));
    EXPECT_EQ(messages[1].message, "plain text");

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
    ASSERT_TRUE(QTest::qWaitFor([&messages]() { return messages.size() >= 3; }, 10000));
    EXPECT_EQ(messages.back().message, "last");
    for (const auto& m : messages) EXPECT_EQ(m.name, "app");

    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
    EXPECT_EQ(call("web_view", "executeScript", {{"viewId", id}, {"script", "1"}}).errorCode,
              QStringLiteral("no-view"));
}

TEST_F(WebViewPluginTest, RefusesUnknownViewsBadNamesAndAddresses) {
    EXPECT_EQ(
        call("web_view", "loadUrl", {{"viewId", 999}, {"url", "http://127.0.0.1/"}}).errorCode,
        QStringLiteral("no-view"));
    const int id = call("web_view", "create").value.at("viewId").get<int>();
    for (const char* name : {"", "a-b", "x;alert(1)", "9lives"}) {
        EXPECT_EQ(
            call("web_view", "addScriptMessageHandler", {{"viewId", id}, {"name", name}}).errorCode,
            QStringLiteral("bad-arguments"))
            << name;
    }
    for (const char* url : {"not a url", "javascript:alert(1)"}) {
        EXPECT_EQ(call("web_view", "loadUrl", {{"viewId", id}, {"url", url}}).errorCode,
                  QStringLiteral("bad-arguments"))
            << url;
    }
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
}

}  // namespace

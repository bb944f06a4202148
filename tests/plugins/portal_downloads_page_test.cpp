// The scripts of the portal downloads in a real page (label "webengine"): the capture script
// hands a blob the page makes to the host as its address is created, the host's page fetch
// brings an uncaptured blob and a signed-in file with the page's cookies, each with its token,
// and the files land in the downloads folder.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtTest/QTest>

#include <vector>

#include "fakes/fake_http_server.h"
#include "plugin_fixture.h"
#include "services/eservices/portal_downloads.h"
#include "utils/files/document_saver.h"

using namespace orvanta;

namespace {

const QByteArray kDownloadsPage = R"HTML(<!DOCTYPE html>
<html><head><title>Portal</title></head><body>
<script>
  document.cookie = 'sid=page-session; path=/';
  var pdf = new Blob(['%PDF-1.4 made in the page'], {type: 'application/pdf'});
  window.madeAddress = URL.createObjectURL(pdf);
</script></body></html>
)HTML";

using PortalDownloadsPageTest = test::PluginFixture;

TEST_F(PortalDownloadsPageTest, BlobsAndSignedInFilesComeFromTheRealPage) {
    QTemporaryDir dir;
    DocumentSaver::setDownloadsFolder(dir.filePath(QStringLiteral("Downloads")));
    test::FakeHttpServer server;
    server.setHandler([](const test::HttpRequest& r) {
        test::HttpResponse out;
        out.contentType = "text/html; charset=utf-8";
        out.body = kDownloadsPage;
        if (r.path.startsWith("/signed")) {
            // Only the page's own cookie opens the file.
            out.contentType = "application/json";
            out.body = r.headers.value("cookie").contains("sid=page-session")
                           ? QByteArray("{\"ret\":\"GSTR1\"}")
                           : QByteArray("{}");
        }
        return out;
    });

    const int id = call("web_view", "create", {{"width", 640}, {"height", 480}})
                       .value.at("viewId")
                       .get<int>();
    PortalPageHooks hooks;
    hooks.runScript = [id](const QString& script) {
        MessageChannel(QStringLiteral("web_view"))
            .call(QStringLiteral("executeScript"),
                  {{"viewId", id}, {"script", script.toStdString()}});
    };
    PortalDownloads downloads(PortalDownloads::Page::portal, std::move(hooks));
    std::vector<QString> notices;
    QObject::connect(&downloads, &PortalDownloads::notice,
                     [&notices](const QString& text, bool) { notices.push_back(text); });
    int taken = 0;
    MessageChannel(QStringLiteral("web_view"))
        .onEvent([&](const QString& event, const Json& payload) {
            if (event != QStringLiteral("scriptMessage")) return;
            taken += downloads.onScriptMessage(
                QString::fromStdString(payload.at("name").get<std::string>()),
                QString::fromStdString(payload.at("message").get<std::string>()));
        });
    window()->show();
    ASSERT_TRUE(call("web_view", "addScriptToExecuteOnDocumentCreated",
                     {{"viewId", id}, {"script", downloads.captureScript().toStdString()}})
                    .ok);
    for (const QString& name : downloads.handlerNames())
        ASSERT_TRUE(call("web_view", "addScriptMessageHandler",
                         {{"viewId", id}, {"name", name.toStdString()}})
                        .ok);
    ASSERT_TRUE(
        call("web_view", "loadUrl", {{"viewId", id}, {"url", server.baseUrl().toStdString() + "/"}})
            .ok);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return taken >= 1; }, 20000));
    EXPECT_EQ(downloads.cachedBlobs(), 1);

    const auto saved = [&dir](const char* name) {
        QFile f(dir.filePath(QStringLiteral("Downloads/Orvanta/") + QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The captured blob: saved at once under the suggested name.
    const std::string made =
        call("web_view", "executeScript", {{"viewId", id}, {"script", "window.madeAddress"}})
            .value.get<std::string>();
    QCoro::waitFor(downloads.handleDownload(QString::fromStdString(made),
                                            QStringLiteral("GSTR3B.pdf")));
    EXPECT_EQ(saved("GSTR3B.pdf"), QByteArray("%PDF-1.4 made in the page"));

    // A blob pushed out of the cache: fetched in the page by the host's script.
    const int captured = taken;
    const std::string late =
        call("web_view", "executeScript",
             {{"viewId", id},
              {"script", "URL.createObjectURL(new Blob(['a,b\\n1,2'], {type: 'text/csv'}))"}})
            .value.get<std::string>();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return taken > captured; }, 20000));
    for (int i = 0; i < PortalDownloads::kCacheEntries; ++i)
        downloads.onScriptMessage(QStringLiteral("orvantaBlobCaptured"),
                                  QStringLiteral("[\"blob:filler/%1\",\"QQ==\",\"\"]").arg(i));
    const int before = taken;
    QCoro::waitFor(downloads.handleDownload(QString::fromStdString(late), std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !downloads.busy(); }, 20000));
    EXPECT_GT(taken, before);
    const QStringList files =
        QDir(dir.filePath(QStringLiteral("Downloads/Orvanta"))).entryList({QStringLiteral("*.csv")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(saved(files[0].toUtf8().constData()), QByteArray("a,b\n1,2"));

    // A short signed-in answer is fetched again by the page, with its own cookie.
    QCoro::waitFor(downloads.handleDownload(server.baseUrl() + QStringLiteral("/signed/r1.json"),
                                            QStringLiteral("r1.json")));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return saved("r1.json") != "<missing>"; }, 20000));
    EXPECT_EQ(saved("r1.json"), QByteArray("{\"ret\":\"GSTR1\"}"));

    // The page itself cannot save through the host.
    call("web_view", "executeScript",
         {{"viewId", id},
          {"script", "orvantaBlobDownload.postMessage(JSON.stringify(['', 'QUFB', 'text/csv']));"
                     "orvantaFetchFallback.postMessage(JSON.stringify(['QUFB', 'text/csv']));"}});
    QTest::qWait(500);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Downloads/Orvanta"))).entryList(QDir::Files).size(),
              3);
    EXPECT_TRUE(call("web_view", "dispose", {{"viewId", id}}).ok);
    DocumentSaver::setDownloadsFolder(QString());
}

}  // namespace

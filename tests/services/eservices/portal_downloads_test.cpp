// The downloads of a portal page against pages served on 127.0.0.1: naming by content, the page
// fetch fallback, one-time tokens, address rules, cookies per hop, size caps and the time-out.
// The page itself is stood in for: scripts the host runs are recorded, and the page's answers
// are handed in as the web view would deliver them.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "fakes/fake_http_server.h"
#include "services/eservices/portal_downloads.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "utils/json.h"

using namespace orvanta;
using orvanta::test::FakeHttpServer;
using orvanta::test::HttpRequest;
using orvanta::test::HttpResponse;

namespace {

// The header takes 9 bytes and the rest is filled, so 600 gives 9 + 591. The final cut keeps the
// length exact even for a size below 9.
QByteArray pdfOf(int size) {
    QByteArray b("%PDF-1.4\n");
    b += QByteArray(std::max<int>(0, size - b.size()), 'x');
    return b.left(size);
}
// Needs a size of at least 8, the length of the signature, for the result to be that long.
QByteArray pngOf(int size) {
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    return b + QByteArray(size - 8, 'p');
}
// An .xlsx file is a zip archive, so these first bytes are what a workbook starts with.
QByteArray zipOf(int size) {
    QByteArray b("PK\x03\x04", 4);
    return b + QByteArray(size - 4, 'z');
}

// Holds one PortalDownloads whose surroundings are all under the test's control: a temporary
// download folder, a fixed clock, cookies from a table and scripts that are recorded instead of
// run. A test starts a download, then plays the page by handing an answer to onScriptMessage with
// the token read from the recorded script.
class PortalDownloadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DocumentSaver::setDownloadsFolder(dir_.filePath(QStringLiteral("Downloads")));
        // Files without a suggested name are called after the clock's milliseconds, so a fixed
        // time makes those names predictable.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        make(PortalDownloads::Page::portal);
    }
    void TearDown() override {
        // The hooks and the notice connection write into members declared after downloads_, which
        // would be destroyed before it; dropping it here ends those calls first.
        downloads_.reset();
        Clock::reset();
        DocumentSaver::setDownloadsFolder(QString());
    }
    // Replaces the current object, so a test can call it again for the other kind of page.
    // Recorded scripts and notices stay.
    void make(PortalDownloads::Page page) {
        PortalPageHooks hooks;
        hooks.runScript = [this](const QString& script) { scripts_.push_back(script); };
        hooks.readCookies = [this](QUrl url) -> QCoro::Task<QList<QNetworkCookie>> {
            co_return cookies_.value(url.port());
        };
        downloads_ = std::make_unique<PortalDownloads>(page, std::move(hooks));
        QObject::connect(downloads_.get(), &PortalDownloads::notice,
                         [this](const QString& text, bool ok) { notices_.push_back({text, ok}); });
    }
    void download(const QString& url, std::optional<QString> name) {
        // Runs an event loop until the task ends. On return the download is either settled or
        // handed to the page, whose answer is still to come.
        QCoro::waitFor(downloads_->handleDownload(url, std::move(name)));
    }
    // The content is compared as hex so that binary files print readably in a failure. The text
    // for a missing file cannot be hex, which keeps it apart from an empty file.
    QString saved(const QString& name) const {
        QFile f(dir_.filePath(QStringLiteral("Downloads/Orvanta/") + name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex())
                                           : QStringLiteral("<missing>");
    }
    QStringList files() const {
        return QDir(dir_.filePath(QStringLiteral("Downloads/Orvanta"))).entryList(QDir::Files);
    }
    // The token of the n-th script the host ran in the page.
    QString tokenOf(size_t n) const {
        // Expects the token as lower-case hex in a script variable; a script without one gives an
        // empty string. Asking for a script that was never run throws.
        static const QRegularExpression token(QStringLiteral("var token = \"([0-9a-f]+)\""));
        return token.match(scripts_.at(n)).captured(1);
    }
    // Builds the JSON array of strings in which a page's message reaches the host.
    static QString args(std::initializer_list<QString> values) {
        Json list = Json::array();
        for (const QString& v : values) list.push_back(v.toStdString());
        return QString::fromStdString(list.dump());
    }
    // The page answers a fetch the host started.
    bool answer(const QString& handler, const QString& token, const QByteArray& data,
                const QString& mime) {
        const bool taken = downloads_->onScriptMessage(
            handler, args({token, QString::fromLatin1(data.toBase64()), mime}));
        // The answer may be saved and reported after onScriptMessage has returned, so events run
        // for a moment before the caller looks at files or notices.
        settle();
        return taken;
    }
    void settle() { QTest::qWait(30); }
    QString lastNotice() const { return notices_.empty() ? QString() : notices_.back().first; }

    QTemporaryDir dir_;
    FakeHttpServer server_;
    std::unique_ptr<PortalDownloads> downloads_;
    std::vector<QString> scripts_;
    // The text of each notice and whether it reports success, in the order they came.
    std::vector<std::pair<QString, bool>> notices_;
    QHash<int, QList<QNetworkCookie>> cookies_;
};

}  // namespace

TEST_F(PortalDownloadsTest, LinksAreNamedByTheirContentOrFetchedAgainInThePage) {
    const QString ms = QString::number(Clock::epochMillis());
    struct Case {
        const char* suggested;  // nullptr: none
        QByteArray body;
        const char* savedAs;  // nullptr: the page fetches it again
    };
    // The content decides whether a body is taken. A PDF of 499 bytes is fetched again and one of
    // 500 is saved, a JSON of 300 bytes is too short, and a sign-in page is refused however long
    // it is, while a JPEG of 104 bytes passes. Names lose their folders and forbidden characters:
    // "..\x:y?.pdf" becomes "x_y_.pdf", the device name CON gets an underscore, trailing dots and
    // spaces go, and a missing extension comes from the content.
    const Case cases[] = {
        {"..\\x:y?.pdf", pdfOf(600), "x_y_.pdf"},
        {"CON.pdf", pdfOf(600), "_CON.pdf"},
        {"Form 26AS. ", pdfOf(500), "Form 26AS.pdf"},
        {"", pngOf(500), nullptr},  // named below: download_<ms>.png
        {"GSTR2B.xlsx", zipOf(800), "GSTR2B.xlsx"},
        {"data/ret.json", QByteArray(2000, '{'), "ret.json"},
        {"ret.json", QByteArray(300, '{'), nullptr},
        {"doc", pdfOf(499), nullptr},
        {"doc", pdfOf(500), "doc.pdf"},
        {"notice.pdf", QByteArray("<html>sign in</html>") + QByteArray(900, ' '), nullptr},
        {"photo.jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j'), "photo.jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        scripts_.clear();
        notices_.clear();
        // The same neutral type is sent for every body, so the header cannot help with the naming.
        server_.respondWith(200, c.body, "application/octet-stream");
        download(server_.baseUrl() + QStringLiteral("/file"), QString::fromUtf8(c.suggested));
        // Holds for the page fetch as well: a web download handed to the page does not block the
        // next one, unlike a blob.
        EXPECT_FALSE(downloads_->busy());
        // The empty suggestion marks the one case whose name depends on the clock; its null
        // savedAs does not mean a page fetch.
        const bool png = QByteArray(c.suggested).isEmpty();
        if (!c.savedAs && !png) {
            ASSERT_EQ(scripts_.size(), 1u);
            EXPECT_TRUE(scripts_[0].contains(QStringLiteral("credentials: 'include'")));
            // Nothing is reported yet, because the outcome is known when the page answers.
            EXPECT_TRUE(notices_.empty());
            continue;
        }
        const QString name = png ? QStringLiteral("download_") + ms + QStringLiteral(".png")
                                 : QString::fromUtf8(c.savedAs);
        EXPECT_TRUE(scripts_.empty());
        EXPECT_EQ(saved(name), QString::fromLatin1(c.body.toHex()));
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0].first, QStringLiteral("फ़ाइल सेव हो गई ✅ (") + name + QLatin1Char(')'));
        EXPECT_TRUE(notices_[0].second);
    }
    // The program's GET carries the browser's user agent.
    EXPECT_TRUE(server_.requests().back().headers.value("user-agent").contains("Chrome/120"));
}

TEST_F(PortalDownloadsTest, PageDataCountsOnlyWithTheTokenOfAFetchTheHostStarted) {
    // A page calling the handler by itself saves nothing, also with a made-up token.
    EXPECT_FALSE(downloads_->onScriptMessage(QStringLiteral("orvantaBlobDownload"),
                                             args({QString::fromLatin1(pdfOf(600).toBase64()),
                                                   QStringLiteral("application/pdf")})));
    // The made-up token has the right form but belongs to no running fetch, so the answer is
    // turned down.
    EXPECT_FALSE(answer(QStringLiteral("orvantaFetchFallback"), QStringLiteral("00ff"),
                        pdfOf(600), QStringLiteral("application/pdf")));
    EXPECT_TRUE(files().isEmpty());

    // Two page fetches in flight: each answer lands under its own download's name, once.
    server_.respondWith(200, QByteArray(300, '['), "application/json");
    // The 300-byte body is too short to be accepted, which sends both downloads to the page and
    // leaves two tokens open.
    download(server_.baseUrl() + QStringLiteral("/a"), QStringLiteral("a.json"));
    download(server_.baseUrl() + QStringLiteral("/b"), QStringLiteral("b.json"));
    ASSERT_EQ(scripts_.size(), 2u);
    const QString first = tokenOf(0), second = tokenOf(1);
    EXPECT_NE(first, second);
    // Answering the second fetch first shows that the token, not the order of arrival, picks the
    // name.
    EXPECT_TRUE(answer(QStringLiteral("orvantaFetchFallback"), second, "BBB", QString()));
    EXPECT_TRUE(answer(QStringLiteral("orvantaFetchFallback"), first, "AAA", QString()));
    // A token is used up by its first answer. Were it still valid, a repeated message could write
    // another file, which the count of two below would show.
    EXPECT_FALSE(answer(QStringLiteral("orvantaFetchFallback"), first, "again", QString()));
    EXPECT_EQ(saved(QStringLiteral("a.json")), QString::fromLatin1(QByteArray("AAA").toHex()));
    EXPECT_EQ(saved(QStringLiteral("b.json")), QString::fromLatin1(QByteArray("BBB").toHex()));
    EXPECT_EQ(files().size(), 2);

    // A failed page fetch shows its error; an empty one the word for an unknown cause.
    download(server_.baseUrl() + QStringLiteral("/c"), QStringLiteral("c.json"));
    // The fourth value is the error text; data and type are empty when a fetch fails.
    downloads_->onScriptMessage(QStringLiteral("orvantaFetchFallback"),
                                args({tokenOf(2), QString(), QString(), QStringLiteral("Failed")}));
    settle();
    EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड में त्रुटि: Failed"));
    download(server_.baseUrl() + QStringLiteral("/d"), QStringLiteral("d.json"));
    answer(QStringLiteral("orvantaFetchFallback"), tokenOf(3), QByteArray(), QString());
    EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड में त्रुटि: अज्ञात कारण"));
    EXPECT_FALSE(notices_.back().second);
}

TEST_F(PortalDownloadsTest, BlobsComeFromTheCacheOrAPageFetchNamedByTheirType) {
    const QString blob = QStringLiteral("blob:https://portal.example/0001");
    // A capture brings the blob's address, its data in base64 and its type. The address is the key
    // under which the later download finds it.
    downloads_->onScriptMessage(QStringLiteral("orvantaBlobCaptured"),
                                args({blob, QString::fromLatin1(pdfOf(700).toBase64()),
                                      QStringLiteral("application/pdf")}));
    download(blob, QStringLiteral("GSTR3B.pdf"));
    EXPECT_TRUE(scripts_.empty());
    EXPECT_EQ(saved(QStringLiteral("GSTR3B.pdf")), QString::fromLatin1(pdfOf(700).toHex()));
    EXPECT_FALSE(downloads_->busy());

    // Uncaptured: the portal fetches it without credentials and stays busy until the data comes.
    const QString ms = QString::number(Clock::epochMillis());
    struct Case {
        const char *mime, *name;
    };
    // The type is matched as a whole, so "text/csv; charset=utf-8" gives no extension although
    // "text/csv" gives .csv.
    const Case cases[] = {{"text/csv", ".csv"},
                          {"text/csv; charset=utf-8", ""},
                          {"application/vnd.ms-excel", ".xlsx"},
                          {"application/octet-stream", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        // The clock stands still, so the two cases without an extension would both be called
        // download_<ms>; an emptied folder keeps each result to one file with its plain name.
        QDir(dir_.filePath(QStringLiteral("Downloads/Orvanta"))).removeRecursively();
        // Scripts pile up over the cases, so the new one is found by its position.
        const size_t at = scripts_.size();
        download(QStringLiteral("blob:https://portal.example/") + QString::fromLatin1(c.mime),
                 std::nullopt);
        ASSERT_EQ(scripts_.size(), at + 1);
        EXPECT_FALSE(scripts_[at].contains(QStringLiteral("credentials")));
        EXPECT_TRUE(scripts_[at].contains(QStringLiteral("window.orvantaBlobDownload")));
        // A blob fetch holds the portal until its answer or time-out, which is why the download
        // below is dropped without a script and without a request to the server.
        EXPECT_TRUE(downloads_->busy());
        download(server_.baseUrl(), QStringLiteral("ignored.pdf"));  // busy: dropped
        EXPECT_EQ(scripts_.size(), at + 1);
        // The three bytes have no signature to recognise, so the extension can come from the type
        // alone.
        answer(QStringLiteral("orvantaBlobDownload"), tokenOf(at), "a,b", QString::fromLatin1(c.mime));
        EXPECT_FALSE(downloads_->busy());
        EXPECT_EQ(files(), QStringList{QStringLiteral("download_") + ms + QString::fromLatin1(c.name)});
    }
    EXPECT_TRUE(server_.requests().empty());

    // The 21st capture pushes the first out.
    for (int i = 0; i < 21; ++i)
        downloads_->onScriptMessage(QStringLiteral("orvantaBlobCaptured"),
                                    args({QStringLiteral("blob:x/%1").arg(i), QStringLiteral("QUJD"),
                                          QString()}));
    // The cache is bounded at 20 blobs and lets the oldest go first, so memory does not grow with
    // each blob a page creates.
    EXPECT_EQ(downloads_->cachedBlobs(), 20);
    const size_t before = scripts_.size();
    download(QStringLiteral("blob:x/0"), QStringLiteral("first.pdf"));
    EXPECT_EQ(scripts_.size(), before + 1);  // fetched, not from the cache
}

TEST_F(PortalDownloadsTest, OnlyWebAddressesAreFetchedAndEachHopGetsItsOwnCookies) {
    // Local files, inline data and ftp are refused, and so is plain http to a host other than this
    // machine. The test server's own http address passes because it is on loopback.
    for (const char* url : {"file:///etc/passwd", "data:application/pdf;base64,JVBERg==",
                            "ftp://127.0.0.1/x.pdf", "http://portal.example/x.pdf"}) {
        download(QString::fromLatin1(url), QStringLiteral("x.pdf"));
        EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड में त्रुटि: असमर्थित पता")) << url;
        // A refusal must free the portal again, or one bad link would block the downloads after
        // it.
        EXPECT_FALSE(downloads_->busy());
    }
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(files().isEmpty());

    // A second server gives the redirect a target with another port, and thereby other cookies.
    FakeHttpServer other;
    other.respondWith(200, pdfOf(900), "application/pdf");
    // The handler holds a reference to a local server, so it may be called only while this test
    // runs; it is replaced below.
    server_.setHandler([&other](const HttpRequest&) {
        HttpResponse r;
        r.status = 302;
        r.headers = {{"Location", other.baseUrl().toLatin1() + "/final.pdf"}};
        return r;
    });
    // The cookies are asked for anew at each address. Carrying the first hop's header along would
    // hand the portal's session to the server it redirects to.
    cookies_[server_.port()] = {QNetworkCookie("sid", "portal-session")};
    cookies_[other.port()] = {QNetworkCookie("cdn", "c1"), QNetworkCookie("x", "2")};
    download(server_.baseUrl() + QStringLiteral("/start"), QStringLiteral("26AS.pdf"));
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].headers.value("cookie"), "sid=portal-session");
    ASSERT_EQ(other.requests().size(), 1u);
    // Several cookies go into one header, joined by "; " in the order they were given.
    EXPECT_EQ(other.requests()[0].headers.value("cookie"), "cdn=c1; x=2");
    // The suggested name is kept, although the redirect ends at final.pdf.
    EXPECT_EQ(saved(QStringLiteral("26AS.pdf")), QString::fromLatin1(pdfOf(900).toHex()));

    // A redirect to another scheme is not followed.
    server_.setHandler([](const HttpRequest&) {
        HttpResponse r;
        r.status = 302;
        r.headers = {{"Location", "file:///etc/passwd"}};
        return r;
    });
    // The address rules hold for a redirect's target as well as for the first address; checking
    // just the first would let a server point the program at a local file.
    download(server_.baseUrl() + QStringLiteral("/bad"), QStringLiteral("bad.pdf"));
    EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड में त्रुटि: असमर्थित पता"));

    server_.respondWith(404, "gone", "text/plain");
    download(server_.baseUrl() + QStringLiteral("/missing"), QStringLiteral("x.pdf"));
    EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड नहीं हो सका (404)"));
    // One file in all: neither the refused redirect nor the 404 left anything behind.
    EXPECT_EQ(files(), QStringList{QStringLiteral("26AS.pdf")});
}

TEST_F(PortalDownloadsTest, FilesAboveTheCapAreRefusedByEveryRoad) {
    // The cap becomes 1,048,576 bytes and the body is 10 bytes longer, so the test passes the
    // limit without moving 50 MB. The notice keeps its fixed wording.
    downloads_->setFileCapForTests(1024 * 1024);
    const QByteArray big = pdfOf(1024 * 1024 + 10);
    // With a length header the size is known before the body; without one it shows only as the
    // data arrives, so both ways need the check.
    for (bool withLength : {true, false}) {
        HttpResponse r;
        r.body = big;
        r.withoutLength = !withLength;
        // The response is captured by value because it belongs to this round of the loop.
        server_.setHandler([r](const HttpRequest&) { return r; });
        download(server_.baseUrl() + QStringLiteral("/big"), QStringLiteral("big.pdf"));
        EXPECT_EQ(lastNotice(), QStringLiteral("फ़ाइल 50 MB से बड़ी है")) << withLength;
        EXPECT_FALSE(downloads_->busy());
    }
    // The page's script is given the same cap as the host.
    EXPECT_TRUE(downloads_->captureScript().contains(QStringLiteral("var cap = 1048576;")));
    // Too long to capture; too long to decode when a page fetch brings it.
    downloads_->onScriptMessage(QStringLiteral("orvantaBlobCaptured"),
                                args({QStringLiteral("blob:big"),
                                      QString::fromLatin1(big.toBase64()), QString()}));
    // The capture was dropped, so the download that follows has to ask the page for the blob.
    EXPECT_EQ(downloads_->cachedBlobs(), 0);
    download(QStringLiteral("blob:big"), QStringLiteral("big.pdf"));
    ASSERT_EQ(scripts_.size(), 1u);
    EXPECT_TRUE(scripts_[0].contains(QStringLiteral("cap = 1048576")));
    // The host checks the size itself even though the script carries the cap. In base64 the
    // 1,048,586 bytes become 1,398,116 characters, so the text's length already gives it away.
    answer(QStringLiteral("orvantaBlobDownload"), tokenOf(0), big, QStringLiteral("application/pdf"));
    EXPECT_EQ(lastNotice(), QStringLiteral("फ़ाइल 50 MB से बड़ी है"));
    EXPECT_FALSE(downloads_->busy());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(PortalDownloadsTest, ASilentPageFetchTimesOutAndAClosedScreenGetsNothing) {
    // A popup fetches blobs through the fallback handler and with credentials, where the portal
    // page uses its blob handler without them.
    make(PortalDownloads::Page::popup);
    downloads_->setPageFetchTimeoutForTests(50);
    download(QStringLiteral("blob:https://portal.example/silent"), QStringLiteral("s.pdf"));
    ASSERT_EQ(scripts_.size(), 1u);
    EXPECT_TRUE(scripts_[0].contains(QStringLiteral("window.orvantaFetchFallback")));
    EXPECT_TRUE(scripts_[0].contains(QStringLiteral("credentials: 'include'")));
    EXPECT_TRUE(downloads_->busy());
    // Waits for the state to change, up to two seconds, instead of for a fixed time, so a slow
    // machine does not fail the test.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return !downloads_->busy(); }, 2000));
    EXPECT_EQ(lastNotice(), QStringLiteral("डाउनलोड में त्रुटि: समय समाप्त"));
    // Too late: the token is gone.
    EXPECT_FALSE(answer(QStringLiteral("orvantaFetchFallback"), tokenOf(0), pdfOf(600), QString()));
    // The next download is taken.
    server_.respondWith(200, pdfOf(600), "application/pdf");
    // Shows that the time-out freed the portal and that the refused late answer did no harm to the
    // next download.
    download(server_.baseUrl(), QStringLiteral("next.pdf"));
    EXPECT_EQ(saved(QStringLiteral("next.pdf")), QString::fromLatin1(pdfOf(600).toHex()));

    // Closed while the GET is on its way: no notice, no file.
    HttpResponse slow;
    slow.body = pdfOf(600);
    // The answer takes 200 ms: closing after about 50 ms falls in the middle of the request, and
    // the further 300 ms leave time for the answer to arrive and be ignored.
    slow.delayMs = 200;
    server_.setHandler([slow](const HttpRequest&) { return slow; });
    notices_.clear();
    // Started without waiting, since the test has to act while the request runs. The variable
    // keeps the task alive until then.
    auto pending = downloads_->handleDownload(server_.baseUrl(), QStringLiteral("late.pdf"));
    QTest::qWait(50);
    downloads_->close();
    QTest::qWait(300);
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(saved(QStringLiteral("late.pdf")), QStringLiteral("<missing>"));
}

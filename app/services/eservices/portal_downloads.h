#pragma once
// The downloads of one portal page (the portal screen, or one of its pop-ups): files the page
// offers by link or builds in script as blobs are fetched by the best road, named by their
// content and saved into the downloads folder through DocumentSaver, with a notice of the outcome.
//
// How a portal screen uses it:
//  - inject captureScript() at the start of every document, in every frame;
//  - register each name of handlerNames() as a script-to-host handler of its web view;
//  - hand every "scriptMessage" of those handlers to onScriptMessage(name, message);
//  - hand every download request of the web view to handleDownload(url, suggested name);
//  - show each `notice` in its notice bar; call close() when the screen goes.
//
// Only data the host asked for is saved: each fetch script that the host runs in the page carries
// a one-time token, and "orvantaBlobDownload" / "orvantaFetchFallback" count only with a live
// one (the token also holds that download's file name, so downloads in flight keep their names).
// "orvantaBlobCaptured" only fills the cache of blobs the page made. Sizes are capped (a file at
// 50 MB, the cache at 100 MB), the program's own GET goes only to https (http for loopback) and
// carries only the cookies the browser holds for each address it reaches.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkCookie>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "utils/lifeline.h"

class QNetworkAccessManager;
class QTimer;

namespace orvanta {

// What the portal page's web view lends the downloads.
struct PortalPageHooks {
    // Runs a script in the page's main document; no answer is awaited.
    std::function<void(const QString& script)> runScript;
    // The cookies the shared browser environment holds for `url` (matched by the browser's
    // store: domain, path, secure). RAISES DataError.
    std::function<QCoro::Task<QList<QNetworkCookie>>(QUrl url)> readCookies;
};

class PortalDownloads final : public QObject {
    Q_OBJECT
  public:
    // The portal screen fetches an uncaptured blob without credentials and reports through
    // "orvantaBlobDownload"; a pop-up uses the credentialed fetch and "orvantaFetchFallback".
    enum class Page { portal, popup };

    static constexpr qint64 kDefaultFileCap = 50LL * 1024 * 1024;
    static constexpr qint64 kDefaultCacheCap = 100LL * 1024 * 1024;
    static constexpr int kCacheEntries = 20;
    static constexpr int kMaxRedirects = 5;
    static constexpr int kDefaultPageFetchTimeoutMs = 60 * 1000;
    // "Mozilla/5.0 (Windows NT 10.0; ...) Chrome/120.0.0.0 Safari/537.36", the portal view's.
    static const QString& userAgent();

    PortalDownloads(Page page, PortalPageHooks hooks, QObject* parent = nullptr);
    ~PortalDownloads() override;

    // The start-of-document script that hands the page's blobs to "orvantaBlobCaptured" as their
    // object addresses are made (blobs above the file cap are not read).
    QString captureScript() const;
    // The handlers to register on the view: the portal's three, the pop-up's two.
    QStringList handlerNames() const;

    // One call of a page handler: `message` is the JSON text of its argument list. Handlers
    // that are not ours, or calls without a live token, are dropped. True when it was taken.
    bool onScriptMessage(const QString& handlerName, const QString& message);

    // One download request of the view. Completes once the request has been handled as far as
    // the host goes (a page fetch started, a file saved or an error shown).
    QCoro::Task<> handleDownload(QString url, std::optional<QString> suggestedName);

    // The screen has gone: nothing more is shown or saved.
    void close();
    bool closed() const { return closed_.ended(); }

    bool busy() const { return busy_; }
    int cachedBlobs() const { return int(cache_.size()); }

    // Naming rules, exposed for tests.
    static QString detectExtensionFromBytes(const QByteArray& body);
    static QString extensionOf(const QString& name);
    static bool extensionsMatch(const QString& named, const QString& sniffed);
    static QString extensionForMimeType(const QString& mime);
    // The last path component of an outside name, made safe (DocumentSaver::safeFileName).
    static QString outsideName(const std::optional<QString>& suggested);

    // Test seams.
    void setFileCapForTests(qint64 bytes) { fileCap_ = bytes; }
    void setCacheCapForTests(qint64 bytes) { cacheCap_ = bytes; }
    void setPageFetchTimeoutForTests(int ms) { pageTimeoutMs_ = ms; }

    // Fixed Hindi texts of the notices.
    static QString savedText(const QString& name);  // "फ़ाइल सेव हो गई ✅ (<name>)"
    static QString saveFailedText();                // "फ़ाइल सेव नहीं हो सकी"
    static QString failedText(int status);          // "डाउनलोड नहीं हो सका (<code>)"
    static QString errorText(const QString& why);   // "डाउनलोड में त्रुटि: <why>"
    static QString unknownCause();                  // "अज्ञात कारण"
    static QString tooLargeText();                  // "फ़ाइल 50 MB से बड़ी है"
    static QString timedOutText();                  // "समय समाप्त"

  Q_SIGNALS:
    void notice(const QString& text, bool success);

  private:
    struct CachedBlob {
        QString address;
        QString data;
        QString mime;
    };
    struct PendingFetch {
        QString name;      // the pending file name of this download
        bool holdsBusy;    // a blob fetch keeps the busy flag until its data comes
        QTimer* timer;
    };
    struct Fetched {
        int status = 0;
        QByteArray body;
        QString error;     // a network failure, empty otherwise
        bool tooLarge = false;
    };

    void captureBlob(const QString& address, const QString& data, const QString& mime);
    void startPageFetch(const QString& url, const QString& name, bool credentialed,
                        const QString& handler, bool holdsBusy);
    void takePageData(const QString& token, const QString& data, const QString& mime,
                      const QString& error);
    QCoro::Task<> saveBase64(QString name, QString data, QString mime, QString error,
                             bool holdsBusy);
    QCoro::Task<> downloadDirect(QUrl url, QString name);
    QCoro::Task<Fetched> get(QUrl url);
    void show(const QString& text, bool success);

    Page page_;
    PortalPageHooks hooks_;
    Lifeline closed_;
    bool busy_ = false;
    std::deque<CachedBlob> cache_;
    qint64 cacheBytes_ = 0;
    QHash<QString, PendingFetch> fetches_;
    std::unique_ptr<QNetworkAccessManager> http_;
    qint64 fileCap_ = kDefaultFileCap;
    qint64 cacheCap_ = kDefaultCacheCap;
    int pageTimeoutMs_ = kDefaultPageFetchTimeoutMs;
};

// An address the program itself may GET: https, or http on a loopback host.
bool portalAddressAllowed(const QUrl& url);

}  // namespace orvanta

/*
 * Turns a download request of a portal page into a saved file and a notice. A blob address is
 * served from the cache that the capture script fills, or else by a fetch script run inside the
 * page; any other address is fetched by the program itself and passed to the page's fetch when the
 * bytes do not fit the name. Page answers return through onScriptMessage and find their download
 * by token. busy_ admits one request at a time, and a path that ends one on an open screen clears
 * it before its notice. Coroutines test closed_ after a wait before they touch a field.
 */
#include "portal_downloads.h"

#include <qcoro/qcoronetworkreply.h>
#include <QtCore/QDebug>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/json.h"

namespace orvanta {

namespace {

// captureScript() spells this name out in its JavaScript, so the two must change together. The
// other two names are passed into the fetch script as an argument.
const QString kDownloadCaptured = QStringLiteral("orvantaBlobCaptured");
const QString kDownloadBlob = QStringLiteral("orvantaBlobDownload");
const QString kDownloadFallback = QStringLiteral("orvantaFetchFallback");
// The error a page fetch reports for a blob above the cap (only with a live token).
const QString kDownloadTooLargeMark = QStringLiteral("__orvanta_too_large__");

// A JavaScript string literal of `text` (JSON's escaping, which JavaScript reads the same).
QString downloadJsLiteral(const QString& text) {
    return QString::fromStdString(Json(text.toStdString()).dump());
}

// Four 32-bit words from the system's generator, each padded to eight hex digits, give 32
// characters. Without the padding a word such as 0x1f would shorten the token.
QString downloadToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString out;
    for (quint32 w : words) out += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return out;
}

// The argument of a handler call at `i` as text: missing or not a text gives the empty text.
QString downloadArgText(const Json& args, size_t i) {
    // The page scripts may leave out trailing arguments: a successful fetch sends no error, which
    // then reads as the empty text here.
    if (!args.is_array() || i >= args.size() || !args[i].is_string()) return QString();
    return QString::fromStdString(args[i].get<std::string>());
}

// The decoded size of base64 text of `length` characters, at most.
qint64 downloadDecodedBound(qint64 length) { return length / 4 * 3 + 3; }

// Lets go of a reply when the fetch is over, unless its manager took it first.
struct DownloadReplyRelease {
    QPointer<QNetworkReply> reply;
    ~DownloadReplyRelease() {
        if (!reply) return;
        // Its handlers hold references into the ending coroutine's frame.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        // The coroutine may have been resumed from one of the reply's own signals, so the reply
        // must not be deleted until control is back in the event loop.
        reply->deleteLater();
    }
};

// Looks up no names: QHostAddress parses only numeric addresses, so a host name other than
// "localhost" gives a null address and is refused.
bool downloadLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// get() asks this again for every redirect target, so an https address cannot lead the program on
// to plain http outside the loopback. Scheme and host decide; the port does not matter.
bool portalAddressAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && downloadLoopbackHost(url.host());
}

const QString& PortalDownloads::userAgent() {
    static const QString agent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36");
    return agent;
}

QString PortalDownloads::savedText(const QString& name) {
    return QStringLiteral("फ़ाइल सेव हो गई ✅ (") + name + QLatin1Char(')');
}
QString PortalDownloads::saveFailedText() { return QStringLiteral("फ़ाइल सेव नहीं हो सकी"); }
QString PortalDownloads::failedText(int status) {
    return QStringLiteral("डाउनलोड नहीं हो सका (") + QString::number(status) + QLatin1Char(')');
}
// An empty cause is replaced, so the notice does not end at the colon.
QString PortalDownloads::errorText(const QString& why) {
    return QStringLiteral("डाउनलोड में त्रुटि: ") + (why.isEmpty() ? unknownCause() : why);
}
QString PortalDownloads::unknownCause() { return QStringLiteral("अज्ञात कारण"); }
// The figure is fixed text and does not follow fileCap_; it has to change together with
// kDefaultFileCap.
QString PortalDownloads::tooLargeText() { return QStringLiteral("फ़ाइल 50 MB से बड़ी है"); }
QString PortalDownloads::timedOutText() { return QStringLiteral("समय समाप्त"); }

PortalDownloads::PortalDownloads(Page page, PortalPageHooks hooks, QObject* parent)
    : QObject(parent),
      page_(page),
      hooks_(std::move(hooks)),
      http_(std::make_unique<QNetworkAccessManager>()) {
    // The program's GET carries only the cookies read from the browser for each address.
    http_->setCookieJar(nullptr);
    // Redirects come back as ordinary replies, which lets get() check each target and read the
    // cookies for it before asking.
    http_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// A coroutine still waiting holds a watch on closed_ and, once resumed, returns before it reaches
// the fields destroyed here.
PortalDownloads::~PortalDownloads() {
    closed_.end();
}

// Dropping the entries makes their tokens dead, and deleting the timers stops late timeout
// notices. The timers may be deleted directly, since this is not called from their own timeout
// slot.
void PortalDownloads::close() {
    closed_.end();
    for (auto it = fetches_.begin(); it != fetches_.end(); ++it) delete it->timer;
    fetches_.clear();
}

// The pop-up has no "orvantaBlobDownload" because handleDownload() sends its uncaptured blobs
// through the fallback handler.
QStringList PortalDownloads::handlerNames() const {
    if (page_ == Page::popup) return {kDownloadCaptured, kDownloadFallback};
    return {kDownloadCaptured, kDownloadBlob, kDownloadFallback};
}

// Wraps URL.createObjectURL and still returns the page's own address at once; the blob is read
// afterwards. The window flag keeps a second injection from wrapping the wrapper. Of
// "data:text/plain;base64,QUJD" only "QUJD", the part after the first comma, is posted, with the
// address before it and the type after it. Errors are swallowed so that the page's script runs on
// undisturbed. The cap is written in as a number, so a script built earlier keeps the old value.
QString PortalDownloads::captureScript() const {
    return QStringLiteral(R"JS((function () {
  if (window.__orvantaBlobPatched) return;
  window.__orvantaBlobPatched = true;
  var cap = %1;
  var own = URL.createObjectURL;
  URL.createObjectURL = function (obj) {
    var address = own.apply(this, arguments);
    try {
      if (obj && typeof obj.size === 'number' && obj.size <= cap && window.orvantaBlobCaptured) {
        var reader = new FileReader();
        reader.onloadend = function () {
          try {
            var text = typeof reader.result === 'string' ? reader.result : '';
            var comma = text.indexOf(',');
            window.orvantaBlobCaptured.postMessage(JSON.stringify(
                [address, comma >= 0 ? text.substring(comma + 1) : '', obj.type || '']));
          } catch (e) {}
        };
        reader.readAsDataURL(obj);
      }
    } catch (e) {}
    return address;
  };
})();)JS")
        .arg(fileCap_);
}

bool PortalDownloads::onScriptMessage(const QString& handlerName, const QString& message) {
    if (closed_.ended() || !handlerNames().contains(handlerName)) return false;
    // With exceptions switched off, malformed text parses to a discarded value, which is no array
    // and is dropped by the next test.
    const Json args = Json::parse(message.toStdString(), nullptr, false);
    if (!args.is_array()) return false;
    if (handlerName == kDownloadCaptured) {
        if (args.size() < 3) return false;
        captureBlob(downloadArgText(args, 0), downloadArgText(args, 1), downloadArgText(args, 2));
        return true;
    }
    // Both fetch handlers share this path: the token, not the handler's name, picks the pending
    // download.
    const QString token = downloadArgText(args, 0);
    if (token.isEmpty() || !fetches_.contains(token)) return false;  // not asked for by the host
    takePageData(token, downloadArgText(args, 1), downloadArgText(args, 2), downloadArgText(args, 3));
    return true;
}

// Keeps at most one entry per address, newest at the back. A repeated address replaces its old
// entry and counts as new again for the eviction below.
void PortalDownloads::captureBlob(const QString& address, const QString& data,
                                  const QString& mime) {
    if (address.isEmpty() || data.isEmpty()) return;
    if (downloadDecodedBound(data.size()) > fileCap_ + 3) return;  // longer than any allowed file
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->address != address) continue;
        // cacheBytes_ counts base64 characters, not decoded bytes, so each insertion and removal
        // must adjust it by data.size().
        cacheBytes_ -= it->data.size();
        cache_.erase(it);
        break;
    }
    cache_.push_back({address, data, mime});
    cacheBytes_ += data.size();
    // Evicts from the oldest end until both limits hold. The character total is turned into bytes
    // for the comparison: 400 characters count as 400 / 4 * 3 + 3 = 303 bytes.
    while (!cache_.empty() && (int(cache_.size()) > kCacheEntries ||
                               downloadDecodedBound(cacheBytes_) > cacheCap_ + 3)) {
        cacheBytes_ -= cache_.front().data.size();
        cache_.pop_front();
    }
}

QCoro::Task<> PortalDownloads::handleDownload(QString url, std::optional<QString> suggestedName) {
    // A request that arrives while another holds the flag is dropped without a notice.
    if (closed_.ended() || busy_) co_return;
    busy_ = true;
    const QUrl address(url);
    const QString name = outsideName(suggestedName);
    if (address.scheme().compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0) {
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            // Compared with the text as it came in, not with QUrl's form of it, because the cache
            // holds the address exactly as the page's script posted it.
            if (it->address != url) continue;
            // The entry is moved out and erased before the wait, since new captures may change the
            // deque meanwhile. A hit is used up: a second request for the same address goes to the
            // page fetch.
            CachedBlob hit = std::move(*it);
            cacheBytes_ -= hit.data.size();
            cache_.erase(it);
            co_await saveBase64(name, std::move(hit.data), std::move(hit.mime), QString(), true);
            co_return;
        }
        // A blob address can be resolved only by the browser that made it, so the program's own
        // GET is no use here. busy_ stays set until the page answers or the timer fires.
        const bool popup = page_ == Page::popup;
        startPageFetch(url, name, popup, popup ? kDownloadFallback : kDownloadBlob, true);
        co_return;
    }
    if (!portalAddressAllowed(address)) {
        // Cleared before the notice, so that a slot reacting to it already finds busy() false. The
        // other endings keep the same order.
        busy_ = false;
        show(errorText(QStringLiteral("असमर्थित पता")), false);  // "unsupported address"
        co_return;
    }
    co_await downloadDirect(address, name);
}

QString PortalDownloads::outsideName(const std::optional<QString>& suggested) {
    if (!suggested) return QString();
    QString name = *suggested;
    // Both separators count, whatever the platform: in "../x\bill.pdf" the later one is at index
    // 4, which leaves "bill.pdf". With neither, the maximum is -1 and the name stays whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')),
                                   name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    return DocumentSaver::safeFileName(name);
}

// Registers the download under a new token, starts its timer and only then runs the script, so
// that an answer finds its entry. The answer and the timeout both remove the entry, so whichever
// comes first settles the download and the other finds nothing.
void PortalDownloads::startPageFetch(const QString& url, const QString& name, bool credentialed,
                                     const QString& handler, bool holdsBusy) {
    const QString token = downloadToken();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, token]() {
        const auto it = fetches_.find(token);
        if (it == fetches_.end()) return;
        // Copied out because erase() invalidates the iterator.
        const bool heldBusy = it->holdsBusy;
        // This runs inside the timer's own signal, so a direct delete would destroy the sender and
        // this lambda while they are in use.
        it->timer->deleteLater();
        fetches_.erase(it);
        if (heldBusy) busy_ = false;
        show(errorText(timedOutText()), false);
    });
    fetches_.insert(token, {name, holdsBusy, timer});
    timer->start(pageTimeoutMs_);
    // The last four values go in through one arg() call, which fills them in a single pass. Filled
    // one by one, a percent escape in the address, such as "%20", could be taken for a place
    // marker by the next call.
    const QString script = QStringLiteral(R"JS((function () {
  var token = %1, cap = %2;
  function send(data, type, error) {
    try {
      var args = [token, data, type];
      if (error !== undefined) args.push(error);
      window.%3.postMessage(JSON.stringify(args));
    } catch (e) {}
  }
  fetch(%4%5).then(function (response) { return response.blob(); }).then(function (blob) {
    if (blob.size > cap) { send('', '', %6); return; }
    var reader = new FileReader();
    reader.onloadend = function () {
      var text = typeof reader.result === 'string' ? reader.result : '';
      var comma = text.indexOf(',');
      send(comma >= 0 ? text.substring(comma + 1) : '', blob.type || '');
    };
    reader.onerror = function () { send('', '', String(reader.error)); };
    reader.readAsDataURL(blob);
  }).catch(function (e) { send('', '', String((e && e.message) || e)); });
})();)JS")
                               .arg(downloadJsLiteral(token))
                               .arg(fileCap_)
                               .arg(handler, downloadJsLiteral(url),
                                    credentialed ? QStringLiteral(", {credentials: 'include'}")
                                                 : QString(),
                                    downloadJsLiteral(kDownloadTooLargeMark));
    if (!holdsBusy) busy_ = false;  // a credentialed fallback frees the screen at once
    // Without this hook no answer can come, and the timer ends the download with the timeout
    // notice.
    if (hooks_.runScript) hooks_.runScript(script);
}

void PortalDownloads::takePageData(const QString& token, const QString& data,
                                   const QString& mime, const QString& error) {
    // take() removes the entry, so a token is good for one answer and a repeated message is
    // refused in onScriptMessage().
    const PendingFetch fetch = fetches_.take(token);
    delete fetch.timer;
    if (error == kDownloadTooLargeMark) {
        if (fetch.holdsBusy) busy_ = false;
        show(tooLargeText(), false);
        return;
    }
    // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
    // captures would die with the temporary lambda at the end of this statement. The returned task
    // is not awaited, so the save runs on by itself.
    [](QPointer<PortalDownloads> self, PendingFetch f, QString d, QString m,
       QString e) -> QCoro::Task<> {
        if (!self) co_return;
        co_await self->saveBase64(f.name, std::move(d), std::move(m), std::move(e), f.holdsBusy);
    }(this, fetch, data, mime, error);
}

// Takes its texts by value because the frame may outlive the caller's strings. `error` matters
// only when `data` is empty; data that did arrive is saved whatever the error says.
QCoro::Task<> PortalDownloads::saveBase64(QString name, QString data, QString mime,
                                          QString error, bool holdsBusy) {
    if (closed_.ended()) co_return;
    auto release = [this, holdsBusy]() {
        if (holdsBusy) busy_ = false;
    };
    if (data.isEmpty()) {
        release();
        show(errorText(error), false);
        co_return;
    }
    // Judges by the text's length first, before memory is spent on decoding an oversized file; the
    // exact size is tested after decoding.
    if (downloadDecodedBound(data.size()) > fileCap_ + 3) {
        release();
        show(tooLargeText(), false);
        co_return;
    }
    // Strict decoding refuses damaged text instead of skipping bad characters. A character outside
    // Latin-1 becomes "?" in toLatin1(), which is not base64 and so fails too.
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > fileCap_) {
        release();
        show(decoded ? tooLargeText() : errorText(QStringLiteral("base64")), false);
        co_return;
    }
    // A nameless file of type application/pdf becomes "download_<milliseconds>.pdf"; an unlisted
    // type gives a name with no extension.
    QString fileName = name.trimmed();
    if (fileName.isEmpty())
        fileName = QStringLiteral("download_") + QString::number(Clock::epochMillis()) +
                   extensionForMimeType(mime);
    const Lifeline::Watch closed = closed_.watch();
    const std::optional<QString> saved = co_await DocumentSaver::saveBytes(decoded.decoded,
                                                                           fileName);
    // Has to come before release(), which writes to a field of an object that may be gone after
    // the wait.
    if (closed.expired()) co_return;
    release();
    show(saved ? savedText(fileName) : saveFailedText(), bool(saved));
}

QCoro::Task<> PortalDownloads::downloadDirect(QUrl url, QString name) {
    const Lifeline::Watch closed = closed_.watch();
    Fetched fetched;
    try {
        fetched = co_await get(url);
    } catch (const std::exception& e) {
        // get() can throw because reading the cookies may raise an error, and that happens after a
        // wait, so the watch is tested here as well.
        if (closed.expired()) co_return;
        busy_ = false;
        show(errorText(messageOf(e)), false);
        co_return;
    }
    if (closed.expired()) co_return;
    // Size and network errors come before the status test, because get() returns them without the
    // status of a completed answer.
    if (fetched.tooLarge) {
        busy_ = false;
        show(tooLargeText(), false);
        co_return;
    }
    if (!fetched.error.isEmpty()) {
        busy_ = false;
        show(errorText(fetched.error), false);
        co_return;
    }
    if (fetched.status != 200) {
        busy_ = false;
        show(failedText(fetched.status), false);
        co_return;
    }
    const QString sniffed = detectExtensionFromBytes(fetched.body);
    const QString named = extensionOf(name);
    static const QStringList sniffable = {QStringLiteral(".pdf"), QStringLiteral(".png"),
                                          QStringLiteral(".jpg"), QStringLiteral(".jpeg")};
    // For the four names whose content can be recognised, the bytes must agree: "bill.pdf" with an
    // HTML body sniffs as nothing and falls back. For other names only size speaks: a "list.csv"
    // of 120 bytes falls back, one of 600 is kept.
    const bool fallBack = sniffable.contains(named)
                              ? (sniffed.isEmpty() || !extensionsMatch(named, sniffed))
                              : fetched.body.size() < 500;
    if (fallBack) {
        // Passing false frees busy_ at once. The page's answer goes to saveBase64(), which has no
        // fallback of its own, so this happens once per download.
        startPageFetch(url.toString(), name, true, kDownloadFallback, false);
        co_return;
    }
    QString fileName = name.trimmed();
    if (fileName.isEmpty()) {
        fileName = QStringLiteral("download_") + QString::number(Clock::epochMillis()) +
                   (sniffed.isEmpty() ? QStringLiteral(".pdf") : sniffed);
    } else if (!sniffed.isEmpty() && !extensionsMatch(named, sniffed)) {
        // Replaces a wrong extension or adds a missing one: "data.csv" with ZIP content becomes
        // "data.zip", and "report" with PDF content becomes "report.pdf". A dot at index 0 belongs
        // to the name and is not cut.
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) fileName.truncate(dot);
        fileName = DocumentSaver::safeFileName(fileName + sniffed);
    }
    const std::optional<QString> saved = co_await DocumentSaver::saveBytes(fetched.body, fileName);
    if (closed.expired()) co_return;
    busy_ = false;
    show(saved ? savedText(fileName) : saveFailedText(), bool(saved));
}

// Each pass of the loop is one request: check the address, read the cookies for it, fetch, then
// either follow a redirect or return. Failures come back in Fetched, except that an error from
// readCookies passes through to the caller.
QCoro::Task<PortalDownloads::Fetched> PortalDownloads::get(QUrl url) {
    Fetched out;
    const Lifeline::Watch closed = closed_.watch();
    for (int hop = 0;; ++hop) {
        if (!portalAddressAllowed(url)) {
            out.error = QStringLiteral("असमर्थित पता");
            co_return out;
        }
        QList<QNetworkCookie> cookies;
        if (hooks_.readCookies) {
            auto reading = hooks_.readCookies(url);
            cookies = co_await std::move(reading);
        }
        if (closed.expired()) co_return out;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // Manual on both attributes keeps Qt from adding or storing cookies; the header built
        // below is the only source.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                             QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                             QNetworkRequest::Manual);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        QStringList pairs;
        for (const QNetworkCookie& c : cookies)
            pairs << QString::fromUtf8(c.name()) + QLatin1Char('=') + QString::fromUtf8(c.value());
        if (!pairs.isEmpty()) request.setRawHeader("Cookie", pairs.join(QStringLiteral("; ")).toUtf8());
        request.setTransferTimeout(60 * 1000);

        QNetworkReply* raw = http_->get(request);
        // Lives for one pass of the loop, so the reply is let go on every return and also when a
        // redirect continues the loop.
        const DownloadReplyRelease release{raw};
        QByteArray body;
        bool tooLarge = false;
        const qint64 cap = fileCap_;
        // Stopped once: the first sign of a body over the cap aborts the reply.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, cap, &tooLarge]() {
            if (tooLarge) return;
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > cap) {
                // Set before abort(), which can emit further signals from within the call; the
                // handlers then see the flag and leave at once.
                tooLarge = true;
                raw->abort();
            }
        });
        // Counts what really arrives, for answers that declare no length or a wrong one.
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, cap, &body, &tooLarge]() {
            if (tooLarge) return;
            body += raw->readAll();
            if (body.size() > cap) {
                tooLarge = true;
                raw->abort();
            }
        });
        if (!raw->isFinished()) co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(70 * 1000));
        if (closed.expired()) co_return out;
        // Comes before the status test, since an aborted reply may already carry a 200.
        if (tooLarge) {
            out.tooLarge = true;
            co_return out;
        }
        body += raw->readAll();
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came, as with a refused connection. An answer such
        // as 404 has one and is left to the caller to judge.
        if (!status.isValid()) {
            out.error = raw->errorString();
            co_return out;
        }
        out.status = status.toInt();
        const QUrl location = raw->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A 3xx without a usable target, such as 304, is not followed; its status goes back and
        // downloadDirect() reports it as a failure.
        if (out.status >= 300 && out.status < 400 && location.isValid()) {
            // hop starts at 0, so five redirects are followed with six requests in all; a redirect
            // in the sixth answer is the error.
            if (hop >= kMaxRedirects) {
                out.error = QStringLiteral("redirects");
                co_return out;
            }
            // A relative target such as "/files/a.pdf" is resolved against the address just
            // fetched, not the first one.
            url = url.resolved(location);
            continue;
        }
        out.body = std::move(body);
        co_return out;
    }
}

void PortalDownloads::show(const QString& text, bool success) {
    if (closed_.ended()) return;
    Q_EMIT notice(text, success);
}

QString PortalDownloads::detectExtensionFromBytes(const QByteArray& b) {
    // The cast matters where char is signed: 0x89 or 0xFF would otherwise compare as a negative
    // number. Each test checks the size first because at() must not go past the end; short or
    // unknown content gives the empty text.
    const auto at = [&b](int i) { return quint8(b.at(i)); };
    if (b.size() >= 4 && at(0) == 0x25 && at(1) == 0x50 && at(2) == 0x44 && at(3) == 0x46)
        return QStringLiteral(".pdf");
    if (b.size() >= 4 && at(0) == 0x89 && at(1) == 0x50 && at(2) == 0x4E && at(3) == 0x47)
        return QStringLiteral(".png");
    if (b.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return QStringLiteral(".jpg");
    if (b.size() >= 4 && at(0) == 0x50 && at(1) == 0x4B &&
        (at(2) == 0x03 || at(2) == 0x05 || at(2) == 0x07))
        return QStringLiteral(".zip");
    return QString();
}

// "BILL.PDF " gives ".pdf" and "a.tar.gz" gives ".gz". A name without a dot, or with its only dot
// in front, such as ".pdf", has no extension.
QString PortalDownloads::extensionOf(const QString& name) {
    const QString trimmed = name.trimmed();
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return QString();
    return trimmed.mid(dot).toLower();
}

// The order of the arguments counts: ".xlsx" named with ".zip" sniffed matches, the reverse does
// not. Both must be lower case, as extensionOf() and the sniffing return them.
bool PortalDownloads::extensionsMatch(const QString& named, const QString& sniffed) {
    const auto norm = [](const QString& e) {
        return e == QLatin1String(".jpeg") ? QStringLiteral(".jpg") : e;
    };
    // A workbook is a ZIP container: the sniffing sees only the container.
    if (sniffed == QLatin1String(".zip") && named == QLatin1String(".xlsx")) return true;
    return norm(named) == norm(sniffed);
}

QString PortalDownloads::extensionForMimeType(const QString& mime) {
    static const QHash<QString, QString> byType = {
        {QStringLiteral("application/pdf"), QStringLiteral(".pdf")},
        {QStringLiteral("application/json"), QStringLiteral(".json")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral(".xlsx")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
         QStringLiteral(".xlsx")},
        {QStringLiteral("text/csv"), QStringLiteral(".csv")},
        {QStringLiteral("application/zip"), QStringLiteral(".zip")},
    };
    // Looks for the exact text; a type that is not listed gives the empty text.
    return byType.value(mime);
}

}  // namespace orvanta

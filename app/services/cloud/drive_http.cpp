/*
 * Carries out single HTTP exchanges and puts a company's sign-in on top of them.
 * DriveAuthorisedClient checks the expiry, refreshes the token if needed, and passes the request
 * through _authorised to driveExchange, which turns transport trouble into an answer of status 0.
 * The drive helpers then sort the answer into busy, full or otherwise refused, and send decides
 * from that whether to wait and repeat. A client's credentials change only in _refresh, which also
 * stores them; the retry waits and the time limit are shared by all clients of the process.
 */
#include "drive_http.h"

#include <cstring>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopedPointer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "services/cloud/desktop_google_auth.h"
#include "services/config/deployment_settings.h"
#include "utils/json.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// The length of this list also sets the number of tries: five waits allow six tries.
std::vector<std::chrono::milliseconds>& driveRetryDelays() {
    static std::vector<std::chrono::milliseconds> delays{
        std::chrono::milliseconds(1000), std::chrono::milliseconds(2000), std::chrono::milliseconds(4000),
        std::chrono::milliseconds(8000), std::chrono::milliseconds(16000)};
    return delays;
}

// Covers the whole exchange with the drive, body included, as driveExchange waits for the reply to
// finish. The token refresh takes its limit from DesktopGoogleAuth instead.
std::chrono::milliseconds& driveExchangeLimit() {
    static std::chrono::milliseconds limit{120000};
    return limit;
}

// The longest token or error answer that is read.
constexpr std::size_t kMaxShortAnswerBytes = std::size_t(1) << 20;

// What the transport may hold of a download before it is written to its file.
constexpr qint64 kDownloadBufferBytes = qint64(1) << 20;

// The OAuth error code of a token endpoint's answer ("invalid_grant"), empty when none.
QString oauthErrorCode(const QByteArray& body) {
    const Json j = OutsideJson::parseOrDiscarded(std::string_view(body.constData(), std::size_t(body.size())),
                                                 kMaxShortAnswerBytes);
    if (j.is_object()) {
        const auto e = j.find("error");
        if (e != j.end() && e->is_string()) return QString::fromStdString(e->get<std::string>());
    }
    return QString();
}

// A request body that can be read once only. The transport sends a request again by itself
// when the connection drops before the answer; it cannot with a body it cannot rewind, and
// reports the exchange failed instead.
class SingleSendBody final : public QIODevice {
  public:
    // Opened at once, because the transport needs an upload device that is already readable.
    explicit SingleSendBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    // The base class adds what it holds in its own buffer, which has left bytes_ but has not yet
    // been read.
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min(maxSize, qint64(bytes_.size()) - at_);
        // -1 tells the reader that the body has ended; 0 answers a request for no bytes while some
        // remain.
        if (n <= 0) return at_ >= bytes_.size() ? -1 : 0;
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

}  // namespace

QString driveErrorReason(const DriveAnswer& a) {
    // Below 400 the body is content, not an error, and is not parsed.
    if (a.status < 400) return QString();
    const Json j = OutsideJson::parseOrDiscarded(std::string_view(a.body.constData(), std::size_t(a.body.size())),
                                                 kMaxShortAnswerBytes);
    if (!j.is_object()) return QString();
    const auto error = j.find("error");
    if (error == j.end() || !error->is_object()) return QString();
    const auto errors = error->find("errors");
    if (errors == error->end() || !errors->is_array()) return QString();
    // The first entry with a non-empty reason counts. The body {"error": {"errors": [{"reason":
    // "rateLimitExceeded"}]}} gives "rateLimitExceeded"; the cut at 80 characters keeps error
    // texts short.
    for (const Json& e : *errors) {
        if (!e.is_object()) continue;
        const auto reason = e.find("reason");
        if (reason != e.end() && reason->is_string() && !reason->get<std::string>().empty())
            return QString::fromStdString(reason->get<std::string>()).left(80);
    }
    return QString();
}

bool driveAnswerBusy(const DriveAnswer& a) {
    if (a.status == 0 || a.status == 429 || (a.status >= 500 && a.status <= 599)) return true;
    if (a.status != 403) return false;
    // A 403 can mean a rate limit, a full drive or a lasting refusal, so the status alone does not
    // justify a repeat; only the reason does.
    const QString reason = driveErrorReason(a);
    return reason == QStringLiteral("userRateLimitExceeded") || reason == QStringLiteral("rateLimitExceeded");
}

bool driveAnswerFull(const DriveAnswer& a) {
    return a.status == 403 && driveErrorReason(a) == QStringLiteral("storageQuotaExceeded");
}

// For example "HTTP 403 storageQuotaExceeded", or "HTTP 404" when the body gives no reason.
QString driveAnswerFault(const DriveAnswer& a) {
    if (a.status == 0) return a.failure;
    const QString reason = driveErrorReason(a);
    return QStringLiteral("HTTP ") + QString::number(a.status) +
           (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason);
}

DriveAccessError driveRefusal(const DriveAnswer& a, const QString& step) {
    return DriveAccessError(step + QStringLiteral(": ") + driveAnswerFault(a),
                            driveAnswerFull(a) ? DriveAccessError::Kind::driveFull
                                               : DriveAccessError::Kind::other);
}

QString endpointPath(const QUrl& url) {
    const QString path = url.path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QCoro::Task<DriveAnswer> driveExchange(QNetworkAccessManager& http, DriveRequest call,
                                       std::chrono::milliseconds timeout) {
    QNetworkRequest request(call.url);
    // Nothing is followed elsewhere: an answer that points away is an answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!call.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
    for (auto it = call.headers.cbegin(); it != call.headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    std::unique_ptr<QFile> file;
    // Opened before anything is sent, so a path that cannot be written costs no request.
    // Truncating drops what an earlier try of the same download left behind.
    if (!call.saveTo.isEmpty()) {
        file = std::make_unique<QFile>(call.saveTo);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            DriveAnswer failed;
            failed.failure = QStringLiteral("the download file cannot be written");
            co_return failed;
        }
    }
    SingleSendBody* once = nullptr;
    if (call.sentOnce) {
        // A sequential device does not tell its size, so the length must be stated here.
        request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(call.body.size()));
        // Without this the transport would buffer the body itself and could rewind its own copy,
        // which would defeat SingleSendBody.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        once = new SingleSendBody(call.body);
    }
    // The coroutine may be resumed from one of the reply's own signals, where deleting the reply
    // directly is not allowed; deleteLater waits for the event loop.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        once ? http.sendCustomRequest(request, call.method, once)
             : http.sendCustomRequest(request, call.method, call.body));
    // The transport reads from the body while the reply runs, so the reply owns it and both go
    // together.
    if (once) once->setParent(reply.data());
    // A download goes to its file as it comes: the transport holds no more of it than this,
    // and waits for the file to catch up instead of taking the whole answer into memory.
    if (file) reply->setReadBufferSize(kDownloadBufferBytes);
    qint64 received = 0;
    bool writeFailed = false;
    if (file) {
        // The handler refers to locals of this coroutine, while the reply lives on until the event
        // loop deletes it. Both ways out after the wait therefore disconnect the reply first.
        QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(),
                         [r = reply.data(), f = file.get(), &received, &writeFailed]() {
                             const QByteArray chunk = r->readAll();
                             received += chunk.size();
                             if (f->write(chunk) != chunk.size()) writeFailed = true;
                         });
    }
    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout);
    DriveAnswer answer;
    if (!finished) {
        // Disconnecting comes before abort, which emits signals of its own.
        reply->disconnect();
        reply->abort();
        answer.timedOut = true;
        answer.failure = QStringLiteral("no answer in time");
        co_return answer;
    }
    // From here the remaining bytes are read by hand, and no handler may take them in between.
    reply->disconnect();
    for (const auto& [name, value] : reply->rawHeaderPairs()) answer.headers.insert(name.toLower(), value);
    // Bytes may still wait in the reply after the last readyRead; they count towards the length
    // check below.
    const QByteArray rest = reply->readAll();
    received += rest.size();
    if (file) {
        if (file->write(rest) != rest.size()) writeFailed = true;
        // A full disk may show only when buffered bytes are really written, so the flush counts as
        // part of the write.
        if (!file->flush()) writeFailed = true;
        file->close();
    } else {
        answer.body = rest;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt also reports a 404 or 500 as an error, but with a code from ContentAccessDenied upwards.
    // Codes below that are network and proxy failures, where a status already received does not
    // mean a complete answer.
    const bool transport = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!status.isValid() || transport) {
        answer.failure = QStringLiteral("connection failed (") + QString::number(int(error)) +
                         QStringLiteral(")");
        answer.body.clear();
        answer.headers.clear();
        co_return answer;
    }
    // A body shorter than announced is no answer: with a Content-Length of 1000 and 600 bytes
    // received, the status stays 0.
    if (length.isValid() && received < length.toLongLong()) {
        answer.failure = QStringLiteral("answer cut short");
        answer.body.clear();
        answer.headers.clear();
        co_return answer;
    }
    if (writeFailed) {
        answer.failure = QStringLiteral("the download file cannot be written");
        co_return answer;
    }
    // Set last, so the earlier exits leave it at 0 and any other status means the answer came in
    // whole and, for a download, was written.
    answer.status = status.toInt();
    co_return answer;
}

DriveAuthorisedClient::DriveAuthorisedClient(QString companyId, DriveCredentials credentials)
    : companyId_(std::move(companyId)),
      credentials_(std::move(credentials)),
      http_(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// full type to delete it.
DriveAuthorisedClient::~DriveAuthorisedClient() = default;

// Takes effect for the whole process. An empty list means one try and no pause.
void DriveAuthorisedClient::setRetryDelaysForTests(std::vector<std::chrono::milliseconds> delays) {
    driveRetryDelays() = std::move(delays);
}

const std::vector<std::chrono::milliseconds>& DriveAuthorisedClient::retryDelays() {
    return driveRetryDelays();
}

// Retry 1 waits 2000 ms plus a random part below 2000 ms, so less than 4 s. A wait of zero skips
// the draw, and an index past the list throws from at().
std::chrono::milliseconds DriveAuthorisedClient::retryPause(std::size_t retry) {
    const std::chrono::milliseconds wait = driveRetryDelays().at(retry);
    const qint64 jitter = wait.count() > 0 ? qint64(QRandomGenerator::global()->bounded(double(wait.count()))) : 0;
    return wait + std::chrono::milliseconds(jitter);
}

void DriveAuthorisedClient::setExchangeLimitForTests(std::chrono::milliseconds limit) {
    driveExchangeLimit() = limit;
}

// Trades the refresh token for a new access token, then replaces credentials_ and stores the
// result. Any raise before that replacement leaves the old credentials in place.
QCoro::Task<void> DriveAuthorisedClient::_refresh() {
    const DriveBackupSettings& settings = DeploymentSettings::instance().driveBackup;
    const QUrl endpoint(settings.tokenEndpoint);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), settings.clientId);
    form.addQueryItem(QStringLiteral("client_secret"), settings.clientSecret);
    form.addQueryItem(QStringLiteral("refresh_token"), credentials_.refreshToken.value_or(QString()));
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    DriveRequest call;
    call.method = "POST";
    call.url = endpoint;
    call.contentType = "application/x-www-form-urlencoded";
    // In a form body a bare plus sign means a space, and QUrlQuery leaves it as it is; "a+b" must
    // go out as "a%2Bb".
    call.body = form.toString(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%2B")).toUtf8();
    const std::chrono::milliseconds limit = DesktopGoogleAuth::exchangeLimit();
    const DriveAnswer a = co_await driveExchange(*http_, std::move(call), limit);
    const QString where = QStringLiteral("refresh ") + endpointPath(endpoint);
    if (a.status == 0) throw DriveAccessError(where + QStringLiteral(": ") + a.failure);
    if (a.status != 200) {
        // Only "invalid_grant" marks the sign-in as refused for good; any other refusal keeps the
        // general kind, so a passing fault does not call for a new sign-in.
        const QString code = oauthErrorCode(a.body);
        throw DriveAccessError(where + QStringLiteral(": HTTP ") + QString::number(a.status) +
                                   (code.isEmpty() ? QString() : QStringLiteral(" ") + code),
                               code == QStringLiteral("invalid_grant")
                                   ? DriveAccessError::Kind::signInRefused
                                   : DriveAccessError::Kind::other);
    }
    const Json j = OutsideJson::parseOrDiscarded(std::string_view(a.body.constData(), std::size_t(a.body.size())),
                                                 kMaxShortAnswerBytes);
    // For a body that is not an object, end() only fills the variable; the test below looks at
    // is_object first and never reads through it.
    const auto token = j.is_object() ? j.find("access_token") : j.end();
    const auto expires = j.is_object() ? j.find("expires_in") : j.end();
    if (!j.is_object() || token == j.end() || !token->is_string() || expires == j.end() ||
        !expires->is_number_integer())
        throw DriveAccessError(where + QStringLiteral(": the answer is not a token answer"));
    // A missing type is accepted. Another type is refused because _authorised writes "Bearer" in
    // front of the token.
    const auto type = j.find("token_type");
    if (type != j.end() && (!type->is_string() || type->get<std::string>() != "Bearer"))
        throw DriveAccessError(where + QStringLiteral(": the token is not a Bearer token"));
    // Starting from a copy carries over the refresh token and the scopes, which are not read from
    // the answer.
    DriveCredentials next = credentials_;
    next.accessToken = QString::fromStdString(token->get<std::string>());
    // Twenty seconds are taken off so that the token is renewed before it really ends: an
    // expires_in of 3600 counts as 3580.
    next.expiry = DesktopGoogleAuth::now().addSecs(expires->get<qint64>() - 20);
    const auto id = j.find("id_token");
    // An answer without an identity token clears the old one instead of keeping it beside a newer
    // access token.
    next.idToken = id != j.end() && id->is_string()
                       ? std::optional<QString>(QString::fromStdString(id->get<std::string>()))
                       : std::nullopt;
    credentials_ = next;
    try {
        co_await DesktopGoogleAuth::_save(companyId_, next);
    } catch (const DriveAccessError& e) {
        // The fresh token still serves this client; the next one refreshes again.
        DesktopGoogleAuth::log(QStringLiteral("refresh not stored: ") + e.message());
    }
}

QCoro::Task<DriveAnswer> DriveAuthorisedClient::_authorised(DriveRequest request) {
    // Only a read may go again unasked; every other request is repeated by its caller or not.
    if (request.method != "GET") request.sentOnce = true;
    // The token is read at each sending, so a repeat after _refresh carries the new one; insert
    // also replaces an Authorization header set by the caller.
    request.headers.insert("Authorization", "Bearer " + credentials_.accessToken.toUtf8());
    co_return co_await driveExchange(*http_, std::move(request), driveExchangeLimit());
}

QCoro::Task<DriveAnswer> DriveAuthorisedClient::send(DriveRequest request) {
    if (credentials_.expiry <= DesktopGoogleAuth::now()) co_await _refresh();
    bool refreshedForRefusal = false;
    bool unclear = false;
    std::size_t tries = 0;
    while (true) {
        DriveAnswer a = co_await _authorised(request);
        // Tells the caller about earlier tries, not this one: after a 503, the next answer has
        // repeated set, because the 503 may have hidden a request that was carried out.
        a.repeated = unclear;
        ++tries;
        // Refreshes without a pause, but the refused try still counts: a busy answer right after
        // it waits 2 s, not 1 s. A second 401 is not busy and goes back to the caller.
        if (a.status == 401 && !refreshedForRefusal) {
            refreshedForRefusal = true;
            co_await _refresh();
            continue;
        }
        // With five waits, tries one to five may pause and the sixth falls through, so the index
        // tries - 1 stays within the list as retryPause requires.
        if (driveAnswerBusy(a) && tries < driveRetryDelays().size() + 1) {
            // A 429 or a rate-limit 403 was turned away before being carried out, so it does not
            // make the outcome unclear.
            unclear = unclear || a.status == 0 || a.status >= 500;
            const std::chrono::milliseconds pause = retryPause(tries - 1);
            co_await QCoro::sleepFor(pause);
            continue;
        }
        // Only a missing answer raises. A 503 on the last try is returned like any other, so
        // callers must check the status.
        if (a.status == 0)
            throw DriveAccessError(QString::fromLatin1(request.method) + QStringLiteral(" ") +
                                   endpointPath(request.url) + QStringLiteral(": ") + a.failure);
        co_return a;
    }
}

QCoro::Task<DriveAnswer> DriveAuthorisedClient::sendOnce(DriveRequest request) {
    if (credentials_.expiry <= DesktopGoogleAuth::now()) co_await _refresh();
    // Sends a copy, as the request is needed again after a 401.
    DriveAnswer a = co_await _authorised(request);
    if (a.status != 401) co_return a;
    co_await _refresh();
    co_return co_await _authorised(std::move(request));
}

}  // namespace orvanta

/*
 * Posts one JSON object to a cloud function over HTTP and hands back the function's result object,
 * or throws CloudFunctionError. A call runs from callPublicFunction through _callFunction into
 * _callFunctionOverHttp, which builds the checked address, asks the sign-in channel for a token,
 * sends the request, waits up to timeout_ and sorts the answer. The base address is read from the
 * preference store at each call, not kept in the client. One shared client lives behind
 * instance().
 */
#include "cloud_function_client.h"

#include <qcoro/qcoronetworkreply.h>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "platform/message_channel.h"
#include "services/cloud/functions/cloud_function_error.h"
#include "services/prefs/preference_store.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {
// The function-local static is made at first use; returning the pointer by reference lets
// instance() fill it and resetForTests() empty it.
std::unique_ptr<CloudFunctionClient>& slot() {
    static std::unique_ptr<CloudFunctionClient> client;
    return client;
}

const QString kTimeoutMessage =
    QStringLiteral("Server se jawab nahi aaya. Internet check karke dobara try karein.");
const QString kUnreachableMessage =
    QStringLiteral("Server tak nahi pahunch paaye. Internet check karein.");

// A string is taken without its JSON quotes; other values become their JSON text, so a numeric
// status 404 gives "404".
QString textOf(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// The body as UTF-8, decoded first with the charset its content type names when that is
// another one.
std::string bodyAsUtf8(QNetworkReply& reply, const QByteArray& bytes) {
    const QByteArray type = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at >= 0) {
        // The search ran on a lower-cased copy of equal length, so its offset fits the original; 8
        // is the length of "charset=". From `text/html; charset="ISO-8859-1"; x=y` these steps
        // leave ISO-8859-1.
        QByteArray charset = type.mid(at + 8).trimmed();
        if (const qsizetype end = charset.indexOf(';'); end >= 0) charset.truncate(end);
        charset.replace('"', "");
        const QByteArray lower = charset.toLower();
        if (!charset.isEmpty() && lower != "utf-8" && lower != "utf8") {
            QStringDecoder decoder(charset.constData());
            // A charset the decoder does not know falls through to the raw bytes, and the parser
            // then decides whether they are usable.
            if (decoder.isValid()) return QString(decoder.decode(bytes)).toStdString();
        }
    }
    return bytes.toStdString();
}

// Transport failures (no connection, name resolution, TLS, reset, proxy): no usable answer.
bool isTransportFailure(QNetworkReply::NetworkError e) {
    // Both bounds are exclusive. Qt numbers connection and proxy errors below ContentAccessDenied,
    // while a 404 arrives as ContentNotFoundError above it, so its body is still read for the
    // server's own error.
    return e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied;
}
}  // namespace

CloudFunctionClient& CloudFunctionClient::instance() {
    if (!slot()) slot() = std::make_unique<CloudFunctionClient>();
    return *slot();
}

void CloudFunctionClient::resetForTests() {
    // References obtained earlier from instance() dangle after this; the next instance() call
    // builds a new client with the default time-out.
    slot().reset();
}

CloudFunctionClient::CloudFunctionClient() : http_(std::make_unique<QNetworkAccessManager>()) {}
CloudFunctionClient::~CloudFunctionClient() = default;

QUrl CloudFunctionClient::_functionUrl(const QString& name) {
    const QString base =
        PreferenceStore::instance().getString(baseUrlKey()).value_or(QString()).trimmed();
    if (base.isEmpty())
        throw CloudFunctionError(QStringLiteral("failed-precondition"),
                                 QStringLiteral("No cloud function address is set."));
    QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    // QUrl::host() gives an IPv6 address without brackets, hence "::1". The name "localhost" does
    // not match, so it is refused over http.
    const bool loopback = host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
    if (!url.isValid() || host.isEmpty() ||
        !(scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && loopback)))
        throw CloudFunctionError(
            QStringLiteral("failed-precondition"),
            QStringLiteral("The cloud function address must be an https address: ") + base);
    // A base path "/v1" and the name "appData" give "/v1/appData"; an empty path gives "/appData".
    // A query or fragment on the base is dropped.
    QString path = url.path();
    if (!path.endsWith(u'/')) path += u'/';
    url.setPath(path + name);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QCoro::Task<Json> CloudFunctionClient::callPublicFunction(Json payload) {
    co_return co_await _callFunction(QStringLiteral("appData"), std::move(payload));
}

QCoro::Task<Json> CloudFunctionClient::_callFunction(QString name, Json payload) {
    co_return co_await _callFunctionOverHttp(std::move(name), std::move(payload));
}

QCoro::Task<QString> CloudFunctionClient::_idToken() {
    const ChannelResult r =
        co_await MessageChannel(QStringLiteral("cloud_auth")).call(QStringLiteral("signInToken"));
    // A failed call and a value that is not a string both end as an empty token, and the request
    // then goes out without an Authorization header.
    if (r.ok && r.value.is_string()) co_return QString::fromStdString(r.value.get<std::string>());
    co_return QString();
}

QCoro::Task<Json> CloudFunctionClient::_callFunctionOverHttp(QString name, Json payload) {
    // The address is checked first, so a bad one throws before a token is asked for or anything is
    // sent.
    QNetworkRequest request(_functionUrl(name));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QString token = co_await _idToken();
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    Json body = Json::object();
    body["data"] = std::move(payload);
    // The reply is freed through deleteLater because this coroutine may be resumed from within one
    // of the reply's own signals, where deleting it directly would break Qt.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        http_->post(request, QByteArray::fromStdString(body.dump())));

    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout_);
    if (!finished) {
        reply->abort();
        throw CloudFunctionError(QStringLiteral("deadline-exceeded"), kTimeoutMessage);
    }
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status attribute no HTTP answer arrived. The error is checked as well, since a
    // connection can fail after the status line came in.
    if (!statusAttr.isValid() || isTransportFailure(reply->error()))
        throw CloudFunctionError(QStringLiteral("unavailable"), kUnreachableMessage);
    const int status = statusAttr.toInt();

    // Starts as discarded so that a body that is not JSON, whose exception is swallowed below,
    // skips the object branch and reaches the final throw with its HTTP status.
    Json answer(nlohmann::detail::value_t::discarded);
    try {
        answer = OutsideJson::parse(bodyAsUtf8(*reply, reply->readAll()), kMaxAnswerBytes);
    } catch (const OutsideJsonError& e) {
        // An answer too large or too deep is refused as such; one that is not JSON at all is
        // an ordinary server error below.
        if (e.kind() != OutsideJsonError::Kind::notJson)
            throw CloudFunctionError(QStringLiteral("internal"),
                                     QStringLiteral("Server error (HTTP ") +
                                         QString::number(status) + QStringLiteral("): ") +
                                         e.message());
    }
    if (!answer.is_discarded() && answer.is_object()) {
        // The error object is looked for before the status is judged, so it is reported even with
        // HTTP 200. An "error" that is not an object is ignored.
        const auto error = answer.find("error");
        if (error != answer.end() && error->is_object()) {
            const auto st = error->find("status");
            const auto msg = error->find("message");
            QString code =
                (st == error->end() || st->is_null()) ? QStringLiteral("internal") : textOf(*st);
            // Brings the server's spelling into the form of the codes made here: "NOT_FOUND"
            // becomes "not-found".
            code = code.toLower().replace(u'_', u'-');
            const QString message = (msg == error->end() || msg->is_null())
                                        ? QStringLiteral("Server error")
                                        : textOf(*msg);
            throw CloudFunctionError(code, message);
        }
        const auto result = answer.find("result");
        if (status == 200 && result != answer.end())
            co_return result->is_object() ? *result : Json::object();
    }
    throw CloudFunctionError(
        QStringLiteral("internal"),
        QStringLiteral("Server error (HTTP ") + QString::number(status) + QStringLiteral(")."));
}

}  // namespace orvanta

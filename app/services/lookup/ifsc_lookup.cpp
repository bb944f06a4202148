/*
 * Asks a configured web service for the bank, branch and city of a branch code. A look-up checks
 * the code, builds the address, waits for the reply up to the time-out, then tests the HTTP status
 * and the JSON before copying fields. Each step that fails ends it with an error text in the
 * answer. One shared client is created on first use and lives until it is reset.
 */
#include "ifsc_lookup.h"

#include <qcoro/qcoronetworkreply.h>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopedPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "services/config/deployment_settings.h"
#include "services/lookup/lookup_url.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

std::unique_ptr<IfscLookup>& ifscSlot() {
    static std::unique_ptr<IfscLookup> client;
    return client;
}

// A branch's record is well under a kilobyte.
constexpr std::size_t kMaxIfscAnswerBytes = 1 << 20;

// A missing or null field becomes empty text and a non-text value its JSON form, so the number 12
// reads "12". An odd field therefore never fails the look-up.
QString ifscField(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

IfscLookup::Answer notFound(const QString& error) {
    IfscLookup::Answer a;
    a.error = error;
    return a;
}

}  // namespace

IfscLookup& IfscLookup::instance() {
    if (!ifscSlot()) ifscSlot() = std::make_unique<IfscLookup>();
    return *ifscSlot();
}

void IfscLookup::resetForTests() {
    ifscSlot().reset();
}

IfscLookup::IfscLookup() : http_(std::make_unique<QNetworkAccessManager>()) {}
IfscLookup::~IfscLookup() = default;

// "ABCD0123456" passes; lower-case letters do not, so callers must upper-case the code first.
bool IfscLookup::isAskable(const QString& ifsc) {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{4}0[A-Z0-9]{6}$"));
    return re.match(ifsc).hasMatch();
}

std::optional<QUrl> IfscLookup::_requestUrl(const QString& ifsc) {
    if (!isAskable(ifsc)) return std::nullopt;
    return lookupUrl(DeploymentSettings::instance().ifscLookupBaseUrl, QString(), ifsc);
}

QCoro::Task<IfscLookup::Answer> IfscLookup::lookUp(QString ifsc) {
    const std::optional<QUrl> url = _requestUrl(ifsc);
    if (!url) co_return notFound(QStringLiteral("no look-up address for ") + ifsc);
    // The reply is released through deleteLater on every way out of the coroutine, including the
    // early returns.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        http_->get(QNetworkRequest(*url)));
    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout_);
    if (!finished) {
        reply->abort();
        co_return notFound(QStringLiteral("no answer within the time-out"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP response arrived, for instance when the connection failed, so the
    // network error is reported instead.
    if (!status.isValid()) co_return notFound(reply->errorString());
    if (status.toInt() != 200) co_return notFound(QStringLiteral("status ") + status.toString());
    Json answer;
    try {
        answer = OutsideJson::parse(reply->readAll().toStdString(), kMaxIfscAnswerBytes);
    } catch (const OutsideJsonError& e) {
        co_return notFound(e.message());
    }
    if (!answer.is_object()) co_return notFound(QStringLiteral("the answer is not an object"));
    Answer a;
    // Set even if all three fields turn out empty: found means an object came back.
    a.found = true;
    a.bank = ifscField(answer, "BANK");
    a.branch = ifscField(answer, "BRANCH");
    a.city = ifscField(answer, "CITY");
    co_return a;
}

}  // namespace orvanta

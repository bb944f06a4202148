/*
 * Asks a configured web service which post office belongs to a PIN code and turns the first one
 * listed into a city and state. The reply is narrowed step by step: time-out, HTTP status, JSON,
 * list, status text, office. Where it stops decides the outcome, which tells the caller whether
 * asking again makes sense. One shared client is created on first use and lives until it is reset.
 */
#include "pincode_lookup.h"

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

std::unique_ptr<PincodeLookup>& pincodeSlot() {
    static std::unique_ptr<PincodeLookup> client;
    return client;
}

// An answer for one PIN is a few kilobytes; far more is no answer of this service.
constexpr std::size_t kMaxPincodeAnswerBytes = 1 << 20;

// Gives empty text for a missing or null field and the JSON form for a value that isn't text, so
// comparing or trimming the result needs no type check.
QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

PincodeLookup::Answer failed(const QString& error) {
    return {PincodeLookup::Outcome::failed, {}, {}, error, {}, {}};
}

}  // namespace

PincodeLookup& PincodeLookup::instance() {
    if (!pincodeSlot()) pincodeSlot() = std::make_unique<PincodeLookup>();
    return *pincodeSlot();
}

void PincodeLookup::resetForTests() {
    pincodeSlot().reset();
}

PincodeLookup::PincodeLookup() : http_(std::make_unique<QNetworkAccessManager>()) {}
PincodeLookup::~PincodeLookup() = default;

// "560001" passes; "060001" and "56001" do not.
bool PincodeLookup::isAskable(const QString& pin) {
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{5}$"));
    return re.match(pin).hasMatch();
}

std::optional<QUrl> PincodeLookup::_requestUrl(const QString& pin) {
    if (!isAskable(pin)) return std::nullopt;
    return lookupUrl(DeploymentSettings::instance().pincodeLookupBaseUrl,
                     QStringLiteral("pincode/"), pin);
}

QString PincodeLookup::cityText(const QString& name, const QString& district) {
    // Avoids naming a place twice: "Mysuru" with district "Mysuru" stays "Mysuru", while "Hebbal"
    // with "Mysuru" gives "Hebbal, Mysuru". The comparison is exact, so lookUp() trims both parts
    // first.
    if (name.isEmpty()) return district;
    if (district.isEmpty() || district == name) return name;
    return name + QStringLiteral(", ") + district;
}

QCoro::Task<PincodeLookup::Answer> PincodeLookup::lookUp(QString pin) {
    const std::optional<QUrl> url = _requestUrl(pin);
    if (!url) co_return failed(QStringLiteral("no look-up address for ") + pin);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        http_->get(QNetworkRequest(*url)));
    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout_);
    if (!finished) {
        // Stops the transfer still under way; the reply object itself is freed later by the event
        // loop.
        reply->abort();
        co_return failed(QStringLiteral("no answer within the time-out"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP response, so the PIN may be tried again. Any status other than 200
    // counts as an answer that names nothing.
    if (!status.isValid()) co_return failed(reply->errorString());
    if (status.toInt() != 200) co_return Answer{Outcome::nothing, {}, {}, {}, {}, {}};
    Json answer;
    try {
        answer = OutsideJson::parse(reply->readAll().toStdString(), kMaxPincodeAnswerBytes);
    } catch (const OutsideJsonError& e) {
        co_return failed(e.message());
    }
    if (!answer.is_array()) co_return failed(QStringLiteral("the answer is not a list"));
    // Must come before front(), which may not be called on an empty list.
    if (answer.empty()) co_return Answer{Outcome::nothing, {}, {}, {}, {}, {}};
    const Json& first = answer.front();
    if (!first.is_object() || textOf(first, "Status") != QStringLiteral("Success"))
        co_return Answer{Outcome::nothing, {}, {}, {}, {}, {}};
    // A "Success" without a usable office contradicts itself, so it counts as failed rather than
    // nothing and the PIN stays open to another try.
    const auto offices = first.find("PostOffice");
    if (offices == first.end() || !offices->is_array() || offices->empty() ||
        !offices->front().is_object())
        co_return failed(QStringLiteral("the answer names no PostOffice"));
    const Json& office = offices->front();
    const QString name = textOf(office, "Name");
    const QString district = textOf(office, "District");
    // Only the city text is built from trimmed parts; state, office name and district are passed
    // on as the service wrote them.
    co_return Answer{Outcome::found,
                     cityText(name.trimmed(), district.trimmed()),
                     textOf(office, "State"),
                     {},
                     name,
                     district};
}

}  // namespace orvanta

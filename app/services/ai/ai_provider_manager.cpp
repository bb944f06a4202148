#include "services/ai/ai_provider_manager.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <map>
#include <memory>

#include <qcoro/qcoronetworkreply.h>

#include "services/ai/ai_provider_settings.h"
#include "services/config/deployment_settings.h"
#include "utils/data_error.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// An answer holds one JSON object of a few kilobytes; this is far beyond any real one.
constexpr std::size_t kMaxAiAnswerBytes = 32 * 1024 * 1024;

std::chrono::milliseconds& imageTimeout() {
    static std::chrono::milliseconds value = AiProviderManager::kImageTimeout;
    return value;
}
std::chrono::milliseconds& pdfTimeout() {
    static std::chrono::milliseconds value = AiProviderManager::kPdfTimeout;
    return value;
}

std::unique_ptr<QNetworkAccessManager>& network() {
    static std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager) manager = std::make_unique<QNetworkAccessManager>();
    return manager;
}

// An error of a request this code raised; its text form carries the "Exception: " prefix.
class AiRequestError : public DataError {
  public:
    using DataError::DataError;
};

QString textForm(const std::exception& e) {
    if (const auto* request = dynamic_cast<const AiRequestError*>(&e))
        return QStringLiteral("Exception: ") + request->message();
    return messageOf(e);
}

QString textOf(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

const Json& member(const Json& value, const char* key) {
    static const Json none;
    if (!value.is_object()) return none;
    const auto it = value.find(key);
    return it == value.end() ? none : *it;
}

const Json& first(const Json& value) {
    static const Json none;
    return value.is_array() && !value.empty() ? value.front() : none;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The base address of a provider's interface, checked: https, or plain http to this machine.
QUrl endpoint(const QString& base, const QString& name, const QString& path) {
    QUrl url(base.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
    if (!url.isValid() || host.isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback)))
        throw AiRequestError(name + QStringLiteral(" request failed: the address of the service "
                                                   "must be an https address"));
    QString basePath = url.path();
    while (basePath.endsWith(u'/')) basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

struct Exchange {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Json body;
};

// Sends one request and gives the answer body of a 200. Error texts are built from the status
// and the body only: the reply's own error text names the address, which for Gemini holds the key.
QCoro::Task<QByteArray> post(QString name, Exchange exchange, std::chrono::milliseconds timeout) {
    QNetworkRequest request(exchange.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [header, value] : exchange.headers) request.setRawHeader(header, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        network()->post(request, QByteArray::fromStdString(exchange.body.dump())));
    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout);
    if (!finished) {
        reply->abort();
        throw AiRequestError(name + QStringLiteral(" request timed out after ") +
                             QString::number(timeout.count() / 1000.0) + QStringLiteral(" s"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const char* key =
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        throw AiRequestError(name + QStringLiteral(" request failed: no answer (") +
                             QString::fromLatin1(key ? key : "network error") +
                             QStringLiteral(")"));
    }
    const QByteArray body = reply->readAll();
    if (std::size_t(body.size()) > kMaxAiAnswerBytes)
        throw AiRequestError(name + QStringLiteral(" request failed: the answer is too large"));
    if (status.toInt() != 200)
        throw AiRequestError(AiProviderManager::_statusMessage(name, status.toInt(), body));
    co_return body;
}

Json answerJson(const QString& name, const QByteArray& body) {
    try {
        return OutsideJson::parse(body, kMaxAiAnswerBytes);
    } catch (const OutsideJsonError& e) {
        throw AiRequestError(name + QStringLiteral(" answer could not be read: ") + e.message());
    }
}

QString shapeError(const QString& name) {
    return name + QStringLiteral(" answer has an unexpected shape");
}

QCoro::Task<Json> callAnthropic(QString key, QByteArray base64, QString mediaType, QString system,
                                QString user, std::chrono::milliseconds timeout) {
    const QString name = aiProviderRequestName(AiProvider::anthropic);
    Exchange x;
    x.url = endpoint(DeploymentSettings::instance().aiHosts.anthropic, name,
                     QStringLiteral("/v1/messages"));
    x.headers = {{"x-api-key", key.toUtf8()}, {"anthropic-version", "2023-06-01"}};
    Json file = Json::object();
    file["type"] = mediaType == QLatin1String("application/pdf") ? "document" : "image";
    file["source"] = Json::object();
    file["source"]["type"] = "base64";
    file["source"]["media_type"] = utf8(mediaType);
    file["source"]["data"] = base64.toStdString();
    Json text = Json::object();
    text["type"] = "text";
    text["text"] = utf8(user);
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = Json::array({file, text});
    x.body = Json::object();
    x.body["model"] = "claude-sonnet-5";
    x.body["max_tokens"] = 8000;
    x.body["system"] = utf8(system);
    x.body["messages"] = Json::array({message});
    const Json answer = answerJson(name, co_await post(name, std::move(x), timeout));
    const Json& content = member(answer, "content");
    if (!content.is_array()) throw AiRequestError(shapeError(name));
    QStringList texts;
    for (const Json& part : content) {
        if (!(member(part, "type") == Json("text"))) continue;
        const Json& t = member(part, "text");
        if (!t.is_string()) throw AiRequestError(shapeError(name));
        texts << QString::fromStdString(t.get<std::string>());
    }
    co_return AiProviderManager::_parseAnswerText(texts.join(u'\n'));
}

QCoro::Task<Json> callOpenAi(QString key, QByteArray base64, QString mediaType, QString system,
                             QString user, std::chrono::milliseconds timeout) {
    const QString name = aiProviderRequestName(AiProvider::openai);
    Exchange x;
    x.url = endpoint(DeploymentSettings::instance().aiHosts.openai, name,
                     QStringLiteral("/v1/chat/completions"));
    x.headers = {{"Authorization", "Bearer " + key.toUtf8()}};
    const std::string dataUrl = "data:" + utf8(mediaType) + ";base64," + base64.toStdString();
    Json file = Json::object();
    if (mediaType == QLatin1String("application/pdf")) {
        file["type"] = "file";
        file["file"] = Json::object();
        file["file"]["filename"] = "document.pdf";
        file["file"]["file_data"] = dataUrl;
    } else {
        file["type"] = "image_url";
        file["image_url"] = Json::object();
        file["image_url"]["url"] = dataUrl;
    }
    Json text = Json::object();
    text["type"] = "text";
    text["text"] = utf8(user);
    Json systemMessage = Json::object();
    systemMessage["role"] = "system";
    systemMessage["content"] = utf8(system);
    Json userMessage = Json::object();
    userMessage["role"] = "user";
    userMessage["content"] = Json::array({text, file});
    x.body = Json::object();
    x.body["model"] = "gpt-4o";
    x.body["max_tokens"] = 8000;
    x.body["messages"] = Json::array({systemMessage, userMessage});
    const Json answer = answerJson(name, co_await post(name, std::move(x), timeout));
    const Json& content = member(member(first(member(answer, "choices")), "message"), "content");
    if (content.is_null()) throw AiRequestError(shapeError(name));
    co_return AiProviderManager::_parseAnswerText(textOf(content));
}

QCoro::Task<Json> callGemini(QString key, QByteArray base64, QString mediaType, QString system,
                             QString user, std::chrono::milliseconds timeout) {
    const QString name = aiProviderRequestName(AiProvider::gemini);
    Exchange x;
    x.url = endpoint(DeploymentSettings::instance().aiHosts.gemini, name,
                     QStringLiteral("/v1beta/models/gemini-2.0-flash:generateContent"));
    // The only place the key travels for Gemini; every byte but the unreserved ones encoded.
    x.url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                   QUrl::StrictMode);
    Json text = Json::object();
    text["text"] = utf8(system + QStringLiteral("\n\n") + user);
    Json inlineData = Json::object();
    inlineData["inline_data"] = Json::object();
    inlineData["inline_data"]["mime_type"] = utf8(mediaType);
    inlineData["inline_data"]["data"] = base64.toStdString();
    Json content = Json::object();
    content["parts"] = Json::array({text, inlineData});
    x.body = Json::object();
    x.body["contents"] = Json::array({content});
    const Json answer = answerJson(name, co_await post(name, std::move(x), timeout));
    const Json& t = member(
        first(member(member(first(member(answer, "candidates")), "content"), "parts")), "text");
    if (t.is_null()) throw AiRequestError(shapeError(name));
    co_return AiProviderManager::_parseAnswerText(textOf(t));
}

// A provider that echoes the key in its error body must not carry it into a notice.
QString withoutKey(QString text, const QString& key) {
    if (!key.isEmpty()) text.replace(key, QStringLiteral("***"));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
    if (!encoded.isEmpty() && encoded != key) text.replace(encoded, QStringLiteral("***"));
    return text;
}

}  // namespace

QString AiProviderManager::noProviderMessage() {
    return QStringLiteral(
        "कोई AI provider configured नहीं है। कृपया Settings में कम से कम एक API "
        "key डालें।");
}

QString AiProviderManager::allFailedHeader() {
    return QStringLiteral("सभी configured AI providers fail हो गए:");
}

Json AiProviderManager::_parseAnswerText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));
    cleaned = cleaned.trimmed();
    Json value;
    try {
        value = OutsideJson::parse(cleaned.toUtf8(), kMaxAiAnswerBytes);
    } catch (const OutsideJsonError& e) {
        throw DataError(QStringLiteral("FormatException: the answer is not JSON: ") + e.message());
    }
    if (!value.is_object())
        throw DataError(QStringLiteral("FormatException: the answer is not a JSON object"));
    return value;
}

QString AiProviderManager::_statusMessage(const QString& name, int status, const QByteArray& body) {
    if (status == 502 || status == 503 || status == 504)
        return name + QStringLiteral(" का सर्वर अभी व्यस्त है (कोड ") + QString::number(status) +
               QStringLiteral(")");
    QString detail = QStringLiteral("HTTP ") + QString::number(status);
    try {
        const Json j = OutsideJson::parse(body, kMaxAiAnswerBytes);
        if (j.is_object()) {
            const Json& error = member(j, "error");
            if (error.is_object()) {
                const Json& message = member(error, "message");
                detail = message.is_null() ? QString::fromStdString(error.dump()) : textOf(message);
            } else if (error.is_null()) {
                detail = QString::fromUtf8(body);
            }
        }
    } catch (const OutsideJsonError&) {
        // not JSON: "HTTP <status>"
    }
    return name + QStringLiteral(" request failed: ") + detail;
}

QCoro::Task<Json> AiProviderManager::extractJsonFromImage(QByteArray bytes, QString mediaType,
                                                          std::vector<AiProvider> providers,
                                                          QString systemInstruction,
                                                          QString userInstruction) {
    std::vector<std::pair<AiProvider, QString>> failures;
    const auto timeout =
        mediaType == QLatin1String("application/pdf") ? pdfTimeout() : imageTimeout();
    QByteArray base64;
    for (AiProvider provider : providers) {
        QString key;
        try {
            const auto stored = co_await AiProviderSettings::getApiKey(provider);
            if (!stored) continue;
            key = *stored;
            if (base64.isEmpty()) base64 = bytes.toBase64();
            switch (provider) {
                case AiProvider::anthropic:
                    co_return co_await callAnthropic(key, base64, mediaType, systemInstruction,
                                                     userInstruction, timeout);
                case AiProvider::openai:
                    co_return co_await callOpenAi(key, base64, mediaType, systemInstruction,
                                                  userInstruction, timeout);
                case AiProvider::gemini:
                    co_return co_await callGemini(key, base64, mediaType, systemInstruction,
                                                  userInstruction, timeout);
            }
        } catch (const std::exception& e) {
            failures.emplace_back(provider, withoutKey(textForm(e), key));
        }
    }
    if (failures.empty()) throw AiExtractionException(noProviderMessage());
    QStringList lines{allFailedHeader()};
    for (const auto& [provider, text] : failures)
        lines << aiProviderFailureLabel(provider) + QStringLiteral(": ") + text;
    throw AiExtractionException(lines.join(u'\n'));
}

void AiProviderManager::setTimeoutsForTests(std::chrono::milliseconds image,
                                            std::chrono::milliseconds pdf) {
    imageTimeout() = image;
    pdfTimeout() = pdf;
}

void AiProviderManager::resetForTests() {
    imageTimeout() = kImageTimeout;
    pdfTimeout() = kPdfTimeout;
    network().reset();
}

}  // namespace orvanta

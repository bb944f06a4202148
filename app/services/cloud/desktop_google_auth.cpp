/*
 * Signs a company in to Google through the web browser and keeps the resulting tokens in the
 * secure storage channel. signIn opens a local listener, sends the browser to the authorization
 * page, waits for the redirect, trades the returned code for tokens and saves them under the
 * company's key. savedEmail and clientFor later work from that stored entry, and signOut erases
 * it. The clock, the two time limits and the last error sit in one process-wide object reached
 * through seams(). A failed signIn returns nothing, and lastError holds the reason where one was
 * recorded.
 */
#include "desktop_google_auth.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include "platform/launcher.h"
#include "platform/message_channel.h"
#include "services/cloud/drive_http.h"
#include "services/cloud/signin_listener.h"
#include "services/config/deployment_settings.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// These messages are Hindi in Latin letters and go unchanged into lastError and the log.
const QString kBrowserFailed = QStringLiteral("Browser nahi khul saka");
const QString kWrongState = QStringLiteral("Google se galat jawab (state)");
// The 3 minutes match the idle limit of 180000 ms below, so change both together. The same text is
// set when the 30-second token exchange runs out.
const QString kTimedOut = QStringLiteral("3 minute mein login poora nahi hua");
const QString kNoEmail = QStringLiteral("Google ne email nahi diya");

// `idle` limits the wait for the browser's redirect, `exchange` the token request. An empty
// `clock` means the system time.
struct AuthSeams {
    std::function<QDateTime()> clock;
    std::chrono::milliseconds idle{180000};
    std::chrono::milliseconds exchange{30000};
    QString lastError;
};

AuthSeams& seams() {
    // Created on first use and shared by every sign-in, so starting one clears the last error left
    // by another.
    static AuthSeams s;
    return s;
}

// Thrown for the two waits of a sign-in that ran out.
struct SignInTimeout {};

Json storeKeyArgs(const QString& key) {
    Json args = Json::object();
    args["key"] = key.toStdString();
    return args;
}

Json storeSaveArgs(const QString& key, const QString& value) {
    Json args = storeKeyArgs(key);
    args["value"] = value.toStdString();
    return args;
}

bool isAcceptedAddress(const QString& text) {
    return DeploymentSettings::isPortalAddress(QUrl(text, QUrl::StrictMode));
}

QByteArray formBody(const QList<std::pair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        // Encoding both sides keeps separators inside a value from splitting it: "openid email"
        // becomes openid%20email, and a "+" becomes %2B, which a form decoder would otherwise read
        // as a blank. The authorization URL uses the same encoding for its query.
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// The tokens of an authorization-code exchange, or DriveAccessError / SignInTimeout.
QCoro::Task<DriveCredentials> exchangeCode(QNetworkAccessManager& http, QString code,
                                           QString verifier, QString redirect) {
    const DriveBackupSettings& settings = DeploymentSettings::instance().driveBackup;
    const QUrl endpoint(settings.tokenEndpoint);
    DriveRequest call;
    call.method = "POST";
    call.url = endpoint;
    call.contentType = "application/x-www-form-urlencoded";
    // redirect_uri has to equal the one sent in the authorization request, and code_verifier has
    // to be the string whose hash went out as the challenge; otherwise the server refuses the
    // code.
    call.body = formBody({{QStringLiteral("client_id"), settings.clientId},
                          {QStringLiteral("client_secret"), settings.clientSecret},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("code_verifier"), verifier},
                          {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                          {QStringLiteral("redirect_uri"), redirect}});
    const std::chrono::milliseconds limit = DesktopGoogleAuth::exchangeLimit();
    const DriveAnswer a = co_await driveExchange(http, call, limit);
    const QString where = QStringLiteral("token exchange ") + endpointPath(endpoint);
    // Tested before the status, so a timeout ends as SignInTimeout whatever status the answer
    // carries.
    if (a.timedOut) throw SignInTimeout{};
    if (a.status == 0) throw DriveAccessError(where + QStringLiteral(": ") + a.failure);
    // Parsing without exceptions turns a non-JSON body into a discarded value, which is no object.
    // An error answer then reports just its HTTP status, and a 200 answer fails the Bearer check
    // below.
    const Json j = Json::parse(a.body.toStdString(), nullptr, false);
    if (a.status != 200) {
        QString code;
        // Only the short "error" member enters the message, not the body: a 400 with invalid_grant
        // ends in "HTTP 400 invalid_grant".
        if (j.is_object() && j.contains("error") && j["error"].is_string())
            code = QStringLiteral(" ") + QString::fromStdString(j["error"].get<std::string>());
        throw DriveAccessError(where + QStringLiteral(": HTTP ") + QString::number(a.status) +
                               code);
    }
    // Gives nothing both for a missing member and for one that is not a string, so the checks
    // below need not tell them apart.
    const auto text = [&j](const char* key) -> std::optional<QString> {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    // The order matters: the object test comes before any lookup, and contains("expires_in")
    // before the [] access, which on a const object requires the key to exist. A lifetime sent as
    // the string "3600" is refused, while an empty scope passes.
    if (!j.is_object() || text("token_type") != QStringLiteral("Bearer") ||
        !text("access_token") || text("access_token")->isEmpty() || !j.contains("expires_in") ||
        !j["expires_in"].is_number_integer() || !text("scope"))
        throw DriveAccessError(where + QStringLiteral(": the answer is not a Bearer token answer"));
    DriveCredentials c;
    c.accessToken = *text("access_token");
    // Taking 20 seconds off makes the token count as expired a little before the server drops it.
    // With 3600 received at 10:00:00, the expiry becomes 10:59:40.
    c.expiry = DesktopGoogleAuth::now().addSecs(j["expires_in"].get<qint64>() - 20);
    c.refreshToken = text("refresh_token");
    // An empty refresh token is stored as none, because savedEmail and clientFor test only whether
    // one is present.
    if (c.refreshToken && c.refreshToken->isEmpty()) c.refreshToken.reset();
    c.idToken = text("id_token");
    c.scopes = text("scope")->split(u' ', Qt::SkipEmptyParts);
    co_return c;
}

}  // namespace

// ---- the log ------------------------------------------------------------------------------

QString DesktopGoogleAuth::logPath() {
    const QString temp = qEnvironmentVariable("TEMP");
    return QDir(temp.isEmpty() ? QDir::tempPath() : temp)
        .filePath(QStringLiteral("orvanta_signin.log"));
}

void DesktopGoogleAuth::log(const QString& message) {
    QFile file(logPath());
    // A log that can't be opened loses the message but does not disturb the sign-in.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QString line =
        QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral("  ") + message;
    // Line breaks inside the message become blanks, so each entry stays on one line; the closing
    // break is added afterwards.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    file.write((line + QLatin1Char('\n')).toUtf8());
    file.flush();
}

// ---- seams ----------------------------------------------------------------------------------

const QString& DesktopGoogleAuth::lastError() {
    return seams().lastError;
}

void DesktopGoogleAuth::setLastError(QString reason) {
    seams().lastError = std::move(reason);
}

QDateTime DesktopGoogleAuth::now() {
    // A test clock is converted to UTC so that expiry times have the same time zone as those from
    // the system clock.
    return seams().clock ? seams().clock().toUTC() : QDateTime::currentDateTimeUtc();
}

void DesktopGoogleAuth::setClockForTests(std::function<QDateTime()> clock) {
    seams().clock = std::move(clock);
}

void DesktopGoogleAuth::setLimitsForTests(std::chrono::milliseconds idle,
                                          std::chrono::milliseconds exchange) {
    // signIn reads the idle limit when it creates its listener, so a change affects the next
    // sign-in and not one already waiting. The exchange limit is read later, when the token
    // request starts.
    seams().idle = idle;
    seams().exchange = exchange;
}

std::chrono::milliseconds DesktopGoogleAuth::exchangeLimit() {
    return seams().exchange;
}

void DesktopGoogleAuth::resetForTests() {
    seams() = AuthSeams{};
}

// ---- small parts ----------------------------------------------------------------------------

QString DesktopGoogleAuth::_key(const QString& companyId) {
    return QStringLiteral("gdrive_cred_") + companyId;
}

QString DesktopGoogleAuth::_randomUrlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator* source = QRandomGenerator::system();
    // bounded(256) yields 0 to 255, so each uninitialised byte gets overwritten. Encoded without
    // padding, 16 bytes give 22 characters and 48 give 64, which lies within the 43 to 128 allowed
    // for a code verifier.
    for (int i = 0; i < bytes; ++i) raw[i] = char(source->bounded(256));
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString DesktopGoogleAuth::_codeChallenge(const QString& verifier) {
    // The raw 32-byte hash is encoded, not its hex form, giving 43 characters. This is the S256
    // method named in the authorization URL, and the server repeats it on the verifier to compare.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray DesktopGoogleAuth::_resultPage(bool success) {
    const QByteArray heading = success ? "Sign-in successful" : "Sign-in failed";
    const QByteArray text = success ? "You can close this tab and return to Orvanta."
                                    : "Please close this tab and try again in Orvanta.";
    // Built from fixed texts alone; nothing out of the redirect's query is repeated in the page.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvanta</title></head>"
           "<body style=\"font-family: sans-serif; text-align: center;\"><h2>" +
           heading + "</h2><p>" + text + "</p></body></html>";
}

QString DesktopGoogleAuth::_authorizationUrl(const QString& redirect, const QString& state,
                                             const QString& challenge) {
    const DriveBackupSettings& settings = DeploymentSettings::instance().driveBackup;
    QString url = settings.authEndpoint;
    // A configured endpoint may already carry a query, in which case the parameters are appended
    // to it.
    url += url.contains(u'?') ? u'&' : u'?';
    // The "openid email" scopes bring the ID token from which signIn takes the address. Offline
    // access asks for a refresh token, and the consent prompt makes Google issue one again on a
    // repeated sign-in; without it savedEmail and clientFor treat the company as not signed in.
    url += QString::fromLatin1(formBody(
        {{QStringLiteral("client_id"), settings.clientId},
         {QStringLiteral("redirect_uri"), redirect},
         {QStringLiteral("response_type"), QStringLiteral("code")},
         {QStringLiteral("scope"),
          QStringLiteral("https://www.googleapis.com/auth/drive.appdata openid email")},
         {QStringLiteral("state"), state},
         {QStringLiteral("code_challenge"), challenge},
         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
         {QStringLiteral("access_type"), QStringLiteral("offline")},
         {QStringLiteral("prompt"), QStringLiteral("select_account consent")}}));
    return url;
}

std::optional<QString> DesktopGoogleAuth::_emailFromIdToken(const std::optional<QString>& idToken) {
    if (!idToken) return std::nullopt;
    // An ID token consists of parts joined by dots, and the second holds the claims as unpadded
    // base64url JSON. Any failure on the way, from a missing part to an empty email, gives nothing
    // instead of throwing.
    const QStringList parts = idToken->split(u'.');
    if (parts.size() < 2) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const Json claims = Json::parse(decoded.decoded.toStdString(), nullptr, false);
    if (!claims.is_object()) return std::nullopt;
    const auto email = claims.find("email");
    if (email == claims.end() || !email->is_string() || email->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(email->get<std::string>());
}

// ---- the store ------------------------------------------------------------------------------

QCoro::Task<std::optional<DriveCredentials>> DesktopGoogleAuth::_load(QString companyId) {
    const MessageChannel store(QStringLiteral("secure_storage"));
    const Json args = storeKeyArgs(_key(companyId));
    const ChannelResult r = co_await store.call(QStringLiteral("fetch"), args);
    // A store error looks the same as no saved entry, so callers see the company as not signed in.
    if (!r.ok || !r.value.is_string()) co_return std::nullopt;
    co_return DriveCredentials::fromText(QString::fromStdString(r.value.get<std::string>()));
}

QCoro::Task<void> DesktopGoogleAuth::_save(QString companyId, DriveCredentials credentials) {
    const MessageChannel store(QStringLiteral("secure_storage"));
    const Json args = storeSaveArgs(_key(companyId), credentials.toText());
    const ChannelResult r = co_await store.call(QStringLiteral("save"), args);
    // Only the store's error code: its message could repeat what it was handed.
    if (!r.ok)
        throw DriveAccessError(QStringLiteral("The credential store could not keep the sign-in (") +
                               r.errorCode + QStringLiteral(")"));
}

QCoro::Task<bool> DesktopGoogleAuth::signOut(QString companyId) {
    const MessageChannel store(QStringLiteral("secure_storage"));
    const Json args = storeKeyArgs(_key(companyId));
    const ChannelResult r = co_await store.call(QStringLiteral("erase"), args);
    // Unlike _save, a failure is logged and returned as false instead of thrown.
    if (!r.ok) log(QStringLiteral("signOut failed (") + r.errorCode + QStringLiteral(")"));
    co_return r.ok;
}

QCoro::Task<std::optional<QString>> DesktopGoogleAuth::savedEmail(QString companyId) {
    const std::optional<DriveCredentials> c = co_await _load(companyId);
    if (!c || !c->refreshToken) co_return std::nullopt;
    co_return _emailFromIdToken(c->idToken);
}

QCoro::Task<std::shared_ptr<DriveAuthorisedClient>> DesktopGoogleAuth::clientFor(
    QString companyId) {
    std::optional<DriveCredentials> c = co_await _load(companyId);
    // A null client means not signed in, whereas a stored token of the wrong type throws.
    if (!c || !c->refreshToken) co_return std::shared_ptr<DriveAuthorisedClient>();
    if (c->tokenType != QStringLiteral("Bearer"))
        throw DriveAccessError(QStringLiteral("The stored token is not a Bearer token"));
    co_return std::make_shared<DriveAuthorisedClient>(companyId, std::move(*c));
}

// ---- the sign-in ----------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> DesktopGoogleAuth::signIn(QString companyId) {
    // Clears the reason of an earlier attempt, so it can't be mistaken for the result of this one.
    setLastError(QString());
    log(QStringLiteral("signIn start, company=") + companyId);
    QNetworkAccessManager http;
    // Declared outside the try block so that the close() after the handlers can reach it.
    SignInListener listener(seams().idle);
    try {
        const DriveBackupSettings& settings = DeploymentSettings::instance().driveBackup;
        // Checked before the listener opens or the browser starts, so an incomplete setup fails
        // without side effects.
        if (settings.clientId.isEmpty() || !isAcceptedAddress(settings.authEndpoint) ||
            !isAcceptedAddress(settings.tokenEndpoint))
            throw DriveAccessError(QStringLiteral("The drive sign-in is not set up in this copy"));
        if (!listener.open())
            throw DriveAccessError(QStringLiteral("The sign-in listener could not be opened"));
        // The port is read after open() has succeeded. The string is kept because the token
        // exchange must send it again.
        const QString redirect = QStringLiteral("http://127.0.0.1:") + QString::number(listener.port());
        log(QStringLiteral("listening ") + redirect);
        // The state ties the redirect to this attempt. The verifier stays here until the exchange,
        // and only its hash travels through the browser.
        const QString state = _randomUrlSafe(16);
        const QString verifier = _randomUrlSafe(48);
        const QString address = _authorizationUrl(redirect, state, _codeChallenge(verifier));

        bool opened = false;
        try {
            const QUrl target(address, QUrl::StrictMode);
            // A DataError from the launcher and a plain false are handled alike, as a browser that
            // did not open.
            opened = co_await Launcher::openWebAddress(target);
        } catch (const DataError&) {
            opened = false;
        }
        if (!opened) {
            listener.close();
            setLastError(kBrowserFailed);
            log(QStringLiteral("ERROR ") + kBrowserFailed);
            co_return std::nullopt;
        }

        // The listener may have finished while the browser launch was awaited. Its signal would
        // then be past, and waiting for it would never resume, so the outcome is tested first.
        if (listener.outcome() == SignInListener::Outcome::waiting)
            co_await qCoro(&listener, &SignInListener::ended);
        if (listener.outcome() == SignInListener::Outcome::timedOut) throw SignInTimeout{};
        if (listener.outcome() != SignInListener::Outcome::taken) {
            // This end records no reason: lastError stays empty, which sets it apart from the
            // other failures.
            log(QStringLiteral("listener ended without an answer"));
            co_return std::nullopt;
        }
        const QUrlQuery query = listener.query();
        // An "error" counts only with this sign-in's state; anything else is a wrong state.
        const bool stateMatches =
            query.hasQueryItem(QStringLiteral("state")) &&
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
        const bool success = stateMatches && query.hasQueryItem(QStringLiteral("code"));
        // The browser gets its page before the token exchange, so success here means only that the
        // state matched and a code came. Later failures are reported through lastError.
        listener.answerTaken(200, "text/html; charset=UTF-8", _resultPage(success));
        if (!success) {
            const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
            // With the right state, a refusal such as access_denied becomes the last error as
            // received. A wrong state, or a right one with neither code nor error, gives
            // kWrongState.
            setLastError(stateMatches && !error.isEmpty() ? error : kWrongState);
            log(QStringLiteral("no code: ") + lastError());
            co_return std::nullopt;
        }
        log(QStringLiteral("code received, exchanging"));
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const DriveCredentials c = co_await exchangeCode(http, code, verifier, redirect);
        // Logs whether the tokens came and which scopes were granted, not the token values.
        log(QStringLiteral("token ok: idToken=") +
            (c.idToken ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(" refresh=") +
            (c.refreshToken ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(" scopes=[") + c.scopes.join(QStringLiteral(", ")) + QStringLiteral("]"));
        const std::optional<QString> email = _emailFromIdToken(c.idToken);
        // Checked before saving, so a sign-in without an email leaves the stored entry as it was.
        if (!email) {
            setLastError(kNoEmail);
            log(QStringLiteral("ERROR ") + kNoEmail);
            co_return std::nullopt;
        }
        log(QStringLiteral("email=") + *email + QStringLiteral(", saving"));
        // _save throws when the store refuses, so the email is returned only after the tokens have
        // been kept.
        co_await _save(companyId, c);
        log(QStringLiteral("saved"));
        co_return email;
    } catch (const SignInTimeout&) {
        // SignInTimeout has no base class, so the std::exception handler below would not catch it.
        setLastError(kTimedOut);
        log(QStringLiteral("timeout"));
    } catch (const DriveAccessError& e) {
        setLastError(e.message());
        log(QStringLiteral("ERROR ") + e.message());
    } catch (const std::exception& e) {
        setLastError(QString::fromUtf8(e.what()));
        log(QStringLiteral("ERROR ") + lastError());
    }
    // The caught failures meet here. Some are thrown before or during open(), so close() has to
    // cope with a listener that never opened.
    listener.close();
    co_return std::nullopt;
}

}  // namespace orvanta

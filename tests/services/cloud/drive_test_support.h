#pragma once
// The peers of the drive backup on 127.0.0.1: a credential store and a launcher faked on their
// channels, a browser that follows the sign-in address to the loopback listener, and one fake
// server that is both the token endpoint ("/token") and the drive ("/drive/v3/files").
#include <QtCore/QDateTime>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_http.h"
#include "services/config/deployment_settings.h"

namespace orvanta::test {

inline QDateTime fixedNow() {
    return QDateTime(QDate(2026, 4, 1), QTime(10, 0, 0), Qt::UTC);
}

// An unsigned ID token carrying `claims`.
inline QString idTokenWith(const Json& claims) {
    return QStringLiteral("eyJhbGciOiJub25lIn0.") +
           QString::fromLatin1(QByteArray::fromStdString(claims.dump())
                                   .toBase64(QByteArray::Base64UrlEncoding |
                                             QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

inline QString idTokenFor(const QString& email) {
    Json claims = Json::object();
    claims["email"] = email.toStdString();
    claims["sub"] = "1234";
    return idTokenWith(claims);
}

class DrivePeers {
  public:
    DrivePeers() {
        env_.set("TEMP", temp_.path().toUtf8());
        DeploymentSettings settings;
        settings.driveBackup.clientId = QStringLiteral("client-123.apps");
        settings.driveBackup.clientSecret = QStringLiteral("client-secret-XYZ");
        settings.driveBackup.authEndpoint = server.baseUrl() + QStringLiteral("/o/oauth2/v2/auth");
        settings.driveBackup.tokenEndpoint = server.baseUrl() + QStringLiteral("/token");
        settings.driveBackup.driveBase = server.baseUrl();
        DeploymentSettings::setForTests(settings);
        DesktopGoogleAuth::resetForTests();
        DesktopGoogleAuth::setClockForTests([] { return fixedNow(); });
        DriveAuthorisedClient::setRetryDelaysForTests(
            {std::chrono::milliseconds(10), std::chrono::milliseconds(20)});
        channels.fake("secure_storage", [this](const std::string& method, const Json& args) {
            const std::string key = args.value("key", std::string());
            if (method == "save") {
                store[key] = args.value("value", std::string());
                return Json(true);
            }
            if (method == "erase") {
                store.erase(key);
                return Json(true);
            }
            const auto it = store.find(key);
            return it == store.end() ? Json(nullptr) : Json(it->second);
        });
        channels.fake("launcher", [this](const std::string&, const Json& args) {
            opened = QUrl(QString::fromStdString(args.value("url", std::string())));
            if (!browserOpens) return Json(false);
            QTimer::singleShot(0, [this] {
                if (browser) browser(opened);
            });
            return Json(true);
        });
    }
    ~DrivePeers() {
        DeploymentSettings::resetForTests();
        DesktopGoogleAuth::resetForTests();
        DriveAuthorisedClient::setRetryDelaysForTests(
            {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)});
    }

    // Sends the browser to the listener with `query` (after `delayMs`); its answer lands in
    // pageStatus and page.
    void visit(const QUrl& signInUrl, const QString& pathAndQuery, int delayMs = 0) {
        const QUrl redirect(QUrlQuery(signInUrl).queryItemValue(QStringLiteral("redirect_uri"),
                                                                QUrl::FullyDecoded));
        const QUrl target(redirect.toString() + pathAndQuery);
        QTimer::singleShot(delayMs, [this, target] {
            QNetworkReply* reply = browserHttp_.get(QNetworkRequest(target));
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                pageStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                page = reply->readAll();
                reply->deleteLater();
            });
        });
    }
    static QString stateOf(const QUrl& signInUrl) {
        return QUrlQuery(signInUrl).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    }
    // A browser that signs in: back with the code and the right state.
    void signsIn(const QString& code = QStringLiteral("4/code-abc")) {
        browser = [this, code](const QUrl& url) {
            visit(url, QStringLiteral("/?state=") + stateOf(url) + QStringLiteral("&code=") + code +
                           QStringLiteral("&scope=email"));
        };
    }
    // A good token answer for `email`.
    static QByteArray tokenAnswer(const QString& email, const char* access = "ya29.access-1",
                                  const char* refresh = "1//refresh-1") {
        Json j = Json::object();
        j["access_token"] = access;
        j["expires_in"] = 3599;
        j["refresh_token"] = refresh;
        j["scope"] = "https://www.googleapis.com/auth/drive.appdata openid email";
        j["token_type"] = "Bearer";
        j["id_token"] = idTokenFor(email).toStdString();
        return QByteArray::fromStdString(j.dump());
    }
    // Stores a usable sign-in for the company directly.
    void storeSignIn(const QString& companyId, const QString& email, QDateTime expiry = fixedNow().addSecs(3000),
                     bool withRefresh = true) {
        DriveCredentials c;
        c.accessToken = QStringLiteral("ya29.stored");
        c.expiry = expiry;
        if (withRefresh) c.refreshToken = QStringLiteral("1//stored-refresh");
        c.idToken = idTokenFor(email);
        c.scopes = {QStringLiteral("https://www.googleapis.com/auth/drive.appdata"),
                    QStringLiteral("openid"), QStringLiteral("email")};
        store[DesktopGoogleAuth::_key(companyId).toStdString()] = c.toText().toStdString();
    }
    Json storedJson(const QString& companyId) const {
        const auto it = store.find(DesktopGoogleAuth::_key(companyId).toStdString());
        return it == store.end() ? Json() : Json::parse(it->second);
    }
    QByteArray logText() const {
        QFile f(DesktopGoogleAuth::logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    FakeHttpServer server;
    FakeChannels channels;
    std::map<std::string, std::string> store;
    bool browserOpens = true;
    std::function<void(const QUrl&)> browser;
    QUrl opened;
    int pageStatus = 0;
    QByteArray page;

  private:
    QTemporaryDir temp_;
    ScopedEnv env_;
    QNetworkAccessManager browserHttp_;
};

}  // namespace orvanta::test

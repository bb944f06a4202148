// The secure-storage plug-in against a real credential store (tests/plugins/with-keyring starts
// gnome-keyring on a private session bus), and with no store to reach.
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "orvanta/messenger.h"
#include "services/eservices/e_service_credential_repository.h"
#include "plugin_fixture.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/config/deployment_settings.h"

using namespace orvanta;

namespace {

// The regular files under `folder` that hold `secret`, as UTF-8 or as UTF-16.
QStringList filesHolding(const QString& folder, const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    // utf16() gives the string's 16-bit units in memory order, hence two bytes for each. A secret
    // from freshSecret() has 39 characters: 39 bytes in the UTF-8 pattern, 78 in this one.
    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    QStringList found;
    // QDir::Hidden also lets the walk enter dot folders. The keyring lies under .local, so without
    // the flag the search would miss the very place the store writes to.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that will not open is passed over, so an empty result speaks for the files that
        // could be read.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = f.readAll();
        // The whole content is searched as raw bytes, so a secret in the middle of a binary file
        // is found too. A file is listed once even if both forms occur in it.
        if (data.contains(utf8) || data.contains(utf16)) found << f.fileName();
    }
    return found;
}

// A new UUID for each call means a hit in filesHolding cannot stem from an earlier run. Hex
// digits, hyphens and the prefix need no escaping, so the text can be pasted into JSON as it is.
QString freshSecret() {
    return QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

using SecureStoragePluginTest = test::PluginFixture;

TEST_F(SecureStoragePluginTest, WritesReadsAndDeletesInTheCredentialStoreNeverInClear) {
    const QString folder = qEnvironmentVariable("ORVANTA_TEST_KEYRING_DIR");
    // Without the folder the file checks further down would have nothing to prove, so the test
    // stops here.
    ASSERT_FALSE(folder.isEmpty()) << "run through tests/plugins/with-keyring";
    const QString secret = freshSecret();
    // Two keys are in play so that erasing the first can be shown to leave the second alone.
    const std::string key = "eservice_OVCOMP001_gst";
    const std::string other = "gdrive_cred_OVCOMP001";

    // A key that was not saved is no error: hasKey answers false and fetch answers null. This
    // needs a keyring without the entry, which is why the test erases what it saved.
    EXPECT_EQ(call("secure_storage", "hasKey", {{"key", key}}).value, false);
    EXPECT_TRUE(call("secure_storage", "fetch", {{"key", key}}).value.is_null());

    ChannelResult w = call("secure_storage", "save", {{"key", key}, {"value", "first"}});
    ASSERT_TRUE(w.ok) << w.errorCode.toStdString() << ": " << w.errorMessage.toStdString();
    // The second save under the same key must replace the value. If it were ignored, the fetch
    // below would still give "first".
    w = call("secure_storage", "save", {{"key", key}, {"value", secret.toStdString()}});
    ASSERT_TRUE(w.ok) << w.errorMessage.toStdString();
    // The value is itself JSON text and must come back as the same string, not as a parsed object.
    ASSERT_TRUE(call("secure_storage", "save", {{"key", other}, {"value", "{\"t\":1}"}}).ok);

    EXPECT_EQ(call("secure_storage", "fetch", {{"key", key}}).value, secret.toStdString());
    EXPECT_EQ(call("secure_storage", "fetch", {{"key", other}}).value, "{\"t\":1}");
    EXPECT_EQ(call("secure_storage", "hasKey", {{"key", key}}).value, true);

    // The store keeps it on disk, encrypted: the secret is in no file of this run's home, data,
    // configuration, cache or run-time folders.
    EXPECT_TRUE(
        QFile::exists(folder + QStringLiteral("/home/.local/share/keyrings/login.keyring")));
    // The empty list carries weight because the keyring file was just seen under the same folder:
    // the store did write there.
    EXPECT_EQ(filesHolding(folder, secret), QStringList());

    for (int i = 0; i < 2; ++i) {  // deleting what is gone is no error
        const ChannelResult d = call("secure_storage", "erase", {{"key", key}});
        ASSERT_TRUE(d.ok) << d.errorMessage.toStdString();
    }
    EXPECT_EQ(call("secure_storage", "hasKey", {{"key", key}}).value, false);
    EXPECT_TRUE(call("secure_storage", "fetch", {{"key", key}}).value.is_null());
    EXPECT_EQ(call("secure_storage", "fetch", {{"key", other}}).value, "{\"t\":1}");
    EXPECT_TRUE(call("secure_storage", "erase", {{"key", other}}).ok);
}

TEST_F(SecureStoragePluginTest, RefusesCallsWithoutAKeyOrValue) {
    // The key is missing, empty, or a number instead of a string; the three must be refused alike.
    const Json cases[] = {Json::object(), {{"key", ""}}, {{"key", 7}}};
    for (const auto& args : cases) {
        EXPECT_EQ(call("secure_storage", "fetch", args).errorCode, QStringLiteral("bad-arguments"))
            << args.dump();
    }
    // The key is valid here, so the missing value alone causes the refusal.
    EXPECT_EQ(call("secure_storage", "save", {{"key", "k"}}).errorCode,
              QStringLiteral("bad-arguments"));
}

// A drive sign-in through the real store: its tokens are in the store and in no file (the
// sign-in log included); the browser is played by a request to the loopback listener.
TEST_F(SecureStoragePluginTest, ADriveSignInKeepsItsTokensInTheStoreOnly) {
    const QString folder = qEnvironmentVariable("ORVANTA_TEST_KEYRING_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "run through tests/plugins/with-keyring";
    test::ScopedEnv env;
    // TEMP points into the folder searched at the end, so temporary files written there during the
    // sign-in are covered by filesHolding.
    env.set("TEMP", folder.toUtf8());
    const QString access = freshSecret();
    const QString refresh = freshSecret();
    test::FakeHttpServer tokens;
    // The address expected from signIn travels in these claims. They become the middle part of an
    // id_token of the form header.claims.signature, in unpadded base64url; "h" and "s" merely fill
    // the outer parts.
    const QByteArray claims = QByteArrayLiteral(R"({"email":"owner@example.in"})");
    tokens.respondWith(
        200, QByteArrayLiteral(R"({"access_token":")") + access.toUtf8() +
                 QByteArrayLiteral(R"(","refresh_token":")") + refresh.toUtf8() +
                 QByteArrayLiteral(R"(","expires_in":3599,"token_type":"Bearer","scope":"openid email","id_token":"h.)") +
                 claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                 QByteArrayLiteral(R"(.s"})"));
    DeploymentSettings settings;
    settings.driveBackup.clientId = QStringLiteral("client-1");
    // The code is exchanged for tokens at the fake server, which answers with the two fresh
    // secrets.
    settings.driveBackup.tokenEndpoint = tokens.baseUrl() + QStringLiteral("/token");
    DeploymentSettings::setForTests(settings);
    QNetworkAccessManager browser;
    // Stands in for the system browser: it takes the sign-in address from the launcher call and,
    // instead of showing a page, sends the redirect that a user's consent would cause.
    messenger().setMethodHandler(
        "orvanta/launcher", [&browser](const std::string&, const std::string& args, engine::ReplyFn reply) {
            const QUrl url(QString::fromStdString(Json::parse(args).value("url", std::string())));
            const QUrlQuery q(url);
            // redirect_uri is percent-encoded inside the query, so it is decoded fully before use
            // ("%3A" becomes ":"). The state is handed back from the request, as an OAuth server
            // does, so the listener can match the answer to its request.
            const QUrl back(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) +
                            QStringLiteral("/?code=c&state=") + q.queryItemValue(QStringLiteral("state")));
            // The zero timer puts the request off until control is back in the event loop, so the
            // launcher call is answered before the redirect arrives.
            QTimer::singleShot(0, &browser, [&browser, back] {
                QNetworkReply* r = browser.get(QNetworkRequest(back));
                QObject::connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
            });
            reply(engine::ChannelReply::success("true"));
        });
    // waitFor runs an event loop until the task ends, which lets the timer and the browser request
    // proceed on this same thread.
    const std::optional<QString> email = QCoro::waitFor(DesktopGoogleAuth::signIn(QStringLiteral("OVCOMP001")));
    // Reset before the first check on the result: a failing ASSERT leaves the function at once and
    // would carry the test settings into later tests.
    DeploymentSettings::resetForTests();
    ASSERT_EQ(email, std::optional<QString>(QStringLiteral("owner@example.in")))
        << DesktopGoogleAuth::lastError().toStdString();
    const ChannelResult stored = call("secure_storage", "fetch", {{"key", "gdrive_cred_OVCOMP001"}});
    ASSERT_TRUE(stored.value.is_string());
    // The refresh token is looked for inside the stored text, so the test does not depend on the
    // rest of its layout.
    EXPECT_NE(stored.value.get<std::string>().find(refresh.toStdString()), std::string::npos);
    // The log has to exist, or the searches below would say nothing about it.
    EXPECT_TRUE(QFile::exists(DesktopGoogleAuth::logPath()));
    EXPECT_EQ(filesHolding(folder, access), QStringList());
    EXPECT_EQ(filesHolding(folder, refresh), QStringList());
    EXPECT_TRUE(call("secure_storage", "erase", {{"key", "gdrive_cred_OVCOMP001"}}).ok);
}

TEST_F(SecureStoragePluginTest, APortalLoginIsKeptInTheCredentialStoreOnly) {
    const QString folder = qEnvironmentVariable("ORVANTA_TEST_KEYRING_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "run through tests/plugins/with-keyring";
    // A separate data folder, searched on its own at the end, since the keyring folder need not
    // contain it.
    test::TempDataRoot root;
    const QString secret = freshSecret();
    const EServiceCredential login(QStringLiteral("OVCOMP001"), EServiceType::traces, {}, {}, {},
                                   QStringLiteral("tan-user"), secret);
    QCoro::waitFor(EServiceCredentialRepository::save(login));
    // Reading through the plug-in, past the repository, pins down both the key (eservice_,
    // company, type) and the stored text, which is the login's JSON exactly.
    EXPECT_EQ(call("secure_storage", "fetch", {{"key", "eservice_OVCOMP001_traces"}}).value,
              login.toJson().dump());
    EXPECT_EQ(QCoro::waitFor(EServiceCredentialRepository::get(QStringLiteral("OVCOMP001"),
                                                               EServiceType::traces)),
              login);
    EXPECT_EQ(filesHolding(folder, secret), QStringList());
    EXPECT_EQ(filesHolding(root.path(), secret), QStringList());
    // Clearing goes by company, without naming the type, and must still remove the traces login
    // saved above.
    EXPECT_TRUE(QCoro::waitFor(EServiceCredentialRepository::clearAllForCompany(
        QStringLiteral("OVCOMP001"))));
    EXPECT_FALSE(QCoro::waitFor(EServiceCredentialRepository::exists(QStringLiteral("OVCOMP001"),
                                                                     EServiceType::traces)));
}

// Run with no session bus to reach.
using SecureStorageWithoutStore = test::PluginFixture;

TEST_F(SecureStorageWithoutStore, AnswersAnErrorAndWritesNothingInClear) {
    test::TempDataRoot root;
    const QString secret = freshSecret();
    // The four methods get the same arguments. "unavailable" keeps a store that cannot be reached
    // apart from a key that is absent: here hasKey must fail and not answer false.
    for (const char* method : {"save", "fetch", "hasKey", "erase"}) {
        const ChannelResult r =
            call("secure_storage", method,
                 {{"key", "ai_api_key_openai"}, {"value", secret.toStdString()}});
        EXPECT_FALSE(r.ok) << method;
        EXPECT_EQ(r.errorCode, QStringLiteral("unavailable")) << method;
    }
    // A failed save must not fall back to a file, so the value may not turn up under the data
    // folder.
    EXPECT_EQ(filesHolding(root.path(), secret), QStringList());
}

}  // namespace

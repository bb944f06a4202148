// The browser sign-in against a fake token endpoint and a simulated browser, and the
// authorised client's refresh and retries against a fake drive, all on 127.0.0.1.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtNetwork/QTcpSocket>

#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_http.h"
#include "drive_test_support.h"

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

// Gives the signed-in e-mail, or nullopt with the reason left in lastError(). waitFor runs an
// event loop meanwhile, so the simulated browser's requests can proceed while the sign-in waits.
std::optional<QString> runSignIn() {
    return QCoro::waitFor(DesktopGoogleAuth::signIn(kCompany));
}

// A form body has the syntax of a URL query, so the same parser reads it. Values that may be
// percent-encoded are then asked for fully decoded.
QUrlQuery formOf(const test::HttpRequest& r) {
    return QUrlQuery(QString::fromUtf8(r.body));
}

class DriveSignInTest : public ::testing::Test {
  protected:
    test::DrivePeers peers;
};

TEST(DriveSignInPartsTest, PkceChallengeStateAndVerifierDrawsAndTheAuthorizationAddress) {
    // The example pair of RFC 7636: the challenge is the SHA-256 of the verifier's text in
    // base64url without padding, so a stray "=" or the plain base64 alphabet would fail here.
    EXPECT_EQ(DesktopGoogleAuth::_codeChallenge(
                  QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Unpadded base64 holds 6 bits a character: 16 bytes are 128 bits and take 22 characters, 48
    // bytes are 384 bits and take exactly 64.
    for (const auto& [bytes, chars] : {std::pair{16, 22}, std::pair{48, 64}}) {
        const QString a = DesktopGoogleAuth::_randomUrlSafe(bytes);
        EXPECT_EQ(a.size(), chars);
        EXPECT_TRUE(urlSafe.match(a).hasMatch()) << a.toStdString();
        EXPECT_NE(a, DesktopGoogleAuth::_randomUrlSafe(bytes));
        // The hash has 32 bytes whatever the verifier's length, so the challenge is always 43
        // characters.
        EXPECT_EQ(DesktopGoogleAuth::_codeChallenge(a).size(), 43);
    }
    test::DrivePeers peers;
    const QUrl url(DesktopGoogleAuth::_authorizationUrl(QStringLiteral("http://127.0.0.1:5123"),
                                                        QStringLiteral("st"), QStringLiteral("ch")));
    EXPECT_EQ(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
    QStringList names;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) names << item.first;
    // Compares the whole list in its order, so an added, missing or moved parameter fails.
    EXPECT_EQ(names, QStringLiteral("client_id,redirect_uri,response_type,scope,state,code_challenge,"
                             "code_challenge_method,access_type,prompt")
                  .split(u','));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:5123"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("https://www.googleapis.com/auth/drive.appdata openid email"));
    // With consent asked again and offline access below, Google hands out a refresh token even to
    // an account that agreed before; without one no client can be made later.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("prompt"), QUrl::FullyDecoded), QStringLiteral("select_account consent"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
}

TEST_F(DriveSignInTest, AGoodSignInStoresTheFourKeysAndLogsNoSecret) {
    // The answer is set before the browser is, as the exchange follows as soon as the code
    // arrives.
    peers.server.respondWith(200, test::DrivePeers::tokenAnswer(QStringLiteral("owner@example.in")));
    peers.signsIn();
    const std::optional<QString> email = runSignIn();
    ASSERT_EQ(email, std::optional<QString>(QStringLiteral("owner@example.in"))) << DesktopGoogleAuth::lastError().toStdString();
    EXPECT_TRUE(DesktopGoogleAuth::lastError().isEmpty());

    const QUrlQuery signIn(peers.opened);
    // The listener's port is not fixed, so the address is taken from what the browser was sent
    // rather than written into the test.
    const QString redirect = signIn.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]+$")).match(redirect).hasMatch());
    ASSERT_EQ(peers.server.requests().size(), 1u);
    const QUrlQuery form = formOf(peers.server.requests()[0]);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/code-abc"));
    // OAuth requires the exchange to repeat the redirect address of the authorization request,
    // port included; a different one is refused.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), redirect);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_secret")), QStringLiteral("client-secret-XYZ"));
    // The verifier sent is the one whose challenge the browser was shown.
    const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"));
    EXPECT_EQ(verifier.size(), 64);
    // Hashing the verifier from the exchange has to give the challenge from the browser's address,
    // which ties the two requests to one sign-in.
    EXPECT_EQ(DesktopGoogleAuth::_codeChallenge(verifier), signIn.queryItemValue(QStringLiteral("code_challenge")));

    const Json stored = peers.storedJson(kCompany);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored["accessToken"]["type"], "Bearer");
    EXPECT_EQ(stored["accessToken"]["data"], "ya29.access-1");
    // The test clock stands at 10:00:00Z. Adding 3599 s gives 10:59:59, and the 20 s taken off
    // make the token count as expired a little before it really is.
    EXPECT_EQ(stored["accessToken"]["expiry"], "2026-04-01T10:59:39Z");  // + 3599 s - 20 s
    EXPECT_EQ(stored["refreshToken"], "1//refresh-1");
    EXPECT_EQ(stored["scopes"].size(), 3u);
    // The browser reads the listener's page after the sign-in has its code.
    EXPECT_TRUE(QTest::qWaitFor([this] { return peers.pageStatus != 0; }, 5000));
    // A status of 0 means the browser has no answer yet, so the page is checked only after the
    // wait above.
    EXPECT_EQ(peers.pageStatus, 200);
    EXPECT_TRUE(peers.page.contains("Sign-in successful"));

    const QByteArray log = peers.logText();
    EXPECT_TRUE(log.contains("signIn start, company=OVCOMP001"));
    // The log names the parameters that came back but not their values, which is what keeps code
    // and state out of it.
    EXPECT_TRUE(log.contains("keys=[state, code, scope]"));
    EXPECT_TRUE(log.contains("email=owner@example.in, saving"));
    // The secrets of both requests and of the answer, each looked for as it was really used:
    // verifier and state are drawn anew in each sign-in, so they are read from the requests.
    for (const QString& secret : {QStringLiteral("4/code-abc"), verifier,
                                  test::DrivePeers::stateOf(peers.opened),
                                  QStringLiteral("ya29.access-1"), QStringLiteral("1//refresh-1"),
                                  QStringLiteral("client-secret-XYZ")})
        EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
}

struct FailureCase {
    const char* name;
    // Takes the address the browser was sent to, because the correct state is known only from
    // there.
    std::function<QString(const QUrl&)> redirectQuery;  // what the browser comes back with
    QByteArray tokenBody;
    // In the cases that fail before the exchange, body and status have no effect on the outcome.
    int tokenStatus;
    // The exact text of lastError(), so a case that fails for some other reason does not pass.
    const char* reason;
};

TEST_F(DriveSignInTest, EveryFailureKeepsTheOldSignInAndSaysWhy) {
    const auto good = [](const QUrl& u) -> QString { return QStringLiteral("/?code=c1&state=") + test::DrivePeers::stateOf(u); };
    // Each variant starts from a good answer and spoils one field, so the refusal can only be due
    // to that field.
    Json mac = Json::parse(test::DrivePeers::tokenAnswer(QStringLiteral("a@b.in")).toStdString());
    mac["token_type"] = "mac";
    Json noExpiry = Json::parse(test::DrivePeers::tokenAnswer(QStringLiteral("a@b.in")).toStdString());
    noExpiry.erase("expires_in");
    Json noEmail = Json::parse(test::DrivePeers::tokenAnswer(QStringLiteral("a@b.in")).toStdString());
    noEmail["id_token"] = test::idTokenWith(Json{{"sub", "1"}}).toStdString();
    // The state is checked before anything else: with a forged one, a code and an error both end
    // in the same state message, and access_denied is reported only when the state is right.
    const std::vector<FailureCase> cases = {
        {"wrong state with a code", [](const QUrl&) -> QString { return QStringLiteral("/?code=c1&state=forged"); },
         test::DrivePeers::tokenAnswer(QStringLiteral("x@y.in")), 200, "Google se galat jawab (state)"},
        {"consent denied", [](const QUrl& u) -> QString { return QStringLiteral("/?error=access_denied&state=") + test::DrivePeers::stateOf(u); },
         {}, 200, "access_denied"},
        {"an error with a wrong state", [](const QUrl&) -> QString { return QStringLiteral("/?error=access_denied&state=forged"); },
         {}, 200, "Google se galat jawab (state)"},
        {"token endpoint refuses", good, R"({"error":"invalid_grant"})", 400,
         "token exchange /token: HTTP 400 invalid_grant"},
        {"no expires_in", good, QByteArray::fromStdString(noExpiry.dump()), 200,
         "token exchange /token: the answer is not a Bearer token answer"},
        {"a mac token", good, QByteArray::fromStdString(mac.dump()), 200,
         "token exchange /token: the answer is not a Bearer token answer"},
        {"no e-mail in the ID token", good, QByteArray::fromStdString(noEmail.dump()), 200,
         "Google ne email nahi diya"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, so one that damaged the old sign-in could not hide behind the
        // next.
        peers.storeSignIn(kCompany, QStringLiteral("old@example.in"));
        const std::string before = peers.store.at(DesktopGoogleAuth::_key(kCompany).toStdString());
        peers.server.respondWith(c.tokenStatus, c.tokenBody);
        peers.page.clear();
        // Holds a reference to this round's case and is replaced in the next; the sign-in that
        // uses it ends within the round.
        peers.browser = [&](const QUrl& url) { peers.visit(url, c.redirectQuery(url)); };
        EXPECT_EQ(runSignIn(), std::nullopt);
        EXPECT_EQ(DesktopGoogleAuth::lastError(), QString::fromUtf8(c.reason));
        // The stored text is the same to the byte: a failed sign-in neither deletes nor rewrites
        // the one in use.
        EXPECT_EQ(peers.store.at(DesktopGoogleAuth::_key(kCompany).toStdString()), before);
    }
    // Checked over the log of all cases together, since c1 is the code in each one that has a
    // code.
    EXPECT_FALSE(peers.logText().contains("c1"));
}

TEST_F(DriveSignInTest, OtherRequestsGet404Or400AndTheWaitGoesOn) {
    peers.server.respondWith(200, test::DrivePeers::tokenAnswer(QStringLiteral("owner@example.in")));
    int faviconStatus = 0;
    int longStatus = 0;
    QNetworkAccessManager http;
    peers.browser = [&](const QUrl& url) {
        const QString redirect =
            QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        // The three visits are chained through finished, so the order is fixed: favicon, the
        // oversized request, then the real answer. The sign-in has to be still listening after the
        // first two.
        QNetworkReply* r = http.get(QNetworkRequest(QUrl(redirect + QStringLiteral("/favicon.ico"))));
        QObject::connect(r, &QNetworkReply::finished, r, [&, r, url, redirect] {
            faviconStatus = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Deleted later because the reply is still sending the signal that runs this code.
            r->deleteLater();
            // A request head over 8 KB, even one with a code, is refused as such.
            QNetworkReply* big = http.get(QNetworkRequest(
                QUrl(redirect + QStringLiteral("/?code=x&pad=") + QString(9000, u'a'))));
            // The 9000 padding characters alone pass 8192 bytes. The next visit starts only after
            // this refusal has arrived.
            QObject::connect(big, &QNetworkReply::finished, big, [&, big, url] {
                longStatus = big->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                big->deleteLater();
                // Only this request has a fitting head and the right state, so it is the one that
                // ends the wait.
                peers.visit(url, QStringLiteral("/?code=c2&state=") + test::DrivePeers::stateOf(url));
            });
        });
    };
    EXPECT_EQ(runSignIn(), std::optional<QString>(QStringLiteral("owner@example.in")));
    EXPECT_EQ(faviconStatus, 404);
    EXPECT_EQ(longStatus, 400);
    // The code exchanged is c2, so the x of the refused request was not taken.
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(peers.server.requests().back().body))
                  .queryItemValue(QStringLiteral("code")),
              QStringLiteral("c2"));
}

TEST(DriveSignInPartsTest, OnlyHttpsOrLoopbackAddressesAreTakenFromTheSettings) {
    // Plain http passes only for loopback, ftp not even there, and https is refused when the
    // address carries a user and password.
    const struct {
        const char* address;
        bool taken;
    } cases[] = {{"https://oauth.example.in/token", true}, {"http://127.0.0.1:8080/token", true},
                 {"http://oauth.example.in/token", false}, {"ftp://127.0.0.1/token", false},
                 {"https://user:pw@oauth.example.in/token", false}};
    for (const auto& c : cases) {
        Json json = Json::object();
        json["drive_backup"] = Json{{"token_endpoint", c.address}, {"client_secret", "s"}};
        const DeploymentSettings s = DeploymentSettings::fromJson(json);
        // Compares two answers, whether the address was taken and whether it should be, so one
        // line covers both kinds of row.
        EXPECT_EQ(s.driveBackup.tokenEndpoint == QString::fromLatin1(c.address), c.taken) << c.address;
        // A refused address does not cost the other settings: the secret is read in each case.
        EXPECT_EQ(s.driveBackup.clientSecret, QStringLiteral("s"));
    }
}

TEST_F(DriveSignInTest, AQuietListenerTimesOutAndEachRequestRestartsTheWait) {
    // The first limit is the listener's wait for the browser, the second the token exchange. The
    // long second one leaves only the wait able to run out.
    DesktopGoogleAuth::setLimitsForTests(1000ms, 30s);
    // The browser opens but nothing comes back, so the listener has to end by itself.
    peers.browser = [](const QUrl&) {};
    EXPECT_EQ(runSignIn(), std::nullopt);
    // The text is fixed: it speaks of three minutes even though the limit here is one second.
    EXPECT_EQ(DesktopGoogleAuth::lastError(), QStringLiteral("3 minute mein login poora nahi hua"));

    // Requests at 600 and 1200 ms keep it waiting past its 1000 ms; the code comes at 1800 ms.
    peers.server.respondWith(200, test::DrivePeers::tokenAnswer(QStringLiteral("owner@example.in")));
    // The gaps are 600 ms each, under the limit, while the total of 1800 ms is over it. A wait
    // counted from the start would end at 1000 ms, before the code.
    peers.browser = [this](const QUrl& url) {
        peers.visit(url, QStringLiteral("/robots.txt"), 600);
        peers.visit(url, QStringLiteral("/robots.txt"), 1200);
        peers.visit(url, QStringLiteral("/?code=c3&state=") + test::DrivePeers::stateOf(url), 1800);
    };
    EXPECT_EQ(runSignIn(), std::optional<QString>(QStringLiteral("owner@example.in")));
}

TEST_F(DriveSignInTest, ASlowExchangeTimesOut) {
    // Limits the other way round: the listener has plenty of time, so only the exchange can run
    // out.
    DesktopGoogleAuth::setLimitsForTests(3min, 200ms);
    test::HttpResponse slow;
    slow.body = test::DrivePeers::tokenAnswer(QStringLiteral("owner@example.in"));
    // Five times the exchange limit, so the answer, good in itself, comes too late to count.
    slow.delayMs = 1000;
    peers.server.setHandler([slow](const test::HttpRequest&) { return slow; });
    peers.signsIn();
    EXPECT_EQ(runSignIn(), std::nullopt);
    EXPECT_EQ(DesktopGoogleAuth::lastError(), QStringLiteral("3 minute mein login poora nahi hua"));
    // Nothing was stored before, so an empty store shows that the late answer did not write a
    // sign-in either.
    EXPECT_TRUE(peers.store.empty());
}

TEST_F(DriveSignInTest, ABrowserThatDoesNotOpenClosesTheListener) {
    // The opening is reported as failed, yet the address asked for is still recorded, and the port
    // below is taken from it.
    peers.browserOpens = false;
    EXPECT_EQ(runSignIn(), std::nullopt);
    EXPECT_EQ(DesktopGoogleAuth::lastError(), QStringLiteral("Browser nahi khul saka"));
    const QUrl redirect(QUrlQuery(peers.opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(redirect.port()));
    // A refused connection shows that the listener is gone. One left open would go on waiting for
    // an answer no browser can bring.
    EXPECT_FALSE(probe.waitForConnected(1000));
}

// ---- the authorised client ------------------------------------------------------------------

struct Sent {
    // Stays -1 when no answer came, which sets a raised error or a missing client apart from every
    // HTTP status.
    int status = -1;
    QString error;
};

// Makes a client and sends one request, turning a missing client and a raised error into text. The
// parameters are values because a coroutine copies those into its frame, while references could
// outlive what they refer to.
QCoro::Task<Sent> sendThrough(QString companyId, QUrl url) {
    Sent out;
    try {
        std::shared_ptr<DriveAuthorisedClient> client = co_await DesktopGoogleAuth::clientFor(companyId);
        // No client is an ordinary outcome of a sign-in that cannot be used, not an error that is
        // raised.
        if (!client) {
            out.error = QStringLiteral("no client");
            co_return out;
        }
        DriveRequest request;
        request.url = url;
        const DriveAnswer a = co_await client->send(request);
        // A status such as 302, 401 or 503 arrives here as an answer; only failures without a
        // usable answer go to the handler below.
        out.status = a.status;
    } catch (const DriveAccessError& e) {
        out.error = e.message();
    }
    co_return out;
}

// The drive and the token endpoint are one server here, so its log holds refreshes and drive calls
// in the order they came. Tests store a sign-in, set the answers with answer() and then call
// send().
class DriveClientTest : public ::testing::Test {
  protected:
    Sent send(const QString& path = QStringLiteral("/drive/v3/files")) {
        return QCoro::waitFor(sendThrough(kCompany, QUrl(peers.server.baseUrl() + path)));
    }
    // Answers the token endpoint with `token` and the drive with the listed statuses in turn
    // (the last one repeats).
    void answer(std::vector<int> driveStatuses, int tokenStatus = 200,
                QByteArray tokenBody = R"({"access_token":"ya29.fresh","expires_in":3599,"token_type":"Bearer"})") {
        peers.server.setHandler([this, driveStatuses, tokenStatus, tokenBody](const test::HttpRequest& r) {
            test::HttpResponse out;
            // The token endpoint is told apart by its path and does not use up one of the drive's
            // listed statuses.
            if (r.path == "/token") {
                out.status = tokenStatus;
                out.body = tokenBody;
                return out;
            }
            // Keeps the token of each drive call, so a test can see whether the old or the
            // refreshed one was used.
            authHeaders.push_back(r.headers.value("authorization"));
            // With {503, 503, 200} the calls read places 0, 1 and 2, and any further call stays at
            // 2. The list must not be empty, or size() - 1 would wrap round.
            out.status = driveStatuses[std::min(driveCalls++, driveStatuses.size() - 1)];
            out.body = "{}";
            return out;
        });
    }
    // Counts over the server's whole log, so it suits a test that sends once; the table of cases
    // below counts from a remembered place instead.
    int tokenCalls() const {
        int n = 0;
        for (const auto& r : peers.server.requests()) n += r.path == "/token";
        return n;
    }

    test::DrivePeers peers;
    std::size_t driveCalls = 0;
    std::vector<QByteArray> authHeaders;
};

TEST_F(DriveClientTest, AnExpiredTokenIsRefreshedOnceAndStoredWithItsRefreshTokenAndScopes) {
    // One second past its time by the test clock, so the refresh has to come before the drive is
    // called at all.
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"), test::fixedNow().addSecs(-1));
    answer({200});
    EXPECT_EQ(send().status, 200);
    EXPECT_EQ(tokenCalls(), 1);
    const QUrlQuery form = formOf(peers.server.requests().front());
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded), QStringLiteral("1//stored-refresh"));
    // A single header with the new token: the expired one did not reach the drive.
    EXPECT_EQ(authHeaders, std::vector<QByteArray>{"Bearer ya29.fresh"});
    const Json stored = peers.storedJson(kCompany);
    EXPECT_EQ(stored["accessToken"]["expiry"], "2026-04-01T10:59:39Z");
    // The refresh answer has neither a refresh token nor scopes, so both are carried over from the
    // old record. Writing only what the answer holds would make the next refresh impossible.
    EXPECT_EQ(stored["refreshToken"], "1//stored-refresh");
    EXPECT_EQ(stored["scopes"].size(), 3u);
    EXPECT_TRUE(stored["idToken"].is_null());  // the refresh answer had none
}

TEST_F(DriveClientTest, WithoutARefreshTokenThereIsNoClientAndNoSavedEmail) {
    // The access token is good for 3000 more seconds; the missing refresh token alone is enough to
    // have no client and no saved e-mail.
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"), test::fixedNow().addSecs(3000), false);
    EXPECT_EQ(send().error, QStringLiteral("no client"));
    EXPECT_EQ(QCoro::waitFor(DesktopGoogleAuth::savedEmail(kCompany)), std::nullopt);
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"));
    EXPECT_EQ(QCoro::waitFor(DesktopGoogleAuth::savedEmail(kCompany)),
              std::optional<QString>(QStringLiteral("owner@example.in")));
    peers.store[DesktopGoogleAuth::_key(kCompany).toStdString()] = R"({"accessToken":{"type":"Bearer","data":"x","expiry":"2026-04-01T10:00:00"},"refreshToken":"r","scopes":[]})";
    EXPECT_EQ(QCoro::waitFor(DesktopGoogleAuth::savedEmail(kCompany)), std::nullopt);  // no "Z"
}

TEST_F(DriveClientTest, RefusalsBusyAnswersAndBrokenConnections) {
    struct Case {
        const char* name;
        // The drive's answers in turn; the last repeats if the client asks more often than listed.
        std::vector<int> drive;
        int tokenStatus;
        int status;      // -1: raised
        int driveTries;
        int refreshes;
    };
    // A 401 allows one refresh and one more try, and a second 401 is handed back as it is. Busy
    // answers allow three tries in all, so the 200 in fourth place is not reached and the caller
    // gets the 503.
    const std::vector<Case> cases = {
        {"401 then a refresh and success", {401, 200}, 200, 200, 2, 1},
        {"401 twice", {401, 401}, 200, 401, 2, 1},
        {"revoked", {401}, 400, -1, 1, 1},
        {"503 three times", {503, 503, 503, 200}, 200, 503, 3, 0},
        {"503, 503, 200", {503, 503, 200}, 200, 200, 3, 0},
        {"429 then 200", {429, 200}, 200, 200, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"));
        const std::string before = peers.store.at(DesktopGoogleAuth::_key(kCompany).toStdString());
        // The handler picks its answer by this counter, so without the reset a new case would
        // start in the middle of its list.
        driveCalls = 0;
        authHeaders.clear();
        // The log runs on over all cases, so refreshes are counted from this place only.
        const std::size_t requestsBefore = peers.server.requests().size();
        answer(c.drive, c.tokenStatus, c.tokenStatus == 200
                                           ? QByteArray(R"({"access_token":"ya29.fresh","expires_in":3599,"token_type":"Bearer"})")
                                           : QByteArray(R"({"error":"invalid_grant"})"));
        const Sent s = send();
        EXPECT_EQ(s.status, c.status) << s.error.toStdString();
        EXPECT_EQ(int(driveCalls), c.driveTries);
        int refreshes = 0;
        for (std::size_t i = requestsBefore; i < peers.server.requests().size(); ++i)
            refreshes += peers.server.requests()[i].path == "/token";
        EXPECT_EQ(refreshes, c.refreshes);
        if (c.tokenStatus != 200) {
            EXPECT_TRUE(s.error.contains(QStringLiteral("invalid_grant"))) << s.error.toStdString();
            // A refused refresh raises but leaves the stored sign-in as it was.
            EXPECT_EQ(peers.store.at(DesktopGoogleAuth::_key(kCompany).toStdString()), before);
        }
    }
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"));
    // Nothing listens on this port, so there is no status at all: the failure has to come out as
    // an error and leave -1 in place.
    const Sent closed = QCoro::waitFor(sendThrough(
        kCompany, QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(test::FakeHttpServer::closedPort()))));
    EXPECT_EQ(closed.status, -1);
    EXPECT_FALSE(closed.error.isEmpty());
}

TEST_F(DriveClientTest, ARedirectElsewhereIsNotFollowedWithTheToken) {
    test::FakeHttpServer elsewhere;
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"));
    peers.server.setHandler([&elsewhere](const test::HttpRequest&) {
        test::HttpResponse out;
        out.status = 302;
        out.headers = {{"Location", elsewhere.baseUrl().toUtf8() + "/steal"}};
        return out;
    });
    // The redirect is handed back as the answer. Following it would take the authorization header
    // to another server.
    EXPECT_EQ(send().status, 302);
    // The status alone would not prove it; the other server's empty log shows that no request went
    // there.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(DriveClientTest, ABodyShortOfItsLengthFails) {
    peers.storeSignIn(kCompany, QStringLiteral("owner@example.in"));
    peers.server.setHandler([](const test::HttpRequest&) {
        test::HttpResponse out;
        // The connection ends after 100 of the 4000 bytes. A status had already arrived by then,
        // yet the result has to be an error, since a caller could not tell a shortened body from a
        // whole one.
        out.body = QByteArray(4000, 'x');
        out.cutAfter = 100;
        return out;
    });
    const Sent s = send();
    EXPECT_EQ(s.status, -1);
    EXPECT_FALSE(s.error.isEmpty());
}

}  // namespace

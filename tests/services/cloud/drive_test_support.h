/*
 * Replaces what the drive backup talks to with doubles on one loopback HTTP server, and keeps what
 * they receive in public fields that tests set beforehand and read afterwards. DrivePeers points
 * process-wide settings, clock and retry delays at its server when built and resets them when
 * destroyed, so it has to exist before the sign-in or drive code runs. FakeDrive installs itself
 * as a server's handler: token requests are answered there, and the rest pass through answer(),
 * which applies delays and lost answers, to answerNow(), which applies the other failures and then
 * serves listings, files or uploads. The free functions build the JSON that tests store in the
 * drive or send as error bodies.
 */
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

#include <QtCore/QFile>
#include <QtCore/QStringList>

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

// Expiry times in these helpers are offsets from this instant; storeSignIn's default of 3000
// seconds later, for example, is 10:50:00 UTC.
inline QDateTime fixedNow() {
    return QDateTime(QDate(2026, 4, 1), QTime(10, 0, 0), Qt::UTC);
}

// An unsigned ID token carrying `claims`.
inline QString idTokenWith(const Json& claims) {
    // JWT segments are base64url without padding, hence both flags. Only the middle segment
    // depends on the claims.
    return QStringLiteral("eyJhbGciOiJub25lIn0.") +
           QString::fromLatin1(QByteArray::fromStdString(claims.dump())
                                   .toBase64(QByteArray::Base64UrlEncoding |
                                             QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

// The subject is the same for each address, so two accounts made here differ by their email alone.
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
        // The fake browser never loads this address: visit() takes the redirect out of its query
        // and goes straight to the listener.
        settings.driveBackup.authEndpoint = server.baseUrl() + QStringLiteral("/o/oauth2/v2/auth");
        settings.driveBackup.tokenEndpoint = server.baseUrl() + QStringLiteral("/token");
        settings.driveBackup.driveBase = server.baseUrl();
        DeploymentSettings::setForTests(settings);
        DesktopGoogleAuth::resetForTests();
        DesktopGoogleAuth::setClockForTests([] { return fixedNow(); });
        // Two short delays replace the 1000 and 2000 ms that the destructor puts back, so a test
        // that runs through the retries waits tens of milliseconds instead of seconds.
        DriveAuthorisedClient::setRetryDelaysForTests(
            {std::chrono::milliseconds(10), std::chrono::milliseconds(20)});
        channels.fakeAll({"window_control", "cloud_core"});
        // Credentials live in the store map, so a test can plant or inspect them without going
        // through the channel. Erasing an absent key still answers true.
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
            // Any method other than save and erase is treated as a read, and an unknown key reads
            // as JSON null.
            const auto it = store.find(key);
            return it == store.end() ? Json(nullptr) : Json(it->second);
        });
        channels.fake("launcher", [this](const std::string&, const Json& args) {
            // Recorded before the browserOpens check, so a test can inspect the address even when
            // the launch is reported as failed.
            opened = QUrl(QString::fromStdString(args.value("url", std::string())));
            if (!browserOpens) return Json(false);
            // The visit waits for the event loop, so the launcher has answered true before the
            // browser acts. The browser function is looked up only when the timer fires; with none
            // set, the user simply never comes back.
            QTimer::singleShot(0, [this] {
                if (browser) browser(opened);
            });
            return Json(true);
        });
    }
    // These settings are static and outlive the object, so they are put back here to keep one
    // test's endpoints, clock and delays out of the next.
    ~DrivePeers() {
        DeploymentSettings::resetForTests();
        DesktopGoogleAuth::resetForTests();
        DriveAuthorisedClient::setRetryDelaysForTests(
            {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)});
    }

    // Sends the browser to the listener with `query` (after `delayMs`); its answer lands in
    // pageStatus and page.
    void visit(const QUrl& signInUrl, const QString& pathAndQuery, int delayMs = 0) {
        // The redirect is percent-encoded inside the sign-in address, so it is fully decoded
        // before it is used as an address of its own. pathAndQuery is appended as plain text and
        // has to bring its own leading slash.
        const QUrl redirect(QUrlQuery(signInUrl).queryItemValue(QStringLiteral("redirect_uri"),
                                                                QUrl::FullyDecoded));
        const QUrl target(redirect.toString() + pathAndQuery);
        QTimer::singleShot(delayMs, [this, target] {
            QNetworkReply* reply = browserHttp_.get(QNetworkRequest(target));
            // The network manager leaves finished replies to the caller, and a reply must not be
            // deleted inside its own signal, hence deleteLater. If no HTTP answer arrived, the
            // status attribute is unset and pageStatus becomes 0.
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
        // The state is read from the address of each sign-in as it happens, so the same browser
        // serves several sign-ins. State and code go into the query unencoded, so pass a code
        // without characters such as & or #.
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
        // Counted from fixedNow(), this lifetime ends at 10:59:59 UTC.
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
        // Writes to the map directly, so no save call passes through the channel. Pass an expiry
        // before fixedNow() for an expired access token, and withRefresh = false for a sign-in
        // without a refresh token.
        DriveCredentials c;
        c.accessToken = QStringLiteral("ya29.stored");
        c.expiry = expiry;
        if (withRefresh) c.refreshToken = QStringLiteral("1//stored-refresh");
        c.idToken = idTokenFor(email);
        c.scopes = {QStringLiteral("https://www.googleapis.com/auth/drive.appdata"),
                    QStringLiteral("openid"), QStringLiteral("email")};
        // Key and text both come from the production code, so the entry keeps the form that code
        // reads if either changes.
        store[DesktopGoogleAuth::_key(companyId).toStdString()] = c.toText().toStdString();
    }
    // Nothing stored gives a null value; stored text that is not JSON makes parse throw.
    Json storedJson(const QString& companyId) const {
        const auto it = store.find(DesktopGoogleAuth::_key(companyId).toStdString());
        return it == store.end() ? Json() : Json::parse(it->second);
    }
    // A log that is missing or cannot be opened looks the same as an empty one.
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
    // Members are destroyed in reverse order, so env_ goes before the directory that TEMP was
    // pointed at.
    QTemporaryDir temp_;
    ScopedEnv env_;
    QNetworkAccessManager browserHttp_;
};

struct DriveFile {
    QString id;
    QByteArray body;
    int failuresLeft = 0;  // answer 503 this many times first
    bool cut = false;      // send half the body under the full length
};

// A resumable upload the fake drive has opened.
struct FakeUploadSession {
    // held.size() is also the offset of the next byte the session expects. Only finished() sets
    // done, and it does so when it files the bytes under the name.
    QString name;
    qint64 size = 0;
    QByteArray held;  // the bytes received so far
    bool done = false;
};

// The drive: files by name, listed by query or in pages of two; new files come in resumable
// sessions (chunks with Content-Range, range queries answered 308 with Range), the manifest is
// replaced by a media update. It also plays the token endpoint ("/token") when it is the
// server's handler.
class FakeDrive {
  public:
    // The handler keeps a pointer to this object, so the drive has to live as long as the server
    // may still receive requests.
    explicit FakeDrive(test::FakeHttpServer& server) : server_(&server), base_(server.baseUrl()) {
        server.setHandler([this](const test::HttpRequest& r) {
            if (r.path == "/token") {
                // Counted before the tokenError check, so refused requests are included. This
                // branch never reaches answer(), which is what keeps the failure switches away
                // from the token endpoint.
                ++tokenRefreshes;
                test::HttpResponse out;
                if (!tokenError.isEmpty()) {
                    out.status = 400;
                    out.body = "{\"error\":\"" + tokenError +
                               "\",\"error_description\":\"Token has been expired or revoked.\"}";
                    return out;
                }
                // These tokens differ from those of storeSignIn and from tokenAnswer's defaults,
                // so a test can tell from the stored values whether a refresh took place.
                out.body = DrivePeers::tokenAnswer(tokenEmail, "ya29.refreshed", "1//refresh-2");
                return out;
            }
            return answer(r);
        });
    }
    // The drive's answer to `r` (for a handler that also plays the token endpoint).
    test::HttpResponse answerFor(const test::HttpRequest& r) { return answer(r); }
    void put(const QString& name, const QByteArray& body) {
        // Putting a name again replaces the whole record, which clears failuresLeft and cut; set
        // those after the put.
        files[name] = DriveFile{QStringLiteral("id_") + name, body};
    }
    void put(const QString& name, const Json& body) { put(name, QByteArray::fromStdString(body.dump())); }
    // Counts queries, not occurrences, and matches substrings: the text "a.json" also counts a
    // query for "data.json".
    int queriesNaming(const QString& text) const {
        int n = 0;
        for (const QString& q : queries) n += q.contains(text);
        return n;
    }
    // A missing file and an empty one both give an empty array; look in files to tell them apart.
    QByteArray bytesOf(const QString& name) const {
        const auto it = files.find(name);
        return it == files.end() ? QByteArray() : it->second.body;
    }
    // Refuses connections from now until `ms` later.
    void refuseFor(int ms) {
        server_->setRefusing(true);
        // The server is the timer's context and the only thing captured, so the timer is dropped
        // if the server goes first and does not need this drive. It fires only while an event loop
        // runs.
        QTimer::singleShot(ms, server_, [s = server_] { s->setRefusing(false); });
    }
    int createsOf(const QString& name) const {
        const auto it = creates.find(name);
        return it == creates.end() ? 0 : it->second;
    }

    // Ordered by name, which gives the listing its order. One name holds one file, so a second
    // upload of a name replaces the first here and shows up only as a count of 2 in creates.
    std::map<QString, DriveFile> files;
    QStringList queries;
    QStringList deleted;
    int listFailures = 0;

    std::map<QString, FakeUploadSession> sessions;  // by upload id
    std::map<QString, int> creates;                 // files made by uploads, per name
    QStringList sessionNames;                       // the name of each session opened, in order
    std::vector<QByteArray> contentRanges;          // of every PUT to a session, in order
    int rangeQueries = 0;
    int mediaUpdates = 0;
    int tokenRefreshes = 0;
    qint64 chunkBytes = 0;   // chunk bytes received, kept or not
    qint64 resentBytes = 0;  // chunk bytes that the session held already
    QString tokenEmail = QStringLiteral("owner@example.in");
    QByteArray tokenError;  // when set, the token endpoint refuses every refresh with this code

    // Switches, each for the drive's requests (never the token endpoint); the one-off ones
    // count only requests of switchMethod when it is set.
    QByteArray switchMethod;
    int unauthorisedLeft = 0;  // answer 401 this many times
    int busyLeft = 0;          // answer busyStatus this many times
    int busyStatus = 503;
    QByteArray busyBody;       // the body of those answers (the drive's error JSON)
    int dropLeft = 0;          // close this many connections without an answer
    int loseAnswersLeft = 0;   // carry out this many requests, then close without answering
    int slowMs = 0;            // answer requests this late: the next slowLeft, or all
    int slowLeft = -1;
    qint64 cutAt = -1;         // the chunk reaching past this byte of its file keeps the bytes
                               // before it, and its connection closes unanswered (once)
    int forgetLeft = 0;        // the next requests to a session find it gone: forgetStatus
    int forgetStatus = 404;

  private:
    test::FakeHttpServer* server_;
    QString base_;
    int nextSession_ = 1;
    std::vector<std::pair<QString, QString>> listing;

    static test::HttpResponse jsonAnswer(int status, const Json& body) {
        test::HttpResponse out;
        out.status = status;
        out.body = QByteArray::fromStdString(body.dump());
        return out;
    }
    test::HttpResponse answer(const test::HttpRequest& r) {
        // An empty switchMethod matches every request. listFailures, cutAt and forgetLeft do not
        // look at this flag, nor does a delay with a negative slowLeft.
        const bool counts = switchMethod.isEmpty() || switchMethod == r.method;
        // Decided once per request, before the other switches. A request that is also dropped or
        // answered busy therefore uses up one of each count.
        const bool lose = counts && loseAnswersLeft > 0;
        if (lose) --loseAnswersLeft;
        // A negative slowLeft delays every request. A positive one counts down over matching
        // requests and stops at 0, which means none and not all.
        const bool slow = slowMs > 0 && (slowLeft < 0 || (counts && slowLeft > 0));
        if (slow && slowLeft > 0) --slowLeft;
        // The request is carried out in full before its answer is discarded, so an upload or
        // delete has taken effect although the client sees only a closed connection.
        test::HttpResponse out = answerNow(r, counts);
        if (lose) out.closeEarly = true;
        if (slow) out.delayMs = slowMs;
        return out;
    }
    test::HttpResponse answerNow(const test::HttpRequest& r, bool counts) {
        test::HttpResponse out;
        // One request meets at most one of these failures, in the order drop, 401, busy. With
        // dropLeft and busyLeft both 1, the first matching request is dropped and the second gets
        // busyStatus.
        if (counts && dropLeft > 0) {
            --dropLeft;
            out.closeEarly = true;
            return out;
        }
        if (counts && unauthorisedLeft > 0) {
            --unauthorisedLeft;
            out.status = 401;
            return out;
        }
        if (counts && busyLeft > 0) {
            --busyLeft;
            out.status = busyStatus;
            out.body = busyBody;
            return out;
        }
        const QUrl url(QString::fromLatin1(r.path));
        const QUrlQuery query(url);
        const QString path = url.path();
        if (path.startsWith(QStringLiteral("/upload/drive/v3/files"))) return uploadAnswer(r, url);
        if (path == QStringLiteral("/drive/v3/files")) {
            if (listFailures > 0) {
                --listFailures;
                out.status = 500;
                return out;
            }
            Json list = Json::array();
            if (query.hasQueryItem(QStringLiteral("q"))) {
                // Only this exact query text finds a file. Any other query is recorded as well and
                // gets an empty list, not an error.
                const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                queries << q;
                for (const auto& [name, f] : files)
                    if (q == QStringLiteral("name = '") + name + QStringLiteral("' and trashed = false"))
                        list.push_back(Json{{"id", f.id.toStdString()}, {"name", name.toStdString()}});
                out.body = QByteArray::fromStdString(Json{{"files", list}}.dump());
                return out;
            }
            // Pages of two, in name order, over the listing as it was when the first page was
            // asked for.
            const int from = query.queryItemValue(QStringLiteral("pageToken")).toInt();
            // A missing pageToken converts to 0 and so starts a new listing. The later pages read
            // the saved copy: if the client deletes the two files of page one, page two still
            // starts at the third, where a live listing would have skipped two.
            if (from == 0) {
                listing.clear();
                for (const auto& [name, f] : files) listing.push_back({f.id, name});
            }
            for (int i = from; i < from + 2 && i < int(listing.size()); ++i)
                list.push_back(Json{{"id", listing[i].first.toStdString()},
                                    {"name", listing[i].second.toStdString()}});
            Json page = Json::object();
            // With five files the tokens are 2 and 4; the page from 4 holds one file and carries
            // no token, since 6 is not below 5.
            if (from + 2 < int(listing.size())) page["nextPageToken"] = std::to_string(from + 2);
            page["files"] = list;
            out.body = QByteArray::fromStdString(page.dump());
            return out;
        }
        // The path splits into an empty section, drive, v3, files and then the id, which is
        // section 4 and runs to the end.
        const QString id = path.section(u'/', 4);
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it->second.id != id) continue;
            // Deletes come before the failuresLeft check and so do not use it up. The name is
            // noted before erase invalidates the iterator, and the loop must not go on after it.
            if (r.method == "DELETE") {
                deleted << it->first;
                files.erase(it);
                out.status = 204;
                return out;
            }
            if (it->second.failuresLeft > 0) {
                --it->second.failuresLeft;
                out.status = 503;
                return out;
            }
            out.body = it->second.body;
            out.contentType = "application/octet-stream";
            // cut is not a countdown: every download of the file stays short until the test clears
            // it.
            if (it->second.cut) out.cutAfter = out.body.size() / 2;
            return out;
        }
        out.status = 404;
        return out;
    }

    test::HttpResponse finished(FakeUploadSession& s) {
        // Makes completion repeatable. A client that lost the final answer and asks again gets the
        // same 200 and id, with no second create counted.
        if (!s.done) {
            s.done = true;
            ++creates[s.name];
            files[s.name] = DriveFile{QStringLiteral("id_") + s.name, s.held};
        }
        const QString id = QStringLiteral("id_") + s.name;
        return jsonAnswer(200, Json{{"id", id.toStdString()},
                                    {"name", s.name.toStdString()}});
    }
    static test::HttpResponse heldAnswer(const FakeUploadSession& s) {
        test::HttpResponse out;
        out.status = 308;
        // Range names the last byte held, inclusive: 10 bytes give "bytes=0-9". An empty session
        // has no last byte to name, so the header is left out.
        if (!s.held.isEmpty())
            out.headers.push_back({"Range", "bytes=0-" + QByteArray::number(s.held.size() - 1)});
        return out;
    }
    test::HttpResponse uploadAnswer(const test::HttpRequest& r, const QUrl& url) {
        const QUrlQuery query(url);
        test::HttpResponse out;
        const QString type = query.queryItemValue(QStringLiteral("uploadType"));
        if (r.method == "POST" && type == QStringLiteral("resumable")) {
            // With exceptions off, a body that is not JSON yields a discarded value, which
            // is_object() rejects. That check has to come first, because value() throws on
            // anything but an object.
            const Json meta = Json::parse(r.body.toStdString(), nullptr, false);
            if (!meta.is_object() || meta.value("parents", Json()) != Json::array({"appDataFolder"})) {
                out.status = 400;
                return out;
            }
            // Numbers are not reused, so the address of a forgotten session never leads to a later
            // one.
            const QString key = QStringLiteral("s") + QString::number(nextSession_++);
            FakeUploadSession s;
            s.name = QString::fromStdString(meta.value("name", std::string()));
            // Header names are looked up in lower case. A missing length reads as 0, which makes
            // this an empty file.
            s.size = r.headers.value("x-upload-content-length").toLongLong();
            sessions[key] = s;
            sessionNames << s.name;
            const QString address =
                base_ + QStringLiteral("/upload/drive/v3/files?uploadType=resumable&upload_id=") + key;
            out.location = address.toUtf8();
            return out;
        }
        if (r.method == "PATCH" && type == QStringLiteral("media")) {
            // The upload path has one more leading section than the download path, so the id is
            // section 5 here.
            const QString id = url.path().section(u'/', 5);
            for (auto& [name, f] : files) {
                if (f.id != id) continue;
                // Only the bytes change; the id, failuresLeft and cut stay as they were, and
                // creates does not count it.
                f.body = r.body;
                ++mediaUpdates;
                return jsonAnswer(200, Json{{"id", id.toStdString()}, {"name", name.toStdString()}});
            }
            out.status = 404;
            return out;
        }
        const auto it = sessions.find(query.queryItemValue(QStringLiteral("upload_id")));
        if (r.method != "PUT" || it == sessions.end()) {
            out.status = 404;
            return out;
        }
        // Noted before the checks below, so forgotten and rejected requests are in the list too,
        // while a PUT to an unknown session is not.
        contentRanges.push_back(r.headers.value("content-range"));
        if (forgetLeft > 0) {
            --forgetLeft;
            // The session is really gone, so later requests to its address get the 404 above,
            // whatever forgetStatus says. A forgetLeft of 2 therefore needs two sessions to be
            // used up.
            sessions.erase(it);
            out.status = forgetStatus;
            return out;
        }
        FakeUploadSession& s = it->second;
        const QByteArray range = r.headers.value("content-range");
        // This form carries no bytes and asks how far the upload got. For a size of 0 the
        // comparison below holds at once, so an empty file is completed by the query alone.
        if (range == "bytes */" + QByteArray::number(s.size)) {
            ++rangeQueries;
            if (s.done || s.held.size() == s.size) return finished(s);
            return heldAnswer(s);
        }
        // "bytes <first>-<last>/<size>"
        const QList<QByteArray> parts = range.mid(6).split('/');
        // For "bytes 4-7/10" the parts are "4-7" and "10", giving first 4 and last 7, with 4 body
        // bytes expected. value() returns an empty array for a missing piece, so malformed text
        // yields zeros instead of an index out of range.
        const QList<QByteArray> ends = parts.value(0).split('-');
        const qint64 first = ends.value(0).toLongLong();
        const qint64 last = ends.value(1).toLongLong();
        // A chunk may start before the end of the held bytes, as a resend does, but not after it,
        // since that would leave a gap. A finished session takes no more chunks.
        if (!range.startsWith("bytes ") || parts.value(1).toLongLong() != s.size ||
            last - first + 1 != r.body.size() || first > s.held.size() || s.done) {
            out.status = 400;
            return out;
        }
        chunkBytes += r.body.size();
        // With 6 bytes held, the chunk 4-7 overlaps by 2: resentBytes grows by 2 and only bytes 6
        // and 7 are appended.
        const qint64 already = s.held.size() - first;
        resentBytes += already;
        QByteArray fresh = r.body.mid(already);
        // With 6 bytes held and cutAt 7, the chunk 4-7 leaves byte 6 behind and the session at 7
        // bytes. The max keeps the count from going negative when the session already holds more
        // than cutAt. Resetting cutAt lets the resumed upload through.
        if (cutAt >= 0 && cutAt <= last) {
            fresh = fresh.left(std::max<qint64>(0, cutAt - s.held.size()));
            s.held += fresh;
            cutAt = -1;
            out.closeEarly = true;
            return out;
        }
        s.held += fresh;
        if (s.held.size() == s.size) return finished(s);
        return heldAnswer(s);
    }
};

// The drive's error answer with `reason` ("storageQuotaExceeded", "userRateLimitExceeded").
inline QByteArray driveError(int code, const char* reason) {
    // The reason is repeated as both messages, so it can be found at either level. The result
    // suits busyBody, with busyStatus set to the same code.
    Json error = Json::object();
    error["errors"] = Json::array({Json{{"domain", "usageLimits"}, {"reason", reason}, {"message", reason}}});
    error["code"] = code;
    error["message"] = reason;
    return QByteArray::fromStdString(Json{{"error", error}}.dump());
}

// The record id and key are written even when left out, as JSON null, so the members are always
// present.
inline Json entry(const char* table, const char* op, const QString& company, const Json& data,
           Json recordId = nullptr, Json recordKey = nullptr) {
    Json e = Json::object();
    e["table"] = table;
    e["recordId"] = std::move(recordId);
    e["recordKey"] = std::move(recordKey);
    e["operation"] = op;
    e["companyId"] = company.toStdString();
    e["data"] = data;
    return e;
}

// The manifest of one full snapshot of `company` taken now, with no batches since.
inline Json snapshotManifest(const QString& company) {
    Json manifest = Json::object();
    manifest["lastFullSnapshotFile"] = "full_snapshot_1700000000000.json";
    // Taken from the system clock, not fixedNow(), as local time without an offset.
    manifest["lastFullSnapshotAt"] = QDateTime::currentDateTime()
                                         .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
                                         .toStdString();
    manifest["incrementalFiles"] = Json::array();
    manifest["updatedAt"] = nullptr;
    manifest["companyId"] = company.toStdString();
    return manifest;
}

inline Json batchFile(std::vector<Json> entries) {
    Json batch = Json::object();
    batch["batchId"] = "b1";
    // Created up front so that an empty vector still gives an entries array, not a missing member.
    // The entries keep their order, and every file built here has the same batch id.
    batch["entries"] = Json::array();
    for (Json& e : entries) batch["entries"].push_back(std::move(e));
    Json file = Json::object();
    file["batches"] = Json::array({batch});
    return file;
}

}  // namespace orvanta::test

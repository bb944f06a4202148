// The drive client against the fake drive on 127.0.0.1: resumable uploads through cut, busy,
// late and lost answers, forgotten sessions and an expired sign-in; the manifest's media
// update; deletions repeated after a lost answer.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QTemporaryDir>

#include <functional>
#include <set>

#include "drive_test_support.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_http.h"
#include "services/cloud/drive_manifest.h"

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kEmail = QStringLiteral("owner@example.in");
const QString kBatch = QStringLiteral("batch_1775037600000.json");
constexpr qint64 kKiB = 1024;

// Fills a buffer so that misplaced or repeated chunks show up in a comparison. The period 251 does
// not divide a chunk's length, and i / 4096 shifts the run by one more in each 4 KiB block: byte 0
// is 0, while byte 262144, the first of the second chunk, is (1835008 + 64) % 251 = 11. Every byte
// is written here, so the uninitialised buffer leaks nothing into the result.
QByteArray patterned(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 4096) % 251);
    return bytes;
}

// Gives each test a stored sign-in, a fake drive with its counters at zero, small chunks and a
// short exchange limit. Tests set the drive's switches first, then run an upload, download or
// delete through client() inside raised(), and last read the drive's counters and the server's
// request log.
class DriveUploadTest : public ::testing::Test {
  protected:
    DriveUploadTest() {
        peers.storeSignIn(kCompany, kEmail);
        freshDrive();
        // With 256 KiB chunks a mebibyte takes four requests, so a fault can fall between or
        // within chunks without large buffers.
        DriveClient::setChunkSizeForTests(256 * kKiB);
        // The limit has to stay under the 2500 ms delay of the late-answer case, or that answer
        // would arrive in time and the case would try nothing.
        DriveAuthorisedClient::setExchangeLimitForTests(1500ms);
    }
    // Chunk size and exchange limit are static and outlive the fixture, so they are set here to 8
    // MiB and 120 s; otherwise the next test in this process would run with the small values.
    ~DriveUploadTest() override {
        DriveClient::setChunkSizeForTests(8 * 1024 * kKiB);
        DriveAuthorisedClient::setExchangeLimitForTests(120000ms);
    }

    void freshDrive() {
        // The old drive goes before the new one is built on the same server. A plain assignment
        // would build the new one first and have both at once. Only the drive's own counters start
        // again: the server's request log goes on growing.
        drive.reset();
        drive = std::make_unique<test::FakeDrive>(peers.server);
        drive->tokenEmail = kEmail;
    }
    int rangeQueries() const {
        int n = 0;
        for (const test::HttpRequest& r : peers.server.requests())
            n += r.method == "PUT" && r.headers.value("content-range").startsWith("bytes */");
        return n;
    }
    std::unique_ptr<DriveClient> client() {
        // The sign-in is read at this point, so whatever a test stores or switches for the
        // client's token has to be in place before this call.
        std::shared_ptr<DriveAuthorisedClient> c = QCoro::waitFor(DesktopGoogleAuth::clientFor(kCompany));
        return std::make_unique<DriveClient>(std::move(c));
    }
    // Runs `body` and answers the text of what it raised, empty when nothing was.
    static QString raised(const std::function<QCoro::Task<void>()>& body) {
        // A lambda coroutine reads its captures from the lambda object, not from its own frame, so
        // run is a named local. It and body both stay alive until waitFor has seen the task end.
        auto run = [&body]() -> QCoro::Task<QString> {
            try {
                co_await body();
            } catch (const DriveAccessError& e) {
                // Only the client's own error type becomes text; another exception is not taken
                // for an expected refusal.
                co_return e.message();
            }
            co_return QString();
        };
        return QCoro::waitFor(run());
    }
    // Counts over the server's whole log by method and start of path, so the query string does not
    // matter. Where earlier requests could match too, the caller subtracts the count from before.
    int requestsOf(const QByteArray& method, const QByteArray& pathStart) const {
        int n = 0;
        for (const test::HttpRequest& r : peers.server.requests()) n += r.method == method && r.path.startsWith(pathStart);
        return n;
    }

    // Declared before the drive so that it is destroyed after it: the drive was built on this
    // server.
    test::DrivePeers peers;
    std::unique_ptr<test::FakeDrive> drive;
};

TEST_F(DriveUploadTest, AMebibyteInQuarterChunksReachesTheDriveOnceOnEveryRoad) {
    struct Case {
        const char* name;
        std::function<void(test::DrivePeers&, test::FakeDrive&)> arrange;
        // The three numbers are what the case should cost: questions about the session's state,
        // sessions opened and token refreshes.
        int rangeQueries;
        int sessions;
        int refreshes;
    };
    // Each case starts from a working drive and spoils one thing. The cut at 300 KiB falls 44 KiB
    // into the second chunk: one range query learns that 300 KiB are kept, and the upload goes on
    // from there with 724 KiB left.
    const std::vector<Case> cases = {
        {"straight", [](auto&, auto&) {}, 0, 1, 0},
        {"a chunk cut after 300 KiB", [](auto&, test::FakeDrive& d) { d.cutAt = 300 * kKiB; }, 1, 1, 0},
        {"a chunk dropped unanswered",
         [](auto&, test::FakeDrive& d) {
             d.switchMethod = "PUT";
             d.dropLeft = 1;
         },
         1, 1, 0},
        {"a chunk taken but its answer lost",
         [](auto&, test::FakeDrive& d) {
             // The drive has the chunk but the client cannot know it. Sending it again would count
             // as resent bytes, so it has to ask first.
             d.switchMethod = "PUT";
             d.loseAnswersLeft = 1;
         },
         1, 1, 0},
        {"a chunk answered too late",
         [](auto&, test::FakeDrive& d) {
             d.switchMethod = "PUT";
             // A delay of 2500 ms is past the 1500 ms limit, so the client gives the answer up and
             // settles the matter with one range query.
             d.slowMs = 2500;
             d.slowLeft = 1;
         },
         1, 1, 0},
        {"the opening's answer lost: opened again",
         [](auto&, test::FakeDrive& d) {
             // The session's address was in the lost answer, so that session cannot be used and a
             // second is opened. The first gets no bytes, which is why there is still one file
             // made.
             d.switchMethod = "POST";
             d.loseAnswersLeft = 1;
         },
         0, 2, 0},
        {"503 twice on a chunk",
         [](auto&, test::FakeDrive& d) {
             // The query is a PUT as well and meets the second 503: chunk 503, query 503, query
             // answered. That makes two range queries.
             d.switchMethod = "PUT";
             d.busyLeft = 2;
         },
         2, 1, 0},
        {"refused until the second wait", [](auto&, test::FakeDrive& d) { d.refuseFor(15); }, 0, 1, 0},
        {"503 twice on the opening",
         [](auto&, test::FakeDrive& d) {
             // A busy opening has made no session, so there is nothing to ask about: the POST is
             // simply sent again and the third one opens the only session.
             d.switchMethod = "POST";
             d.busyLeft = 2;
         },
         0, 1, 0},
        {"an expired token",
         [](test::DrivePeers& p, auto&) { p.storeSignIn(kCompany, kEmail, test::fixedNow().addSecs(-5)); }, 0, 1, 1},
        {"a refused token", [](auto&, test::FakeDrive& d) { d.unauthorisedLeft = 1; }, 0, 1, 1},
        {"a forgotten session (404)", [](auto&, test::FakeDrive& d) { d.forgetLeft = 1; }, 0, 2, 0},
        {"a forgotten session (410)",
         [](auto&, test::FakeDrive& d) {
             // A 410 is read like a 404: the session is gone, so a new one is opened for the same
             // name without any range query.
             d.forgetLeft = 1;
             d.forgetStatus = 410;
         },
         0, 2, 0},
    };
    const QByteArray bytes = patterned(1024 * kKiB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The usual sign-in comes first because the expired-token case overwrites it, and because
        // a refresh in an earlier case has changed the stored one.
        peers.storeSignIn(kCompany, kEmail);
        freshDrive();
        const int queriesBefore = rangeQueries();
        // Arranged before the client is made; the other way round the client would be built from
        // the good sign-in and the expired one would go untested.
        c.arrange(peers, *drive);
        std::unique_ptr<DriveClient> files = client();
        QString id;
        const QString fault = raised([&]() -> QCoro::Task<void> {
            // Locals of the coroutine live in its frame, so name and body last through all the
            // suspensions of the upload.
            const QString name = kBatch;
            const QByteArray body = bytes;
            id = co_await files->upload(name, body);
        });
        EXPECT_EQ(fault, QString());
        EXPECT_EQ(id, QStringLiteral("id_") + kBatch);
        // Compared as a bool, so a mismatch does not print a mebibyte of bytes.
        EXPECT_TRUE(drive->bytesOf(kBatch) == bytes);
        EXPECT_EQ(drive->createsOf(kBatch), 1);
        // Zero in every case: after a fault the client goes on at the first byte the drive lacks
        // instead of repeating a chunk it already holds.
        EXPECT_EQ(drive->resentBytes, 0);
        EXPECT_EQ(rangeQueries() - queriesBefore, c.rangeQueries);
        // The list constructor repeats the name, so two sessions mean the batch's name twice and
        // no session for another name.
        EXPECT_EQ(drive->sessionNames, QStringList(c.sessions, kBatch));
        EXPECT_EQ(drive->tokenRefreshes, c.refreshes);
    }
}

TEST_F(DriveUploadTest, TheRequestsSayWhatTheDriveNeedsAndNoMore) {
    std::unique_ptr<DriveClient> files = client();
    // 600 KiB are 614400 bytes: two chunks of 262144 and a last one of 90112, hence four requests
    // with the opening.
    const QByteArray bytes = patterned(600 * kKiB);
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  const QString name = kBatch;
                  co_await files->upload(name, bytes);
              }),
              QString());
    const std::vector<test::HttpRequest>& sent = peers.server.requests();
    // An assertion that ends the test, since the lines below index into the log.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/upload/drive/v3/files?uploadType=resumable");
    EXPECT_EQ(Json::parse(sent[0].body.toStdString()), (Json{{"name", kBatch.toStdString()}, {"parents", Json::array({"appDataFolder"})}}));
    EXPECT_EQ(sent[0].headers.value("x-upload-content-type"), "application/octet-stream");
    EXPECT_EQ(sent[0].headers.value("x-upload-content-length"), "614400");
    // Both ends of a range are inclusive and each names the full size, so a chunk starts one past
    // the end of the one before and the last ends at 614399.
    EXPECT_EQ(drive->contentRanges, (std::vector<QByteArray>{"bytes 0-262143/614400", "bytes 262144-524287/614400",
                                                            "bytes 524288-614399/614400"}));
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, "PUT");
        EXPECT_EQ(sent[i].headers.value("content-type"), "application/octet-stream");
        // The session's address does not replace the sign-in: each chunk carries the stored token
        // too.
        EXPECT_EQ(sent[i].headers.value("authorization"), "Bearer ya29.stored");
    }
}

TEST_F(DriveUploadTest, PastTheTriesItRaisesNamingStepAndStatusButNoTokenOrSessionAddress) {
    // More busy answers than the client has tries, and on PUT alone, so the session opens and it
    // is the chunk that fails.
    drive->busyLeft = 100;
    drive->switchMethod = "PUT";
    std::unique_ptr<DriveClient> files = client();
    const QString fault = raised([&]() -> QCoro::Task<void> {
        const QString name = kBatch;
        const QByteArray body = patterned(300 * kKiB);
        co_await files->upload(name, body);
    });
    // The address in the message stops at the path. The session's upload_id stands in the query,
    // so leaving that out keeps it from the text.
    EXPECT_EQ(fault, QStringLiteral("upload ") + kBatch + QStringLiteral(" /upload/drive/v3/files: HTTP 503"));
    // The chunk once, then the range query after each of the two waits; nothing made.
    EXPECT_EQ(requestsOf("PUT", "/upload/"), 3);
    EXPECT_EQ(drive->createsOf(kBatch), 0);

    // Other refusals end at once, and a chunk is never repeated blindly.
    freshDrive();
    // One refusal only: a second try would succeed, so the error shows that a 403 without a
    // rate-limit reason is not retried.
    drive->busyLeft = 1;
    drive->switchMethod = "PUT";
    drive->busyStatus = 403;
    const std::size_t before = peers.server.requests().size();
    const QString refused = raised([&]() -> QCoro::Task<void> {
        const QString name = kBatch;
        const QByteArray body = patterned(300 * kKiB);
        co_await files->upload(name, body);
    });
    EXPECT_EQ(refused, QStringLiteral("upload ") + kBatch + QStringLiteral(" /upload/drive/v3/files: HTTP 403"));
    // The POST that opens the session and the one refused chunk; no range query follows a refusal.
    EXPECT_EQ(peers.server.requests().size() - before, 2u);
    for (const QString& text : {fault, refused}) {
        EXPECT_FALSE(text.contains(QStringLiteral("upload_id"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ya29"))) << text.toStdString();
        EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
    }
}

TEST_F(DriveUploadTest, ASessionKeptByAnEarlierProcessGoesOnWhereTheDriveStopped) {
    const QByteArray bytes = patterned(1024 * kKiB);
    // Kept outside the coroutine, so the session is still known after the error has unwound it.
    DriveUpload kept;
    QStringList renewed;
    {
        // The first process: the session opens, the second chunk is cut, no tries left.
        DriveAuthorisedClient::setRetryDelaysForTests({});
        std::unique_ptr<DriveClient> files = client();
        drive->cutAt = 300 * kKiB;
        const QString fault = raised([&]() -> QCoro::Task<void> {
            const QString name = kBatch;
            // Opening and sending are separate steps: kept is filled before the first byte goes
            // out, which is what lets a caller record the session before anything can be cut.
            kept = co_await files->openUpload(name, bytes.size());
            co_await files->continueUpload(kept, bytes);
        });
        EXPECT_TRUE(fault.startsWith(QStringLiteral("upload ") + kBatch)) << fault.toStdString();
        // The delays are static; left empty, the second half of this test and later ones would
        // have no retries.
        DriveAuthorisedClient::setRetryDelaysForTests({10ms, 20ms});
    }
    // As read back from a record: not fresh.
    DriveUpload again{kept.name, kept.size, kept.session};
    // A new client holds nothing of the first one's progress; name, size and session in again are
    // all it has to go on.
    std::unique_ptr<DriveClient> files = client();
    QString id;
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  std::function<void(const DriveUpload&)> heard = [&renewed](const DriveUpload& u) { renewed << u.session; };
                  id = co_await files->continueUpload(again, bytes, heard);
              }),
              QString());
    EXPECT_EQ(id, QStringLiteral("id_") + kBatch);
    EXPECT_TRUE(drive->bytesOf(kBatch) == bytes);
    EXPECT_EQ(drive->resentBytes, 0);
    // A session that is not fresh is asked first how much it holds. The failed run made no query
    // of its own, as it had no tries left, so this one belongs to the resumption.
    EXPECT_EQ(drive->rangeQueries, 1);
    EXPECT_EQ(drive->createsOf(kBatch), 1);
    // The callback reports a replaced session; the old one still worked, so there was nothing to
    // report.
    EXPECT_TRUE(renewed.isEmpty());

    // A process killed after the last chunk's answer: the range query answers the file.
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { id = co_await files->continueUpload(again, bytes); }), QString());
    EXPECT_EQ(id, QStringLiteral("id_") + kBatch);
    EXPECT_EQ(drive->createsOf(kBatch), 1);
    // Two chunks before the cut, then only what the drive had not kept.
    EXPECT_EQ(drive->chunkBytes, (512 + 724) * kKiB);

    // A session the drive forgot while the process was away: a new one, announced, from file.
    drive->sessions.clear();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.json"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closed before the upload reads the path, or bytes still in the buffer might be missing from
    // the file.
    out.close();
    const QString other = QStringLiteral("batch_1775037600001.json");
    // The old session address under a new name: the drive has dropped all its sessions, so the
    // client has to open another and begin at byte 0.
    DriveUpload lost{other, bytes.size(), kept.session};
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  std::function<void(const DriveUpload&)> heard = [&renewed](const DriveUpload& u) { renewed << u.name; };
                  id = co_await files->continueUploadFile(lost, path, heard);
              }),
              QString());
    // Called once, with the upload that now holds the new session, so a caller can replace its
    // record.
    EXPECT_EQ(renewed, QStringList{other});
    EXPECT_TRUE(drive->bytesOf(other) == bytes);
    EXPECT_EQ(drive->createsOf(other), 1);
}

TEST_F(DriveUploadTest, ASessionAddressOfAnotherHostIsRefusedBeforeAnythingIsSent) {
    test::FakeHttpServer elsewhere;
    std::unique_ptr<DriveClient> files = client();
    DriveUpload foreign{kBatch, 3, elsewhere.baseUrl() + QStringLiteral("/upload/drive/v3/files?upload_id=x")};
    const QByteArray abc("abc");
    const QString fault = raised([&]() -> QCoro::Task<void> { co_await files->continueUpload(foreign, abc); });
    EXPECT_FALSE(fault.isEmpty());
    EXPECT_TRUE(elsewhere.requests().empty());
    // Nor is one the drive points elsewhere.
    peers.server.setHandler([&elsewhere](const test::HttpRequest&) {
        test::HttpResponse r;
        // The opening succeeds but names a session on the other server. Following it would send
        // the bytes, and the token with them, to that address.
        r.location = (elsewhere.baseUrl() + QStringLiteral("/steal")).toUtf8();
        return r;
    });
    EXPECT_FALSE(raised([&]() -> QCoro::Task<void> {
                     const QString name = kBatch;
                     co_await files->upload(name, abc);
                 }).isEmpty());
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(DriveUploadTest, ADeleteRepeatedAfterALostAnswerCountsAsDone) {
    drive->put(kBatch, QByteArray("x"));
    // The first DELETE is carried out and its answer lost. The repeat finds nothing and gets a
    // 404, which counts as done because an earlier try may have deleted the file.
    drive->loseAnswersLeft = 1;
    std::unique_ptr<DriveClient> files = client();
    const QString id = QStringLiteral("id_") + kBatch;
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { co_await files->remove(id); }), QString());
    EXPECT_EQ(drive->deleted, QStringList{kBatch});
    // Two requests but one deletion: the second is the repeat.
    EXPECT_EQ(requestsOf("DELETE", "/drive/v3/files/"), 2);
    // A file that was never there on the first try is a fault.
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { co_await files->remove(id); }),
              QStringLiteral("files.delete /drive/v3/files: HTTP 404"));
}

// A download comes in pieces of the chunk's length, each written where it stands in the file:
// a piece cut short is asked again and written over, not after, its first half; a drive that
// sends the whole file to the first piece's request, and an empty file, are whole too.
TEST_F(DriveUploadTest, ADownloadInPiecesIsTheFileByteForByte) {
    const QByteArray body = patterned(640 * kKiB);
    drive->put(kBatch, body);
    // Cuts the piece that starts at 256 KiB, the second of three, so there are good pieces on both
    // sides of the broken one.
    drive->cutPieceAt = 256 * kKiB;
    QTemporaryDir dir;
    const QString path = dir.filePath(kBatch);
    std::unique_ptr<DriveClient> files = client();
    const QString id = QStringLiteral("id_") + kBatch;
    // A file that cannot be opened reads as "unread", so it cannot pass for the empty file
    // expected at the end.
    const auto fileBytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unread");
    };
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { co_await files->download(id, path); }), QString());
    EXPECT_TRUE(fileBytes() == body);
    // The second range appears twice because of the cut. The last one asks up to 786431 although
    // the file ends at 655359; the short answer is the file's end, not a cut.
    EXPECT_EQ(drive->pieceAnswers,
              (QList<QByteArray>{"bytes=0-262143", "bytes=262144-524287", "bytes=262144-524287",
                                 "bytes=524288-786431"}));

    // The first request now brings all 640 KiB. Writing further pieces after that would make the
    // file too long.
    drive->wholeForRanges = true;
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { co_await files->download(id, path); }), QString());
    EXPECT_TRUE(fileBytes() == body);

    drive->wholeForRanges = false;
    // The path still holds 640 KiB from the download before, so an empty file has to cut it down
    // to nothing, not just write no bytes.
    drive->put(kBatch, QByteArray());
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> { co_await files->download(id, path); }), QString());
    EXPECT_TRUE(fileBytes().isEmpty());
}

// The drive's rate limits come as a 403 with a reason: waited out like a 429, on the session's
// opening and on a chunk alike. A full drive is not asked again and says so in the error's
// kind; any other 403 is a refusal.
TEST_F(DriveUploadTest, RateLimitsAreWaitedOutAFullDriveIsReportedAndOther403sRefuse) {
    struct Case {
        const char* method;
        const char* reason;
        bool uploads;
        // Requests of the case's method when no range query is involved: two refusals and a
        // success make 3, a refusal that is final makes 1.
        int tries;
        // Looked at only when the upload raises; in the rows that succeed it is a filler.
        DriveAccessError::Kind kind;
    };
    using Kind = DriveAccessError::Kind;
    const Case cases[] = {
        {"POST", "userRateLimitExceeded", true, 3, Kind::other},
        {"POST", "rateLimitExceeded", true, 3, Kind::other},
        {"POST", "storageQuotaExceeded", false, 1, Kind::driveFull},
        {"POST", "insufficientFilePermissions", false, 1, Kind::other},
        {"PUT", "userRateLimitExceeded", true, 3, Kind::other},
        {"PUT", "storageQuotaExceeded", false, 1, Kind::driveFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.reason);
        freshDrive();
        drive->switchMethod = c.method;
        drive->busyStatus = 403;
        // The status is 403 in every row, so the reason in this body is all the client has to tell
        // a wait from a refusal.
        drive->busyBody = test::driveError(403, c.reason);
        drive->busyLeft = 2;
        const int before = requestsOf(c.method, "/upload/");
        std::optional<Kind> kind;
        QString message;
        auto send = [&]() -> QCoro::Task<void> {
            std::unique_ptr<DriveClient> files = client();
            const QString name = kBatch;
            // 10 KiB fit in one chunk, so the PUT count holds that chunk and the queries about it,
            // nothing else.
            QByteArray bytes = patterned(10 * kKiB);
            try {
                co_await files->upload(name, std::move(bytes));
            } catch (const DriveAccessError& e) {
                kind = e.kind();
                message = e.message();
            }
        };
        QCoro::waitFor(send());
        EXPECT_EQ(!kind, c.uploads) << message.toStdString();
        EXPECT_EQ(drive->files.count(kBatch) > 0, c.uploads);
        // A chunk answered busy is followed by a question of what the session holds.
        EXPECT_EQ(requestsOf(c.method, "/upload/") - before,
                  std::string(c.method) == "PUT" && c.uploads ? 4 : c.tries);
        if (kind) {
            EXPECT_EQ(*kind, c.kind);
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
        }
    }
}

TEST(DriveRetryPause, EachWaitIsItsStepAndARandomPartOfUpToAsLongAgain) {
    // The delays are static and shared with the other tests, so they are put back at the end. The
    // checks in between do not leave the test when they fail, so that line is still reached.
    const std::vector<std::chrono::milliseconds> saved = DriveAuthorisedClient::retryDelays();
    DriveAuthorisedClient::setRetryDelaysForTests({100ms, 200ms});
    std::set<qint64> seen;
    for (int i = 0; i < 200; ++i) {
        // Index 1 is the second step, 200 ms: the pause is 200 ms plus a random part below 200 ms,
        // so 399 ms at most.
        const std::chrono::milliseconds pause = DriveAuthorisedClient::retryPause(1);
        EXPECT_GE(pause, 200ms);
        EXPECT_LT(pause, 400ms);
        seen.insert(pause.count());
    }
    // A pause without its random part would give one value 200 times.
    EXPECT_GT(seen.size(), 20u) << "clients refused together come back apart";
    DriveAuthorisedClient::setRetryDelaysForTests(saved);
}

TEST(DriveManifestTest, KeysInTheirOrderUnknownKeysAfterAndTheReads) {
    const DriveManifest none;
    // The four main keys are written even when unset, as null or an empty list, while companyId is
    // left out until it has a value.
    EXPECT_EQ(none.toText(),
              R"({"lastFullSnapshotFile":null,"lastFullSnapshotAt":null,"incrementalFiles":[],"updatedAt":null})");
    EXPECT_EQ(none.lastFullSnapshotFile(), std::nullopt);
    EXPECT_EQ(none.companyId(), std::nullopt);
    EXPECT_TRUE(none.incrementalFiles().isEmpty());

    // The keys come in another order than they are written, with two unknown ones among them.
    // Reading and writing back has to restore the fixed order and keep note and zeta with their
    // values.
    DriveManifest m = DriveManifest::fromText(
        R"({"note":{"a":1},"incrementalFiles":["batch_1.json"],"companyId":"C1","lastFullSnapshotFile":"full_snapshot_5.json","zeta":2})");
    EXPECT_EQ(m.companyId(), std::optional<QString>(QStringLiteral("C1")));
    EXPECT_EQ(m.lastFullSnapshotFile(), std::optional<QString>(QStringLiteral("full_snapshot_5.json")));
    EXPECT_EQ(m.lastFullSnapshotAt(), std::nullopt);
    m.appendIncrementalFile(QStringLiteral("batch_2.json"));
    m.setUpdatedAt(QStringLiteral("2026-04-01T10:00:00.000"));
    EXPECT_EQ(m.toText(),
              R"({"lastFullSnapshotFile":"full_snapshot_5.json","lastFullSnapshotAt":null,)"
              R"("incrementalFiles":["batch_1.json","batch_2.json"],"updatedAt":"2026-04-01T10:00:00.000",)"
              R"("companyId":"C1","note":{"a":1},"zeta":2})");
    // The writing computer after the company, before the keys this program does not know.
    EXPECT_EQ(m.writerId(), std::nullopt);
    m.setWriterId(QStringLiteral("W1"));
    EXPECT_EQ(m.writerId(), std::optional<QString>(QStringLiteral("W1")));
    EXPECT_TRUE(m.toText().endsWith(R"("companyId":"C1","writerId":"W1","note":{"a":1},"zeta":2})"))
        << m.toText().toStdString();

    // A snapshot's manifest starts anew: no foreign keys.
    DriveManifest fresh;
    // Sets file and time together; the list of increments stays empty because this manifest was
    // not read from an older one.
    fresh.setLastFullSnapshot(QStringLiteral("full_snapshot_9.json"), QStringLiteral("2026-04-01T10:00:00.000"));
    fresh.setUpdatedAt(QStringLiteral("2026-04-01T10:00:00.000"));
    fresh.setCompanyId(QStringLiteral("C1"));
    EXPECT_EQ(fresh.toText(),
              R"({"lastFullSnapshotFile":"full_snapshot_9.json","lastFullSnapshotAt":"2026-04-01T10:00:00.000",)"
              R"("incrementalFiles":[],"updatedAt":"2026-04-01T10:00:00.000","companyId":"C1"})");

    // Valid JSON that is not an object is refused just like text that is not JSON.
    for (const char* bad : {R"([1])", R"(not json)"})
        EXPECT_THROW(DriveManifest::fromText(bad), DriveAccessError) << bad;
    // A list of the wrong kind raises by the time it is read, so a damaged manifest is not
    // mistaken for one without increments.
    for (const char* bad : {R"({"incrementalFiles":"batch_1.json"})", R"({"incrementalFiles":[1]})"})
        EXPECT_THROW(DriveManifest::fromText(bad).incrementalFiles(), DriveAccessError) << bad;
}

TEST_F(DriveUploadTest, TheManifestIsCreatedOnceThenReplacedByAMediaUpdateSentOnce) {
    std::unique_ptr<DriveClient> files = client();
    DriveManifest m;
    m.setCompanyId(kCompany);
    m.appendIncrementalFile(kBatch);
    QString id;
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  // No id means no manifest exists yet, so the file is created; with an id the
                  // same call replaces the content of that file.
                  const std::optional<QString> none;
                  id = co_await files->writeManifest(m, none);
              }),
              QString());
    EXPECT_EQ(drive->createsOf(DriveClient::manifestName()), 1);
    EXPECT_TRUE(drive->bytesOf(DriveClient::manifestName()) == m.toText());

    // Changed on the drive without the client: the unknown key has to survive reading, appending
    // and writing back.
    drive->files[DriveClient::manifestName()].body = R"({"kept":true,"incrementalFiles":[]})";
    DriveManifest read;
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  read = co_await files->readManifest();
                  read.appendIncrementalFile(kBatch);
                  const std::optional<QString> found(id);
                  co_await files->writeManifest(read, found);
              }),
              QString());
    // The replacement goes to the same file. A second create would leave two manifests of one
    // name.
    EXPECT_EQ(drive->mediaUpdates, 1);
    EXPECT_EQ(drive->createsOf(DriveClient::manifestName()), 1);
    // The missing main keys are filled in as null and the unknown key moves behind them. There is
    // no companyId, since this text comes from what was read, not from m.
    const QByteArray expected = QByteArray(R"({"lastFullSnapshotFile":null,"lastFullSnapshotAt":null,"incrementalFiles":[")") +
                                kBatch.toUtf8() + QByteArray(R"("],"updatedAt":null,"kept":true})");
    EXPECT_EQ(drive->bytesOf(DriveClient::manifestName()), expected);
    const test::HttpRequest& patch = peers.server.requests().back();
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(patch.path, "/upload/drive/v3/files/id_sync_manifest.json?uploadType=media");
    EXPECT_EQ(patch.headers.value("content-type"), "application/octet-stream");

    // A busy answer to the update is not repeated blindly.
    drive->busyLeft = 1;
    drive->switchMethod = "PATCH";
    const std::size_t before = peers.server.requests().size();
    EXPECT_EQ(raised([&]() -> QCoro::Task<void> {
                  const std::optional<QString> found(id);
                  co_await files->writeManifest(m, found);
              }),
              QStringLiteral("files.update /upload/drive/v3/files: HTTP 503"));
    EXPECT_EQ(peers.server.requests().size() - before, 1u);
}

}  // namespace

// A window killed at any step of its upload to the drive: once the next one has run, every row
// is synced, each in exactly one batch the manifest lists, no file was made twice, and the
// backup restores the books.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <signal.h>

#include <map>

#include "../db/db_test_env.h"
#include "drive_test_support.h"
#include "fakes/books_fixture.h"
#include "services/cloud/drive_backup_service.h"
#include "services/company/company_data_store.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCo = u"OVCOMP001"_s;
const QString kRestored = u"OVCOMP002"_s;
const QString kEmail = u"owner@example.in"_s;

class DriveSyncKill : public ::testing::Test {
  protected:
    DriveSyncKill() : drive(peers.server) {
        // The drive, with a switch that leaves the second chunk of an upload unanswered.
        peers.server.setHandler([this](const test::HttpRequest& r) {
            const QByteArray range = r.headers.value("content-range");
            if (holdSnapshot && r.path.contains("/files/id_full_snapshot_")) {
                snapshotHeld = true;
                test::HttpResponse out;
                out.hang = true;
                return out;
            }
            if (holdChunk && r.method == "PUT" && range.startsWith("bytes ") && !range.startsWith("bytes */") &&
                !range.startsWith("bytes 0-")) {
                holdChunk = false;
                chunkHeld = true;
                test::HttpResponse out;
                out.hang = true;
                return out;
            }
            return drive.answerFor(r);
        });
        withBooks([](SqliteDatabase& db) {
            db.execute(u"INSERT INTO companies (id, name, google_account_email) VALUES (?, 'Shop', ?)"_s,
                       {kCo, kEmail});
        });
        drive.put(u"sync_manifest.json"_s, test::snapshotManifest(kCo));
        withBooks([this](SqliteDatabase& db) {
            drive.put(u"full_snapshot_1700000000000.json"_s, CompanyDataExchange::exportCompany(db, kCo));
        });
    }

    // Works on the company's file, then lets go of it for the child.
    void withBooks(const std::function<void(SqliteDatabase&)>& work) {
        DatabaseHelper::instance().selectCompany(kCo);
        {
            auto db = DatabaseHelper::instance().database();
            work(*db);
        }
        DatabaseHelper::instance().selectCompany(QString());
        DatabaseHelper::instance().releaseCompany(kCo);
    }

    // Three saves of 400 ledgers each, every ledger with its log row: the batch file runs to
    // several chunks of 256 KiB.
    void saveRound(int round) {
        withBooks([round](SqliteDatabase& db) {
            test::Books books(db, kCo, false);
            for (int save = 0; save < 3; ++save) {
                SqlTransaction txn(db);
                const QString batch = u"round-%1-%2"_s.arg(round).arg(save);
                for (int i = 0; i < 400; ++i) {
                    const QString code = u"USR_%1_%2_%3"_s.arg(round).arg(save).arg(i);
                    books.ledger(code, u"Party of a long enough name "_s + code, u"GRP_SUNDRY_DEBTORS"_s, i);
                    db.execute(u"INSERT INTO sync_log (batch_id, table_name, record_key, operation, company_id, "
                               "created_at) VALUES (?, 'ledgers', ?, 'INSERT', ?, '2026-04-10T10:00:00.000')"_s,
                               {batch, code, kCo});
                }
                txn.commit();
            }
        });
    }

    // Runs the child on `company` up to `step` and kills it there as a crash would; answers
    // its line.
    QString runChild(const QString& step, const QString& company = kCo) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holdChunk = step == u"chunk"_s;
        chunkHeld = false;
        snapshotHeld = false;
        child.start(QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
                        .filePath(u"tests/orvanta_drive_sync_child"_s),
                    {company, peers.server.baseUrl(), step});
        EXPECT_TRUE(child.waitForStarted(10000));
        // The drive answers from this process's loop, so the wait runs it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return child.canReadLine() || chunkHeld || snapshotHeld ||
                       child.state() == QProcess::NotRunning;
            },
            120000));
        const QString line = chunkHeld      ? u"at chunk"_s
                             : snapshotHeld ? u"at the snapshot"_s
                                            : QString::fromUtf8(child.readLine()).trimmed();
        const qint64 pid = child.processId();
        // Only a running child is killed: a pid of 0 would name this whole process group.
        if (child.state() == QProcess::Running && pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        child.waitForFinished(60000);
        holdChunk = false;
        return line;
    }

    test::DbTestEnv env;
    test::DrivePeers peers;
    test::FakeDrive drive;
    bool holdChunk = false;
    bool chunkHeld = false;
    bool holdSnapshot = false;  // the snapshot's download is never answered
    bool snapshotHeld = false;
};

}  // namespace

TEST_F(DriveSyncKill, AKillAtAnyStepLosesNothingAndListsNothingTwice) {
    // Each kill meets the same batch at its next step: the session recorded, a chunk in flight,
    // the last chunk answered, the manifest written, the rows being marked.
    int round = 0;
    for (const QString& step : {u"session"_s, u"chunk"_s, u"sent"_s, u"listed"_s, u"marking"_s}) {
        SCOPED_TRACE(step.toStdString());
        saveRound(++round);
        ASSERT_EQ(runChild(step), u"at "_s + step);
    }
    ASSERT_EQ(runChild(u"none"_s), u"done 0"_s);

    // Every log row in exactly one listed batch, and every row synced.
    const Json manifest = Json::parse(drive.bytesOf(u"sync_manifest.json"_s).toStdString());
    std::map<std::string, int> seen;
    int entries = 0;
    for (const Json& name : manifest["incrementalFiles"]) {
        const Json file = Json::parse(drive.bytesOf(QString::fromStdString(name.get<std::string>())).toStdString());
        for (const Json& batch : file["batches"])
            for (const Json& entry : batch["entries"]) {
                ++seen[entry["recordKey"].get<std::string>()];
                ++entries;
            }
    }
    EXPECT_EQ(manifest["incrementalFiles"].size(), 2u) << "the killed batch, then the rest";
    EXPECT_EQ(entries, round * 1200);
    EXPECT_EQ(int(seen.size()), round * 1200);
    for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key;
    withBooks([](SqliteDatabase& db) {
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM sync_log WHERE sync_status <> 'SYNCED'"_s)->toInt(), 0);
        EXPECT_EQ(db.scalar(u"PRAGMA integrity_check"_s)->toString(), u"ok"_s);
    });
    for (const auto& [name, n] : drive.creates) EXPECT_EQ(n, 1) << name.toStdString();
    // No batch left on the drive that the manifest does not name.
    const Json& listedNames = manifest["incrementalFiles"];
    for (const auto& [name, f] : drive.files) {
        if (!name.startsWith(u"batch_"_s)) continue;
        EXPECT_NE(std::find(listedNames.begin(), listedNames.end(), Json(name.toStdString())), listedNames.end())
            << name.toStdString();
    }

    // The backup restores the books on another computer.
    peers.storeSignIn(kRestored, kEmail);
    auto body = [](CompanyLease& lease) -> QCoro::Task<RestoreResult> {
        DriveBackupService restorer;
        co_return co_await lease.carry(restorer.restoreFromDrive(kRestored, kEmail));
    };
    ASSERT_EQ(QCoro::waitFor(DatabaseHelper::instance().runWithCompany(kRestored, std::move(body))),
              RestoreResult::success);
    QStringList source;
    withBooks([&](SqliteDatabase& db) {
        for (const QVariantMap& r : db.query(u"SELECT account_code, name_en, opening_balance FROM ledgers ORDER BY account_code"_s))
            source << r.value(u"account_code"_s).toString() + u"|"_s + r.value(u"name_en"_s).toString() + u"|"_s +
                          r.value(u"opening_balance"_s).toString();
    });
    DatabaseHelper::instance().selectCompany(kRestored);
    QStringList restored;
    for (const QVariantMap& r : DatabaseHelper::instance().database()->query(
             u"SELECT account_code, name_en, opening_balance FROM ledgers WHERE company_id = ? ORDER BY account_code"_s,
             {kRestored}))
        restored << r.value(u"account_code"_s).toString() + u"|"_s + r.value(u"name_en"_s).toString() + u"|"_s +
                        r.value(u"opening_balance"_s).toString();
    EXPECT_EQ(restored.size(), round * 1200);
    EXPECT_EQ(restored, source);
}

// A new company's set-up killed in the middle of its restore leaves its folder with an empty
// database: the next new company takes the same identifier, and its restore brings the books.
TEST_F(DriveSyncKill, ARestoreKilledMidwayLeavesItsIdentifierToTheNextSetUp) {
    holdSnapshot = true;
    ASSERT_EQ(runChild(u"restore"_s, kRestored), u"at the snapshot"_s);
    holdSnapshot = false;
    ASSERT_TRUE(QDir(CompanyDataStore::folderPath(kRestored)).exists());
    EXPECT_EQ(CompanyDataStore::nextCompanyId(), kRestored);

    EXPECT_EQ(runChild(u"restore"_s, kRestored), u"restored success"_s);
    EXPECT_NE(CompanyDataStore::nextCompanyId(), kRestored)
        << "a restored company keeps its folder";
}

// The upload of a company's pending changes and its full snapshot against a fake drive on
// 127.0.0.1: the files' shapes, the outbox, the manifest's owner, the retries and the timers.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <functional>
#include <optional>

#include "drive_sync_world.h"
#include "fakes/debug_capture.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_outbox.h"
#include "services/db/company_data_exchange.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class DriveSyncTest : public ::testing::Test, public DriveSyncWorld {};

// Waits until the world's drive has been asked a GET since request `before` (the slow one),
// then destroys the service; false when no GET came.
bool destroyedWhileAGetWaits(DriveSyncWorld& t, std::size_t before) {
    const auto slowAsked = [&] {
        for (std::size_t i = before; i < t.peers.server.requests().size(); ++i)
            if (t.peers.server.requests()[i].method == "GET") return true;
        return false;
    };
    if (!QTest::qWaitFor(slowAsked, 5000)) return false;
    t.sync.reset();
    return true;
}

}  // namespace

// ---- the files ----------------------------------------------------------------------------------

TEST_F(DriveSyncTest, PendingRowsGoUpAsOneBatchFileListedInTheManifestAndAreMarked) {
    putBackup();
    const QString first = saveLedger(u"USR_A"_s);
    const QString second = saveLedger(u"USR_B"_s);
    books->ledger(u"USR_GONE"_s, u"Gone"_s, u"GRP_SUNDRY_DEBTORS"_s);
    db->execute(u"DELETE FROM ledgers WHERE account_code = 'USR_GONE'"_s);
    log(second, u"ledgers"_s, "UPDATE", QVariant(), u"USR_GONE"_s);  // deleted since: null
    log(second, u"ledgers"_s, "DELETE", QVariant(), u"USR_A"_s);     // exists again: still null
    run();

    const QString name = u"batch_"_s + QString::number(syncTestNow().toMSecsSinceEpoch()) + u".json"_s;
    EXPECT_EQ(listed(), QStringList{name});
    EXPECT_EQ(drive.createsOf(name), 1);
    const Json file = fileJson(name);
    ASSERT_EQ(file["batches"].size(), 2u);
    EXPECT_EQ(file["batches"][0]["batchId"], first.toStdString());
    EXPECT_EQ(file["batches"][1]["batchId"], second.toStdString());
    const Json& a = file["batches"][0]["entries"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : a.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"table", "recordId", "recordKey", "operation", "companyId", "data"}));
    EXPECT_EQ(a["table"], "ledgers");
    EXPECT_TRUE(a["recordId"].is_null());
    EXPECT_EQ(a["recordKey"], "USR_A");
    EXPECT_EQ(a["operation"], "INSERT");
    EXPECT_EQ(a["companyId"], kCo.toStdString());
    EXPECT_EQ(a["data"]["account_code"], "USR_A");
    EXPECT_EQ(a["data"]["name_en"], "Party USR_A");
    const Json& b = file["batches"][1]["entries"];
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]["data"]["account_code"], "USR_B");
    EXPECT_TRUE(b[1]["data"].is_null()) << "an update of a row deleted since";
    EXPECT_TRUE(b[2]["data"].is_null()) << "a deletion, though the key exists again";

    // The manifest: its keys in order, the unknown one kept by an append, the owner and the
    // writing computer written.
    std::vector<std::string> manifestKeys;
    const Json written = manifest();
    for (const auto& [k, v] : written.items()) manifestKeys.push_back(k);
    EXPECT_EQ(manifestKeys, (std::vector<std::string>{"lastFullSnapshotFile", "lastFullSnapshotAt", "incrementalFiles",
                                                      "updatedAt", "companyId", "writerId", "kept"}));
    EXPECT_EQ(manifest()["updatedAt"], "2026-04-10T10:00:00.000");
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(DriveOutbox(kCo).records().empty());
    EXPECT_TRUE(QDir(DriveOutbox(kCo).folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(DriveSyncTest, BillRowsCarryTheirRowsAndTwoRunsOfOneMillisecondGetTwoNames) {
    putBackup();
    test::BillSpec bill;
    bill.no = u"S/1"_s;
    bill.date = u"2026-04-10"_s;
    bill.party = u"ACC_CASH"_s;
    bill.taxable = 100;
    bill.grand = 118;
    const qint64 id = books->bill(bill);
    log(u"b1"_s, u"invoice_master"_s, "INSERT", id);
    log(u"b1"_s, u"invoice_master"_s, "UPDATE", id + 50);  // no such row
    run();
    log(u"b2"_s, u"invoice_master"_s, "UPDATE", id);
    run();  // the clock has not moved
    const QStringList names = listed();
    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names[0], names[1]);
    const Json first = fileJson(names[0]);
    EXPECT_EQ(first["batches"][0]["entries"][0]["recordId"], id);
    EXPECT_EQ(first["batches"][0]["entries"][0]["data"]["invoice_no"], "S/1");
    EXPECT_EQ(first["batches"][0]["entries"][0]["data"]["grand_total"], 118.0);
    EXPECT_TRUE(first["batches"][0]["entries"][1]["data"].is_null());
    EXPECT_EQ(pending(), 0);
}

// A table name in the log is data: only a table of the books is read, and it is quoted.
TEST_F(DriveSyncTest, ALogRowNamingNoTableOfTheBooksCarriesNoData) {
    putBackup();
    test::DebugCapture debug;
    log(u"b1"_s, u"evil; DROP TABLE ledgers"_s, "INSERT", 1);
    log(u"b1"_s, u"sqlite_master"_s, "INSERT", 1);
    run();
    const Json file = fileJson(listed().value(0));
    EXPECT_TRUE(file["batches"][0]["entries"][0]["data"].is_null());
    EXPECT_TRUE(file["batches"][0]["entries"][1]["data"].is_null());
    EXPECT_TRUE(debug.contains(u"is not one of the books"_s));
    EXPECT_TRUE(db->tableExists(u"ledgers"_s));
    EXPECT_EQ(pending(), 0);
}

// ---- the edge cases ---------------------------------------------------------------------------

TEST(DriveSyncEdgeCases, OneWorldPerCase) {
    struct Case {
        const char* name;
        std::function<void(DriveSyncWorld&)> arrange;
        std::function<void(DriveSyncWorld&)> check;
    };
    const std::vector<Case> cases = {
        {"three saves in a burst: one batch file after the last",
         [](DriveSyncWorld& t) {
             t.putBackup();
             for (const char* code : {"USR_1", "USR_2", "USR_3"}) {
                 t.saveLedger(QString::fromLatin1(code));
                 t.sync->scheduleSync(kCo);
                 QTest::qWait(10);
             }
             EXPECT_TRUE(t.listed().isEmpty());
             EXPECT_TRUE(QTest::qWaitFor([&] { return t.pending() == 0; }, 5000));
             t.settle();
         },
         [](DriveSyncWorld& t) {
             ASSERT_EQ(t.listed().size(), 1);
             EXPECT_EQ(t.fileJson(t.listed()[0])["batches"].size(), 3u);
         }},
        {"offline: nothing sent, rows pending, the timer armed again",
         [](DriveSyncWorld& t) {
             t.putBackup();
             t.network = u"offline"_s;
             t.saveLedger(u"USR_1"_s);
             t.run();
         },
         [](DriveSyncWorld& t) {
             EXPECT_TRUE(t.listed().isEmpty());
             EXPECT_TRUE(t.drive.sessionNames.isEmpty());
             EXPECT_EQ(t.pending(), 1);
             EXPECT_TRUE(t.sync->isSyncPending(kCo));
             EXPECT_EQ(t.sync->nextRetryDelay(kCo), std::chrono::milliseconds(120000));
         }},
        {"the 100th batch starts a snapshot that empties the list",
         [](DriveSyncWorld& t) {
             QStringList old;
             for (int i = 0; i < 99; ++i) old << u"batch_16000000%1.json"_s.arg(10000 + i);
             t.putBackup(3600, old);
             t.saveLedger(u"USR_1"_s);
             t.run();
             t.settle();
         },
         [](DriveSyncWorld& t) {
             const QString snapshot = QString::fromStdString(t.manifest()["lastFullSnapshotFile"].get<std::string>());
             EXPECT_TRUE(snapshot.startsWith(u"full_snapshot_"_s));
             EXPECT_EQ(t.manifest()["incrementalFiles"], Json::array());
             EXPECT_FALSE(t.manifest().contains("kept")) << "a snapshot drops a key it does not know";
             EXPECT_EQ(t.manifest()["companyId"], kCo.toStdString());
             EXPECT_TRUE(t.batchFilesOnDrive().isEmpty()) << t.batchFilesOnDrive().join(u' ').toStdString();
             EXPECT_FALSE(t.drive.files.count(u"full_snapshot_1700000000000.json"_s));
             EXPECT_EQ(t.fileJson(snapshot)["ledgers"][0]["account_code"], "USR_1");
         }},
        {"99 batches: no snapshot",
         [](DriveSyncWorld& t) {
             QStringList old;
             for (int i = 0; i < 98; ++i) old << u"batch_16000000%1.json"_s.arg(10000 + i);
             t.putBackup(3600, old);
             t.saveLedger(u"USR_1"_s);
             t.run();
             t.settle();
         },
         [](DriveSyncWorld& t) {
             EXPECT_EQ(t.listed().size(), 99);
             EXPECT_EQ(t.manifest()["lastFullSnapshotFile"], "full_snapshot_1700000000000.json");
         }},
        {"a snapshot 6 days 23 hours old: none",
         [](DriveSyncWorld& t) {
             t.putBackup((6 * 24 + 23) * 3600);
             t.saveLedger(u"USR_1"_s);
             t.run();
             t.settle();
         },
         [](DriveSyncWorld& t) {
             EXPECT_EQ(t.manifest()["lastFullSnapshotFile"], "full_snapshot_1700000000000.json");
             EXPECT_EQ(t.listed().size(), 1);
         }},
        {"a snapshot 7 days old: a new one",
         [](DriveSyncWorld& t) {
             t.putBackup(7 * 24 * 3600);
             t.saveLedger(u"USR_1"_s);
             t.run();
             t.settle();
         },
         [](DriveSyncWorld& t) {
             EXPECT_NE(t.manifest()["lastFullSnapshotFile"], "full_snapshot_1700000000000.json");
             EXPECT_EQ(t.manifest()["lastFullSnapshotAt"], "2026-04-10T10:00:00.000");
             EXPECT_TRUE(t.listed().isEmpty());
         }},
        {"no snapshot named: one after the first batch",
         [](DriveSyncWorld& t) {
             t.saveLedger(u"USR_1"_s);
             t.run();
             t.settle();
         },
         [](DriveSyncWorld& t) {
             EXPECT_TRUE(t.manifest()["lastFullSnapshotFile"].is_string());
             EXPECT_TRUE(t.listed().isEmpty());
             // The batch, then the manifest that lists it, then the snapshot.
             ASSERT_EQ(t.drive.sessionNames.size(), 3);
             EXPECT_TRUE(t.drive.sessionNames[0].startsWith(u"batch_"_s));
             EXPECT_EQ(t.drive.sessionNames[1], kManifest);
             EXPECT_TRUE(t.drive.sessionNames[2].startsWith(u"full_snapshot_"_s));
             EXPECT_EQ(t.pending(), 0);
         }},
        {"a first_link snapshot during an upload: false, nothing changed",
         [](DriveSyncWorld& t) {
             t.putBackup();
             t.saveLedger(u"USR_1"_s);
             std::optional<bool> answer;
             const QByteArray before = t.drive.bytesOf(kManifest);
             DriveBackupService::setStepHookForTests([&](const char* step) {
                 if (QByteArray(step) != "session" || answer) return;
                 answer = QCoro::waitFor(t.sync->uploadFullSnapshot(kCo, u"first_link"_s));
                 EXPECT_EQ(t.drive.bytesOf(kManifest), before);
             });
             t.run();
             DriveBackupService::setStepHookForTests({});
             ASSERT_TRUE(answer);
             EXPECT_FALSE(*answer);
         },
         [](DriveSyncWorld& t) {
             EXPECT_EQ(t.drive.sessionNames.size(), 1);
             EXPECT_EQ(t.listed().size(), 1);
         }},
        {"rows logged after the rows were read stay pending",
         [](DriveSyncWorld& t) {
             t.putBackup();
             t.saveLedger(u"USR_1"_s);
             DriveBackupService::setStepHookForTests([&](const char* step) {
                 if (QByteArray(step) == "session") t.saveLedger(u"USR_LATE"_s);
             });
             t.run();
             DriveBackupService::setStepHookForTests({});
         },
         [](DriveSyncWorld& t) {
             EXPECT_EQ(t.pending(), 1);
             EXPECT_EQ(t.fileJson(t.listed()[0])["batches"].size(), 1u);
         }},
        {"rows logged during a snapshot stay pending",
         [](DriveSyncWorld& t) {
             t.putBackup();
             t.saveLedger(u"USR_1"_s);
             DriveBackupService::setStepHookForTests([&](const char* step) {
                 if (QByteArray(step) == "session") t.saveLedger(u"USR_LATE"_s);
             });
             EXPECT_TRUE(QCoro::waitFor(t.sync->uploadFullSnapshot(kCo, u"fy_delete"_s)));
             DriveBackupService::setStepHookForTests({});
         },
         [](DriveSyncWorld& t) {
             EXPECT_EQ(t.pending(), 1);
             EXPECT_EQ(t.db->scalar(u"SELECT record_key FROM sync_log WHERE sync_status = 'PENDING'"_s)->toString(),
                       u"USR_LATE"_s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = std::make_unique<DriveSyncWorld>();
        c.arrange(*t);
        c.check(*t);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// ---- mends ----------------------------------------------------------------------------------------

// Company B linked to the account that keeps company A's backup: only the manifest is read.
TEST_F(DriveSyncTest, AnotherCompanysManifestStopsTheUploadAndTheSnapshot) {
    putBackup();
    Json theirs = manifest();
    theirs["companyId"] = "OVCOMP009";
    drive.put(kManifest, theirs);
    saveLedger(u"USR_1"_s);
    test::DebugCapture debug;
    run();
    EXPECT_TRUE(debug.contains(u"DriveSyncService._runPendingSync: the drive account holds the backup of another company"_s));
    EXPECT_FALSE(QCoro::waitFor(sync->uploadFullSnapshot(kCo, u"fy_delete"_s)));
    EXPECT_TRUE(debug.has(u"DriveSyncService.uploadFullSnapshot error: the drive account holds"_s));
    EXPECT_TRUE(drive.sessionNames.isEmpty());
    EXPECT_TRUE(drive.deleted.isEmpty());
    EXPECT_EQ(manifest()["companyId"], "OVCOMP009");
    EXPECT_EQ(pending(), 1);
    EXPECT_FALSE(sync->isSyncPending(kCo)) << "no retry against another company's backup";
    // The card hears why, not just "LINKED".
    const DriveSyncStatus status = QCoro::waitFor(sync->getStatus(kCo));
    EXPECT_TRUE(status.linked);
    EXPECT_EQ(status.stop, DriveSyncStop::otherCompany);
}

TEST_F(DriveSyncTest, AManifestWithoutItsCompanyCountsAsOwnAndGetsItAtTheNextWrite) {
    putBackup(3600, {}, false);
    saveLedger(u"USR_1"_s);
    run();
    EXPECT_EQ(manifest()["companyId"], kCo.toStdString());
    EXPECT_EQ(listed().size(), 1);
}

// The manifest write of a snapshot fails: the old manifest, snapshot and batches stay, and the
// backup restores as it was. The outbox finishes the snapshot at the next run.
TEST_F(DriveSyncTest, ASnapshotWhoseManifestWriteFailsLeavesTheOldBackupInForce) {
    putBackup(3600, {u"batch_1700000001000.json"_s});
    saveLedger(u"USR_1"_s);
    run();
    const QByteArray before = drive.bytesOf(kManifest);
    drive.switchMethod = "PATCH";
    drive.busyStatus = 500;
    drive.busyLeft = 10;
    EXPECT_FALSE(QCoro::waitFor(sync->uploadFullSnapshot(kCo, u"fy_delete"_s)));
    EXPECT_EQ(drive.bytesOf(kManifest), before);
    EXPECT_TRUE(drive.files.count(u"full_snapshot_1700000000000.json"_s));
    EXPECT_TRUE(drive.files.count(u"batch_1700000001000.json"_s));
    EXPECT_TRUE(drive.deleted.isEmpty());

    // 16a's restore on another computer rebuilds the books from the old backup.
    {
        auto body = [](CompanyLease& lease) -> QCoro::Task<RestoreResult> {
            DriveBackupService restorer;
            const QString elsewhere = u"OVCOMP002"_s;
            co_return co_await lease.carry(restorer.restoreFromDrive(elsewhere, kEmail));
        };
        peers.storeSignIn(u"OVCOMP002"_s, kEmail);
        EXPECT_EQ(QCoro::waitFor(DatabaseHelper::instance().runWithCompany(u"OVCOMP002"_s, std::move(body))),
                  RestoreResult::success);
    }

    drive.busyLeft = 0;
    saveLedger(u"USR_2"_s);
    run();
    EXPECT_TRUE(manifest()["lastFullSnapshotFile"].get<std::string>().rfind("full_snapshot_", 0) == 0);
    EXPECT_NE(manifest()["lastFullSnapshotFile"], "full_snapshot_1700000000000.json");
    // The batch of USR_2 came after the snapshot.
    EXPECT_EQ(listed().size(), 1);
    EXPECT_TRUE(drive.deleted.contains(u"batch_1700000001000.json"_s));
    EXPECT_EQ(pending(), 0);
}

// A batch that went up but never got into the manifest, then a snapshot: the batch is dropped
// and never listed, its rows marked by the snapshot.
TEST_F(DriveSyncTest, AnUnlistedOutboxBatchIsNeverListedAfterASnapshot) {
    putBackup();
    saveLedger(u"USR_1"_s);
    drive.switchMethod = "PATCH";
    drive.busyStatus = 500;
    drive.busyLeft = 10;
    run();
    ASSERT_EQ(DriveOutbox(kCo).records().size(), 1u);
    const QString batch = DriveOutbox(kCo).records()[0].name;
    EXPECT_TRUE(drive.files.count(batch));
    EXPECT_EQ(pending(), 1);
    drive.busyLeft = 0;
    const std::size_t failedWrites = peers.server.requests().size();
    EXPECT_TRUE(QCoro::waitFor(sync->uploadFullSnapshot(kCo, u"fy_delete"_s)));
    saveLedger(u"USR_2"_s);
    run();
    for (std::size_t i = failedWrites; i < peers.server.requests().size(); ++i) {
        const test::HttpRequest& r = peers.server.requests()[i];
        if (r.method == "PATCH") {
            EXPECT_FALSE(r.body.contains(batch.toUtf8())) << r.body.toStdString();
        }
    }
    EXPECT_FALSE(drive.files.count(batch));
    EXPECT_FALSE(listed().contains(batch));
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(DriveOutbox(kCo).records().empty());
}

// ---- the service going while its upload waits ----------------------------------------------------

// The service is destroyed while its upload waits on the drive's slow answer (as when the
// process-wide one is replaced): the upload ends without touching it, and its rows stay pending
// for the next run, which sends them.
TEST(DriveSyncGone, AServiceDestroyedWhileItsUploadWaitsLeavesItsRowsForTheNextRun) {
    struct Case {
        const char* name;
        bool byTimer;  // the timer's unit of work, else an upload started directly
    };
    for (const Case& c : {Case{"an upload started directly", false}, Case{"the timer's upload", true}}) {
        SCOPED_TRACE(c.name);
        auto t = std::make_unique<DriveSyncWorld>();
        t->putBackup();
        t->saveLedger(u"USR_1"_s);
        t->drive.switchMethod = "GET";
        t->drive.slowMs = 1500;  // long enough to see it asked for under load
        t->drive.slowLeft = 1;
        const std::size_t before = t->peers.server.requests().size();
        std::optional<QCoro::Task<>> upload;
        if (c.byTimer) t->sync->scheduleSync(kCo);
        else upload.emplace(t->sync->uploadPendingChanges(kCo));
        ASSERT_TRUE(destroyedWhileAGetWaits(*t, before));
        const auto ended = [&] {
            return upload ? upload->isReady() : DatabaseHelper::instance().leaseCount(kCo) == 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(ended, 15000));
        EXPECT_EQ(t->pending(), 1);
        EXPECT_TRUE(t->drive.sessionNames.isEmpty());
        EXPECT_TRUE(t->listed().isEmpty());

        t->sync = std::make_unique<SyncUnderTest>();  // the next run
        t->run();
        EXPECT_EQ(t->pending(), 0);
        ASSERT_EQ(t->listed().size(), 1);
        EXPECT_EQ(t->fileJson(t->listed()[0])["batches"][0]["entries"][0]["recordKey"], "USR_1");
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A snapshot, a take-over or a restore whose service is destroyed while it waits on the drive's
// slow answer ends without touching the service: nothing goes up and nothing is restored.
TEST(DriveSyncGone, ASnapshotTakeOverOrRestoreWhoseServiceIsDestroyedWhileItWaitsEndsThere) {
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(SyncUnderTest&)> start;
        bool booksElsewhere;  // the books are not here yet: the restore's case
    };
    const Case cases[] = {
        {"a snapshot the user asked for",
         [](SyncUnderTest& s) -> QCoro::Task<bool> {
             const QString reason = u"manual"_s;
             co_return co_await s.uploadFullSnapshot(kCo, reason);
         },
         false},
        {"a take-over",
         [](SyncUnderTest& s) -> QCoro::Task<bool> { co_return co_await s.takeOverBackup(kCo); },
         false},
        {"a restore",
         [](SyncUnderTest& s) -> QCoro::Task<bool> {
             const QString email = kEmail;
             const RestoreResult r = co_await s.restoreFromDrive(kCo, email);
             co_return r == RestoreResult::success;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = std::make_unique<DriveSyncWorld>();
        t->putBackup();
        if (c.booksElsewhere) {
            SqlTransaction txn(*t->db);
            DatabaseHelper::instance().deleteAllCompanyData(txn, kCo);
            t->db->execute(u"DELETE FROM sync_log"_s);
            txn.commit();
        }
        const QByteArray manifestBefore = t->drive.bytesOf(kManifest);
        t->drive.switchMethod = "GET";
        t->drive.slowMs = 1500;  // long enough to see it asked for under load
        t->drive.slowLeft = 1;
        const std::size_t before = t->peers.server.requests().size();
        QCoro::Task<bool> work = c.start(*t->sync);
        ASSERT_TRUE(destroyedWhileAGetWaits(*t, before));
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.isReady(); }, 15000));
        EXPECT_FALSE(QCoro::waitFor(std::move(work)));
        EXPECT_TRUE(t->drive.sessionNames.isEmpty());
        EXPECT_EQ(t->drive.bytesOf(kManifest), manifestBefore);
        if (c.booksElsewhere) {
            EXPECT_EQ(
                t->db->scalar(u"SELECT COUNT(*) FROM companies WHERE id = ?"_s, {kCo})->toInt(), 0);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// ---- a sign-in the drive refuses
// ------------------------------------------------------------------

// The token endpoint refuses the stored sign-in for good (access revoked, or expired): the
// run stops with that reason and no retry of its own, the rows and the stored sign-in stay,
// and each later run asks the endpoint once more; once it answers, the rows go up.
TEST_F(DriveSyncTest, ASignInTheDriveRefusesStopsTheSavesSaysSoAndEachNewRunTriesOnce) {
    putBackup();
    peers.storeSignIn(kCo, kEmail, fixedNow().addSecs(-60));  // the access token has expired
    drive.tokenError = "invalid_grant";
    saveLedger(u"USR_1"_s);
    run();
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(drive.tokenRefreshes, 1);
    EXPECT_FALSE(sync->isSyncPending(kCo)) << "no retry of its own";
    DriveSyncStatus s = QCoro::waitFor(sync->getStatus(kCo));
    EXPECT_TRUE(s.linked);
    EXPECT_EQ(s.pending, 1);
    EXPECT_EQ(s.stop, DriveSyncStop::signInRefused);
    EXPECT_FALSE(peers.storedJson(kCo).is_null()) << "the stored sign-in stays";

    saveLedger(u"USR_2"_s);
    run();
    EXPECT_EQ(drive.tokenRefreshes, 2);
    EXPECT_EQ(pending(), 2);
    EXPECT_EQ(QCoro::waitFor(sync->getStatus(kCo)).stop, DriveSyncStop::signInRefused);

    drive.tokenError.clear();
    run();
    EXPECT_EQ(pending(), 0);
    s = QCoro::waitFor(sync->getStatus(kCo));
    EXPECT_EQ(s.stop, DriveSyncStop::none);
}

// ---- timers and retries ---------------------------------------------------------------------------

TEST_F(DriveSyncTest, AFailedUploadRetriesLaterWithLongerWaitsAndTheNetworkComingBackFiresIt) {
    putBackup();
    sync->setRetryDelays(std::chrono::milliseconds(100), std::chrono::milliseconds(300));
    saveLedger(u"USR_1"_s);
    drive.switchMethod = "POST";
    drive.busyLeft = 1000;
    run();
    EXPECT_EQ(pending(), 1);
    EXPECT_TRUE(sync->isSyncPending(kCo));
    EXPECT_EQ(sync->nextRetryDelay(kCo), std::chrono::milliseconds(200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync->nextRetryDelay(kCo) == std::chrono::milliseconds(300); }, 5000));
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sync->busy(kCo) && sync->isSyncPending(kCo); }, 5000));
    EXPECT_EQ(sync->nextRetryDelay(kCo), std::chrono::milliseconds(300)) << "never past the longest";
    // Back: the drive answers again, and a long wait is cut short by the network's return.
    sync->setRetryDelays(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
    drive.busyLeft = 0;
    run();
    EXPECT_EQ(pending(), 0);
    sync->cancelSync(kCo);
    // A retry whose timer fired during that run runs right after it: the offline run below
    // must not find it still busy.
    ASSERT_TRUE(settle());
    // Offline: a long wait is armed, and only the network's return cuts it short.
    saveLedger(u"USR_2"_s);
    network = u"offline"_s;
    run();
    ASSERT_TRUE(sync->isSyncPending(kCo));
    peers.channels.messenger().sendEvent("orvanta/connectivity", "networkChanged", "\"offline\"");
    QTest::qWait(30);
    EXPECT_EQ(pending(), 1) << "offline fires nothing";
    EXPECT_TRUE(sync->isSyncPending(kCo));
    network = u"wireless"_s;
    peers.channels.messenger().sendEvent("orvanta/connectivity", "networkChanged", "\"wireless\"");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 5000));
    settle();
    EXPECT_FALSE(sync->isSyncPending(kCo));
    EXPECT_EQ(sync->nextRetryDelay(kCo), std::chrono::milliseconds(60000));
}

// A timer that fires while the company's upload runs runs once that upload has ended.
TEST_F(DriveSyncTest, ASaveDuringAnUploadGoesUpRightAfterIt) {
    putBackup();
    saveLedger(u"USR_1"_s);
    bool saved = false;
    DriveBackupService::setStepHookForTests([&](const char* step) {
        if (QByteArray(step) != "session" || saved) return;
        saved = true;
        saveLedger(u"USR_2"_s);
        sync->scheduleSync(kCo);
        QTest::qWait(60);  // its timer fires while this upload runs
    });
    sync->scheduleSync(kCo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 5000));
    settle();
    EXPECT_EQ(listed().size(), 2);
}

// Offline, three saves; the program ends; a new one opens the company online: one batch of the
// three saves in order.
TEST_F(DriveSyncTest, SavesMadeOfflineGoUpInOrderWhenTheCompanyIsOpenedOnline) {
    putBackup();
    network = u"offline"_s;
    QStringList batches;
    for (const char* code : {"USR_1", "USR_2", "USR_3"}) {
        batches << saveLedger(QString::fromLatin1(code));
        sync->scheduleSync(kCo);
        QTest::qWait(10);
    }
    QTest::qWait(100);
    settle();
    EXPECT_EQ(pending(), 3);
    sync = std::make_unique<SyncUnderTest>();  // the next process
    sync->setSyncDelay(std::chrono::milliseconds(30));
    network = u"wired"_s;
    sync->scheduleSync(kCo);  // as the home shell does when the company opens
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending() == 0; }, 5000));
    settle();
    ASSERT_EQ(listed().size(), 1);
    const Json file = fileJson(listed()[0]);
    ASSERT_EQ(file["batches"].size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file["batches"][i]["batchId"], batches[i].toStdString());
}

// The company linked anew to another account: what its outbox held for the old one is dropped
// and its rows go up to the new account. A deleted backup leaves no outbox behind.
TEST_F(DriveSyncTest, TheOutboxBelongsToOneAccountAndGoesWithItsBackup) {
    putBackup();
    saveLedger(u"USR_1"_s);
    drive.switchMethod = "PATCH";
    drive.busyStatus = 500;
    drive.busyLeft = 10;
    run();
    ASSERT_EQ(DriveOutbox(kCo).records().size(), 1u);
    const QString stale = DriveOutbox(kCo).records()[0].name;
    drive.busyLeft = 0;
    const QString other = u"other@example.in"_s;
    db->execute(u"UPDATE companies SET google_account_email = ? WHERE id = ?"_s, {other, kCo});
    peers.storeSignIn(kCo, other);
    sync->cancelSync(kCo);
    Clock::setFixed(syncTestNow().addSecs(1));
    run();
    ASSERT_EQ(listed().size(), 1);
    EXPECT_NE(listed()[0], stale);
    EXPECT_EQ(fileJson(listed()[0])["batches"][0]["entries"][0]["recordKey"], "USR_1");
    EXPECT_EQ(pending(), 0);

    saveLedger(u"USR_2"_s);
    drive.busyLeft = 10;
    run();
    ASSERT_EQ(DriveOutbox(kCo).records().size(), 1u);
    drive.busyLeft = 0;
    EXPECT_EQ(QCoro::waitFor(sync->deleteCompanyBackup(kCo)), DriveDeleteResult::deleted);
    EXPECT_TRUE(DriveOutbox(kCo).records().empty());
    EXPECT_TRUE(QDir(DriveOutbox(kCo).folder()).entryList(QDir::Files).isEmpty());
}

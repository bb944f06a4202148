// Whose backup it is: one computer writes a backup, a second one that restored it stops and
// says so until its user takes it over, a restore under a new identifier rewrites the backup
// for it, and a full drive keeps the saves until there is room. Against the fake drive on
// 127.0.0.1, the two computers as two services with their own identifiers.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtTest/QTest>

#include <set>

#include "drive_sync_world.h"
#include "fakes/debug_capture.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOther = u"OVCOMP002"_s;  // the company as the second computer restored it
const QString kFirstComputer = u"computer-A"_s;
const QString kSecondComputer = u"computer-B"_s;

// The first computer writes kCo's backup; the second computer holds kOther in the same data
// root and runs a service of its own.
struct TwoComputers : DriveSyncWorld {
    TwoComputers() {
        sync->setComputerIdForTests(kFirstComputer);
        second.setComputerIdForTests(kSecondComputer);
        peers.storeSignIn(kOther, kEmail);
    }

    // Runs `work` on the second computer's service with its company's books in force.
    template <typename T>
    T onSecond(std::function<QCoro::Task<T>(SyncUnderTest&)> work) {
        auto body = [this, work](CompanyLease& lease) -> QCoro::Task<T> {
            co_return co_await lease.carry(work(second));
        };
        return QCoro::waitFor(DatabaseHelper::instance().runWithCompany(kOther, std::move(body)));
    }
    RestoreResult restoreOnSecond() {
        return onSecond<RestoreResult>([](SyncUnderTest& s) { return s.restoreFromDrive(kOther, kEmail); });
    }
    void runOnSecond() {
        onSecond<bool>([](SyncUnderTest& s) -> QCoro::Task<bool> {
            co_await s.uploadPendingChanges(kOther);
            co_return true;
        });
    }
    bool takeOverOnSecond() {
        return onSecond<bool>([](SyncUnderTest& s) { return s.takeOverBackup(kOther); });
    }
    DriveSyncStatus statusOnSecond() {
        return onSecond<DriveSyncStatus>([](SyncUnderTest& s) { return s.getStatus(kOther); });
    }
    // One save on the second computer: a ledger and its log row.
    void saveOnSecond(const QString& code) {
        onSecond<bool>([code](SyncUnderTest&) -> QCoro::Task<bool> {
            auto books = DatabaseHelper::instance().database();
            Books(*books, kOther, false).ledger(code, u"Party "_s + code, u"GRP_SUNDRY_DEBTORS"_s);
            books->execute(u"INSERT INTO sync_log (batch_id, table_name, record_key, operation, company_id, "
                           "created_at) VALUES (?, 'ledgers', ?, 'INSERT', ?, '2026-04-10T10:00:00.000')"_s,
                           {QVariant(u"b-"_s + code), code, kOther});
            co_return true;
        });
    }
    int pendingOnSecond() {
        return onSecond<int>([](SyncUnderTest&) -> QCoro::Task<int> {
            co_return DatabaseHelper::instance()
                .database()
                ->scalar(u"SELECT COUNT(*) FROM sync_log WHERE sync_status = 'PENDING'"_s)
                ->toInt();
        });
    }
    DriveSyncStatus status() { return QCoro::waitFor(sync->getStatus(kCo)); }
    // Two writers on one backup: the second computer restores the first one's backup as a
    // company of its own, which makes it the writer; the first computer's user takes the backup
    // back and writes one batch (USR_A0); the second saves and runs once, which tells it; each
    // then saves once more (USR_B1 and USR_A1), nothing of it sent yet.
    void bothSaving() {
        putBackup();
        ASSERT_EQ(restoreOnSecond(), RestoreResult::success);
        ASSERT_EQ(writer(), kSecondComputer.toStdString());
        ASSERT_TRUE(QCoro::waitFor(sync->takeOverBackup(kCo)));
        saveLedger(u"USR_A0"_s);
        run();
        ASSERT_EQ(writer(), kFirstComputer.toStdString());
        ASSERT_EQ(listed().size(), 1);
        saveOnSecond(u"USR_B1"_s);
        runOnSecond();
        saveLedger(u"USR_A1"_s);
    }
    // Whether a save of ledger `code` is on the drive: in the snapshot the manifest names or in
    // a batch it lists.
    bool onDrive(const QString& code) const {
        const Json m = manifest();
        const std::string wanted = code.toStdString();
        if (m["lastFullSnapshotFile"].is_string()) {
            const Json snapshot = fileJson(QString::fromStdString(m["lastFullSnapshotFile"].get<std::string>()));
            const Json ledgers = snapshot.value("ledgers", Json::array());
            for (const Json& row : ledgers)
                if (row.value("account_code", std::string()) == wanted) return true;
        }
        for (const QString& name : listed()) {
            const Json batches = fileJson(name).value("batches", Json::array());
            for (const Json& batch : batches)
                for (const Json& entry : batch.value("entries", Json::array()))
                    if (entry.value("recordKey", std::string()) == wanted) return true;
        }
        return false;
    }
    std::string writer() const { return manifest().value("writerId", std::string()); }
    // Every company a snapshot file's rows name (a company's own row by its id).
    std::set<std::string> companiesIn(const QString& snapshotName) const {
        std::set<std::string> ids;
        const Json snapshot = fileJson(snapshotName);
        for (const auto& [table, rows] : snapshot.items())
            for (const Json& row : rows) {
                const char* key = table == "companies" ? "id" : "company_id";
                if (row.contains(key)) ids.insert(row[key].get<std::string>());
            }
        return ids;
    }

    SyncUnderTest second;
};

class DriveBackupOwnerTest : public ::testing::Test, public TwoComputers {};

}  // namespace

// The first computer uploads while the second, which restored the same backup, saves and runs
// at every step of the first's upload: the second sends nothing and says why; every batch of
// the first stays listed.
TEST(DriveBackupOwner, TwoWritersInterleavedAtEveryStepTheSecondStopsAndNoBatchOfTheFirstIsLost) {
    for (const char* step : {"session", "sent", "listed", "marking"}) {
        SCOPED_TRACE(step);
        auto t = std::make_unique<TwoComputers>();
        t->bothSaving();
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(t->statusOnSecond().stop, DriveSyncStop::otherComputer) << "known from its last run";
        bool interleaved = false;
        DriveBackupService::setStepHookForTests([&](const char* at) {
            if (interleaved || QByteArray(at) != step) return;
            interleaved = true;
            const QByteArray manifestBefore = t->drive.bytesOf(kManifest);
            const qsizetype sessionsBefore = t->drive.sessionNames.size();
            const int updatesBefore = t->drive.mediaUpdates;
            t->runOnSecond();
            EXPECT_EQ(t->drive.sessionNames.size(), sessionsBefore) << "the second sends nothing";
            EXPECT_EQ(t->drive.mediaUpdates, updatesBefore);
            EXPECT_EQ(t->drive.bytesOf(kManifest), manifestBefore);
        });
        test::DebugCapture debug;
        t->run();
        DriveBackupService::setStepHookForTests({});
        ASSERT_TRUE(interleaved);

        EXPECT_TRUE(debug.contains(u"the backup is written from another computer; nothing is sent"_s));
        EXPECT_EQ(t->pendingOnSecond(), 1);
        const DriveSyncStatus second = t->statusOnSecond();
        EXPECT_TRUE(second.linked);
        EXPECT_EQ(second.pending, 1);
        EXPECT_EQ(second.stop, DriveSyncStop::otherComputer);
        EXPECT_FALSE(t->second.isSyncPending(kOther)) << "no retry against another computer's backup";

        ASSERT_EQ(t->listed().size(), 2);
        EXPECT_EQ(t->fileJson(t->listed()[0])["batches"][0]["entries"][0]["recordKey"], "USR_A0");
        EXPECT_EQ(t->fileJson(t->listed()[1])["batches"][0]["entries"][0]["recordKey"], "USR_A1");
        EXPECT_EQ(t->writer(), kFirstComputer.toStdString());
        EXPECT_EQ(t->manifest()["companyId"], kCo.toStdString());
        EXPECT_EQ(t->pending(), 0);
        EXPECT_EQ(t->status().stop, DriveSyncStop::none);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A take-over that races the other computer's manifest write, with either computer held
// between its check of the manifest and its write ("checked"), or between its write and what
// follows it ("listed"), while the other one runs whole. Whichever manifest stands, the drive
// still holds every file it names and a restore gives that computer's rows; the other computer
// says that the backup is written elsewhere and keeps its rows pending.
TEST(DriveBackupOwner, ATakeOverRacingTheOtherComputersWriteLeavesABackupThatRestores) {
    struct Case {
        const char* step;
        bool firstHeld;    // the first computer's upload is held, else the second's take-over
        bool firstStands;  // whose manifest stands at the end
    };
    const Case cases[] = {
        {"checked", true, true},    // the take-over lands between the first's check and write
        {"listed", true, false},    // ... between the first's write and its read-back
        {"checked", false, false},  // the first's upload lands before the take-over's write
        {"listed", false, false},   // ... after the take-over's write
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.firstHeld ? " of the upload" : " of the take-over"));
        auto t = std::make_unique<TwoComputers>();
        t->bothSaving();
        if (::testing::Test::HasFatalFailure()) return;
        // The grace of a real program: a take-over's old files outlive the race.
        DriveBackupService::setOldFilesGraceForTests(std::chrono::minutes(10));
        bool held = false;
        DriveBackupService::setStepHookForTests([&](const char* at) {
            if (held || QByteArray(at) != c.step) return;
            held = true;
            if (c.firstHeld) {
                EXPECT_TRUE(t->takeOverOnSecond());
            } else {
                t->run();
            }
        });
        const bool tookOver = c.firstHeld ? (t->run(), true) : t->takeOverOnSecond();
        DriveBackupService::setStepHookForTests({});
        ASSERT_TRUE(held);
        EXPECT_EQ(tookOver, true);

        // Each computer learns at its next run at the latest, past the grace of old files.
        Clock::setFixed(syncTestNow().addSecs(3600));
        t->saveLedger(u"USR_A2"_s);
        t->run();
        t->saveOnSecond(u"USR_B2"_s);
        t->runOnSecond();

        EXPECT_EQ(t->writer(), (c.firstStands ? kFirstComputer : kSecondComputer).toStdString());
        const DriveSyncStatus first = t->status();
        const DriveSyncStatus second = t->statusOnSecond();
        EXPECT_EQ(first.stop, c.firstStands ? DriveSyncStop::none : DriveSyncStop::otherComputer);
        EXPECT_EQ(second.stop, c.firstStands ? DriveSyncStop::otherComputer : DriveSyncStop::none);
        if (c.firstStands) {
            EXPECT_EQ(t->pending(), 0);
            EXPECT_GE(t->pendingOnSecond(), 1);
        } else {
            EXPECT_EQ(t->pendingOnSecond(), 0);
            // An upload that finds the take-over's manifest, before its write or after it,
            // keeps its rows, and so does the next one.
            EXPECT_EQ(t->pending(), std::string(c.step) == "listed" ? 2 : 1);
        }

        // Every file the standing manifest names is on the drive, and a third computer
        // restores from it the rows of the computer that wrote it.
        const Json m = t->manifest();
        EXPECT_TRUE(t->drive.files.count(
            QString::fromStdString(m["lastFullSnapshotFile"].get<std::string>())));
        for (const QString& name : t->listed()) {
            EXPECT_TRUE(t->drive.files.count(name)) << name.toStdString();
        }
        const QString third = u"OVCOMP003"_s;
        t->peers.storeSignIn(third, kEmail);
        auto restoreThird = [third](CompanyLease& lease) -> QCoro::Task<QStringList> {
            DriveBackupService elsewhere;
            elsewhere.setComputerIdForTests(u"computer-C"_s);
            const RestoreResult r = co_await lease.carry(elsewhere.restoreFromDrive(third, kEmail));
            QStringList codes;
            if (r != RestoreResult::success) co_return codes;
            for (const QVariantMap& row : DatabaseHelper::instance().database()->query(
                     u"SELECT account_code FROM ledgers WHERE company_id = ? AND "
                     "account_code LIKE 'USR_%' ORDER BY account_code"_s,
                     {third}))
                codes << row.value(u"account_code"_s).toString();
            co_return codes;
        };
        const QStringList restored = QCoro::waitFor(
            DatabaseHelper::instance().runWithCompany(third, std::move(restoreThird)));
        const QStringList expected = c.firstStands
                                         ? QStringList{u"USR_A0"_s, u"USR_A1"_s, u"USR_A2"_s}
                                         : QStringList{u"USR_B1"_s, u"USR_B2"_s};
        EXPECT_EQ(restored, expected);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The second computer's user takes the backup over, at any step of the first's upload: from
// then on the backup is the second computer's books, and the first one stops and says so.
TEST(DriveBackupOwner, TakingOverIsTheUsersChoiceAndTheFirstComputerIsToldTheSame) {
    for (const char* step : {"session", "sent", "listed", "marking"}) {
        SCOPED_TRACE(step);
        auto t = std::make_unique<TwoComputers>();
        t->bothSaving();
        if (::testing::Test::HasFatalFailure()) return;
        // The take-over's own snapshot passes the same steps: only the first one's counts.
        bool started = false;
        bool tookOver = false;
        DriveBackupService::setStepHookForTests([&](const char* at) {
            if (started || QByteArray(at) != step) return;
            started = true;
            tookOver = t->takeOverOnSecond();
            EXPECT_TRUE(tookOver);
        });
        t->run();
        DriveBackupService::setStepHookForTests({});
        ASSERT_TRUE(tookOver);

        // The backup is the second computer's snapshot, named for its company.
        const Json m = t->manifest();
        EXPECT_EQ(t->writer(), kSecondComputer.toStdString());
        EXPECT_EQ(m["companyId"], kOther.toStdString());
        const QString snapshot = QString::fromStdString(m["lastFullSnapshotFile"].get<std::string>());
        EXPECT_NE(snapshot, u"full_snapshot_1700000000000.json"_s);
        EXPECT_EQ(t->companiesIn(snapshot), std::set<std::string>{kOther.toStdString()});
        EXPECT_EQ(t->pendingOnSecond(), 0);
        EXPECT_EQ(t->statusOnSecond().stop, DriveSyncStop::none);

        // The first computer's next save stays with it, and its card is told why.
        const QByteArray manifestBefore = t->drive.bytesOf(kManifest);
        const qsizetype sessionsBefore = t->drive.sessionNames.size();
        t->saveLedger(u"USR_A2"_s);
        t->run();
        EXPECT_EQ(t->drive.bytesOf(kManifest), manifestBefore);
        EXPECT_EQ(t->drive.sessionNames.size(), sessionsBefore);
        EXPECT_GE(t->pending(), 1);
        EXPECT_EQ(t->status().stop, DriveSyncStop::otherComputer);

        // The second computer goes on writing batches on top of its snapshot.
        t->saveOnSecond(u"USR_B2"_s);
        t->runOnSecond();
        EXPECT_EQ(t->pendingOnSecond(), 0);
        ASSERT_EQ(t->listed().size(), 1);
        EXPECT_EQ(t->fileJson(t->listed()[0])["batches"][0]["entries"][0]["recordKey"], "USR_B2");
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A computer that already has OVCOMP001 restores another computer's backup of OVCOMP001 as a
// new company: the backup is rewritten for the identifier the company has now, and its saves
// go up.
TEST_F(DriveBackupOwnerTest, ARestoreUnderANewIdentifierRewritesTheBackupForItAndSavesGoUp) {
    books->ledger(u"USR_A0"_s, u"Party A0"_s, u"GRP_SUNDRY_DEBTORS"_s);
    putBackup();  // written before the writer was named
    ASSERT_EQ(restoreOnSecond(), RestoreResult::success);
    Json m = manifest();
    EXPECT_EQ(m["companyId"], kOther.toStdString());
    EXPECT_EQ(writer(), kSecondComputer.toStdString());
    const QString snapshot = QString::fromStdString(m["lastFullSnapshotFile"].get<std::string>());
    EXPECT_EQ(companiesIn(snapshot), std::set<std::string>{kOther.toStdString()});
    EXPECT_EQ(fileJson(snapshot)["companies"][0]["id"], kOther.toStdString());
    EXPECT_FALSE(drive.files.count(u"full_snapshot_1700000000000.json"_s));

    // A save reaches the drive within the sync's time.
    saveOnSecond(u"USR_B1"_s);
    onSecond<bool>([](SyncUnderTest& s) -> QCoro::Task<bool> {
        s.setSyncDelay(std::chrono::milliseconds(30));
        s.scheduleSync(kOther);
        co_return true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return pendingOnSecond() == 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second.busy(kOther); }, 5000));
    ASSERT_EQ(listed().size(), 1);
    EXPECT_EQ(fileJson(listed()[0])["batches"][0]["entries"][0]["companyId"], kOther.toStdString());
    EXPECT_EQ(manifest()["companyId"], kOther.toStdString());
    const DriveSyncStatus status = statusOnSecond();
    EXPECT_TRUE(status.linked);
    EXPECT_EQ(status.stop, DriveSyncStop::none);

    // A third computer restores it again, every row and entry under its own identifier.
    const QString third = u"OVCOMP003"_s;
    peers.storeSignIn(third, kEmail);
    auto restoreThird = [third](CompanyLease& lease) -> QCoro::Task<int> {
        DriveBackupService elsewhere;
        elsewhere.setComputerIdForTests(u"computer-C"_s);
        const RestoreResult r = co_await lease.carry(elsewhere.restoreFromDrive(third, kEmail));
        if (r != RestoreResult::success) co_return -1;
        co_return DatabaseHelper::instance()
            .database()
            ->scalar(u"SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND account_code = 'USR_B1'"_s, {third})
            ->toInt();
    };
    EXPECT_EQ(QCoro::waitFor(DatabaseHelper::instance().runWithCompany(third, std::move(restoreThird))), 1);
}

// A backup that another computer writes, restored here as a company of its own: the user
// starts a copy of their own, which this computer writes from its first snapshot (that of the
// restore, or the next upload's when that one does not get through); a save reaches the drive
// within the sync's time, and the computer that wrote the backup is told that it no longer does.
TEST(DriveBackupOwner, ARestoreUnderANewIdentifierOfABackupAnotherComputerWritesIsWrittenFromHereAtOnce) {
    for (const bool restoreSnapshotFails : {false, true}) {
        SCOPED_TRACE(restoreSnapshotFails ? "the restore's snapshot fails" : "the restore's snapshot goes up");
        auto t = std::make_unique<TwoComputers>();
        t->putBackup();
        t->saveLedger(u"USR_A0"_s);
        t->run();
        ASSERT_EQ(t->writer(), kFirstComputer.toStdString());
        if (restoreSnapshotFails) {
            t->drive.switchMethod = "POST";
            t->drive.busyLeft = 1000;
        }
        ASSERT_EQ(t->restoreOnSecond(), RestoreResult::success);
        t->drive.busyLeft = 0;
        if (!restoreSnapshotFails) {
            EXPECT_EQ(t->writer(), kSecondComputer.toStdString());
            EXPECT_EQ(t->manifest()["companyId"], kOther.toStdString());
        }
        EXPECT_EQ(t->statusOnSecond().stop, DriveSyncStop::none) << "nothing waits for a take-over";

        t->saveOnSecond(u"USR_B1"_s);
        t->onSecond<bool>([](SyncUnderTest& s) -> QCoro::Task<bool> {
            s.setSyncDelay(std::chrono::milliseconds(30));
            s.scheduleSync(kOther);
            co_return true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return t->pendingOnSecond() == 0; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !t->second.busy(kOther); }, 10000));
        EXPECT_TRUE(t->onDrive(u"USR_B1"_s));
        EXPECT_TRUE(t->onDrive(u"USR_A0"_s)) << "the restored books went up with it";
        EXPECT_EQ(t->writer(), kSecondComputer.toStdString());
        EXPECT_EQ(t->manifest()["companyId"], kOther.toStdString());
        const QString snapshot =
            QString::fromStdString(t->manifest()["lastFullSnapshotFile"].get<std::string>());
        EXPECT_EQ(t->companiesIn(snapshot), std::set<std::string>{kOther.toStdString()});
        EXPECT_EQ(t->statusOnSecond().stop, DriveSyncStop::none);

        // The first computer's next save stays with it, and its card says why.
        const QByteArray manifestBefore = t->drive.bytesOf(kManifest);
        const qsizetype sessionsBefore = t->drive.sessionNames.size();
        t->saveLedger(u"USR_A1"_s);
        t->run();
        EXPECT_EQ(t->drive.bytesOf(kManifest), manifestBefore);
        EXPECT_EQ(t->drive.sessionNames.size(), sessionsBefore);
        EXPECT_EQ(t->pending(), 1);
        EXPECT_EQ(t->status().stop, DriveSyncStop::otherComputer);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The same books moved to a new computer: restored here under the identifier they have, from
// a backup another computer writes. Nothing goes up and the card says whose backup it is
// until the user takes it over; then this computer writes it.
TEST_F(DriveBackupOwnerTest, ARestoreUnderTheSameIdentifierWaitsForTheUsersTakeOverAndSaysSo) {
    putBackup();
    saveLedger(u"USR_A0"_s);
    run();
    ASSERT_EQ(writer(), kFirstComputer.toStdString());
    // This data root becomes the new computer: the company's books are not here yet.
    {
        SqlTransaction txn(*db);
        DatabaseHelper::instance().deleteAllCompanyData(txn, kCo);
        db->execute(u"DELETE FROM sync_log"_s);
        txn.commit();
    }
    SyncUnderTest& here = second;
    const QByteArray manifestBefore = drive.bytesOf(kManifest);
    const qsizetype sessionsBefore = drive.sessionNames.size();
    ASSERT_EQ(QCoro::waitFor(here.restoreFromDrive(kCo, kEmail)), RestoreResult::success);
    EXPECT_EQ(db->scalar(u"SELECT COUNT(*) FROM ledgers WHERE account_code = 'USR_A0'"_s)->toInt(), 1);
    EXPECT_EQ(drive.bytesOf(kManifest), manifestBefore);
    EXPECT_EQ(drive.sessionNames.size(), sessionsBefore);
    DriveSyncStatus status = QCoro::waitFor(here.getStatus(kCo));
    EXPECT_TRUE(status.linked);
    EXPECT_EQ(status.stop, DriveSyncStop::otherComputer);

    saveLedger(u"USR_B1"_s);
    test::DebugCapture debug;
    QCoro::waitFor(here.uploadPendingChanges(kCo));
    EXPECT_TRUE(debug.contains(u"the backup is written from another computer; nothing is sent"_s));
    EXPECT_EQ(drive.bytesOf(kManifest), manifestBefore);
    EXPECT_EQ(drive.sessionNames.size(), sessionsBefore);
    EXPECT_FALSE(here.isSyncPending(kCo));
    status = QCoro::waitFor(here.getStatus(kCo));
    EXPECT_EQ(status.pending, 1);
    EXPECT_EQ(status.stop, DriveSyncStop::otherComputer);

    ASSERT_TRUE(QCoro::waitFor(here.takeOverBackup(kCo)));
    EXPECT_EQ(writer(), kSecondComputer.toStdString());
    EXPECT_EQ(manifest()["companyId"], kCo.toStdString());
    EXPECT_TRUE(onDrive(u"USR_B1"_s));
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(QCoro::waitFor(here.getStatus(kCo)).stop, DriveSyncStop::none);
}

// The restore's own snapshot does not get through: the backup keeps the old identifier, which
// counts as the company's, and the next upload replaces it by a snapshot before any batch.
TEST_F(DriveBackupOwnerTest, ARestoreWhoseSnapshotFailsIsRewrittenByTheNextUpload) {
    putBackup();
    drive.switchMethod = "POST";
    drive.busyLeft = 1000;
    test::DebugCapture debug;
    ASSERT_EQ(restoreOnSecond(), RestoreResult::success);
    EXPECT_TRUE(debug.contains(u"until the next upload replaces it"_s));
    EXPECT_EQ(manifest()["companyId"], kCo.toStdString());
    drive.busyLeft = 0;

    saveOnSecond(u"USR_B1"_s);
    runOnSecond();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second.busy(kOther); }, 5000));
    const Json m = manifest();
    EXPECT_EQ(m["companyId"], kOther.toStdString());
    EXPECT_EQ(m["incrementalFiles"], Json::array()) << "no batch on top of the old identifier's files";
    const QString snapshot = QString::fromStdString(m["lastFullSnapshotFile"].get<std::string>());
    EXPECT_EQ(companiesIn(snapshot), std::set<std::string>{kOther.toStdString()});
    EXPECT_EQ(pendingOnSecond(), 0);
    EXPECT_EQ(statusOnSecond().stop, DriveSyncStop::none);
    EXPECT_FALSE(debug.contains(u"holds the backup of another company"_s));
}

// A full drive: not tried again at once, the rows kept and the card told; once there is room
// the next try sends them.
TEST_F(DriveBackupOwnerTest, AFullDriveKeepsTheSavesSaysSoAndTheyGoUpWhenThereIsRoom) {
    putBackup();
    saveLedger(u"USR_1"_s);
    drive.switchMethod = "POST";
    drive.busyStatus = 403;
    drive.busyBody = test::driveError(403, "storageQuotaExceeded");
    drive.busyLeft = 1;
    const std::size_t before = peers.server.requests().size();
    run();
    int posts = 0;
    for (std::size_t i = before; i < peers.server.requests().size(); ++i)
        posts += peers.server.requests()[i].method == "POST";
    EXPECT_EQ(posts, 1) << "a full drive is not asked again at once";
    EXPECT_EQ(pending(), 1);
    EXPECT_TRUE(sync->isSyncPending(kCo)) << "the saves go up at a later try";
    DriveSyncStatus s = status();
    EXPECT_TRUE(s.linked);
    EXPECT_EQ(s.pending, 1);
    EXPECT_EQ(s.stop, DriveSyncStop::driveFull);
    // Still recorded in the next process.
    sync = std::make_unique<SyncUnderTest>();
    sync->setComputerIdForTests(kFirstComputer);
    EXPECT_EQ(status().stop, DriveSyncStop::driveFull);

    run();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(status().stop, DriveSyncStop::none);
}

// A manifest nested 100,000 deep, as a broken or hostile drive may hold: refused in words.
TEST_F(DriveBackupOwnerTest, AManifestNestedTooDeepIsRefusedAndTheRowsWait) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    drive.put(kManifest, QByteArray::fromStdString(R"({"lastFullSnapshotFile":null,"kept":)" + deep + "}"));
    saveLedger(u"USR_1"_s);
    test::DebugCapture debug;
    run();
    EXPECT_TRUE(debug.contains(u"The manifest does not decode"_s));
    EXPECT_EQ(pending(), 1);
    EXPECT_TRUE(drive.sessionNames.isEmpty());
}

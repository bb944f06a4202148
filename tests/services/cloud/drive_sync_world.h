#pragma once
// A linked company with its books, a fake drive on 127.0.0.1, a network and the drive sync
// service, for the tests of the pending-row upload and the full snapshot.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <memory>

#include "../db/db_test_env.h"
#include "drive_test_support.h"
#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/cloud/drive_backup_service.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"

namespace orvanta::test {

using namespace Qt::Literals::StringLiterals;

inline const QString kEmail = u"owner@example.in"_s;
inline const QString kManifest = u"sync_manifest.json"_s;

// The service with its upload in reach.
class SyncUnderTest : public DriveBackupService {
  public:
    using DriveBackupService::uploadPendingChanges;
    bool busy(const QString& id) const { return _isBusy(id); }
};

inline QDateTime syncTestNow() { return QDateTime(QDate(2026, 4, 10), QTime(10, 0, 0), Qt::LocalTime); }

// A linked company with its books selected, a drive, a network and the service.
struct DriveSyncWorld {
    DriveSyncWorld() : drive(peers.server) {
        Clock::setFixed(syncTestNow());
        // The files a snapshot replaces go in the same run (the grace has its own tests).
        DriveBackupService::setOldFilesGraceForTests(std::chrono::milliseconds(0));
        peers.channels.fake("connectivity", [this](const std::string&, const Json&) {
            return Json(network.toStdString());
        });
        DatabaseHelper::instance().selectCompany(kCo);
        db = DatabaseHelper::instance().database();
        db->execute(u"INSERT INTO companies (id, name, google_account_email) VALUES (?, 'Shop', ?)"_s,
                    {kCo, kEmail});
        peers.storeSignIn(kCo, kEmail);
        books = std::make_unique<test::Books>(*db, kCo, false);
        sync = std::make_unique<SyncUnderTest>();
        sync->setSyncDelay(std::chrono::milliseconds(30));
        sync->setRetryDelays(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000 * 30));
    }
    ~DriveSyncWorld() {
        DriveBackupService::setStepHookForTests({});
        DriveBackupService::setOldFilesGraceForTests(std::chrono::minutes(10));
        sync.reset();
        books.reset();
        db.reset();
        Clock::reset();
        DriveSyncService::resetForTests();
    }

    // A snapshot on the drive and a manifest naming it, written `age` before now.
    void putBackup(qint64 ageSecs = 3600, QStringList batches = {}, bool withCompany = true) {
        Json manifest = Json::object();
        manifest["lastFullSnapshotFile"] = "full_snapshot_1700000000000.json";
        manifest["lastFullSnapshotAt"] =
            syncTestNow().addSecs(-ageSecs).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s).toStdString();
        manifest["incrementalFiles"] = Json::array();
        // A few of the listed batches are files on the drive, enough to see them go.
        for (const QString& b : batches) {
            manifest["incrementalFiles"].push_back(b.toStdString());
            if (manifest["incrementalFiles"].size() <= 3) drive.put(b, test::batchFile({}));
        }
        manifest["updatedAt"] = nullptr;
        if (withCompany) manifest["companyId"] = kCo.toStdString();
        manifest["kept"] = "by an append";
        drive.put(kManifest, manifest);
        drive.put(u"full_snapshot_1700000000000.json"_s, CompanyDataExchange::exportCompany(*db, kCo));
    }

    // One save: a ledger and its log row under a batch of its own.
    QString saveLedger(const QString& code, const char* op = "INSERT") {
        const QString batch = u"batch-"_s + code;
        if (QByteArray(op) == "INSERT") books->ledger(code, u"Party "_s + code, u"GRP_SUNDRY_DEBTORS"_s);
        log(batch, u"ledgers"_s, op, QVariant(), code);
        return batch;
    }
    void log(const QString& batch, const QString& table, const char* op, const QVariant& recordId,
             const QVariant& recordKey = QVariant()) {
        db->execute(u"INSERT INTO sync_log (batch_id, table_name, record_id, record_key, operation, company_id, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?, '2026-04-10T10:00:00.000')"_s,
                    {batch, table, recordId, recordKey, QString::fromLatin1(op), kCo});
    }
    int pending() {
        return db->scalar(u"SELECT COUNT(*) FROM sync_log WHERE sync_status = 'PENDING'"_s)->toInt();
    }
    void run() { QCoro::waitFor(sync->uploadPendingChanges(kCo)); }
    // Waits until no upload or snapshot of the company runs, nor a timer's unit of work on it.
    bool settle(int ms = 30000) {
        QTest::qWait(20);
        return QTest::qWaitFor(
            [&] { return !sync->busy(kCo) && DatabaseHelper::instance().leaseCount(kCo) == 0; }, ms);
    }
    Json manifest() const { return Json::parse(drive.bytesOf(kManifest).toStdString()); }
    QStringList listed() const {
        QStringList names;
        const Json m = manifest();
        for (const Json& n : m["incrementalFiles"]) names << QString::fromStdString(n.get<std::string>());
        return names;
    }
    Json fileJson(const QString& name) const { return Json::parse(drive.bytesOf(name).toStdString()); }
    QStringList batchFilesOnDrive() const {
        QStringList names;
        for (const auto& [name, f] : drive.files)
            if (name.startsWith(u"batch_"_s)) names << name;
        return names;
    }

    test::DbTestEnv env;
    test::DrivePeers peers;
    test::FakeDrive drive;
    QString network = u"wired"_s;
    std::shared_ptr<SqliteDatabase> db;
    std::unique_ptr<test::Books> books;
    std::unique_ptr<SyncUnderTest> sync;
};

}  // namespace orvanta::test

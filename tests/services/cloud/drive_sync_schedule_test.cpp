/*
 * Drives the debounce of scheduled uploads through a real event loop with short delays. A subclass
 * replaces the status check and the upload, so no drive is needed and each run leaves a company id
 * and a database path to check after the waits.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Linked; records each upload with the database in force while it runs.
class UploadingSync : public DriveSyncService {
  public:
    QStringList uploads;
    QStringList paths;
    QCoro::Task<DriveSyncStatus> getStatus(QString) override { co_return DriveSyncStatus{true}; }

  protected:
    QCoro::Task<void> uploadPendingChanges(QString companyId) override {
        uploads << companyId;
        // Read during the upload, since the test itself selects no company and the path must come
        // from the service's own hold.
        paths << DatabaseHelper::instance().database()->path();
        co_return;
    }
};

}  // namespace

TEST(DriveSyncSchedule, EachRequestRestartsTheCompanysTimerAndTheUploadRunsOnTheCompany) {
    DbTestEnv env;
    UploadingSync sync;
    sync.setSyncDelay(std::chrono::milliseconds(150));
    const QString a = QStringLiteral("OVCOMP001");
    const QString b = QStringLiteral("OVCOMP002");
    sync.scheduleSync(a);
    QTest::qWait(80);
    sync.scheduleSync(a);  // restarts: no upload at the first deadline
    sync.scheduleSync(b);
    // About 180 ms after the first request: past its 150 ms deadline, but short of the 230 ms that
    // the second request set for both companies.
    QTest::qWait(100);
    EXPECT_TRUE(sync.uploads.isEmpty());
    EXPECT_TRUE(sync.isSyncPending(a));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sync.uploads.size() == 2; }, 5000));
    // Longer than the 150 ms delay, so a leftover timer would fire and raise the count above two.
    QTest::qWait(200);
    EXPECT_EQ(sync.uploads.size(), 2);
    EXPECT_TRUE(sync.uploads.contains(a) && sync.uploads.contains(b));
    for (const QString& path : sync.paths)
        EXPECT_TRUE(path.endsWith(QStringLiteral("/company.db"))) << path.toStdString();
    EXPECT_FALSE(sync.isSyncPending(a));
    // Nothing selected: the unit of work held the company only while it ran.
    EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(a));
}

TEST(DriveSyncSchedule, TheBaseServiceUploadsNothingAndNeverFails) {
    DbTestEnv env;
    DriveSyncService sync;
    sync.setSyncDelay(std::chrono::milliseconds(10));
    sync.scheduleSync(QStringLiteral("OVCOMP001"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !sync.isSyncPending(QStringLiteral("OVCOMP001")); }, 2000));
    // Keeps the event loop turning after the pending state clears, so late work still runs while
    // the service and environment exist.
    QTest::qWait(50);
}

// The set-up screen's drive link in a real window: the browser sign-in (played by a request
// to the loopback listener), then the restore from a fake drive on 127.0.0.1.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "../../../services/cloud/drive_test_support.h"
#include "fakes/books_fixture.h"
#include "fakes/company_db.h"
#include "fakes/company_setup_sources.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/company/setup/company_setup_screen.h"
#include "services/cloud/drive_backup_service.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// The screen is opened for OVCOMP001 while the backup is exported from OVCOMP002, so the row
// checks pass only if the restored rows end up under the screen's own id.
const QString kDriveSetupCo = u"OVCOMP001"_s;
const QString kDriveSetupEmail = u"owner@example.in"_s;

// Each test starts with a reset database and a fake drive already holding a backup. A test may
// alter the drive's files first, then calls showAndLink() and waits for the outcome itself.
class CompanySetupDriveTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        DatabaseHelper::resetForTests();
        prefs();
        peers = std::make_unique<test::DrivePeers>();
        // The fake drive is built on the server inside peers, so peers has to exist first and go
        // last.
        drive = std::make_unique<test::FakeDrive>(peers->server);
        peers->signsIn();
        DriveSyncService::setInstance(std::make_unique<DriveBackupService>());
        // The backup of the company as another computer made it.
        auto source = test::newCompanyDatabase();
        source->execute(u"INSERT INTO companies (id, name, google_account_email) "
                        "VALUES ('OVCOMP002', 'SHREE GANESH', ?)"_s,
                        {kDriveSetupEmail});
        test::Books books(*source, u"OVCOMP002"_s);
        test::JournalSpec j;
        // One balanced entry, 50 debit against 50 credit, gives the restore a journal row to be
        // counted later.
        j.no = u"J/1"_s;
        j.date = u"2026-04-11"_s;
        j.lines = {{u"ACC_CASH"_s, u"DEBIT"_s, 50}, {u"ACC_CAPITAL"_s, u"CREDIT"_s, 50}};
        books.journal(j);
        Json manifest = Json::object();
        // The manifest refers to the other files by name, so these strings must match the names
        // passed to put() below.
        manifest["lastFullSnapshotFile"] = "full_snapshot_1.json";
        manifest["incrementalFiles"] = Json::array({"batch_2.json", "batch_3.json"});
        drive->put(u"sync_manifest.json"_s, manifest);
        drive->put(u"full_snapshot_1.json"_s, CompanyDataExchange::exportCompany(*source, u"OVCOMP002"_s));
        // Both batches carry no changes, so the one company and one journal expected after the
        // restore come from the snapshot alone.
        drive->put(u"batch_2.json"_s, test::batchFile({}));
        drive->put(u"batch_3.json"_s, test::batchFile({}));
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before it closes its box, and visibleBox() in a later test
        // would then find the leftover.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) w->deleteLater();
        QApplication::processEvents();
        // The service is process-wide, so it is dropped before the server it talks to goes away.
        DriveSyncService::resetForTests();
        drive.reset();
        peers.reset();
        DatabaseHelper::resetForTests();
        AppTestFixture::TearDown();
    }
    std::unique_ptr<CompanySetupScreen> showAndLink() {
        // The token endpoint answers beside the fake drive.
        test::FakeDrive* d = drive.get();
        const QByteArray token = test::DrivePeers::tokenAnswer(kDriveSetupEmail);
        // The handler stays on the server after this method returns, so it captures the pointer
        // and the token by value. Only /token is answered here; other paths go to the fake drive.
        auto driveAnswer = [d, token](const test::HttpRequest& r) {
            if (r.path == "/token") {
                test::HttpResponse out;
                out.body = token;
                return out;
            }
            return d->answerFor(r);
        };
        peers->server.setHandler(driveAnswer);
        auto screen = std::make_unique<CompanySetupScreen>(
            processCompanySetupSources(), DeploymentSettings::instance().gstPortalSearchUrl,
            MakerContact{}, QVariant(kDriveSetupCo));
        screen->resize(900, 1900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        auto* link = screen->findChild<QPushButton*>(u"linkGoogleButton"_s);
        // ASSERT_NE can't be used in a function that returns a value, hence the expectation plus
        // the null check before the click.
        EXPECT_NE(link, nullptr);
        // The click only starts the linking, so callers must wait on the state or on a message
        // box.
        if (link) QTest::mouseClick(link, Qt::LeftButton);
        return screen;
    }
    // A picture for a person to look at, when ORVANTA_SHOT_DIR names a folder.
    static void shoot(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
        if (dir.isEmpty() || !w) return;
        QDir().mkpath(dir);
        // Gives pending paints time to land before the grab.
        QTest::qWait(100);
        w->grab().save(QDir(dir).filePath(name + u".png"_s));
    }
    // Meant for COUNT queries, which give a row even when nothing matches; the result is
    // dereferenced unchecked.
    int rows(const QString& sql) {
        return DatabaseHelper::instance().database()->scalar(sql)->toInt();
    }
    static QMessageBox* visibleBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    }

    // Members are destroyed in reverse order, so drive still goes before peers if TearDown() did
    // not reset them.
    std::unique_ptr<test::DrivePeers> peers;
    std::unique_ptr<test::FakeDrive> drive;
};

TEST_F(CompanySetupDriveTest, LinkingInTheSetUpBringsTheCompanyBack) {
    auto screen = showAndLink();
    // Waits for both conditions, since an email alone could be seen while linking is still under
    // way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen->state()._linkedEmail.has_value() && !screen->state()._linking; }, 10000));
    EXPECT_EQ(*screen->state()._linkedEmail, kDriveSetupEmail);
    // The form shows the company that came back, not an empty one.
    (void)QTest::qWaitFor([&] { return !screen->state()._nameController.isEmpty(); }, 5000);
    EXPECT_EQ(screen->state()._nameController, u"SHREE GANESH"_s);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM companies WHERE id = 'OVCOMP001' AND name = 'SHREE GANESH'"_s), 1);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM journal_master WHERE company_id = 'OVCOMP001'"_s), 1);
    // A complete restore raises no message box, unlike the missing batch below.
    EXPECT_EQ(visibleBox(), nullptr);
    shoot(screen.get(), u"setup_drive_linked_restored"_s);
}

TEST_F(CompanySetupDriveTest, AMissingBatchTellsTheUserTheRestoreIsIncomplete) {
    // The manifest still lists batch_2.json, so the restore asks for a file the drive no longer
    // has.
    drive->files.erase(u"batch_2.json"_s);
    auto screen = showAndLink();
    QMessageBox* box = nullptr;
    // The predicate also stores the box it finds, so box is non-null once the assertion passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = visibleBox()) != nullptr; }, 10000));
    EXPECT_EQ(box->windowTitle(), uiText("csetup_restore_incomplete_title"));
    shoot(box, u"setup_drive_restore_incomplete"_s);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM companies WHERE id = 'OVCOMP001'"_s), 1);  // the snapshot stays
    box->accept();
}

}  // namespace

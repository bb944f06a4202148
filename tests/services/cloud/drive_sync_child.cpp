// A window that uploads the pending changes of company <id> to the drive at <drive address>, on
// the data root of its environment, for the kill tests:
//   <id> <drive address> <step>   prints "at <step>" when the upload reaches that step
//                                 ("session", "sent", "listed", "marking") and waits there until
//                                 it is killed; with any other step it runs the upload to its
//                                 end and prints "done <rows still pending>".
//   <id> <drive address> restore  opens company <id> as a new company's set-up does and
//                                 restores it from the drive, printing "restored <result>".
// The company's drive sign-in is a stored credential for owner@example.in; the network is wired.
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "fakes/fake_channels.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_backup_service.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_credentials.h"
#include "services/cloud/drive_http.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/paths/desktop_paths.h"

using namespace orvanta;

namespace {

class ChildSync : public DriveBackupService {
  public:
    using DriveBackupService::uploadPendingChanges;
};

std::string storedSignIn() {
    DriveCredentials c;
    c.accessToken = QStringLiteral("ya29.child");
    c.expiry = QDateTime::currentDateTimeUtc().addDays(1);
    c.refreshToken = QStringLiteral("1//child-refresh");
    c.idToken = QStringLiteral("eyJhbGciOiJub25lIn0.") +
                QString::fromLatin1(QByteArray(R"({"email":"owner@example.in","sub":"1"})")
                                        .toBase64(QByteArray::Base64UrlEncoding |
                                                  QByteArray::OmitTrailingEquals)) +
                QStringLiteral(".sig");
    c.scopes = {QStringLiteral("https://www.googleapis.com/auth/drive.appdata")};
    return c.toText().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) return 2;
    DesktopPaths::init();
    const QString company = args.at(0);
    const QString base = args.at(1);
    const std::string stopAt = args.at(2).toStdString();

    DeploymentSettings settings;
    settings.driveBackup.clientId = QStringLiteral("client-123.apps");
    settings.driveBackup.tokenEndpoint = base + QStringLiteral("/token");
    settings.driveBackup.driveBase = base;
    DeploymentSettings::setForTests(settings);
    DriveAuthorisedClient::setRetryDelaysForTests({std::chrono::milliseconds(10), std::chrono::milliseconds(20)});
    DriveClient::setChunkSizeForTests(256 * 1024);

    test::FakeChannels channels;
    channels.fakeAll({"window_control", "cloud_core", "launcher"});
    const std::string key = DesktopGoogleAuth::_key(company).toStdString();
    const std::string credential = storedSignIn();
    channels.fake("secure_storage", [&](const std::string& method, const Json& args) {
        if (method == "save" || method == "erase") return Json(true);
        return args.value("key", std::string()) == key ? Json(credential) : Json(nullptr);
    });
    channels.fake("connectivity", [](const std::string&, const Json&) { return Json("wired"); });

    DriveBackupService::setStepHookForTests([stopAt](const char* step) {
        if (stopAt != step) return;
        std::cout << "at " << step << std::endl;
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });

    DatabaseHelper::instance().selectCompany(company);
    ChildSync sync;
    if (stopAt == "restore") {
        const QString email = QStringLiteral("owner@example.in");
        const RestoreResult result = QCoro::waitFor(sync.restoreFromDrive(company, email));
        std::cout << "restored " << restoreResultName(result).toStdString() << std::endl;
        return 0;
    }
    QCoro::waitFor(sync.uploadPendingChanges(company));
    const auto db = DatabaseHelper::instance().database();
    const int pending =
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log WHERE sync_status = 'PENDING'"))->toInt();
    std::cout << "done " << pending << std::endl;
    return 0;
}

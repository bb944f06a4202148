// Restoring the generated company of ORVANTA_BENCH_VOUCHERS (100,000) vouchers from a drive
// on 127.0.0.1 into an empty company: the whole restore, and its three stretches apart (the
// download of the snapshot to a file, its decoding, its writing in one transaction). Peak
// memory (VmHWM) is reported beside each.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <fstream>
#include <string>

#include "ledger_books_generator.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_backup_service.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_http.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "peak_memory.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBackedUp = u"OVCOMP002"_s;
const QString kEmail = u"owner@example.in"_s;

using orvanta::bench::peakMiB;

struct RestoreFixture {
    QTemporaryDir dir;
    QByteArray snapshot;
    test::FakeHttpServer server;
    test::FakeChannels channels;
    std::string credentials;
    int restored = 0;
};

RestoreFixture& restoreFixture() {
    static RestoreFixture* f = [] {
        auto* made = new RestoreFixture;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TEMP"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString path = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), u"drive-restore-books"_s, kBackedUp);
        {
            auto books = DatabaseHelper::instance().openDatabase(path);
            made->snapshot = QByteArray::fromStdString(CompanyDataExchange::exportCompany(*books, kBackedUp).dump());
        }
        const QByteArray manifest = R"({"lastFullSnapshotFile":"full_snapshot_1.json","incrementalFiles":[],"companyId":"OVCOMP002"})";
        made->server.setHandler([made, manifest](const test::HttpRequest& r) {
            test::HttpResponse out;
            if (r.path.contains("q=")) {
                const bool snapshot = r.path.contains("full_snapshot_1.json");
                out.body = snapshot ? R"({"files":[{"id":"s1"}]})" : R"({"files":[{"id":"m1"}]})";
            } else if (r.path.contains("/s1")) {
                out.body = made->snapshot;
            } else {
                out.body = manifest;
            }
            return out;
        });
        DeploymentSettings settings;
        settings.driveBackup.clientId = u"client"_s;
        settings.driveBackup.tokenEndpoint = made->server.baseUrl() + u"/token"_s;
        settings.driveBackup.driveBase = made->server.baseUrl();
        DeploymentSettings::setForTests(settings);
        made->channels.fake("secure_storage", [made](const std::string& method, const Json& args) {
            if (method == "save") made->credentials = args.value("value", std::string());
            return made->credentials.empty() ? Json(nullptr) : Json(made->credentials);
        });
        DriveCredentials c;
        c.accessToken = u"bench-token"_s;
        c.expiry = QDateTime::currentDateTimeUtc().addDays(1);
        c.refreshToken = u"bench-refresh"_s;
        c.idToken = u"h."_s + QString::fromLatin1(QByteArray(R"({"email":"owner@example.in"})")
                                                      .toBase64(QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals)) +
                    u".s"_s;
        c.scopes = {u"openid"_s};
        made->credentials = c.toText().toStdString();
        return made;
    }();
    return *f;
}

// A new empty company, selected.
QString freshCompany(RestoreFixture& f) {
    const QString id = u"OVCOMP"_s + QString::number(100 + ++f.restored);
    DatabaseHelper::instance().selectCompany(id);
    return id;
}

void BM_WholeRestore(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    for (auto _ : state) {
        const QString id = freshCompany(f);
        DriveBackupService service;
        const RestoreResult r = QCoro::waitFor(service.restoreFromDrive(id, kEmail));
        if (r != RestoreResult::success) state.SkipWithError("the restore failed");
    }
    state.counters["snapshot_MiB"] = double(f.snapshot.size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMiB();
}

void BM_Download(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const QString target = f.dir.filePath(u"download.json"_s);
    for (auto _ : state) {
        auto body = [&]() -> QCoro::Task<void> {
            std::shared_ptr<DriveAuthorisedClient> client = co_await DesktopGoogleAuth::clientFor(kBackedUp);
            DriveClient files(client);
            const QString id = u"s1"_s;
            co_await files.download(id, target);
        };
        QCoro::waitFor(body());
    }
    state.counters["peak_MiB"] = peakMiB();
}

void BM_Decode(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    for (auto _ : state) {
        const Json snapshot = Json::parse(f.snapshot.toStdString());
        benchmark::DoNotOptimize(snapshot.size());
    }
    state.counters["peak_MiB"] = peakMiB();
}

void BM_Write(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const Json snapshot = Json::parse(f.snapshot.toStdString());
    for (auto _ : state) {
        const QString id = freshCompany(f);
        auto db = DatabaseHelper::instance().database();
        SqlTransaction txn(*db);
        const int skipped = DatabaseHelper::instance().importCompanyRows(txn, snapshot, kBackedUp);
        txn.commit();
        if (skipped != 0) state.SkipWithError("rows were skipped");
    }
    state.counters["peak_MiB"] = peakMiB();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    restoreFixture();
    for (auto [name, fn] : {std::pair{"BM_Download", &BM_Download}, std::pair{"BM_Decode", &BM_Decode},
                            std::pair{"BM_Write", &BM_Write}, std::pair{"BM_WholeRestore", &BM_WholeRestore}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

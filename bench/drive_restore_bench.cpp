// Restoring the generated company of ORVANTA_BENCH_VOUCHERS (100,000) vouchers (the cached
// "ledger-books") from a fake drive on 127.0.0.1, served from a process of its own, into an
// empty company: the whole restore beside its goal (goal_ms, 90 s at 1,000,000 vouchers) and
// its floor, and its stretches apart (the download of the snapshot to a file, the outline read
// of the file as it streams, the writing of its rows in one transaction). Each line's CPU
// column is the process's (every thread of the program; the fake's process apart, its time in
// drive_cpu_ms), and peak_rss_mb the program's peak memory (VmHWM; on the whole restore's line
// its own, the peak started again before it, beside goal_peak_MB: 200 MB): the fake reads each piece
// of the snapshot asked for (the whole file when none is) into its own memory (drive_peak_MiB).
// The floor (on the whole restore's line, one run after it): the plain work of the same rows,
// the file read once through the JSON parser building nothing (parse_ms), and the rows copied
// with INSERT ... SELECT from the generated books (write_ms), in one transaction with the same
// bulk write as the restore and the same derivation of the totals kept ahead of the reads.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <fstream>
#include <string>

#include "apart_server.h"
#include "bench_goal.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_backup_service.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_http.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/voucher_bulk_write.h"
#include "services/tax/returns/kept_totals_ahead.h"
#include "utils/outside_json.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBackedUp = u"OVCOMP001"_s;
const QString kEmail = u"owner@example.in"_s;

using orvanta::bench::peakMiB;

// The fake drive in a process of its own (made in main before anything else): the manifest,
// and the snapshot's file at gSnapshotPath (written by the fixture) read for each download.
orvanta::bench::ApartServer* gDrive = nullptr;
QString gSnapshotPath;

void serveFakeDrive(test::FakeHttpServer& server) {
    const QByteArray manifest =
        R"({"lastFullSnapshotFile":"full_snapshot_1.json","incrementalFiles":[],"companyId":"OVCOMP001"})";
    server.setHandler([manifest](const test::HttpRequest& r) {
        test::HttpResponse out;
        if (r.path.contains("q=")) {
            const bool snapshot = r.path.contains("full_snapshot_1.json");
            out.body = snapshot ? R"({"files":[{"id":"s1"}]})" : R"({"files":[{"id":"m1"}]})";
        } else if (r.path.contains("/s1")) {
            // A piece of the file, as the drive answers a Range (the whole file without one).
            QFile file(gSnapshotPath);
            if (!file.open(QIODevice::ReadOnly)) return out;
            const QByteArray range = r.headers.value("range");
            if (!range.startsWith("bytes=")) {
                out.body = file.readAll();
                return out;
            }
            const QList<QByteArray> ends = range.mid(6).split('-');
            const qint64 first = ends.value(0).toLongLong();
            const qint64 last = std::min(ends.value(1).toLongLong(), file.size() - 1);
            if (first >= file.size()) {
                out.status = 416;
                return out;
            }
            file.seek(first);
            out.body = file.read(last - first + 1);
            out.status = 206;
            out.headers.push_back({"Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                                        QByteArray::number(last) + '/' +
                                                        QByteArray::number(file.size())});
        } else {
            out.body = manifest;
        }
        return out;
    });
}

// The fake's processor time since `startMs` and its peak memory, onto the line.
void driveCounters(benchmark::State& state, double startMs) {
    state.counters["drive_cpu_ms"] = gDrive->cpuMs() - startMs;
    state.counters["drive_peak_MiB"] = gDrive->peakMiB();
}

struct RestoreFixture {
    QTemporaryDir dir;
    QString books;         // the generated books
    QString snapshotPath;  // their snapshot, as the backup writes it
    double snapshotMiB = 0;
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
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), u"ledger-books"_s, kBackedUp);
        made->books = path;
        made->snapshotPath = gSnapshotPath;
        {
            auto books = DatabaseHelper::instance().openDatabase(path);
            QFile out(made->snapshotPath);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                CompanyDataExchange::writeCompany(*books, kBackedUp, out);
        }
        made->snapshotMiB = double(QFileInfo(made->snapshotPath).size()) / (1024.0 * 1024.0);
        DeploymentSettings settings;
        settings.driveBackup.clientId = u"client"_s;
        settings.driveBackup.tokenEndpoint = gDrive->baseUrl() + u"/token"_s;
        settings.driveBackup.driveBase = gDrive->baseUrl();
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

void BM_Download(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const QString target = f.dir.filePath(u"download.json"_s);
    const double driveStart = gDrive->cpuMs();
    for (auto _ : state) {
        auto body = [&]() -> QCoro::Task<void> {
            std::shared_ptr<DriveAuthorisedClient> client = co_await DesktopGoogleAuth::clientFor(kBackedUp);
            DriveClient files(client);
            const QString id = u"s1"_s;
            co_await files.download(id, target);
        };
        QCoro::waitFor(body());
    }
    QFile::remove(target);
    driveCounters(state, driveStart);
    state.counters["peak_rss_mb"] = peakMiB();
}

// The one read of the file for its outline (its rows counted, nothing built but the
// companies row).
void BM_Outline(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    for (auto _ : state) {
        const CompanyDataExchange::MapFile snapshot(f.snapshotPath);
        benchmark::DoNotOptimize(snapshot.firstCompanyId().size());
    }
    state.counters["peak_rss_mb"] = peakMiB();
}

void BM_Write(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const CompanyDataExchange::MapFile snapshot(f.snapshotPath);
    for (auto _ : state) {
        const QString id = freshCompany(f);
        auto db = DatabaseHelper::instance().database();
        SqlTransaction txn(*db);
        const int skipped = CompanyDataExchange::importRows(txn, snapshot, kBackedUp);
        txn.commit();
        if (skipped != 0) state.SkipWithError("rows were skipped");
    }
    state.counters["peak_rss_mb"] = peakMiB();
}

// The floor of the restore, run once: its wall and this thread's CPU time onto the line.
void restoreFloor(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const QString id = freshCompany(f);
    auto db = DatabaseHelper::instance().database();
    const double cpuStart = orvanta::bench::threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    {
        std::ifstream in(QFile::encodeName(f.snapshotPath).toStdString(), std::ios::binary);
        if (!OutsideJson::accepts(in)) state.SkipWithError("the snapshot does not read");
    }
    const auto parsed = std::chrono::steady_clock::now();
    db->execute(u"ATTACH DATABASE ? AS src"_s, {f.books});
    {
        SqlTransaction txn(*db);
        VoucherBulkWrite bulk(*db, kBackedUp);
        QStringList statements;
        for (const QVariantMap& r :
             db->query(u"SELECT m.name FROM src.sqlite_master m WHERE m.type = 'table' AND EXISTS "
                       "(SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'company_id')"_s)) {
            const QString name = r.value(u"name"_s).toString();
            if (LedgerMonthTotals::tableNames().contains(name)) continue;
            statements << u"INSERT OR REPLACE INTO main.\""_s + name +
                              u"\" SELECT * FROM src.\""_s + name + u"\" WHERE company_id = ?"_s;
        }
        statements
            << u"INSERT OR REPLACE INTO main.companies SELECT * FROM src.companies WHERE id = ?"_s;
        for (const char* line :
             {"invoice_item_entries/invoice_id/invoice_master",
              "invoice_extra_charges/invoice_id/invoice_master",
              "payment_clearance_entries/payment_voucher_id/payment_voucher_master",
              "payment_voucher_extra_lines/payment_voucher_id/payment_voucher_master",
              "journal_entries/journal_id/journal_master"}) {
            const QStringList p = QString::fromUtf8(line).split(u'/');
            statements << u"INSERT OR REPLACE INTO main."_s + p[0] + u" SELECT * FROM src."_s +
                              p[0] + u" WHERE "_s + p[1] + u" IN (SELECT id FROM src."_s + p[2] +
                              u" WHERE company_id = ?)"_s;
        }
        for (const QString& sql : statements) db->execute(sql, {kBackedUp});
        bulk.finish();
        KeptTotalsAhead::bringUpToDate(*db, kBackedUp);
        txn.commit();
    }
    db->execute(u"DETACH DATABASE src"_s);
    const auto end = std::chrono::steady_clock::now();
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parsed - start).count();
    state.counters["write_ms"] = std::chrono::duration<double, std::milli>(end - parsed).count();
    state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
    state.counters["floor_cpu_ms"] = orvanta::bench::threadCpuMs() - cpuStart;
}

void BM_WholeRestore(benchmark::State& state) {
    RestoreFixture& f = restoreFixture();
    const double driveStart = gDrive->cpuMs();
    // The restore's own peak: not the stretches' before it, nor the making of the snapshot.
    const double before = peakMiB();
    if (!orvanta::bench::resetPeak()) state.counters["peak_before_MiB"] = before;
    for (auto _ : state) {
        const QString id = freshCompany(f);
        // As the program makes it: the restore leaves the kept totals built.
        DriveBackupService service([](SqliteDatabase& db, const QString& companyId) {
            KeptTotalsAhead::bringUpToDate(db, companyId);
        });
        const auto start = std::chrono::steady_clock::now();
        const RestoreResult r = QCoro::waitFor(service.restoreFromDrive(id, kEmail));
        state.counters["wall_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (r != RestoreResult::success) state.SkipWithError("the restore failed");
    }
    driveCounters(state, driveStart);
    state.counters["snapshot_MiB"] = f.snapshotMiB;
    state.counters["peak_rss_mb"] = peakMiB();
    state.counters["goal_peak_MB"] = 200;
    orvanta::bench::goal(state, 90000);
    restoreFloor(state);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir shared;  // the snapshot's file, known to the fake drive's process
    gSnapshotPath = shared.filePath(u"full_snapshot_1.json"_s);
    orvanta::bench::ApartServer drive(argc, argv, serveFakeDrive);
    gDrive = &drive;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    restoreFixture();
    for (auto [name, fn] :
         {std::pair{"BM_Download", &BM_Download}, std::pair{"BM_Outline", &BM_Outline},
          std::pair{"BM_Write", &BM_Write}, std::pair{"BM_WholeRestore", &BM_WholeRestore}})
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

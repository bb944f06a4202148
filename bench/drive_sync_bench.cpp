// The drive sync on the generated company of ORVANTA_BENCH_VOUCHERS (100,000) vouchers (the
// cached "ledger-books"), against a fake drive on 127.0.0.1 served from a process of its own,
// so that the figures hold only the program's own work and memory:
//   SavedBillToSynced   the earlier rows synced, one five-line sale bill saved (the sample
//                       voucher), then from the timer firing to its rows SYNCED: the interface
//                       thread's CPU time (CLOCK_THREAD_CPUTIME_ID), median and 90th percentile
//                       in milliseconds, and the wall time;
//   TenThousandPending  10,000 pending rows up as one batch: wall and interface-thread CPU time;
//   FullSnapshot        a full snapshot of those books ("fy_delete"): wall time and the
//                       process's CPU time (every thread of the program, the fake drive's
//                       process apart: drive_cpu_ms, drive_peak_MiB) beside its goal (goal_ms,
//                       60 s at 1,000,000 vouchers) and its floor (every row of the company
//                       read with plain SQL and its values written to a file, median of three
//                       in the same run), the snapshot's size and the program's peak memory
//                       (peak_rss_mb, VmHWM; goal 200 MB). Run it alone
//                       (--benchmark_filter=FullSnapshot) for a peak of its own;
//   ExportOnly          the company export written to a file alone (run alone too): the share
//                       of that peak and time the export takes.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/services/cloud/drive_test_support.h"
#include "apart_server.h"
#include "bench_goal.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/sample_voucher.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_backup_service.h"
#include "services/cloud/drive_credentials.h"
#include "services/cloud/drive_http.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCompany = u"OVCOMP001"_s;
const QString kEmail = u"owner@example.in"_s;

using orvanta::bench::peakMiB;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The fake drive in a process of its own (made in main before anything else), with the
// manifest of an earlier full snapshot; a POST to /bench/clear-batches starts its list of
// batches again.
orvanta::bench::ApartServer* gDrive = nullptr;

void serveFakeDrive(test::FakeHttpServer& server) {
    auto* drive = new test::FakeDrive(server);  // lives as long as the process
    drive->put(u"sync_manifest.json"_s, test::snapshotManifest(kCompany));
    server.setHandler([drive](const test::HttpRequest& r) {
        if (r.path == "/bench/clear-batches") {
            Json m = Json::parse(drive->bytesOf(u"sync_manifest.json"_s).toStdString());
            m["incrementalFiles"] = Json::array();
            drive->put(u"sync_manifest.json"_s, m);
            for (auto it = drive->files.begin(); it != drive->files.end();)
                it = it->first.startsWith(u"batch_"_s) ? drive->files.erase(it) : std::next(it);
            drive->sessions.clear();
            return test::HttpResponse{};
        }
        if (r.path == "/token") {
            test::HttpResponse out;
            out.body =
                test::DrivePeers::tokenAnswer(drive->tokenEmail, "ya29.refreshed", "1//refresh-2");
            return out;
        }
        return drive->answerFor(r);
    });
}

void clearBatches() {
    if (!gDrive->ask("/bench/clear-batches"))
        std::fprintf(stderr, "the fake drive did not clear its batches\n");
}

struct SyncFixture {
    QTemporaryDir dir;
    test::FakeChannels channels;
    std::string credential;
    std::shared_ptr<SqliteDatabase> db;
    qint64 serial = 50000000;
};

SyncFixture& syncFixture() {
    static SyncFixture* f = [] {
        auto* made = new SyncFixture;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TEMP"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString cached = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), u"ledger-books"_s, kCompany);
        const QString target = CompanyDataStore::dbPath(kCompany);
        QFile::remove(target);
        QFile::copy(cached, target);

        DeploymentSettings settings;
        settings.driveBackup.clientId = u"client"_s;
        settings.driveBackup.tokenEndpoint = gDrive->baseUrl() + u"/token"_s;
        settings.driveBackup.driveBase = gDrive->baseUrl();
        DeploymentSettings::setForTests(settings);
        DriveCredentials c;
        c.accessToken = u"bench-token"_s;
        c.expiry = QDateTime::currentDateTimeUtc().addDays(1);
        c.refreshToken = u"bench-refresh"_s;
        c.idToken = u"h."_s + QString::fromLatin1(QByteArray(R"({"email":"owner@example.in"})")
                                                      .toBase64(QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals)) +
                    u".s"_s;
        c.scopes = {u"openid"_s};
        made->credential = c.toText().toStdString();
        made->channels.fake("secure_storage", [made](const std::string& method, const Json&) {
            if (method == "save" || method == "erase") return Json(true);
            return Json(made->credential);
        });
        made->channels.fake("connectivity", [](const std::string&, const Json&) { return Json("wired"); });

        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        made->db->execute(u"INSERT OR IGNORE INTO companies (id, name) VALUES (?, 'Bench Traders')"_s, {kCompany});
        made->db->execute(u"UPDATE companies SET google_account_email = ? WHERE id = ?"_s, {kEmail, kCompany});
        // The history: one synced log row per voucher header.
        made->db->execute(u"DELETE FROM sync_log"_s);
        made->db->execute(u"INSERT INTO sync_log (batch_id, table_name, record_id, operation, company_id, "
                          "created_at, sync_status) SELECT 'old-' || id, 'invoice_master', id, 'INSERT', "
                          "company_id, '2024-04-01T10:00:00.000', 'SYNCED' FROM invoice_master"_s);

        auto service = std::make_unique<DriveBackupService>();
        service->setSyncDelay(std::chrono::milliseconds(1));
        DriveSyncService::setInstance(std::move(service));
        return made;
    }();
    return *f;
}

int pendingRows(SqliteDatabase& db) {
    return db.scalar(u"SELECT COUNT(*) FROM sync_log WHERE sync_status = 'PENDING'"_s)->toInt();
}

// Runs the loop until every row is synced; the interface thread's CPU time meanwhile.
double cpuUntilSynced(SqliteDatabase& db, double* wallMs) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuMs();
    if (!QTest::qWaitFor([&] { return pendingRows(db) == 0; }, 600000)) return -1;
    const double used = threadCpuMs() - cpu;
    if (wallMs) *wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return used;
}

void SavedBillToSynced(benchmark::State& state) {
    SyncFixture& f = syncFixture();
    std::vector<double> cpu;
    std::vector<double> wall;
    for (auto _ : state) {
        state.PauseTiming();
        clearBatches();
        state.ResumeTiming();
        test::SampleVoucher::saveBill(f.db, kCompany, ++f.serial);
        double w = 0;
        const double used = cpuUntilSynced(*f.db, &w);
        if (used < 0) {
            state.SkipWithError("the rows were not synced");
            break;
        }
        cpu.push_back(used);
        wall.push_back(w);
        QTest::qWait(5);  // the run's last steps after the marking
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    if (!cpu.empty()) {
        state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
        state.counters["cpu_p90_ms"] = cpu[std::min(cpu.size() - 1, cpu.size() * 9 / 10)];
        state.counters["wall_median_ms"] = wall[wall.size() / 2];
    }
}

void TenThousandPending(benchmark::State& state) {
    SyncFixture& f = syncFixture();
    for (auto _ : state) {
        state.PauseTiming();
        clearBatches();
        f.db->execute(u"INSERT INTO sync_log (batch_id, table_name, record_id, operation, company_id, created_at) "
                      "SELECT 'many-' || (id / 10), 'invoice_master', id, 'UPDATE', company_id, "
                      "'2026-04-10T10:00:00.000' FROM invoice_master ORDER BY id LIMIT 10000"_s);
        state.ResumeTiming();
        DriveSyncService::instance().scheduleSync(kCompany);
        double wall = 0;
        const double cpu = cpuUntilSynced(*f.db, &wall);
        QTest::qWait(5);
        if (cpu < 0) {
            state.SkipWithError("the rows were not synced");
            break;
        }
        state.counters["cpu_ms"] = cpu;
        state.counters["wall_ms"] = wall;
    }
}

// The floor of a snapshot: every row of the company read with plain SQL (the same tables and
// conditions) and each value's text written to a file, no JSON made. Its wall time in ms.
double plainRowsToFile(SqliteDatabase& db, const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    std::string buffer;
    const QStringList lines = {u"invoice_item_entries/invoice_id/invoice_master"_s,
                               u"invoice_extra_charges/invoice_id/invoice_master"_s,
                               u"payment_clearance_entries/payment_voucher_id/payment_voucher_master"_s,
                               u"payment_voucher_extra_lines/payment_voucher_id/payment_voucher_master"_s,
                               u"journal_entries/journal_id/journal_master"_s};
    QStringList statements;
    for (const QVariantMap& r : db.query(u"SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND "
                                         "EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'company_id')"_s))
        statements << u"SELECT * FROM \""_s + r.value(u"name"_s).toString() + u"\" WHERE company_id = ?"_s;
    statements << u"SELECT * FROM companies WHERE id = ?"_s;
    for (const QString& line : lines) {
        const QStringList p = line.split(u'/');
        statements << u"SELECT * FROM "_s + p[0] + u" WHERE "_s + p[1] + u" IN (SELECT id FROM "_s + p[2] +
                          u" WHERE company_id = ?)"_s;
    }
    for (const QString& sql : statements) {
        SqlStatement st(db, sql);
        st.bind(1, kCompany);
        const int columns = st.columnCount();
        while (st.step()) {
            for (int i = 0; i < columns; ++i) {
                const QByteArrayView v = st.utf8(i);
                buffer.append(v.data(), std::size_t(v.size()));
                buffer += ',';
            }
            buffer += '\n';
            if (buffer.size() >= (std::size_t(1) << 20)) {
                out.write(buffer.data(), qint64(buffer.size()));
                buffer.clear();
            }
        }
    }
    out.write(buffer.data(), qint64(buffer.size()));
    out.close();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void FullSnapshot(benchmark::State& state) {
    SyncFixture& f = syncFixture();
    const double before = peakMiB();
    const double driveCpuBefore = gDrive->cpuMs();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = QCoro::waitFor(DriveSyncService::instance().uploadFullSnapshot(kCompany, u"fy_delete"_s));
        if (!ok) state.SkipWithError("the snapshot failed");
        state.counters["wall_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["peak_before_MiB"] = before;
    state.counters["peak_rss_mb"] = peakMiB();
    state.counters["drive_cpu_ms"] = gDrive->cpuMs() - driveCpuBefore;
    state.counters["drive_peak_MiB"] = gDrive->peakMiB();
    // The snapshot's bytes as the snapshot writes them, for their size (a file, no memory).
    const QString written = f.dir.filePath(u"snapshot.json"_s);
    {
        QFile out(written);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            CompanyDataExchange::writeCompany(*f.db, kCompany, out);
    }
    state.counters["snapshot_MiB"] = double(QFileInfo(written).size()) / (1024.0 * 1024.0);
    QFile::remove(written);
    state.counters["goal_peak_MB"] = 200;
    const QString plain = f.dir.filePath(u"plain_rows.txt"_s);
    orvanta::bench::goalAndFloor(state, 60000, [&] { plainRowsToFile(*f.db, plain); });
    QFile::remove(plain);
}

// The company export written to a file alone, for the share of the snapshot's peak and time
// that is the export's (run it alone).
void ExportOnly(benchmark::State& state) {
    SyncFixture& f = syncFixture();
    const QString path = f.dir.filePath(u"export.json"_s);
    for (auto _ : state) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) state.SkipWithError("no file");
        CompanyDataExchange::writeCompany(*f.db, kCompany, out);
        benchmark::DoNotOptimize(out.size());
    }
    QFile::remove(path);
    state.counters["peak_rss_mb"] = peakMiB();
}

}  // namespace

int main(int argc, char** argv) {
    orvanta::bench::ApartServer drive(argc, argv, serveFakeDrive);
    gDrive = &drive;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    syncFixture();
    benchmark::RegisterBenchmark("SavedBillToSynced", &SavedBillToSynced)->Unit(benchmark::kMillisecond)->Iterations(40);
    benchmark::RegisterBenchmark("TenThousandPending", &TenThousandPending)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("FullSnapshot", &FullSnapshot)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("ExportOnly", &ExportOnly)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

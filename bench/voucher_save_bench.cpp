// The durable save of one sale voucher (header, five lines and their six sync_log rows in one
// transaction, synced to disk at the commit) on a company of 100,000 generated vouchers, with
// the write-ahead log the program uses ("Wal") against the rollback journal ("RollbackJournal").
// "BillThroughSaveRoutine" is a sale bill saved through the voucher save routine (header, five
// item lines, two charges, eight log rows, the lock test, the durable commit and the sync
// request) on the same books, with the write-ahead log and the ledger indexes in place.
// Each save is timed on its own; the counters give the median and the 99th percentile in
// microseconds. "BillThroughSaveRoutine" also gives its goal (goal_ms) and its floor: the plain
// transaction of the same rows (bench/plain_save.h: the last bill's rows saved again, 500
// times after the figure's own runs), its median (floor_ms, floor_cpu_ms) and its 99th
// percentile (floor_p99_ms).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "fakes/sample_voucher.h"
#include "ledger_books_generator.h"
#include "plain_save.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

// The generated company, made once; each case works on its own copy of the file.
struct Books {
    QTemporaryDir dir;
    QString file;
};

Books& books() {
    static Books* b = [] {
        auto* made = new Books;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        made->file = made->dir.filePath(QStringLiteral("generated.db"));
        auto db = DatabaseHelper::instance().openDatabase(made->file);
        LedgerBooksGenerator::generate(*db, kCompany, 100000);
        db->executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->close();
        return made;
    }();
    return *b;
}

std::unique_ptr<SqliteDatabase> copyOfBooks(bool wal) {
    const QString copy =
        books().dir.filePath(wal ? QStringLiteral("wal.db") : QStringLiteral("rollback.db"));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(copy + QString::fromLatin1(suffix));
    QFile::copy(books().file, copy);
    auto db = std::make_unique<SqliteDatabase>(copy);
    if (wal) {
        db->useWriteAheadLog();
    } else {
        db->executeScript(
            QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL"));
    }
    return db;
}

// Runs `saveOne(serial)` once per iteration, each timed on its own (also its processor time:
// median_cpu_us, beside the floor's floor_cpu_ms on a loaded machine).
void timeSaves(benchmark::State& state, const std::function<void(qint64)>& saveOne) {
    std::vector<double> micros, cpuMicros;
    qint64 serial = 10000000;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::threadCpuMs();
        saveOne(++serial);
        cpuMicros.push_back((bench::threadCpuMs() - cpuStart) * 1e3);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
        state.SetIterationTime(took.count() / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    std::sort(cpuMicros.begin(), cpuMicros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["median_cpu_us"] = cpuMicros[cpuMicros.size() / 2];
    }
}

void save(benchmark::State& state, bool wal) {
    auto db = copyOfBooks(wal);
    timeSaves(state, [&](qint64 serial) { test::SampleVoucher::save(*db, kCompany, serial); });
}

void Wal(benchmark::State& state) {
    save(state, true);
}
void RollbackJournal(benchmark::State& state) {
    save(state, false);
}

void BillThroughSaveRoutine(benchmark::State& state) {
    const std::shared_ptr<SqliteDatabase> db = copyOfBooks(true);
    qint64 last = 0;
    timeSaves(state,
              [&](qint64 serial) { last = test::SampleVoucher::saveBill(db, kCompany, serial); });
    bench::floorOfStored(state, 0.6, 500, *db, kCompany, QStringLiteral("invoice_master"), last,
                         bench::itemBillChildren(), QStringLiteral("invoice_no"));
}

}  // namespace

BENCHMARK(Wal)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RollbackJournal)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BillThroughSaveRoutine)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The transactions dashboard's loads on generated books (100,000 vouchers, or
// ORVANTA_BENCH_VOUCHERS of them, with the TDS journal bills so that the TDS ledgers carry
// balances), with the clock late in the last generated year: each load alone, and the six
// together as the dashboard starts them, until the last result is in.
//
// The books are generated once and kept in the build folder (bench/cache).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "fakes/item_bill_books.h"
#include "ledger_books_generator.h"
#include "screens/desktop/desktop_sources.h"
#include "screens/desktop/welcome/transactions_state.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QDateTime kNow(QDate(2025, 3, 25), QTime(10, 0));

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString path = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("tds-books"), kCompany,
            {.tdsJournalBills = true});
        made->db = DatabaseHelper::instance().openDatabase(path);
        Clock::setFixed(kNow);
        return made;
    }();
    return *f;
}

using State = TransactionsState;

void BM_Recent(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(State::fetchRecentTransactions(db, kCompany, kNow.date()));
}
BENCHMARK(BM_Recent)->Unit(benchmark::kMillisecond);

void BM_WeekAndPending(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    for (auto _ : state) benchmark::DoNotOptimize(State::fetchWeekSummary(db, kCompany, kNow));
}
BENCHMARK(BM_WeekAndPending)->Unit(benchmark::kMillisecond);

void BM_GstMonth(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(State::fetchGstSummary(db, kCompany, kNow.date()));
}
BENCHMARK(BM_GstMonth)->Unit(benchmark::kMillisecond);

void BM_TdsPending(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(State::fetchTdsPending(db, kCompany, kNow.date()));
}
BENCHMARK(BM_TdsPending)->Unit(benchmark::kMillisecond);

void BM_SixTogether(benchmark::State& state) {
    // The page's books over the generated file; the preferences the process's.
    test::OneDatabaseBooks books(fixture().db);
    DesktopSources sources;
    sources.books = &books;
    sources.prefs = []() -> PreferenceStore& { return PreferenceStore::instance(); };
    State dashboard(sources, kCompany);
    for (auto _ : state) {
        dashboard.refresh();
        while (!dashboard.allLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
BENCHMARK(BM_SixTogether)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

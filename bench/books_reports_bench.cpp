// The books' reports on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them):
// the trial balance as on 31-03-2024 derived from the voucher tables (the month totals cache
// off) and read through the cache, also right after one voucher's save marks its month; and
// the profit and loss account of the year 2023-24 as its View computes it (opening stock and
// the account), also right after a closing-stock journal's save; the balance sheet's view (the
// sheet with the year's profit and loss and both annexures) derived and cached as the trial
// balance; and the cache's rebuild over every month of the books.
//
// The books are the cached ones of ledger_bench (bench/cache); the first open here adds the
// month totals to that file, which later opens find made. Every benchmark reports the
// process's peak memory (peak_rss_mb).
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "ledger_books_generator.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "services/reports/trial_balance_helper.h"
#include "utils/clock.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kTo = QStringLiteral("2024-03-31");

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
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("ledger-books"), kCompany);
        const QString own = CompanyDataStore::dbPath(kCompany);
        QDir().mkpath(QFileInfo(own).absolutePath());
        QFile::link(path, own);
        QElapsedTimer timer;
        timer.start();
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        std::printf("opened the books in %.2f s (month totals %s)\n", timer.elapsed() / 1000.0,
                    LedgerMonthTotals::intact(*made->db) ? "ready" : "missing");
        // Books written through the program mark every month they touch; the first read totals
        // them, as after an import.
        timer.restart();
        LedgerMonthTotals::refresh(*made->db, kCompany);
        std::printf("totalled the marked months in %.2f s\n", timer.elapsed() / 1000.0);
        QString rangeSql;
        made->db->setFailureHook([&rangeSql](const QString& sql) {
            if (sql.startsWith(QStringLiteral("WITH"))) rangeSql = sql;
            return QString();
        });
        timer.restart();
        LedgerReportHelper::derivedRangeTotals(*made->db, kCompany, QStringLiteral("2024-03"),
                                               QStringLiteral("2024-03-31"));
        std::printf("one month derived in %.3f s\n", timer.elapsed() / 1000.0);
        made->db->setFailureHook({});
        if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") == 1) {
            for (const auto& row : made->db->query(
                     QStringLiteral("EXPLAIN QUERY PLAN ") + rangeSql,
                     {kCompany, QStringLiteral("2024-03-31"), QStringLiteral("2024-03")}))
                std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
        }
        return made;
    }();
    return *f;
}

void peakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void trialBalance(benchmark::State& state, bool cached, bool afterSave) {
    SqliteDatabase& db = *fixture().db;
    LedgerMonthTotals::setEnabled(cached);
    const QVariant journal =
        db.scalar(QStringLiteral("SELECT id FROM journal_entries WHERE journal_id IN (SELECT id "
                                 "FROM journal_master WHERE voucher_date BETWEEN '2023-10-01' AND "
                                 "'2023-10-31') LIMIT 1"))
            .value_or(QVariant());
    size_t rows = 0;
    for (auto _ : state) {
        if (afterSave) {
            // One voucher's save: its month is marked in the save's transaction.
            SqlTransaction txn(db);
            db.execute(QStringLiteral("UPDATE journal_entries SET amount = amount WHERE id = ?"),
                       {journal});
            txn.commit();
        }
        const auto tb = TrialBalanceHelper::getTrialBalance(db, kCompany, kTo);
        rows = tb.size();
        benchmark::DoNotOptimize(tb.data());
    }
    LedgerMonthTotals::setEnabled(true);
    state.counters["rows"] = static_cast<double>(rows);
    peakMemory(state);
}

void BM_TrialBalanceDerived(benchmark::State& state) { trialBalance(state, false, false); }
void BM_TrialBalanceCached(benchmark::State& state) { trialBalance(state, true, false); }
void BM_TrialBalanceAfterOneSave(benchmark::State& state) { trialBalance(state, true, true); }

// The View of the profit and loss account of the year: the opening stock and the account;
// with `booked`, first the closing-stock journal that brings the stock to a figure that differs
// from the books' (its save marks the year's last month).
// A save's sync request, kept from the drive: the benchmark has no event loop for its timer.
class BenchQuietSync final : public DriveSyncService {
  public:
    void scheduleSync(const QString&) override {}
};

void profitLoss(benchmark::State& state, bool booked) {
    const std::shared_ptr<SqliteDatabase> db = fixture().db;
    DriveSyncService::setInstance(std::make_unique<BenchQuietSync>());
    // The year's stock is still open on 15 March 2024: its journal may be saved.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    const QString from = QStringLiteral("2023-04-01");
    // The books are the cached file of every run: the journals booked here go again after it.
    const auto lastId = [&db](const char* table) {
        return db->scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + QLatin1String(table))
            ->toLongLong();
    };
    const qint64 lastJournal = lastId("journal_master");
    const qint64 lastLog = lastId("sync_log");
    double net = 0;
    int round = 0;
    for (auto _ : state) {
        if (booked)
            ProfitLossHelper::postClosingStockAdjustment(db, kTo, kCompany, 100000.0 + 10 * (++round % 2));
        const double opening = ProfitLossHelper::getOpeningStock(*db, kCompany, from);
        const ProfitLossResult r =
            ProfitLossHelper::getProfitLoss(*db, kCompany, from, kTo, 100000.0, opening);
        // Kept, not passed to DoNotOptimize: its register form garbles a double under GCC.
        net = r.netProfit;
        benchmark::ClobberMemory();
    }
    if (booked) {
        SqlTransaction txn(*db);
        db->execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id > ?"), {lastJournal});
        db->execute(QStringLiteral("DELETE FROM journal_master WHERE id > ?"), {lastJournal});
        db->execute(QStringLiteral("DELETE FROM sync_log WHERE id > ?"), {lastLog});
        txn.commit();
    }
    Clock::reset();
    DriveSyncService::resetForTests();
    state.counters["net_profit"] = net;
    peakMemory(state);
}

void BM_ProfitLossYear(benchmark::State& state) { profitLoss(state, false); }
void BM_ProfitLossAfterClosingStock(benchmark::State& state) { profitLoss(state, true); }
// What the balance sheet's View computes: the sheet with the year's profit and loss, and both
// annexures, as on the year end.
void balanceSheet(benchmark::State& state, bool cached) {
    SqliteDatabase& db = *fixture().db;
    LedgerMonthTotals::setEnabled(cached);
    size_t blocks = 0;
    for (auto _ : state) {
        const BalanceSheetView view = BalanceSheetHelper::getView(db, kTo, kCompany);
        blocks = view.assets.size() + view.liabilities.size();
        benchmark::DoNotOptimize(view.result.totalAssets);
    }
    LedgerMonthTotals::setEnabled(true);
    state.counters["blocks"] = static_cast<double>(blocks);
    peakMemory(state);
}

void BM_BalanceSheetDerived(benchmark::State& state) { balanceSheet(state, false); }
void BM_BalanceSheetCached(benchmark::State& state) { balanceSheet(state, true); }

// Every month of the books totalled afresh, as an open does for a file without the cache.
void BM_MonthTotalsRebuild(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    int months = 0;
    for (auto _ : state) {
        SqlTransaction txn(db);
        db.execute(QStringLiteral("DELETE FROM ledger_month_version"));
        LedgerMonthTotals::ensure(db, [&months](int, int total) { months = total; });
        txn.commit();
    }
    state.counters["months"] = static_cast<double>(months);
    peakMemory(state);
}

}  // namespace

BENCHMARK(BM_TrialBalanceDerived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceAfterOneSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossAfterClosingStock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetDerived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthTotalsRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

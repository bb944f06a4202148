// The fixed-asset register on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of
// them) with 300 assets, each bought by a purchase journal in 2024-25 or held from before:
// a depreciation run of 2024-25 to its commit (schedule rows, ledgers, blocks, journal), and the
// schedule screen's read of the year's rows.
//
// The books are generated once and kept in the build folder (bench/cache); each run works on a
// copy made with VACUUM INTO, so the cached file stays as generated.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "ledger_books_generator.h"
#include "screens/assets/depreciation_schedule_state.h"
#include "services/assets/depreciation_engine.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"

using namespace orvanta;

namespace {

// Times a depreciation run for one year and the read of the rows it leaves, both on a private copy
// of generated books. The first call of fixture() redirects the data folders, copies the cached
// database, fixes the clock and adds the assets in one transaction; later calls return the same
// instance. The two benchmarks therefore share one database, and what a run commits is still there
// for the next. ScheduleRead makes a run of its own before timing, so it does not depend on the
// other benchmark having gone first.
const QString kCompany = QStringLiteral("OVCOMP001");
const QString kYear = QStringLiteral("2024-25");
constexpr int kAssets = 300;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
};

Fixture& fixture() {
    // The static pointer is set by a lambda that runs once, on the first call. Both benchmarks
    // make that call before their loops, so the setup is not timed.
    static Fixture* f = [] {
        auto* made = new Fixture;
        // The folders are redirected before the database helper is first used here, so that what
        // the program writes lands in the temporary folder.
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString cached = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("books"), kCompany);
        const QString copy = made->dir.filePath(QStringLiteral("assets.db"));
        {
            SqliteDatabase source(cached);
            source.execute(QStringLiteral("VACUUM INTO ?"), {copy});
        }
        made->db = DatabaseHelper::instance().openDatabase(copy);
        SqliteDatabase& db = *made->db;
        // A fixed date inside 2024-25 keeps the result independent of the day the benchmark is
        // run. It also lies after the last purchase day used below, 25 January 2025 for asset 299.
        Clock::setFixed(QDateTime(QDate(2025, 3, 20), QTime(11, 0)));
        SqlTransaction txn(db, TransactionMode::Immediate);
        // OR IGNORE leaves the group as it is if the books already have it, where a plain insert
        // could fail on the duplicate.
        db.execute(QStringLiteral("INSERT OR IGNORE INTO account_groups (company_id, group_code, "
                                  "name_en, name_hi, nature, under_group_code) VALUES (?, "
                                  "'GRP_PLANT', 'Plant', 'Plant', 'ASSET', 'GRP_FIXED_ASSETS')"),
                   {kCompany});
        // The remainders by 3 and by 2 mix the cases. Asset 0 is held from before, with an opening
        // balance of 50000, no purchase date and block PM40 at 40 percent. Asset 1 is bought on 2
        // April 2024, with no opening balance and block PM15 at 15 percent. The code is padded to
        // three digits, as in FA001.
        for (int i = 0; i < kAssets; ++i) {
            const QString code = QStringLiteral("FA%1").arg(i, 3, 10, QLatin1Char('0'));
            // Two in three bought in the year (on a day spread over it), the rest held before.
            const bool bought = i % 3 != 0;
            const QDate day = QDate(2024, 4, 1).addDays(i % 365);
            db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, "
                                      "name_hi, group_code, opening_balance, asset_code, block_id, "
                                      "depreciation_rate, purchase_date) VALUES (?, ?, ?, ?, "
                                      "'GRP_PLANT', ?, 'PM', ?, ?, ?)"),
                       {kCompany, code, QString(QStringLiteral("Machine ") + code), code,
                        bought ? 0.0 : 50000.0 + i, QString(i % 2 ? QStringLiteral("PM15") : QStringLiteral("PM40")),
                        i % 2 ? 15.0 : 40.0,
                        bought ? QVariant(day.toString(Qt::ISODate)) : QVariant()});
            db.execute(QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, "
                                      "voucher_date, narration, is_cancelled) VALUES (?, ?, ?, "
                                      "'purchase', 0)"),
                       {kCompany, QString(QStringLiteral("BENCH-ASP-") + code), day.toString(Qt::ISODate)});
            // Must be read before the entries go in, since each further insert replaces the last
            // row id.
            const qint64 id = db.lastInsertRowId();
            // Cost rises by 37 for each asset, from 10000 for the first to 21063 for asset 299, so
            // no two are alike.
            const double cost = 10000.0 + 37 * i;
            // Both entries take the same amount, the asset on the debit side and cash on the
            // credit side, so the journal balances.
            for (const auto& [account, side] : {std::pair{code, "DEBIT"},
                                                std::pair{QStringLiteral("ACC_CASH"), "CREDIT"}})
                db.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                          "entry_type, amount) VALUES (?, ?, ?, ?)"),
                           {id, account, QString::fromLatin1(side), cost});
        }
        // Nothing of the group, ledgers or journals is kept without this commit, and the
        // benchmarks start only after it.
        txn.commit();
        return made;
    }();
    return *f;
}

void RunOfTheYear(benchmark::State& state) {
    Fixture& f = fixture();
    size_t rows = 0;
    for (auto _ : state) {
        // Every pass runs the same year on the same database, so from the second pass on the year
        // has been run before.
        const DepreciationRunResult result = DepreciationEngine::runYear(f.db, kCompany, kYear);
        rows = result.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    // Holds the row count of the last pass, which shows how many assets the timed run covered.
    state.counters["assets"] = static_cast<double>(rows);
}

void ScheduleRead(benchmark::State& state) {
    Fixture& f = fixture();
    // Untimed, and needed when this benchmark is picked alone by a filter, as the year would
    // otherwise have no run behind it.
    DepreciationEngine::runYear(f.db, kCompany, kYear);
    size_t rows = 0;
    for (auto _ : state) {
        rows = DepreciationScheduleState::readRows(*f.db, kCompany, kYear).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

// Fixed at 20 passes in each of 3 repetitions, 60 runs of the year in all, with only the
// aggregates such as mean and median printed.
BENCHMARK(RunOfTheYear)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(ScheduleRead)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The item master's HSN/SAC search over the 18,687 shipped codes: a code prefix, a common word,
// a rare word, two letters and a miss (which reads every row). The query plan is printed once.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/items/item_master_store.h"
#include "services/master_data/app_data_store.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// The first call opens the in-memory database and later calls get the same one, so the benchmarks
// share it and the library's repeated calls of BM_HsnSearch do not open it again. The assets
// folder is set before the open because the codes are counted right after it, with no filling step
// in between.
std::shared_ptr<SqliteDatabase> codes() {
    static std::shared_ptr<SqliteDatabase> db = [] {
        AppDataStore::setAssetsFolder(QStringLiteral(ORVANTA_SOURCE_DIR));
        auto d = DatabaseHelper::instance().openDatabase(u":memory:"_s);
        qInfo() << "codes:" << d->scalar(u"SELECT COUNT(*) FROM hsn_sac_master"_s)->toLongLong();
        // The plan shown is that of the SQL written here, not of what searchHsn prepares, so a
        // change to the search's own SQL has to be carried over by hand. EXPLAIN QUERY PLAN
        // returns the steps without running the search.
        for (const auto& row : d->query(
                 u"EXPLAIN QUERY PLAN SELECT hsn_cd FROM hsn_sac_master WHERE hsn_cd LIKE ? "
                 u"OR hsn_description LIKE ? OR keywords LIKE ? ORDER BY hsn_cd ASC LIMIT 25"_s,
                 {u"%61%"_s, u"%61%"_s, u"%61%"_s}))
            qInfo().noquote() << "plan:" << row.value(u"detail"_s).toString();
        return d;
    }();
    return db;
}

void BM_HsnSearch(benchmark::State& state, const char* text) {
    // Fetched ahead of the loop, so the open and the plan printing of the first call stay out of
    // the timings.
    auto db = codes();
    const QString query = QString::fromUtf8(text);
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto rows = ItemMasterStore::searchHsn(*db, query);
        hits = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK_CAPTURE(BM_HsnSearch, code_prefix, "6109")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HsnSearch, common_word, "cotton")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HsnSearch, rare_word, "diamond")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HsnSearch, two_letters, "te")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HsnSearch, miss, "zzqxw")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

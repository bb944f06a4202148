/*
 * Times AppStrings lookups by key: one key under two language values, a key meant to be absent,
 * and a template filled with three values. BM_Of sets the shared language and does not put it
 * back, so benchmarks run after it in the same process use the last value it set.
 */
#include <benchmark/benchmark.h>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"

using orvanta::AppStrings;

static void BM_Of(benchmark::State& state) {
    const QString key = QStringLiteral("dsk_welcome_message");
    orvanta::appLanguageNotifier().setValue(static_cast<orvanta::AppLanguage>(state.range(0)));
    AppStrings::of(key);  // builds the table outside the timed loop
    for (auto _ : state) benchmark::DoNotOptimize(AppStrings::of(key));
}
BENCHMARK(BM_Of)->Arg(0)->Arg(1);

static void BM_OfMissingKey(benchmark::State& state) {
    const QString key = QStringLiteral("no_such_key_in_the_table");
    for (auto _ : state) benchmark::DoNotOptimize(AppStrings::of(key));
}
BENCHMARK(BM_OfMissingKey);

static void BM_Template(benchmark::State& state) {
    const QString key = QStringLiteral("cp_delete_fy_done_template");
    const AppStrings::Values values = {
        {QStringLiteral("fy"), QStringLiteral("2023-24")},
        {QStringLiteral("count"), QStringLiteral("1842")},
        {QStringLiteral("path"), QStringLiteral("/data/OVCOMP001/backup_before_fy_delete.db")}};
    // Looks the key up once before timing, so a run filtered to this benchmark alone does not time
    // the table's building.
    AppStrings::of(key);
    for (auto _ : state) benchmark::DoNotOptimize(AppStrings::template_(key, values));
}
BENCHMARK(BM_Template);

BENCHMARK_MAIN();

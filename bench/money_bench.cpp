/*
 * Times formatIndian on an amount raised by 0.01 each pass, so inputs keep changing.
 */
#include <benchmark/benchmark.h>

#include "utils/money.h"

static void BM_FormatIndian(benchmark::State& state) {
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvanta::money::formatIndian(v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatIndian);

BENCHMARK_MAIN();

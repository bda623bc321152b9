// Formatting runs for every row of every list and table, so it must stay cheap.

#include "core/formatters/formatters.h"

#include <benchmark/benchmark.h>

namespace {

void BM_formatAmount(benchmark::State &state) {
    double amount = 0.005;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvela::formatAmount(amount));
        amount += 1234.567;
    }
}
BENCHMARK(BM_formatAmount);

void BM_formatPercent(benchmark::State &state) {
    double rate = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvela::formatPercent(rate));
        rate += 0.00037;
    }
}
BENCHMARK(BM_formatPercent);

} // namespace

BENCHMARK_MAIN();

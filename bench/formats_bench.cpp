#include "common/NumberFormat.h"

#include <benchmark/benchmark.h>

// Lists of up to 999 values are formatted on every import and forecast.
static void BM_FormatListNumber(benchmark::State& state) {
    float v = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(veltrana::formatListNumber(static_cast<double>(v)));
        v += 1.37f;
    }
}
BENCHMARK(BM_FormatListNumber);

// The whole automatic order search (KPSS, every candidate's precise fit, the ranking) on
// simulated series, at 1, 2 and all threads. The thread count is set through
// VELTRANA_THREADS for each run, as a user would set it.
#include "model/AutoArima.h"
#include "support/SimulatedSeries.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace veltrana;

void setThreads(int threads) {
    if (threads > 0)
        ::setenv("VELTRANA_THREADS", std::to_string(threads).c_str(), 1);
    else
        ::unsetenv("VELTRANA_THREADS");
}

// ARMA(2,1) around a level, 500 values: d = 0 and 21 candidates.
void BM_AutoSearch500(benchmark::State& state) {
    const std::vector<double> y = test::simulateArma({0.5, 0.2}, {0.4}, 100.0, 500, 17);
    setThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const OrderSearchResult r = chooseArimaOrders(y, OrderSearchOptions{});
        benchmark::DoNotOptimize(r.ranked.data());
    }
    setThreads(0);
}
BENCHMARK(BM_AutoSearch500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wide search (p, q, p + q up to 10) on the same series.
void BM_AutoSearchWide500(benchmark::State& state) {
    const std::vector<double> y = test::simulateArma({0.5, 0.2}, {0.4}, 100.0, 500, 17);
    OrderSearchOptions options;
    options.maxP = options.maxQ = options.maxTotalOrder = kMaxSearchOrder;
    setThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const OrderSearchResult r = chooseArimaOrders(y, options);
        benchmark::DoNotOptimize(r.ranked.data());
    }
    setThreads(0);
}
BENCHMARK(BM_AutoSearchWide500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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

// The seasonal search on 240 monthly values: (1,0,0)(0,1,1)_12 around a level, D by
// the seasonal strength, then d, p, q <= 5, P, Q <= 1, p + q + P + Q <= 5.
void BM_SeasonalSearch240(benchmark::State& state) {
    test::Normal normal(5);
    std::vector<double> a(300), x(300, 0.0);
    for (int t = 0; t < 300; ++t) {
        a[t] = normal();
        const double w = a[t] - (t >= 12 ? 0.6 * a[t - 12] : 0.0) +
                         (t >= 1 ? 0.5 * (x[t - 1] - (t >= 13 ? x[t - 13] : 0.0)) : 0.0);
        x[t] = w + (t >= 12 ? x[t - 12] : 0.0);
    }
    const std::vector<double> y(x.begin() + 60, x.end());
    OrderSearchOptions options;
    options.period = 12;
    setThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const OrderSearchResult r = chooseArimaOrders(y, options);
        benchmark::DoNotOptimize(r.ranked.data());
    }
    setThreads(0);
}
BENCHMARK(BM_SeasonalSearch240)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

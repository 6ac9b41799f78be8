// Exponential smoothing's automatic choice on a 240-value monthly series (target under
// 50 ms) and the method choice by hold-out across ARIMA, smoothing and Theta (target
// under 0.5 s), each at 1, 2 and all threads (VELTRANA_THREADS, as a user sets it).
#include "session/MethodForecast.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace veltrana;

void setThreads(int threads) {
    if (threads > 0)
        ::setenv("VELTRANA_THREADS", std::to_string(threads).c_str(), 1);
    else
        ::unsetenv("VELTRANA_THREADS");
}

// A trending monthly series with a multiplicative season and noise, all positive.
std::vector<double> monthlySeries(int n) {
    std::vector<double> y;
    unsigned state = 12345;
    double level = 200;
    for (int t = 0; t < n; ++t) {
        state = state * 1103515245u + 12345u;
        const double u = ((state >> 8) % 10000) / 10000.0 - 0.5;
        level += 0.8 + 3 * u;
        y.push_back(level * (1 + 0.2 * std::sin(2 * 3.14159265358979 * t / 12)) * (1 + 0.02 * u));
    }
    return y;
}

void BM_EtsAuto240(benchmark::State& state) {
    setThreads(static_cast<int>(state.range(0)));
    const std::vector<double> y = monthlySeries(240);
    for (auto _ : state) {
        EtsOptions options;
        options.period = 12;
        benchmark::DoNotOptimize(fitEtsAuto(y, options));
    }
    setThreads(0);
}
BENCHMARK(BM_EtsAuto240)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MethodChoice240(benchmark::State& state) {
    setThreads(static_cast<int>(state.range(0)));
    const std::vector<double> y = monthlySeries(240);
    for (auto _ : state) {
        MethodRequest request;
        request.method = ClosingMethod::Choice;
        request.period = 12;
        request.horizon = 18;
        benchmark::DoNotOptimize(runClosingMethod(y, request));
    }
    setThreads(0);
}
BENCHMARK(BM_MethodChoice240)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

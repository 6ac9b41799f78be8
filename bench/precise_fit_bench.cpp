// The precise ARIMA fit against the designed one on 500 values, orders with p + q <= 10.
// Run also with VELTRANA_THREADS=2: the precise fit itself is serial (many candidate fits
// run side by side instead); the designed fit shares its derivative sequences out.
#include "model/ArimaFit.h"
#include "support/SimulatedSeries.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace veltrana;

// An ARMA(2,1) around 500 in the stored unit, as a user's series might be.
std::vector<float> series500() {
    std::vector<float> x;
    for (double v : test::simulateArma({0.5, -0.3}, {0.4}, 500.0, 500, 314, 10.0))
        x.push_back(static_cast<float>(v));
    return x;
}

void fitBench(benchmark::State& state, int p, int q, bool precise) {
    const std::vector<float> x = series500();
    const ArimaSettings settings = dialogSettings(500, 0, p, q);
    ArimaFitOptions options;
    options.precise = precise;
    ArimaFitOutcome o;
    for (auto _ : state)
        o = fitArimaModel(settings, x, options);
    state.counters["passes"] = o.passes;
    state.counters["status"] = static_cast<double>(o.status);
}

BENCHMARK_CAPTURE(fitBench, precise_p2_q1, 2, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, designed_p2_q1, 2, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p7_q3, 7, 3, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, designed_p7_q3, 7, 3, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p5_q5, 5, 5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, designed_p5_q5, 5, 5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p10_q0, 10, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, designed_p10_q0, 10, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p0_q10, 0, 10, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, designed_p0_q10, 0, 10, false)->Unit(benchmark::kMillisecond);

} // namespace

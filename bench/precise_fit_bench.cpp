// The precise ARIMA fit against the float fit on 500 values, orders with p + q <= 10,
// and the precise fit against its plain transcription (tests/numerics/PlainPreciseFit.h).
// The precise fit itself is serial (many candidate fits run side by side instead); the
// float fit shares its derivative sequences out, so run also with VELTRANA_THREADS=2.
#include "bench/SideBySide.h"
#include "common/WorkerThreads.h"
#include "numerics/ArimaFit.h"
#include "numerics/PlainPreciseFit.h"
#include "numerics/PreciseFit.h"
#include "support/SimulatedSeries.h"
#include "workfiles/ArimaRecord.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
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
BENCHMARK_CAPTURE(fitBench, float_p2_q1, 2, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p7_q3, 7, 3, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, float_p7_q3, 7, 3, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p5_q5, 5, 5, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, float_p5_q5, 5, 5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p10_q0, 10, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, float_p10_q0, 10, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, precise_p0_q10, 0, 10, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, float_p0_q10, 0, 10, false)->Unit(benchmark::kMillisecond);

// Both starts of the precise fit (Hannan-Rissanen and the default), as the ARIMA step
// takes them; the fits' parameters of each start, for the comparison.
template <class Fit, class Start>
std::vector<double> twoStarts(const ArmaStructure& s, std::span<const double> w,
                              const PreciseFitSettings& settings, Fit fit, Start hannanRissanen) {
    std::vector<double> out;
    for (const std::vector<double>& start : {hannanRissanen(s, w), defaultPreciseStart(s, w)}) {
        const PreciseFitResult r = fit(s, w, settings, start);
        out.insert(out.end(), r.beta.begin(), r.beta.end());
        out.push_back(r.ss);
        out.push_back(r.passes);
    }
    return out;
}

// The precise fit of one structure against its plain transcription, which must give the
// same bits. Each iteration runs both; "x_plain" is the plain one's time over the program's.
void preciseAgainstPlain(benchmark::State& state, const ArmaStructure& s, const std::vector<double>& w) {
    PreciseFitSettings settings;
    settings.firstResidual = s.arLags() + 1;
    auto programFit = [&] {
        return twoStarts(
            s, w, settings,
            [](const ArmaStructure& st, std::span<const double> v, const PreciseFitSettings& set,
               std::span<const double> start) { return fitPrecise(st, v, set, start); },
            [](const ArmaStructure& st, std::span<const double> v) { return hannanRissanenStart(st, v); });
    };
    auto plainFit = [&] {
        return twoStarts(
            s, w, settings,
            [](const ArmaStructure& st, std::span<const double> v, const PreciseFitSettings& set,
               std::span<const double> start) { return test::plain::fit(st, v, set, start); },
            [](const ArmaStructure& st, std::span<const double> v) {
                return test::plain::hannanRissanen(st, v);
            });
    };
    const std::vector<double> a = programFit(), b = plainFit();
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = std::bit_cast<std::uint64_t>(a[i]) == std::bit_cast<std::uint64_t>(b[i]);
    if (!same) {
        state.SkipWithError("the fit differs from the plain transcription");
        return;
    }
    bench::timeSideBySide(state, programFit, plainFit);
    state.counters["passes"] = a[a.size() - 1] + a[(a.size() / 2) - 1];
    state.counters["threads"] = workerThreadCount();
}

// ARMA(p, q) with its mean on the 500 values above in the fit's unit (scaled by 10).
void BM_PreciseFit500(benchmark::State& state) {
    std::vector<double> w;
    for (float v : series500())
        w.push_back(static_cast<double>(v) / 10);
    preciseAgainstPlain(
        state, ArmaStructure::plain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), w);
}
BENCHMARK(BM_PreciseFit500)
    ->Args({2, 1})
    ->Args({7, 3})
    ->Args({5, 5})
    ->Args({0, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The seasonal fit's (1,1)(1,1)_12 on 228 monthly values differenced at lag 12.
void BM_PreciseSeasonal228(benchmark::State& state) {
    test::Normal normal(5);
    std::vector<double> a(240), w(240, 0.0);
    for (int t = 0; t < 240; ++t) {
        a[t] = normal();
        w[t] = a[t] - (t >= 12 ? 0.6 * a[t - 12] : 0.0) + (t >= 1 ? 0.5 * w[t - 1] : 0.0);
    }
    w.erase(w.begin(), w.begin() + 12);
    preciseAgainstPlain(state, ArmaStructure::seasonal(1, 1, 12, 1, 1), w);
}
BENCHMARK(BM_PreciseSeasonal228)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

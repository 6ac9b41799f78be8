// The trend search of one record: the program's search (exponentials evaluated once per
// trial, trial rates over threads) against the plain serial transcription of the tests
// (tests/numerics/PlainTrendSearch.h), and against its floor: a loop of the same expl
// calls, spread over as many threads.
#include "bench/SideBySide.h"
#include "common/Parallel.h"
#include "common/WorkerThreads.h"
#include "numerics/PlainTrendSearch.h"
#include "numerics/TrendFit.h"
#include "workfiles/TrendBlocks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<float> makeSeries(int n) {
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> s(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 1; i <= n; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::exp(0.003 * i)) + noise(gen);
    return s;
}

std::vector<std::int32_t> makeMarks(int n) {
    std::vector<std::int32_t> m(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        m[static_cast<size_t>(i)] = i % 29 == 0 ? 1 : 0;
    return m;
}

veltrana::TrendRecord recordFor(int model, int to) {
    return veltrana::makeTrendRecord(model == 2, 1, to, 1, to);
}

// The expl calls of the search, nothing else: per trial rate one per included point
// (two for the double model) and those of the closed form and its corrections. The
// rates go to the threads in the same runs as the search's.
long double explFloor(const veltrana::TrendRecord& r, const std::vector<std::int32_t>& m, int threads) {
    const bool twin = r.modelCode == 2;
    const int trials = veltrana::trendGridLastIndex(r.modelCode) + 1;
    constexpr int kRun = veltrana::kTrendRatesPerRun;
    const int runs = (trials + kRun - 1) / kRun;
    std::vector<long double> sums(static_cast<size_t>(runs));
    veltrana::parallelFor(
        runs,
        [&](int c) {
            long double acc = 0;
            for (int j = c * kRun; j < std::min(trials, (c + 1) * kRun); ++j) {
                const double wd = veltrana::trendGridRate(r.modelCode, j);
                for (int i = r.analysisFrom; i <= r.analysisTo; ++i) {
                    if (m[static_cast<size_t>(i)] == 1) {
                        acc += expl(2.0 * wd * i);
                        if (twin) acc += expl(-2.0 * wd * i);
                    } else {
                        acc += expl(wd * i);
                        if (twin) acc += expl(-wd * i);
                    }
                }
                acc += expl(2.0 * wd * r.analysisFrom) + expl(2.0 * wd);
                if (twin)
                    acc += expl(2.0 * wd * (r.analysisTo + 1.0)) + expl(-2.0 * wd * r.analysisTo) +
                           expl(-2.0 * wd * (r.analysisFrom - 1.0));
                else
                    acc += expl(2.0 * wd * r.analysisLength);
            }
            sums[static_cast<size_t>(c)] = acc;
        },
        2, threads);
    long double total = 0;
    for (long double v : sums)
        total += v;
    return total;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// range(0): model; range(1): threads (0 = all cores, -1 = the plain transcription).
// Each iteration also runs the expl floor with the same threads; "x_floor" is the
// search's time over the floor's (the plain transcription is set against one thread).
void BM_TrendSearch(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int to = model == 2 ? 291 : 435;
    const int threads = static_cast<int>(state.range(1));
    const int used = threads > 0 ? threads : threads == 0 ? veltrana::workerThreadCount() : 1;
    const auto s = makeSeries(to);
    const auto m = makeMarks(to);
    const auto r = recordFor(model, to);

    const veltrana::TrendBest plain = veltrana::test::plainTrendSearch(r, s, m, {}).best;
    veltrana::TrendBest fast;
    veltrana::searchTrendRate(r, s, m, fast, used);
    if (plain.rate != fast.rate || plain.amplitude != fast.amplitude || plain.sum != fast.sum) {
        state.SkipWithError("the search differs from the plain transcription");
        return;
    }
    double searchTime = 0, floorTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        veltrana::TrendBest best;
        if (threads < 0)
            best = veltrana::test::plainTrendSearch(r, s, m, {}).best;
        else
            veltrana::searchTrendRate(r, s, m, best, used);
        benchmark::DoNotOptimize(best);
        const double elapsed = seconds(t0);
        searchTime += elapsed;
        state.SetIterationTime(elapsed);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(explFloor(r, m, used));
        floorTime += seconds(t0);
    }
    state.counters["x_floor"] = searchTime / floorTime;
    state.counters["floor_ms"] = 1000 * floorTime / static_cast<double>(state.iterations());
    state.SetLabel(std::string(model == 2 ? "double 1..291" : "single 1..435") +
                   (threads < 0 ? ", plain serial" : ", " + std::to_string(used) + " thread(s)"));
}
BENCHMARK(BM_TrendSearch)->ArgsProduct({{1, 2}, {-1, 1, 0}})->Unit(benchmark::kMillisecond)->UseManualTime();

// The expl calls a search cannot leave out: at every rate those of the closed form of
// S_ff; where that stays within the float range, also one per included point (two for
// the double model) and those of the corrections at the excluded points. A rate whose
// closed form leaves the range is rejected whatever its S_xy does (S_xy, formed first,
// can only leave the range too), so its other exponentials decide nothing.
long double tightFloor(const veltrana::TrendRecord& r, const std::vector<std::int32_t>& m, int threads) {
    const bool twin = r.modelCode == 2;
    const int a = r.analysisFrom, b = r.analysisTo, L = r.analysisLength;
    const int trials = veltrana::trendGridLastIndex(r.modelCode) + 1;
    constexpr int kRun = veltrana::kTrendRatesPerRun;
    const int runs = (trials + kRun - 1) / kRun;
    std::vector<long double> sums(static_cast<size_t>(runs));
    veltrana::parallelFor(
        runs,
        [&](int c) {
            long double acc = 0;
            for (int j = c * kRun; j < std::min(trials, (c + 1) * kRun); ++j) {
                const double wd = veltrana::trendGridRate(r.modelCode, j);
                float sff;
                if (twin) {
                    double p = static_cast<double>(-expl(2.0 * wd * (b + 1.0)));
                    p = static_cast<double>(p + expl(-2.0 * wd * b));
                    p = static_cast<double>(p + expl(2.0 * wd * a));
                    p = static_cast<double>(p - expl(-2.0 * wd * (a - 1.0)));
                    sff = static_cast<float>(p / (1.0L - expl(2.0 * wd)) + 2.0L * L);
                } else {
                    const double e2a = static_cast<double>(expl(2.0 * wd * a));
                    const double pr = static_cast<double>((1.0L - expl(2.0 * wd * L)) * e2a);
                    sff = static_cast<float>(pr / (1.0L - expl(2.0 * wd)));
                }
                acc += sff;
                if (!std::isfinite(sff)) continue;
                for (int i = a; i <= b; ++i) {
                    if (m[static_cast<size_t>(i)] == 1) {
                        acc += expl(2.0 * wd * i);
                        if (twin) acc += expl(-2.0 * wd * i);
                    } else {
                        acc += expl(wd * i);
                        if (twin) acc += expl(-wd * i);
                    }
                }
            }
            sums[static_cast<size_t>(c)] = acc;
        },
        2, threads);
    long double total = 0;
    for (long double v : sums)
        if (std::isfinite(v)) total += v;
    return total;
}

// The search over a whole 999-value series (every 29th point excluded), where most
// trial rates of the double model leave the float range, against its tight floor.
// Both on the threads VELTRANA_THREADS allows, taking turns each iteration, timed in
// process CPU time; "x_floor" is the search's CPU time over the floor's.
void BM_TrendSearchWholeSeries(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int n = 999;
    const int threads = veltrana::workerThreadCount();
    const auto s = makeSeries(n);
    const auto m = makeMarks(n);
    const auto r = recordFor(model, n);
    const veltrana::TrendBest plain = veltrana::test::plainTrendSearch(r, s, m, {}).best;
    veltrana::TrendBest fast;
    veltrana::searchTrendRate(r, s, m, fast, threads);
    if (plain.rate != fast.rate || plain.amplitude != fast.amplitude || plain.sum != fast.sum) {
        state.SkipWithError("the search differs from the plain transcription");
        return;
    }
    double searchTime = 0, floorTime = 0;
    for (auto _ : state) {
        double t0 = veltrana::bench::cpuSeconds();
        veltrana::TrendBest best;
        veltrana::searchTrendRate(r, s, m, best, threads);
        benchmark::DoNotOptimize(best);
        const double elapsed = veltrana::bench::cpuSeconds() - t0;
        searchTime += elapsed;
        state.SetIterationTime(elapsed);
        t0 = veltrana::bench::cpuSeconds();
        benchmark::DoNotOptimize(tightFloor(r, m, threads));
        floorTime += veltrana::bench::cpuSeconds() - t0;
    }
    state.counters["x_floor"] = searchTime / floorTime;
    state.counters["floor_cpu_ms"] = 1000 * floorTime / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.SetLabel(std::string(model == 2 ? "double" : "single") + " 1..999, CPU time");
}
BENCHMARK(BM_TrendSearchWholeSeries)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

} // namespace

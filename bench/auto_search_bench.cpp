// The whole automatic order search (KPSS, every candidate's precise fit, the ranking) on
// simulated series, at 1, 2 and all threads. The thread count is set through
// VELTRANA_THREADS for each run, as a user would set it.
//
// Each figure is measured against references taken in the same run, on one thread:
// "serial_ms", the search with each part of a candidate's fit (one start) timed alone,
// and "plain_ms", the search on the plain transcription of the fit
// (tests/numerics/PlainPreciseFit.h), whose table must be the same. From the parts' own
// times, "floor_ms" is the least time T threads could take (the longest part, or the
// parts' sum over T, plus the serial part) and "x_floor" the search's time over it.
// "speedup" is serial_ms over the search's time, "bound" serial_ms over floor_ms (the
// most T threads could give) and "x_plain" plain_ms over serial_ms. serial_ms is the
// median of six profiles, three before and three after the timed runs; plain_ms the
// median of three.
#include "common/WorkerThreads.h"
#include "numerics/AutoArima.h"
#include "numerics/PlainPreciseFit.h"
#include "support/SearchTable.h"
#include "support/SimulatedSeries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <string>

namespace {

using namespace veltrana;
using Clock = std::chrono::steady_clock;

void setThreads(int threads) {
    if (threads > 0)
        ::setenv("VELTRANA_THREADS", std::to_string(threads).c_str(), 1);
    else
        ::unsetenv("VELTRANA_THREADS");
}

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The search on one thread, the fits timed one by one.
struct SerialProfile {
    double whole = 0;         // seconds
    std::vector<double> fits; // seconds, per fitted part
    std::vector<std::uint64_t> table;
};

void addProfiles(std::vector<SerialProfile>& out, const std::vector<double>& y,
                 const OrderSearchOptions& options, const CandidatePartFitter& fit, int parts) {
    setThreads(1);
    for (int run = 0; run < 3; ++run) {
        SerialProfile p;
        const CandidatePartFitter timed = [&](std::span<const double> w, const CandidateOrder& o, int s,
                                              int k, int part) {
            const Clock::time_point t0 = Clock::now();
            CandidateFit r = fit(w, o, s, k, part);
            p.fits.push_back(secondsSince(t0));
            return r;
        };
        const Clock::time_point t0 = Clock::now();
        p.table = test::searchTableBits(searchArimaOrders(y, options, timed, parts));
        p.whole = secondsSince(t0);
        out.push_back(std::move(p));
    }
}

// The run of median time.
SerialProfile median(std::vector<SerialProfile> profiles) {
    std::sort(profiles.begin(), profiles.end(),
              [](const SerialProfile& a, const SerialProfile& b) { return a.whole < b.whole; });
    return profiles[profiles.size() / 2];
}

void searchBench(benchmark::State& state, const std::vector<double>& y, const OrderSearchOptions& options) {
    std::vector<SerialProfile> profiles, plainProfiles;
    addProfiles(profiles, y, options, candidatePartFitter(options), kPreciseCandidateParts);
    addProfiles(
        plainProfiles, y, options,
        [](std::span<const double> w, const CandidateOrder& o, int s, int k, int) {
            return test::plain::candidateFit(w, o, s, k);
        },
        1);
    const SerialProfile plain = median(plainProfiles);
    if (plain.table != profiles.front().table) {
        state.SkipWithError("the search differs from the search on the plain fit");
        return;
    }
    setThreads(static_cast<int>(state.range(0)));
    const int threads = workerThreadCount();
    if (test::searchTableBits(chooseArimaOrders(y, options)) != plain.table) {
        state.SkipWithError("the search differs from its one-thread table");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const OrderSearchResult r = chooseArimaOrders(y, options);
        total += secondsSince(t0);
        benchmark::DoNotOptimize(r.ranked.data());
    }
    addProfiles(profiles, y, options, candidatePartFitter(options), kPreciseCandidateParts);
    const SerialProfile serial = median(profiles);
    setThreads(0);
    const double time = total / static_cast<double>(state.iterations());
    const double fits = std::accumulate(serial.fits.begin(), serial.fits.end(), 0.0);
    const double longest =
        serial.fits.empty() ? 0 : *std::max_element(serial.fits.begin(), serial.fits.end());
    const double floor = std::max(longest, fits / threads) + (serial.whole - fits);
    state.counters["threads"] = threads;
    state.counters["parts"] = static_cast<double>(serial.fits.size());
    state.counters["serial_ms"] = 1000 * serial.whole;
    state.counters["plain_ms"] = 1000 * plain.whole;
    state.counters["x_plain"] = plain.whole / serial.whole;
    state.counters["floor_ms"] = 1000 * floor;
    state.counters["x_floor"] = time / floor;
    state.counters["speedup"] = serial.whole / time;
    state.counters["bound"] = serial.whole / floor;
}

// ARMA(2,1) around a level, 500 values: d = 0 and 21 candidates.
void BM_AutoSearch500(benchmark::State& state) {
    searchBench(state, test::simulateArma({0.5, 0.2}, {0.4}, 100.0, 500, 17), OrderSearchOptions{});
}
BENCHMARK(BM_AutoSearch500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wide search (p, q, p + q up to 10) on the same series.
void BM_AutoSearchWide500(benchmark::State& state) {
    OrderSearchOptions options;
    options.maxP = options.maxQ = options.maxTotalOrder = kMaxSearchOrder;
    searchBench(state, test::simulateArma({0.5, 0.2}, {0.4}, 100.0, 500, 17), options);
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
    OrderSearchOptions options;
    options.period = 12;
    searchBench(state, std::vector<double>(x.begin() + 60, x.end()), options);
}
BENCHMARK(BM_SeasonalSearch240)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The automatic model's searches (the exact likelihood, autoSearchOptions) on the same
// series: the whole search, timed.
void exactSearchBench(benchmark::State& state, const std::vector<double>& y, const OrderSearchOptions& options) {
    setThreads(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseArimaOrders(y, options));
    state.counters["threads"] = workerThreadCount();
}

void BM_AutoModelSearch500(benchmark::State& state) {
    exactSearchBench(state, test::simulateArma({0.5, 0.2}, {0.4}, 100.0, 500, 17), autoSearchOptions(0, 0, true));
}
BENCHMARK(BM_AutoModelSearch500)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutoModelSeasonalSearch240(benchmark::State& state) {
    test::Normal normal(5);
    std::vector<double> a(300), x(300, 0.0);
    for (int t = 0; t < 300; ++t) {
        a[t] = normal();
        const double w = a[t] - (t >= 12 ? 0.6 * a[t - 12] : 0.0) +
                         (t >= 1 ? 0.5 * (x[t - 1] - (t >= 13 ? x[t - 13] : 0.0)) : 0.0);
        x[t] = w + (t >= 12 ? x[t - 12] : 0.0);
    }
    exactSearchBench(state, std::vector<double>(x.begin() + 60, x.end()), autoSearchOptions(0, 12, true));
}
BENCHMARK(BM_AutoModelSeasonalSearch240)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

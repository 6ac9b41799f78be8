// The trend search of one record: the program's search (exponentials evaluated once per
// trial, trial rates over threads) against a plain serial transcription kept here only.
#include "common/NumericFault.h"
#include "common/WorkerThreads.h"
#include "model/TrendFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using veltrana::storeDouble;
using veltrana::storeFloat;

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

// Straight from the description: every pass evaluates its own exponentials.
void plainSearch(const veltrana::TrendRecord& r, const std::vector<float>& s,
                 const std::vector<std::int32_t>& m, veltrana::TrendBest& best) {
    const char* f = "plain";
    const int a = r.analysisFrom, b = r.analysisTo, L = r.analysisLength;
    const bool twin = r.modelCode == 2;
    for (int j = 0; j <= veltrana::trendGridLastIndex(r.modelCode); ++j) {
        const float w = veltrana::trendGridRate(r.modelCode, j);
        const double wd = w;
        float sxy = 0;
        for (int i = a; i <= b; ++i) {
            if (m[i] == 1) continue;
            if (twin) {
                const double ep = storeDouble(expl(wd * i), f);
                sxy = storeFloat(static_cast<long double>(sxy) + (ep + expl(-wd * i)) * s[i], f);
            } else {
                sxy = storeFloat(static_cast<long double>(sxy) + expl(i * wd) * s[i], f);
            }
        }
        float sff;
        if (twin) {
            double p = storeDouble(-expl(2.0 * wd * (b + 1.0)), f);
            p = storeDouble(p + expl(-2.0 * wd * b), f);
            p = storeDouble(p + expl(2.0 * wd * a), f);
            p = storeDouble(p - expl(-2.0 * wd * (a - 1.0)), f);
            sff = storeFloat(veltrana::divide(p, 1.0L - expl(2.0 * wd), f) + 2.0L * L, f);
            for (int i = a; i <= b; ++i) {
                if (m[i] != 1) continue;
                const double t = storeDouble(static_cast<long double>(sff) - expl(2.0 * wd * i), f);
                sff = storeFloat(t - expl(-2.0 * wd * i) - 2.0L, f);
            }
        } else {
            const double e2a = storeDouble(expl(2.0 * wd * a), f);
            const double pr = storeDouble((1.0L - expl(2.0 * wd * L)) * e2a, f);
            sff = storeFloat(veltrana::divide(pr, 1.0L - expl(2.0 * wd), f), f);
            for (int i = a; i <= b; ++i)
                if (m[i] == 1) sff = storeFloat(static_cast<long double>(sff) - expl(2.0 * wd * i), f);
        }
        const float amp = storeFloat(veltrana::divide(sxy, sff, f), f);
        float ssr = 0;
        for (int i = a; i <= b; ++i) {
            if (m[i] == 1) continue;
            float res;
            if (twin) {
                const double t = storeDouble(static_cast<long double>(s[i]) - expl(wd * i) * amp, f);
                res = storeFloat(t - expl(-wd * i) * amp, f);
            } else {
                res = storeFloat(static_cast<long double>(s[i]) - expl(i * wd) * amp, f);
            }
            ssr = storeFloat(static_cast<long double>(ssr) + static_cast<long double>(res) * res, f);
        }
        if (ssr < best.sum) best = {w, amp, ssr};
    }
}

veltrana::TrendRecord recordFor(int model, int to) {
    return veltrana::makeTrendRecord(model == 2, 1, to, 1, to);
}

// range(0): model; range(1): threads (0 = all cores, -1 = the plain transcription).
void BM_TrendSearch(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int to = model == 2 ? 291 : 435;
    const int threads = static_cast<int>(state.range(1));
    const auto s = makeSeries(to);
    const auto m = makeMarks(to);
    const auto r = recordFor(model, to);

    veltrana::TrendBest plain, fast;
    plainSearch(r, s, m, plain);
    veltrana::searchTrendRate(r, s, m, fast, threads > 0 ? threads : 0);
    if (plain.rate != fast.rate || plain.amplitude != fast.amplitude || plain.sum != fast.sum) {
        state.SkipWithError("the search differs from the plain transcription");
        return;
    }
    for (auto _ : state) {
        veltrana::TrendBest best;
        if (threads < 0)
            plainSearch(r, s, m, best);
        else
            veltrana::searchTrendRate(r, s, m, best, threads > 0 ? threads : 0);
        benchmark::DoNotOptimize(best);
    }
    state.SetLabel(std::string(model == 2 ? "double 1..291" : "single 1..435") +
                   (threads < 0    ? ", plain serial"
                    : threads == 1 ? ", 1 thread"
                                   : ", " + std::to_string(veltrana::workerThreadCount()) + " threads"));
}
BENCHMARK(BM_TrendSearch)->ArgsProduct({{1, 2}, {-1, 1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

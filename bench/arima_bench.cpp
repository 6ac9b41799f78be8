// The ARIMA fit's costly parts: the determinants of the Newton-Raphson start and whole
// fits on the longest series the program takes.
#include "bench/LiteralFloatFit.h"
#include "bench/SideBySide.h"
#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/WorkerThreads.h"
#include "numerics/ArimaFit.h"
#include "workfiles/ArimaRecord.h"
#include "numerics/Determinant.h"
#include "numerics/PlainDeterminant.h"
#include "numerics/PlainRefinement.h"
#include "support/SimulatedSeries.h"
#include "session/ArimaFitStep.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace veltrana;

// A Newton-Raphson matrix: T_ij = tau_(i+j) [i + j <= q] + tau_(i-j) [i >= j].
SquareMatrix newtonMatrix(int order) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    std::vector<float> tau(static_cast<size_t>(order));
    tau[0] = 1.0f;
    for (int i = 1; i < order; ++i)
        tau[static_cast<size_t>(i)] = u(rng);
    SquareMatrix m(order);
    for (int i = 0; i < order; ++i)
        for (int j = 0; j < order; ++j)
            m.at(i, j) = (i + j < order ? tau[static_cast<size_t>(i + j)] : 0.0f) +
                         (i >= j ? tau[static_cast<size_t>(i - j)] : 0.0f);
    return m;
}

void BM_DeterminantMemoised(benchmark::State& state) {
    const SquareMatrix m = newtonMatrix(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(determinant(m));
}
BENCHMARK(BM_DeterminantMemoised)->DenseRange(5, 21)->Unit(benchmark::kMicrosecond);

void BM_DeterminantPlainRecursion(benchmark::State& state) {
    const SquareMatrix m = newtonMatrix(static_cast<int>(state.range(0)));
    test::PlainDeterminant plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain(m));
}
BENCHMARK(BM_DeterminantPlainRecursion)->DenseRange(5, 11)->Unit(benchmark::kMicrosecond);

// One Newton-Raphson iteration's determinants: Delta and the q + 1 replaced ones, with
// a fresh workspace each time and with one kept as the fit keeps it. Threads as
// VELTRANA_THREADS allows; "workspace_MB" is the scratch memory of the set.
void BM_CramerDeterminants(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const bool kept = state.range(1) != 0;
    const SquareMatrix m = newtonMatrix(order);
    const std::vector<float> row(static_cast<size_t>(order), 0.01f);
    DeterminantWorkspace workspace;
    for (auto _ : state) {
        if (kept) {
            benchmark::DoNotOptimize(cramerDeterminants(m, row, &workspace));
        } else {
            DeterminantWorkspace fresh;
            benchmark::DoNotOptimize(cramerDeterminants(m, row, &fresh));
            workspace = std::move(fresh);
        }
    }
    state.counters["workspace_MB"] = static_cast<double>(workspace.table.bytes()) / 1e6;
    state.counters["threads"] = workerThreadCount();
    state.SetLabel(kept ? "workspace kept" : "fresh workspace");
}
BENCHMARK(BM_CramerDeterminants)
    ->ArgsProduct({{5, 8, 11, 16, 21}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The float fit of a sunspot-like series (289 yearly values of an 11-year cycle, mean
// 50) with the dialog's settings: preparation, initial estimates and refinement in memory,
// against the same with the plain refinement (tests/numerics/PlainRefinement.h), which must
// give the same bits. Each iteration runs both; "x_plain" is the plain one's time over
// the program's.
void BM_DesignedFit289(benchmark::State& state) {
    const int d = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1)),
              q = static_cast<int>(state.range(2));
    std::vector<float> stored;
    for (double x : test::simulateArma({1.36, -0.68}, {}, 50.0, 289, 1749, 15.0))
        stored.push_back(static_cast<float>(x));
    const ArimaSettings s = dialogSettings(289, d, p, q);
    auto programFit = [&] {
        const ArimaSeries series = prepareArimaSeries(s, stored);
        const ArimaStart start = initialArimaEstimates(s, series);
        return refineArima(s, series, ArimaParameters{series.mean, start.phi, start.theta}).params;
    };
    auto plainFit = [&] {
        const ArimaSeries series = prepareArimaSeries(s, stored);
        const ArimaStart start = initialArimaEstimates(s, series);
        return test::plainRefinement(s, series, ArimaParameters{series.mean, start.phi, start.theta}).params;
    };
    const ArimaParameters a = programFit(), b = plainFit();
    if (a.mean != b.mean || a.phi != b.phi || a.theta != b.theta) {
        state.SkipWithError("the fit differs from the plain transcription");
        return;
    }
    bench::timeSideBySide(state, programFit, plainFit);
    state.counters["threads"] = workerThreadCount();
}
BENCHMARK(BM_DesignedFit289)->Args({1, 7, 1})->Args({0, 7, 4})->Args({0, 10, 4})->Unit(benchmark::kMillisecond)->UseManualTime();

// Sunspot-like series: 289 yearly values of an 11-year cycle, mean 50, one per seed.
std::vector<std::vector<float>> sunspotLike(int count) {
    std::vector<std::vector<float>> out;
    for (int k = 0; k < count; ++k) {
        std::vector<float> stored;
        for (double x : test::simulateArma({1.36, -0.68}, {}, 50.0, 289, 1700 + static_cast<unsigned>(k), 15.0))
            stored.push_back(static_cast<float>(x));
        out.push_back(std::move(stored));
    }
    return out;
}

// The program's whole float fit (fitArimaModel: checks, stages, model health) of eight
// sunspot-like series with the dialog's settings, against the literal transcription of
// bench/LiteralFloatFit.h, which must give the same refined mean, phi and theta. Each
// iteration fits the eight with one, then with the other; "x_literal" is the literal
// one's process CPU time over the program's.
void BM_FloatFitLiteral(benchmark::State& state) {
    const int d = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1)),
              q = static_cast<int>(state.range(2));
    const auto series = sunspotLike(8);
    const ArimaSettings s = dialogSettings(289, d, p, q);
    int passes = 0;
    for (const auto& values : series) {
        const ArimaFitOutcome o = fitArimaModel(s, values);
        const bench::LiteralFit l = bench::literalFloatFit(s, values);
        bool same = o.status == ArimaFitStatus::Done && static_cast<float>(o.mean) == l.mean &&
                    o.phi.size() == l.phi.size() && o.theta.size() == l.theta.size() && o.passes == l.passes;
        for (size_t i = 0; same && i < l.phi.size(); ++i)
            same = static_cast<float>(o.phi[i]) == l.phi[i];
        for (size_t j = 0; same && j < l.theta.size(); ++j)
            same = static_cast<float>(o.theta[j]) == l.theta[j];
        if (!same) {
            state.SkipWithError("the fit differs from the literal transcription");
            return;
        }
        passes += o.passes;
    }
    bench::timeSideBySideCpu(
        state,
        [&] {
            double sum = 0;
            for (const auto& values : series)
                sum += fitArimaModel(s, values).phi[0];
            return sum;
        },
        [&] {
            double sum = 0;
            for (const auto& values : series)
                sum += bench::literalFloatFit(s, values).phi[0];
            return sum;
        },
        "literal");
    state.counters["passes"] = passes / static_cast<double>(series.size());
    state.counters["threads"] = workerThreadCount();
}
BENCHMARK(BM_FloatFitLiteral)
    ->Args({1, 7, 1})
    ->Args({0, 7, 4})
    ->Args({0, 10, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A fresh directory as the current one, with "data0.tmp" of 999 simulated values.
class FitDirectory {
  public:
    FitDirectory(double mean, double sd) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "veltrana-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        m_dir = tmpl;
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        std::string text;
        for (double v : test::simulateArma({0.6}, {0.3}, mean, 999, 20261219, sd))
            text += formatReal(v) + "\n";
        if (!writeWholeFile("data0.tmp", text)) throw std::runtime_error("bench set-up: a write failed");
    }
    ~FitDirectory() {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

  private:
    std::filesystem::path m_dir, m_old;
};

// Whole fits. Series 1: mean 500, sd 10 in the stored unit, as a user's series might
// be; with the dialog's scale divisor 1e6 Newton-Raphson stops after one iteration.
// Series 2: values of order 1e6, scaled to order 1, where Newton-Raphson iterates.
void fitBench(benchmark::State& state, int d, int p, int q, double mean, double sd) {
    FitDirectory dir(mean, sd);
    if (!writeWholeFile("arma.tmp", formatArimaRecord(dialogSettings(999, d, p, q))))
        throw std::runtime_error("bench set-up: a write failed");
    ArimaFitOutcome o;
    for (auto _ : state)
        o = fitArima();
    state.counters["newton"] = o.newtonIterations;
    state.counters["passes"] = o.passes;
    state.counters["status"] = static_cast<double>(o.status);
}
BENCHMARK_CAPTURE(fitBench, variant1, 1, 7, 1, 500.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, variant2, 0, 7, 4, 500.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, variant3, 0, 10, 4, 500.0, 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, p20_q20, 0, 20, 20, 500.0, 10.0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(fitBench, variant2_unit_scale, 0, 7, 4, 0.0, 1e6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fitBench, p0_q20_unit_scale, 0, 0, 20, 0.0, 1e6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

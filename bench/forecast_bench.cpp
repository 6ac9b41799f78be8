// The forecast at its largest: 999 values, 1000 steps, 1000 rebuilt predictions, the
// largest p and q the dialog admits, and two trend steps to add back.
#include "session/Forecast.h"
#include "session/ForecastChart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace veltrana;

void writeLines(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

void prepare(int d, int p, int q) {
    std::string data;
    for (int t = 1; t <= 999; ++t)
        data += std::to_string(500 + 20 * std::sin(t * 0.3)) + "\n";
    writeLines("data0.tmp", data);
    writeLines("arma.tmp", "999\n" + std::to_string(d) + "\n0\n" + std::to_string(p) + "\n" +
                               std::to_string(q) + "\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    std::string par;
    for (int k = 1; k <= p; ++k)
        par += std::to_string(0.5 / p) + "\n";
    par += "0.0001\n";
    for (int v = 1; v <= q; ++v)
        par += std::to_string(0.2 / q) + "\n";
    writeLines("par.tmp", par);
    writeLines("analysis.tmp", "1\n1\n7\n");
    writeLines("trendexp.tmp", "1\n999\n1\n999\n999\n1\n999\n314159\n1\n999\n1\n999\n999\n1\n999\n314159\n");
    writeLines("par-exp.tmp", "0.001\n100\n-0.001\n50\n");
}

void inTempDir(benchmark::State& st, int d, int p, int q) {
    const auto old = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "veltrana-forecast-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    prepare(d, p, q);
    AnalysisState state;
    state.resultsReady = 1;
    state.seriesLength = 999;
    ForecastRequest request{998, 1000, 1000};
    for (auto _ : st) {
        ForecastOutcome out = computeForecast(state, request);
        benchmark::DoNotOptimize(chartDrawing(out.result));
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

void BM_ForecastPreset1(benchmark::State& st) {
    inTempDir(st, 1, 7, 1);
}
void BM_ForecastLargestOrders(benchmark::State& st) {
    inTempDir(st, 2, 20, 20);
}

BENCHMARK(BM_ForecastPreset1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForecastLargestOrders)->Unit(benchmark::kMillisecond);

} // namespace

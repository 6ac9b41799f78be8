// Reading a 100 MB data file: the time per read and the peak resident size of the process
// (counter peak_rss_mb; the whole process, the benchmark library included). windowOpen:
// the window's Open on the worst inputs (the import, then the chart's read of the values).
#include "workfiles/AnalysisState.h"
#include "workfiles/DataImport.h"
#include "workfiles/TableReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// A 100 MB one-column table with a header.
const std::string& bigFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "veltrana-import-bench.csv").string();
        if (std::filesystem::exists(p) && std::filesystem::file_size(p) >= 100'000'000) return p;
        std::ofstream out(p, std::ios::binary);
        out << "value\n";
        std::string chunk;
        for (long k = 0; out.tellp() < 100'000'000; ++k) {
            chunk += std::to_string(1000 + k % 997) + ".25\n";
            if (chunk.size() > (1 << 20)) {
                out << chunk;
                chunk.clear();
            }
        }
        out << chunk;
        return p;
    }();
    return path;
}

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void readWhole(benchmark::State& state) {
    veltrana::TableOptions o;
    o.lastValues = 999; // the newest 999: every line is read
    const std::string& path = bigFile();
    for (auto _ : state) {
        const veltrana::TableRead r = veltrana::readTable(path, o);
        benchmark::DoNotOptimize(r.series.values.data());
        if (r.refusal || r.series.values.size() != 999) state.SkipWithError("unexpected read");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(readWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

void refuseEarly(benchmark::State& state) {
    const std::string& path = bigFile();
    for (auto _ : state) {
        const veltrana::TableRead r = veltrana::readTable(path, {}); // more than 999: refused at line 1001
        benchmark::DoNotOptimize(r.refusal);
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(refuseEarly)->Unit(benchmark::kMicrosecond);

// About 100 MB of one line repeated after a header line, in the temporary folder.
std::string repeatedFile(const std::string& name, const std::string& header, const std::string& line) {
    const std::string p = (std::filesystem::temp_directory_path() / ("veltrana-import-bench-" + name)).string();
    if (std::filesystem::exists(p) && std::filesystem::file_size(p) >= 99'000'000) return p;
    std::ofstream out(p, std::ios::binary);
    out << header;
    std::string chunk;
    while (chunk.size() < (1 << 20)) chunk += line;
    for (std::size_t n = header.size(); n < 100'000'000; n += chunk.size()) out << chunk;
    return p;
}

struct WorstInput {
    const char* name;
    const char* header;
    const char* line;
};
constexpr WorstInput kWorst[] = {
    {"missing.csv", "value\n", "NA\n"},         {"missing-crlf.csv", "value\r\n", "NA\r\n"},
    {"dashes.txt", "", "-\n"},                   {"empty-cells.csv", "a,b\n", ",\n"},
    {"exponents.txt", "", "1e5\n"},              {"digits.txt", "", "1\n"},
    {"line-breaks.txt", "", "\n"},
};

void windowOpen(benchmark::State& state) {
    const WorstInput& w = kWorst[state.range(0)];
    const std::string path = repeatedFile(w.name, w.header, w.line);
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "veltrana-import-bench-work";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    veltrana::TableOptions newest;
    newest.lastValues = 999; // the window's answer to "more than 999 values"
    for (auto _ : state) {
        veltrana::AnalysisState s;
        const veltrana::ImportResult r = veltrana::importDataFile(s, path, newest);
        // A refused file shows its refusal; an imported one its chart.
        const veltrana::SeriesRead chart = r.status == veltrana::ImportStatus::Imported
                                               ? veltrana::readDataFile(path, s.seriesLength)
                                               : veltrana::SeriesRead{};
        benchmark::DoNotOptimize(r.series.values.data());
        benchmark::DoNotOptimize(chart.values.data());
    }
    state.SetLabel(w.name);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(windowOpen)->DenseRange(0, static_cast<int>(std::size(kWorst)) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

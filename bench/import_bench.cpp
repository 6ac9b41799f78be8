// Reading a 100 MB data file: the time per read and the peak resident size of the process
// (counter peak_rss_mb; the whole process, the benchmark library included).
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

} // namespace

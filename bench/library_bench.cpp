// What keeping a saved analysis whole costs: a save, an open and a delete through the
// folder's journal with every file and the folder flushed to disk, against the same
// copies renamed without journal or flush; and what every command pays first (the
// lock and a look for a left journal). Runs in a fresh folder under the current
// directory, so the flushes reach the disk the program would use.
#include "common/FolderLock.h"
#include "common/TextFiles.h"
#include "workfiles/AnalysisLibrary.h"
#include "workfiles/AnalysisState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace veltrana;

// A folder with the working files of a trend, ARIMA(7, 1, 1) run on 999 values.
class Folder {
  public:
    Folder() {
        m_old = std::filesystem::current_path();
        m_path = m_old / ("library-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
        std::filesystem::current_path(m_path);
        std::string values;
        for (int t = 1; t <= 999; ++t)
            values += std::to_string(100 + t % 17) + ".25\n";
        write("series.txt", values);
        write(files::kFileName, (m_path / "series.txt").string() + "\n");
        write(files::kFileLength, "999\n");
        write(files::kTrendBlocks, "1\n999\n1\n999\n999\n1\n999\n314159\n");
        write(files::kArimaRecords, "999\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
        write(files::kArimaParams, "0.1\n0.2\n0.3\n0.1\n0.05\n0.02\n0.01\n0\n0.4\n");
        write(files::kTrendParams, "0.01\n120\n");
        write(files::kData0, values);
        write(files::kAnalysis, "1\n7\n");
        write(files::kAnalysisList, "bench\r\n");
    }
    ~Folder() {
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    static void write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
    }

  private:
    std::filesystem::path m_old;
    std::filesystem::path m_path;
};

// "Yes" to the overwrite question: eight members replaced together.
void BM_SaveOverwrite(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::int32_t saveState = kSaveAsked;
        if (saveClick(saveState, "bench").outcome != SaveClickOutcome::Saved)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveOverwrite)->Unit(benchmark::kMillisecond);

// The same eight line copies written to temporaries and renamed, unflushed and without
// a journal: what a save cost before it was made whole.
void BM_SaveOverwriteUnflushed(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        for (const AnalysisMember& m : kAnalysisMembers) {
            const std::string target = std::string("bench") + m.extension;
            const std::string temporary = "." + target + ".tmp";
            Folder::write(temporary, joinLinesCrLf(readLines(m.workingFile)));
            std::rename(temporary.c_str(), target.c_str());
        }
    }
}
BENCHMARK(BM_SaveOverwriteUnflushed)->Unit(benchmark::kMillisecond);

void BM_OpenChecked(benchmark::State& state) {
    Folder folder;
    std::int32_t saveState = kSaveAsked;
    saveClick(saveState, "bench");
    AnalysisState analysis;
    for (auto _ : state)
        if (openAnalysis(analysis, std::string("bench")).status != OpenStatus::Opened)
            state.SkipWithError("open failed");
}
BENCHMARK(BM_OpenChecked)->Unit(benchmark::kMillisecond);

void BM_SaveNewThenDelete(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::int32_t saveState = kSaveIdle;
        saveClick(saveState, "other");
        deleteAnalysis(readAnalysisList().names, 1);
    }
}
BENCHMARK(BM_SaveNewThenDelete)->Unit(benchmark::kMillisecond);

// What every command of the runner pays before its work.
void BM_EnterFolder(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        FolderLock lock;
        benchmark::DoNotOptimize(enterFolder(lock, false).ready());
    }
}
BENCHMARK(BM_EnterFolder)->Unit(benchmark::kMicrosecond);

} // namespace

#pragma once
// The files of a small trend, ARIMA analysis, shared by the library tests.
#include "workfiles/AnalysisState.h"

#include <fstream>
#include <map>
#include <string>

namespace veltrana::test {

inline void writeText(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

inline std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The working files of a finished run, with LF breaks as a run writes them.
inline const std::map<std::string, std::string>& runFiles() {
    static const std::map<std::string, std::string> files = {
        {files::kFileName, "series.txt\n"},
        {files::kFileLength, "4\n"},
        {files::kTrendBlocks, "1\n4\n1\n4\n4\n1\n4\n314159\n"},
        {files::kArimaRecords, "4\n0\n0\n1\n0\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n"},
        {files::kArimaParams, "0.5\n0\n"},
        {files::kTrendParams, "0.1\n2\n"},
        {files::kData0, "1\n2\n3\n4\n"},
        {files::kAnalysis, "1\n7\n"},
    };
    return files;
}

inline void writeSeries(const std::string& dataFile = "series.txt") {
    writeText(dataFile, "10\n20\n30\n40\n");
}

inline void writeRunFiles() {
    for (const auto& [name, content] : runFiles())
        writeText(name, content);
    writeSeries();
}

// The same analysis saved under `name` as earlier copies of the program wrote it (CR LF).
inline void writeSavedAnalysis(const std::string& name, const std::string& dataFile = "series.txt") {
    // Only the eight members a copy that knows no other one writes.
    for (const AnalysisMember& m : kAnalysisMembers)
        if (const auto it = runFiles().find(m.workingFile); it != runFiles().end())
            writeText(name + m.extension, withCrLf(it->second));
    writeText(name + ".fln", dataFile + "\r\n");
    writeSeries(dataFile);
}

} // namespace veltrana::test

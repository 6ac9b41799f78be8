#pragma once
// Reading a series from a text file of numbers, and the import and clear commands' core.
#include "app/AnalysisState.h"

#include <string>
#include <vector>

namespace veltrana {

enum class SeriesReadEnd {
    EndOfFile,   // every number of the file was read
    BadToken,    // reading stopped at a token that is not a number
    LimitReached // the file holds more numbers than were asked for
};

struct SeriesRead {
    std::vector<float> values;
    SeriesReadEnd end = SeriesReadEnd::EndOfFile;
};

// Reads whitespace-separated single-precision numbers from the start of the file, at
// most maxCount of them. A missing file reads as no values.
SeriesRead readSeries(const std::string& path, int maxCount);

enum class ImportStatus { Imported, NoFile };

struct ImportResult {
    ImportStatus status = ImportStatus::NoFile;
    SeriesRead series; // the values now in the series (at most 999)
};

// The import command after the file dialog: when `path` names an existing file, starts
// an empty plan (resetPlan, alreadyAnalysed 0), makes the file current, writes
// "filename.tmp" (the name and a line break) and "filelenght.tmp" (the count and a line
// break) and returns the values. Otherwise returns NoFile and changes nothing.
ImportResult importDataFile(AnalysisState& state, const std::string& path);

// The clear command: nothing when an opened analysis is current (returns false);
// otherwise resetPlan and the current data file back to the imported one.
bool clearPlan(AnalysisState& state);

} // namespace veltrana

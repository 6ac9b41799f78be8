#pragma once
// The import and clear commands' core.
#include "common/SeriesReader.h"
#include "state/AnalysisState.h"

#include <string>
#include <vector>

namespace veltrana {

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

#pragma once
// The import and clear commands' core.
#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "workfiles/AnalysisState.h"

#include <string>
#include <vector>

namespace veltrana {

enum class ImportStatus {
    Imported,
    NoFile,     // no file of that name
    BadName,    // the name holds a line break or another control character: ".fln" could not hold it
    Unreadable, // the file exists but cannot be read (error)
    WriteFailed // "filename.tmp" or "filelenght.tmp" could not be written (fault)
};

struct ImportResult {
    ImportStatus status = ImportStatus::NoFile;
    SeriesRead series; // the values now in the series (at most 999)
    int error = 0;     // Unreadable: errno
    FileFault fault;   // WriteFailed
};

// The import command after the file dialog: when `path` names an existing, readable
// file whose name holds no control character, starts an empty plan (resetPlan,
// alreadyAnalysed 0), makes the file current, writes "filename.tmp" (the name and a line
// break) and "filelenght.tmp" (the count and a line break) and returns the values.
// Otherwise returns why not and changes nothing (WriteFailed: the plan is reset).
ImportResult importDataFile(AnalysisState& state, const std::string& path);

// The clear command: nothing when an opened analysis is current (returns false);
// otherwise resetPlan and the current data file back to the imported one.
bool clearPlan(AnalysisState& state);

} // namespace veltrana

#pragma once
// The import and clear commands' core, and the reading of the current data file by the
// commands that come after the import.
#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/TableReader.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

enum class ImportStatus {
    Imported,
    NoFile,     // no file of that name
    BadName,    // the name holds a line break or another control character: ".fln" could not hold it
    Unreadable, // the file exists but cannot be read (error)
    Refused,    // the file's content is refused (refusal): nothing changed
    WriteFailed // "filename.tmp", "filelenght.tmp" or "import.tmp" could not be written (fault)
};

struct ImportResult {
    ImportStatus status = ImportStatus::NoFile;
    SeriesRead series; // the values now in the series (at most 999)
    int error = 0;     // Unreadable: errno
    FileFault fault;   // WriteFailed
    std::optional<TableRefusal> refusal; // Refused
    TableNotes notes;                    // missing values trimmed or filled, oldest left out
    std::optional<DateAxis> dates;       // the values' dates, when the file has a date column
    bool table = false;                  // read as a table: "import.tmp" says how
    std::string file;                    // the path given
};

// The import command after the file dialog: when `path` names an existing, readable
// file whose name holds no control character and whose content the table reader takes
// with `options`, starts an empty plan (resetPlan, alreadyAnalysed 0), makes the file
// current, writes "filename.tmp" (the name and a line break) and "filelenght.tmp" (the
// count and a line break) and returns the values. A file that the plain reader reads to
// the same values removes "import.tmp"; any other writes there how it was read.
// Otherwise returns why not and changes nothing (WriteFailed: the plan is reset).
ImportResult importDataFile(AnalysisState& state, const std::string& path, const TableOptions& options = {});

// The clear command: nothing when an opened analysis is current (returns false);
// otherwise resetPlan and the current data file back to the imported one.
bool clearPlan(AnalysisState& state);

// "filelenght.tmp": the series length an import wrote into `length`; a missing or
// empty file keeps it.
void readSeriesLength(std::int32_t& length);
// "filename.tmp": the data file an import named (none when it names nothing).
std::optional<std::string> readImportedName();

// How the data file named in "import.tmp" is read (none: the plain reader).
struct ImportSettings {
    std::string file;
    TableOptions options;
    std::optional<DateAxis> dates;
};
std::optional<ImportSettings> readImportSettings();
// The seasonal period the imported file's dates suggest (monthly 12, quarterly 4, weekly
// 52, daily 7); 0 without dates and for yearly ones.
int importedDatesPeriod();

// The values of the current data file, at most maxCount: as "import.tmp" says when it
// names `path`, else by the plain reader.
SeriesRead readDataFile(const std::string& path, int maxCount);

// The data file's lines as the run lists them and copies them to "data0.tmp": a table's
// values, one a line, in the shortest form that reads back to the same float; a plain
// file's own lines.
std::vector<std::string> dataFileLines(const std::string& path);

// The dates of the current data file's values (none: positions).
std::optional<DateAxis> dataFileDates(const std::string& path);

// The column chosen in a table of several columns, remembered per file (by its full
// name) in "columns.tmp": a column number (from 1), or 0 for "the commas are decimal
// commas". Nothing remembered: none.
std::optional<int> rememberedColumn(const std::string& path);
// False when "columns.tmp" could not be written.
bool rememberColumn(const std::string& path, int column);

// The label of value k (from 0; past the series for a forecast): its date, else the
// position k + 1.
std::string valueLabel(const std::optional<DateAxis>& dates, long k);

} // namespace veltrana

#include "workfiles/DataImport.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"

#include <cerrno>
#include <utility>

namespace veltrana {

ImportResult importDataFile(AnalysisState& state, const std::string& path) {
    ImportResult result;
    if (!fileExists(path)) return result;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) {
            result.status = ImportStatus::BadName;
            return result;
        }
    if (!readWholeFileChecked(path, &result.error)) {
        result.status = ImportStatus::Unreadable;
        return result;
    }
    resetPlan(state);
    state.alreadyAnalysed = 0;
    state.currentDataFile = path;
    state.importedFileName = path;
    result.series = readSeries(path, kMaxSeriesLength);
    state.seriesLength = static_cast<std::int32_t>(result.series.values.size());
    for (const auto& [file, content] :
         {std::pair{files::kFileName, path + "\n"},
          std::pair{files::kFileLength, formatInt(state.seriesLength) + "\n"}}) {
        if (!writeWholeFile(file, content)) {
            result.status = ImportStatus::WriteFailed;
            result.fault = {file, errno != 0 ? errno : EIO};
            return result;
        }
    }
    result.status = ImportStatus::Imported;
    return result;
}

bool clearPlan(AnalysisState& state) {
    if (state.alreadyAnalysed == 1) return false;
    resetPlan(state);
    state.currentDataFile = state.importedFileName;
    return true;
}

} // namespace veltrana

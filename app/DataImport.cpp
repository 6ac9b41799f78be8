#include "app/DataImport.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"

namespace veltrana {

ImportResult importDataFile(AnalysisState& state, const std::string& path) {
    ImportResult result;
    if (!fileExists(path)) return result;
    resetPlan(state);
    state.alreadyAnalysed = 0;
    state.currentDataFile = path;
    state.importedFileName = path;
    writeWholeFile(files::kFileName, path + "\n");
    result.series = readSeries(path, kMaxSeriesLength);
    state.seriesLength = static_cast<std::int32_t>(result.series.values.size());
    writeWholeFile(files::kFileLength, formatInt(state.seriesLength) + "\n");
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

#include "session/AutoSearchSeries.h"
#include "workfiles/DataImport.h"

#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "numerics/TrendFit.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/TrendBlocks.h"

#include <cstdint>
#include <string>

namespace veltrana {

AutoSeries autoSearchSeries(int count) {
    AutoSeries out;
    const std::optional<std::string> name = readImportedName();
    if (!name || !fileExists(*name)) return out;
    SeriesRead read = readDataFile(*name, kMaxSeriesLength);
    out.found = static_cast<int>(read.values.size());
    if (out.found < count) {
        out.status = AutoSeriesStatus::TooFewValues;
        return out;
    }
    // The plan's trend steps in memory, as the run will fit them (without the exclusion
    // marks, which only the run gathers), so the search sees what the ARIMA step will.
    if (const std::vector<TrendBlock> blocks = readTrendBlocks(); !blocks.empty()) {
        const std::vector<std::int32_t> marks(read.values.size(), 0);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const TrendFitResult r = fitTrendBlock(static_cast<int>(i) + 1, read.values, marks, blocks[i]);
            if (r.outcome.status == TrendFitStatus::Refused || r.fault ||
                r.remainders.size() != read.values.size()) {
                out.status = AutoSeriesStatus::TrendStepsFirst;
                return out;
            }
            read.values = r.remainders;
        }
        out.trendSteps = static_cast<int>(blocks.size());
    }
    out.values.assign(read.values.begin(), read.values.begin() + count);
    out.status = AutoSeriesStatus::Ready;
    return out;
}

} // namespace veltrana

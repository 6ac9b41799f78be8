#include "session/TrendFitStep.h"
#include "workfiles/DataImport.h"

#include "common/NumberFormat.h"
#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/TrendBlocks.h"

#include <vector>

namespace veltrana {
namespace {

TrendFitOutcome refuse(TrendFitOutcome out, TrendFitRefusal why) {
    out.status = TrendFitStatus::Refused;
    out.refusal = why;
    return out;
}

} // namespace

TrendFitOutcome fitTrendStep(AnalysisState& state) {
    TrendFitOutcome out;
    const int step = state.trendRunCount;
    const int n = state.seriesLength;
    out.step = step;
    out.seriesLength = n;
    if (step < 1) return refuse(out, TrendFitRefusal::InvalidStep);
    if (n < 1) return refuse(out, TrendFitRefusal::NoSeries);

    const SeriesRead read = readDataFile(state.currentDataFile, n);
    if (static_cast<int>(read.values.size()) < n) {
        out.valuesFound = static_cast<int>(read.values.size());
        return refuse(out, TrendFitRefusal::SeriesTooShort);
    }
    std::vector<std::int32_t> marks(static_cast<size_t>(n), 0);
    {
        TokenReader in(files::kChecked);
        for (int i = 0; i < n; ++i) {
            if (!in.readInto(marks[static_cast<size_t>(i)])) {
                out.valuesFound = i;
                return refuse(out, TrendFitRefusal::MarksTooShort);
            }
        }
    }
    const TrendBlock block = readTrendBlock(files::kTrendBlocks, step);
    const std::vector<float> values(read.values.begin(), read.values.begin() + n);
    // The block is checked whole before anything is written; the fit itself writes
    // nothing, so a fault in it leaves the pairs and remainders found before it.
    const TrendFitResult result = fitTrendBlock(step, values, marks, block);
    if (result.outcome.status == TrendFitStatus::Refused) return result.outcome;

    std::string params, data;
    for (const auto& [rate, amplitude] : result.pairs)
        params += formatReal(rate) + '\n' + formatReal(amplitude) + '\n';
    for (float v : result.remainders)
        data += formatReal(v) + '\n';
    if (!appendToFile(files::kTrendParams, params) || !writeWholeFile(files::kData0, data))
        return refuse(result.outcome, TrendFitRefusal::CannotWrite);
    if (result.fault) throw *result.fault;
    return result.outcome;
}

} // namespace veltrana

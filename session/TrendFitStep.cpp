#include "session/TrendFitStep.h"
#include "workfiles/DataImport.h"

#include "workfiles/ExclusionMarks.h"
#include "workfiles/TrendBlocks.h"
#include "workfiles/TrendPairs.h"
#include "workfiles/WorkingSeries.h"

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
    const std::vector<std::int32_t> marks = readExclusionMarks(n);
    if (static_cast<int>(marks.size()) < n) {
        out.valuesFound = static_cast<int>(marks.size());
        return refuse(out, TrendFitRefusal::MarksTooShort);
    }
    const TrendBlock block = readTrendBlock(step);
    const std::vector<float> values(read.values.begin(), read.values.begin() + n);
    // The block is checked whole before anything is written; the fit itself writes
    // nothing, so a fault in it leaves the pairs and remainders found before it.
    const TrendFitResult result = fitTrendBlock(step, values, marks, block);
    if (result.outcome.status == TrendFitStatus::Refused) return result.outcome;

    if (!appendTrendPairs(result.pairs) || !writeWorkingSeries(result.remainders))
        return refuse(result.outcome, TrendFitRefusal::CannotWrite);
    if (result.fault) throw *result.fault;
    return result.outcome;
}

} // namespace veltrana

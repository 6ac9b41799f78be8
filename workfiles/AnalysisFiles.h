#pragma once
// The working files of an analysis, each read once: what the forecast, its bounds, the
// residual checks, the model's health, the fit report and the chart's trends take. A
// command that needs several of them loads once and hands the value on.
#include "numerics/ForecastModel.h"
#include "numerics/SeasonalModel.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/ClosingStep.h"
#include "workfiles/FitMode.h"
#include "workfiles/TransformFile.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

struct LoadedAnalysis {
    // The numbers of "data0.tmp" up to the first that is not one, as the closing model
    // fits them: transformed when "transform.tmp" asks for it.
    std::vector<float> data0;
    std::optional<SeriesTransform> transform; // "transform.tmp": none when missing or not well-formed
    std::optional<std::string> recordText;    // "arma.tmp"; none when it cannot be read
    std::optional<std::string> parametersText; // "par.tmp"
    std::optional<SeasonalPart> seasonal;     // "seasonal.tmp": none when missing, short or out of its limits
    std::optional<std::string> fitNoteText;   // "fitinfo.tmp"
    std::optional<ClosingStep> closing;       // "closing.tmp": none when missing or not well-formed
    // "trendexp.tmp" with "par-exp.tmp" (both there) and the plan's codes of "analysis.tmp".
    std::optional<ForecastTrendInput> trends;
};

LoadedAnalysis loadAnalysis();

// The first record of "arma.tmp" as readArimaRecord reads it (the strict read, or the
// tolerant one over `start`); NoFile when the file was not there.
ArimaRecordRead recordOf(const LoadedAnalysis& analysis);
ArimaRecordRead recordOf(const LoadedAnalysis& analysis, const ArimaSettings& start);

// Every number of "par.tmp" in double, up to the first that is not one.
std::vector<double> parameterValues(const LoadedAnalysis& analysis);

// The fit's note when it belongs to the parameters (readFitInfo).
std::optional<FitInfo> fitNoteOf(const LoadedAnalysis& analysis);

} // namespace veltrana

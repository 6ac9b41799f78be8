#pragma once
// The forecast's bounds and the residual checks of the analysis in the working files.
#include "numerics/Intervals.h"
#include "session/FitReport.h"
#include "workfiles/AnalysisState.h"

#include <optional>

namespace veltrana {

// forecastIntervals with sigma^2 of the fit's residuals recomputed from the working
// files ("arma.tmp", "par.tmp", "data0.tmp"); nothing new is stored, so a reopened
// analysis gets the same bounds.
ForecastIntervals intervalsFromWorkingFiles(const ForecastOutcome& outcome);

// The residual checks of the finished analysis's ARIMA fit, from the working files; none
// before results are ready or when the fit left no residuals.
std::optional<ResidualChecks> residualChecksFromWorkingFiles(const AnalysisState& state);

// The same from a fit report already made.
ForecastIntervals intervalsFromReport(const ForecastOutcome& outcome, const FitReport& report);
std::optional<ResidualChecks> residualChecksFromReport(const FitReport& report, const AnalysisState& state);

} // namespace veltrana

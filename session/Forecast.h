#pragma once
// The forecast ("Forecast !"): the ARIMA model of the finished analysis predicted from a
// start point, the exponential trends added back, and what the list and the chart show.
// Reads only working files and writes nothing.
#include "numerics/ForecastModel.h"
#include "numerics/Intervals.h"
#include "numerics/ModelHealth.h"
#include "numerics/ResidualChecks.h"
#include "workfiles/AnalysisFiles.h"
#include "workfiles/AnalysisState.h"
#include "session/MethodForecast.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// Step l forecasts position origin + l.
// Reads "data0.tmp" (the first seriesLength numbers, each divided by 10), the first
// record of "arma.tmp" (d, p, q and the scale divisor) with "par.tmp" (phi, c0, theta),
// and "analysis.tmp" with "trendexp.tmp" and "par-exp.tmp" for the trends.
//
// - The ARIMA part needs both "arma.tmp" and "par.tmp"; without them the forecast is 0
//   before the trends. c0 is converted from the fit's scaled unit to tenths (times the
//   scale divisor, divided by 10).
// - Positions below 1 and above seriesLength read as 0, and so does every residual whose
//   prediction lies before position 1; a start point near the beginning or a large
//   lastNumbers never reads outside the series.
// - Files shorter than expected are read up to their end; what they do not hold is 0
//   (an order, a coefficient, a value), a trend pair that is missing adds nothing, and a
//   trend block ends at its marker or at the end of the file. A block without records
//   adds nothing and extends nothing.
// - scale and anyNegative follow the values as each trend record is added; without trend
//   files, or when no trend record was applied, they come from every value.
ForecastOutcome computeForecast(const AnalysisState& state, const ForecastRequest& request);

// What the forecast takes from the working files, for seriesLength values.
ForecastInputs forecastInputsOf(const LoadedAnalysis& analysis, int seriesLength);

// "Forecast !" and `veltrana-cli ... --forecast`: the working files read once, then the
// forecast, its bounds, the residual checks and the model's health from them. Only the
// outcome is set when the forecast did not complete.
struct ForecastView {
    ForecastOutcome outcome;
    ForecastIntervals intervals;
    std::optional<ResidualChecks> residualChecks;
    std::optional<ModelHealth> health;
    LoadedAnalysis analysis; // what was read, for the chart
    std::optional<MethodRun> closing; // the closing step's fit on the values before the start point
    // The transform's lambda when the model fitted transformed values: the outcome and the
    // bounds are taken back to the series' scale, the residual checks and health are the model's.
    std::optional<double> lambda;
};
// `levels`: the percentages a closing method gives its own bounds at, beside 80 and 95.
ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request,
                              const std::vector<double>& levels = {});
// The same on the working files already read.
ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request, LoadedAnalysis analysis,
                              const std::vector<double>& levels = {});

// A closing method's bounds moved as its forecast is by the trends added back: each list
// value plus the band's distance from the method's own forecast, at every level it gave.
ForecastIntervals closingIntervals(const ForecastOutcome& outcome, const PointForecast& own);

// The items of the forecast list: each list value with at most 15 significant digits and
// the system's decimal separator.
std::vector<std::string> forecastListTexts(const ForecastOutcome& outcome, char decimalSeparator);

} // namespace veltrana

#pragma once
// The forecast ("Forecast !"): the ARIMA model of the finished analysis predicted from a
// start point, the exponential trends added back, and what the list and the chart show.
// Reads only working files and writes nothing.
#include "common/NumericFault.h"
#include "state/AnalysisState.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// What the chart draws. All values are in tenths of the stored unit.
struct ForecastResult {
    std::vector<float> series;   // x_1 ... x_N with the trends added back
    std::vector<float> forecast; // f_1 ... f_c with the trends added back
    int origin = 0;              // o: the start point is position o + 1
    int steps = 0;               // c
    bool anyNegative = false;
    float scale = 0.0f; // the chart's divisor (may be 0 when every value that sets it is 0)
};

struct ForecastRequest {
    std::optional<int> origin; // index of the highlighted series item; none highlighted
    int steps = 31;            // "Quantity:", 1 ... 1000; others are taken at the nearer limit
    int lastNumbers = 1;       // "Use Last Numbers:", 1 ... 1000; likewise
    // "After the last value": the origin is seriesLength, whatever is highlighted, so
    // step 1 is position N + 1 and every stored value is used; lastNumbers is then every
    // position, so every residual takes part.
    bool fromEnd = false;
};

// The ARIMA model the forecast used, for its intervals.
struct ForecastModel {
    int d = 0, p = 0, q = 0;
    std::vector<float> level; // a_0 ... a_(p+d), the differencing included
    std::vector<float> theta; // theta_0 ... theta_q; theta_0 is c0 in tenths
};

enum class ForecastStatus {
    Done,
    NotComplete,  // resultsReady is not 1
    NoStartPoint, // no series item highlighted
    Fault         // a value left the range of a float
};

struct ForecastOutcome {
    ForecastStatus status = ForecastStatus::Done;
    ForecastResult result;
    // The list's values: each f_l * 10 rounded to float, widened to double.
    std::vector<double> listValues;
    // The ARIMA model, when "arma.tmp" and "par.tmp" were there.
    std::optional<ForecastModel> model;
    std::optional<NumericFault> fault;
};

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

// The items of the forecast list: each list value with at most 15 significant digits and
// the system's decimal separator.
std::vector<std::string> forecastListTexts(const ForecastOutcome& outcome, char decimalSeparator);

} // namespace veltrana

#pragma once
// What a forecast asks and returns: its start point and steps, the model it used, the
// series and forecast with the trends added back, and the list's values.
#include "common/NumericFault.h"
#include "numerics/ForecastLimits.h"
#include "numerics/PlanLimits.h"
#include "numerics/SeasonalModel.h"
#include "numerics/TrendRecord.h"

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
    // A forecast of transformed values (numerics/BoxCox.h) taken back as the mean of its
    // distribution instead of the median; the bounds stay the inverse of the model's.
    bool biasAdjust = false;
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
    Fault,        // a value left the range of a float
    MethodFailed  // the closing method could not be fitted on the values before the start point
};

struct ForecastOutcome {
    ForecastStatus status = ForecastStatus::Done;
    ForecastResult result;
    // The list's values: each f_l * 10 rounded to float, widened to double.
    std::vector<double> listValues;
    // The ARIMA model, when "arma.tmp" and "par.tmp" were there.
    std::optional<ForecastModel> model;
    std::optional<NumericFault> fault;
    std::string methodFailure; // MethodFailed: the fit's reason
};

// The ARIMA model as stored: the orders and the scale divisor of its record, the
// coefficients and c0 (in the fit's scaled unit) as the parameters hold them; a
// coefficient not stored reads as 0, a negative order as 0.
struct ForecastArimaInput {
    int d = 0, p = 0, q = 0;
    float scaleDivisor = 1000000.0f;
    std::vector<float> phi;   // phi_1 ... (fewer than p: the rest are 0)
    float c0 = 0.0f;
    std::vector<float> theta; // theta_1 ... (fewer than q: the rest are 0)
    // A fitted, active seasonal part multiplies into the factors.
    std::optional<SeasonalPart> seasonal;
    // Fitted by the exact likelihood: from the end of the series, the residuals the MA
    // terms read are those of the exact state (numerics/ExactLikelihood.h), not the
    // conditional recursion's from zeros.
    bool exact = false;
};

// The trends to add back: the plan's method codes in run order, each trend step's block
// in turn, and the fitted pairs (rate, amplitude in the stored unit) of every record in
// order, as far as they are stored.
struct ForecastTrendInput {
    std::vector<int> planCodes;
    std::vector<TrendBlock> blocks;
    std::vector<float> pairs; // rate_1, amplitude_1, rate_2, ...
};

// What a forecast works on: the series in the stored unit (fewer values than
// seriesLength: the rest read as 0), the ARIMA model and the trends when there are any.
struct ForecastInputs {
    int seriesLength = 0;
    std::vector<float> values;
    std::optional<ForecastArimaInput> arima;
    std::optional<ForecastTrendInput> trends;
    // The closing step's forecast f_1 ... f_c in the stored unit, in place of the ARIMA
    // part (the trends are still added back).
    std::optional<std::vector<double>> closing;
};

// Step l forecasts position origin + l: the ARIMA part in tenths of the stored unit, then
// the trends added back. Reads and writes no file.
// - Without an ARIMA model the forecast is 0 before the trends.
// - Positions below 1 and above seriesLength read as 0, and so does every residual whose
//   prediction lies before position 1; a start point near the beginning or a large
//   lastNumbers never reads outside the series.
// - A trend pair that is missing adds nothing, and a block without records adds nothing
//   and extends nothing.
// - scale and anyNegative follow the values as each trend record is added; without trends,
//   or when no trend record was applied, they come from every value.
// NoStartPoint without an origin (unless fromEnd); Fault when a value leaves the float range.
ForecastOutcome forecastFromInputs(const ForecastInputs& inputs, const ForecastRequest& request);

} // namespace veltrana

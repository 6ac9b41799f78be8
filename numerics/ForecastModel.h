#pragma once
// What a forecast asks and returns: its start point and steps, the model it used, the
// series and forecast with the trends added back, and the list's values.
#include "common/NumericFault.h"

#include <optional>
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

} // namespace veltrana

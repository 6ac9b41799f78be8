#pragma once
// The choice among forecasting methods by a rolling-origin hold-out of the horizon, their
// combination, and the forecast of an ARIMA model given by its expanded polynomials.
#include "numerics/PointForecast.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

// Combination: the average of the other methods' forecasts.
enum class ForecastMethod { Arima, Ets, Theta, Combination };
const char* forecastMethodName(ForecastMethod method); // "arima", "ets", "theta", "combination"

// What closes a plan beside ARIMA: one smoothing model (or its automatic choice), Theta,
// the hold-out choice among the methods, or their combination.
enum class ClosingMethod { Ets, Theta, Choice, Combination };

// A method as the choice runs it: fitted on the values given, h steps from their end at
// the levels given; nothing when it cannot be fitted. Must be a pure function of its
// arguments (the hold-outs run on the worker threads).
using Forecaster =
    std::function<std::optional<PointForecast>(std::span<const double> y, int h, std::span<const double> levels)>;

struct MethodEntry {
    ForecastMethod method;
    Forecaster forecaster;
};

struct MethodScore {
    ForecastMethod method = ForecastMethod::Ets;
    int origins = 0;       // hold-outs the method could forecast
    double meanAbsError = 0; // over every hold-out step of every origin
};

enum class MethodChoiceTermination {
    Chosen,      // the lowest hold-out error over the origins every method forecast
    TooShort,    // no hold-out leaves enough values to fit on; the fallback is chosen
    NoneForecast // no method forecast a hold-out; the fallback is chosen
};

struct MethodChoiceOutcome {
    MethodChoiceTermination termination = MethodChoiceTermination::TooShort;
    std::string message;
    ForecastMethod chosen = ForecastMethod::Theta;
    std::vector<MethodScore> scores; // in the order of the entries
};

// Origins: the last `origins` positions leaving h values after them (n - h, n - h - 1,
// ...), each at least `minTraining` values long. `fallback` is taken when no origin fits.
// With `combination` the average of every method's hold-out forecast is scored too (last,
// as ForecastMethod::Combination) and may be chosen.
constexpr int kHoldOutOrigins = 3;
MethodChoiceOutcome chooseForecastMethod(std::span<const double> y, int horizon, std::span<const MethodEntry> methods,
                                         int minTraining, ForecastMethod fallback = ForecastMethod::Theta,
                                         int origins = kHoldOutOrigins, bool combination = false);

// An ARIMA model of the series differenced d times and D times at lag `period`:
//   a_t = (w_t - mean) - sum phi_j (w_(t-j) - mean) + sum theta_j a_(t-j)
// (phi and theta the expanded polynomials, theta with the recursion's sign), innovations
// of variance sigma2.
struct ArimaPolynomials {
    int d = 0;
    int D = 0;
    int period = 0;
    std::vector<double> phi, theta;
    double mean = 0;
    double sigma2 = 0;
};
// Residuals from the first position with every lag inside the series (earlier ones 0),
// the differenced forecast integrated back; variances sigma2 sum psi_j^2.
PointForecast forecastArimaPolynomials(std::span<const double> y, const ArimaPolynomials& model, int horizon,
                                       std::span<const double> levels);

} // namespace veltrana

#pragma once
// Prediction intervals of the forecast and the checks of the fit's residuals. All in
// double: nothing here is stored in a saved-analysis file, and none of it feeds back into the
// float fit's arithmetic.
#include "numerics/ForecastModel.h"
#include "numerics/PointForecast.h"
#include "numerics/ResidualChecks.h" // the residual side of the same model

#include <optional>
#include <vector>

namespace veltrana {

// The normal quantiles of the two-sided 80% and 95% bounds.
constexpr double kZ80 = 1.2815515655446004;
constexpr double kZ95 = 1.959963984540054;

// psi_0 ... psi_(count-1) of x_t = sum a_k x_(t-k) + e_t - sum theta_v e_(t-v):
// psi_0 = 1, psi_j = sum (k = 1 ... min(j, r)) a_k psi_(j-k) - theta_j, theta_j = 0 beyond q.
// level holds a_0 ... a_r (a_0 is not used), theta holds theta_0 ... theta_q (theta_0 is
// the constant and not used). With the level coefficients of the forecast, which carry
// the differencing, these are the weights of the undifferenced series.
std::vector<double> psiWeights(const std::vector<double>& level, const std::vector<double>& theta, int count);

// 80% and 95% bounds around each centre value: centre_l -+ z * sigma * sqrt(sum (j < l)
// psi_j^2). sigma and the centres are in the same unit; psi needs at least as many
// weights as there are centres.
struct ForecastBounds {
    std::vector<double> standardError;
    std::vector<double> lower80, upper80, lower95, upper95;
    // A forecast of transformed values (numerics/BoxCox.h): the bounds above are taken
    // back already; a bound at another level is inverseBoxCox(centre -+ z * standardError).
    std::optional<double> lambda = std::nullopt;
    std::vector<double> centre = {};
    // A closing method's own bounds at the levels it was asked for (smoothing, Theta, the
    // choice, the combination), which no standard error describes.
    std::vector<ForecastBand> bands = {};
};
ForecastBounds forecastBounds(const std::vector<double>& centre, const std::vector<double>& psi,
                              double sigma);

// The bounds at `level` percent around centre: the method's own band at that level when
// it has one, else the 80% or 95% bounds, else centre -+ z(level) * standardError. A step
// without a standard error ends the band.
ForecastBand boundsAtLevel(const std::vector<double>& centre, const ForecastBounds& bounds, double level);

// The bounds of a computed forecast.
enum class IntervalStatus {
    Available,
    NoArimaStep,    // the plan has no ARIMA step: the forecast is the trends alone
    NoResidualSpan, // the fit span leaves no degree of freedom for sigma (m <= P)
    NoForecast      // the forecast itself did not complete
};
struct ForecastIntervals {
    IntervalStatus status = IntervalStatus::NoForecast;
    double sigma = 0; // in the stored unit, per step of the differenced series
    std::optional<ForecastBounds> bounds;
};

// Bounds around the list values of `outcome`, from sigma^2 = SS / (m - P) of the fit's
// residuals in the stored unit of "data0.tmp"; none when the fit left no sigma. The trends are known, so they
// shift the bounds exactly as they shift the forecast.
ForecastIntervals forecastIntervals(const ForecastOutcome& outcome, std::optional<double> sigmaSquared);

} // namespace veltrana

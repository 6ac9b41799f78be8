#pragma once
// The exact Gaussian likelihood of a stationary ARMA model of w, by the Kalman filter on
// the state-space form with the stationary start (Harvey 1989, 3.3; Gardner, Harvey and
// Phillips 1980). With the innovations v_t and their variances F_t (unit noise variance),
// the noise variance profiled out:
//     -2 log L = n ln(S / n) + sum ln F_t + n (1 + ln 2 pi),   S = sum v_t^2 / F_t.
// The deviance here is S exp(sum ln F_t / n), so n ln(deviance / n) is -2 log L up to the
// constant and it takes the place of a sum of squares in the criteria. Pure functions.
#include "numerics/PreciseFit.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltrana {

// The stationary covariance of the filter's state (r = max(p, q + 1), row major, unit
// noise variance): state i is sum_(m>=0) phi_(i+1+m) w_(t-1-m) - theta_(i+m) e_(t-m)
// (theta_0 = -1). Nothing when the AR part is not stationary.
std::optional<std::vector<double>> stationaryStateCovariance(std::span<const double> phi,
                                                             std::span<const double> theta);

// phi and theta with the recursion's signs (ExpandedArma). NaN when the AR part is not
// stationary or the filter breaks down. When scaled is given it receives the n scaled
// innovations v_t / sqrt(F_t) * exp(sum ln F / (2n)), whose squares sum to the deviance.
double exactDeviance(std::span<const double> w, double mean, std::span<const double> phi,
                     std::span<const double> theta, std::vector<double>* scaled = nullptr);

// The residuals e_(n-q+1) ... e_n (q = theta.size()) with which the conditional
// recursion's forecast from the end of w equals the exact one: they reproduce the
// filter's state predicted for n + 1. Nothing when the filter cannot be run, n < p, or
// theta_q is 0.
std::optional<std::vector<double>> exactEndResiduals(std::span<const double> w, double mean,
                                                     std::span<const double> phi, std::span<const double> theta);

// Refines `fit` (a finished conditional fit of `structure` to w) to the maximum of the
// exact likelihood by Levenberg-Marquardt on the scaled innovations, then reflects an MA
// part outside the unit circle inside (the likelihood does not change). beta, model,
// deviance, passes and stop are updated; ss stays the conditional sum over the fit's
// residuals at the new beta. A start the likelihood cannot be formed at leaves the fit
// as it was, with deviance NaN. onPass as fitPrecise's (passes counted on from fit.passes).
void refineExactLikelihood(const ArmaStructure& structure, std::span<const double> w, int firstResidual,
                           PreciseFitResult& fit, const std::function<bool(int pass)>& onPass = {});

} // namespace veltrana

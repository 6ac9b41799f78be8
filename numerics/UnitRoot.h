#pragma once
// Unit-root tests that choose the order of differencing before an ARIMA order search.
//
// KPSS (Kwiatkowski, Phillips, Schmidt and Shin 1992), level-stationarity form: with
// e_t = y_t - mean(y) and S_t = e_1 + ... + e_t,
//     eta = (sum S_t^2 / n^2) / s^2(l),
//     s^2(l) = (1/n) sum e_t^2 + (2/n) sum_(s=1..l) (1 - s/(l+1)) sum_(t=s+1..n) e_t e_(t-s)
// (Bartlett window). Large values reject stationarity around a level.
#include <span>
#include <vector>

namespace veltrana {

// The level-stationarity critical values of the published table (10%, 5%, 2.5%, 1%).
constexpr double kKpssCritical10 = 0.347;
constexpr double kKpssCritical5 = 0.463;
constexpr double kKpssCritical2_5 = 0.574;
constexpr double kKpssCritical1 = 0.739;

// The truncation lag of the long-run variance: trunc(3 sqrt(n) / 13), the short rule the
// common automatic tools use.
int kpssLags(int n);

// The statistic with `lags` autocovariances in the long-run variance. Needs n >= 2 and
// lags < n; a series with no variation gives 0.
double kpssStatistic(std::span<const double> y, int lags);

// True when every value equals the first (differencing it further tells nothing).
bool isConstant(std::span<const double> y);

// The differences y_(t+1) - y_t, n - 1 values.
std::vector<double> difference(std::span<const double> y, int lag = 1);

struct DifferencingChoice {
    int d = 0;
    std::vector<double> statistics; // the KPSS statistic of each series tested, d = 0 first
};

// Differences while KPSS rejects level stationarity at 5%, at most maxD times; a constant
// series stops the differencing.
DifferencingChoice chooseDifferencing(std::span<const double> y, int maxD = 2);

// The seasonal strength of y with period s: with y = trend + seasonal + remainder from a
// classical decomposition (centred moving average of length s, or 2 x s for an even s;
// seasonal effects the means of each season's detrended values within three cycles
// either side, less the centre of the season means, so a slowly growing amplitude
// counts as seasonal),
//     F = max(0, 1 - Var(remainder) / Var(seasonal + remainder)).
// Needs at least 2s values; returns 0 for fewer.
double seasonalStrength(std::span<const double> y, int s);

// F above this means a seasonal difference, the rule of the common automatic tools.
constexpr double kSeasonalStrengthThreshold = 0.64;

struct SeasonalDifferencingChoice {
    int D = 0;
    double strength = 0; // of the undifferenced series
};

// One seasonal difference when the series is strongly seasonal (at most maxD, and only
// when at least 2s values would remain).
SeasonalDifferencingChoice chooseSeasonalDifferencing(std::span<const double> y, int s, int maxD = 1);

} // namespace veltrana

#pragma once
// The classical Theta method: the series, seasonally adjusted by a classical
// multiplicative decomposition when a 90% test finds a season, is forecast by simple
// exponential smoothing (ANN, maximum likelihood) plus a drift of half the slope of the
// straight line through it (the theta = 0 line):
//     f_h = l_n + (b0 / 2) (h - 1 + (1 - (1 - alpha)^n) / alpha)
// then seasonalised again. Bounds are those of the smoothing, sigma sqrt(1 + (h-1) alpha^2),
// moved with the drift and seasonalised.
#include "numerics/Ets.h"

namespace veltrana {

// The season is kept when |r_m| > z_0.95 sqrt((1 + 2 sum_(k<m) r_k^2) / n), r the
// sample autocorrelations (needs m >= 2 and n >= 2m).
bool thetaSeasonTest(std::span<const double> y, int period);
// The classical multiplicative decomposition's seasonal indices (mean 1), index j for
// values j + 1, j + 1 + m, ...; ratios to a centred moving average of order m (2 x m for
// even m).
std::vector<double> multiplicativeSeasonIndices(std::span<const double> y, int period);

enum class ThetaTermination { Done, TooFewValues, SmoothingFailed };

struct ThetaFit {
    int n = 0;
    int period = 1;
    bool seasonal = false;
    std::vector<double> seasonIndex; // m indices when seasonal
    double intercept = 0;            // a0 of the theta = 0 line a0 + b0 t, t = 0..n-1
    double slope = 0;                // b0
    double drift = 0;                // b0 / 2
    EtsFit smoothing;                // the ANN fit of the adjusted series
};

struct ThetaOutcome {
    ThetaTermination termination = ThetaTermination::TooFewValues;
    std::string message;
    ThetaFit fit;
    bool ok() const { return termination == ThetaTermination::Done; }
};

ThetaOutcome fitTheta(std::span<const double> y, int period = 1);
PointForecast forecastTheta(const ThetaFit& fit, int horizon, std::span<const double> levels);

} // namespace veltrana

/*
 * Turns a model's coefficients and residual variance into prediction bounds around a forecast.
 * forecastIntervals first requires a finished forecast, a model and a usable variance, then hands
 * the weights from psiWeights to forecastBounds, which accumulates their squares into standard
 * errors. boundsAtLevel works on such a stored result and derives further levels from its standard
 * errors, without running the recursion again.
 */
#include "numerics/Intervals.h"

#include "numerics/BoxCox.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace veltrana {

std::vector<double> psiWeights(const std::vector<double>& level, const std::vector<double>& theta,
                               int count) {
    std::vector<double> psi(static_cast<std::size_t>(std::max(count, 0)), 0.0);
    if (psi.empty()) return psi;
    psi[0] = 1.0;
    const int r = static_cast<int>(level.size()) - 1;
    const int q = static_cast<int>(theta.size()) - 1;
    for (int j = 1; j < count; ++j) {
        double v = 0.0;
        // The min keeps both indexes in range, and an empty level gives r = -1, so the loop is
        // skipped. With a_1 = 0.5 and theta_1 = 0.2, psi_1 = 0.5 - 0.2 = 0.3 and psi_2 = 0.5 * 0.3
        // = 0.15.
        for (int k = 1; k <= std::min(j, r); ++k)
            v += level[static_cast<std::size_t>(k)] * psi[static_cast<std::size_t>(j - k)];
        if (j <= q) v -= theta[static_cast<std::size_t>(j)];
        psi[static_cast<std::size_t>(j)] = v;
    }
    return psi;
}

ForecastBounds forecastBounds(const std::vector<double>& centre, const std::vector<double>& psi,
                              double sigma) {
    ForecastBounds b;
    const std::size_t c = std::min(centre.size(), psi.size());
    double sum = 0.0;
    for (std::size_t l = 0; l < c; ++l) {
        // Element l covers psi_0 to psi_l, so the error cannot shrink with the horizon: sigma 2
        // and weights 1, 0.5 give 2, then 2 * sqrt(1.25) = 2.24.
        sum += psi[l] * psi[l];
        const double se = sigma * std::sqrt(sum);
        b.standardError.push_back(se);
        b.lower80.push_back(centre[l] - kZ80 * se);
        b.upper80.push_back(centre[l] + kZ80 * se);
        b.lower95.push_back(centre[l] - kZ95 * se);
        b.upper95.push_back(centre[l] + kZ95 * se);
    }
    return b;
}

ForecastBand boundsAtLevel(const std::vector<double>& centre, const ForecastBounds& bounds, double level) {
    for (const ForecastBand& own : bounds.bands)
        if (own.level == level) return own;
    if (level == 80 && !bounds.lower80.empty()) return {level, bounds.lower80, bounds.upper80};
    if (level == 95 && !bounds.lower95.empty()) return {level, bounds.lower95, bounds.upper95};
    ForecastBand band{level, {}, {}};
    const double z = normalBoundFactor(level);
    // The standard errors belong to the transformed scale, so they are paired with bounds.centre
    // and not with the centre argument.
    if (bounds.lambda) {
        // Symmetric on the model's scale, then taken back.
        for (std::size_t l = 0; l < bounds.centre.size() && l < bounds.standardError.size(); ++l) {
            band.lower.push_back(inverseBoxCox(bounds.centre[l] - z * bounds.standardError[l], *bounds.lambda));
            band.upper.push_back(inverseBoxCox(bounds.centre[l] + z * bounds.standardError[l], *bounds.lambda));
        }
        return band;
    }
    for (std::size_t l = 0; l < centre.size() && l < bounds.standardError.size(); ++l) {
        band.lower.push_back(centre[l] - z * bounds.standardError[l]);
        band.upper.push_back(centre[l] + z * bounds.standardError[l]);
    }
    return band;
}

ForecastIntervals forecastIntervals(const ForecastOutcome& outcome, std::optional<double> sigmaSquared) {
    ForecastIntervals out;
    if (outcome.status != ForecastStatus::Done) return out;
    if (!outcome.model) {
        out.status = IntervalStatus::NoArimaStep;
        return out;
    }
    // The negated comparison also rejects NaN. Zero passes and puts both bounds on the centre.
    if (!sigmaSquared || !(*sigmaSquared >= 0.0) || !std::isfinite(*sigmaSquared)) {
        out.status = IntervalStatus::NoResidualSpan;
        return out;
    }
    const ForecastModel& m = *outcome.model;
    out.status = IntervalStatus::Available;
    out.sigma = std::sqrt(*sigmaSquared);
    const std::vector<double> level(m.level.begin(), m.level.end());
    const std::vector<double> theta(m.theta.begin(), m.theta.end());
    out.bounds = forecastBounds(
        outcome.listValues, psiWeights(level, theta, static_cast<int>(outcome.listValues.size())), out.sigma);
    return out;
}

} // namespace veltrana

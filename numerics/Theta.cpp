/*
 * Fits and forecasts a series by smoothing plus half of its linear trend. The fit first tests for
 * a season and, if one is found in all-positive data, divides it out; the straight line and the
 * exponential smoothing are then both fitted to that adjusted copy. Forecasting needs a fit that
 * ended as Done: it takes the smoothing's forecast, adds the drift and multiplies the season back
 * in, using the stored n to continue the seasonal phase.
 */
#include "numerics/Theta.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

bool thetaSeasonTest(std::span<const double> y, int period) {
    const std::size_t n = y.size();
    const auto m = static_cast<std::size_t>(period);
    // The period is tested first because a negative one has already wrapped to a huge m.
    if (period < 2 || n < 2 * m) return false;
    double mean = 0;
    for (double v : y)
        mean += v / static_cast<double>(n);
    double c0 = 0;
    for (double v : y)
        c0 += (v - mean) * (v - mean);
    if (!(c0 > 0)) return false;
    std::vector<double> r(m + 1, 0.0);
    for (std::size_t k = 1; k <= m; ++k) {
        double c = 0;
        for (std::size_t t = 0; t + k < n; ++t)
            c += (y[t] - mean) * (y[t + k] - mean);
        r[k] = c / c0;
    }
    double sum = 0;
    // Lag m itself is left out: it is the one being tested, and the lower lags only widen its
    // limit.
    for (std::size_t k = 1; k < m; ++k)
        sum += r[k] * r[k];
    const double limit = normalBoundFactor(90) * std::sqrt((1 + 2 * sum) / static_cast<double>(n));
    return std::fabs(r[m]) > limit;
}

std::vector<double> multiplicativeSeasonIndices(std::span<const double> y, int period) {
    const int n = static_cast<int>(y.size()), m = period, half = period / 2;
    std::vector<double> sum(static_cast<std::size_t>(m), 0.0);
    std::vector<int> count(static_cast<std::size_t>(m), 0);
    // Only points with a full window on both sides get a ratio. For m = 4 the window spans five
    // values weighted 0.5, 1, 1, 1, 0.5, which sum to m, so each season position counts equally in
    // the average.
    for (int t = half; t + half < n; ++t) {
        double ma = 0;
        for (int j = -half; j <= half; ++j)
            ma += (m % 2 == 0 && (j == -half || j == half) ? 0.5 : 1.0) * y[static_cast<std::size_t>(t + j)];
        ma /= m;
        sum[static_cast<std::size_t>(t % m)] += y[static_cast<std::size_t>(t)] / ma;
        ++count[static_cast<std::size_t>(t % m)];
    }
    // A position that collected no ratio keeps the neutral index 1.
    std::vector<double> index(static_cast<std::size_t>(m), 1.0);
    double total = 0;
    for (int j = 0; j < m; ++j) {
        if (count[static_cast<std::size_t>(j)] > 0)
            index[static_cast<std::size_t>(j)] = sum[static_cast<std::size_t>(j)] / count[static_cast<std::size_t>(j)];
        total += index[static_cast<std::size_t>(j)];
    }
    for (double& v : index)
        v *= m / total;
    return index;
}

ThetaOutcome fitTheta(std::span<const double> y, int period) {
    ThetaOutcome out;
    ThetaFit& f = out.fit;
    f.n = static_cast<int>(y.size());
    f.period = period;
    // The termination is not set here because TooFewValues is its default.
    if (f.n < 4) {
        out.message = "too few values for the Theta method";
        return out;
    }
    std::vector<double> x(y.begin(), y.end());
    if (thetaSeasonTest(y, period)) {
        if (std::any_of(y.begin(), y.end(), [](double v) { return !(v > 0); })) {
            // A multiplicative decomposition of values that are not all positive is
            // meaningless; the season is left in, as the test would be answered on a
            // shifted series only.
        } else {
            f.seasonal = true;
            f.seasonIndex = multiplicativeSeasonIndices(y, period);
            for (std::size_t t = 0; t < x.size(); ++t)
                x[t] /= f.seasonIndex[t % static_cast<std::size_t>(period)];
        }
    }
    // The theta = 0 line: least squares on t = 0..n-1.
    const double n = f.n;
    // For x = 1, 3, 5, 7 the sums are st = 6, sx = 16, stt = 14 and stx = 34, so the slope is 40 /
    // 20 = 2, the intercept 1 and the drift 1. At least four values keep the divisor above zero.
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (std::size_t t = 0; t < x.size(); ++t) {
        const double tt = static_cast<double>(t);
        st += tt;
        sx += x[t];
        stt += tt * tt;
        stx += tt * x[t];
    }
    f.slope = (n * stx - st * sx) / (n * stt - st * st);
    f.intercept = (sx - f.slope * st) / n;
    f.drift = f.slope / 2;
    const EtsOutcome ses = fitEts(x, EtsModel{}, {});
    if (!ses.ok()) {
        out.termination = ThetaTermination::SmoothingFailed;
        out.message = "the simple exponential smoothing failed: " + ses.message;
        return out;
    }
    f.smoothing = ses.fit;
    out.termination = ThetaTermination::Done;
    out.message = "done";
    return out;
}

PointForecast forecastTheta(const ThetaFit& fit, int horizon, std::span<const double> levels) {
    PointForecast out = forecastEts(fit.smoothing, horizon, levels);
    const double alpha = fit.smoothing.parameters.alpha;
    // The sum of (1 - alpha)^i for i = 0..n-1 in closed form: 1.875 for alpha = 0.5 and n = 4. It
    // needs a nonzero alpha.
    const double tail = (1 - std::pow(1 - alpha, fit.n)) / alpha;
    for (std::size_t h = 0; h < out.mean.size(); ++h) {
        // h counts from 0 here, so it already stands for the formula's h - 1.
        const double shift = fit.drift * (static_cast<double>(h) + tail);
        // The first forecast follows value n - 1, so with n = 10 and period 4 it takes index 2.
        const double s = fit.seasonal ? fit.seasonIndex[(static_cast<std::size_t>(fit.n) + h) %
                                                        static_cast<std::size_t>(fit.period)]
                                      : 1.0;
        // Kept before the mean is overwritten, since the band distances below are measured from
        // the smoothing's own forecast.
        const double centre = out.mean[h];
        out.mean[h] = (centre + shift) * s;
        for (ForecastBand& b : out.bands) {
            b.lower[h] = out.mean[h] - (centre - b.lower[h]);
            b.upper[h] = out.mean[h] + (b.upper[h] - centre);
        }
    }
    return out;
}

} // namespace veltrana

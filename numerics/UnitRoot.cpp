/*
 * Decides how often a series is differenced, in two separate loops of the same shape: measure,
 * compare with a threshold, difference, measure again. The ordinary loop measures with the KPSS
 * statistic, the seasonal one with a moving-average decomposition. Each loop shortens its own copy
 * of the input by the lag at every pass, so the length guards in the loop conditions are tested
 * afresh each time.
 */
#include "numerics/UnitRoot.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace veltrana {

int kpssLags(int n) {
    // The cast drops the fraction: n = 100 gives 30 / 13 = 2.3, so 2 lags; n = 3 gives 0, which
    // stays below n as kpssStatistic demands.
    return static_cast<int>(std::trunc(3.0 * std::sqrt(static_cast<double>(n)) / 13.0));
}

double kpssStatistic(std::span<const double> y, int lags) {
    const int n = static_cast<int>(y.size());
    if (n < 2 || lags < 0 || lags >= n) throw std::invalid_argument("KPSS: series too short for the lag");
    double mean = 0;
    for (double v : y)
        mean += v;
    mean /= n;
    std::vector<double> e(y.size());
    for (int t = 0; t < n; ++t)
        e[t] = y[t] - mean;
    double partial = 0, eta = 0;
    for (double v : e) {
        partial += v;
        eta += partial * partial;
    }
    eta /= static_cast<double>(n) * n;
    double variance = 0;
    for (double v : e)
        variance += v * v;
    for (int s = 1; s <= lags; ++s) {
        double cov = 0;
        for (int t = s; t < n; ++t)
            cov += e[t] * e[t - s];
        // The weight falls linearly with s: for lags = 2 it is 2/3 at s = 1 and 1/3 at s = 2.
        variance += 2.0 * (1.0 - static_cast<double>(s) / (lags + 1)) * cov;
    }
    variance /= n;
    // The negated test makes a NaN variance return 0 as well.
    if (!(variance > 0)) return 0;
    return eta / variance;
}

bool isConstant(std::span<const double> y) {
    // An empty span skips the loop, so front() is not called and the result is true.
    for (double v : y)
        if (v != y.front()) return false;
    return true;
}

std::vector<double> difference(std::span<const double> y, int lag) {
    std::vector<double> out;
    for (size_t t = static_cast<size_t>(lag); t < y.size(); ++t)
        out.push_back(y[t] - y[t - static_cast<size_t>(lag)]);
    return out;
}

DifferencingChoice chooseDifferencing(std::span<const double> y, int maxD) {
    DifferencingChoice choice;
    std::vector<double> x(y.begin(), y.end());
    while (x.size() >= 3 && !isConstant(x)) {
        const double stat = kpssStatistic(x, kpssLags(static_cast<int>(x.size())));
        choice.statistics.push_back(stat);
        // The statistic is stored before this test, so a stop here leaves d + 1 entries, while a
        // stop on a constant or too short series leaves d.
        if (stat <= kKpssCritical5 || choice.d >= maxD) break;
        ++choice.d;
        x = difference(x);
    }
    return choice;
}

namespace {
constexpr int kSeasonalCycles = 3;
} // namespace

double seasonalStrength(std::span<const double> y, int s) {
    const int n = static_cast<int>(y.size());
    if (s < 2 || n < 2 * s) return 0;
    // Centred moving average: weights 1/s, or 1/(2s) at the two ends for an even period.
    const int half = s / 2;
    std::vector<double> trend(y.size(), 0.0);
    std::vector<char> has(y.size(), 0);
    // Points closer than half to either end have no full window and stay unmarked. With n >= 2s at
    // least s consecutive points remain, so every season gets a value.
    for (int t = half; t + half < n; ++t) {
        double sum = 0;
        if (s % 2 == 1) {
            for (int k = -half; k <= half; ++k)
                sum += y[t + k];
            sum /= s;
        } else {
            // For s = 4 the window spans five points, weighted 1/8, 1/4, 1/4, 1/4, 1/8 after the
            // division, because both ends belong to the same season.
            sum = 0.5 * (y[t - half] + y[t + half]);
            for (int k = -half + 1; k < half; ++k)
                sum += y[t + k];
            sum /= s;
        }
        trend[t] = sum;
        has[t] = 1;
    }
    std::vector<double> effect(static_cast<size_t>(s), 0.0);
    std::vector<int> count(static_cast<size_t>(s), 0);
    for (int t = 0; t < n; ++t)
        if (has[t]) {
            effect[t % s] += y[t] - trend[t];
            ++count[t % s];
        }
    double centre = 0;
    for (int k = 0; k < s; ++k) {
        effect[k] = count[k] ? effect[k] / count[k] : 0;
        centre += effect[k];
    }
    centre /= s;
    // The seasonal effect may change slowly, as a growing amplitude does: at each
    // position the mean of its season's detrended values within three cycles either side,
    // less the centre of the fixed effects.
    std::vector<double> remainder, detrended;
    for (int t = 0; t < n; ++t)
        if (has[t]) {
            double local = 0;
            int k = 0;
            // The walk passes through u = t, which is marked, so k is at least 1 when local is
            // divided by it.
            for (int u = t - kSeasonalCycles * s; u <= t + kSeasonalCycles * s; u += s)
                if (u >= 0 && u < n && has[u]) {
                    local += y[u] - trend[u];
                    ++k;
                }
            detrended.push_back(y[t] - trend[t]);
            remainder.push_back(y[t] - trend[t] - (local / k - centre));
        }
    auto variance = [](const std::vector<double>& v) {
        double mean = 0;
        for (double x : v)
            mean += x;
        mean /= static_cast<double>(v.size());
        double sum = 0;
        for (double x : v)
            sum += (x - mean) * (x - mean);
        return sum / static_cast<double>(v.size() - 1);
    };
    const double total = variance(detrended);
    if (!(total > 0)) return 0;
    return std::max(0.0, 1.0 - variance(remainder) / total);
}

SeasonalDifferencingChoice chooseSeasonalDifferencing(std::span<const double> y, int s, int maxD) {
    SeasonalDifferencingChoice choice;
    choice.strength = seasonalStrength(y, s);
    std::vector<double> x(y.begin(), y.end());
    double strength = choice.strength;
    // A difference uses up s values, so 3s are needed to leave the 2s that seasonalStrength
    // requires.
    while (choice.D < maxD && strength > kSeasonalStrengthThreshold && static_cast<int>(x.size()) >= 3 * s) {
        ++choice.D;
        x = difference(x, s);
        strength = seasonalStrength(x, s);
    }
    return choice;
}

} // namespace veltrana

#include "model/UnitRoot.h"

#include <cmath>
#include <stdexcept>

namespace veltrana {

int kpssLags(int n) {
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
        variance += 2.0 * (1.0 - static_cast<double>(s) / (lags + 1)) * cov;
    }
    variance /= n;
    if (!(variance > 0)) return 0;
    return eta / variance;
}

bool isConstant(std::span<const double> y) {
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
        if (stat <= kKpssCritical5 || choice.d >= maxD) break;
        ++choice.d;
        x = difference(x);
    }
    return choice;
}

} // namespace veltrana

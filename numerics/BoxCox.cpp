/*
 * Transforms values by Box-Cox, takes them back with or without a correction for the mean, and
 * chooses lambda by Guerrero's method. For the choice, groupsOf reduces the series to a mean and a
 * deviation per group once, and variation then scores each lambda the minimiser tries from those
 * alone.
 */
#include "numerics/BoxCox.h"

#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace veltrana {

double boxCox(double y, double lambda) {
    if (lambda == 0) return std::log(y);
    // The sign is put back after the power: y = -4 with lambda 0.5 gives -2, then (-2 - 1) / 0.5 =
    // -6. inverseBoxCox finds base -2 and returns -4.
    return (std::copysign(std::pow(std::fabs(y), lambda), y) - 1) / lambda;
}

std::vector<float> boxCoxValues(std::span<const float> values, double lambda) {
    std::vector<float> z;
    z.reserve(values.size());
    for (float v : values)
        z.push_back(static_cast<float>(boxCox(v, lambda)));
    return z;
}

double inverseBoxCox(double z, double lambda) {
    if (lambda == 0) return std::exp(z);
    const double base = lambda * z + 1;
    if (lambda < 0 && base <= 0) return std::numeric_limits<double>::infinity();
    return std::copysign(std::pow(std::fabs(base), 1 / lambda), base);
}

double biasAdjustedInverse(double z, double variance, double lambda) {
    if (lambda == 0) return std::exp(z) * (1 + variance / 2);
    const double base = lambda * z + 1;
    // With lambda 0.5, z = 2 and variance 1, base is 2 and the plain inverse 4; the factor 1 + 0.5
    // / 8 raises it to 4.25.
    return inverseBoxCox(z, lambda) * (1 + variance * (1 - lambda) / (2 * base * base));
}

bool needsPositiveValues(double lambda) {
    return lambda <= 0;
}

std::optional<std::size_t> firstNonPositive(std::span<const double> y) {
    // Written as a negation so that NaN is caught too; y[i] <= 0 would let it pass.
    for (std::size_t i = 0; i < y.size(); ++i)
        if (!(y[i] > 0)) return i;
    return std::nullopt;
}

namespace {

struct Groups {
    std::vector<double> mean, sd;
};

Groups groupsOf(std::span<const double> y, int period) {
    // At least 2, because the deviation below divides by m - 1.
    const std::size_t m = static_cast<std::size_t>(std::max(period, 2));
    // 26 values with period 12 give 2 groups starting at index 2.
    const std::size_t groups = y.size() / m;
    // The newest whole groups: an incomplete group is the oldest values.
    const std::size_t first = y.size() - groups * m;
    Groups g;
    for (std::size_t k = 0; k < groups; ++k) {
        const std::span<const double> part = y.subspan(first + k * m, m);
        double sum = 0;
        for (double v : part)
            sum += v;
        const double mean = sum / static_cast<double>(m);
        double ss = 0;
        for (double v : part)
            ss += (v - mean) * (v - mean);
        g.mean.push_back(mean);
        g.sd.push_back(std::sqrt(ss / static_cast<double>(m - 1)));
    }
    return g;
}

// Needs two groups or more, as it divides by their number less one; both callers check this first.
double variation(const Groups& g, double lambda) {
    std::vector<double> ratio;
    for (std::size_t k = 0; k < g.mean.size(); ++k)
        ratio.push_back(g.sd[k] / std::pow(g.mean[k], 1 - lambda));
    double sum = 0;
    for (double r : ratio)
        sum += r;
    const double mean = sum / static_cast<double>(ratio.size());
    double ss = 0;
    for (double r : ratio)
        ss += (r - mean) * (r - mean);
    return std::sqrt(ss / static_cast<double>(ratio.size() - 1)) / mean;
}

} // namespace

double guerreroVariation(std::span<const double> y, int period, double lambda) {
    const Groups g = groupsOf(y, period);
    if (g.mean.size() < 2) return std::numeric_limits<double>::quiet_NaN();
    return variation(g, lambda);
}

double guerreroLambda(std::span<const double> y, int period, double lower, double upper) {
    const Groups g = groupsOf(y, period);
    // Lambda 1 only shifts the values by -1, so it serves as the neutral answer.
    if (g.mean.size() < 2 || firstNonPositive(y)) return 1;
    // A constant series (every group's sd 0) has no variation to even out.
    if (std::all_of(g.sd.begin(), g.sd.end(), [](double s) { return s == 0; })) return 1;
    std::uintmax_t iterations = 200;
    // Half the digits of a double are asked for: a function is flat near its minimum, so a finer
    // lambda would not show in its value.
    const auto best = boost::math::tools::brent_find_minima(
        [&g](double lambda) {
            const double v = variation(g, lambda);
            // The largest double makes a lambda without a usable score lose every comparison,
            // which NaN would not.
            return std::isfinite(v) ? v : std::numeric_limits<double>::max();
        },
        lower, upper, std::numeric_limits<double>::digits / 2, iterations);
    return best.first;
}

} // namespace veltrana

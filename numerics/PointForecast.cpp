/*
 * Turns a coverage level into a normal multiplier, interpolates quantiles of sorted values,
 * averages forecasts step by step and draws random numbers from a seed. The free functions share
 * no state; the stream's draws depend only on its seed and the calls made before.
 */
#include "numerics/PointForecast.h"

#include <boost/math/distributions/normal.hpp>

#include <cmath>
#include <numbers>

namespace veltrana {

double normalBoundFactor(double level) {
    // Half the level lies on each side of the median: level 95 gives p = 0.975, so z is about
    // 1.96.
    const double p = 0.5 + level / 200.0;
    if (p <= 0.5) return 0;
    if (p >= 1) return HUGE_VAL;
    return boost::math::quantile(boost::math::normal_distribution<double>(), p);
}

double sampleQuantile(std::span<const double> sorted, double p) {
    if (sorted.empty()) return NAN;
    // Fractional 0-based rank: 5 values at p = 0.9 give h = 3.6, six tenths of the way from
    // sorted[3] to sorted[4].
    const double h = (static_cast<double>(sorted.size()) - 1) * p;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    if (lo + 1 >= sorted.size()) return sorted.back();
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[lo + 1] - sorted[lo]);
}

PointForecast averageForecasts(std::span<const PointForecast> members) {
    PointForecast out;
    if (members.empty()) return out;
    // The first member sets the horizon and the bands, so no member may be shorter; bands are
    // matched by position, not by level.
    const std::size_t h = members.front().mean.size();
    const double k = static_cast<double>(members.size());
    out.mean.assign(h, 0.0);
    out.bands = members.front().bands;
    for (ForecastBand& b : out.bands) {
        b.lower.assign(h, 0.0);
        b.upper.assign(h, 0.0);
    }
    for (const PointForecast& m : members) {
        out.simulated = out.simulated || m.simulated;
        for (std::size_t i = 0; i < h; ++i)
            out.mean[i] += m.mean[i] / k;
        for (std::size_t b = 0; b < out.bands.size() && b < m.bands.size(); ++b)
            for (std::size_t i = 0; i < h; ++i) {
                out.bands[b].lower[i] += m.bands[b].lower[i] / k;
                out.bands[b].upper[i] += m.bands[b].upper[i] / k;
            }
    }
    return out;
}

double NormalStream::uniform() {
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The added half keeps the result above 0, so the logarithm in normal() stays finite.
    return (static_cast<double>(z >> 11) + 0.5) * 0x1.0p-53;
}

double NormalStream::normal() {
    // Two uniforms yield two normals; the second waits here for the next call.
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    const double u = uniform(), v = uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    const double a = 2.0 * std::numbers::pi * v;
    m_spare = r * std::sin(a);
    m_hasSpare = true;
    return r * std::cos(a);
}

} // namespace veltrana

#pragma once
// A forecast on values in memory: the point forecast of steps 1..h and its bounds.
#include <cstdint>
#include <span>
#include <vector>

namespace veltrana {

struct ForecastBand {
    double level = 0; // percent
    std::vector<double> lower, upper;
};

struct PointForecast {
    std::vector<double> mean;
    std::vector<ForecastBand> bands; // one per requested level, in the order asked
    bool simulated = false;          // bounds from sample paths
};

// The two-sided normal quantile z with P(|Z| <= z) = level / 100.
double normalBoundFactor(double level);
// The type-7 sample quantile of sorted values (as R's default), p in [0, 1].
double sampleQuantile(std::span<const double> sorted, double p);
// The combination: the mean of the point forecasts and the mean of each bound.
PointForecast averageForecasts(std::span<const PointForecast> members);

// A reproducible uniform and normal stream (splitmix64 and Box-Muller), the same on every
// platform and thread.
class NormalStream {
  public:
    explicit NormalStream(std::uint64_t seed) : m_state(seed) {}
    double uniform(); // in (0, 1)
    double normal();

  private:
    std::uint64_t m_state;
    double m_spare = 0;
    bool m_hasSpare = false;
};

} // namespace veltrana

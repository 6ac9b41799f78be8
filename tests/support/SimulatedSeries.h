#pragma once
// Series with known ARMA parameters, for tests and benchmarks: the same values on any
// standard library (own uniform and Box-Muller steps from a fixed seed).
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace veltrana::test {

class Normal {
  public:
    explicit Normal(std::uint64_t seed) : m_rng(seed) {}
    double operator()() {
        const double u1 = (static_cast<double>(m_rng() >> 11) + 1.0) * 0x1.0p-53;
        const double u2 = static_cast<double>(m_rng() >> 11) * 0x1.0p-53;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

  private:
    std::mt19937_64 m_rng;
};

// w_t - mean = sum phi_i (w_(t-i) - mean) + a_t - sum theta_j a_(t-j), a ~ N(0, sd^2),
// after a burn-in of 300 values.
inline std::vector<double> simulateArma(const std::vector<double>& phi, const std::vector<double>& theta,
                                        double mean, int count, std::uint64_t seed, double sd = 1.0) {
    Normal normal(seed);
    const int burn = 300;
    std::vector<double> w(static_cast<size_t>(count + burn), 0.0), a(w.size(), 0.0);
    for (size_t t = 0; t < w.size(); ++t) {
        a[t] = sd * normal();
        double x = a[t];
        for (size_t i = 1; i <= phi.size() && i <= t; ++i)
            x += phi[i - 1] * w[t - i];
        for (size_t j = 1; j <= theta.size() && j <= t; ++j)
            x -= theta[j - 1] * a[t - j];
        w[t] = x;
    }
    std::vector<double> out(w.begin() + burn, w.end());
    for (double& x : out)
        x += mean;
    return out;
}

} // namespace veltrana::test

#include "numerics/ModelHealth.h"

#include <algorithm>
#include <cmath>

namespace veltrana {
namespace {

using ld = long double;
using cld = std::complex<ld>;

// p(z) and p'(z) of the monic polynomial a[0] z^k + ... + a[k] (a[0] = 1), by Horner.
void evaluate(const std::vector<ld>& a, cld z, cld& value, cld& derivative) {
    value = a[0];
    derivative = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        derivative = derivative * z + value;
        value = value * z + a[i];
    }
}

// Aberth-Ehrlich simultaneous iteration, then a few Newton steps on each root.
std::vector<cld> aberthRoots(const std::vector<ld>& a) {
    const int k = static_cast<int>(a.size()) - 1;
    // Fujiwara's bound: every root lies within 2 max |a_i|^(1/i).
    ld bound = 0;
    for (int i = 1; i <= k; ++i)
        bound = std::max(bound, std::pow(std::fabs(a[static_cast<size_t>(i)]), 1.0L / i));
    const ld radius = bound > 0 ? bound : 1;
    std::vector<cld> z(static_cast<size_t>(k));
    const ld pi = 3.141592653589793238462643383279502884L;
    for (int j = 0; j < k; ++j)
        z[static_cast<size_t>(j)] = std::polar(radius, 2 * pi * j / k + 0.4L);

    for (int it = 0; it < 2000; ++it) {
        ld largest = 0;
        for (int j = 0; j < k; ++j) {
            cld value, derivative;
            cld& zj = z[static_cast<size_t>(j)];
            evaluate(a, zj, value, derivative);
            if (value == cld(0)) continue;
            const cld ratio = value / derivative;
            cld repulsion = 0;
            for (int i = 0; i < k; ++i)
                if (i != j) repulsion += 1.0L / (zj - z[static_cast<size_t>(i)]);
            const cld step = ratio / (1.0L - ratio * repulsion);
            if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) continue;
            zj -= step;
            largest = std::max(largest, std::abs(step) / std::max<ld>(1, std::abs(zj)));
        }
        if (largest < 1e-18L) break;
    }
    for (cld& zj : z)
        for (int it = 0; it < 3; ++it) {
            cld value, derivative;
            evaluate(a, zj, value, derivative);
            if (derivative == cld(0)) break;
            const cld step = value / derivative;
            if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) break;
            zj -= step;
        }
    return z;
}

} // namespace

std::vector<std::complex<double>> reciprocalRoots(std::span<const double> coefficients) {
    size_t k = coefficients.size();
    size_t zeros = 0;
    while (k > 0 && coefficients[k - 1] == 0) {
        --k;
        ++zeros;
    }
    std::vector<std::complex<double>> roots(zeros, std::complex<double>(0, 0));
    if (k == 0) return roots;
    std::vector<ld> a(k + 1);
    a[0] = 1;
    for (size_t i = 1; i <= k; ++i)
        a[i] = -static_cast<ld>(coefficients[i - 1]);
    if (k == 1) {
        roots.emplace_back(static_cast<double>(-a[1]), 0.0);
        return roots;
    }
    for (const cld& z : aberthRoots(a))
        roots.emplace_back(static_cast<double>(z.real()), static_cast<double>(z.imag()));
    return roots;
}

double largestRootModulus(std::span<const double> coefficients) {
    double largest = 0;
    for (const auto& z : reciprocalRoots(coefficients))
        largest = std::max(largest, std::abs(z));
    return largest;
}

ModelHealth modelHealth(std::span<const double> phi, std::span<const double> theta) {
    ModelHealth h;
    h.arRootMax = largestRootModulus(phi);
    h.maRootMax = largestRootModulus(theta);
    return h;
}

} // namespace veltrana

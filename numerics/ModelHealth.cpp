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

enum class Within { Yes, No, Unsure };

// Whether every root of z^k - c_1 z^(k-1) - ... - c_k lies inside the circle of radius r:
// the polynomial scaled to the unit circle is stepped down through its reflection
// coefficients (the partial autocorrelations), all of modulus below 1 exactly then.
// Unsure once the step-down has amplified rounding too far to be trusted.
Within rootsWithin(std::span<const double> c, ld r) {
    constexpr size_t kMaxDegree = 64;
    const size_t k = c.size();
    if (k > kMaxDegree) return Within::Unsure;
    ld a[kMaxDegree + 1], next[kMaxDegree + 1];
    ld scale = 1;
    for (size_t j = 1; j <= k; ++j) {
        scale /= r;
        a[j] = static_cast<ld>(c[j - 1]) * scale;
    }
    ld amplification = 1;
    for (size_t m = k; m >= 1; --m) {
        const ld kappa = a[m];
        if (!std::isfinite(kappa)) return Within::Unsure;
        if (std::fabs(kappa) >= 1) return amplification < 1e6L ? Within::No : Within::Unsure;
        if (m == 1) break;
        const ld rest = 1 - kappa * kappa;
        amplification /= rest;
        if (amplification > 1e6L) return Within::Unsure;
        for (size_t j = 1; j < m; ++j)
            next[j] = (a[j] + kappa * a[m - j]) / rest;
        for (size_t j = 1; j < m; ++j)
            a[j] = next[j];
    }
    return Within::Yes;
}

int sign(double v, double limit) {
    return (v > limit) - (v < limit);
}

} // namespace

int compareLargestRootModulus(std::span<const double> coefficients, double limit) {
    size_t k = coefficients.size();
    while (k > 0 && coefficients[k - 1] == 0)
        --k;
    if (k == 0) return sign(0, limit);
    // One coefficient is its own root, as reciprocalRoots gives it.
    if (k == 1) return sign(std::abs(std::complex<double>(coefficients[0], 0.0)), limit);
    if (k == 2) {
        // Two roots apart by at least 1e-3 come from the root finder within a few ulps,
        // so the closed form decides unless the modulus is within a hair of the limit.
        const ld c1 = coefficients[0], c2 = coefficients[1];
        const ld disc = c1 * c1 + 4 * c2;
        if (std::fabs(disc) > 1e-6L) {
            const ld m = disc < 0 ? std::sqrt(-c2) : (std::fabs(c1) + std::sqrt(disc)) / 2;
            if (std::fabs(m - limit) > 1e-12L * limit) return m > limit ? 1 : -1;
        }
    }
    // Away from the limit by this much relative, the step-down's answer is the roots' too.
    constexpr ld kMargin = 1e-8L;
    const std::span<const double> c = coefficients.first(k);
    const Within inner = rootsWithin(c, static_cast<ld>(limit) * (1 - kMargin));
    if (inner == Within::Yes) return -1;
    if (inner == Within::No && rootsWithin(c, static_cast<ld>(limit) * (1 + kMargin)) == Within::No) return 1;
    return sign(largestRootModulus(coefficients), limit);
}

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

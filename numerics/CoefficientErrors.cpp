/*
 * Differentiates the residuals numerically, one coefficient at a time, inverts J'J and reads the
 * variances off the diagonal of the inverse. The output starts as NaN and is filled only after the
 * inversion has gone through, so each early return reports no errors at all.
 */
#include "numerics/CoefficientErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrana {

std::vector<double> coefficientStandardErrors(const ResidualFunction& residuals, std::span<const double> beta,
                                              double sigma2) {
    const size_t P = beta.size();
    std::vector<double> out(P, std::numeric_limits<double>::quiet_NaN());
    if (P == 0 || !(sigma2 > 0) || !std::isfinite(sigma2)) return out;
    std::vector<std::vector<double>> J(P); // J[k] = d a / d beta_k
    std::vector<double> b(beta.begin(), beta.end());
    for (size_t k = 0; k < P; ++k) {
        // The step grows with the coefficient but never falls below 1e-6, so a zero coefficient
        // still moves; 50 gives 5e-5.
        const double h = 1e-6 * std::max(1.0, std::fabs(beta[k]));
        b[k] = beta[k] + h;
        const std::vector<double> up = residuals(b);
        b[k] = beta[k] - h;
        const std::vector<double> down = residuals(b);
        // Restored so that the next column varies its own coefficient alone.
        b[k] = beta[k];
        if (up.size() != down.size() || up.empty()) return out;
        J[k].resize(up.size());
        for (size_t t = 0; t < up.size(); ++t)
            J[k][t] = (up[t] - down[t]) / (2 * h);
    }
    // (J'J)^-1 by Gauss-Jordan elimination with partial pivoting.
    std::vector<std::vector<double>> A(P, std::vector<double>(2 * P, 0.0));
    for (size_t i = 0; i < P; ++i) {
        for (size_t j = 0; j < P; ++j) {
            double s = 0;
            for (size_t t = 0; t < J[i].size(); ++t)
                s += J[i][t] * J[j][t];
            A[i][j] = s;
        }
        // The right half starts as the identity and ends as the inverse.
        A[i][P + i] = 1;
    }
    double largest = 0;
    for (size_t i = 0; i < P; ++i)
        largest = std::max(largest, std::fabs(A[i][i]));
    for (size_t c = 0; c < P; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < P; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
        // Relative to the largest diagonal entry, so the scale of the residuals does not matter.
        // The negated test also stops on a NaN pivot.
        if (!(std::fabs(A[pivot][c]) > 1e-13 * largest)) return out;
        std::swap(A[c], A[pivot]);
        const double d = A[c][c];
        for (double& v : A[c])
            v /= d;
        for (size_t r = 0; r < P; ++r) {
            if (r == c || A[r][c] == 0) continue;
            // Copied first, because the loop overwrites A[r][c] on its way.
            const double f = A[r][c];
            for (size_t j = 0; j < 2 * P; ++j)
                A[r][j] -= f * A[c][j];
        }
    }
    for (size_t k = 0; k < P; ++k) {
        const double v = sigma2 * A[k][P + k];
        out[k] = v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    }
    return out;
}

} // namespace veltrana

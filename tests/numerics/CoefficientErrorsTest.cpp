#include "numerics/CoefficientErrors.h"
#include "numerics/PreciseFit.h"
#include "support/SimulatedSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// Least-squares closed forms: an AR(1) without a constant fitted from the second value
// has Var(phi) = sigma^2 / sum w_(t-1)^2; a mean alone Var(mu) = sigma^2 / m; with both
// the regression on (1, w_(t-1)) gives sigma^2 (X'X)^-1.
TEST(CoefficientErrors, MatchTheLeastSquaresClosedForms) {
    const std::vector<double> w = test::simulateArma({0.6}, {}, 2.0, 120, 5);
    double sxx = 0, sx = 0;
    for (size_t t = 1; t < w.size(); ++t) {
        sxx += w[t - 1] * w[t - 1];
        sx += w[t - 1];
    }
    const double m = static_cast<double>(w.size() - 1), sigma2 = 1.7;
    const auto ar1 = [&](std::span<const double> b) {
        std::vector<double> a;
        conditionalSumOfSquares(w, 2, std::vector<double>{b[0]}, std::vector<double>{}, 0.0, &a);
        return a;
    };
    EXPECT_NEAR(coefficientStandardErrors(ar1, std::vector<double>{0.55}, sigma2)[0], std::sqrt(sigma2 / sxx), 1e-9);

    const auto mean = [&](std::span<const double> b) {
        std::vector<double> a;
        conditionalSumOfSquares(w, 2, std::vector<double>{}, std::vector<double>{}, b[0], &a);
        return a;
    };
    EXPECT_NEAR(coefficientStandardErrors(mean, std::vector<double>{2.0}, sigma2)[0], std::sqrt(sigma2 / m), 1e-9);

    // a_t = w_t - c - phi w_(t-1): (X'X)^-1 of the columns 1 and w_(t-1).
    const auto both = [&](std::span<const double> b) {
        std::vector<double> a;
        conditionalSumOfSquares(w, 2, std::vector<double>{b[1]}, std::vector<double>{}, b[0], &a);
        return a;
    };
    const double det = m * sxx - sx * sx;
    const std::vector<double> se = coefficientStandardErrors(both, std::vector<double>{0.8, 0.6}, sigma2);
    EXPECT_NEAR(se[0], std::sqrt(sigma2 * sxx / det), 1e-9);
    EXPECT_NEAR(se[1], std::sqrt(sigma2 * m / det), 1e-9);

    // Two copies of one coefficient cannot be told apart: no standard errors.
    const auto twice = [&](std::span<const double> b) { return ar1(std::vector<double>{b[0] + b[1]}); };
    for (double s : coefficientStandardErrors(twice, std::vector<double>{0.3, 0.3}, sigma2))
        EXPECT_TRUE(std::isnan(s));
}

} // namespace
} // namespace veltrana

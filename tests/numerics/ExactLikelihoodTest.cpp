#include "numerics/ExactLikelihood.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace veltrana {
namespace {

// R's datasets::lh, 48 values.
const std::vector<double> kLh{2.4, 2.4, 2.4, 2.2, 2.1, 1.5, 2.3, 2.3, 2.5, 2.0, 1.9, 1.7, 2.2, 1.8, 3.2, 3.2,
                              2.7, 2.2, 2.2, 1.9, 1.9, 1.8, 2.7, 3.0, 2.3, 2.0, 2.0, 2.9, 2.9, 2.7, 2.7, 2.3,
                              2.6, 2.4, 1.8, 1.7, 1.5, 1.4, 2.1, 3.3, 3.5, 3.5, 3.1, 2.6, 2.1, 3.4, 3.0, 2.9};

double logLikelihood(double deviance, int n) {
    return -0.5 * (n * std::log(deviance / n) + n * (1 + std::log(2 * std::numbers::pi)));
}

TEST(ExactLikelihood, DevianceMatchesClosedForms) {
    const std::vector<double> y{0.7, -1.3, 0.4};
    // AR(1): F_1 = 1 / (1 - phi^2), then 1; S = (1 - phi^2) y_1^2 + sum (y_t - phi y_(t-1))^2.
    const double phi = 0.6;
    double S = (1 - phi * phi) * y[0] * y[0];
    for (size_t t = 1; t < y.size(); ++t)
        S += (y[t] - phi * y[t - 1]) * (y[t] - phi * y[t - 1]);
    EXPECT_NEAR(exactDeviance(y, 0, std::vector<double>{phi}, {}), S * std::pow(1 / (1 - phi * phi), 1.0 / 3), 1e-12);
    // MA(1) y_t = e_t + psi e_(t-1) on two values, mean 0.5: F_1 = 1 + psi^2,
    // F_2 = 1 + psi^2 - psi^2 / F_1, v_2 = y_2 - psi / F_1 y_1.
    const double psi = 0.5, mean = 0.5;
    const double y1 = y[0] - mean, y2 = y[1] - mean;
    const double F1 = 1 + psi * psi, F2 = F1 - psi * psi / F1, v2 = y2 - psi / F1 * y1;
    const std::vector<double> two{y[0], y[1]};
    const double expected = (y1 * y1 / F1 + v2 * v2 / F2) * std::sqrt(F1 * F2);
    EXPECT_NEAR(exactDeviance(two, mean, {}, std::vector<double>{-psi}), expected, 1e-12);
    // The exact forecast psi v_2 / F_2 comes back through one end residual.
    const auto e = exactEndResiduals(two, mean, {}, std::vector<double>{-psi});
    ASSERT_TRUE(e && e->size() == 1);
    EXPECT_NEAR(psi * e->front(), psi * v2 / F2, 1e-12);
    // A root on the unit circle has no stationary start.
    EXPECT_TRUE(std::isnan(exactDeviance(y, 0, std::vector<double>{1.0}, {})));
}

// The maximum likelihood fits of R's documentation of arima() on lh.
TEST(ExactLikelihood, FitsReachThePublishedMaximaOnLh) {
    struct Case {
        int p, q;
        std::vector<double> ar, ma; // ma with the Box-Jenkins sign
        double mean, logLik;
    };
    const std::vector<Case> cases{
        {1, 0, {0.5739}, {}, 2.4133, -29.38},
        {3, 0, {0.6448, -0.0634, -0.2198}, {}, 2.3931, -27.09},
        {1, 1, {0.4522}, {0.1982}, 2.4101, -28.76},
    };
    for (const Case& c : cases) {
        const ArmaStructure s = ArmaStructure::plain(c.p, c.q);
        PreciseFitSettings settings;
        settings.firstResidual = c.p + 1;
        settings.exactLikelihood = true;
        const auto fit = fitPreciseFromStarts(s, kLh, settings);
        ASSERT_TRUE(fit && fit->exact) << c.p << c.q;
        EXPECT_NEAR(fit->beta[0], c.mean, 1e-3) << c.p << c.q;
        for (int j = 0; j < c.p; ++j)
            EXPECT_NEAR(fit->model.phi[j], c.ar[j], 1e-3) << c.p << c.q;
        for (int j = 0; j < c.q; ++j)
            EXPECT_NEAR(-fit->model.theta[j], c.ma[j], 1e-3) << c.p << c.q;
        EXPECT_NEAR(logLikelihood(fit->deviance, 48), c.logLik, 5e-3) << c.p << c.q;
    }
}

} // namespace
} // namespace veltrana

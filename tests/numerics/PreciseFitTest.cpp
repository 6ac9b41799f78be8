/*
 * Compares the least-squares ARMA fit with answers reached by other means: a Nelder-Mead search
 * over a separately coded sum of squares, polynomials multiplied by hand, and central differences.
 * Parameters travel in one vector, the mean first when the structure has one, then the AR factors,
 * then the MA factors. The fit and its reference must share the first residual K, since K decides
 * which residuals enter the sum.
 */
#include "numerics/PreciseFit.h"
#include "numerics/ModelHealth.h"
#include "support/IndependentMinimiser.h"
#include "support/SimulatedSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace veltrana {
namespace {

using test::nelderMead;
using test::plainSs;
using test::simulateArma;

TEST(PreciseFit, ArmaOneOneReachesTheOptimumOfAnIndependentMinimiser) {
    const std::vector<double> w = simulateArma({0.6}, {0.3}, 5.0, 500, 20261219);
    // K is the first residual in the sum, counted from 1. One AR lag makes 2 the smallest allowed
    // value, and 66 leaves 435 residuals of a series of 500.
    for (int K : {2, 66}) {
        PreciseFitSettings settings;
        settings.firstResidual = K;
        const PreciseFitResult fit = fitPrecise(ArmaStructure::plain(1, 1), w, settings);
        const auto objective = [&](const std::vector<double>& b) { return plainSs(w, K, 1, 1, b); };
        const std::vector<double> nm = nelderMead(objective, {5.0, 0.0, 0.0}, 0.5);
        const double expected = objective(nm);
        EXPECT_NEAR(fit.ss, expected, 1e-6 * expected) << "K " << K;
        // The bound is one-sided: the fit may beat the simplex search, but may exceed it by no
        // more than a billionth part.
        EXPECT_LE(fit.ss, expected * (1 + 1e-9)) << "K " << K;
        // Evaluating the sum again at the returned beta ties ss to it, so a sum kept from another
        // iterate would show.
        EXPECT_NEAR(fit.ss, objective(fit.beta), 1e-9 * fit.ss);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(fit.beta[k], nm[k], 1e-3) << "K " << K << " parameter " << k;
        // phi and theta lie on a ridge in this sample; their difference is well defined.
        EXPECT_NEAR(fit.beta[1] - fit.beta[2], 0.6 - 0.3, 0.1);
        EXPECT_EQ(fit.residualCount, 500 - K + 1);
        EXPECT_NE(fit.stop, PreciseStop::PassLimit);
        EXPECT_NE(fit.stop, PreciseStop::NoDescent);
    }
}

TEST(PreciseFit, ANonInvertibleMaStartIsReflectedToTheSameOptimum) {
    const std::vector<double> w = simulateArma({}, {0.5}, 0.0, 400, 77);
    PreciseFitSettings settings;
    settings.firstResidual = 1;
    const ArmaStructure ma1 = ArmaStructure::plain(0, 1);
    // 1 - 2B has its root at 0.5, inside the unit circle; its mirror image is 1 - 0.5B, so one
    // reflection turns the second start into the first.
    const std::vector<double> inside = {0.0, 0.5}, outside = {0.0, 2.0};
    const PreciseFitResult a = fitPrecise(ma1, w, settings, inside);
    const PreciseFitResult b = fitPrecise(ma1, w, settings, outside);
    EXPECT_EQ(a.reflections, 0);
    EXPECT_GE(b.reflections, 1);
    EXPECT_LT(std::fabs(b.beta[1]), 1.0);
    EXPECT_NEAR(a.ss, b.ss, 1e-10 * a.ss);
    EXPECT_NEAR(a.beta[1], b.beta[1], 1e-6);
    // The reflection itself: theta and 1/theta.
    std::vector<double> beta = {0.0, 2.0};
    EXPECT_TRUE(reflectMaToInvertible(ma1, beta));
    EXPECT_DOUBLE_EQ(beta[1], 0.5);
    // The result tells whether a reflection was made: 0.5 is already invertible, so a second call
    // returns false.
    EXPECT_FALSE(reflectMaToInvertible(ma1, beta));
}

// The MA part (1 - 0.4B)(1 - 0.6B^12): a start with the seasonal factor outside the
// circle (1 / 0.6) is reflected to the same optimum, judged on the expansion or factor by
// factor.
TEST(PreciseFit, ASeasonalMaFactorOutsideIsReflected) {
    // Index j holds lag j + 1, so the entries below are lags 1, 12 and 13. The product has
    // +0.24B^13, and theta carries the opposite sign, hence -0.24.
    std::vector<double> theta(13, 0.0);
    theta[0] = 0.4;
    theta[11] = 0.6;
    theta[12] = -0.24;
    const std::vector<double> w = simulateArma({}, theta, 0.0, 360, 12);
    // The arguments are p, q, the period, then the seasonal P and Q.
    const ArmaStructure s = ArmaStructure::seasonal(0, 1, 12, 0, 1);
    for (const bool byFactors : {false, true}) {
        PreciseFitSettings settings;
        settings.firstResidual = 1;
        settings.maByFactors = byFactors;
        const PreciseFitResult a = fitPrecise(s, w, settings, std::vector<double>{0.0, 0.4, 0.6});
        const PreciseFitResult b = fitPrecise(s, w, settings, std::vector<double>{0.0, 0.4, 1 / 0.6});
        EXPECT_EQ(a.reflections, 0) << byFactors;
        EXPECT_GE(b.reflections, 1) << byFactors;
        EXPECT_LT(std::fabs(b.beta[2]), 1.0) << byFactors;
        EXPECT_NEAR(a.ss, b.ss, 1e-8 * a.ss) << byFactors;
        EXPECT_NEAR(a.beta[2], b.beta[2], 1e-4) << byFactors;
    }
}

TEST(PreciseFit, ReflectionOfAnMa2KeepsTheInvertibleRootAndInvertsTheOther) {
    // 1 - theta(B) = (1 - 2B)(1 - 0.4B) = 1 - 2.4B + 0.8B^2: theta = (2.4, -0.8);
    // reflected (1 - 0.5B)(1 - 0.4B) = 1 - 0.9B + 0.2B^2.
    std::vector<double> beta = {2.4, -0.8};
    // Without a mean, beta holds just the two MA coefficients and theta_1 sits at index 0.
    ASSERT_TRUE(reflectMaToInvertible(ArmaStructure::plain(0, 2, false), beta));
    EXPECT_NEAR(beta[0], 0.9, 1e-12);
    EXPECT_NEAR(beta[1], -0.2, 1e-12);
}

TEST(PreciseFit, SeasonalFactorsExpandToTheirProductWithItsJacobian) {
    // (1 - 0.5B)(1 - 0.3B^4) = 1 - 0.5B - 0.3B^4 + 0.15B^5, and
    // (1 - 0.2B - 0.1B^2)(1 + 0.6B^4) for the MA side.
    const ArmaStructure s = ArmaStructure::seasonal(1, 2, 4, 1, 1);
    ASSERT_EQ(s.parameterCount(), 6);
    // In order: mean, phi, seasonal Phi, two thetas, seasonal Theta. The -0.6 gives the factor 1 +
    // 0.6B^4.
    const std::vector<double> beta = {1.5, 0.5, 0.3, 0.2, 0.1, -0.6};
    const ExpandedArma m = expandArma(s, beta, true);
    const std::vector<double> phi = {0.5, 0, 0, 0.3, -0.15};
    // Lag 5 is the cross term -0.2 * 0.6 = -0.12 of the polynomial with its sign turned, and lag 6
    // likewise comes from -0.1 * 0.6.
    const std::vector<double> theta = {0.2, 0.1, 0, -0.6, 0.12, 0.06};
    ASSERT_EQ(m.phi.size(), phi.size());
    ASSERT_EQ(m.theta.size(), theta.size());
    for (size_t j = 0; j < phi.size(); ++j)
        EXPECT_NEAR(m.phi[j], phi[j], 1e-15) << j;
    for (size_t j = 0; j < theta.size(); ++j)
        EXPECT_NEAR(m.theta[j], theta[j], 1e-15) << j;
    EXPECT_EQ(m.mean, 1.5);
    // Central differences of the expansion (it is polynomial, so exact up to rounding).
    for (size_t k = 0; k < 5; ++k) {
        // Jacobian row k belongs to beta[k + 1], because the mean at index 0 does not enter the
        // polynomials.
        std::vector<double> up = beta, down = beta;
        up[k + 1] += 1e-4;
        down[k + 1] -= 1e-4;
        const ExpandedArma mu = expandArma(s, up), md = expandArma(s, down);
        for (size_t j = 0; j < phi.size(); ++j)
            EXPECT_NEAR(m.dPhi[k][j], (mu.phi[j] - md.phi[j]) / 2e-4, 1e-9) << k << " " << j;
        for (size_t j = 0; j < theta.size(); ++j)
            EXPECT_NEAR(m.dTheta[k][j], (mu.theta[j] - md.theta[j]) / 2e-4, 1e-9) << k << " " << j;
    }
}

TEST(PreciseFit, ASeasonalModelReachesTheIndependentOptimum) {
    // AR(1) x seasonal AR(1) of period 4: the plain AR(5) with phi_2 = phi_3 = 0 and
    // phi_5 = -phi_1 Phi_1 is the same objective in three parameters.
    const std::vector<double> w = simulateArma({0.5, 0, 0, 0.4, -0.2}, {}, 2.0, 300, 5);
    PreciseFitSettings settings;
    // The product of the two AR factors reaches back 1 + 4 = 5 lags, so 6 is the first position
    // with all its predecessors.
    settings.firstResidual = 6;
    const PreciseFitResult fit = fitPrecise(ArmaStructure::seasonal(1, 0, 4, 1, 0), w, settings);
    const auto objective = [&](const std::vector<double>& b) {
        return plainSs(w, 6, 5, 0, {b[0], b[1], 0, 0, b[2], -b[1] * b[2]});
    };
    const std::vector<double> nm = nelderMead(objective, {2.0, 0.0, 0.0}, 0.5);
    EXPECT_NEAR(fit.ss, objective(nm), 1e-6 * objective(nm));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(fit.beta[k], nm[k], 1e-3) << k;
}

TEST(PreciseFit, BadPositionsAreRefusedAndAConstantSeriesHasNothingToFit) {
    const std::vector<double> w(20, 3.0);
    PreciseFitSettings settings;
    settings.firstResidual = 2; // AR(2) needs K >= 3
    EXPECT_THROW(fitPrecise(ArmaStructure::plain(2, 0), w, settings), std::invalid_argument);
    settings.firstResidual = 22;
    EXPECT_THROW(fitPrecise(ArmaStructure::plain(0, 1), w, settings), std::invalid_argument);
    settings.firstResidual = 3;
    const PreciseFitResult fit = fitPrecise(ArmaStructure::plain(1, 1), w, settings);
    // With the mean at 3 each residual is exactly 0, so the fit ends on a zero sum and the
    // comparisons below can be exact.
    EXPECT_EQ(fit.stop, PreciseStop::ZeroSum);
    EXPECT_EQ(fit.ss, 0.0);
    EXPECT_EQ(fit.beta[0], 3.0);
}

} // namespace
} // namespace veltrana

/*
 * Checks an exact Gaussian ARMA likelihood against results reached by other routes. Small samples
 * are worked by hand, the stationary state covariance is compared with a doubling sum, and the
 * deviance is compared with a dense Cholesky factorisation of the series' covariance. One shared
 * list of models feeds the last two comparisons, and a final test fits a real series and compares
 * the estimates with published ones. Coefficient lists hold the phi and theta of 1 - sum c_k B^k,
 * with lag k at index k - 1, so a moving average written with plus signs is passed negated.
 */
#include "numerics/ExactLikelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace veltrana {
namespace {

// R's datasets::lh, 48 values.
const std::vector<double> kLh{2.4, 2.4, 2.4, 2.2, 2.1, 1.5, 2.3, 2.3, 2.5, 2.0, 1.9, 1.7, 2.2, 1.8, 3.2, 3.2,
                              2.7, 2.2, 2.2, 1.9, 1.9, 1.8, 2.7, 3.0, 2.3, 2.0, 2.0, 2.9, 2.9, 2.7, 2.7, 2.3,
                              2.6, 2.4, 1.8, 1.7, 1.5, 1.4, 2.1, 3.3, 3.5, 3.5, 3.1, 2.6, 2.1, 3.4, 3.0, 2.9};

// The deviance is D = S (prod F_t)^(1/n), so n ln(D / n) already equals n ln(S / n) + sum ln F_t.
// With the innovation variance at its maximum S / n, the quadratic term reduces to n, which is the
// 1 in the bracket.
double logLikelihood(double deviance, int n) {
    return -0.5 * (n * std::log(deviance / n) + n * (1 + std::log(2 * std::numbers::pi)));
}

TEST(ExactLikelihood, DevianceMatchesClosedForms) {
    const std::vector<double> y{0.7, -1.3, 0.4};
    // AR(1): F_1 = 1 / (1 - phi^2), then 1; S = (1 - phi^2) y_1^2 + sum (y_t - phi y_(t-1))^2.
    const double phi = 0.6;
    // For these values S = 0.3136 + 2.9584 + 1.3924 = 4.6644. Only F_1 = 1.5625 differs from 1, so
    // the determinant factor is its cube root, the sample having three values.
    double S = (1 - phi * phi) * y[0] * y[0];
    for (size_t t = 1; t < y.size(); ++t)
        S += (y[t] - phi * y[t - 1]) * (y[t] - phi * y[t - 1]);
    EXPECT_NEAR(exactDeviance(y, 0, std::vector<double>{phi}, {}), S * std::pow(1 / (1 - phi * phi), 1.0 / 3), 1e-12);
    // MA(1) y_t = e_t + psi e_(t-1) on two values, mean 0.5: F_1 = 1 + psi^2,
    // F_2 = 1 + psi^2 - psi^2 / F_1, v_2 = y_2 - psi / F_1 y_1.
    const double psi = 0.5, mean = 0.5;
    // Worked through: y1 = 0.2, y2 = -1.8, F1 = 1.25, F2 = 1.25 - 0.2 = 1.05 and v2 = -1.8 - 0.4 *
    // 0.2 = -1.88.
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

// (1 - a(B)) (1 - b(B)) for coefficient lists a, b with the recursion's signs.
std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b) {
    // The product is 1 - (a + b - ab). Index i stands for lag i + 1, so a[i] b[j] belongs to lag i
    // + j + 2, which is index i + j + 1. For 0.4 at lag 1 and 0.8 at lag 12 the result has 0.4 at
    // index 0, 0.8 at index 11 and -0.32 at index 12.
    std::vector<double> c(a.size() + b.size(), 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        c[i] += a[i];
    for (size_t j = 0; j < b.size(); ++j)
        c[j] += b[j];
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            c[i + j + 1] -= a[i] * b[j];
    // The list's length is taken as the model's order and sets the state dimension, so trailing
    // zeros are dropped. The empty check protects back() when every coefficient is zero.
    while (!c.empty() && c.back() == 0)
        c.pop_back();
    return c;
}

std::vector<double> seasonalFactor(double c, int period) {
    // The polynomial 1 - c B^period. The period must be at least 1, because back() needs an
    // element.
    std::vector<double> f(static_cast<size_t>(period), 0.0);
    f.back() = c;
    return f;
}

// A stationary AR polynomial from partial autocorrelations (Levinson's step-up).
std::vector<double> fromPartials(const std::vector<double>& kappa) {
    // Each partial k raises the order by one and becomes the last coefficient. Partials strictly
    // between -1 and 1 give a stationary polynomial: {0.5, 0.2} goes from {0.5} to {0.5 - 0.2 *
    // 0.5, 0.2} = {0.4, 0.2}. A separate vector is needed because each new coefficient reads the
    // old ones from both ends.
    std::vector<double> phi;
    for (double k : kappa) {
        std::vector<double> next(phi.size() + 1);
        for (size_t j = 0; j < phi.size(); ++j)
            next[j] = phi[j] - k * phi[phi.size() - 1 - j];
        next.back() = k;
        phi = next;
    }
    return phi;
}

struct Model {
    std::vector<double> phi, theta;
};

// Models to check the closed forms on: random ones, seasonal products, near-unit AR and MA.
std::vector<Model> testModels() {
    std::vector<Model> models{
        {{0.5}, {}},
        {{}, {-0.7, 0.2}},
        {{0.999}, {0.3}},
        {product({0.4}, seasonalFactor(0.8, 12)), product({-0.3}, seasonalFactor(0.6, 12))},
        {seasonalFactor(0.995, 12), {0.5}},
        {product({1.2, -0.4}, seasonalFactor(-0.5, 4)), seasonalFactor(0.9, 4)},
        {{}, product({0.99}, seasonalFactor(0.95, 12))},
    };
    // The seed is fixed so that a failure repeats. The standard leaves the distribution's
    // algorithm open, so another standard library may draw other models.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> partial(-0.95, 0.95), coefficient(-0.9, 0.9);
    for (int m = 0; m < 12; ++m) {
        // AR orders run from 0 to 5 and MA orders from 0 to 6; m = 0 gives white noise. Only the
        // AR side goes through partials, since stationarity does not depend on theta.
        std::vector<double> kappa(static_cast<size_t>(m % 6)), theta(static_cast<size_t>((m * 5) % 7));
        for (double& k : kappa)
            k = partial(rng);
        for (double& t : theta)
            t = coefficient(rng);
        models.push_back({fromPartials(kappa), theta});
    }
    return models;
}

// sum_k T^k R R' T'^k by doubling, for reference.
std::vector<double> doublingCovariance(const Model& m) {
    // A starts as the transition matrix T, with phi in the first column and ones above the
    // diagonal, and R is (1, -theta). The state needs q + 1 entries to hold R even when p is
    // smaller. Matrices are stored by rows.
    const size_t p = m.phi.size(), q = m.theta.size(), r = std::max(p, q + 1);
    std::vector<double> A(r * r, 0.0), P(r * r), R(r, 0.0);
    R[0] = 1;
    for (size_t j = 0; j < q; ++j)
        R[j + 1] = -m.theta[j];
    for (size_t i = 0; i < r; ++i) {
        A[i * r] = i < p ? m.phi[i] : 0.0;
        if (i + 1 < r) A[i * r + i + 1] = 1;
        for (size_t j = 0; j < r; ++j)
            P[i * r + j] = R[i] * R[j];
    }
    auto times = [r](const std::vector<double>& a, const std::vector<double>& b, bool transposeB) {
        std::vector<double> out(r * r, 0.0);
        for (size_t i = 0; i < r; ++i)
            for (size_t j = 0; j < r; ++j)
                for (size_t k = 0; k < r; ++k)
                    out[i * r + j] += a[i * r + k] * (transposeB ? b[j * r + k] : b[k * r + j]);
        return out;
    };
    // Before step i, P holds the first 2^i terms of the sum and A is T^(2^i), so A P A' supplies
    // the next 2^i terms. P must therefore be updated before A is squared. Forty steps cover 2^40
    // terms, enough even for a root as near the circle as 0.999.
    for (int iteration = 0; iteration < 40; ++iteration) {
        const std::vector<double> next = times(times(A, P, false), A, true);
        for (size_t k = 0; k < P.size(); ++k)
            P[k] += next[k];
        A = times(A, A, false);
    }
    return P;
}

TEST(ExactLikelihood, StationaryCovarianceMatchesDoublingAndClosedForms) {
    for (const Model& m : testModels()) {
        const auto P = stationaryStateCovariance(m.phi, m.theta);
        ASSERT_TRUE(P) << m.phi.size() << " " << m.theta.size();
        const std::vector<double> reference = doublingCovariance(m);
        ASSERT_EQ(P->size(), reference.size());
        // The tolerance is relative to the largest entry because near-unit roots inflate the
        // covariance. For phi = 0.999, theta = 0.3 the first entry is 1 + 0.699^2 / (1 - 0.999^2),
        // about 245.
        double scale = 0;
        for (double v : reference)
            scale = std::max(scale, std::abs(v));
        for (size_t k = 0; k < reference.size(); ++k)
            EXPECT_NEAR((*P)[k], reference[k], 1e-10 * scale) << m.phi.size() << " " << m.theta.size() << " " << k;
    }
    // AR(1): 1 / (1 - phi^2). MA(1) y_t = e_t + psi e_(t-1): [[1 + psi^2, psi], [psi, psi^2]].
    const auto ar = stationaryStateCovariance(std::vector<double>{0.9}, {});
    ASSERT_TRUE(ar && ar->size() == 1);
    EXPECT_NEAR(ar->front(), 1 / (1 - 0.81), 1e-12);
    const auto ma = stationaryStateCovariance({}, std::vector<double>{-0.4});
    ASSERT_TRUE(ma && ma->size() == 4);
    EXPECT_NEAR((*ma)[0], 1.16, 1e-14);
    EXPECT_NEAR((*ma)[1], 0.4, 1e-14);
    EXPECT_NEAR((*ma)[2], 0.4, 1e-14);
    EXPECT_NEAR((*ma)[3], 0.16, 1e-14);
    // A root on or outside the unit circle has no stationary covariance.
    for (const std::vector<double>& phi : {std::vector<double>{1.0}, std::vector<double>{0.5, 0.6},
                                           seasonalFactor(1.0, 12), product({0.3}, seasonalFactor(-1.01, 4))})
        EXPECT_FALSE(stationaryStateCovariance(phi, std::vector<double>{0.2})) << phi.size();
}

// The deviance against the Gaussian likelihood written out: the Cholesky factor of the
// Toeplitz covariance of w, with autocovariances from a long MA(infinity) sum.
TEST(ExactLikelihood, DevianceEqualsTheCholeskyLikelihood) {
    const int n = static_cast<int>(kLh.size());
    const double mean = 2.4;
    for (const Model& m : testModels()) {
        if (!m.phi.empty() && std::abs(m.phi[0]) > 0.99) continue; // the MA(infinity) sum converges too slowly
        // At lag 12, 20000 terms hold only 1666 seasonal steps, and 0.995^1666 is about 2.4e-4.
        // The cut-off tail would be near 6e-8 of the variance, against a tolerance of 1e-9 below.
        if (m.phi.size() == 12 && m.phi.back() > 0.99) continue;
        const int terms = 20000;
        std::vector<double> psi(static_cast<size_t>(terms), 0.0);
        for (int j = 0; j < terms; ++j) {
            // The weights follow psi_0 = 1, psi_j = -theta_j + sum phi_i psi_(j-i), with theta_j
            // zero beyond its order. For phi = 0.5, theta = 0.3 they run 1, 0.2, 0.1.
            double s = j == 0 ? 1.0 : (j <= static_cast<int>(m.theta.size()) ? -m.theta[static_cast<size_t>(j - 1)] : 0.0);
            for (int i = 1; i <= std::min<int>(j, static_cast<int>(m.phi.size())); ++i)
                s += m.phi[static_cast<size_t>(i - 1)] * psi[static_cast<size_t>(j - i)];
            psi[static_cast<size_t>(j)] = s;
        }
        std::vector<double> gamma(static_cast<size_t>(n), 0.0);
        for (int h = 0; h < n; ++h)
            for (int j = 0; j + h < terms; ++j)
                gamma[static_cast<size_t>(h)] += psi[static_cast<size_t>(j)] * psi[static_cast<size_t>(j + h)];
        // Only the lower triangle is filled, column by column, as each entry needs the columns to
        // its left. Each pivot d is the square of a diagonal entry of L, so the sum of ln d is the
        // log determinant.
        std::vector<double> L(static_cast<size_t>(n * n), 0.0);
        auto at = [&](int i, int j) -> double& { return L[static_cast<size_t>(i * n + j)]; };
        double logDet = 0;
        for (int j = 0; j < n; ++j) {
            double d = gamma[0];
            for (int k = 0; k < j; ++k)
                d -= at(j, k) * at(j, k);
            ASSERT_GT(d, 0);
            at(j, j) = std::sqrt(d);
            logDet += std::log(d);
            for (int i = j + 1; i < n; ++i) {
                double s = gamma[static_cast<size_t>(i - j)];
                for (int k = 0; k < j; ++k)
                    s -= at(i, k) * at(j, k);
                at(i, j) = s / at(j, j);
            }
        }
        // Forward substitution solves L z = w - mean, which makes the sum of z^2 the quadratic
        // form in the inverse covariance without inverting it.
        std::vector<double> z(static_cast<size_t>(n));
        double S = 0;
        for (int i = 0; i < n; ++i) {
            double s = kLh[static_cast<size_t>(i)] - mean;
            for (int k = 0; k < i; ++k)
                s -= at(i, k) * z[static_cast<size_t>(k)];
            z[static_cast<size_t>(i)] = s / at(i, i);
            S += z[static_cast<size_t>(i)] * z[static_cast<size_t>(i)];
        }
        const double expected = S * std::exp(logDet / n);
        std::vector<double> scaled;
        const double deviance = exactDeviance(kLh, mean, m.phi, m.theta, &scaled);
        EXPECT_NEAR(deviance, expected, 1e-9 * expected) << m.phi.size() << " " << m.theta.size();
        // The scaled residuals already carry the determinant factor, so their squares add up to
        // the deviance and not to S.
        double sum = 0;
        for (double v : scaled)
            sum += v * v;
        EXPECT_NEAR(sum, deviance, 1e-12 * deviance);
    }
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
        // The published intercept of arima() is the series mean, not the constant of the
        // recursion, which for the first case would be 2.4133 * (1 - 0.5739), about 1.028.
        EXPECT_NEAR(fit->beta[0], c.mean, 1e-3) << c.p << c.q;
        for (int j = 0; j < c.p; ++j)
            EXPECT_NEAR(fit->model.phi[j], c.ar[j], 1e-3) << c.p << c.q;
        for (int j = 0; j < c.q; ++j)
            EXPECT_NEAR(-fit->model.theta[j], c.ma[j], 1e-3) << c.p << c.q;
        // The published log-likelihoods have two decimals, so the tolerance is half a unit of the
        // last one.
        EXPECT_NEAR(logLikelihood(fit->deviance, 48), c.logLik, 5e-3) << c.p << c.q;
    }
}

} // namespace
} // namespace veltrana

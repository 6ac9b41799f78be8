/*
 * Checks how a model's AR and MA coefficients are judged by the roots of z^k - c_1 z^(k-1) - ... -
 * c_k, from the roots themselves to the verdicts and the warning text. Two helpers build
 * coefficient vectors from chosen roots or factors, so most expected values follow from the
 * construction and not from the code under test. The randomized comparison is different: it takes
 * largestRootModulus as its reference, and so leans on the tests that pin that function to known
 * moduli. In each coefficient vector, element 0 belongs to lag 1.
 */
#include "numerics/ModelHealth.h"
#include "session/ArimaTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace veltrana {
namespace {

// The coefficients c of z^k - c_1 z^(k-1) - ... - c_k = prod (z - r).
std::vector<double> fromRoots(const std::vector<std::complex<double>>& roots) {
    // Highest power first, starting from the constant 1. Roots 1 and 0.5 give {1}, then {1, -1},
    // then {1, -1.5, 0.5}, which returns c = {1.5, -0.5}.
    std::vector<std::complex<double>> poly{1.0};
    for (const auto& r : roots) {
        std::vector<std::complex<double>> next(poly.size() + 1, 0.0);
        for (size_t i = 0; i < poly.size(); ++i) {
            // Multiplying by z leaves the index alone because the highest power comes first; the
            // -r term lands one place later. Both read the old poly[i], hence the separate next.
            next[i] += poly[i];
            next[i + 1] -= r * poly[i];
        }
        poly = next;
    }
    std::vector<double> c;
    // Skips the leading 1 and flips the signs to match the form above. Only the real part is kept,
    // so non-real roots must come in conjugate pairs for c to have exactly the given roots.
    for (size_t i = 1; i < poly.size(); ++i)
        c.push_back(-poly[i].real());
    return c;
}

// Sorting makes the comparison independent of the order in which roots are found; angles are not
// compared.
std::vector<double> sortedModuli(const std::vector<std::complex<double>>& roots) {
    std::vector<double> m;
    for (const auto& z : roots)
        m.push_back(std::abs(z));
    std::sort(m.begin(), m.end());
    return m;
}

TEST(ModelHealth, LargestModulusOfKnownPolynomials) {
    struct Case {
        const char* what;
        std::vector<double> c;
        double largest;
    };
    // For the complex pair, z^2 - 1.2z + 0.72 has root product 0.72, the squared modulus, and
    // sqrt(0.72) = 0.8485.... A negative root counts by its size, so -46.5 gives 46.5.
    const std::vector<Case> cases = {
        {"no coefficients", {}, 0.0},
        {"AR(1) 0.5", {0.5}, 0.5},
        {"random walk", {1.0}, 1.0},
        {"explosive AR(1) as on the yearly sunspots", {-46.5}, 46.5},
        {"MA(1) theta 1.41", {1.41}, 1.41},
        {"(1 - B)(1 - 0.5B): one unit root", {1.5, -0.5}, 1.0},
        {"z^2 - 0.81: roots +-0.9", {0.0, 0.81}, 0.9},
        {"complex pair 0.6 +- 0.6i", {1.2, -0.72}, 0.848528137423857},
        {"trailing zero lag: roots 0.5 and 0", {0.5, 0.0}, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(largestRootModulus(c.c), c.largest, 1e-12) << c.what;
}

TEST(ModelHealth, EveryRootOfAHigherOrderPolynomialIsFound) {
    const std::vector<std::complex<double>> roots = {{1.1, 0},
                                                     {0.3, 0},
                                                     {-0.7, 0},
                                                     std::polar(0.9, 0.8),
                                                     std::polar(0.9, -0.8),
                                                     std::polar(0.95, 2.5),
                                                     std::polar(0.95, -2.5),
                                                     {0.0, 0.2},
                                                     {0.0, -0.2}};
    const std::vector<double> c = fromRoots(roots);
    const std::vector<double> expected = sortedModuli(roots);
    const std::vector<double> found = sortedModuli(reciprocalRoots(c));
    // Must stop the test on a mismatch, since the loop indexes both vectors by found's size.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], 1e-9) << i;
}

// (1 - a B)(1 - b B^s) as the coefficients c of 1 - c_1 B - ... (the expanded seasonal form).
std::vector<double> seasonalProduct(const std::vector<double>& regular, double seasonal, int s) {
    // With {0.9}, 0.8 and s = 12 there are 13 coefficients: c[0] = 0.9, c[11] = 0.8, c[12] =
    // -0.72, the rest 0.
    std::vector<double> c(regular.size() + static_cast<size_t>(s), 0.0);
    for (size_t i = 0; i < regular.size(); ++i)
        c[i] += regular[i];
    // Added, not assigned: a regular part of s or more lags already has a value at lag s.
    c[static_cast<size_t>(s) - 1] += seasonal;
    // The product contains +ab B^(s+1), and c holds negated coefficients, hence the minus.
    for (size_t i = 0; i < regular.size(); ++i)
        c[i + static_cast<size_t>(s)] -= regular[i] * seasonal;
    return c;
}

// -1, 0 or 1 for below, equal or above, with no tolerance.
int signOf(double v, double limit) {
    return (v > limit) - (v < limit);
}

TEST(ModelHealth, ComparisonWithALimitMatchesTheKnownModulus) {
    struct Case {
        const char* what;
        std::vector<double> c;
        double limit;
        int expected;
    };
    const double near = 0.99;
    // A factor 1 - b B^s has s roots of modulus b^(1/s). With b = 0.8 and s = 12 these outweigh
    // the regular root 0.9, so limits 0.98 and 0.982 bracket the deciding modulus closely.
    const std::vector<Case> cases = {
        {"no coefficients", {}, 1.0, -1},
        {"one coefficient on the limit", {-1.0}, 1.0, 0},
        {"one coefficient above", {1.0000000001}, 1.0, 1},
        {"trailing zeros", {0.5, 0.0, 0.0}, 0.5, 0},
        // 0.8^(1/12) = 0.98157...
        {"seasonal MA inside", seasonalProduct({0.9}, 0.8, 12), 1.0, -1},
        {"seasonal MA above a lower limit", seasonalProduct({0.9}, 0.8, 12), 0.98, 1},
        {"seasonal MA below a higher limit", seasonalProduct({0.9}, 0.8, 12), 0.982, -1},
        {"simple root 1e-7 inside", fromRoots({{1 - 1e-7, 0}, {0.3, 0.4}, {0.3, -0.4}}), 1.0, -1},
        {"simple root 1e-7 outside", fromRoots({{-1 - 1e-7, 0}, {0.3, 0.4}, {0.3, -0.4}}), 1.0, 1},
        {"two real roots, one 1e-9 outside", fromRoots({{0.5, 0}, {-1 - 1e-9, 0}}), 1.0, 1},
        {"complex pair 1e-11 inside", fromRoots({std::polar(1 - 1e-11, 1.0), std::polar(1 - 1e-11, -1.0)}), 1.0, -1},
        {"complex pair 1e-5 outside", fromRoots({std::polar(near * (1 + 1e-5), 2.0), std::polar(near * (1 + 1e-5), -2.0)}),
         near, 1},
        {"far outside", {0.0, 0.0, 0.0, 16.0}, 1.0, 1}, // roots of modulus 2
        // Past the step-down's size: 0.5^(1/70) = 0.99014...
        {"a long seasonal factor", seasonalProduct({0.2}, 0.5, 70), 0.9902, -1},
        {"a long seasonal factor", seasonalProduct({0.2}, 0.5, 70), 0.99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareLargestRootModulus(c.c, c.limit), c.expected) << c.what;
}

// The comparison settles most cases without the roots; it must give their answer always,
// also on the circle, at double roots, and for the long polynomials of a seasonal fit.
TEST(ModelHealth, ComparisonWithALimitAgreesWithTheRoots) {
    // The fixed seed repeats the same cases on every run with a given standard library, so the
    // case number in a failure message can be reproduced.
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto nearOne = [&] { // 1 +- 10^-e, e from 1 to 13, or 1 itself
        const double e = 1 + 12 * unit(rng);
        return unit(rng) < 0.1 ? 1.0 : 1 + (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -e);
    };
    for (int i = 0; i < 300; ++i) {
        std::vector<std::complex<double>> roots;
        const int k = 1 + static_cast<int>(unit(rng) * 6);
        for (int j = 0; j < k; ++j) {
            // About two in five moduli crowd the unit circle, where the sign is hardest to settle;
            // the others spread over 0 to 1.2.
            const double modulus = unit(rng) < 0.4 ? nearOne() : 1.2 * unit(rng);
            if (unit(rng) < 0.5) {
                roots.emplace_back(unit(rng) < 0.5 ? modulus : -modulus, 0);
            } else {
                const double angle = 3.14159 * unit(rng);
                roots.push_back(std::polar(modulus, angle));
                roots.push_back(std::polar(modulus, -angle));
            }
            if (unit(rng) < 0.15) roots.push_back(roots.back()); // a double root
        }
        std::vector<double> c = fromRoots(roots);
        // Every third case gains 12 degrees. The seasonal roots have modulus b^(1/12), closer to 1
        // than b itself.
        if (i % 3 == 1) c = seasonalProduct(c, unit(rng) < 0.5 ? nearOne() : unit(rng), 12);
        // Taken from the final coefficients, not from the chosen roots, because the seasonal
        // factor adds roots and rounding can shift the moduli.
        const double largest = largestRootModulus(c);
        for (double limit : {1.0, 1.0 / 1.01}) {
            EXPECT_EQ(compareLargestRootModulus(c, limit), signOf(largest, limit))
                << "case " << i << " degree " << c.size() << " limit " << limit;
        }
    }
}

TEST(ModelHealth, StationaryAndInvertibleVerdicts) {
    struct Case {
        std::vector<double> phi, theta;
        bool stationary, invertible;
    };
    // Both limits are strict: a modulus of exactly 1 fails. An empty side has largest modulus 0
    // and passes.
    const std::vector<Case> cases = {
        {{0.6}, {0.3}, true, true},
        {{1.0}, {}, false, true},                             // unit root
        {{1.5, -0.5}, {}, false, true},                       // unit root among two
        {{-46.5}, {0.2}, false, true},                        // explosive
        {{0.5}, {1.41}, true, false},                         // MA outside
        {{}, {-1.0}, true, false},                            // MA on the circle
        {{0.9999}, {0.9999}, true, true},                     // near, inside
        {fromRoots({{0.5, 0}, {-1.05, 0}}), {}, false, true}, // one explosive root of two
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const ModelHealth h = modelHealth(cases[i].phi, cases[i].theta);
        EXPECT_EQ(h.stationary(), cases[i].stationary) << i;
        EXPECT_EQ(h.invertible(), cases[i].invertible) << i;
        EXPECT_EQ(h.healthy(), cases[i].stationary && cases[i].invertible) << i;
    }
}

TEST(ModelHealth, TheWarningNamesThePartAndItsModulus) {
    struct Case {
        ModelHealth health;
        const char* english;
    };
    // The AR modulus comes first in each pair. Three significant digits are the rule, so 1.0436892
    // reads 1.04, but 1.0024567 would read 1 and gets a fourth digit, 1.002. An exact 1 stays "1",
    // and a healthy model gives an empty text.
    const std::vector<Case> cases = {
        {{0.5, 0.3}, ""},
        {{0.5, 1.41}, "the MA part is not invertible (root modulus 1.41): forecasts will diverge"},
        {{46.5, 0.2}, "the AR part is not stationary (root modulus 46.5): forecasts will diverge"},
        {{1.0, 0.0}, "the AR part is not stationary (root modulus 1): forecasts will diverge"},
        // Just outside: three digits would say 1.
        {{1.0024567, 1.0436892},
         "the AR part is not stationary (root modulus 1.002): forecasts will diverge; "
         "the MA part is not invertible (root modulus 1.04): forecasts will diverge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arimaTexts::healthWarning(c.health, Language::English), c.english);
    // The modulus keeps its decimal point in Russian too, and the healthy AR part adds no clause.
    EXPECT_EQ(arimaTexts::healthWarning({0.5, 1.41}, Language::Russian),
              "часть СС не обратима (модуль корня 1.41): прогноз будет расходиться");
}

} // namespace
} // namespace veltrana

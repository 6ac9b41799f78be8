#include "numerics/ModelHealth.h"
#include "session/ArimaTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

namespace veltrana {
namespace {

// The coefficients c of z^k - c_1 z^(k-1) - ... - c_k = prod (z - r).
std::vector<double> fromRoots(const std::vector<std::complex<double>>& roots) {
    std::vector<std::complex<double>> poly{1.0};
    for (const auto& r : roots) {
        std::vector<std::complex<double>> next(poly.size() + 1, 0.0);
        for (size_t i = 0; i < poly.size(); ++i) {
            next[i] += poly[i];
            next[i + 1] -= r * poly[i];
        }
        poly = next;
    }
    std::vector<double> c;
    for (size_t i = 1; i < poly.size(); ++i)
        c.push_back(-poly[i].real());
    return c;
}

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
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], 1e-9) << i;
}

TEST(ModelHealth, StationaryAndInvertibleVerdicts) {
    struct Case {
        std::vector<double> phi, theta;
        bool stationary, invertible;
    };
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
    EXPECT_EQ(arimaTexts::healthWarning({0.5, 1.41}, Language::Russian),
              "часть СС не обратима (модуль корня 1.41): прогноз будет расходиться");
}

} // namespace
} // namespace veltrana

// Residual autocorrelations and the Ljung-Box test against hand computations and the
// printed chi-square tables.
#include "numerics/PointForecast.h"
#include "numerics/ResidualChecks.h"
#include "session/ResidualCheckTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrana {
namespace {

TEST(ResidualChecksTest, LjungBoxOnAFixedResidualVector) {
    // Worked by hand: mean 0, sum of squares 14; lag sums -7 and -2, so r_1 = -1/2,
    // r_2 = -1/7; m = 10 gives k = 2 lags and Q = 10 * 12 * (1/4 / 9 + 1/49 / 8)
    // = 12840 / 3528.
    const std::vector<double> e{1, -1, 2, 0, -2, 1, 0, -1, 1, -1};
    const double q = 12840.0 / 3528.0;
    ResidualChecks c = residualChecks(e, 0, 0);
    EXPECT_EQ(c.count, 10);
    EXPECT_EQ(c.lags, 2);
    ASSERT_EQ(c.acf.size(), 2u);
    EXPECT_NEAR(c.acf[0], -0.5, 1e-15);
    EXPECT_NEAR(c.acf[1], -1.0 / 7, 1e-15);
    EXPECT_NEAR(c.acfBound, 1.96 / std::sqrt(10.0), 1e-15);
    EXPECT_NEAR(c.q, q, 1e-12);
    EXPECT_EQ(c.df, 2);
    // Two degrees of freedom: the tail is e^(-Q/2).
    ASSERT_TRUE(c.pValue);
    EXPECT_NEAR(*c.pValue, std::exp(-q / 2), 1e-12);
    EXPECT_TRUE(c.whiteNoise());

    // One AR parameter leaves one degree of freedom: erfc(sqrt(Q/2)).
    c = residualChecks(e, 1, 0);
    EXPECT_EQ(c.df, 1);
    EXPECT_NEAR(*c.pValue, std::erfc(std::sqrt(q / 2)), 1e-12);
    // No degree of freedom left: no p-value.
    c = residualChecks(e, 1, 1);
    EXPECT_EQ(c.df, 0);
    EXPECT_FALSE(c.pValue);
    EXPECT_FALSE(c.whiteNoise());

    // The residuals' mean is taken out: shifting them changes nothing.
    std::vector<double> shifted = e;
    for (double& v : shifted)
        v += 5;
    EXPECT_NEAR(residualChecks(shifted, 0, 0).q, q, 1e-12);
    // k is capped at 24 lags.
    EXPECT_EQ(residualChecks(std::vector<double>(500, 1.0), 0, 0).lags, 24);
    EXPECT_FALSE(residualChecks(std::vector<double>(500, 1.0), 0, 0).pValue); // no variance
}

TEST(ResidualChecksTest, ReportKeysInOrder) {
    const std::vector<double> e{1, -1, 2, 0, -2, 1, 0, -1, 1, -1};
    const auto keys = residualCheckKeys(residualChecks(e, 0, 0));
    const char* names[] = {"ljung_box_lag", "ljung_box_q", "ljung_box_df", "ljung_box_p",
                           "acf_bound",     "acf1",        "acf2"};
    const double values[] = {
        2, 12840.0 / 3528.0, 2, std::exp(-12840.0 / 3528.0 / 2), 1.96 / std::sqrt(10.0), -0.5, -1.0 / 7};
    ASSERT_EQ(keys.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(keys[i].first, names[i]);
        ASSERT_TRUE(keys[i].second) << names[i];
        EXPECT_NEAR(*keys[i].second, values[i], 1e-12) << names[i];
    }
    EXPECT_FALSE(residualCheckKeys(residualChecks(e, 1, 1))[3].second); // no p-value
}

TEST(ResidualChecksTest, TheSentenceInBothLanguages) {
    const std::vector<double> e{1, -1, 2, 0, -2, 1, 0, -1, 1, -1};
    EXPECT_EQ(whiteNoiseSentence(residualChecks(e, 0, 0), Language::English),
              "The residuals look like white noise at 5% (Ljung-Box Q = 3.63946, 2 df, p = 0.16207)");
    EXPECT_EQ(whiteNoiseSentence(residualChecks(e, 0, 0), Language::Russian),
              "Остатки похожи на белый шум на уровне 5% (Льюнг-Бокс Q = 3.63946, ст. св. 2, p = 0.16207)");
    EXPECT_EQ(whiteNoiseSentence(residualChecks(e, 1, 1), Language::English),
              "Too few residual lags for the Ljung-Box test (2 lags, 2 parameters)");
    EXPECT_EQ(whiteNoiseSentence(residualChecks(std::vector<double>(50, 3.0), 0, 0), Language::English),
              "The residuals do not vary: no Ljung-Box test");
    // Alternating residuals are as far from white noise as can be: r_k = (-1)^k nearly.
    std::vector<double> alternating;
    for (int t = 0; t < 100; ++t)
        alternating.push_back(t % 2 ? 1.0 : -1.0);
    const ResidualChecks c = residualChecks(alternating, 1, 0);
    EXPECT_FALSE(c.whiteNoise());
    EXPECT_EQ(
        whiteNoiseSentence(c, Language::English).rfind("The residuals do not look like white noise at 5%", 0),
        0u);
}

// The critical values of the published tables (Abramowitz and Stegun 26.2, 26.4): the
// chi-square tail at them is the level, and the normal quantile of a two-sided level is
// its critical value.
TEST(Distributions, MatchThePublishedTables) {
    struct Chi {
        double x;
        int df;
        double tail;
    };
    for (const Chi& c : {Chi{3.841459, 1, 0.05}, Chi{6.634897, 1, 0.01}, Chi{18.307038, 10, 0.05},
                         Chi{23.209251, 10, 0.01}, Chi{36.415029, 24, 0.05}, Chi{42.979820, 24, 0.01}})
        EXPECT_NEAR(chiSquareUpperTail(c.x, c.df), c.tail, 1e-7) << c.x << " df " << c.df;
    struct Z {
        double level, z;
    };
    for (const Z& z : {Z{50, 0.6744898}, Z{80, 1.2815516}, Z{90, 1.6448536}, Z{95, 1.9599640}, Z{99, 2.5758293}})
        EXPECT_NEAR(normalBoundFactor(z.level), z.z, 1e-7) << z.level;
}

} // namespace
} // namespace veltrana

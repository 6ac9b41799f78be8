// Residual autocorrelations and the Ljung-Box test against hand computations and the
// printed chi-square tables.
#include "model/ResidualChecks.h"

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
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // Q = 12840 / 3528 = 3.63946; p = e^(-Q/2) = 0.16207 (six digits).
    EXPECT_EQ(residualCheckKeys(residualChecks(e, 0, 0)), (Keys{{"ljung_box_lag", "2"},
                                                                {"ljung_box_q", "3.63946"},
                                                                {"ljung_box_df", "2"},
                                                                {"ljung_box_p", "0.16207"},
                                                                {"acf_bound", "0.619806"},
                                                                {"acf1", "-0.5"},
                                                                {"acf2", "-0.142857"}}));
    EXPECT_EQ(residualCheckKeys(residualChecks(e, 1, 1))[3],
              (std::pair<std::string, std::string>{"ljung_box_p", ""}));
}

TEST(ResidualChecksTest, ChiSquareTailAtPublishedQuantiles) {
    // Upper 5% and 1% points of chi-square from the printed tables.
    struct Case {
        double x;
        int df;
        double tail;
    };
    const Case cases[] = {{3.841, 1, 0.05}, {5.991, 2, 0.05},   {18.307, 10, 0.05}, {36.415, 24, 0.05},
                          {6.635, 1, 0.01}, {42.980, 24, 0.01}, {0.0, 3, 1.0},      {9.342, 10, 0.5}};
    for (const Case& c : cases)
        EXPECT_NEAR(chiSquareUpperTail(c.x, c.df), c.tail, 2e-4) << c.x << " on " << c.df;
}

} // namespace
} // namespace veltrana

#include "numerics/UnitRoot.h"
#include "support/SimulatedSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// Statistics worked by hand from the definition: mean, partial sums, Bartlett weights.
TEST(Kpss, StatisticMatchesHandComputation) {
    struct Case {
        std::vector<double> y;
        int lags;
        double expected;
    };
    const std::vector<Case> cases = {
        // e = -1.5 -0.5 0.5 1.5, S = -1.5 -2 -1.5 0: eta = 8.5/16, s^2(0) = 5/4
        {{1, 2, 3, 4}, 0, 0.425},
        // gamma_1 sum = 1.25, weight 1/2: s^2(1) = (5 + 1.25)/4
        {{1, 2, 3, 4}, 1, 0.34},
        // e = 0.2 -1.8 1.2 -1.8 2.2, sum S^2 = 7.6, sum e^2 = 12.8
        {{3, 1, 4, 1, 5}, 0, 0.304 / 2.56},
        // lag-1 products -8.64
        {{3, 1, 4, 1, 5}, 1, 0.304 / 0.832},
        // lag-2 products 6.12, weights 2/3 and 1/3: s^2(2) = (12.8 - 11.52 + 4.08)/5
        {{3, 1, 4, 1, 5}, 2, 0.304 / 1.072},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kpssStatistic(c.y, c.lags), c.expected, 1e-12) << c.y.size() << " values, lag " << c.lags;
    // The statistic does not depend on the unit or the level.
    EXPECT_NEAR(kpssStatistic(std::vector<double>{3e6 + 7, 1e6 + 7, 4e6 + 7, 1e6 + 7, 5e6 + 7}, 1),
                0.304 / 0.832, 1e-9);
}

TEST(Kpss, LagRuleIsTheShortRule) {
    // trunc(3 sqrt(n) / 13)
    EXPECT_EQ(kpssLags(16), 0);
    EXPECT_EQ(kpssLags(19), 1);
    EXPECT_EQ(kpssLags(100), 2);
    EXPECT_EQ(kpssLags(500), 5);
}

// On white noise the share of statistics beyond the published 10% and 5% critical values
// is close to 10% and 5%; a random walk is rejected nearly always.
TEST(Kpss, RejectionRatesMatchThePublishedCriticalValues) {
    const int runs = 400, n = 300;
    int beyond10 = 0, beyond5 = 0, walkRejected = 0;
    for (int run = 0; run < runs; ++run) {
        test::Normal normal(1000 + static_cast<std::uint64_t>(run));
        std::vector<double> noise(n), walk(n);
        double level = 0;
        for (int t = 0; t < n; ++t) {
            noise[t] = normal();
            level += noise[t];
            walk[t] = level;
        }
        const double stat = kpssStatistic(noise, kpssLags(n));
        beyond10 += stat > kKpssCritical10;
        beyond5 += stat > kKpssCritical5;
        walkRejected += kpssStatistic(walk, kpssLags(n)) > kKpssCritical5;
    }
    EXPECT_NEAR(beyond10 / double(runs), 0.10, 0.035);
    EXPECT_NEAR(beyond5 / double(runs), 0.05, 0.025);
    EXPECT_GT(walkRejected / double(runs), 0.9);
}

TEST(Kpss, DifferencingOrderFollowsTheIntegration) {
    test::Normal normal(7);
    const int n = 300;
    std::vector<double> noise(n), walk(n), twice(n);
    double level = 0, slope = 0;
    for (int t = 0; t < n; ++t) {
        noise[t] = normal();
        slope += 0.3 * normal();
        level += noise[t];
        walk[t] = level;
        twice[t] = (t ? twice[t - 1] : 0) + slope;
    }
    EXPECT_EQ(chooseDifferencing(noise).d, 0);
    EXPECT_EQ(chooseDifferencing(walk).d, 1);
    EXPECT_EQ(chooseDifferencing(twice).d, 2);
    EXPECT_EQ(chooseDifferencing(twice, 1).d, 1);
    // A straight line differences to a constant: one difference, then nothing to test.
    std::vector<double> line(50);
    for (int t = 0; t < 50; ++t)
        line[t] = 2.0 * t;
    const DifferencingChoice lineChoice = chooseDifferencing(line);
    EXPECT_EQ(lineChoice.d, 1);
    EXPECT_EQ(lineChoice.statistics.size(), 1u);
    EXPECT_EQ(chooseDifferencing(std::vector<double>(20, 4.0)).d, 0);
}

// The test is judged at 5%: 1..4 (no lag) has the statistic 0.425 worked above, between the
// 10% and 5% critical values, and stays undifferenced; 1..5 has S = -2 -3 -3 -2 0,
// eta = 26/25, s^2(0) = 2, so 0.52, between 5% and 2.5%, and is differenced.
TEST(Kpss, JudgedAtTheFivePercentValue) {
    const struct {
        std::vector<double> y;
        double statistic;
        int d;
    } cases[] = {{{1, 2, 3, 4}, 0.425, 0}, {{1, 2, 3, 4, 5}, 0.52, 1}};
    for (const auto& c : cases) {
        const DifferencingChoice choice = chooseDifferencing(c.y);
        ASSERT_FALSE(choice.statistics.empty());
        EXPECT_NEAR(choice.statistics.front(), c.statistic, 1e-12) << c.y.size();
        EXPECT_EQ(choice.d, c.d) << c.y.size();
    }
}

// A straight line plus a fixed pattern that sums to zero: the centred moving average
// returns the line exactly, so the remainder is 0 and the strength 1. White noise has
// hardly any.
TEST(SeasonalStrength, ExactPatternIsFullyStrongNoiseIsNot) {
    for (int s : {4, 7, 12}) {
        std::vector<double> y;
        for (int t = 0; t < 6 * s; ++t)
            y.push_back(0.5 * t + 3.0 * std::sin(6.283185307179586 * t / s) + (t % s == 1 ? 2.0 : 0.0) -
                        2.0 / s);
        EXPECT_NEAR(seasonalStrength(y, s), 1.0, 1e-9) << s;
        const SeasonalDifferencingChoice c = chooseSeasonalDifferencing(y, s);
        EXPECT_EQ(c.D, 1) << s;
    }
    test::Normal normal(11);
    std::vector<double> noise(240);
    for (double& v : noise)
        v = normal();
    EXPECT_LT(seasonalStrength(noise, 12), 0.3);
    EXPECT_EQ(chooseSeasonalDifferencing(noise, 12).D, 0);
    // Too short to tell: fewer than two periods.
    EXPECT_EQ(seasonalStrength(std::span<const double>(noise).first(23), 12), 0);
    // A pattern whose amplitude grows with the level (quarterly sales, gas use) is
    // seasonal too; one fixed effect per season leaves the growth in the remainder.
    std::vector<double> growing;
    for (int t = 0; t < 80; ++t)
        growing.push_back(10 * std::pow(1.05, t) * (1 + 0.4 * std::sin(1.5707963267948966 * t)) + 0.5 * normal());
    EXPECT_GT(seasonalStrength(growing, 4), kSeasonalStrengthThreshold);
    EXPECT_EQ(chooseSeasonalDifferencing(growing, 4).D, 1);
}

} // namespace
} // namespace veltrana

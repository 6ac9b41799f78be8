#include "numerics/MethodChoice.h"
#include "numerics/Theta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// On a straight line the forecast rises by half the slope per step, and step 1 is the
// smoothed level (its weighted-sum form) plus the drift's start term.
TEST(Theta, ForecastOfALinearSeries) {
    std::vector<double> y;
    for (int t = 0; t < 30; ++t)
        y.push_back(5 + 2.0 * t);
    const ThetaOutcome out = fitTheta(y, 1);
    ASSERT_TRUE(out.ok()) << out.message;
    const ThetaFit& f = out.fit;
    EXPECT_NEAR(f.slope, 2.0, 1e-12);
    EXPECT_NEAR(f.intercept, 5.0, 1e-10);
    EXPECT_FALSE(f.seasonal);
    const double a = f.smoothing.parameters.alpha;
    const int n = 30;
    double level = std::pow(1 - a, n) * f.smoothing.parameters.level;
    for (int t = 1; t <= n; ++t)
        level += a * std::pow(1 - a, n - t) * y[static_cast<std::size_t>(t - 1)];
    const double levels[] = {95};
    const PointForecast fc = forecastTheta(f, 6, levels);
    EXPECT_NEAR(fc.mean[0], level + 1.0 * (1 - std::pow(1 - a, n)) / a, 1e-8);
    for (int h = 1; h < 6; ++h)
        EXPECT_NEAR(fc.mean[static_cast<std::size_t>(h)] - fc.mean[static_cast<std::size_t>(h - 1)], 1.0, 1e-9);
    // Bounds: sigma sqrt(1 + (h - 1) alpha^2) around the forecast.
    const double sd = std::sqrt(f.smoothing.sigma2);
    for (int h = 1; h <= 6; ++h)
        EXPECT_NEAR(fc.bands[0].upper[static_cast<std::size_t>(h - 1)] - fc.mean[static_cast<std::size_t>(h - 1)],
                    1.959963984540054 * sd * std::sqrt(1 + (h - 1) * a * a), 1e-9);
}

TEST(Theta, SeasonTestAndMultiplicativeIndices) {
    // Quarterly with a strong pattern: the test passes and the indices come back.
    const double pattern[] = {0.8, 1.2, 1.1, 0.9};
    std::vector<double> y;
    for (int t = 0; t < 24; ++t)
        y.push_back(100 * pattern[t % 4]);
    EXPECT_TRUE(thetaSeasonTest(y, 4));
    const std::vector<double> idx = multiplicativeSeasonIndices(y, 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(idx[static_cast<std::size_t>(j)], pattern[j], 1e-12);
    const ThetaOutcome out = fitTheta(y, 4);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out.fit.seasonal);
    const PointForecast fc = forecastTheta(out.fit, 4, {});
    for (int h = 0; h < 4; ++h)
        EXPECT_NEAR(fc.mean[static_cast<std::size_t>(h)], 100 * pattern[(24 + h) % 4], 1e-3);

    // |r_4| against 1.645 sqrt((1 + 2 (r_1^2 + r_2^2 + r_3^2)) / n), written out.
    const std::vector<double> flat{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    double mean = 0;
    for (double v : flat)
        mean += v / 16;
    auto r = [&](int k) {
        double c = 0, c0 = 0;
        for (int t = 0; t < 16; ++t) {
            c0 += (flat[static_cast<std::size_t>(t)] - mean) * (flat[static_cast<std::size_t>(t)] - mean);
            if (t + k < 16) c += (flat[static_cast<std::size_t>(t)] - mean) * (flat[static_cast<std::size_t>(t + k)] - mean);
        }
        return c / c0;
    };
    const bool expected =
        std::fabs(r(4)) > 1.6448536269514722 * std::sqrt((1 + 2 * (r(1) * r(1) + r(2) * r(2) + r(3) * r(3))) / 16);
    EXPECT_EQ(thetaSeasonTest(flat, 4), expected);
    EXPECT_FALSE(thetaSeasonTest(flat, 1));
    EXPECT_FALSE(thetaSeasonTest(std::vector<double>(flat.begin(), flat.begin() + 7), 4)); // under two seasons
}

TEST(Theta, TooFewValues) {
    const std::vector<double> y{1, 2, 3};
    EXPECT_EQ(fitTheta(y).termination, ThetaTermination::TooFewValues);
}

// The test is made at 90%: here |r_4| is 1.82 times its standard error, beyond 1.645
// and short of 1.96, so the season counts.
TEST(Theta, SeasonBetweenTheNinetyAndNinetyFivePercentLimits) {
    const std::vector<double> y{3, 5, 9, 3, 3, 7, 1, 8, 9, 8, 9, 1, 7, 2, 5, 7};
    double mean = 0;
    for (double v : y)
        mean += v / 16;
    auto r = [&](int k) {
        double c = 0, c0 = 0;
        for (int t = 0; t < 16; ++t) {
            c0 += (y[static_cast<std::size_t>(t)] - mean) * (y[static_cast<std::size_t>(t)] - mean);
            if (t + k < 16) c += (y[static_cast<std::size_t>(t)] - mean) * (y[static_cast<std::size_t>(t + k)] - mean);
        }
        return c / c0;
    };
    const double z = std::fabs(r(4)) / std::sqrt((1 + 2 * (r(1) * r(1) + r(2) * r(2) + r(3) * r(3))) / 16);
    ASSERT_GT(z, 1.6448536269514722);
    ASSERT_LT(z, 1.959963984540054);
    EXPECT_TRUE(thetaSeasonTest(y, 4));
}

// The indices are ratios to the centred moving average scaled to average exactly 1,
// also when the pattern rides on a trend and noise.
TEST(Theta, SeasonIndicesAverageOne) {
    std::vector<double> y;
    const double pattern[] = {0.9, 1.3, 1.2, 1.0};
    for (int t = 0; t < 20; ++t)
        y.push_back((50 + 3.0 * t) * pattern[t % 4] + (t % 3) - 1);
    const std::vector<double> idx = multiplicativeSeasonIndices(y, 4);
    double sum = 0;
    for (double v : idx)
        sum += v;
    EXPECT_NEAR(sum, 4.0, 1e-12);
}

// A noisy line of 12 values: alpha stays well below 1, so the drift's start term
// (1 - (1 - alpha)^n) / alpha differs from 1 / alpha and from the same with n - 1.
TEST(Theta, DriftStartTermOnAShortNoisySeries) {
    const std::vector<double> y{10, 14, 11, 17, 15, 19, 16, 23, 20, 24, 22, 27};
    const ThetaOutcome out = fitTheta(y, 1);
    ASSERT_TRUE(out.ok()) << out.message;
    const ThetaFit& f = out.fit;
    const double a = f.smoothing.parameters.alpha;
    const int n = 12;
    ASSERT_LT(a, 0.8);
    double level = std::pow(1 - a, n) * f.smoothing.parameters.level;
    for (int t = 1; t <= n; ++t)
        level += a * std::pow(1 - a, n - t) * y[static_cast<std::size_t>(t - 1)];
    const PointForecast fc = forecastTheta(f, 2, {});
    EXPECT_NEAR(fc.mean[0], level + f.slope / 2 * (1 - std::pow(1 - a, n)) / a, 1e-8);
    EXPECT_NEAR(fc.mean[1] - fc.mean[0], f.slope / 2, 1e-9);
}

// ARIMA(0,1,1): the forecast is flat at y_n - theta a_n; psi_j = 1 - theta for j >= 1.
TEST(ArimaPolynomialForecast, RandomWalkWithMovingAverage) {
    const std::vector<double> y{10, 12, 11, 13, 14, 13, 15};
    ArimaPolynomials m;
    m.d = 1;
    m.theta = {0.4};
    m.sigma2 = 2;
    double a = 0;
    for (std::size_t t = 1; t < y.size(); ++t)
        a = (y[t] - y[t - 1]) + 0.4 * a;
    const double levels[] = {95};
    const PointForecast f = forecastArimaPolynomials(y, m, 4, levels);
    for (int h = 1; h <= 4; ++h) {
        EXPECT_NEAR(f.mean[static_cast<std::size_t>(h - 1)], 15 - 0.4 * a, 1e-12);
        const double var = 2 * (1 + (h - 1) * 0.6 * 0.6);
        EXPECT_NEAR(f.bands[0].upper[static_cast<std::size_t>(h - 1)] - f.mean[static_cast<std::size_t>(h - 1)],
                    1.959963984540054 * std::sqrt(var), 1e-9);
    }
    // A seasonal difference with a mean: the last season repeated plus the mean.
    ArimaPolynomials s;
    s.D = 1;
    s.period = 3;
    s.mean = 0.5;
    const PointForecast g = forecastArimaPolynomials(y, s, 4, {});
    EXPECT_NEAR(g.mean[0], 14 + 0.5, 1e-12);
    EXPECT_NEAR(g.mean[3], 14 + 1.0, 1e-12);
}

TEST(MethodChoice, TheLowestHoldOutErrorWinsAndFailuresAreLeftOut) {
    // A straight line: a forecaster that follows the line beats a flat one.
    std::vector<double> y;
    for (int t = 0; t < 20; ++t)
        y.push_back(3.0 * t);
    auto line = [](std::span<const double> v, int h, std::span<const double>) -> std::optional<PointForecast> {
        PointForecast f;
        for (int k = 1; k <= h; ++k)
            f.mean.push_back(v.back() + 3.0 * k);
        return f;
    };
    auto flat = [](std::span<const double> v, int h, std::span<const double>) -> std::optional<PointForecast> {
        PointForecast f;
        f.mean.assign(static_cast<std::size_t>(h), v.back());
        return f;
    };
    auto failing = [](std::span<const double>, int, std::span<const double>) -> std::optional<PointForecast> {
        return std::nullopt;
    };
    const MethodEntry entries[] = {{ForecastMethod::Theta, flat}, {ForecastMethod::Ets, line}, {ForecastMethod::Arima, failing}};
    const MethodChoiceOutcome out = chooseForecastMethod(y, 4, entries, 8);
    EXPECT_EQ(out.termination, MethodChoiceTermination::Chosen);
    EXPECT_EQ(out.chosen, ForecastMethod::Ets);
    ASSERT_EQ(out.scores.size(), 3u);
    // The flat forecast misses by 3, 6, 9, 12: mean 7.5 at every origin.
    EXPECT_NEAR(out.scores[0].meanAbsError, 7.5, 1e-12);
    EXPECT_EQ(out.scores[0].origins, kHoldOutOrigins);
    EXPECT_EQ(out.scores[2].origins, 0);
    // Too short for any hold-out: the fallback.
    const MethodChoiceOutcome shortOne = chooseForecastMethod(std::span(y).first(10), 4, entries, 8, ForecastMethod::Theta);
    EXPECT_EQ(shortOne.termination, MethodChoiceTermination::TooShort);
    EXPECT_EQ(shortOne.chosen, ForecastMethod::Theta);
}

// Two forecasts that miss by the same amount on either side: each alone errs, their
// average is exact, and the choice with the combination takes it.
TEST(MethodChoice, TheCombinationIsScoredAndCanWin) {
    std::vector<double> y;
    for (int t = 0; t < 20; ++t)
        y.push_back(3.0 * t);
    auto steep = [](std::span<const double> v, int h, std::span<const double>) -> std::optional<PointForecast> {
        PointForecast f;
        for (int k = 1; k <= h; ++k)
            f.mean.push_back(v.back() + 6.0 * k);
        return f;
    };
    auto flat = [](std::span<const double> v, int h, std::span<const double>) -> std::optional<PointForecast> {
        PointForecast f;
        f.mean.assign(static_cast<std::size_t>(h), v.back());
        return f;
    };
    const MethodEntry entries[] = {{ForecastMethod::Ets, steep}, {ForecastMethod::Theta, flat}};
    const MethodChoiceOutcome with = chooseForecastMethod(y, 4, entries, 8, ForecastMethod::Theta, 3, true);
    ASSERT_EQ(with.scores.size(), 3u);
    EXPECT_EQ(with.chosen, ForecastMethod::Combination);
    EXPECT_EQ(with.scores[2].method, ForecastMethod::Combination);
    EXPECT_NEAR(with.scores[2].meanAbsError, 0.0, 1e-12);
    EXPECT_NEAR(with.scores[0].meanAbsError, 7.5, 1e-12);
    const MethodChoiceOutcome without = chooseForecastMethod(y, 4, entries, 8, ForecastMethod::Theta, 3, false);
    EXPECT_EQ(without.scores.size(), 2u);
    EXPECT_EQ(without.chosen, ForecastMethod::Ets); // a tie goes to the first entry
}

TEST(MethodChoice, CombinationAveragesForecastsAndBounds) {
    PointForecast a, b;
    a.mean = {1, 2};
    b.mean = {3, 6};
    a.bands = {{95, {0, 1}, {2, 3}}};
    b.bands = {{95, {2, 4}, {4, 8}}};
    const PointForecast both[] = {a, b};
    const PointForecast c = averageForecasts(both);
    EXPECT_EQ(c.mean, (std::vector<double>{2, 4}));
    EXPECT_EQ(c.bands[0].lower, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(c.bands[0].upper, (std::vector<double>{3, 5.5}));
}

} // namespace
} // namespace veltrana

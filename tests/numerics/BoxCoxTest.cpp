#include "numerics/BoxCox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// Closed forms: lambda 0 is log, lambda 1 a shift by one, lambda 0.5 is 2 (sqrt y - 1),
// lambda -1 is 1 - 1 / y; the inverse takes each back.
TEST(BoxCox, ClosedFormsAndTheirInverse) {
    struct Case {
        double lambda, y, z;
    };
    const Case cases[] = {
        {0, std::exp(2.0), 2.0}, {1, 7.5, 6.5}, {0.5, 9, 4}, {-1, 4, 0.75}, {2, 3, 4}, {1, -2, -3},
        // lambda above 0 keeps a negative value's sign: (-(8^(1/3)) - 1) * 3.
        {1.0 / 3, -8, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lambda);
        EXPECT_NEAR(boxCox(c.y, c.lambda), c.z, 1e-12);
        EXPECT_NEAR(inverseBoxCox(c.z, c.lambda), c.y, 1e-12 * std::fabs(c.y));
    }
    // Round trip over the range a forecast travels.
    for (double lambda : {-1.0, -0.4, 0.0, 0.3, 1.0, 1.7})
        for (double y : {0.01, 0.5, 1.0, 3.0, 250.0, 1.0e5})
            EXPECT_NEAR(inverseBoxCox(boxCox(y, lambda), lambda), y, 1e-10 * y) << lambda << ' ' << y;
    // Beyond -1 / lambda a negative lambda has no preimage.
    EXPECT_TRUE(std::isinf(inverseBoxCox(1.0, -1.0)));
}

// The mean of exp(z), z ~ N(mu, s2), is exp(mu + s2 / 2); the expansion keeps its first
// term. lambda 1 is linear, so there is nothing to adjust.
TEST(BoxCox, BiasAdjustment) {
    EXPECT_NEAR(biasAdjustedInverse(1.0, 0.02, 0), std::exp(1.0) * 1.01, 1e-12);
    EXPECT_NEAR(biasAdjustedInverse(1.0, 0.02, 0) / std::exp(1.0 + 0.01), 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(biasAdjustedInverse(4.0, 9.0, 1), 5.0);
    // lambda 0.5: y = (z / 2 + 1)^2, and E[(a + e / 2)^2] = a^2 + s2 / 4.
    EXPECT_NEAR(biasAdjustedInverse(4.0, 0.8, 0.5), 9.0 + 0.2, 1e-12);
}

TEST(BoxCox, PositiveValues) {
    EXPECT_TRUE(needsPositiveValues(0));
    EXPECT_TRUE(needsPositiveValues(-0.5));
    EXPECT_FALSE(needsPositiveValues(0.5));
    const std::vector<double> y{3, 2, 0, -1};
    EXPECT_EQ(firstNonPositive(y), 2u);
    EXPECT_EQ(firstNonPositive(std::vector<double>{1, 2}), std::nullopt);
    EXPECT_EQ(firstNonPositive(std::vector<double>{1, NAN}), 1u);
}

// Groups of two whose standard deviation is c * mean^(1 - L) make every ratio
// sd / mean^(1 - L) equal, so the variation is 0 at L and Guerrero's lambda is L.
// Pairs (m - a, m + a) have mean m and sd a sqrt 2.
std::vector<double> pairs(const std::vector<std::pair<double, double>>& meanAndHalfWidth) {
    std::vector<double> y;
    for (auto [m, a] : meanAndHalfWidth) {
        y.push_back(m - a);
        y.push_back(m + a);
    }
    return y;
}

TEST(BoxCox, GuerreroOnSeriesMadeForOneLambda) {
    struct Case {
        std::vector<double> y;
        int period;
        double lambda;
    };
    std::vector<double> withOldestLeftOut = pairs({{10, 1}, {20, 2}, {40, 4}});
    withOldestLeftOut.insert(withOldestLeftOut.begin(), 1000.0); // not a whole group: left out
    const Case cases[] = {
        {pairs({{10, 1}, {20, 2}, {40, 4}}), 1, 0.0},    // sd proportional to the mean: log
        {withOldestLeftOut, 1, 0.0},
        {pairs({{10, 1}, {20, 1}, {40, 1}}), 1, 1.0},    // the same sd: no transform
        {pairs({{4, 1}, {16, 2}, {64, 4}}), 1, 0.5},     // sd as sqrt(mean)
        {pairs({{10, 0.2}, {20, 0.8}, {40, 3.2}}), 1, -1.0}, // sd as mean^2: lambda -1
        // Period 4: groups (1, 3, 1, 3) * k have mean 2k and sd k * 2 / sqrt 3.
        {{1, 3, 1, 3, 2, 6, 2, 6, 5, 15, 5, 15}, 4, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lambda);
        EXPECT_NEAR(guerreroVariation(c.y, c.period, c.lambda), 0.0, 1e-12);
        EXPECT_NEAR(guerreroLambda(c.y, c.period), c.lambda, 1e-6);
    }
    // sd as mean^3 asks for lambda -2; the variation grows with the distance from it, so
    // the choice stops at the lower bound.
    EXPECT_NEAR(guerreroLambda(pairs({{10, 0.1}, {20, 0.8}, {40, 6.4}}), 1), kBoxCoxLowest, 1e-5);
}

// A hand computation away from a zero: groups (1, 3) and (2, 8), means 2 and 5, sd
// sqrt 2 and 3 sqrt 2. At lambda 1 the ratios are sqrt 2 and 3 sqrt 2, their mean
// 2 sqrt 2 and sd 2 (the two ratios' sd is |r1 - r2| / sqrt 2), so the variation is
// 2 / (2 sqrt 2) = 1 / sqrt 2. The zero lies where sqrt 2 / 2^(1 - L) = 3 sqrt 2 / 5^(1 - L),
// (5 / 2)^(1 - L) = 3: L = 1 - ln 3 / ln 2.5.
TEST(BoxCox, GuerreroByHand) {
    const std::vector<double> y{1, 3, 2, 8};
    EXPECT_NEAR(guerreroVariation(y, 2, 1.0), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(guerreroLambda(y, 2), 1 - std::log(3.0) / std::log(2.5), 1e-6);
    // Fewer than two groups, a value not positive, or no variation: no transform.
    EXPECT_EQ(guerreroLambda(std::vector<double>{1, 3, 2}, 2), 1.0);
    EXPECT_EQ(guerreroLambda(std::vector<double>{1, 3, -2, 8}, 2), 1.0);
    EXPECT_EQ(guerreroLambda(std::vector<double>{5, 5, 5, 5, 5, 5}, 2), 1.0);
}

// R's forecast::BoxCox.lambda (an independent implementation, minimised by optimize to
// about 1e-4) gives -0.2947156 on AirPassengers with its period 12.
TEST(BoxCox, GuerreroAgainstRonAirPassengers) {
    const std::vector<double> air{
        112, 118, 132, 129, 121, 135, 148, 148, 136, 119, 104, 118, 115, 126, 141, 135, 125, 149, 170, 170,
        158, 133, 114, 140, 145, 150, 178, 163, 172, 178, 199, 199, 184, 162, 146, 166, 171, 180, 193, 181,
        183, 218, 230, 242, 209, 191, 172, 194, 196, 196, 236, 235, 229, 243, 264, 272, 237, 211, 180, 201,
        204, 188, 235, 227, 234, 264, 302, 293, 259, 229, 203, 229, 242, 233, 267, 269, 270, 315, 364, 347,
        312, 274, 237, 278, 284, 277, 317, 313, 318, 374, 413, 405, 355, 306, 271, 306, 315, 301, 356, 348,
        355, 422, 465, 467, 404, 347, 305, 336, 340, 318, 362, 348, 363, 435, 491, 505, 404, 359, 310, 337,
        360, 342, 406, 396, 420, 472, 548, 559, 463, 407, 362, 405, 417, 391, 419, 461, 472, 535, 622, 606,
        508, 461, 390, 432};
    EXPECT_NEAR(guerreroLambda(air, 12), -0.2947156, 2e-4);
}

} // namespace
} // namespace veltrana

// Prediction intervals and residual checks against closed forms and hand computations.
#include "numerics/Intervals.h"
#include "support/TempDir.h"
#include "session/Forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace veltrana {
namespace {

// Each test writes the small working files that a forecast reads into its own folder, then runs
// computeForecast on the shared state. The files and the state must agree, so the helpers are the
// one place where both are set. Files stay in place between calls within a test, which lets a test
// change one input and forecast again.
class IntervalsTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Without this flag the intervals report NoForecast, as the last test shows by clearing
        // it.
        state.resultsReady = 1;
    }
    // Writes n equal values and sets the length in the state to the same n. A flat series fixes
    // the value the forecast starts from, so expected values can be worked out by hand.
    void series(int n, double value) {
        std::string text;
        for (int t = 0; t < n; ++t)
            text += std::to_string(value) + "\n";
        writeFile("data0.tmp", text);
        state.seriesLength = n;
    }
    // Only d, p and q vary in the order file. The lines of params must follow the orders: p
    // autoregressive coefficients, the constant, then q moving-average coefficients. For
    // ARIMA(1,1,1), "0.6\n0\n0.3\n" is phi 0.6, constant 0, theta 0.3.
    void arima(int d, int p, int q, const std::string& params) {
        writeFile("arma.tmp", "100\n" + std::to_string(d) + "\n0\n" + std::to_string(p) + "\n" +
                                  std::to_string(q) + "\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
        writeFile("par.tmp", params);
    }
    ForecastOutcome forecastFromEnd(int steps) {
        ForecastRequest r;
        r.fromEnd = true;
        r.steps = steps;
        return computeForecast(state, r);
    }
    AnalysisState state;
};

// The weights come from the level coefficients the forecast builds, so the differencing
// is the forecast's own.
TEST_F(IntervalsTest, PsiWeightsMatchTheClosedForms) {
    struct Case {
        const char* name;
        int d, p, q;
        const char* params;
        std::function<double(int)> psi;
    };
    // Float literals widened to double keep their single-precision rounding (0.7f is about
    // 0.699999988), so the expected weights are built from the rounded coefficients.
    const double phi = 0.7f, theta = 0.4f, theta011 = 0.5f, phi111 = 0.6f, theta111 = 0.3f;
    const Case cases[] = {
        {"AR(1)", 0, 1, 0, "0.7\n0\n", [&](int j) { return std::pow(phi, j); }},
        {"MA(1)", 0, 0, 1, "0\n0.4\n", [&](int j) { return j == 0   ? 1.0
                                                           : j == 1 ? -theta
                                                                    : 0.0; }},
        {"ARIMA(0,1,1)", 1, 0, 1, "0\n0.5\n", [&](int j) { return j == 0 ? 1.0 : 1.0 - theta011; }},
        // (1 - phi B)(1 - B) x = (1 - theta B) e: the partial sums of phi^i, less theta
        // times the ones before.
        {"ARIMA(1,1,1)", 1, 1, 1, "0.6\n0\n0.3\n",
         [&](int j) {
             // For j = 1 this is (1 - 0.36) / 0.4 - 0.3 * 0.4 / 0.4 = 1.6 - 0.3 = 1.3, which
             // equals 1 + phi - theta. For j = 0 the second term vanishes and the weight is 1.
             return (1 - std::pow(phi111, j + 1)) / (1 - phi111) -
                    theta111 * (1 - std::pow(phi111, j)) / (1 - phi111);
         }},
        // (1 - B)^2: psi_j = j + 1.
        {"ARIMA(0,2,0)", 2, 0, 0, "0\n", [](int j) { return j + 1.0; }},
    };
    // The data only give the forecast something to start from. The weights depend on the
    // coefficients alone, so one series serves every case.
    series(10, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arima(c.d, c.p, c.q, c.params);
        const ForecastOutcome out = forecastFromEnd(12);
        ASSERT_TRUE(out.model);
        // For ARIMA(0,2,0) the level form is x_t = 2 x_(t-1) - x_(t-2) + e_t, which gives the
        // weights 1, 2, 2 * 2 - 1 = 3 and so on.
        const std::vector<double> level(out.model->level.begin(), out.model->level.end());
        const std::vector<double> th(out.model->theta.begin(), out.model->theta.end());
        const std::vector<double> psi = psiWeights(level, th, 12);
        ASSERT_EQ(psi.size(), 12u);
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(psi[static_cast<size_t>(j)], c.psi(j), 1e-6) << "psi_" << j;
    }
}

TEST_F(IntervalsTest, BoundsOfAnAr1AroundTheListedForecast) {
    // AR(1), phi 0.7, mean 500 (c0 = 0.3 * 500 in the fit's unit), from 600: the forecast
    // is 500 + 100 * 0.7^l and its variance sigma^2 (1 - phi^(2l)) / (1 - phi^2).
    series(5, 600);
    // The constant is 0.3 * 500 = 150, written in millions as 0.00015.
    arima(0, 1, 0, "0.7\n0.00015\n");
    const ForecastOutcome out = forecastFromEnd(8);
    ASSERT_EQ(out.status, ForecastStatus::Done);
    // The second argument is a variance: 4.0 has to come back as a sigma of 2.
    const ForecastIntervals iv = forecastIntervals(out, 4.0);
    ASSERT_EQ(iv.status, IntervalStatus::Available);
    EXPECT_NEAR(iv.sigma, 2.0, 1e-9);
    ASSERT_TRUE(iv.bounds);
    const ForecastBounds& b = *iv.bounds;
    ASSERT_EQ(b.lower95.size(), 8u);
    const double phi = 0.7f;
    for (int l = 1; l <= 8; ++l) {
        const size_t i = static_cast<size_t>(l - 1);
        // Step 1 gives 570 with standard error 2. Step 2 gives 549 with 2 * sqrt(1.49), about
        // 2.441.
        const double centre = 500 + 100 * std::pow(phi, l);
        const double se = 2.0 * std::sqrt((1 - std::pow(phi, 2 * l)) / (1 - phi * phi));
        // The centre gets a looser tolerance. The bounds are measured from the listed value
        // itself, so rounding in the forecast does not count against them.
        EXPECT_NEAR(out.listValues[i], centre, 1e-3) << l;
        EXPECT_NEAR(b.standardError[i], se, 1e-9) << l;
        EXPECT_NEAR(b.lower80[i], out.listValues[i] - 1.2815515655446004 * se, 1e-9) << l;
        EXPECT_NEAR(b.upper80[i], out.listValues[i] + 1.2815515655446004 * se, 1e-9) << l;
        EXPECT_NEAR(b.lower95[i], out.listValues[i] - 1.959963984540054 * se, 1e-9) << l;
        EXPECT_NEAR(b.upper95[i], out.listValues[i] + 1.959963984540054 * se, 1e-9) << l;
    }
}

TEST_F(IntervalsTest, TrendsShiftTheBoundsAsTheyShiftTheForecast) {
    // A constant trend of 30 (stored unit) over the whole series and beyond, then a random
    // walk of the remainders: every bound is the forecast's value -+ z sigma sqrt(l).
    series(6, 2);
    writeFile("analysis.tmp", "1\n7\n");
    writeFile("trendexp.tmp", "1\n6\n1\n6\n6\n1\n6\n314159\n");
    writeFile("par-exp.tmp", "0\n30\n");
    arima(1, 0, 0, "0\n");
    const ForecastOutcome out = forecastFromEnd(4);
    const ForecastIntervals iv = forecastIntervals(out, 1.0);
    ASSERT_EQ(iv.status, IntervalStatus::Available);
    for (int l = 1; l <= 4; ++l) {
        const size_t i = static_cast<size_t>(l - 1);
        // The data hold the remainder 2 and the trend adds 30. At step 4 the 95 % lower bound is
        // 32 - 1.96 * 2, about 28.08.
        EXPECT_NEAR(out.listValues[i], 32, 1e-4);
        EXPECT_NEAR(iv.bounds->lower95[i], 32 - 1.959963984540054 * std::sqrt(l), 1e-4) << l;
        EXPECT_NEAR(iv.bounds->upper80[i], 32 + 1.2815515655446004 * std::sqrt(l), 1e-4) << l;
    }
}

// Each missing ingredient has its own status, and the order of steps matters: the first forecast
// must run before arima writes its files, and the last one after the flag is cleared.
TEST_F(IntervalsTest, NoBoundsWithoutAModelOrASigma) {
    series(6, 2);
    ForecastOutcome out = forecastFromEnd(3); // no "arma.tmp", no "par.tmp": trends alone
    EXPECT_EQ(forecastIntervals(out, 1.0).status, IntervalStatus::NoArimaStep);
    arima(0, 1, 0, "0.5\n0\n");
    out = forecastFromEnd(3);
    EXPECT_EQ(forecastIntervals(out, std::nullopt).status, IntervalStatus::NoResidualSpan);
    state.resultsReady = 0;
    EXPECT_EQ(forecastIntervals(forecastFromEnd(3), 1.0).status, IntervalStatus::NoForecast);
}

} // namespace
} // namespace veltrana

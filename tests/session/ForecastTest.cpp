#include "session/Forecast.h"
#include "session/RunTexts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veltrana {
namespace {

class ForecastTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        state.resultsReady = 1;
    }

    // "data0.tmp" and the series length.
    void series(const std::vector<double>& values) {
        std::string text;
        for (double v : values)
            text += std::to_string(v) + "\r\n";
        writeFile("data0.tmp", text);
        state.seriesLength = static_cast<int>(values.size());
    }

    // An ARIMA record of the given orders and its parameters (phi..., c0, theta...), c0
    // in the fit's unit: stored value / 1000000.
    void arima(int d, int p, int q, const std::string& params) {
        writeFile("arma.tmp", "100\n" + std::to_string(d) + "\n0\n" + std::to_string(p) + "\n" +
                                  std::to_string(q) + "\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
        writeFile("par.tmp", params);
    }

    ForecastOutcome forecast(int origin, int steps, int last = 1) {
        ForecastRequest r;
        r.origin = origin;
        r.steps = steps;
        r.lastNumbers = last;
        return computeForecast(state, r);
    }

    static void expectList(const ForecastOutcome& out, const std::vector<double>& expected,
                           double tol = 1e-3) {
        ASSERT_EQ(out.status, ForecastStatus::Done);
        ASSERT_EQ(out.listValues.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(out.listValues[i], expected[i], tol * std::max(1.0, std::fabs(expected[i])))
                << "step " << i + 1;
    }

    AnalysisState state;
};

TEST_F(ForecastTest, GuardsAndTheirMessages) {
    series({1, 2, 3});
    state.resultsReady = 0;
    ForecastOutcome out = forecast(1, 5);
    EXPECT_EQ(out.status, ForecastStatus::NotComplete);
    EXPECT_EQ(forecastMessage(out, Language::English), "Analysis is not complete");
    EXPECT_EQ(forecastMessage(out, Language::Russian), "Анализ не завершен");
    EXPECT_TRUE(out.listValues.empty());

    state.resultsReady = 1;
    out = computeForecast(state, ForecastRequest{std::nullopt, 5, 1});
    EXPECT_EQ(out.status, ForecastStatus::NoStartPoint);
    EXPECT_EQ(forecastMessage(out, Language::English), "Choose a start point of forecast");
    EXPECT_EQ(forecastMessage(out, Language::Russian), "Не выбрана точка начала прогноза");
}

TEST_F(ForecastTest, WithoutModelFilesTheForecastIsZero) {
    series({10, -20, 30});
    ForecastOutcome out = forecast(2, 3);
    expectList(out, {0, 0, 0});
    EXPECT_EQ(forecastListTexts(out, '.'), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(out.result.series, (std::vector<float>{1, -2, 3}));
    EXPECT_TRUE(out.result.anyNegative);
    EXPECT_FLOAT_EQ(out.result.scale, 3);
    // A list value of the float nearest 0.1 keeps all its digits.
    ForecastOutcome tenth;
    tenth.listValues = {static_cast<double>(0.1f)};
    EXPECT_EQ(forecastListTexts(tenth, ','), (std::vector<std::string>{"0,100000001490116"}));
}

// The list shows f_l * 10 rounded to float, in 15 digits: the rounding is visible there.
TEST_F(ForecastTest, ListValuesAreTheForecastTimesTenRoundedToFloat) {
    struct Case {
        const char* name;
        std::vector<double> series;
        int p, q;
        const char* params;
        int origin, steps;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        // MA(1), theta 0.4f, e_4 = 8 tenths: f_1 = -(0.4f * 8) = -3.2000000476837158 is a
        // float; times 10 it is 32 + 4.8e-7, within half a float step (3.8e-6) of 32.
        // Unrounded it would read -32.0000004768372.
        {"moving average", {50, 60, 70, 80}, 0, 1, "0\n0.4\n", 4, 2, {"-32", "0"}},
        // AR(1), phi 1, on the stored 0.7f: 0.7f / 10 rounds to 0.07f, and 10 * 0.07f
        // (0.70000000298) is nearer to 0.7f (0.699999988079071) than to the float above
        // it (0.70000004768). Unrounded it would read 0.700000002980232.
        {"autoregression", {0.7}, 1, 0, "1\n0\n", 1, 2, {"0.699999988079071", "0.699999988079071"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        series(c.series);
        arima(0, c.p, c.q, c.params);
        const ForecastOutcome out = forecast(c.origin, c.steps);
        ASSERT_EQ(out.status, ForecastStatus::Done);
        EXPECT_EQ(forecastListTexts(out, '.'), c.listed);
    }
}

TEST_F(ForecastTest, UndifferencedModelHeadsForTheSeriesMean) {
    // AR(1), phi 0.5, on a series of mean 500: c0 = (1 - 0.5) * 500 / 1e6 in the fit's unit.
    // From 600: 500 + 100 * 0.5^l.
    series({500, 400, 600, 900});
    arima(0, 1, 0, "0.5\n0.00025\n");
    ForecastOutcome out = forecast(3, 4); // the last item highlighted: from 600
    expectList(out, {550, 525, 512.5, 506.25}, 1e-5);
    EXPECT_FLOAT_EQ(out.result.scale, 90);
    EXPECT_FALSE(out.result.anyNegative);
}

TEST_F(ForecastTest, DifferencingEntersThroughTheLevelCoefficients) {
    // d = 1, p = 1, phi 0.5, no constant: f = 1.5 y(t-1) - 0.5 y(t-2).
    series({90, 100, 110});
    arima(1, 1, 0, "0.5\n0\n");
    expectList(forecast(3, 3), {115, 117.5, 118.75}, 1e-5);
    // d = 2, p = 0 with a constant 2 (per step squared): 2 y(t-1) - y(t-2) + 2.
    arima(2, 0, 0, "2e-06\n");
    expectList(forecast(3, 2), {120 + 2, 2 * 122 - 110 + 2}, 1e-5);
}

TEST_F(ForecastTest, SumsAreRoundedToFloatAfterEachTermInOrder) {
    // AR(3), every phi 1, no constant: f_1 = x_3 + x_2 + x_1 with x_3 = 2^24 and
    // x_2 = x_1 = 1 (tenths). Term by term for k rising each +1 rounds back to 2^24 (ties
    // to even); one rounding of the exact sum, or the small terms first, gives 2^24 + 2.
    series({10, 10, 167772160});
    arima(0, 3, 0, "1\n1\n1\n0\n");
    const ForecastOutcome out = forecast(3, 1);
    ASSERT_EQ(out.status, ForecastStatus::Done);
    EXPECT_EQ(out.listValues, (std::vector<double>{167772160.0}));
}

TEST_F(ForecastTest, MovingAverageUsesTheRebuiltPredictions) {
    // MA(1), theta 0.4, no constant, on 50, 60, 70, 80 from the end.
    series({50, 60, 70, 80});
    arima(0, 0, 1, "0\n0.4\n");
    // L = 1: e_4 = x_4, so f_1 = -0.4 * 80; later steps have no residual.
    expectList(forecast(4, 3, 1), {-32, 0, 0}, 1e-5);
    // L = 2: r_2 = 0 (its residual is 0), r_3 = -0.4 x_3, e_4 = x_4 + 0.4 x_3.
    expectList(forecast(4, 2, 2), {-0.4 * (80 + 0.4 * 70), 0}, 1e-5);
}

TEST_F(ForecastTest, StepsAndLastNumbersOutsideTheirRangeTakeTheNearerLimit) {
    // MA(1), theta 0.4, from the end of 50, 60, 70, 80: with L = 1, f_1 = -0.4 * 80 and
    // every later step is 0. L = 0 would rebuild nothing and give f_1 = 0.
    series({50, 60, 70, 80});
    arima(0, 0, 1, "0\n0.4\n");
    struct Case {
        int steps, last;
        size_t listed;
    };
    const Case cases[] = {{0, 1, 1}, {-7, 1, 1}, {5000, 1, 1000}, {3, 0, 3}, {3, -2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << ", last " << c.last);
        const ForecastOutcome out = forecast(4, c.steps, c.last);
        ASSERT_EQ(out.status, ForecastStatus::Done);
        ASSERT_EQ(out.listValues.size(), c.listed);
        EXPECT_EQ(out.result.steps, static_cast<int>(c.listed));
        EXPECT_NEAR(out.listValues[0], -32, 1e-4);
    }
}

TEST_F(ForecastTest, WithoutMovingAverageTheRebuiltPredictionsDoNotMatter) {
    series({500, 400, 600, 700, 300, 450});
    arima(0, 2, 0, "0.5\n0.25\n0.000125\n");
    const ForecastOutcome one = forecast(5, 6, 1);
    const ForecastOutcome many = forecast(5, 6, 4);
    EXPECT_EQ(one.listValues, many.listValues);
    // f_1 = 12.5 + 0.5 * 30 + 0.25 * 70, in tenths.
    EXPECT_NEAR(one.listValues[0], 10 * (12.5 + 15 + 17.5), 1e-3);
}

TEST_F(ForecastTest, StartPointNearTheBeginningReadsZerosBeforeTheSeries) {
    // AR(2) with an MA term: positions before 1 and their residuals count as 0.
    series({40, 80});
    arima(0, 2, 1, "0.5\n0.25\n0\n0.5\n");
    // o = 1, L = 1000: no prediction can be rebuilt (r_0 does not exist), e_1 = 0.
    expectList(forecast(1, 2, 1000), {0.5 * 40, 0.5 * 20 + 0.25 * 40}, 1e-5);
    // o = 0: nothing before the start point.
    expectList(forecast(0, 2, 1000), {0, 0}, 1e-5);
    // A start point past the stored values (a list of more lines than values) reads 0 there.
    expectList(forecast(3, 1, 5), {0.25 * 80 - 0.5 * 0}, 1e-5);
}

TEST_F(ForecastTest, ShortOrMissingParametersReadAsZero) {
    series({100, 200});
    writeFile("arma.tmp", "2\n0\n0\n3\n");        // q, and everything after, missing
    writeFile("par.tmp", "1\n");                  // only phi_1
    expectList(forecast(2, 2), {200, 200}, 1e-5); // f = y(t-1): phi_2, phi_3, c0 are 0
    arima(101, 0, 0, "0\n");                      // p + d far above any fixed capacity
    EXPECT_EQ(forecast(2, 1).status, ForecastStatus::Done);
}

// Trend-only analyses: data0 holds the remainders, analysis.tmp the codes run.
class ForecastTrendTest : public ForecastTest {
  protected:
    void trends(const std::string& analysis, const std::string& spec, const std::string& pairs) {
        writeFile("analysis.tmp", analysis);
        writeFile("trendexp.tmp", spec);
        writeFile("par-exp.tmp", pairs);
    }
    static std::string record(int code, int from, int to) {
        return std::to_string(code) + "\n" + std::to_string(to - from + 1) + "\n" + std::to_string(from) +
               "\n" + std::to_string(to) + "\n" + std::to_string(to - from + 1) + "\n" +
               std::to_string(from) + "\n" + std::to_string(to) + "\n";
    }
};

TEST_F(ForecastTrendTest, TrendOnlyForecastIsTheExtrapolation) {
    series(std::vector<double>(10, 0.0));
    // Step 1: 100 e^(0.05 t) on 1..5, 50 (e^(0.02 t) + e^(-0.02 t)) on 6..10 and beyond.
    // Step 2: a constant 7 on 1..10 and beyond.
    trends("1\n1\n", record(1, 1, 5) + record(2, 6, 10) + "314159\n" + record(1, 1, 10) + "314159\n",
           "0.05\n100\n0.02\n50\n0\n7\n");
    const int o = 3, c = 10;
    std::vector<double> expected;
    for (int l = 1; l <= c; ++l) {
        const int t = o + l;
        const double first =
            t <= 5 ? 100 * std::exp(0.05 * t) : 50 * (std::exp(0.02 * t) + std::exp(-0.02 * t));
        expected.push_back(first + 7);
    }
    ForecastOutcome out = forecast(o, c);
    expectList(out, expected, 1e-6);
    EXPECT_NEAR(out.result.series[9], (50 * (std::exp(0.2) + std::exp(-0.2)) + 7) / 10, 1e-5);
    EXPECT_NEAR(out.result.series[0], (100 * std::exp(0.05) + 7) / 10, 1e-5);
}

TEST_F(ForecastTrendTest, ScaleFollowsTheLastRecordOfTheLastStep) {
    // Record 1 doubles per step (tenths 2, 4, ..., 32 on 1..5); record 2 adds 3 on 6..10.
    // scale is |x_1| when record 2 is applied, or its own values: 3, not 32.
    series(std::vector<double>(10, 0.0));
    trends("1\n", record(1, 1, 5) + record(1, 6, 10) + "314159\n", "0.693147\n10\n0\n30\n");
    ForecastOutcome out = forecast(9, 2);
    EXPECT_FLOAT_EQ(out.result.scale, 3);
    EXPECT_FALSE(out.result.anyNegative);
    EXPECT_NEAR(out.result.series[4], 32, 1e-3);

    // A negative trend value sets anyNegative.
    trends("1\n", record(1, 1, 10) + "314159\n", "0\n-5\n");
    EXPECT_TRUE(forecast(9, 2).result.anyNegative);
}

TEST_F(ForecastTrendTest, MalformedTrendFilesAddOnlyWhatIsThere) {
    series({10, 20, 30, 40});
    // An empty first block, a second one that ends without its marker, and a third trend
    // step that finds no block at all.
    trends("1\n1\n7\n1\n", "314159\n" + record(1, 1, 4), "0\n100\n");
    ForecastOutcome out = forecast(4, 2);
    expectList(out, {100, 100}, 1e-6);
    EXPECT_NEAR(out.result.series[0], 11, 1e-5);
    // Trend files without "analysis.tmp": nothing added, scale from every value.
    std::remove("analysis.tmp");
    out = forecast(4, 2);
    expectList(out, {0, 0});
    EXPECT_FLOAT_EQ(out.result.scale, 4);
}

TEST_F(ForecastTrendTest, RepeatedForecastsAgreeAndTouchNoFile) {
    series({500, 520, 540, 560, 580});
    arima(1, 1, 1, "0.3\n0.00001\n0.2\n");
    trends("1\n7\n", record(1, 1, 5) + "314159\n", "0.01\n50\n");
    const std::string before = readFile("data0.tmp") + readFile("par.tmp") + readFile("analysis.tmp");
    ForecastOutcome a = forecast(3, 20, 2);
    ForecastOutcome b = forecast(3, 20, 2);
    EXPECT_EQ(a.listValues, b.listValues);
    EXPECT_EQ(readFile("data0.tmp") + readFile("par.tmp") + readFile("analysis.tmp"), before);
}

TEST_F(ForecastTrendTest, FromTheEndIsTheHoldOutRunWithTheSeriesCut) {
    // An ARIMA(1,1,1) on top of a trend. Highlighting item 12 of a 16-value series uses
    // the first 12 values only, so with every residual rebuilt (LAST = 12) it must list
    // what "after the last value" lists on the series cut after 12, whatever LAST it is given.
    const std::vector<double> full{510, 532, 525, 560, 571, 566, 590, 612,
                                   601, 630, 644, 639, 700, 710, 690, 720};
    arima(1, 1, 1, "0.4\n0.00001\n0.3\n");
    trends("1\n7\n", record(1, 1, 16) + "314159\n", "0.01\n50\n");
    series(full);
    const ForecastOutcome holdOut = forecast(12, 10, 12);
    EXPECT_NE(forecast(12, 10, 3).listValues, holdOut.listValues); // the residuals take part
    series(std::vector<double>(full.begin(), full.begin() + 12));
    ForecastRequest r;
    r.fromEnd = true;
    r.steps = 10;
    r.lastNumbers = 3;
    const ForecastOutcome end = computeForecast(state, r);
    ASSERT_EQ(end.status, ForecastStatus::Done);
    EXPECT_EQ(end.result.origin, 12);
    EXPECT_EQ(end.listValues, holdOut.listValues);
    // Nothing needs to be highlighted.
    r.origin.reset();
    EXPECT_EQ(computeForecast(state, r).listValues, holdOut.listValues);
}

TEST_F(ForecastTest, ExplodingForecastIsAFaultNotGarbage) {
    series({1e30, 1e30});
    arima(0, 1, 0, "1e+10\n0\n");
    ForecastOutcome out = forecast(2, 20);
    EXPECT_EQ(out.status, ForecastStatus::Fault);
    EXPECT_TRUE(out.listValues.empty());
    EXPECT_FALSE(forecastMessage(out, Language::English).empty());
}

} // namespace
} // namespace veltrana

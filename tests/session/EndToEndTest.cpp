// A whole analysis through the core, as the windows and the command-line runner drive it:
// import, trend, (ARIMA), run, forecast, on fixture series with known parts
// (tests/data/make-trend-arma.py).
#include "session/AnalysisRun.h"
#include "workfiles/DataImport.h"
#include "session/PlanCommands.h"
#include "session/RunTexts.h"
#include "session/Forecast.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrana {
namespace {

// The fixture's trend: 500 e^(0.005 t). Its ARMA(1, 1) part (phi 0.6, theta 0.3, noise
// sd 5) has a stationary sd of about 5.3 and a long-run sd of about 8.8, so over 200
// values the fitted trend's extrapolation to t = 230 is off by a few units at most.
double knownTrend(int t) {
    return 500 * std::exp(0.005 * t);
}

class EndToEndTest : public test::TempDirTest {
  protected:
    void importFixture(const char* name) {
        ImportResult r = importDataFile(state, test::dataFile(name));
        ASSERT_EQ(r.status, ImportStatus::Imported);
        ASSERT_EQ(state.seriesLength, 200);
    }
    // One trend step fitted on and removed from the whole series.
    void addTrendStep() {
        startFreshPlanIfPending(state);
        addPlanStep(state, kMethodTrend);
        EXPECT_TRUE(appendTrendRecord(makeTrendRecord(false, 1, 200, 1, 200)));
        EXPECT_TRUE(appendTrendBlockEnd());
    }
    RunOutcome runPlan() { return runAnalysis(state, RunInputs{}, defaultRunSteps()); }
    ForecastOutcome forecastFromTheEnd(int steps) {
        ForecastRequest r;
        r.origin = state.seriesLength - 1; // the last item: step 1 predicts position N
        r.steps = steps;
        return computeForecast(state, r);
    }

    AnalysisState state;
};

TEST_F(EndToEndTest, TrendOnlyPlanForecastsTheKnownTrend) {
    importFixture("trend-arma-200.txt");
    addTrendStep();
    ASSERT_TRUE(runPlan().succeeded());
    EXPECT_EQ(readFile("analysis.tmp"), "1\n");
    const ForecastOutcome out = forecastFromTheEnd(31);
    ASSERT_EQ(out.status, ForecastStatus::Done);
    ASSERT_EQ(out.listValues.size(), 31u);
    // Without ARIMA the forecast is the trend alone: within 1 % of the known trend, a
    // margin several times the extrapolation error the noise allows.
    for (int l = 1; l <= 31; ++l) {
        const double expected = knownTrend(199 + l);
        EXPECT_NEAR(out.listValues[static_cast<size_t>(l - 1)], expected, 0.01 * expected) << "step " << l;
    }
}

struct PresetCase {
    const char* name;
    ArimaPreset preset;
};

class EndToEndPresetTest : public EndToEndTest, public testing::WithParamInterface<PresetCase> {};

// Trend, then ARIMA with a preset, run, forecast 31 steps from the end. The forecast is the
// known trend plus the model's forecast of the ARMA part; that part has a stationary sd of
// about 5.3, so it stays within 25 (about 5 sd) of 0, and the trend's own error adds at
// most 1 % (see above).
TEST_P(EndToEndPresetTest, ForecastFollowsTheKnownTrend) {
    importFixture("trend-arma-200.txt");
    addTrendStep();
    addPlanStep(state, kMethodArima);
    const ArimaOrders o = presetOrders(GetParam().preset);
    ASSERT_TRUE(appendArimaRecord(dialogSettings(state.seriesLength, o.d, o.p, o.q)));
    const RunOutcome run = runPlan();
    ASSERT_TRUE(run.succeeded()) << (run.failure ? stepReportMessage(*run.failure, Language::English)
                                                 : "refused");
    EXPECT_EQ(readFile("analysis.tmp"), "1\n7\n");
    EXPECT_EQ(state.trendRunCount, 1);
    const ForecastOutcome out = forecastFromTheEnd(31);
    ASSERT_EQ(out.status, ForecastStatus::Done);
    ASSERT_EQ(out.listValues.size(), 31u);
    for (int l = 1; l <= 31; ++l) {
        const double expected = knownTrend(199 + l);
        EXPECT_NEAR(out.listValues[static_cast<size_t>(l - 1)], expected, 0.01 * expected + 25)
            << "step " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, EndToEndPresetTest,
                         testing::Values(PresetCase{"Variant1", ArimaPreset::Variant1},
                                         PresetCase{"Variant2", ArimaPreset::Variant2},
                                         PresetCase{"Variant3", ArimaPreset::Variant3}),
                         [](const testing::TestParamInfo<PresetCase>& i) {
                             return std::string(i.param.name);
                         });

// An undifferenced model of a series around 500 forecasts toward 500: its constant is
// converted from the fit's scaled unit, and the fit computes it from the refined
// coefficients. The fixture's sample mean lies within about 0.6 (its long-run sd over
// sqrt(200)) of 500, and the pull of the last values decays like 0.6^l, so 31 steps
// ahead the forecast is within 5 of 500; a constant in the wrong unit would head to 0.
TEST_F(EndToEndTest, UndifferencedModelOfMean500HeadsFor500) {
    importFixture("mean500-200.txt");
    startFreshPlanIfPending(state);
    addPlanStep(state, kMethodArima);
    const ArimaOrders o = presetOrders(ArimaPreset::Variant2);
    ASSERT_TRUE(appendArimaRecord(dialogSettings(state.seriesLength, o.d, o.p, o.q)));
    ASSERT_TRUE(runPlan().succeeded());
    const ForecastOutcome out = forecastFromTheEnd(31);
    ASSERT_EQ(out.status, ForecastStatus::Done);
    EXPECT_NEAR(out.listValues.back(), 500, 5);
    // Nothing was added back: the chart's divisor is the largest stored value.
    EXPECT_NEAR(out.result.scale, 51.43417f, 1e-4f);
}

} // namespace
} // namespace veltrana

// A whole analysis through the core, as the windows and the command-line runner drive it:
// import, trend, (ARIMA), run, forecast, on fixture series with known parts
// (tests/data/make-trend-arma.py).
#include "app/AnalysisRun.h"
#include "app/DataImport.h"
#include "app/PlanCommands.h"
#include "forecast/Forecast.h"
#include "model/TrendSpec.h"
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
        appendTrendRecord(makeTrendRecord(false, 1, 200, 1, 200));
        appendTrendBlockEnd();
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

} // namespace
} // namespace veltrana

/*
 * Checks how the data of a chart are put together from the session state, the work files and the
 * results passed in, and how they survive being written as text and read back. Most tests set up
 * the state and files by hand, with trends whose closed form is known. One goes the whole way from
 * import through plan, fit and forecast, and recomputes the residual statistics on its own. The
 * last two cover the text format, first with values that are hard to print exactly and then with
 * malformed input.
 */
#include "session/ChartData.h"
#include "session/AnalysisRun.h"
#include "workfiles/DataImport.h"
#include "session/PlanCommands.h"
#include "i18n/Language.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace veltrana {
namespace {

class ChartDataTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        // The override hides the base version, so it has to be called explicitly, and before the
        // data file is written.
        TempDirTest::SetUp();
        writeFile("data.txt", "4\n0\n2.5\n7\n5\n6\n7\n8\n9\n10\n");
        state.currentDataFile = "data.txt";
        state.seriesLength = 10;
    }
    // Two trend steps and an ARIMA step as a run leaves them: step 1 is 2 e^(0.1 t) on
    // 1..5 and 3 e^(0.05 t) from 6 on, step 2 the double trend e^(0.02 t) + e^(-0.02 t).
    void twoTrendSteps() {
        // A block end closes a step. Two records before the first one make step 1 a trend in two
        // pieces, and the single record after it makes step 2.
        EXPECT_TRUE(appendTrendRecord(makeTrendRecord(false, 1, 5, 1, 5)));
        EXPECT_TRUE(appendTrendRecord(makeTrendRecord(false, 6, 10, 6, 10)));
        EXPECT_TRUE(appendTrendBlockEnd());
        EXPECT_TRUE(appendTrendRecord(makeTrendRecord(true, 1, 10, 1, 10)));
        EXPECT_TRUE(appendTrendBlockEnd());
        // A rate and then a factor for each record, in the order the records were appended: 0.1
        // and 2, 0.05 and 3, 0.02 and 1.
        writeFile("par-exp.tmp", "0.1\n2\n0.05\n3\n0.02\n1\n");
        writeFile("analysis.tmp", "1\n1\n7\n");
        // Marks the analysis as finished; the files alone do not make the chart show trends.
        state.resultsReady = 1;
    }
    static ForecastOutcome listedForecast() {
        ForecastOutcome f;
        f.result.origin = 8;
        // Four values after origin 8 stand at positions 9 to 12, two past the end of the series.
        // The third is 0.1 stored as a float and widened, so rounding on the way to the chart
        // would show.
        f.listValues = {10.5, 11.25, 0.100000001490116, 12};
        return f;
    }

    AnalysisState state;
};

double step1(int t) {
    return t <= 5 ? 2 * std::exp(0.1 * t) : 3 * std::exp(0.05 * t);
}
double step2(int t) {
    // The double trend e^(0.02 t) + e^(-0.02 t) is twice the hyperbolic cosine.
    return 2 * std::cosh(0.02 * t);
}

TEST_F(ChartDataTest, SeriesMarksAndForecastAreWhatTheListsShow) {
    const ForecastOutcome forecast = listedForecast();
    ChartInputs inputs;
    // Shorter than the series; positions past its end count as not ticked. Position 2 is excluded
    // for being zero and position 3 for its tick, though its value is 2.5.
    inputs.ticks = {false, false, true};
    inputs.excludeZeros = true;
    inputs.forecast = &forecast;
    const ChartData data = collectChartData(state, inputs);

    EXPECT_EQ(data.series, (std::vector<double>{4, 0, 2.5, 7, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(data.excluded,
              (std::vector<bool>{false, true, true, false, false, false, false, false, false, false}));
    ASSERT_TRUE(data.forecast);
    EXPECT_EQ(data.forecast->origin, 8);
    EXPECT_EQ(data.forecast->values, forecast.listValues); // bit for bit
    EXPECT_TRUE(data.forecast->bands.empty());
    // Origin 8 plus four steps gives 12, which is beyond the series' own end at 10.
    EXPECT_EQ(data.lastPosition(), 12);
    EXPECT_TRUE(data.trends.empty()); // no finished analysis
    EXPECT_FALSE(data.autocorrelation);

    // A forecast that did not complete is not drawn; nothing at all is an empty chart.
    ForecastOutcome refused;
    refused.status = ForecastStatus::NoStartPoint;
    inputs.forecast = &refused;
    EXPECT_FALSE(collectChartData(state, inputs).forecast);
    EXPECT_TRUE(collectChartData(AnalysisState{}, {}).empty());
}

TEST_F(ChartDataTest, TrendsAddUpStepByStepOverTheirIntervalsAndBeyond) {
    twoTrendSteps();
    const ForecastOutcome forecast = listedForecast();
    ChartInputs inputs;
    inputs.forecast = &forecast;
    const ChartData data = collectChartData(state, inputs);

    // Two trends from three steps: the ARIMA step adds no curve.
    ASSERT_EQ(data.trends.size(), 2u);
    const ChartTrend& first = data.trends[0];
    ASSERT_EQ(first.segments.size(), 2u);
    EXPECT_EQ(first.segments[0].first, 1);
    EXPECT_EQ(first.segments[0].last(), 5);
    EXPECT_EQ(first.segments[1].first, 6);
    EXPECT_EQ(first.segments[1].last(), 12); // the last record reaches the forecast's end
    // The second curve is the sum of both steps and not step 2 alone. At t = 6 step 1 gives 4.050
    // and step 2 gives 2.014, so the curve stands at 6.064. The break in step 1 does not split it:
    // it is one segment from 1 to 12.
    const ChartTrend& both = data.trends[1];
    EXPECT_EQ(both.step, 2);
    ASSERT_EQ(both.segments.size(), 1u);
    ASSERT_EQ(both.segments[0].last(), 12);
    for (int t = 1; t <= 12; ++t) {
        const ChartSegment& s = first.segments[t <= 5 ? 0 : 1];
        // Values are counted from the segment's own start, so t = 6 is element 0 of the second
        // segment.
        const double one = s.values[static_cast<size_t>(t - s.first)];
        EXPECT_NEAR(one, step1(t), 1e-6 * step1(t)) << "t " << t;
        const double sum = both.segments[0].values[static_cast<size_t>(t - 1)];
        EXPECT_NEAR(sum, step1(t) + step2(t), 1e-6 * (step1(t) + step2(t))) << "t " << t;
    }

    // Without a forecast the trends end with the series.
    EXPECT_EQ(collectChartData(state, {}).trends[1].segments[0].last(), 10);
}

TEST_F(ChartDataTest, BandsAndAutocorrelationsComeFromTheirChecks) {
    const ForecastOutcome forecast = listedForecast();
    ForecastIntervals intervals;
    intervals.status = IntervalStatus::Available;
    // The last four lists are lower and upper at 80 percent, then lower and upper at 95. The
    // numbers nest, 9 to 12 inside 8 to 13 at the first step, and all differ, so a swapped bound
    // would be noticed.
    intervals.bounds = ForecastBounds{
        {1, 1, 1, 1}, {9, 10, -1, 11}, {12, 12.5, 1.2, 13}, {8, 9, -2, 10}, {13, 13.5, 2.2, 14}};
    ResidualChecks checks;
    checks.acf = {0.3, -0.1, 0.05};
    checks.acfBound = 0.196;
    ChartInputs inputs;
    inputs.forecast = &forecast;
    inputs.intervals = &intervals;
    inputs.residuals = &checks;
    // The state has no finished analysis here, so the bands and autocorrelations can come only
    // from the inputs.
    const ChartData data = collectChartData(state, inputs);
    ASSERT_TRUE(data.forecast);
    ASSERT_EQ(data.forecast->bands.size(), 2u);
    EXPECT_EQ(data.forecast->bands[0].level, 80);
    EXPECT_EQ(data.forecast->bands[0].lower, intervals.bounds->lower80);
    EXPECT_EQ(data.forecast->bands[1].level, 95);
    EXPECT_EQ(data.forecast->bands[1].upper, intervals.bounds->upper95);
    ASSERT_TRUE(data.autocorrelation);
    EXPECT_EQ(data.autocorrelation->values, checks.acf);
    EXPECT_EQ(data.autocorrelation->bound, 0.196);
}

// An ARIMA(1, 1) fit of a series around 500: the bands widen from z sigma at step 1
// (psi_0 = 1), sigma^2 being the residuals' sum of squares over m - (p + q + 1); the
// autocorrelations are those of the residuals about their mean, bounded by 1.96 / sqrt(m).
TEST_F(ChartDataTest, ArimaFitGivesBandsAndResidualAutocorrelations) {
    // The steps depend on this order: the import sets the series length used for the settings, the
    // fresh plan must start before a step is added, and the record must exist before the run reads
    // it.
    ASSERT_EQ(importDataFile(state, test::dataFile("mean500-200.txt")).status, ImportStatus::Imported);
    startFreshPlanIfPending(state);
    addPlanStep(state, kMethodArima);
    ASSERT_TRUE(appendArimaRecord(dialogSettings(state.seriesLength, 0, 1, 1)));
    ASSERT_TRUE(runAnalysis(state, RunInputs{}, defaultRunSteps()).succeeded());
    ForecastRequest request;
    // One before the end of the 200 values, so forecast step 1 falls on position 200.
    request.origin = 199;
    request.steps = 10;
    const ForecastOutcome forecast = computeForecast(state, request);
    ASSERT_EQ(forecast.status, ForecastStatus::Done);
    // Neither intervals nor residual checks are passed, so the chart data have to work them out
    // from the files the fit left.
    ChartInputs inputs;
    inputs.forecast = &forecast;
    const ChartData data = collectChartData(state, inputs);

    // The residuals, recomputed here from the fit's recursion on the stored parameters.
    const ArimaRecordRead record = readArimaRecord();
    ASSERT_EQ(record.status, ArimaRecordStatus::Read);
    std::istringstream par(readFile("par.tmp"));
    double phi = 0, c0 = 0, theta = 0;
    par >> phi >> c0 >> theta;
    // The constant is stored for the scaled series and is brought back to the units of the data.
    // The two coefficients are ratios and need no scaling.
    c0 *= record.settings.scaleDivisor;
    const std::vector<double> x = data.series;
    std::vector<double> e;
    double previous = 0;
    for (int t = record.settings.firstResidual; t <= 200; ++t) {
        // Position t is x[t - 1], so the value before it is x[t - 2] and the loop must start at 2
        // or later. The residual before the first is taken as 0.
        const double a =
            x[static_cast<size_t>(t - 1)] - c0 - phi * x[static_cast<size_t>(t - 2)] + theta * previous;
        e.push_back(a);
        previous = a;
    }
    const double m = static_cast<double>(e.size());
    double ss = 0, mean = 0;
    for (double a : e) {
        ss += a * a;
        mean += a / m;
    }
    // One autoregressive and one moving-average coefficient plus the constant make three fitted
    // parameters, hence m - 3.
    const double sigma = std::sqrt(ss / (m - 3));

    ASSERT_TRUE(data.forecast);
    ASSERT_EQ(data.forecast->bands.size(), 2u);
    const ChartBand& b80 = data.forecast->bands[0];
    const ChartBand& b95 = data.forecast->bands[1];
    // 1.959964 and 1.281552 are the normal quantiles for two-sided 95 and 80 percent. At step 1
    // the forecast error is a single residual, so the half-width is the quantile times sigma.
    EXPECT_NEAR(b95.upper[0] - data.forecast->values[0], 1.959964 * sigma, 1e-3 * sigma);
    EXPECT_NEAR(data.forecast->values[0] - b80.lower[0], 1.281552 * sigma, 1e-3 * sigma);
    for (size_t l = 1; l < 10; ++l)
        EXPECT_GE(b95.upper[l] - b95.lower[l], b95.upper[l - 1] - b95.lower[l - 1] - 1e-9) << l;

    ASSERT_TRUE(data.autocorrelation);
    EXPECT_NEAR(data.autocorrelation->bound, 1.96 / std::sqrt(m), 1e-12);
    double c1 = 0, c0sum = 0;
    for (size_t t = 0; t < e.size(); ++t) {
        // Sums of products about the mean, at lag 0 and lag 1. Both would be divided by the same
        // count, so the plain ratio is already the autocorrelation.
        c0sum += (e[t] - mean) * (e[t] - mean);
        if (t + 1 < e.size()) c1 += (e[t] - mean) * (e[t + 1] - mean);
    }
    ASSERT_FALSE(data.autocorrelation->values.empty());
    EXPECT_NEAR(data.autocorrelation->values[0], c1 / c0sum, 1e-3);

    // Before a finished analysis there are none.
    AnalysisState unfinished = state;
    // The parameter files are still in the folder, so this flag alone has to hold back what is
    // derived from the fit. The forecast itself stays, since it is passed in.
    unfinished.resultsReady = 0;
    const ChartData before = collectChartData(unfinished, inputs);
    EXPECT_FALSE(before.autocorrelation);
    EXPECT_TRUE(before.forecast->bands.empty());
}

TEST_F(ChartDataTest, TextReadsBackToTheSameChart) {
    twoTrendSteps();
    const ForecastOutcome forecast = listedForecast();
    ForecastIntervals intervals;
    // 1e300 tests a large exponent, and fractions such as 0.1 have no exact binary form.
    intervals.bounds = ForecastBounds{{}, {1, 2, 3, 4}, {5, 6, 7, 8}, {0.1, 0.2, 0.3, 0.4}, {1e300, 2, 3, 4}};
    ResidualChecks checks;
    checks.acf = {1.0 / 3, -2.0 / 7};
    checks.acfBound = 1.96 / std::sqrt(200.0);
    ChartInputs inputs{{true, false, false, true}, false, &forecast, &intervals, &checks};
    // The data are collected first and then overwritten in places, to reach values and captions
    // that this state would not produce.
    ChartData data = collectChartData(state, inputs);
    data.language = Language::Russian;
    data.series[1] = 166.35282897949219; // a float widened, 17 digits
    // The smallest double in size, below the normal range and negative, so both the sign and the
    // subnormal digits must survive.
    data.series[2] = -5e-324;
    data.dates = DateAxis{DateForm::Day, -400, 7}; // weekly, from before 1970: days since then below 0
    // Captions with spaces, UTF-8 and a word of the text's own ("end") inside.
    data.method = {"Combination: ETS(AAdN): α 0.5; end", "Комбинация: Тета: α 0,5"};
    data.forecast->bands[0].level = 99.5; // a level of any percent

    std::stringstream text;
    writeChartData(text, data);
    const std::optional<ChartData> back = readChartData(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->language, Language::Russian);
    // Compared for exact equality and not within a tolerance: the text must carry enough digits to
    // restore the same double.
    EXPECT_EQ(back->series, data.series);
    EXPECT_EQ(back->excluded, data.excluded);
    ASSERT_EQ(back->trends.size(), data.trends.size());
    for (size_t i = 0; i < data.trends.size(); ++i) {
        EXPECT_EQ(back->trends[i].step, data.trends[i].step);
        ASSERT_EQ(back->trends[i].segments.size(), data.trends[i].segments.size());
        for (size_t s = 0; s < data.trends[i].segments.size(); ++s) {
            EXPECT_EQ(back->trends[i].segments[s].first, data.trends[i].segments[s].first);
            EXPECT_EQ(back->trends[i].segments[s].values, data.trends[i].segments[s].values);
        }
    }
    ASSERT_TRUE(back->forecast);
    EXPECT_EQ(back->forecast->origin, 8);
    EXPECT_EQ(back->forecast->values, data.forecast->values);
    ASSERT_EQ(back->forecast->bands.size(), 2u);
    EXPECT_EQ(back->forecast->bands[1].upper, data.forecast->bands[1].upper);
    EXPECT_EQ(back->forecast->bands[0].level, 99.5);
    ASSERT_TRUE(back->autocorrelation);
    EXPECT_EQ(back->autocorrelation->values, checks.acf);
    EXPECT_EQ(back->autocorrelation->bound, checks.acfBound);
    ASSERT_TRUE(back->dates);
    // Position t falls on day -400 + 7 t, so position 1 is day -393.
    EXPECT_EQ(formatAxisDate(*back->dates, 1), "1968-12-04"); // 1970-01-01 less 393 days
    EXPECT_EQ(back->method, data.method);
}

TEST(ChartTextTest, WhatIsNotAChartIsRefused) {
    // Apart from the empty text, each entry is a small chart with one flaw, named beside it, so a
    // refusal points to the check concerned.
    const char* const texts[] = {
        "",
        "veltrana-chart-2\nlanguage 0\nseries 0\nexcluded 0\nend\n",                // another format
        "veltrana-chart-1\nlanguage 0\nseries 2\n1\nexcluded 0\nend\n",             // short series
        "veltrana-chart-1\nlanguage 0\nseries 1\n1\nexcluded 1\n2\nend\n",          // mark outside
        "veltrana-chart-1\nlanguage 0\nseries 1\n1,5\nexcluded 0\nend\n",           // comma
        "veltrana-chart-1\nlanguage 0\nseries 1\n1\nexcluded 0\nforecast 1 2\n3\n", // cut off
        "veltrana-chart-1\nlanguage 0\nseries 1\n1\nexcluded 0\npie 3\nend\n",      // unknown part
        "veltrana-chart-1\nlanguage 0\nseries 1\n1\nexcluded 0\n",                  // no end
        "veltrana-chart-1\nlanguage 0\nseries 0\nexcluded 0\nforecast 0 0\nband 100\nend\n", // no such level
        "veltrana-chart-1\nlanguage 0\nseries 0\nexcluded 0\nmethod 2 1\nA\nend\n",  // no such language
        "veltrana-chart-1\nlanguage 0\nseries 0\nexcluded 0\nmethod 0 9\nA\nend\n",  // caption cut off
        "veltrana-chart-1\nlanguage 0\nseries 0\nexcluded 0\nmethod 0 1 A\nend\n",   // not on its own line
    };
    for (const char* t : texts) {
        std::istringstream in(t);
        EXPECT_FALSE(readChartData(in)) << t;
    }
    // The first line, language, series, excluded and end are enough for a chart. This shows that
    // the texts above are not refused merely for lacking a forecast, trends or a method.
    std::istringstream minimal("veltrana-chart-1\nlanguage 1\nseries 0\nexcluded 0\nend\n");
    const std::optional<ChartData> empty = readChartData(minimal);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

} // namespace
} // namespace veltrana

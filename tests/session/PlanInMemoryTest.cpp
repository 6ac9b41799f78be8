// The plan run in memory gives the numbers of the run through the working files: each
// case runs veltrana-cli in a folder and the same plan on the values in memory, and
// compares the forecast table cell by cell (values and bounds to 15 digits).
#include "session/PlanInMemory.h"

#include "common/SeriesReader.h"
#include "session/ForecastExport.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "workfiles/TrendBlocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace veltrana {
namespace {

namespace fs = std::filesystem;

// One interval of a "--trend" word: "double:1-60/60" becomes {true, 1, 60, 60}. Positions count
// from 1 and both ends belong to the interval.
struct TrendArg {
    bool doubleTrend;
    int from, to, separationTo;
};

// A trend block as `--trend` builds it: the records with the dialog's button, then the
// button pressed with the dialog's presets until it closes.
TrendBlock tiledBlock(const std::vector<TrendArg>& records, int n) {
    TrendBlock block;
    TrendTiling tiling;
    // The tiling works on the block's records through this pointer. The block is declared first
    // and so outlives the tiling.
    tiling.keepInMemory(&block.records, n);
    for (const TrendArg& r : records)
        (void)tiling.addInterval({r.from, r.to, r.separationTo, r.doubleTrend});
    // The preset runs to the end of the series and keeps the button of the last record. The test
    // for an empty list must come first, because back() on an empty vector is undefined.
    TrendDialogInput preset{tiling.nextSeparationStart(), n, n, !records.empty() && records.back().doubleTrend};
    // The preset is rebuilt after each appended interval because the next start has moved. Any
    // result other than Appended ends the loop, and n presses are the upper limit.
    for (int press = 0; press < n && tiling.addInterval(preset) == TrendTiling::AddResult::Appended; ++press)
        preset = {tiling.nextSeparationStart(), n, n, preset.doubleTrend};
    (void)tiling.close(preset);
    return block;
}

// One plan written twice: cliWords for the runner, the other fields for the run in memory. Change
// both together, or the comparison sets two different plans against each other.
struct PlanCase {
    const char* name;
    const char* data;
    std::vector<std::string> cliWords; // after "run DATA"
    std::vector<std::vector<TrendArg>> trends;
    std::optional<MemoryArimaStep> arima;
    std::vector<int> excluded; // positions
    int steps;
};

// The TEST_F below shares this fixture for its folder. It runs without a parameter, so GetParam
// must not be called there or in a SetUp added here.
class PlanInMemoryTest : public test::TempDirTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanInMemoryTest, SameForecastAndBoundsAsTheRunInAFolder) {
    const PlanCase& c = GetParam();
    const std::string data = std::string(VELTRANA_TEST_DATA) + "/" + c.data;
    std::vector<std::string> words{"run", data};
    words.insert(words.end(), c.cliWords.begin(), c.cliWords.end());
    // The export has a relative name, so the table lands in the test's folder, where it is read
    // back below.
    words.insert(words.end(), {"--forecast", "end," + std::to_string(c.steps), "--export", "table.csv"});
    const test::ProcessResult cli = test::runCli(words);
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    const std::vector<float> values = readSeries(data, kMaxSeriesLength).values;
    const int n = static_cast<int>(values.size());
    MemoryPlan plan;
    for (const auto& block : c.trends)
        plan.trendSteps.push_back(tiledBlock(block, n));
    plan.arima = c.arima;
    // One mark per value, with 1 for an excluded one. Positions count from 1, so position 3 sets
    // marks[2].
    plan.marks.assign(values.size(), 0);
    for (int p : c.excluded)
        plan.marks[static_cast<size_t>(p - 1)] = 1;
    plan.forecastSteps = c.steps;
    const MemoryRunOutcome run = runPlanInMemory(values, plan);
    // The message is a callable that can be empty, and calling an empty std::function throws,
    // hence the test before the call.
    ASSERT_TRUE(run.succeeded()) << (run.message ? run.message(Language::English) : "");
    ASSERT_TRUE(run.forecast);

    const ForecastTable table{run.forecast->result.origin, run.forecast->listValues, run.intervals.bounds};
    // Binary mode keeps the line ends as they were written, since the comparison is of the whole
    // text.
    std::ifstream in("table.csv", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(forecastTableText(table, ','), file.str());
    // Two tables that both lack bounds would compare equal, so an ARIMA plan must also prove that
    // it has them.
    if (c.arima) {
        EXPECT_TRUE(run.intervals.bounds);
    }
}

MemoryArimaStep orders(int d, int p, int q) {
    MemoryArimaStep a;
    a.d = d, a.p = p, a.q = q;
    return a;
}
// Takes the step by value and returns the changed copy, so it can wrap orders() inside the table
// of cases.
MemoryArimaStep seasonal(MemoryArimaStep a, SeasonalSettings s) {
    a.seasonal = s;
    return a;
}
// Cases without "--max-order" pass 0 here, and those without a count after "auto" leave it unset.
MemoryArimaStep automatic(int maxOrder, std::optional<int> count = {}) {
    MemoryArimaStep a;
    a.automatic = true;
    a.maxOrder = maxOrder;
    a.count = count;
    return a;
}

// Each row's words and fields must match: "1,2,1,80" is orders(1, 2, 1) with a count of 80.
// Lambdas called on the spot set the fields that the helpers do not cover.
const PlanCase kCases[] = {
    {"TrendAndFloatFit", "trend-arma-200.txt", {"--trend", "1-200/200", "--arima", "1,2,1"},
     {{{false, 1, 200, 200}}}, orders(1, 2, 1), {}, 20},
    {"TwoTrendStepsWithExclusions", "nile.txt",
     {"--exclude", "3,7", "--trend", "double:1-60/60,61-100/100", "--trend", "1-100/100", "--arima", "1,2,1,80"},
     {{{true, 1, 60, 60}, {false, 61, 100, 100}}, {{false, 1, 100, 100}}},
     [] {
         MemoryArimaStep a = orders(1, 2, 1);
         a.count = 80;
         return a;
     }(),
     {3, 7}, 12},
    {"PresetPreciseEveryValue", "mean500-200.txt", {"--arima-variant", "2", "--precise", "--all-values"}, {},
     [] {
         MemoryArimaStep a;
         a.variant = 2;
         a.precise = true;
         a.allValues = true;
         return a;
     }(),
     {}, 15},
    {"Seasonal", "nile.txt", {"--arima", "1,1,1", "--season", "4,1,1,0"}, {},
     seasonal(orders(1, 1, 1), {4, 1, 1, 0}), {}, 12},
    {"Automatic", "nile.txt", {"--arima", "auto", "--max-order", "3"}, {}, automatic(3), {}, 10},
    {"AutomaticExhaustive", "nile.txt", {"--arima", "auto", "--search", "exhaustive"}, {},
     [] {
         MemoryArimaStep a = automatic(0);
         a.search = SearchKind::Exhaustive;
         return a;
     }(),
     {}, 10},
    {"AutomaticSeasonalAfterATrend", "mean500-200.txt",
     {"--trend", "1-200/200", "--arima", "auto,150", "--season", "12"}, {{{false, 1, 200, 200}}},
     [] {
         // "auto,150" supplies the count and "--season 12" only the period, so the other seasonal
         // settings keep their defaults.
         MemoryArimaStep a = automatic(0, 150);
         a.seasonal.period = 12;
         return a;
     }(),
     {}, 20},
    {"TrendOnly", "trend-arma-200.txt", {"--trend", "1-120/120,121-200/200"},
     {{{false, 1, 120, 120}, {false, 121, 200, 200}}}, std::nullopt, {}, 8},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Plans, PlanInMemoryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusals and faults end the run at their step, in the words the runner prints.
TEST_F(PlanInMemoryTest, RefusalsAndFaultsEndAtTheirStepInTheRunnersWords) {
    const std::string nile = std::string(VELTRANA_TEST_DATA) + "/nile.txt";
    // Twenty values at the top of the float range: the trend's sums leave it at every rate.
    {
        // The inner block closes the stream, so the values are on disk before either run reads
        // them.
        std::ofstream big("big.txt");
        for (int i = 0; i < 20; ++i)
            big << "3e38\n";
    }
    struct Ending {
        std::string data;
        std::vector<std::string> words;
        MemoryPlan plan;
        MemoryRunTermination termination;
        int step;
    };
    MemoryPlan tooFew;
    // Ten autoregressive and four moving-average coefficients are asked of only ten values.
    tooFew.arima = orders(0, 10, 4);
    tooFew.arima->count = 10;
    MemoryPlan overflow;
    overflow.trendSteps.push_back(tiledBlock({{false, 1, 20, 20}}, 20));
    MemoryPlan periodTooLong;
    periodTooLong.arima = seasonal(orders(0, 1, 0), {40, 0, 1, 0});
    // The too-long period is expected with step 0, unlike the other two endings, which name step
    // 1.
    const Ending endings[] = {
        {nile, {"--arima", "0,10,4,10"}, tooFew, MemoryRunTermination::Refused, 1},
        {"big.txt", {"--trend", "1-20/20"}, overflow, MemoryRunTermination::NumericFault, 1},
        {nile, {"--arima", "0,1,0", "--season", "40,0,1,0"}, periodTooLong, MemoryRunTermination::Refused, 0},
    };
    for (const Ending& e : endings) {
        const MemoryRunOutcome run = runPlanInMemory(readSeries(e.data, kMaxSeriesLength).values, e.plan);
        EXPECT_EQ(run.termination, e.termination) << e.words[1];
        EXPECT_EQ(run.failedStep, e.step) << e.words[1];
        EXPECT_FALSE(run.forecast);
        // One run in memory serves both languages because its message is worded on demand. The
        // runner has to be started again for each.
        for (Language l : {Language::English, Language::Russian}) {
            std::vector<std::string> words{"run", e.data, "--lang", l == Language::Russian ? "ru" : "en"};
            words.insert(words.end(), e.words.begin(), e.words.end());
            const test::ProcessResult cli = test::runCli(words);
            ASSERT_EQ(cli.exitStatus, 1) << e.words[1];
            ASSERT_TRUE(run.message);
            // The runner ends its line on the error stream, while the message itself carries no
            // line break.
            EXPECT_EQ(run.message(l) + "\n", cli.err) << e.words[1];
        }
    }
}

} // namespace
} // namespace veltrana

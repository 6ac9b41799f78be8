// The trend fit in memory, and the file step as its writer.
#include "common/NumberFormat.h"
#include "workfiles/TrendBlocks.h"
#include "numerics/TrendFit.h"
#include "workfiles/AnalysisState.h"
#include "support/TempDir.h"
#include "session/TrendFitStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// The file step is given bare file names, so it and the writeFile and readFile helpers have to
// work in the same directory.
class TrendFitMemoryTest : public test::TempDirTest {};

// 50 * exp(0.02 t) on 1..60; w = 0.02 is rate j = 8000 of the single grid.
std::vector<float> exponential(int n) {
    std::vector<float> v;
    for (int t = 1; t <= n; ++t)
        v.push_back(static_cast<float>(50.0 * std::exp(0.02 * t)));
    return v;
}

TEST_F(TrendFitMemoryTest, TheFileStepWritesWhatTheMemoryFitReturns) {
    const std::vector<float> values = exponential(60);
    const std::vector<std::int32_t> marks(60, 0);
    TrendBlock block;
    block.complete = true;
    // The last two numbers of a record are its separation range. These must chain from 1 without a
    // gap: 1 to 30, then 31 to 60.
    block.records = {makeTrendRecord(false, 1, 30, 1, 30), makeTrendRecord(false, 31, 60, 31, 60)};
    const TrendFitResult r = fitTrendBlock(1, values, marks, block);
    ASSERT_EQ(r.outcome.status, TrendFitStatus::Done);
    ASSERT_FALSE(r.fault.has_value());
    ASSERT_EQ(r.pairs.size(), 2u);
    // Both pieces give amplitude 50 because time runs on from the start of the series; counted
    // afresh from 31, the second would be near 50 * exp(0.6) = 91.
    for (const auto& [rate, amplitude] : r.pairs) {
        EXPECT_EQ(rate, trendGridRate(kTrendSingle, 8000));
        EXPECT_NEAR(amplitude, 50.0f, 1e-3);
    }
    ASSERT_EQ(r.remainders.size(), 60u);
    // In the thousandfold units of the remainders a tolerance of 50 means 0.05 of the series,
    // whose last value is about 166.
    for (float x : r.remainders)
        EXPECT_NEAR(x, 0.0f, 50.0f); // the series times 1000 minus its trend: float noise only

    std::string data, trend;
    for (float v : values)
        data += formatReal(v) + "\n";
    writeFile("s.txt", data);
    std::string checked;
    for (int i = 0; i < 60; ++i)
        checked += "0\n";
    writeFile("checked.tmp", checked);
    for (const TrendRecord& rec : block.records)
        trend += formatTrendRecord(rec);
    writeFile("trendexp.tmp", trend + "314159\n");
    AnalysisState state;
    state.seriesLength = 60;
    state.trendRunCount = 1;
    state.currentDataFile = "s.txt";
    // The file step reads the values as the file holds them (six digits).
    std::vector<float> asRead;
    for (float v : values)
        asRead.push_back(std::stof(formatReal(v)));
    // The expected text is built from this second fit, since the full-precision fit r could differ
    // in the last printed digits.
    const TrendFitResult fromFile = fitTrendBlock(1, asRead, marks, block);
    ASSERT_EQ(fitTrendStep(state).status, TrendFitStatus::Done);
    std::string pairs, remainders;
    for (const auto& [rate, amplitude] : fromFile.pairs)
        pairs += formatReal(rate) + "\n" + formatReal(amplitude) + "\n";
    for (float x : fromFile.remainders)
        remainders += formatReal(x) + "\n";
    // Comparing whole strings also pins the order, rate before amplitude, and the number of lines.
    EXPECT_EQ(readFile("par-exp.tmp"), pairs);
    EXPECT_EQ(readFile("data0.tmp"), remainders);
}

TEST_F(TrendFitMemoryTest, RefusalsComeBeforeAnyFit) {
    const std::vector<float> values(20, 1.0f);
    TrendBlock block;
    block.records = {makeTrendRecord(false, 1, 10, 2, 20)}; // separation must start at 1
    const TrendFitResult r = fitTrendBlock(1, values, std::vector<std::int32_t>(20, 0), block);
    EXPECT_EQ(r.outcome.refusal, TrendFitRefusal::SeparationNotChained);
    EXPECT_TRUE(r.pairs.empty());
    // The block still has its broken chain, yet the short marks are what is reported, so that
    // refusal takes precedence.
    EXPECT_EQ(fitTrendBlock(1, values, std::vector<std::int32_t>(5, 0), block).outcome.refusal,
              TrendFitRefusal::MarksTooShort);
}

} // namespace
} // namespace veltrana

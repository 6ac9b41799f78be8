#include "workfiles/TrendBlocks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace veltrana {
namespace {

class TrendTilingTest : public test::TempDirTest {
  protected:
    // The length file is written before restart(), which takes the series length from it and puts
    // the next separation start at 1.
    TrendTiling tiling(int seriesLength) {
        writeFile("filelenght.tmp", std::to_string(seriesLength) + "\n");
        TrendTiling t;
        t.restart();
        return t;
    }
    // The dialog's controls after an interval: analysis from the next start to the end.
    static TrendDialogInput shown(const TrendTiling& t, int separationTo, bool twin = false) {
        return {t.nextSeparationStart(), t.seriesLength(), separationTo, twin};
    }
};

TEST_F(TrendTilingTest, OneIntervalThenButtonTwice) {
    TrendTiling t = tiling(120);
    EXPECT_EQ(t.addInterval({1, 120, 120, false}), TrendTiling::AddResult::Appended);
    // The next start is held at the series length: 120 + 1 would lie outside the series, so it
    // stays at 120.
    EXPECT_EQ(t.nextSeparationStart(), 120);
    EXPECT_EQ(t.addInterval(shown(t, 120)), TrendTiling::AddResult::CloseDialog);
    // The second click has added no record, and this close adds none either, only the marker.
    EXPECT_TRUE(t.close(shown(t, 120)));
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendTilingTest, ThreeSeparationsTileTheSeries) {
    TrendTiling t = tiling(120);
    t.addInterval({1, 120, 40, false});
    EXPECT_EQ(t.nextSeparationStart(), 41);
    t.addInterval(shown(t, 80, true)); // only this interval is a double trend
    EXPECT_EQ(t.nextSeparationStart(), 81);
    t.addInterval(shown(t, 120));
    EXPECT_EQ(t.addInterval(shown(t, 120)), TrendTiling::AddResult::CloseDialog);
    t.close(shown(t, 120));
    // In the second record the analysis runs from 41 to 120, so its length is 120 - 41 + 1 = 80,
    // and the separation from 41 to 80 gives 40.
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n"
                                        "2\n80\n41\n120\n40\n41\n80\n"
                                        "1\n40\n81\n120\n40\n81\n120\n"
                                        "314159\n");
}

TEST_F(TrendTilingTest, CloseBoxAddsTheIntervalShown) {
    for (bool twin : {false, true}) {
        TrendTiling t = tiling(120);
        // Both passes share one folder and records are appended, so the file is emptied or the
        // second pass would also see the first one's block.
        writeFile("trendexp.tmp", "");
        EXPECT_TRUE(t.close({1, 120, 120, twin}));
        EXPECT_EQ(readFile("trendexp.tmp"),
                  std::string(twin ? "2" : "1") + "\n120\n1\n120\n120\n1\n120\n314159\n");
    }
}

TEST_F(TrendTilingTest, EndingOneShortLeavesTheLastPointToTheFit) {
    TrendTiling t = tiling(120);
    t.addInterval({1, 120, 119, false});
    EXPECT_EQ(t.nextSeparationStart(), 120);
    // Only point 120 is left, and a single point makes no interval: the click asks to close and
    // the file keeps one record, of separation length 119.
    EXPECT_EQ(t.addInterval(shown(t, 120)), TrendTiling::AddResult::CloseDialog);
    t.close(shown(t, 120));
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n119\n1\n119\n314159\n");
}

TEST_F(TrendTilingTest, OnePointSeriesGivesOnlyTheMarker) {
    {
        TrendTiling t = tiling(1);
        EXPECT_EQ(t.addInterval({1, 1, 1, false}), TrendTiling::AddResult::CloseDialog);
        t.close({1, 1, 1, false});
    }
    {
        TrendTiling t = tiling(1);
        t.close({1, 1, 1, false}); // close box straight away
    }
    // Each closing appends its own marker, so two openings without a usable interval leave two
    // empty blocks.
    EXPECT_EQ(readFile("trendexp.tmp"), "314159\n314159\n");
}

TEST_F(TrendTilingTest, ActivationRestartsTheSeparationButKeepsTheRecords) {
    TrendTiling t = tiling(120);
    t.addInterval({1, 120, 40, false});
    // restart() moves the next start from 41 back to 1 but leaves the file alone, so the new
    // record 1 to 120 follows the old one in the same block.
    t.restart();
    EXPECT_EQ(t.nextSeparationStart(), 1);
    EXPECT_FALSE(t.closedByButton());
    t.close({1, 120, 120, false});
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n1\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendTilingTest, MissingLengthFileKeepsTheLength) {
    TrendTiling t = tiling(50);
    std::remove("filelenght.tmp");
    // With no file to read, the length stays at 50; rereadSeriesLength() below takes the new 70
    // without a restart.
    t.restart();
    EXPECT_EQ(t.seriesLength(), 50);
    writeFile("filelenght.tmp", "70\n");
    t.rereadSeriesLength();
    EXPECT_EQ(t.seriesLength(), 70);
}

class TrendBlockReadTest : public test::TempDirTest {};

// Code 2 asks for the double trend; a and b bound the analysis, c and d the separation, and the
// lengths are worked out from them.
std::string record(int code, int a, int b, int c, int d) {
    return formatTrendRecord(makeTrendRecord(code == 2, a, b, c, d));
}

TEST_F(TrendBlockReadTest, SkipsEarlierBlocksOfAnySize) {
    std::string first;
    for (int k = 0; k < 20; ++k)
        first += record(1, k + 1, k + 1, k + 1, k + 1); // 140 integers
    // Three blocks: twenty records, one record, and an empty one made by two markers in a row.
    writeFile("trendexp.tmp", first + "314159\n" + record(2, 3, 9, 1, 30) + "314159\n" + "314159\n");

    const TrendBlock b1 = readTrendBlock("trendexp.tmp", 1);
    EXPECT_EQ(b1.records.size(), 20u);
    const TrendBlock b2 = readTrendBlock("trendexp.tmp", 2);
    ASSERT_EQ(b2.records.size(), 1u);
    EXPECT_TRUE(b2.complete);
    const TrendRecord& r = b2.records[0];
    EXPECT_EQ(r.modelCode, 2);
    // 9 - 3 + 1 = 7, both ends counted.
    EXPECT_EQ(r.analysisLength, 7);
    EXPECT_EQ(r.analysisFrom, 3);
    EXPECT_EQ(r.analysisTo, 9);
    EXPECT_EQ(r.separationLength, 30);
    EXPECT_EQ(r.separationFrom, 1);
    EXPECT_EQ(r.separationTo, 30);
    const TrendBlock b3 = readTrendBlock("trendexp.tmp", 3);
    EXPECT_TRUE(b3.found && b3.complete && b3.records.empty());
    // Block numbers start at 1. An empty block is found and complete, while one past the last
    // marker is not found at all.
    EXPECT_FALSE(readTrendBlock("trendexp.tmp", 4).found);
    EXPECT_EQ(readTrendBlocks("trendexp.tmp").size(), 3u);
}

TEST_F(TrendBlockReadTest, BlockEndsAtTheEndOfTheFile) {
    // Records read before the stop are kept. Only a file that ends inside a record, here after
    // three of seven integers, counts as incomplete; a bad token between records ends the block
    // even though a marker follows.
    const struct {
        const char* name;
        std::string text;
        size_t records;
        bool complete;
        bool incomplete;
    } cases[] = {
        {"no marker", record(1, 1, 5, 1, 5), 1, false, false},
        {"cut inside a record", record(1, 1, 5, 1, 5) + "1\n5\n1\n", 1, false, true},
        {"bad token", record(1, 1, 5, 1, 5) + "x\n314159\n", 1, false, false},
        {"missing file", "", 0, false, false},
    };
    for (const auto& c : cases) {
        // Empty text stands for a missing file, so the file left by the previous case is removed.
        if (c.text.empty())
            std::remove("trendexp.tmp");
        else
            writeFile("trendexp.tmp", c.text);
        const TrendBlock b = readTrendBlock("trendexp.tmp", 1);
        EXPECT_EQ(b.records.size(), c.records) << c.name;
        EXPECT_EQ(b.complete, c.complete) << c.name;
        EXPECT_EQ(b.incompleteRecord, c.incomplete) << c.name;
    }
}

} // namespace
} // namespace veltrana

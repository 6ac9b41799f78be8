// The batch command's pieces without the fits: the shard hash, the ordered pool, the
// partial tables a killed run leaves and the merge of shards.
#include "session/Batch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace veltrana::batch {
namespace {

TEST(BatchShardTest, HashIsFnv1aAndShardsPartitionTheIds) {
    // Published FNV-1a 64-bit test vectors.
    EXPECT_EQ(stableIdHash(""), 0xcbf29ce484222325ull);
    // Fixed results matter because shards may be computed by separate processes that must agree on
    // who owns an id. The standard std::hash gives no such promise between runs.
    EXPECT_EQ(stableIdHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(stableIdHash("foobar"), 0x85944171f73967e8ull);
    for (int i = 0; i < 200; ++i) {
        const std::string id = "s" + std::to_string(i);
        int shards = 0;
        // Shards are numbered from 1. A sum of exactly 1 rules out both an id that no shard takes
        // and an id that two shards take.
        for (int k = 1; k <= 4; ++k)
            shards += inShard(id, k, 4) ? 1 : 0;
        EXPECT_EQ(shards, 1) << id;
        EXPECT_TRUE(inShard(id, 1, 1));
    }
}

// Builds a finished outcome without a fit. Positions go on from n = 10, so row 1 is position 11
// with value 1.5 and row 2 is position 12 with value 3. The bounds are the same in each row, and
// the comma in the orders forces quotes in the CSV. With 0 rows the series appears in the summary
// but not among the forecasts.
SeriesOutcome outcomeOf(const std::string& id, int rows) {
    SeriesOutcome o;
    o.id = id;
    o.n = 10;
    o.model = "ARIMA";
    o.orders = "0,1,1";
    o.sigma2 = 0.25;
    for (int l = 1; l <= rows; ++l)
        o.rows.push_back({std::to_string(10 + l), l, 1.5 * l, {1.0, 2.0, 0.5, 2.5}});
    return o;
}

TEST(BatchPoolTest, OutcomesComeInInputOrderWhateverFinishesFirst) {
    std::vector<TableSeries> series;
    for (int i = 0; i < 24; ++i) {
        series.emplace_back();
        series.back().name = "s" + std::to_string(i);
    }
    // A permutation of the 24 indexes, so that the order asked for differs from the order of the
    // series. The first outcome must be s3, although s7, third in this list, needs far less time.
    const std::vector<std::size_t> todo{3, 0, 7, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    std::vector<std::string> emitted;
    std::vector<std::size_t> counts;
    runBatch(
        series, todo,
        [](const TableSeries& s) {
            // The early series take longest, so on several threads later ones finish first.
            const int i = std::stoi(s.name.substr(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(i < 4 ? 30 : 1));
            return outcomeOf(s.name, 1);
        },
        [&](SeriesOutcome&& o) { emitted.push_back(o.id); }, [&](std::size_t done) { counts.push_back(done); });
    ASSERT_EQ(emitted.size(), todo.size());
    for (std::size_t i = 0; i < todo.size(); ++i) {
        EXPECT_EQ(emitted[i], series[todo[i]].name);
        // The progress count rises by one for each emitted series, from 1 to 24, with no value
        // skipped or repeated.
        EXPECT_EQ(counts[i], i + 1);
    }
}

class BatchOutputTest : public test::TempDirTest {
  protected:
    // Runs parallel to the row counts below. The middle id has a comma, which tests the quoting,
    // and no forecast rows, so it leaves a trace in the summary alone.
    const std::vector<std::string> ids{"a", "b,2", "c"};
    const std::vector<int> rows{2, 0, 3};
    // Static, because it supplies the initial value of the mark member below.
    static CallMark markOf(const std::string& call) {
        CallMark mark;
        mark.add(call);
        return mark;
    }
    const CallMark mark = markOf("one call");

    // Writes series [from, to) and optionally finishes.
    void writeSeries(BatchOutput& out, std::size_t from, std::size_t to) {
        // A failed ASSERT leaves only this helper and not the test that called it, so the caller
        // goes on to its own checks.
        for (std::size_t i = from; i < to; ++i)
            ASSERT_TRUE(out.write(outcomeOf(ids[i], rows[i])));
    }
    std::pair<std::string, std::string> wholeRun() {
        // The false before the ids asks for a fresh start, where the resume tests pass true. The
        // two texts returned serve as the reference that resumed and merged tables must equal byte
        // for byte.
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, false, ids, mark);
        writeSeries(out, 0, ids.size());
        EXPECT_TRUE(out.finish());
        return {readFile("f.csv"), readFile("s.csv")};
    }
};

TEST_F(BatchOutputTest, TablesAreWrittenWholeUnderTheirNamesAndNothingElseIsLeft) {
    const auto [forecasts, summary] = wholeRun();
    EXPECT_EQ(forecasts, "id,position,step,value,lower80,upper80,lower95,upper95\n"
                         "a,11,1,1.5,1,2,0.5,2.5\na,12,2,3,1,2,0.5,2.5\n"
                         "c,11,1,1.5,1,2,0.5,2.5\nc,12,2,3,1,2,0.5,2.5\nc,13,3,4.5,1,2,0.5,2.5\n");
    EXPECT_EQ(summary, "id,status,message,n,model,orders,aicc,sigma2,ljung_box_p,warning,seconds\n"
                       "a,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n"
                       "\"b,2\",ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n"
                       "c,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n");
    // Two files mean that the partial files are gone. The summary compared above also shows that
    // the call's mark does not get into the finished table.
    const auto files = test::folderFiles();
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(BatchOutputTest, ResumeAfterAKillAtAnyByteGivesTheTablesOfOneRun) {
    const auto [forecasts, summary] = wholeRun();
    // A kill leaves the partial files cut anywhere: every cut of the summary, with the
    // forecasts cut at or after the rows of the series the summary holds.
    // The partial summary starts with the call's mark, which the kill may cut too.
    const std::string markLine = mark.line() + "\n";
    for (std::size_t c = 0; c <= markLine.size() + summary.size(); c += 7) {
        // The cut is counted over the mark and the summary together. A cut inside the mark line
        // leaves s at 0, so no summary text has survived.
        const std::size_t s = c > markLine.size() ? c - markLine.size() : 0;
        for (std::size_t f : {std::size_t(0), forecasts.size() / 3, forecasts.size() - 5, forecasts.size()}) {
            std::remove("f.csv");
            std::remove("s.csv");
            writeFile(".s.csv.veltrana-part", (markLine + summary).substr(0, c));
            // Forecast rows go out before their summary row: never fewer than it names.
            std::size_t complete = 0;
            // Counts the whole lines that survive in the summary, the header among them. One line
            // asks for no forecast rows, two mean that "a" is done and its rows must be there, and
            // from three on the whole forecast file is taken.
            for (std::size_t nl = summary.find('\n'); nl != std::string::npos && nl < s; nl = summary.find('\n', nl + 1))
                ++complete;
            const std::size_t needed = complete <= 1 ? 0 : complete == 2 ? forecasts.find("c,") : forecasts.size();
            // The forecasts may hold more than the summary vouches for. With an empty summary and
            // a full forecast file, resuming has to drop those rows, or they would appear twice
            // after the series are written again.
            writeFile(".f.csv.veltrana-part", forecasts.substr(0, std::max(f, needed)));
            BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, ids, mark);
            ASSERT_EQ(out.fault(), OutputFault::None);
            // resumed() is the number of leading series already complete, so it is also the index
            // of the first one still to be written.
            writeSeries(out, out.resumed(), ids.size());
            ASSERT_TRUE(out.finish());
            EXPECT_EQ(readFile("f.csv"), forecasts) << s << ' ' << f;
            EXPECT_EQ(readFile("s.csv"), summary) << s << ' ' << f;
            EXPECT_EQ(test::folderFiles().size(), 2u);
        }
    }
}

TEST_F(BatchOutputTest, ResumeTakesFinishedTablesAndStartsOverOnAnotherInput) {
    const auto [forecasts, summary] = wholeRun();
    {
        // Killed between the two renames: the forecasts are in place, the summary partial.
        writeFile(".s.csv.veltrana-part", mark.line() + "\n" + summary);
        std::remove("s.csv");
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, ids, mark);
        // All three series are taken over, so finish() follows without a single write and has just
        // the summary left to put in place.
        EXPECT_EQ(out.resumed(), 3u);
        ASSERT_TRUE(out.finish());
        EXPECT_EQ(readFile("f.csv"), forecasts);
        EXPECT_EQ(readFile("s.csv"), summary);
    }
    {
        // Series are taken over as long as they match the new ids from the start. "a" matches, the
        // second does not, and so "c" has to be written again although the old tables hold it.
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, {"a", "c"}, mark);
        EXPECT_EQ(out.resumed(), 1u); // "b,2" is not the second id any more
        ASSERT_TRUE(out.write(outcomeOf("c", 3)));
        ASSERT_TRUE(out.finish());
        EXPECT_EQ(readFile("s.csv"), "id,status,message,n,model,orders,aicc,sigma2,ljung_box_p,warning,seconds\n"
                                     "a,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n"
                                     "c,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n");
    }
    {
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, {"z"}, mark);
        EXPECT_EQ(out.resumed(), 0u);
    }
}

TEST_F(BatchOutputTest, ResumeRefusesPartialFilesOfAnotherCallAndLeavesThem) {
    const auto [forecasts, summary] = wholeRun();
    std::remove("f.csv");
    std::remove("s.csv");
    // Ends just after the row of "b,2", at a line end, so the rows themselves are well formed and
    // the mark alone can be the reason to refuse.
    const std::string cut = summary.substr(0, summary.find("\nc,") + 1); // a and "b,2"
    for (const std::string& first : {markOf("another call").line() + "\n", std::string()}) {
        // Another call's mark, or a partial file without one.
        writeFile(".s.csv.veltrana-part", first + cut);
        writeFile(".f.csv.veltrana-part", forecasts);
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, ids, mark);
        EXPECT_EQ(out.fault(), OutputFault::OtherCall);
        EXPECT_EQ(out.faultFile(), ".s.csv.veltrana-part");
        // The object is still alive at this point, so the refusal is already known to have left
        // both files as they were before anything is done with them.
        EXPECT_EQ(readFile(".s.csv.veltrana-part"), first + cut);
        EXPECT_EQ(readFile(".f.csv.veltrana-part"), forecasts);
    }
}

TEST_F(BatchOutputTest, ShardsMergeIntoTheTablesOfOneRun) {
    const auto [forecasts, summary] = wholeRun();
    // Shards with bounds at other levels merge as well, their header kept.
    const std::vector<std::vector<std::size_t>> shards{{0, 2}, {1}};
    for (const std::vector<double>& levels : {defaultLevels(), std::vector<double>{50, 99.5}}) {
        std::vector<std::string> parts;
        for (std::size_t k = 0; k < shards.size(); ++k) {
            std::vector<std::string> shardIds;
            for (std::size_t i : shards[k])
                shardIds.push_back(ids[i]);
            const std::string prefix = levels == defaultLevels() ? "" : "l";
            const std::string f = prefix + "f" + std::to_string(k) + ".csv", s = prefix + "s" + std::to_string(k) + ".csv";
            BatchOutput out({f, s, false, levels}, nullptr, false, shardIds, mark);
            for (std::size_t i : shards[k])
                ASSERT_TRUE(out.write(outcomeOf(ids[i], rows[i])));
            ASSERT_TRUE(out.finish());
            // Putting each pair in front hands the parts over as s1, f1, s0, f0, with summaries
            // and forecasts mixed. The merge has to tell the two kinds apart by content.
            parts.insert(parts.begin(), {s, f}); // any order
        }
        const MergeResult merged = mergeBatchParts(ids, parts);
        ASSERT_EQ(merged.fault, MergeFault::None) << merged.word;
        std::string expected = forecasts;
        // Only the header differs between the two rounds, since outcomeOf() gives the same bounds
        // whatever levels they are written under.
        if (levels != defaultLevels())
            expected.replace(0, expected.find('\n'), "id,position,step,value,lower50,upper50,lower99.5,upper99.5");
        EXPECT_EQ(merged.forecasts, expected);
        EXPECT_EQ(merged.summary, summary);
    }
    writeFile("d1.csv", forecastHeader(true) + "\n");

    writeFile("other.txt", "hello\n");
    struct Case {
        std::vector<std::string> ids, parts;
        MergeFault fault;
        const char* word;
    };
    // These cases reuse the shard files left by the loop above. The word is the first offending id
    // or file: s0.csv alone lacks "b,2", and the ids without "c" make its row unknown. The tables
    // lf1.csv and d1.csv have a header but no rows, so a mismatch has to be found from the header
    // alone.
    const Case cases[] = {
        {ids, {"s0.csv", "s1.csv", "s0.csv"}, MergeFault::Duplicate, "a"},
        {ids, {"f0.csv", "f0.csv", "s0.csv", "s1.csv"}, MergeFault::Duplicate, "a"},
        {ids, {"s0.csv"}, MergeFault::Missing, "b,2"},
        {{"a", "b,2"}, {"s0.csv", "s1.csv"}, MergeFault::Unknown, "c"},
        {ids, {"other.txt"}, MergeFault::NotATable, "other.txt"},
        {ids, {"f0.csv", "lf1.csv", "s0.csv", "s1.csv"}, MergeFault::MixedLevels, "lf1.csv"},
        {ids, {"f0.csv", "d1.csv", "s0.csv", "s1.csv"}, MergeFault::MixedDates, "d1.csv"},
        {ids, {"gone.csv"}, MergeFault::CannotRead, "gone.csv"},
    };
    for (const Case& c : cases) {
        const MergeResult r = mergeBatchParts(c.ids, c.parts);
        EXPECT_EQ(r.fault, c.fault) << c.word;
        EXPECT_EQ(r.word, c.word);
    }
}

} // namespace
} // namespace veltrana::batch

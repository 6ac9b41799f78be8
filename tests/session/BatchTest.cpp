// The batch command's pieces without the fits: the table reader, the dates, the shard
// hash, the ordered pool, the partial tables a killed run leaves and the merge of shards.
#include "session/Batch.h"
#include "session/BatchDates.h"
#include "session/SeriesTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace veltrana::batch {
namespace {

SeriesTable read(const std::string& text) {
    std::istringstream in(text);
    return readSeriesTable(in);
}

std::string describe(const SeriesTable& t) {
    std::ostringstream s;
    s << (t.hasDates ? "dates" : "no dates");
    for (const TableSeries& series : t.series) {
        s << " | " << series.id << ":";
        for (float v : series.values)
            s << ' ' << v;
        for (const std::string& d : series.dates)
            s << " @" << d;
        if (series.fault)
            s << " fault " << static_cast<int>(series.fault->kind) << " row " << series.fault->row << " '"
              << series.fault->token << "'";
    }
    return s.str();
}

TEST(SeriesTableTest, ReadsLongAndWideTablesWithTheirFaultsPerSeries) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"long with dates, ids interleaved", "id,date,value\na,2000,1\nb,2000,5\na,2001,2.5\n",
         "dates | a: 1 2.5 @2000 @2001 | b: 5 @2000"},
        {"long, columns by name in any order, CR LF, quotes", "Value,ID\r\n3,\"x,y\"\r\n4,\"x,y\"\r\n",
         "no dates | x,y: 3 4"},
        {"a missing value names its row and stops only its series", "id,value\na,1\nb,\na,2\nb,3\n",
         "no dates | a: 1 2 | b: fault 0 row 3 ''"},
        {"not a number, out of range", "id,value\na,1x\nb,1e39\nc,NA\n",
         "no dates | a: fault 1 row 2 '1x' | b: fault 2 row 3 '1e39' | c: fault 0 row 4 'NA'"},
        {"wide with a date column and ragged ends", "date,p,q\n2000-01,1,7\n2000-02,2,\n2000-03,3,\n",
         "dates | p: 1 2 3 @2000-01 @2000-02 @2000-03 | q: 7 @2000-01"},
        {"wide gap inside a series", "p,q\n1,7\n,8\n3,9\n", "no dates | p: 1 fault 0 row 3 '' | q: 7 8 9"},
        {"tab separated", "id\tvalue\na\t1\n", "no dates | a: 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(read(c.text)), c.expected) << c.name;

    struct Refusal {
        const char* text;
        TableFault fault;
        long long row;
    };
    const Refusal refusals[] = {{"", TableFault::Empty, 0},
                                {"id,value\n", TableFault::NoRows, 0},
                                {"date\n2000\n", TableFault::NoSeries, 0},
                                {"a,b,a\n1,2,3\n", TableFault::DuplicateId, 0},
                                {"id,value\na,1\nb\n", TableFault::RowTooShort, 3}};
    for (const Refusal& r : refusals) {
        const SeriesTable t = read(r.text);
        EXPECT_EQ(t.fault, r.fault) << r.text;
        EXPECT_EQ(t.faultRow, r.row) << r.text;
        EXPECT_TRUE(t.series.empty()) << r.text;
    }
}

TEST(BatchDatesTest, ExtendsEachFormAndNamesItsCycle) {
    struct Case {
        std::vector<std::string> dates;
        int steps;
        const char* after;
        int period; // 0: none
    };
    const Case cases[] = {
        {{"1999", "2000"}, 3, "2003", 0},
        {{"1990", "2000"}, 1, "2010", 0},
        {{"2000-Q3", "2000-Q4"}, 1, "2001-Q1", 4},
        {{"2000-11", "2000-12"}, 2, "2001-02", 12},
        {{"2000-01", "2000-04"}, 1, "2000-07", 4},
        {{"2019-12-31", "2020-01-31"}, 1, "2020-02-29", 12}, // the month's last day
        {{"2020-02-28", "2020-02-29"}, 1, "2020-03-01", 7},
        {{"2020-12-25", "2021-01-01"}, 2, "2021-01-15", 52},
        {{"2000"}, 1, "2001", 0},
    };
    for (const Case& c : cases) {
        const std::optional<DateStep> step = dateStep(c.dates);
        ASSERT_TRUE(step) << c.dates.back();
        EXPECT_EQ(dateAfter(c.dates.back(), *step, c.steps), c.after) << c.dates.back();
        EXPECT_EQ(seasonalPeriod(*step).value_or(0), c.period) << c.dates.back();
    }
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {}, {"2000", "2000"}, {"2001", "2000"}, {"2000-13"}, {"2000-02-30"}, {"2000", "2000-01"}, {"soon"}})
        EXPECT_FALSE(dateStep(bad)) << (bad.empty() ? "" : bad.back());
}

TEST(BatchShardTest, HashIsFnv1aAndShardsPartitionTheIds) {
    // Published FNV-1a 64-bit test vectors.
    EXPECT_EQ(stableIdHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(stableIdHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(stableIdHash("foobar"), 0x85944171f73967e8ull);
    for (int i = 0; i < 200; ++i) {
        const std::string id = "s" + std::to_string(i);
        int shards = 0;
        for (int k = 1; k <= 4; ++k)
            shards += inShard(id, k, 4) ? 1 : 0;
        EXPECT_EQ(shards, 1) << id;
        EXPECT_TRUE(inShard(id, 1, 1));
    }
}

SeriesOutcome outcomeOf(const std::string& id, int rows) {
    SeriesOutcome o;
    o.id = id;
    o.n = 10;
    o.model = "ARIMA";
    o.orders = "0,1,1";
    o.sigma2 = 0.25;
    for (int l = 1; l <= rows; ++l)
        o.rows.push_back({std::to_string(10 + l), l, 1.5 * l, 1.0, 2.0, 0.5, 2.5});
    return o;
}

TEST(BatchPoolTest, OutcomesComeInInputOrderWhateverFinishesFirst) {
    std::vector<TableSeries> series;
    for (int i = 0; i < 24; ++i)
        series.push_back(TableSeries{"s" + std::to_string(i), {}, {}, std::nullopt, 0});
    const std::vector<std::size_t> todo{3, 0, 7, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    std::vector<std::string> emitted;
    std::vector<std::size_t> counts;
    runBatch(
        series, todo,
        [](const TableSeries& s) {
            // The early series take longest, so on several threads later ones finish first.
            const int i = std::stoi(s.id.substr(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(i < 4 ? 30 : 1));
            return outcomeOf(s.id, 1);
        },
        [&](SeriesOutcome&& o) { emitted.push_back(o.id); }, [&](std::size_t done) { counts.push_back(done); });
    ASSERT_EQ(emitted.size(), todo.size());
    for (std::size_t i = 0; i < todo.size(); ++i) {
        EXPECT_EQ(emitted[i], series[todo[i]].id);
        EXPECT_EQ(counts[i], i + 1);
    }
}

class BatchOutputTest : public test::TempDirTest {
  protected:
    const std::vector<std::string> ids{"a", "b,2", "c"};
    const std::vector<int> rows{2, 0, 3};

    // Writes series [from, to) and optionally finishes.
    void writeSeries(BatchOutput& out, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            ASSERT_TRUE(out.write(outcomeOf(ids[i], rows[i])));
    }
    std::pair<std::string, std::string> wholeRun() {
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, false, ids);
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
    const auto files = test::folderFiles();
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(BatchOutputTest, ResumeAfterAKillAtAnyByteGivesTheTablesOfOneRun) {
    const auto [forecasts, summary] = wholeRun();
    // A kill leaves the partial files cut anywhere: every cut of the summary, with the
    // forecasts cut at or after the rows of the series the summary holds.
    for (std::size_t s = 0; s <= summary.size(); s += 7) {
        for (std::size_t f : {std::size_t(0), forecasts.size() / 3, forecasts.size() - 5, forecasts.size()}) {
            std::remove("f.csv");
            std::remove("s.csv");
            writeFile(".s.csv.veltrana-part", summary.substr(0, s));
            // Forecast rows go out before their summary row: never fewer than it names.
            std::size_t complete = 0;
            for (std::size_t nl = summary.find('\n'); nl != std::string::npos && nl < s; nl = summary.find('\n', nl + 1))
                ++complete;
            const std::size_t needed = complete <= 1 ? 0 : complete == 2 ? forecasts.find("c,") : forecasts.size();
            writeFile(".f.csv.veltrana-part", forecasts.substr(0, std::max(f, needed)));
            BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, ids);
            ASSERT_EQ(out.fault(), OutputFault::None);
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
        std::rename("s.csv", ".s.csv.veltrana-part");
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, ids);
        EXPECT_EQ(out.resumed(), 3u);
        ASSERT_TRUE(out.finish());
        EXPECT_EQ(readFile("f.csv"), forecasts);
        EXPECT_EQ(readFile("s.csv"), summary);
    }
    {
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, {"a", "c"});
        EXPECT_EQ(out.resumed(), 1u); // "b,2" is not the second id any more
        ASSERT_TRUE(out.write(outcomeOf("c", 3)));
        ASSERT_TRUE(out.finish());
        EXPECT_EQ(readFile("s.csv"), "id,status,message,n,model,orders,aicc,sigma2,ljung_box_p,warning,seconds\n"
                                     "a,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n"
                                     "c,ok,,10,ARIMA,\"0,1,1\",,0.25,,,0.000\n");
    }
    {
        BatchOutput out({"f.csv", "s.csv", false}, nullptr, true, {"z"});
        EXPECT_EQ(out.resumed(), 0u);
    }
}

TEST_F(BatchOutputTest, ShardsMergeIntoTheTablesOfOneRun) {
    const auto [forecasts, summary] = wholeRun();
    const std::vector<std::vector<std::size_t>> shards{{0, 2}, {1}};
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < shards.size(); ++k) {
        std::vector<std::string> shardIds;
        for (std::size_t i : shards[k])
            shardIds.push_back(ids[i]);
        const std::string f = "f" + std::to_string(k) + ".csv", s = "s" + std::to_string(k) + ".csv";
        BatchOutput out({f, s, false}, nullptr, false, shardIds);
        for (std::size_t i : shards[k])
            ASSERT_TRUE(out.write(outcomeOf(ids[i], rows[i])));
        ASSERT_TRUE(out.finish());
        parts.insert(parts.begin(), {s, f}); // any order
    }
    const MergeResult merged = mergeBatchParts(ids, parts);
    ASSERT_EQ(merged.fault, MergeFault::None) << merged.word;
    EXPECT_EQ(merged.forecasts, forecasts);
    EXPECT_EQ(merged.summary, summary);

    writeFile("other.txt", "hello\n");
    struct Case {
        std::vector<std::string> ids, parts;
        MergeFault fault;
        const char* word;
    };
    const Case cases[] = {
        {ids, {"s0.csv", "s1.csv", "s0.csv"}, MergeFault::Duplicate, "a"},
        {ids, {"f0.csv", "f0.csv", "s0.csv", "s1.csv"}, MergeFault::Duplicate, "a"},
        {ids, {"s0.csv"}, MergeFault::Missing, "b,2"},
        {{"a", "b,2"}, {"s0.csv", "s1.csv"}, MergeFault::Unknown, "c"},
        {ids, {"other.txt"}, MergeFault::NotATable, "other.txt"},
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

// The batch command as a script runs it: its rows against `run` on each series, thread
// counts, a resume, shards through GNU parallel and a simulated Slurm array, failures.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace veltrana {
namespace {

namespace fs = std::filesystem;
using test::runCli;
using test::runProcess;

std::vector<std::string> fileLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The summary without its last column, the fits' times.
std::string withoutSeconds(const std::string& summary) {
    std::string out;
    for (const std::string& line : fileLines(summary))
        out += line.substr(0, line.rfind(',')) + "\n";
    return out;
}

class CliBatchTest : public test::TempDirTest {
  protected:
    // A long table id,value of the test series (cut to `length` values each when given).
    void writeTable(const std::string& name, const std::vector<std::string>& sources, int length = 0) {
        std::string table = "id,value\n";
        for (const std::string& source : sources) {
            int n = 0;
            for (const std::string& v : fileLines(readWholeData(source)))
                if (!v.empty() && (length == 0 || n++ < length)) table += source + "," + v + "\n";
        }
        writeFile(name, table);
    }
    static std::string readWholeData(const std::string& source) {
        std::ifstream in(test::dataFile(source), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const std::vector<std::string> sources{"nile.txt", "trend-arma-200.txt", "mean500-200.txt"};
};

TEST_F(CliBatchTest, EverySeriesGetsTheRowsOfRunOnItAlone) {
    writeTable("table.csv", sources);
    const std::vector<std::vector<std::string>> optionSets{
        {"--arima", "1,1,1", "--forecast", "end,5"},
        {"--arima-variant", "2", "--all-values", "--forecast", "end,4,3"},
        {"--trend", "1-100/100", "--arima", "0,1,1", "--precise", "--forecast", "end,6"},
        {"--arima", "auto", "--season", "12", "--forecast", "end,13"},
        {"--ets", "auto", "--forecast", "end,3"},
        {"--method", "auto", "--forecast", "end,3"},
        // Other levels: a pair of bound columns each, in the order given.
        {"--arima", "1,1,1", "--forecast", "end,5", "--level", "99,50"},
        {"--method", "combination", "--forecast", "end,3", "--level", "50,80,99.5"},
        // A closing method after trend steps, or with zeros left out, ends a plan.
        {"--trend", "1-100/100", "--ets", "auto", "--forecast", "end,4"},
        {"--trend", "1-50/50,51-100/100", "--theta", "--forecast", "end,3", "--level", "90,50"},
        {"--exclude-zero", "--method", "combination", "--forecast", "end,2"},
        {"--trend", "1-100/100", "--method", "auto", "--forecast", "end,1"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        std::vector<std::string> args{"batch", "table.csv", "--output", "f.csv", "--summary", "s.csv", "--intervals"};
        args.insert(args.end(), options.begin(), options.end());
        const auto batch = runCli(args);
        ASSERT_EQ(batch.exitStatus, 0) << options[1] << batch.err;
        const std::vector<std::string> rows = fileLines(readFile("f.csv"));
        std::vector<std::string> expected;
        for (const std::string& source : sources) {
            writeFile("one.txt", readWholeData(source));
            std::vector<std::string> run{"run", "one.txt", "--intervals", "--export", "e.csv"};
            run.insert(run.end(), options.begin(), options.end());
            const auto single = runCli(run);
            ASSERT_EQ(single.exitStatus, 0) << source << single.err;
            const std::vector<std::string> exported = fileLines(readFile("e.csv"));
            if (expected.empty()) expected.push_back("id,position,step" + exported.at(0).substr(8));
            for (std::size_t r = 1; r < exported.size(); ++r) {
                const std::string& e = exported[r];
                const std::size_t comma = e.find(',');
                expected.push_back(source + "," + e.substr(0, comma) + "," + std::to_string(r) + e.substr(comma));
            }
            // The chosen orders are the run's.
            const std::string summary = readFile("s.csv");
            if (single.out.rfind("orders: ", 0) == 0) {
                const std::string orders = fileLines(single.out)[0].substr(8);
                EXPECT_NE(summary.find(source + ",ok,,"), std::string::npos) << summary;
                EXPECT_NE(summary.find(",\"" + orders + ";12,"), std::string::npos) << orders << summary;
            }
        }
        EXPECT_EQ(rows, expected) << options[1];
        const auto level = std::find(options.begin(), options.end(), "--level");
        const std::map<std::string, std::string> heads{
            {"", "id,position,step,value,lower80,upper80,lower95,upper95"},
            {"99,50", "id,position,step,value,lower99,upper99,lower50,upper50"},
            {"50,80,99.5", "id,position,step,value,lower50,upper50,lower80,upper80,lower99.5,upper99.5"},
            {"90,50", "id,position,step,value,lower90,upper90,lower50,upper50"}};
        EXPECT_EQ(rows.at(0), heads.at(level == options.end() ? "" : *(level + 1)));
    }
}

TEST_F(CliBatchTest, ThreadCountChangesNoByte) {
    // Nine series: pieces of the test series of different lengths.
    std::string table = "id,value\n";
    for (int k = 0; k < 9; ++k) {
        const std::vector<std::string> v = fileLines(readWholeData(sources[static_cast<std::size_t>(k % 3)]));
        for (int i = k * 7; i < 90 + k * 7 && i < static_cast<int>(v.size()); ++i)
            table += "p" + std::to_string(k) + "," + v[static_cast<std::size_t>(i)] + "\n";
    }
    writeFile("table.csv", table);
    std::string forecasts, summary;
    for (const char* threads : {"1", "3"}) {
        const auto r = runCli({"batch", "table.csv", "--arima", "auto", "--all-values", "--forecast", "end,8",
                               "--intervals", "--output", "f.csv", "--summary", "s.csv"},
                              {{"VELTRANA_THREADS", threads}});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        if (forecasts.empty()) {
            forecasts = readFile("f.csv");
            summary = withoutSeconds(readFile("s.csv"));
            EXPECT_EQ(fileLines(summary).size(), 10u);
        } else {
            EXPECT_EQ(readFile("f.csv"), forecasts);
            EXPECT_EQ(withoutSeconds(readFile("s.csv")), summary);
        }
        // The tables and nothing else: no working file, no lock.
        EXPECT_EQ(test::folderFiles().size(), 3u);
    }
}

TEST_F(CliBatchTest, ResumeTakesUpTablesCutByAKill) {
    writeTable("table.csv", sources);
    const std::vector<std::string> call{"batch", "table.csv", "--arima",  "1,1,1", "--all-values", "--forecast",
                                        "end,4", "--output",  "f.csv", "--summary", "s.csv"};
    ASSERT_EQ(runCli(call).exitStatus, 0);
    const std::string forecasts = readFile("f.csv"), summary = readFile("s.csv");
    // Killed while the third series was written: its summary row half out, some of its
    // forecast rows out too.
    const std::size_t third = summary.find("mean500");
    std::remove("f.csv");
    std::remove("s.csv");
    // The partial files keep the call's mark on their first line: a run that cannot put
    // its tables in place (a folder where the forecasts go) leaves them with it.
    fs::create_directories("f.csv/in-the-way");
    ASSERT_EQ(runCli(call).exitStatus, 1);
    fs::remove_all("f.csv");
    const std::string mark = readFile(".s.csv.veltrana-part").substr(0, readFile(".s.csv.veltrana-part").find('\n') + 1);
    ASSERT_EQ(mark.rfind("#veltrana-batch ", 0), 0u) << mark;
    auto cutTables = [&] {
        writeFile(".s.csv.veltrana-part", mark + summary.substr(0, third + 9));
        writeFile(".f.csv.veltrana-part", forecasts.substr(0, forecasts.find("mean500") + 30));
    };
    std::vector<std::string> resumed = call;
    resumed.push_back("--resume");
    // Another input, other options or another language: refused, and nothing is touched.
    std::vector<std::string> otherOrders = resumed, otherLanguage = resumed, otherLevels = resumed;
    otherOrders[3] = "0,1,1";
    otherLanguage.insert(otherLanguage.end(), {"--lang", "ru"});
    otherLevels.insert(otherLevels.end(), {"--level", "50,99"});
    writeTable("short.csv", sources, 150);
    std::vector<std::string> otherInput = resumed;
    otherInput[1] = "short.csv";
    for (const auto& other : {otherOrders, otherLanguage, otherInput, otherLevels}) {
        cutTables();
        const auto refused = runCli(other);
        EXPECT_EQ(refused.exitStatus, 2) << other[3] << refused.err;
        EXPECT_NE(refused.err.find(".s.csv.veltrana-part"), std::string::npos) << refused.err;
        EXPECT_EQ(readFile(".s.csv.veltrana-part"), mark + summary.substr(0, third + 9));
    }
    cutTables();
    const auto r = runCli(resumed);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile("f.csv"), forecasts);
    EXPECT_EQ(withoutSeconds(readFile("s.csv")), withoutSeconds(summary));
    // The first two series came from the cut tables, whatever their time column said.
    EXPECT_EQ(fileLines(readFile("s.csv"))[1], fileLines(summary)[1]);
    EXPECT_EQ(test::folderFiles().size(), 4u); // and short.csv
}

TEST_F(CliBatchTest, AcceptanceRunKillsShardsAndArrayGiveOneRunsTables) {
    // The acceptance script on a small set: three kills and resumes, four shards through
    // GNU parallel, a simulated Slurm array, each against one run.
    const auto r = runProcess({"/bin/sh", std::string(VELTRANA_SOURCE_DIR) + "/scripts/batch-acceptance", "80",
                               VELTRANA_CLI_PATH});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("resumed after three kills: identical"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("four shards through GNU parallel: identical"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("simulated Slurm array of three tasks: identical"), std::string::npos) << r.out;
}

TEST_F(CliBatchTest, AFailingSeriesGetsItsRowAndTheExitStatusOne) {
    std::string table = "id,date,value\n";
    const std::vector<std::string> v = fileLines(readWholeData("nile.txt"));
    for (int i = 0; i < 100; ++i)
        table += "nile," + std::to_string(1871 + i) + "," + v[static_cast<std::size_t>(i)] + "\n";
    table += "gap,2000,1\ngap,2001,\ngap,2002,3\nshort,2000,1\nshort,2001,2\nword,2000,x\n";
    // One value more than a data file holds: refused as the run refuses that file.
    for (int i = 0; i < 1000; ++i)
        table += "long," + std::to_string(1000 + i) + "," + std::to_string(i % 7) + "\n";
    writeFile("table.csv", table);
    const auto r = runCli({"batch", "table.csv", "--arima", "0,1,1", "--all-values", "--forecast", "end,2",
                           "--output", "-", "--summary", "s.csv"});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    const std::vector<std::string> out = fileLines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0], "id,date,step,value,lower80,upper80,lower95,upper95");
    EXPECT_EQ(out[1].substr(0, 12), "nile,1971,1,");
    EXPECT_EQ(out[2].substr(0, 12), "nile,1972,2,");
    const std::vector<std::string> s = fileLines(withoutSeconds(readFile("s.csv")));
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[1].substr(0, 8), "nile,ok,");
    EXPECT_EQ(s[2], "gap,data,\"table.csv, series \"\"gap\"\", line 103: missing values inside the series, at lines "
                    "103; fill them by linear interpolation or mend the file.\",0,,,,,,");
    EXPECT_EQ(s[3].substr(0, 13), "short,failed,") << s[3];
    EXPECT_EQ(s[4], "word,data,\"table.csv, series \"\"word\"\", line 107: \"\"x\"\" is not a number.\",0,,,,,,");
    EXPECT_EQ(s[5], "long,failed,\"table.csv, series \"\"long\"\", line 1107: more than 999 values; take the newest "
                    "999 or shorten the file.\",1000,,,,,,");
    EXPECT_NE(r.err.find("5 series, 4 failed"), std::string::npos) << r.err;

    // A closing method that cannot fit what the trend step left fails the series as the
    // run fails that file, naming its own method, whatever step file the folder holds.
    writeFile("closing.tmp", "theta - 1\n");
    writeFile("one.txt", "1\n2\n4\n3\n5\n6\n8\n");
    writeFile("seven.csv", "id,value\nseven,1\nseven,2\nseven,4\nseven,3\nseven,5\nseven,6\nseven,8\n");
    const std::vector<std::string> model{"--trend", "1-7/7", "--ets", "MAM", "--season", "2", "--forecast", "end,2"};
    std::vector<std::string> call{"batch", "seven.csv", "--output", "f.csv", "--summary", "s.csv"};
    call.insert(call.end(), model.begin(), model.end());
    EXPECT_EQ(runCli(call).exitStatus, 1);
    writeFile("closing.tmp", "theta - 1\n");
    std::vector<std::string> run{"run", "one.txt"};
    run.insert(run.end(), model.begin(), model.end());
    const auto single = runCli(run);
    EXPECT_EQ(single.exitStatus, 1);
    ASSERT_FALSE(single.err.empty());
    EXPECT_EQ(single.err, "Step 2 (Exponential smoothing) failed: Exponential smoothing could not be fitted: too few "
                          "values for the model\n");
    EXPECT_EQ(fileLines(withoutSeconds(readFile("s.csv"))).at(1),
              "seven,failed," + single.err.substr(0, single.err.size() - 1) + ",7,,,,,,");
}

TEST_F(CliBatchTest, WrongCallsAreRefusedWithStatusTwo) {
    writeTable("table.csv", sources, 30);
    const std::vector<std::vector<std::string>> calls{
        {"batch", "table.csv", "--shard", "0/2"},
        {"batch", "table.csv", "--shard", "3/2"},
        {"batch", "table.csv", "--resume"},
        {"batch", "table.csv", "--season", "auto", "--arima", "0,1,1"},
        {"batch", "table.csv", "--forecast", "5,3"},
        {"batch", "table.csv", "--summary", "-"},
        {"batch", "table.csv", "--intervals"},
        {"batch", "table.csv", "more.csv"},
        {"batch", "table.csv", "--arima", "0,1,1", "--forecast", "end,3", "--intervals", "--level", "90,100"},
        {"batch-merge", "table.csv"},
        {"batch"},
    };
    for (const auto& call : calls) {
        const auto r = runCli(call);
        EXPECT_EQ(r.exitStatus, 2) << call.back() << r.err;
        EXPECT_EQ(test::folderFiles().size(), 1u) << call.back();
    }
    const auto missing = runCli({"batch", "none.csv"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "none.csv: the file cannot be read (No such file or directory).\n");
}

TEST_F(CliBatchTest, WideTableFromStandardInputForecastsItsDatesAndSeasons) {
    // Ten years of monthly values in a wide table, read from standard input (--wide) and
    // from the file (told wide by its header); "--season auto" takes the period 12 of the
    // monthly dates.
    std::string table = "date,a,b\n";
    const std::vector<std::string> v = fileLines(readWholeData("trend-arma-200.txt"));
    for (int t = 0; t < 120; ++t) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d", 2000 + t / 12, t % 12 + 1);
        table += std::string(date) + "," + v[static_cast<std::size_t>(t)] + "," + v[static_cast<std::size_t>(t + 50)] + "\n";
    }
    writeFile("wide.csv", table);
    const auto r = runProcess({"/bin/sh", "-c",
                               std::string("\"") + VELTRANA_CLI_PATH +
                                   "\" batch - --wide --arima auto --season auto --forecast end,2 --summary s.csv < wide.csv"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto fromFile = runCli({"batch", "wide.csv", "--arima", "auto", "--season", "auto", "--forecast", "end,2"});
    EXPECT_EQ(fromFile.out, r.out);
    const std::vector<std::string> out = fileLines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    EXPECT_EQ(out[1].substr(0, 12), "a,2010-01,1,");
    EXPECT_EQ(out[4].substr(0, 12), "b,2010-02,2,");
    const std::string summary = readFile("s.csv");
    EXPECT_EQ(fileLines(summary).size(), 3u);
    EXPECT_NE(summary.find(";12,"), std::string::npos) << summary;
}

} // namespace
} // namespace veltrana

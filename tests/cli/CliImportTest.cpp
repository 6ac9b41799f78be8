// Data files through the runner: the fixture table's values and refusals, the options
// that steer the reading, and the dates carried to the seasonal period.
#include "workfiles/DataImport.h"
#include "support/ImportCases.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

class CliImportTest : public test::TempDirTest {};

std::vector<std::string> optionWords(const test::ImportCase& c) {
    std::vector<std::string> words;
    std::istringstream opts(c.options);
    for (std::string o; std::getline(opts, o, ';');) {
        if (o == "comma") words.insert(words.end(), {"--decimal-comma"});
        else if (o == "fill") words.insert(words.end(), {"--fill", "linear"});
        else if (o == "dmy" || o == "mdy") words.insert(words.end(), {"--date-order", o});
        else if (o.rfind("last=", 0) == 0) words.insert(words.end(), {"--last-values", o.substr(5)});
        else if (o.rfind("column=", 0) == 0) words.insert(words.end(), {"--column", o.substr(7)});
    }
    return words;
}

TEST_F(CliImportTest, EveryImportCaseGivesItsValuesOrItsRefusal) {
    for (const test::ImportCase& c : test::importCases()) {
        SCOPED_TRACE(c.label());
        const std::string path = test::importCasePath(c.file);
        std::vector<std::string> args{"run", path, "--arima", "0,1,0", "--all-values"};
        for (const std::string& w : optionWords(c)) args.push_back(w);
        for (const char* f : {"filename.tmp", "filelenght.tmp", "import.tmp"}) std::filesystem::remove(f);
        const auto r = runCli(args);
        if (c.refused) {
            EXPECT_EQ(r.exitStatus, 1);
            // A missing file is "Choose a file!", as it always was.
            if (std::filesystem::exists(path)) {
                EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
            }
            const long line = std::stol(c.keys.at("line"));
            if (line > 0) {
                EXPECT_NE(r.err.find("line " + std::to_string(line)), std::string::npos) << r.err;
            }
            if (c.keys.count("token")) {
                EXPECT_NE(r.err.find(c.keys.at("token")), std::string::npos) << r.err;
            }
            EXPECT_FALSE(exists("filename.tmp"));
            continue;
        }
        EXPECT_EQ(r.err.find(", line "), std::string::npos) << r.err;
        EXPECT_EQ(readFile("filelenght.tmp"), std::to_string(c.count) + "\n");
        // What every later command of the plan reads, by the runner's "import.tmp".
        const std::vector<float> values = readDataFile(path, 999).values;
        ASSERT_EQ(static_cast<long>(values.size()), c.count);
        EXPECT_EQ(values.front(), std::stof(c.keys.at("first")));
        EXPECT_EQ(values.back(), std::stof(c.keys.at("last")));
    }
}

// The Russian refusal names the same file, line and token.
TEST_F(CliImportTest, RefusalsInRussian) {
    const std::string path = test::importCasePath("bad-token.txt");
    const auto r = runCli({"run", path, "--arima", "0,1,0", "--lang", "ru"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, path + ", строка 3: «7abc» — не число.\n");
}

TEST_F(CliImportTest, ReadingOptionsRefuseBadValues) {
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--fill", "cubic"}, {"--last-values", "1000"}, {"--last-values", "0"},
          {"--date-order", "ymd"}, {"--column", ""}, {"--decimal-comma=yes"}}) {
        std::vector<std::string> args{"run", "x.csv"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(runCli(args).exitStatus, 2) << bad.front();
    }
}

// 48 months of a pure seasonal pattern: --season auto takes period 12 from the dates.
TEST_F(CliImportTest, MonthlyDatesGiveTheSeasonalPeriod) {
    std::string text = "month;sales\n";
    for (int k = 0; k < 48; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "%d-%02d;%d,5\n", 2020 + k / 12, k % 12 + 1,
                      100 + 10 * static_cast<int>(std::lround(5 * std::sin(k * M_PI / 6))) + k);
        text += line;
    }
    writeFile("sales.csv", text);
    const auto r = runCli({"run", "sales.csv", "--arima", "auto", "--season", "auto"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile("seasonal.tmp").substr(0, 3), "12\n") << readFile("seasonal.tmp");

    writeFile("plain.txt", "1\n2\n3\n");
    const auto p = runCli({"run", "plain.txt", "--arima", "auto", "--season", "auto"});
    EXPECT_EQ(p.exitStatus, 1);
    EXPECT_NE(p.err.find("--season auto"), std::string::npos) << p.err;
}

// With dates the report names its first residual by the date of its value: the K-th of
// the series differenced d (and D times by s) is value K + d + D s (months from 2023-01); without them K.
TEST_F(CliImportTest, TheReportNamesTheFirstResidualByItsDate) {
    std::string dated = "date,value\n", plain;
    for (int t = 0; t < 30; ++t) {
        const std::string v = std::to_string(100 + (t * 37) % 11 - (t % 3) * 2 + t);
        dated += std::to_string(2023 + t / 12) + "-" + (t % 12 < 9 ? "0" : "") + std::to_string(t % 12 + 1) + "," + v + "\n";
        plain += v + "\n";
    }
    writeFile("dated.csv", dated);
    writeFile("plain.txt", plain);
    struct Case {
        const char* orders; // d,p,q
        const char* date;
        const char* position;
        const char* season = nullptr; // a seasonal part also differences by D s
    };
    for (const Case& c : {Case{"0,2,1", "2023-03", "3"}, Case{"1,2,0", "2023-04", "3"},
                          Case{"2,1,0", "2023-04", "2"}, Case{"0,1,0", "2023-06", "2", "4,1,0,0"}}) {
        SCOPED_TRACE(c.orders);
        for (const bool withDates : {true, false}) {
            std::vector<std::string> args{"run", withDates ? "dated.csv" : "plain.txt", "--arima", c.orders,
                                          "--all-values", "--report"};
            if (c.season) args.insert(args.end(), {"--season", c.season});
            const auto r = runCli(args);
            ASSERT_EQ(r.exitStatus, 0) << r.err;
            const std::string line = std::string("first_residual: ") + (withDates ? c.date : c.position) + "\n";
            EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        }
    }
}

} // namespace
} // namespace veltrana

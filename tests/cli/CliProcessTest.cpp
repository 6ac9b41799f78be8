// The runner driven as a process, as a script drives it.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

class CliProcessTest : public test::TempDirTest {};

TEST_F(CliProcessTest, HelpGoesToStandardOutputAndAWrongCallToStandardError) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("veltrana-cli run DATA"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const auto wrong = runCli({"run"});
    EXPECT_EQ(wrong.exitStatus, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("veltrana-cli: ", 0), 0u) << wrong.err;
    EXPECT_NE(wrong.err.find("Usage:"), std::string::npos);

    const auto russian = runCli({"walk", "--lang", "ru"});
    EXPECT_EQ(russian.exitStatus, 2);
    EXPECT_NE(russian.err.find("Неизвестная команда \"walk\""), std::string::npos) << russian.err;
    EXPECT_NE(russian.err.find("Вызов:"), std::string::npos);

    // An option the call lacks is named as missing, not as one given without its value.
    const struct {
        std::vector<std::string> args;
        const char* first;
    } lacking[] = {
        {{"run", "d.txt", "--export", "f.csv"}, "veltrana-cli: --forecast is missing\n"},
        {{"run", "d.txt", "--forecast", "end,2", "--export"}, "veltrana-cli: --export needs a value\n"},
        {{"smooth", "a", "b", "--lang", "ru"}, "veltrana-cli: Не указан --every\n"},
    };
    for (const auto& c : lacking) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.first);
    }
}

// "ans" as the main window writes it (CR LF), with the members of two analyses.
// Every option --help names is described in the README and in both help pages.
TEST_F(CliProcessTest, EveryOptionOfTheHelpIsInTheReadmeAndBothHelpPages) {
    const auto help = runCli({"--help"});
    ASSERT_EQ(help.exitStatus, 0);
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    ASSERT_GT(options.size(), 30u);
    for (const char* doc : {"README.md", "web/content/help-e.htm", "web/content/help.htm"}) {
        std::ifstream in(std::string(VELTRANA_SOURCE_DIR) + "/" + doc);
        ASSERT_TRUE(in) << doc;
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (const std::string& o : options) {
            // Whole options only: "--step" is not found inside "--steps".
            const std::regex whole(o + "(?![a-z-])");
            EXPECT_TRUE(std::regex_search(s, whole)) << doc << " lacks " << o;
        }
    }
}

TEST_F(CliProcessTest, ListAndDeleteWorkOnTheSavedAnalyses) {
    writeFile("ans", "abc\r\nxy z\r\nlast\r\n");
    for (const char* ext : {".fln", ".fll", ".dat", ".ana", ".tre"})
        writeFile(std::string("abc") + ext, "1\r\n");
    writeFile("last.fln", "1\r\n");

    const auto listed = runCli({"list"});
    EXPECT_EQ(listed.exitStatus, 0);
    EXPECT_EQ(listed.out, "abc\nxy z\nlast\n");

    // A name with a blank is an item of the list like any other.
    EXPECT_EQ(runCli({"delete", "xy z"}).exitStatus, 0);
    EXPECT_EQ(readFile("ans"), "abc\r\nlast\r\n");

    const auto deleted = runCli({"delete", "abc"});
    EXPECT_EQ(deleted.exitStatus, 0);
    EXPECT_EQ(deleted.err, "");
    EXPECT_EQ(readFile("ans"), "last\r\n");
    for (const char* ext : {".fln", ".fll", ".dat", ".ana", ".tre"})
        EXPECT_FALSE(exists(std::string("abc") + ext)) << ext;
    EXPECT_TRUE(exists("last.fln"));

    const auto missing = runCli({"delete", "abc", "--lang", "ru"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "Нет сохраненного анализа с именем \"abc\"\n");
    EXPECT_EQ(readFile("ans"), "last\r\n");
}

TEST_F(CliProcessTest, ListWithoutAnyAnalysisPrintsNothing) {
    const auto listed = runCli({"list"});
    EXPECT_EQ(listed.exitStatus, 0);
    EXPECT_EQ(listed.out, "");
    EXPECT_FALSE(exists("ans"));
}

} // namespace
} // namespace veltrana

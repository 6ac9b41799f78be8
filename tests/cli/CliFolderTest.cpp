// One runner per folder, interrupted saves finished by the next command, and damaged or
// unreachable saved analyses, as a script sees them.
#include "common/FolderLock.h"
#include "common/TextFiles.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace veltrana {
namespace {

using test::runCli;

// Runs the command-line runner on small saved analyses and checks its exit status, its exact
// messages and the files left behind. Each test starts from the fixture's two series, "a.txt" and
// "b.txt", saves through the argument list built by save() and compares results through
// forecastOf(). The folder is the shared state: the runner's working files, the "ans" list and the
// saved analyses all lie in it, so the order of commands within a test matters. Some tests also
// hold the folder lock or break off a commit from the test process itself, to set up a state the
// runner must then meet.
class CliFolderTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because "a.txt" and "b.txt" are relative names and must land
        // in the test's own folder.
        TempDirTest::SetUp();
        std::filesystem::copy_file(test::dataFile("trend-arma-200.txt"), "a.txt");
        std::filesystem::copy_file(test::dataFile("mean500-200.txt"), "b.txt");
    }
    static std::vector<std::string> save(const std::string& data, const std::string& name,
                                         bool wait = false) {
        std::vector<std::string> args{"run", data, "--arima", "1,1,1", "--save", name};
        if (wait) args.push_back("--wait");
        return args;
    }
    static std::string forecastOf(const std::string& name) {
        const auto r = runCli({"forecast", name, "--from", "200", "--steps", "3"});
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value; a failed forecast is recorded and its output still returned.
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        return r.out;
    }
};

TEST_F(CliFolderTest, SecondProgramIsRefusedNamingTheFolderOrWaits) {
    // The test process holds the lock itself, so every runner started before release() meets a
    // busy folder.
    FolderLock held;
    ASSERT_EQ(held.acquire(), LockStatus::Held);
    const auto refused = runCli({"list"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "Another Veltrana program is working in the folder " + dir() +
                               "; try again when it is done, or add --wait\n");
    const auto russian = runCli({"run", "a.txt", "--arima", "1,1,1", "--lang", "ru"});
    EXPECT_EQ(russian.exitStatus, 1);
    EXPECT_NE(russian.err.find("В папке " + dir() + " работает другая программа Велтрана"), std::string::npos)
        << russian.err;
    EXPECT_FALSE(exists("data0.tmp")); // refused before touching anything
    // Smoothing writes under the lock too.
    EXPECT_EQ(runCli({"smooth", "a.txt", "s.txt", "--every", "2"}).exitStatus, 1);
    EXPECT_FALSE(exists("s.txt"));

    // The waiting runner may start before or after the release below; it must exit with 0 in
    // either case, so the test needs no sleep.
    auto waiting = std::async(std::launch::async, [] { return runCli({"list", "--wait"}); });
    held.release();
    EXPECT_EQ(waiting.get().exitStatus, 0);
}

// Two runners saving at once: each ends with its own, openable analysis, or is refused
// in so many words; with --wait both are saved.
TEST_F(CliFolderTest, SimultaneousSavesKeepTheirOwnAnalyses) {
    // Each series is first saved with no rival, which gives the forecasts that the contested saves
    // must reproduce.
    ASSERT_EQ(runCli(save("a.txt", "soloa")).exitStatus, 0);
    ASSERT_EQ(runCli(save("b.txt", "solob")).exitStatus, 0);
    const std::string expectedA = forecastOf("soloa"), expectedB = forecastOf("solob");
    // Were the two forecasts equal, an analysis holding the other runner's data would go unnoticed
    // below.
    ASSERT_NE(expectedA, expectedB);

    for (bool wait : {false, true}) {
        for (int round = 0; round < 3; ++round) {
            auto first = std::async(std::launch::async, [&] { return runCli(save("a.txt", "pa", wait)); });
            auto second = std::async(std::launch::async, [&] { return runCli(save("b.txt", "pb", wait)); });
            // Both runners are finished before any forecastOf(), which passes no --wait and would
            // itself be refused while one of them held the folder.
            const test::ProcessResult results[] = {first.get(), second.get()};
            const std::string names[] = {"pa", "pb"}, expected[] = {expectedA, expectedB};
            for (int i = 0; i < 2; ++i) {
                if (results[i].exitStatus == 0) {
                    EXPECT_EQ(forecastOf(names[i]), expected[i]) << names[i];
                } else {
                    EXPECT_FALSE(wait);
                    EXPECT_EQ(results[i].exitStatus, 1);
                    EXPECT_NE(results[i].err.find("Another Veltrana program"), std::string::npos)
                        << results[i].err;
                }
            }
            // One refusal means that the other runner had the folder, so both failing in a round
            // is an error.
            EXPECT_TRUE(results[0].exitStatus == 0 || results[1].exitStatus == 0);
        }
    }
    // Each name once, in the order the saves came.
    const std::string listed = runCli({"list"}).out;
    EXPECT_TRUE(listed == "soloa\nsolob\npa\npb\n" || listed == "soloa\nsolob\npb\npa\n") << listed;
}

// A save killed after its journal was complete: the next command of any kind finishes it.
TEST_F(CliFolderTest, NextCommandFinishesAnInterruptedSave) {
    ASSERT_EQ(runCli(save("a.txt", "ovr")).exitStatus, 0);
    const std::string before = readFile("ovr.dat");
    // This run saves nothing, but leaves the working files of "b.txt", which the batch below
    // stages under the name "ovr" as its new contents.
    ASSERT_EQ(runCli({"run", "b.txt", "--arima", "1,1,1"}).exitStatus, 0);
    // What the killed save had done: its temporaries and journal written, one rename made.
    int renames = 0;
    // The hook answers true on its first call and false on its second, which breaks off the
    // commit, so commit() returns false.
    setCommitStepHook([&](const std::string&) { return ++renames < 2; });
    {
        FileBatch batch;
        for (const char* ext : {".fln", ".dat", ".ana"})
            ASSERT_TRUE(batch.stage(std::string("ovr") + ext,
                                    readFile(ext == std::string(".fln")   ? "filename.tmp"
                                             : ext == std::string(".dat") ? "data0.tmp"
                                                                          : "analysis.tmp")));
        EXPECT_FALSE(batch.commit());
    }
    // The hook refers to the local counter, so it is dropped before the test ends.
    setCommitStepHook({});
    ASSERT_TRUE(exists(".veltrana-journal"));
    // ".dat" was staged after ".fln" and still has its old contents, so the save really is half
    // done.
    EXPECT_EQ(readFile("ovr.dat"), before);

    EXPECT_EQ(runCli({"list"}).out, "ovr\n");
    EXPECT_FALSE(exists(".veltrana-journal"));
    EXPECT_EQ(readFile("ovr.dat"), readFile("data0.tmp"));
    // rfind(prefix, 0) gives 0 only for a name that begins with the prefix, so this finds any
    // temporary left over.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().filename().string().rfind(kTemporaryPrefix, 0), 0u) << e.path();
}

TEST_F(CliFolderTest, DamagedAnalysisIsRefusedAndTheFolderStaysAsItWas) {
    ASSERT_EQ(runCli(save("a.txt", "nile")).exitStatus, 0);
    // The working files now belong to "b.txt", so a refused forecast that had already copied parts
    // of "nile" over them would show in the comparison.
    ASSERT_EQ(runCli({"run", "b.txt", "--arima", "1,1,1"}).exitStatus, 0);
    writeFile("nile.dat", "");
    // Taken after the damage, so that only changes made by the forecast count.
    const auto before = test::folderFiles();
    const auto r = runCli({"forecast", "nile", "--from", "200", "--steps", "3"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "The analysis \"nile\" cannot be opened: nile.dat is empty\n");
    EXPECT_EQ(test::folderFiles(), before);
}

TEST_F(CliFolderTest, NamesAreWholeLinesAndBadCallsAreToldEarly) {
    // "b" is also the last word of "a b": splitting the list at spaces, or matching part of a
    // line, would confuse the two.
    ASSERT_EQ(runCli(save("a.txt", "a b")).exitStatus, 0);
    ASSERT_EQ(runCli(save("b.txt", "b")).exitStatus, 0);
    EXPECT_EQ(readFile("ans"), "a b\r\nb\r\n");
    EXPECT_EQ(runCli({"list"}).out, "a b\nb\n");
    EXPECT_NE(forecastOf("b"), forecastOf("a b"));
    EXPECT_EQ(runCli({"delete", "b"}).exitStatus, 0);
    EXPECT_EQ(readFile("ans"), "a b\r\n");
    EXPECT_FALSE(exists("b.dat"));
    EXPECT_TRUE(exists("a b.dat"));

    // A name the save refuses is refused before the run writes anything.
    const std::string data0 = readFile("data0.tmp"), fileName = readFile("filename.tmp");
    const auto badName = runCli({"run", "a.txt", "--arima", "1,1,1", "--save", "a/b"});
    EXPECT_EQ(badName.exitStatus, 1);
    EXPECT_EQ(badName.err, "A name may not hold / or \\\n");
    EXPECT_EQ(readFile("data0.tmp"), data0);
    EXPECT_EQ(readFile("filename.tmp"), fileName);

    // An "ans" that cannot be read is no empty list.
    std::filesystem::rename("ans", "ans.kept");
    // A directory in place of "ans" exists but cannot be read as a file, which sets a failed read
    // apart from a missing list.
    std::filesystem::create_directory("ans");
    const auto list = runCli({"list"});
    EXPECT_EQ(list.exitStatus, 1);
    EXPECT_EQ(list.err, "The list of analyses cannot be read: ans (Is a directory)\n");
    const auto saveOver = runCli(save("a.txt", "c"));
    EXPECT_EQ(saveOver.exitStatus, 1);
    // Only the first line of the message is compared; with no line break find() gives npos and the
    // whole text is taken.
    EXPECT_EQ(saveOver.err.substr(0, saveOver.err.find('\n')),
              "Write failed, nothing was saved: ans (Is a directory)");
    EXPECT_FALSE(exists("c.dat"));

    // A data file name with a line break could never be opened again from ".fln".
    writeFile("two\nlines.txt", "1\n2\n3\n4\n5\n6\n7\n8\n");
    const auto lineBreak = runCli({"run", "two\nlines.txt", "--arima", "0,1,0"});
    EXPECT_EQ(lineBreak.exitStatus, 1);
    EXPECT_EQ(lineBreak.err,
              "The data file's name holds a line break or another control character; rename the file\n");

    // 1e39 fits a double but not a float, and standing third it also checks the line number in the
    // message.
    writeFile("big.txt", "1\n2\n1e39\n4\n");
    const auto big = runCli({"run", "big.txt", "--arima", "0,1,0"});
    EXPECT_EQ(big.exitStatus, 1);
    EXPECT_EQ(big.err, dir() + "/big.txt, line 3: 1e39 is beyond the single-precision range (about 3.4E38).\n");
}

} // namespace
} // namespace veltrana

#include "workfiles/AnalysisLibrary.h"
#include "session/AnalysisRun.h"
#include "workfiles/DataImport.h"
#include "session/PlanCommands.h"
#include "common/TextFiles.h"
#include "session/Forecast.h"
#include "workfiles/LibraryFiles.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

namespace veltrana {
namespace {

using Files = std::map<std::string, std::string>;

Files snapshot() {
    return test::folderFiles();
}

auto stateFields(const AnalysisState& s) {
    return std::tuple(s.seriesLength, s.methodCode, s.methodSteps, s.stepCursor, s.stepCount, s.excludedCount,
                      s.trendRunCount, s.currentDataFile, s.importedFileName, s.freshPlanPending,
                      s.resultsReady, s.planReady, s.methodsOpen, s.alreadyAnalysed);
}

class AnalysisLibraryTest : public test::TempDirTest {
  protected:
    void TearDown() override {
        setAtomicWriteHook({});
        TempDirTest::TearDown();
    }
};

TEST_F(AnalysisLibraryTest, NameChecks) {
    const struct {
        std::string name;
        NameCheck check;
    } cases[] = {
        {"abc", NameCheck::Valid},
        {"a b", NameCheck::Valid},
        {"...", NameCheck::Valid},
        {"abcdefg", NameCheck::Valid},
        {"абвгдеж", NameCheck::Valid}, // 7 characters, 14 bytes
        {"", NameCheck::Empty},
        {"abcdefgh", NameCheck::TooLong},
        {"абвгдежз", NameCheck::TooLong},
        {"a/b", NameCheck::Separator},
        {"a\\b", NameCheck::Separator},
        {"/", NameCheck::Separator},
        {".", NameCheck::DotName},
        {"..", NameCheck::DotName},
        {std::string("a\0b", 3), NameCheck::ControlCharacter},
        {"a\tb", NameCheck::ControlCharacter},
        {"a\nb", NameCheck::ControlCharacter},
        {"\x7f", NameCheck::ControlCharacter},
        {"a\xc2\x85", NameCheck::ControlCharacter}, // U+0085, a C1 control
        {"a\xff", NameCheck::ControlCharacter},     // not UTF-8
        {"a\xd0", NameCheck::ControlCharacter},     // cut short
        {"\xc0\xaf", NameCheck::ControlCharacter},  // overlong '/'
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkAnalysisName(c.name), c.check) << c.name;
}

TEST_F(AnalysisLibraryTest, ExistingNameAsksThenYesReplacesMembersAndKeepsList) {
    test::writeRunFiles();
    writeFile("ans", "x\r\nabc\r\n");
    writeFile("abc.fln", "old.txt\r\n");
    std::int32_t saveState = kSaveIdle;

    EXPECT_EQ(saveClick(saveState, "abc").outcome, SaveClickOutcome::AskOverwrite);
    EXPECT_EQ(saveState, kSaveAsked);
    EXPECT_EQ(readFile("abc.fln"), "old.txt\r\n");

    EXPECT_EQ(saveClick(saveState, "abc").outcome, SaveClickOutcome::Saved);
    EXPECT_EQ(saveState, kSaveConfirmed);
    EXPECT_EQ(readFile("ans"), "x\r\nabc\r\n");
    const Files expected = {
        {"abc.fln", "series.txt\r\n"},
        {"abc.fll", "4\r\n"},
        {"abc.tre", "1\r\n4\r\n1\r\n4\r\n4\r\n1\r\n4\r\n314159\r\n"},
        {"abc.arm", test::withCrLf(test::runFiles().at("arma.tmp"))},
        {"abc.par", "0.5\r\n0\r\n"},
        {"abc.pex", "0.1\r\n2\r\n"},
        {"abc.dat", "1\r\n2\r\n3\r\n4\r\n"},
        {"abc.ana", "1\r\n7\r\n"},
    };
    for (const auto& [file, content] : expected)
        EXPECT_EQ(readFile(file), content) << file;
}

TEST_F(AnalysisLibraryTest, NewNamesAreAppendedToTheList) {
    test::writeRunFiles();
    std::int32_t saveState = kSaveIdle;
    // A missing list is created. A name is a whole line: "a b" saved again asks the
    // question, and "b" is not found inside "a b" but listed as an analysis of its own.
    EXPECT_EQ(saveClick(saveState, "a b").outcome, SaveClickOutcome::Saved);
    saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "a b").outcome, SaveClickOutcome::AskOverwrite);
    saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "b").outcome, SaveClickOutcome::Saved);
    EXPECT_EQ(readFile("ans"), "a b\r\nb\r\n");
    EXPECT_EQ(readFile("a b.ana"), "1\r\n7\r\n");
    EXPECT_TRUE(analysisListed("b"));
    EXPECT_FALSE(analysisListed("a"));
    AnalysisState opened;
    EXPECT_EQ(openAnalysis(opened, std::string("b")).status, OpenStatus::Opened);
    const DeleteResult deleted = deleteAnalysis(readAnalysisList().names, 1);
    EXPECT_EQ(deleted.remaining, std::vector<std::string>{"a b"});
    EXPECT_FALSE(exists("b.ana"));
    EXPECT_TRUE(exists("a b.ana"));

    // A last line without its break gets one before the new name.
    writeFile("ans", "x");
    saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "y").outcome, SaveClickOutcome::Saved);
    EXPECT_EQ(readFile("ans"), "x\r\ny\r\n");
}

TEST_F(AnalysisLibraryTest, EmptyNameThenKeyboardPathFindsStateOne) {
    test::writeRunFiles();
    writeFile("ans", "abc\r\n");
    writeFile("abc.fln", "old.txt\r\n");
    std::int32_t saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "").outcome, SaveClickOutcome::EmptyName);
    EXPECT_EQ(saveClick(saveState, "").outcome, SaveClickOutcome::EmptyName);
    EXPECT_EQ(saveState, kSaveAsked);

    // A new name typed now gets the question, an existing one is overwritten without it.
    EXPECT_EQ(saveClick(saveState, "new").outcome, SaveClickOutcome::AskOverwrite);
    EXPECT_FALSE(exists("new.fln"));
    EXPECT_EQ(saveClick(saveState, "abc").outcome, SaveClickOutcome::Saved);
    EXPECT_EQ(readFile("abc.fln"), "series.txt\r\n");
    EXPECT_EQ(readFile("ans"), "abc\r\n");
}

TEST_F(AnalysisLibraryTest, PlanWithoutArimaSavesNoArimaMembers) {
    test::writeRunFiles();
    deleteFile("arma.tmp");
    deleteFile("par.tmp");
    writeFile("old.par", "older\r\n"); // left by an earlier analysis of that name
    std::int32_t saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "old").outcome, SaveClickOutcome::Saved);
    EXPECT_FALSE(exists("old.arm"));
    EXPECT_EQ(readFile("old.par"), "older\r\n");
    EXPECT_TRUE(exists("old.tre"));
}

TEST_F(AnalysisLibraryTest, RefusedNamesWriteNothing) {
    test::writeRunFiles();
    std::filesystem::create_directory("sub");
    writeFile("ans", "x\r\n");
    const Files before = snapshot();
    for (const std::string name : {"sub/a", "sub\\a", ".", "..", "a\tb", "abcdefgh"}) {
        for (std::int32_t start : {kSaveIdle, kSaveAsked}) {
            std::int32_t saveState = start;
            const SaveClickResult r = saveClick(saveState, name);
            EXPECT_EQ(r.outcome, SaveClickOutcome::RefusedName) << name;
            EXPECT_EQ(r.nameCheck, checkAnalysisName(name));
            EXPECT_EQ(saveState, start);
        }
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

TEST_F(AnalysisLibraryTest, InterruptedSaveKeepsTheEarlierAnalysis) {
    test::writeRunFiles();
    test::writeSavedAnalysis("abc", "first.txt");
    writeFile("ans", "abc\r\n");
    writeFile("data0.tmp", "5\n6\n7\n8\n");
    const Files before = snapshot();

    // The disk fills up at the data member: neither the members written before it nor
    // "ans" may change.
    setAtomicWriteHook([](const std::string& path) { return path != "abc.dat" && path != "new.dat"; });
    std::int32_t saveState = kSaveAsked;
    EXPECT_EQ(saveClick(saveState, "abc").outcome, SaveClickOutcome::WriteFailed);
    saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "new").outcome, SaveClickOutcome::WriteFailed);
    EXPECT_EQ(snapshot(), before); // no member, no list change, no temporary file left

    // The list itself failing keeps a new name's members from landing as well.
    setAtomicWriteHook([](const std::string& path) { return path != "ans"; });
    saveState = kSaveIdle;
    EXPECT_EQ(saveClick(saveState, "new").outcome, SaveClickOutcome::WriteFailed);
    EXPECT_EQ(snapshot(), before);
}

class OpenAnalysisTest : public AnalysisLibraryTest {
  protected:
    void SetUp() override {
        AnalysisLibraryTest::SetUp();
        // The current analysis, which a failed open must leave as it is.
        writeFile("filename.tmp", "current.txt\n");
        writeFile("filelenght.tmp", "6\n");
        writeFile("checked.tmp", "0\n1\n");
        writeFile("data0.tmp", "9\n9\n");
        writeFile("analysis.tmp", "1\n");
        writeFile("arma.tmp", "current arma\n");
        state.seriesLength = 6;
        state.importedFileName = state.currentDataFile = "current.txt";
        state.excludedCount = 1;
        state.trendRunCount = 1;
        state.stepCursor = 2;
        state.stepCount = 1;
        state.methodSteps[1] = kMethodTrend;
        state.freshPlanPending = state.resultsReady = state.planReady = 1;
    }
    AnalysisState state;
};

TEST_F(OpenAnalysisTest, TrendArimaPlanIsRestored) {
    test::writeSavedAnalysis("an1");
    const OpenResult r = openAnalysis(state, std::string("an1"));
    ASSERT_EQ(r.status, OpenStatus::Opened);
    EXPECT_EQ(r.planCodes, (std::vector<int>{kMethodTrend, kMethodArima}));
    EXPECT_EQ(state.stepCount, 2);
    EXPECT_EQ(state.stepCursor, 2);
    EXPECT_EQ(state.methodSteps[1], kMethodTrend);
    EXPECT_EQ(state.methodSteps[2], kMethodArima);
    EXPECT_EQ(std::tuple(state.resultsReady, state.alreadyAnalysed, state.planReady, state.freshPlanPending,
                         state.methodsOpen),
              std::tuple(1, 1, 0, 0, 1));
    EXPECT_EQ(std::tuple(state.excludedCount, state.trendRunCount), std::tuple(1, 1));
    EXPECT_EQ(state.seriesLength, 4);
    EXPECT_EQ(state.importedFileName, "series.txt");
    EXPECT_EQ(state.currentDataFile, "series.txt");
    EXPECT_EQ(r.dataFile, "series.txt");
    const Files restored = {
        {"filename.tmp", "series.txt\r\n"},
        {"filelenght.tmp", "4\r\n"},
        {"trendexp.tmp", "1\r\n4\r\n1\r\n4\r\n4\r\n1\r\n4\r\n314159\r\n"},
        {"arma.tmp", test::withCrLf(test::runFiles().at("arma.tmp"))},
        {"par.tmp", "0.5\r\n0\r\n"},
        {"par-exp.tmp", "0.1\r\n2\r\n"},
        {"data0.tmp", "1\r\n2\r\n3\r\n4\r\n"},
        {"analysis.tmp", "1\r\n7\r\n"},
        {"checked.tmp", "0\n1\n"},
    };
    for (const auto& [file, content] : restored)
        EXPECT_EQ(readFile(file), content) << file;
}

TEST_F(OpenAnalysisTest, MissingOptionalMembersLeaveTheirWorkingFilesDeleted) {
    // A trend-only analysis with a data file name far longer than 89 characters.
    const std::string longName = std::string(120, 'd') + ".txt";
    test::writeSavedAnalysis("tr", longName);
    deleteFile("tr.arm");
    deleteFile("tr.par");
    writeFile("tr.ana", "1\r\n");
    const OpenResult r = openAnalysis(state, std::string("tr"));
    ASSERT_EQ(r.status, OpenStatus::Opened);
    EXPECT_EQ(state.importedFileName, longName);
    EXPECT_EQ(readFile("filename.tmp"), longName + "\r\n");
    EXPECT_FALSE(exists("arma.tmp"));
    EXPECT_FALSE(exists("par.tmp"));
    EXPECT_EQ(r.planCodes, std::vector<int>{kMethodTrend});
    EXPECT_EQ(state.stepCursor, 1);
}

TEST_F(OpenAnalysisTest, BrokenAnalysisLeavesTheCurrentOneUntouched) {
    const struct {
        const char* remove; // the file made unreadable
        const char* named;  // the file the outcome names
    } cases[] = {
        {"bad.fln", "bad.fln"}, {"series.txt", "series.txt"}, {"bad.fll", "bad.fll"},
        {"bad.dat", "bad.dat"}, {"bad.ana", "bad.ana"},
    };
    for (const auto& c : cases) {
        test::writeSavedAnalysis("bad");
        deleteFile(c.remove);
        const Files files = snapshot();
        const auto fields = stateFields(state);
        const OpenResult r = openAnalysis(state, std::string("bad"));
        EXPECT_EQ(r.status, OpenStatus::Damaged) << c.remove;
        EXPECT_EQ(r.check.file, c.named);
        EXPECT_EQ(snapshot(), files) << c.remove;
        EXPECT_EQ(stateFields(state), fields) << c.remove;
    }
    // A ".fln" without a line names no data file.
    test::writeSavedAnalysis("bad");
    writeFile("bad.fln", "");
    EXPECT_EQ(openAnalysis(state, std::string("bad")).check.file, "bad.fln");
}

TEST_F(OpenAnalysisTest, RefusalsAndWriteFailuresChangeNothing) {
    test::writeSavedAnalysis("ok");
    std::filesystem::create_directory("sub");
    test::writeSavedAnalysis("sub/x");
    const Files files = snapshot();
    const auto fields = stateFields(state);

    EXPECT_EQ(openAnalysis(state, std::nullopt).status, OpenStatus::NoSelection);
    const OpenResult refused = openAnalysis(state, std::string("sub/x"));
    EXPECT_EQ(refused.status, OpenStatus::RefusedName);
    EXPECT_EQ(refused.nameCheck, NameCheck::Separator);
    setAtomicWriteHook([](const std::string& path) { return path != "data0.tmp"; });
    EXPECT_EQ(openAnalysis(state, std::string("ok")).status, OpenStatus::WriteFailed);

    EXPECT_EQ(snapshot(), files);
    EXPECT_EQ(stateFields(state), fields);
}

TEST_F(AnalysisLibraryTest, ForecastIsTheSameAfterSaveAndOpen) {
    // A trend, ARIMA(1, 1, 1) analysis run on a fixture series.
    AnalysisState state;
    ASSERT_EQ(importDataFile(state, test::dataFile("trend-arma-200.txt")).status, ImportStatus::Imported);
    startFreshPlanIfPending(state);
    addPlanStep(state, kMethodTrend);
    EXPECT_TRUE(appendTrendRecord(makeTrendRecord(false, 1, 200, 1, 200)));
    EXPECT_TRUE(appendTrendBlockEnd());
    addPlanStep(state, kMethodArima);
    EXPECT_TRUE(appendArimaRecord(dialogSettings(200, 1, 1, 1)));
    ASSERT_TRUE(runAnalysis(state, RunInputs{}, defaultRunSteps()).succeeded());
    const ForecastRequest request{199, 31, 5};
    const ForecastOutcome before = computeForecast(state, request);
    ASSERT_EQ(before.status, ForecastStatus::Done);

    std::int32_t saveState = kSaveIdle;
    ASSERT_EQ(saveClick(saveState, "rt").outcome, SaveClickOutcome::Saved);
    writeFile("other.txt", "1\n2\n3\n4\n5\n6\n7\n");
    importDataFile(state, "other.txt");
    ASSERT_EQ(openAnalysis(state, std::string("rt")).status, OpenStatus::Opened);
    const ForecastOutcome after = computeForecast(state, request);

    ASSERT_EQ(after.status, ForecastStatus::Done);
    EXPECT_EQ(forecastListTexts(after, '.'), forecastListTexts(before, '.'));
    EXPECT_EQ(after.listValues, before.listValues);
    EXPECT_EQ(after.result.series, before.result.series);
    EXPECT_EQ(after.result.forecast, before.result.forecast);
}

// The fullest plan a saved analysis holds: eight trend steps and the ARIMA step.
TEST_F(AnalysisLibraryTest, NineStepPlanSavesAndReopens) {
    AnalysisState state;
    ASSERT_EQ(importDataFile(state, test::dataFile("trend-arma-200.txt")).status, ImportStatus::Imported);
    startFreshPlanIfPending(state);
    for (int k = 0; k < 8; ++k) {
        addPlanStep(state, kMethodTrend);
        EXPECT_TRUE(appendTrendRecord(makeTrendRecord(false, 1, 200, 1, 200)));
        EXPECT_TRUE(appendTrendBlockEnd());
    }
    addPlanStep(state, kMethodArima);
    EXPECT_TRUE(appendArimaRecord(dialogSettings(200, 0, 1, 0)));
    ASSERT_EQ(state.stepCount, 9);
    ASSERT_TRUE(runAnalysis(state, RunInputs{}, defaultRunSteps()).succeeded());
    std::int32_t saveState = kSaveIdle;
    ASSERT_EQ(saveClick(saveState, "nine").outcome, SaveClickOutcome::Saved);

    importDataFile(state, test::dataFile("trend-arma-200.txt"));
    const OpenResult r = openAnalysis(state, std::string("nine"));
    ASSERT_EQ(r.status, OpenStatus::Opened);
    std::vector<int> plan(8, kMethodTrend);
    plan.push_back(kMethodArima);
    EXPECT_EQ(r.planCodes, plan);
    EXPECT_EQ(state.stepCount, 9);
    EXPECT_EQ(state.methodSteps[9], kMethodArima);
}

TEST_F(AnalysisLibraryTest, DeletingTheOnlyAnalysisLeavesAnEmptyList) {
    test::writeSavedAnalysis("one");
    writeFile("ans", "one\r\n");
    const DeleteResult r = deleteAnalysis({"one"}, 0);
    EXPECT_EQ(r.status, DeleteStatus::Deleted);
    EXPECT_TRUE(r.remaining.empty());
    EXPECT_TRUE(exists("ans"));
    EXPECT_EQ(readFile("ans"), "");
    EXPECT_EQ(snapshot(), (Files{{"ans", ""}, {"series.txt", "10\n20\n30\n40\n"}}));
}

TEST_F(AnalysisLibraryTest, DeleteRemovesOnlyTheChosenAnalysis) {
    test::writeSavedAnalysis("a");
    test::writeSavedAnalysis("b");
    deleteFile("b.tre");
    deleteFile("b.arm");
    writeFile("ans", "a\r\nb\r\nc\r\n");
    writeFile("filename.tmp", "series.txt\n");
    const Files before = snapshot();

    const DeleteResult r = deleteAnalysis({"a", "b", "c"}, 1);
    EXPECT_EQ(r.status, DeleteStatus::Deleted);
    EXPECT_EQ(r.remaining, (std::vector<std::string>{"a", "c"}));
    Files expected = before;
    for (const char* ext : {".fln", ".fll", ".par", ".pex", ".dat", ".ana"})
        expected.erase(std::string("b") + ext);
    expected["ans"] = "a\r\nc\r\n";
    EXPECT_EQ(snapshot(), expected);

    EXPECT_EQ(deleteAnalysis({"a", "c"}, -1).status, DeleteStatus::NoSelection);
    EXPECT_EQ(deleteAnalysis({"a", "c"}, 2).status, DeleteStatus::NoSelection);
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(AnalysisLibraryTest, DeleteKeepsEverythingWhenTheListCannotBeWritten) {
    test::writeSavedAnalysis("a");
    writeFile("ans", "a\r\n");
    const Files before = snapshot();
    setAtomicWriteHook([](const std::string& path) { return path != "ans"; });
    EXPECT_EQ(deleteAnalysis({"a"}, 0).status, DeleteStatus::WriteFailed);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AnalysisLibraryTest, UnsafeListEntryIsDroppedWithoutTouchingFiles) {
    std::filesystem::create_directory("sub");
    writeFile("sub/x.fln", "keep\r\n");
    writeFile("ans", "sub/x\r\n");
    EXPECT_EQ(deleteAnalysis({"sub/x"}, 0).status, DeleteStatus::Deleted);
    EXPECT_EQ(readFile("ans"), "");
    EXPECT_EQ(readFile("sub/x.fln"), "keep\r\n");
}

} // namespace
} // namespace veltrana

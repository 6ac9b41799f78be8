/*
 * Checks how the plan state, the working files and the data import act on each other. Most tests
 * run in a temporary folder: they write input files, call one function, then compare both the
 * AnalysisState fields and the files on disk, since the two have to change together. A refused or
 * failed command must leave both as they were. The last test needs no files, as it asks the guard
 * for adding a step about states built in memory.
 */
#include "workfiles/AnalysisState.h"
#include "workfiles/DataImport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <tuple>

namespace veltrana {
namespace {

class AnalysisStateTest : public test::TempDirTest {};

TEST_F(AnalysisStateTest, ResetPlanDeletesOnlyThePlanFiles) {
    for (const char* f : {files::kArimaParams, files::kTrendBlocks, files::kArimaRecords, files::kTrendParams,
                          files::kData0, files::kAnalysis, files::kChecked, files::kFileName,
                          files::kFileLength, files::kAnalysisList, files::kLanguage})
        writeFile(f, "1\n");
    // stepCursor, stepCount, planReady, resultsReady and methodsOpen start opposite to the values
    // expected below, so those checks cannot pass unless resetPlan really sets the fields.
    AnalysisState s;
    s.alreadyAnalysed = 1;
    s.seriesLength = 7;
    s.excludedCount = 2;
    s.trendRunCount = 3;
    s.methodSteps[1] = 7;
    s.stepCursor = s.stepCount = 1;
    s.planReady = s.resultsReady = 1;
    s.methodsOpen = 0;
    s.currentDataFile = "data0.tmp";
    resetPlan(s);
    for (const char* f : {files::kArimaParams, files::kTrendBlocks, files::kArimaRecords, files::kTrendParams,
                          files::kData0, files::kAnalysis})
        EXPECT_FALSE(exists(f)) << f;
    for (const char* f :
         {files::kChecked, files::kFileName, files::kFileLength, files::kAnalysisList, files::kLanguage})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_EQ(s.stepCursor, 0);
    EXPECT_EQ(s.stepCount, 0);
    EXPECT_EQ(s.freshPlanPending, 0);
    EXPECT_EQ(s.resultsReady, 0);
    EXPECT_EQ(s.planReady, 0);
    EXPECT_EQ(s.methodsOpen, 1);
    // From here on, the fields resetPlan must not touch. The old code 7 stays in methodSteps[1]
    // although stepCount is 0, so stepCount and not the array tells which steps are valid.
    // currentDataFile also keeps its value, whereas clearPlan ends with it set to the imported
    // file.
    EXPECT_EQ(s.alreadyAnalysed, 1);
    EXPECT_EQ(s.seriesLength, 7);
    EXPECT_EQ(s.excludedCount, 2);
    EXPECT_EQ(s.trendRunCount, 3);
    EXPECT_EQ(s.methodSteps[1], 7);
    EXPECT_EQ(s.currentDataFile, "data0.tmp");
}

TEST_F(AnalysisStateTest, AppendingThreeSteps) {
    AnalysisState s;
    for (int code : {kMethodTrend, kMethodTrend, kMethodArima}) {
        // The caller moves stepCursor and sets methodCode before each appendPlanStep. Steps count
        // from 1: after trend, trend, ARIMA the entries 1 to 3 hold 1, 1 and 7.
        s.stepCursor += 1;
        s.methodCode = code;
        appendPlanStep(s);
    }
    EXPECT_EQ(s.stepCursor, 3);
    EXPECT_EQ(s.stepCount, 3);
    EXPECT_EQ(s.methodSteps[1], 1);
    EXPECT_EQ(s.methodSteps[2], 1);
    EXPECT_EQ(s.methodSteps[3], 7);
}

TEST_F(AnalysisStateTest, ImportReadsTheNumbersAndWritesNameAndLength) {
    const struct {
        const char* text;
        size_t count;
    } cases[] = {{"1\n2\n3\n", 3}, {"1\n2\n3", 3}, {"1 2.5\t-3\n", 3}, {"", 0}};
    // A missing final line break, or spaces and tabs between values, makes no difference to the
    // count. An empty file is no error either: it is imported with length 0. The cases share one
    // folder, so each import also has to replace the name and length left by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile("series.txt", c.text);
        AnalysisState s;
        ImportResult r = importDataFile(s, "series.txt");
        ASSERT_EQ(r.status, ImportStatus::Imported);
        EXPECT_EQ(r.series.values.size(), c.count);
        EXPECT_FALSE(r.table);
        EXPECT_EQ(s.seriesLength, static_cast<int>(c.count));
        EXPECT_EQ(readFile("filename.tmp"), "series.txt\n");
        EXPECT_EQ(readFile("filelenght.tmp"), std::to_string(c.count) + "\n");
        EXPECT_FALSE(exists("import.tmp"));
    }
}

// A token that is not wholly a number, or more than 999 values, is refused whole: the
// working files and the state stay as they were.
TEST_F(AnalysisStateTest, ImportRefusesBadTokensAndTooManyValuesUnlessTheNewestAreAsked) {
    std::string text;
    for (int i = 1; i <= 1005; ++i)
        text += std::to_string(i) + "\n";
    writeFile("long.txt", text);
    writeFile("bad.txt", "4\n5\nx6\n7\n");
    writeFile("hello.txt", "hello\n");
    // An earlier length of 3, both on disk and in the state below, makes it visible if a refused
    // import writes anything.
    writeFile("filelenght.tmp", "3\n");
    for (const auto& [file, fault, line] : {std::tuple{"long.txt", TableFault::TooManyValues, 1000L},
                                            std::tuple{"bad.txt", TableFault::NotANumber, 3L},
                                            std::tuple{"hello.txt", TableFault::NoValues, 0L}}) {
        SCOPED_TRACE(file);
        AnalysisState s;
        s.seriesLength = 3;
        const ImportResult r = importDataFile(s, file);
        ASSERT_EQ(r.status, ImportStatus::Refused);
        EXPECT_EQ(r.refusal->fault, fault);
        EXPECT_EQ(r.refusal->line, line);
        EXPECT_EQ(s.seriesLength, 3);
        EXPECT_EQ(readFile("filelenght.tmp"), "3\n");
    }
    AnalysisState s;
    TableOptions newest;
    // Of 1005 values the newest 999 are kept, so 1005 - 999 = 6 are dropped and the first one left
    // is 7.
    newest.lastValues = 999;
    const ImportResult r = importDataFile(s, "long.txt", newest);
    ASSERT_EQ(r.status, ImportStatus::Imported);
    ASSERT_EQ(r.series.values.size(), 999u);
    EXPECT_EQ(r.series.values.front(), 7.0f);
    EXPECT_EQ(r.notes.droppedOldest, 6);
    EXPECT_EQ(readFile("filelenght.tmp"), "999\n");
    // The runs after the import read the same newest values through "import.tmp".
    EXPECT_TRUE(r.table);
    EXPECT_EQ(readDataFile("long.txt", 999).values, r.series.values);
    EXPECT_EQ(dataFileLines("long.txt").front(), "7");
}

// A few values before megabytes of line breaks: the plain reader, which holds the whole
// file, is not used; the later reads take the table's values, the same numbers.
TEST_F(AnalysisStateTest, APlainFileOfMegabytesReadsAsATable) {
    // Only 8 bytes carry the values; the 2 << 20 = 2097152 line breaks after them make the file
    // large. The number of values therefore does not decide which reader is used.
    writeFile("padded.txt", "1.5\n2\n3\n" + std::string(std::size_t{2} << 20, '\n'));
    AnalysisState s;
    const ImportResult r = importDataFile(s, "padded.txt");
    ASSERT_EQ(r.status, ImportStatus::Imported);
    EXPECT_EQ(r.series.values, (std::vector<float>{1.5F, 2, 3}));
    EXPECT_TRUE(r.table);
    EXPECT_EQ(readDataFile("padded.txt", 999).values, r.series.values);
    EXPECT_EQ(dataFileLines("padded.txt"), (std::vector<std::string>{"1.5", "2", "3"}));
}

// A plain file's lines as the run lists them: as readLines splits them, up to the line of
// the 999th value (several may share a line); lines after the last value are not listed.
TEST_F(AnalysisStateTest, PlainFileLinesEndAtTheLastValue) {
    // CR LF is one break and a lone CR is one too: "1" ends at CR LF, the CR ends an empty line,
    // then come "2 3", another empty line and "4", which needs no break after it.
    writeFile("mixed.txt", "1\r\n\r2 3\n\n4");
    EXPECT_EQ(dataFileLines("mixed.txt"), (std::vector<std::string>{"1", "", "2 3", "", "4"}));
    writeFile("tail.txt", "1\n2\n\n \n\n");
    EXPECT_EQ(dataFileLines("tail.txt"), (std::vector<std::string>{"1", "2"}));
    std::string many = "0 1\n";
    for (int k = 2; k <= 1500; ++k) many += std::to_string(k) + "\n";
    writeFile("many.txt", many);
    const std::vector<std::string> lines = dataFileLines("many.txt");
    ASSERT_EQ(lines.size(), 998u); // 999 values: two on the first line
    EXPECT_EQ(lines.back(), "998");
}

TEST_F(AnalysisStateTest, ImportOfAMissingFileChangesNothing) {
    // A result file from before. An import without a usable file must return before it clears such
    // files.
    writeFile("trendexp.tmp", "1\n");
    AnalysisState s;
    s.seriesLength = 4;
    s.alreadyAnalysed = 1;
    EXPECT_EQ(importDataFile(s, "").status, ImportStatus::NoFile);
    EXPECT_EQ(importDataFile(s, "nope.txt").status, ImportStatus::NoFile);
    EXPECT_EQ(s.seriesLength, 4);
    EXPECT_EQ(s.alreadyAnalysed, 1);
    EXPECT_TRUE(exists("trendexp.tmp"));
}

TEST_F(AnalysisStateTest, ClearPlanDoesNothingForAnOpenedAnalysis) {
    writeFile("arma.tmp", "1\n");
    AnalysisState s;
    s.alreadyAnalysed = 1;
    s.planReady = 1;
    EXPECT_FALSE(clearPlan(s));
    EXPECT_TRUE(exists("arma.tmp"));
    EXPECT_EQ(s.planReady, 1);
    // With the flag down the same call goes through: it deletes the plan file and points
    // currentDataFile back at the imported file.
    s.alreadyAnalysed = 0;
    s.importedFileName = "a.txt";
    s.currentDataFile = "data0.tmp";
    EXPECT_TRUE(clearPlan(s));
    EXPECT_FALSE(exists("arma.tmp"));
    EXPECT_EQ(s.currentDataFile, "a.txt");
}

} // namespace
} // namespace veltrana

#include "session/PlanCommands.h"

namespace veltrana {
namespace {

// The row with methodsOpen 0, alreadyAnalysed 1 and an open dialog fixes the order:
// AlreadyAnalysed wins over both other refusals. A plan is full at cursor 9, unless a fresh plan
// is pending.
TEST(PlanCommands, GuardsInTheirOrder) {
    const struct {
        int methodsOpen, alreadyAnalysed, fresh, cursor;
        bool dialogOpen;
        AddStepRefusal expected;
    } cases[] = {
        {1, 0, 0, 0, false, AddStepRefusal::None},
        {0, 0, 0, 1, false, AddStepRefusal::PlanClosed},
        {1, 1, 0, 0, false, AddStepRefusal::AlreadyAnalysed},
        {0, 1, 0, 0, true, AddStepRefusal::AlreadyAnalysed},
        {1, 0, 0, 0, true, AddStepRefusal::DialogOpen},
        {1, 0, 0, 9, false, AddStepRefusal::PlanFull},
        {1, 0, 1, 9, false, AddStepRefusal::None}, // the full plan is about to be replaced
    };
    for (const auto& c : cases) {
        AnalysisState s;
        s.methodsOpen = c.methodsOpen;
        s.alreadyAnalysed = c.alreadyAnalysed;
        s.freshPlanPending = c.fresh;
        s.stepCursor = c.cursor;
        EXPECT_EQ(checkAddStep(s, c.dialogOpen), c.expected);
    }
}

} // namespace
} // namespace veltrana

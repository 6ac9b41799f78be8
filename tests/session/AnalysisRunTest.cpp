/*
 * Runs analysis plans in a temporary folder with fake fits, and checks what a run refuses, what it
 * writes and what it leaves in the state. prepare() puts a series on disk and a plan into the
 * shared state, writeArima() adds the ARIMA record, and run() hands the state to runAnalysis. The
 * fakes log a Call on entry, so a test can tell which fits ran, in what order and on which data
 * file. Several tests call prepare() more than once in the same folder, so work files of an
 * earlier case are still there unless the test removes them.
 */
#include "session/AnalysisRun.h"
#include "session/RunTexts.h"
#include "common/TextFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace veltrana {
namespace {

// What a fake fit saw when it was called.
struct Call {
    int methodCode;
    std::string dataFile;
    int trendRunCount;
    // The text of "analysis.tmp" at the moment of the call, which shows whether the step's code
    // was recorded before its fit began.
    std::string analysisSoFar;
};

class AnalysisRunTest : public test::TempDirTest {
  protected:
    // A data file of the given lines, imported, with a plan of the given codes.
    void prepare(const std::vector<std::string>& lines, const std::vector<int>& plan, int values = -1) {
        std::string text;
        for (const auto& l : lines)
            text += l + "\n";
        writeFile("series.txt", text);
        // With values left at -1 each line counts as one value. A test passes its own number when
        // a line holds several values, or when the file is meant to disagree with the state.
        state.seriesLength = values >= 0 ? values : static_cast<int>(lines.size());
        state.importedFileName = state.currentDataFile = "series.txt";
        state.freshPlanPending = 0;
        state.methodsOpen = 1;
        state.stepCount = 0;
        // Steps are stored from index 1, because the count is raised before it is used as the
        // index. The plan {1, 7} fills methodSteps[1] and methodSteps[2] and leaves stepCount at
        // 2.
        for (int code : plan)
            state.methodSteps[static_cast<size_t>(++state.stepCount)] = code;
        // The cursor is left on the last step, so a run has to move it back to the first one by
        // itself.
        state.stepCursor = state.stepCount;
        state.planReady = plan.empty() ? 0 : 1;
    }

    // An ARIMA record with the given d (and zero-data switch).
    static void writeArima(int d, const char* z = "0") {
        // The second line is d and the third the zero-data switch. The other lines stay the same
        // for all the tests here.
        writeFile("arma.tmp",
                  "100\n" + std::to_string(d) + "\n" + z + "\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    }

    // Both lambdas copy their result but capture the fixture by pointer, so the returned steps can
    // be used only while the test object lives.
    RunSteps fakes(StepResult trend = {}, StepResult arima = {}) {
        RunSteps s;
        s.trend = [this, trend](AnalysisState& st) {
            calls.push_back({1, st.currentDataFile, st.trendRunCount, readFile("analysis.tmp")});
            return trend;
        };
        s.arima = [this, arima](AnalysisState& st, const std::function<bool(int)>& pass) {
            calls.push_back({7, st.currentDataFile, st.trendRunCount, readFile("analysis.tmp")});
            // Three passes are reported as a real iterative fit might do. A false answer ends the
            // fake as Cancelled, so the prepared result is returned only if all three passes were
            // allowed.
            for (int p = 1; p <= 3; ++p)
                if (!pass(p)) return StepResult{StepStatus::Cancelled, {}};
            return arima;
        };
        return s;
    }

    RunOutcome run(RunInputs in = {}, RunSteps steps = {}, RunObserver obs = {}) {
        // The trend step alone decides: a set without it is replaced as a whole by the default
        // fakes, including its ARIMA step.
        if (!steps.trend) steps = fakes();
        return runAnalysis(state, in, steps, obs);
    }

    AnalysisState state;
    std::vector<Call> calls;
};

std::vector<std::string> numbers(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(std::to_string(i * 10));
    return v;
}

TEST_F(AnalysisRunTest, GuardsRefuseInTheirOrderAndChangeNothing) {
    // Several rows break more than one rule to fix the order of the checks. With all three broken
    // (0, 1, true) AlreadyAnalysed is reported, with no plan and an open dialog NoPlan, and
    // DialogOpen comes out when it is the sole obstacle.
    struct Case {
        int planReady, alreadyAnalysed;
        bool dialogOpen;
        RunRefusal expected;
        const char* en;
        const char* ru;
    };
    const Case cases[] = {
        {0, 0, false, RunRefusal::NoPlan, "There's no data to analyse", "Нечего  анализировать"},
        {1, 1, false, RunRefusal::AlreadyAnalysed, "Analysis is already complete", "Анализ уже произведен"},
        {0, 1, true, RunRefusal::AlreadyAnalysed, "Analysis is already complete", "Анализ уже произведен"},
        {0, 0, true, RunRefusal::NoPlan, "There's no data to analyse", "Нечего  анализировать"},
        {1, 0, true, RunRefusal::DialogOpen, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        prepare(numbers(10), {1});
        state.planReady = c.planReady;
        state.alreadyAnalysed = c.alreadyAnalysed;
        // 42 is a count this run could not produce: with one item ticked, a run that got past the
        // guards would set it to 1.
        state.excludedCount = 42;
        const AnalysisState before = state;
        RunInputs in;
        in.dialogOpen = c.dialogOpen;
        in.ticked = {true};
        RunOutcome out = run(in);
        EXPECT_EQ(out.refusal, c.expected);
        if (c.en) {
            EXPECT_EQ(runRefusalMessage(out.refusal, Language::English), c.en);
            EXPECT_EQ(runRefusalMessage(out.refusal, Language::Russian), c.ru);
        } else {
            // The dialog refusal has no fixed wording here; it is enough that the two languages
            // give different texts.
            EXPECT_NE(runRefusalMessage(out.refusal, Language::English),
                      runRefusalMessage(out.refusal, Language::Russian));
        }
        EXPECT_FALSE(out.listRebuilt);
        EXPECT_FALSE(exists("checked.tmp"));
        EXPECT_FALSE(exists("data0.tmp"));
        EXPECT_EQ(state.excludedCount, 42);
        EXPECT_EQ(state.resultsReady, before.resultsReady);
        EXPECT_EQ(state.freshPlanPending, before.freshPlanPending);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(AnalysisRunTest, SufficiencyTest) {
    // Each row sits at or next to the limit. With d 2 and one tick the need is 6 + 2 + 2 = 10, so
    // 9 values are refused and 10 run. With d 0, or without a record, ticks cost nothing: 6 values
    // run even with 6 ticked.
    struct Case {
        int values;
        int d; // -1: no "arma.tmp"
        int ticked;
        bool runs;
        int needed; // 6 + d + d * ticked, said in the refusal
    };
    const Case cases[] = {
        {5, -1, 0, false, 6}, {6, -1, 0, true, 6}, {6, -1, 6, true, 6},  {9, 1, 2, true, 9},
        {8, 1, 2, false, 9},  {8, 0, 5, true, 6},  {9, 2, 1, false, 10}, {10, 2, 1, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << " values, d " << c.d << ", " << c.ticked << " ticked");
        // The record of the previous row would still be in the folder and would give the rows with
        // d -1 a d of their own.
        std::remove("arma.tmp");
        if (c.d >= 0) writeArima(c.d);
        prepare(numbers(c.values), {1});
        calls.clear();
        RunInputs in;
        in.ticked.assign(static_cast<size_t>(c.ticked), true);
        RunOutcome out = run(in);
        EXPECT_EQ(out.refusal, c.runs ? RunRefusal::None : RunRefusal::TooFewValues);
        // The count is right for refused rows too, because the exclusions are marked and counted
        // before the length is judged.
        EXPECT_EQ(state.excludedCount, c.ticked);
        EXPECT_EQ(calls.size(), c.runs ? 1u : 0u);
        if (!c.runs) {
            // The marks are written, nothing else.
            EXPECT_TRUE(exists("checked.tmp"));
            EXPECT_FALSE(out.listRebuilt);
            EXPECT_EQ(runRefusalMessage(out.refusal, Language::English), "There's no data to analyse");
            EXPECT_EQ(out.valuesNeeded, c.needed);
            EXPECT_EQ(runRefusalMessage(out.refusal, Language::English, c.values, 0, {}, out.valuesNeeded),
                      "There's no data to analyse: the plan needs at least " + std::to_string(c.needed) +
                          " values, the series has " + std::to_string(c.values) + " values");
        }
    }
    // Russian picks the noun form by the number: 21 takes "значения" here, while 5 takes
    // "значений". The two numbers in one message cover both forms.
    EXPECT_EQ(runRefusalMessage(RunRefusal::TooFewValues, Language::Russian, 5, 0, {}, 21),
              "Нечего  анализировать: плану нужно не меньше 21 значения, в ряду 5 значений");
}

TEST_F(AnalysisRunTest, ZerosAreExcludedOnlyWhenAsked) {
    // Values 0, 5, -0, 0.0, 7; item 3 (the second zero) is ticked as well.
    const std::vector<std::string> lines = {"0", "5", "-0", "0.0", "7", "1", "2"};
    RunInputs in;
    in.ticked = {false, false, true};

    prepare(lines, {1});
    run(in);
    EXPECT_EQ(readFile("checked.tmp"), "0\n0\n1\n0\n0\n0\n0\n");
    EXPECT_EQ(state.excludedCount, 1);

    prepare(lines, {1});
    in.excludeZeros = true;
    run(in);
    // Position 3 is both ticked and zero but is marked once, so the count is 3 and not 4. "-0" and
    // "0.0" count as zeros along with "0", which shows that the number is compared and not its
    // text.
    EXPECT_EQ(readFile("checked.tmp"), "1\n0\n1\n1\n0\n0\n0\n");
    EXPECT_EQ(state.excludedCount, 3);

    // The record's zero-data switch, when it is exactly 1, works like the check box.
    prepare(lines, {1});
    // The check box is off here, so the zeros at 1 and 4 can be excluded only through the record.
    // The tick on 3 brings the total to the same 3.
    writeArima(0, "1");
    in.excludeZeros = false;
    run(in);
    EXPECT_EQ(state.excludedCount, 3);
}

TEST_F(AnalysisRunTest, PositionsWithoutAListItemAreNotTicked) {
    // Three lines of three values make nine positions but three list items. Tick i marks value i
    // and not the whole line i, so three ticks mark values 1 to 3, which are all on the first
    // line.
    prepare({"1 2 3", "4 5 6", "7 8 9"}, {1}, 9);
    RunInputs in;
    in.ticked = {true, true, true};
    RunOutcome out = run(in);
    EXPECT_TRUE(out.succeeded());
    EXPECT_EQ(readFile("checked.tmp"), "1\n1\n1\n0\n0\n0\n0\n0\n0\n");
    // The list shows the file's lines again, unticked, and "data0.tmp" copies them.
    EXPECT_EQ(out.listLines, (std::vector<std::string>{"1 2 3", "4 5 6", "7 8 9"}));
    EXPECT_EQ(readFile("data0.tmp"), "1 2 3\r\n4 5 6\r\n7 8 9\r\n");
}

TEST_F(AnalysisRunTest, DataFileShorterThanTheSeriesIsRefused) {
    // The state promises 10 values and the file has 8. The mismatch is found before the marks are
    // written, hence no "checked.tmp".
    prepare(numbers(8), {1}, 10);
    RunOutcome out = run();
    EXPECT_EQ(out.refusal, RunRefusal::DataFileShort);
    EXPECT_EQ(out.valuesFound, 8);
    EXPECT_FALSE(exists("checked.tmp"));
    EXPECT_EQ(runRefusalMessage(out.refusal, Language::English, 10, 8),
              "The data file holds 8 values instead of 10: open it again");
    EXPECT_TRUE(calls.empty());
}

TEST_F(AnalysisRunTest, PlanRunsInOrderOnTheRightFiles) {
    writeArima(1);
    prepare(numbers(20), {1, 1, 7});
    // Leftovers of an earlier analysis. The run has to delete the two parameter files and start
    // the step list anew, or old results would mix with the new ones.
    writeFile("par.tmp", "old\n");
    writeFile("par-exp.tmp", "old\n");
    writeFile("analysis.tmp", "9\n");
    RunInputs ticked;
    ticked.ticked = {true};
    RunOutcome out = run(ticked);
    ASSERT_TRUE(out.succeeded());
    EXPECT_EQ(out.listTicks, std::vector<bool>(20, false));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].methodCode, 1);
    // The first step reads the imported file and the later ones read "data0.tmp". The state's file
    // name is switched during the run and is back at "series.txt" when it ends.
    EXPECT_EQ(calls[0].dataFile, "series.txt");
    EXPECT_EQ(calls[0].trendRunCount, 1);
    EXPECT_EQ(calls[0].analysisSoFar, "1\n"); // recorded before the fit, old list gone
    EXPECT_EQ(calls[1].dataFile, "data0.tmp");
    EXPECT_EQ(calls[1].trendRunCount, 2);
    EXPECT_EQ(calls[2].methodCode, 7);
    EXPECT_EQ(calls[2].dataFile, "data0.tmp");
    EXPECT_EQ(readFile("analysis.tmp"), "1\n1\n7\n");
    EXPECT_FALSE(exists("par.tmp"));
    EXPECT_FALSE(exists("par-exp.tmp"));
    EXPECT_EQ(state.trendRunCount, 2);
    // The cursor ends one past the last of the three steps.
    EXPECT_EQ(state.stepCursor, 4);
    EXPECT_EQ(state.methodCode, 7);
    EXPECT_EQ(state.currentDataFile, "series.txt");
    EXPECT_EQ(state.resultsReady, 1);
    EXPECT_EQ(state.freshPlanPending, 1);
    EXPECT_EQ(state.methodsOpen, 1);
    EXPECT_EQ(state.planReady, 1);
    EXPECT_EQ(state.alreadyAnalysed, 0);

    // The same plan runs again at once.
    calls.clear();
    // The state is passed on just as the first run left it, with the cursor at 4 and two trends
    // counted. Three calls and a list that has not doubled show that a run resets both the cursor
    // and the list.
    EXPECT_TRUE(run().succeeded());
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(readFile("analysis.tmp"), "1\n1\n7\n");
}

TEST_F(AnalysisRunTest, AFailingStepEndsTheRunUnfinished) {
    struct Case {
        const char* name;
        RunSteps steps;
        StepStatus status;
        int step;
        size_t calls;
    };
    // The reason is a function of the language and not a finished text, so the wording can be
    // chosen when the message is shown.
    const StepResult refused{StepStatus::Refused, [](Language lang) {
                                 return std::string(lang == Language::Russian ? "мало значений"
                                                                              : "too few values");
                             }};
    RunSteps faulting = fakes();
    // The call is logged before the throw, so the faulting step is counted among the calls. The
    // test on trendRunCount also needs the count to restart with each run: the case before this
    // one leaves it at 2, and a count carried on would miss the fault.
    faulting.trend = [this](AnalysisState& st) -> StepResult {
        calls.push_back({1, st.currentDataFile, st.trendRunCount, {}});
        if (st.trendRunCount == 2) throw NumericFault(FaultKind::Overflow, "trend fit", "interval 1...436");
        return {};
    };
    const Case cases[] = {
        {"refused ARIMA", fakes({}, refused), StepStatus::Refused, 3, 3},
        {"fault in the second trend", faulting, StepStatus::Fault, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeArima(0);
        prepare(numbers(20), {1, 1, 7});
        // Set to 1 so that the failed run has to clear it; otherwise a stale result would pass for
        // the outcome of this plan.
        state.resultsReady = 1; // from an earlier run
        calls.clear();
        RunInputs in;
        in.ticked = {false, true};
        RunOutcome out = run(in, c.steps);
        ASSERT_TRUE(out.failure);
        EXPECT_EQ(out.failure->status, c.status);
        EXPECT_EQ(out.failure->step, c.step);
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_EQ(state.resultsReady, 0);
        EXPECT_EQ(state.currentDataFile, "series.txt");
        EXPECT_TRUE(out.listRebuilt);
        // The user's exclusions stay ticked for the next attempt.
        ASSERT_EQ(out.listTicks.size(), 20u);
        EXPECT_FALSE(out.listTicks[0]);
        EXPECT_TRUE(out.listTicks[1]);
    }
}

TEST_F(AnalysisRunTest, FailureMessagesNameTheStepAndTheCause) {
    // A Refused report takes its cause from the function and a Fault report builds it from the
    // exception's kind, place and detail. A Cancelled report has neither and gets a sentence of
    // its own. Step names follow the method code, 1 or 7, and the language.
    StepReport refused{3, 7, StepStatus::Refused,
                       [](Language lang) {
                           return std::string(lang == Language::Russian ? "мало значений" : "too few values");
                       },
                       std::nullopt};
    EXPECT_EQ(stepReportMessage(refused, Language::English), "Step 3 (ARIMA) failed: too few values");
    EXPECT_EQ(stepReportMessage(refused, Language::Russian), "Шаг 3 (АРСС) не выполнен: мало значений");
    StepReport fault{
        2, 1, StepStatus::Fault, {}, NumericFault(FaultKind::Overflow, "trend fit", "interval 1...436")};
    EXPECT_EQ(stepReportMessage(fault, Language::English),
              "Step 2 (Exponential trend) failed: overflow in trend fit (interval 1...436)");
    StepReport cancelled{1, 7, StepStatus::Cancelled, {}, std::nullopt};
    EXPECT_EQ(stepReportMessage(cancelled, Language::English),
              "Step 1 (ARIMA) cancelled; the analysis is not complete");
}

TEST_F(AnalysisRunTest, CancelStopsBeforeTheNextStepOrBetweenArimaPasses) {
    writeArima(0);
    prepare(numbers(20), {1, 7});
    std::vector<RunProgress> seen;
    // Cancel at the second pass of the ARIMA fit.
    RunOutcome out = run({}, {}, [&](const RunProgress& p) {
        seen.push_back(p);
        // Step starts and ARIMA passes go to the same observer. It is called at the start of steps
        // 1 and 2, then at passes 1 and 2, and the false at pass 2 travels back through the fake's
        // pass callback, so pass 3 is not reported.
        return !(p.methodCode == 7 && p.pass == 2);
    });
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->status, StepStatus::Cancelled);
    EXPECT_EQ(out.failure->step, 2);
    EXPECT_EQ(state.resultsReady, 0);
    ASSERT_EQ(seen.size(), 4u); // step 1, step 2, passes 1 and 2
    EXPECT_EQ(seen[0].step, 1);
    EXPECT_EQ(seen[0].stepCount, 2);
    EXPECT_EQ(seen[3].pass, 2);

    // Cancel before the first step: no fit runs.
    calls.clear();
    // The observer is asked before a step's fit starts, so refusing the first question leaves the
    // call log empty while the failure still names step 1.
    out = run({}, {}, [](const RunProgress&) { return false; });
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->step, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(state.currentDataFile, "series.txt");
}

TEST_F(AnalysisRunTest, RecordRunStepAppendsTheCode) {
    state.methodSteps[1] = 1;
    state.methodSteps[2] = 7;
    // The code comes from methodSteps at the cursor, and moving the cursor is left to the caller.
    // The first call finds no "analysis.tmp" and creates it, the second adds a line.
    for (int cursor : {1, 2}) {
        state.stepCursor = cursor;
        EXPECT_TRUE(recordRunStep(state));
    }
    EXPECT_EQ(state.methodCode, 7);
    EXPECT_EQ(readFile("analysis.tmp"), "1\n7\n");
}

// A full disk is told as such, not as a short series found by the first fit.
TEST_F(AnalysisRunTest, DataCopyThatCannotBeWrittenEndsTheRunWithTheFile) {
    prepare({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {kMethodArima});
    writeArima(1);
    // The hook fails the write of "data0.tmp" alone. With d 1 and no ticks the plan needs 7 values
    // and has 10, so the run gets past the length check and reaches this write.
    setAtomicWriteHook([](const std::string& path) { return path != "data0.tmp"; });
    const RunOutcome out = runAnalysis(state, RunInputs{}, fakes());
    // The hook is set through a free function and is not part of the fixture, so it is cleared
    // before the checks and cannot affect later tests.
    setAtomicWriteHook({});
    EXPECT_EQ(out.refusal, RunRefusal::WriteFailed);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(state.resultsReady, 0);
    EXPECT_EQ(runRefusalMessage(out.refusal, Language::English, 10, 0, out.writeFault),
              "Could not write data0.tmp (is the disk full?); the analysis was not run");
}

TEST_F(AnalysisRunTest, AStepCodeThatCannotBeRecordedEndsTheRunBeforeTheStep) {
    prepare(numbers(10), {kMethodTrend, kMethodArima});
    writeArima(1);
    // "analysis.tmp" is a folder with a file in it: the run cannot delete it, nor append.
    std::filesystem::create_directory("analysis.tmp");
    writeFile("analysis.tmp/x", "");
    const RunOutcome out = run();
    EXPECT_EQ(out.refusal, RunRefusal::WriteFailed);
    EXPECT_EQ(out.writeFault, "analysis.tmp");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(state.resultsReady, 0);
}

} // namespace
} // namespace veltrana

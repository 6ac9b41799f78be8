/*
 * Carries an analysis plan from its input checks to its last fit. Marks and the sufficiency test
 * come first; then the old result files are deleted, the data is copied to the working series, and
 * the steps are fitted one after another, each later step reading the series its predecessor left
 * there. AnalysisState is the shared memory between the run and the fitting routines: stepCursor,
 * methodCode and trendRunCount must be set before a routine is called. Problems come back in
 * RunOutcome as a refusal, which belongs to the run, or as a failure, which belongs to one step.
 */
#include "session/AnalysisRun.h"

#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/DataImport.h"
#include "workfiles/ExclusionMarks.h"
#include "workfiles/RunSteps.h"
#include "workfiles/TrendPairs.h"
#include "workfiles/WorkingSeries.h"

#include <cstdint>

namespace veltrana {
namespace {

// The differencing order and the zero-data switch of the first ARIMA record (the
// tolerant read: a value the file does not hold stays 0).
ArimaRecordRead readArimaSwitches() {
    ArimaSettings start;
    start.d = 0;
    return readArimaRecord(start);
}

// Puts currentDataFile back whichever way the steps end.
class DataFileRestore {
  public:
    explicit DataFileRestore(AnalysisState& state) : m_state(state) {}
    // The name restored is importedFileName, not the value found on construction, because
    // useWorkingSeries redirects currentDataFile during the run.
    ~DataFileRestore() { m_state.currentDataFile = m_state.importedFileName; }
    DataFileRestore(const DataFileRestore&) = delete;
    DataFileRestore& operator=(const DataFileRestore&) = delete;

  private:
    AnalysisState& m_state;
};

} // namespace

bool enoughValues(std::int32_t length, std::int32_t d, std::int32_t excluded) {
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be. With
    // length 20, d 1 and 3 values excluded, 20 - 1 - 3 - 5 = 11 passes.
    const std::uint32_t left = static_cast<std::uint32_t>(length) - static_cast<std::uint32_t>(d) -
                               static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(excluded) - 5u;
    return static_cast<std::int32_t>(left) > 0;
}

int valuesNeeded(std::int32_t d, std::int32_t excluded) {
    // With d 1 and 3 values excluded this gives 10, and 10 - 1 - 3 - 5 = 1 is the smallest
    // remainder enoughValues accepts; 9 would leave 0.
    return 6 + d + d * excluded;
}

bool recordRunStep(AnalysisState& state) {
    const int cursor = state.stepCursor;
    // Plan steps count from 1, so kMaxPlanSteps itself is a valid index. methodCode changes even
    // if the append then fails.
    state.methodCode =
        cursor >= 0 && cursor <= kMaxPlanSteps ? state.methodSteps[static_cast<size_t>(cursor)] : 0;
    return appendRunStep(state.methodCode);
}

RunOutcome runAnalysis(AnalysisState& state, const RunInputs& inputs, const RunSteps& steps,
                       const RunObserver& observer) {
    RunOutcome outcome;
    const std::int32_t length = state.seriesLength;
    const SeriesRead series = readDataFile(state.currentDataFile, length);
    ArimaRecordRead sw = readArimaSwitches();
    // The input can only switch zero exclusion on; a flag already set in the ARIMA record stays in
    // force without it.
    if (inputs.excludeZeros) sw.zeroDataFlag = 1;

    if (!state.planReady) outcome.refusal = RunRefusal::NoPlan;
    if (state.alreadyAnalysed) outcome.refusal = RunRefusal::AlreadyAnalysed;
    if (outcome.refusal != RunRefusal::None) return outcome;
    if (inputs.dialogOpen) {
        outcome.refusal = RunRefusal::DialogOpen;
        return outcome;
    }
    // This must precede the marking loop, which indexes series.values up to length - 1.
    if (static_cast<std::int32_t>(series.values.size()) < length) {
        outcome.refusal = RunRefusal::DataFileShort;
        outcome.valuesFound = static_cast<int>(series.values.size());
        return outcome;
    }

    // Exclusion marks: a ticked item, or an exact zero when zero exclusion is on.
    const bool zerosOut = sw.zeroDataFlag == 1;
    std::vector<bool> marks;
    state.excludedCount = 0;
    for (std::int32_t i = 1; i <= length; ++i) {
        const size_t item = static_cast<size_t>(i - 1);
        // A tick list shorter than the series counts the remaining values as not ticked.
        const bool ticked = item < inputs.ticked.size() && inputs.ticked[item];
        const bool excluded = ticked || (zerosOut && series.values[item] == 0.0f);
        if (excluded) state.excludedCount += 1;
        marks.push_back(excluded);
    }
    if (!writeExclusionMarks(marks)) {
        outcome.refusal = RunRefusal::WriteFailed;
        outcome.writeFault = files::kChecked;
        return outcome;
    }

    if (!enoughValues(length, sw.settings.d, state.excludedCount)) {
        outcome.refusal = RunRefusal::TooFewValues;
        outcome.valuesNeeded = valuesNeeded(sw.settings.d, state.excludedCount);
        return outcome;
    }

    // From here on the earlier analysis is given up: its flags are reset first, then its files go.
    state.freshPlanPending = true;
    state.methodsOpen = true;
    state.trendRunCount = 0;
    // Set only once every step has completed, so a half-written analysis can be neither
    // forecast nor saved.
    state.resultsReady = false;

    // Trend pairs and step codes are appended during the run, so leftovers from an earlier run
    // would stand ahead of the new ones.
    deleteArimaParameters();
    deleteTrendPairs();
    deleteRunSteps();

    outcome.listLines = dataFileLines(state.currentDataFile);
    outcome.listRebuilt = true;
    // A full disk must be told as such, not as a short series by the first fit.
    if (!writeWorkingSeriesLines(outcome.listLines)) {
        outcome.refusal = RunRefusal::WriteFailed;
        outcome.writeFault = files::kData0;
        outcome.listRebuilt = false;
        return outcome;
    }

    outcome.listTicks.assign(outcome.listLines.size(), false);
    // Called only where the run ends early after the list was rebuilt; a completed run keeps the
    // cleared ticks.
    auto keepTicks = [&] {
        for (size_t i = 0; i < outcome.listTicks.size() && i < inputs.ticked.size(); ++i)
            outcome.listTicks[i] = inputs.ticked[i];
    };

    // Declared after the refusals and before the loop, so it covers each return below as well as
    // an exception that leaves the function.
    DataFileRestore restore(state);
    // The cursor lives in the state because recordRunStep looks up the code through it.
    for (state.stepCursor = 1; state.stepCursor <= state.stepCount; ++state.stepCursor) {
        const int step = state.stepCursor;
        if (step != 1) useWorkingSeries(state);
        const int code = step <= kMaxPlanSteps ? state.methodSteps[static_cast<size_t>(step)] : 0;
        StepReport failure;
        failure.step = step;
        failure.methodCode = code;
        // Asked before the code is recorded, so a step cancelled here leaves no entry in
        // "analysis.tmp".
        if (observer && !observer(RunProgress{step, state.stepCount, code, 0})) {
            failure.status = StepStatus::Cancelled;
            outcome.failure = failure;
            keepTicks();
            return outcome;
        }
        // Without its code in "analysis.tmp" the forecast would not add this step back.
        // The closing step stays out of it: a copy that knows only the eight members
        // would refuse the whole analysis for that code.
        if (code == kMethodClosing)
            state.methodCode = code;
        else if (!recordRunStep(state)) {
            outcome.refusal = RunRefusal::WriteFailed;
            outcome.writeFault = files::kAnalysis;
            keepTicks();
            return outcome;
        }
        StepResult result;
        try {
            if (state.methodCode == kMethodTrend) {
                // Counts trend steps, not plan steps, and goes up before the call because the fit
                // picks its block by it: in a plan of trend, ARIMA, trend the last step uses block
                // 2.
                state.trendRunCount += 1;
                result = steps.trend(state);
            } else if (state.methodCode == kMethodClosing && steps.closing) {
                result = steps.closing(state);
            } else if (state.methodCode == kMethodArima) {
                const RunProgress at{step, state.stepCount, code, 0};
                // With no observer the callback answers true, so the fit is not stopped. Each call
                // works on a fresh copy of the step's progress and changes only the pass.
                result = steps.arima(state, [&observer, at](int pass) {
                    if (!observer) return true;
                    RunProgress p = at;
                    p.pass = pass;
                    return observer(p);
                });
            }
        } catch (const NumericFault& fault) {
            // The throw prevented the assignment to result, which still says Done, so the status
            // must be set here.
            result.status = StepStatus::Fault;
            failure.fault = fault;
        }
        if (result.status != StepStatus::Done) {
            failure.status = result.status;
            failure.cause = result.cause;
            outcome.failure = failure;
            keepTicks();
            return outcome;
        }
        // The step succeeded but has something to tell; the report prepared for a failure is
        // reused, with its status still Done.
        if (result.cause) {
            failure.cause = result.cause;
            outcome.remarks.push_back(failure);
        }
    }
    state.resultsReady = true;
    return outcome;
}

} // namespace veltrana

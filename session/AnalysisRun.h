#pragma once
// The analysis run ("Analyse !"): exclusion marks, the sufficiency test, the working
// series and the plan's fitting steps in order. The fitting routines are handed in, so
// the window, the command-line runner and the tests share this one sequence.
#include "common/NumericFault.h"
#include "numerics/ArimaSettings.h"
#include "workfiles/AnalysisState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// Sets methodCode to entry stepCursor of methodSteps and appends it in decimal and a
// line break to "analysis.tmp" (created when missing). A cursor outside the plan array
// records 0.
[[nodiscard]] bool recordRunStep(AnalysisState& state);

// The run's sufficiency test: seriesLength - d - d * excludedCount - 5 > 0, wrapping as
// the 32-bit registers do.
bool enoughValues(std::int32_t length, std::int32_t d, std::int32_t excluded);
// The least length enoughValues accepts: 6, and d more for the series and for each value
// left out.
int valuesNeeded(std::int32_t d, std::int32_t excluded);

// What one fitting step reports back to the run.
enum class StepStatus {
    Done,      // the step's files are written
    Refused,   // the fit refused its input before writing results
    Cancelled, // the user cancelled
    Fault      // a floating-point fault ended the fit
};

struct StepResult {
    StepStatus status = StepStatus::Done;
    // The fit's own reason (Refused) or remark (Done, e.g. did not converge), worded in
    // the language asked for; empty when there is none.
    std::function<std::string(Language language)> cause;
};

// Progress as the run reports it: the step about to be fitted (pass 0) and, within the
// ARIMA fit, its passes. The observer returns false to cancel; the run stops before the
// next step, the ARIMA fit between its passes. A trend fit runs to its end.
struct RunProgress {
    int step = 0;
    int stepCount = 0;
    int methodCode = 0;
    int pass = 0;
};
using RunObserver = std::function<bool(const RunProgress&)>;

// The fitting routines of the two method codes. The ARIMA routine gets a pass callback
// that returns false when the fit should stop.
struct RunSteps {
    std::function<StepResult(AnalysisState&)> trend;
    // The closing step by smoothing, Theta or the method choice (kMethodClosing).
    std::function<StepResult(AnalysisState&)> closing;
    std::function<StepResult(AnalysisState&, const std::function<bool(int pass)>&)> arima;
};

// The fits of numerics/ behind the table; preciseFit takes the precise ARIMA fit,
// constant whether the ARIMA fit refines a constant (numerics/ArimaSettings.h), exact
// whether a precise fit goes on to the exact likelihood (as the automatic search ranks).
RunSteps defaultRunSteps(bool preciseFit = false, ConstantChoice constant = ConstantChoice::Auto,
                         bool exact = false);

// What the window gathers before a run.
struct RunInputs {
    std::vector<bool> ticked;  // tick of each series list item; item i-1 stands for value i
    bool excludeZeros = false; // "Exclude Zero Data"
    bool dialogOpen = false;   // the trend or ARIMA dialog still has its record open
};

enum class RunRefusal {
    None,
    NoPlan,          // planReady 0: "There's no data to analyse"
    AlreadyAnalysed, // alreadyAnalysed 1 (replaces NoPlan when both apply)
    DialogOpen,      // the last step has no complete record yet
    DataFileShort,   // the data file holds fewer values than seriesLength
    TooFewValues,    // the sufficiency test failed: "There's no data to analyse"
    WriteFailed      // "checked.tmp" or "data0.tmp" could not be written (writeFault)
};

// One step as the run saw it: a failure, or a completed step with a remark.
struct StepReport {
    int step = 0;       // number of the step in the plan
    int methodCode = 0; // 1 trend, 7 ARIMA
    StepStatus status = StepStatus::Done;
    std::function<std::string(Language language)> cause; // the fit's reason, if any
    std::optional<NumericFault> fault;                   // when status is Fault
    // A closing step fitted in memory names its method here, not by its working file.
    const Text* closingName = nullptr;
};

struct RunOutcome {
    RunRefusal refusal = RunRefusal::None;
    int valuesFound = 0;                // DataFileShort: how many values the file holds
    int valuesNeeded = 0;               // TooFewValues: the least series length the plan takes
    std::string writeFault;             // WriteFailed: the working file not written
    bool listRebuilt = false;           // the series list is to show listLines
    std::vector<std::string> listLines; // the data file's lines
    // The ticks of the rebuilt list: none after a completed run; after a failed step the
    // user's ticks stay on their items, so the exclusions need not be ticked again.
    std::vector<bool> listTicks;
    std::optional<StepReport> failure; // a step that did not complete ended the run
    std::vector<StepReport> remarks;   // completed steps that reported a remark
    bool succeeded() const { return refusal == RunRefusal::None && !failure; }
};

// Runs the plan. Guards first (refusals change nothing, except that TooFewValues has
// already rewritten "checked.tmp" and excludedCount). Then: freshPlanPending 1,
// methodsOpen 1, trendRunCount 0; "par.tmp", "par-exp.tmp", "analysis.tmp" deleted; the
// data file's lines copied to "data0.tmp" (CR LF); each step recorded and fitted in order,
// currentDataFile being "data0.tmp" from the second step on. resultsReady becomes 1 only
// when every step completed; a step that fails, refuses or is cancelled ends the run with
// resultsReady 0. currentDataFile is back at importedFileName afterwards in every case.
// Reads: currentDataFile (seriesLength values), the first three values of "arma.tmp".
// Writes: "checked.tmp", "data0.tmp", "analysis.tmp" and what the fits write.
RunOutcome runAnalysis(AnalysisState& state, const RunInputs& inputs, const RunSteps& steps,
                       const RunObserver& observer = {});

} // namespace veltrana

#pragma once
// A whole plan on one series in memory: its trend steps, its ARIMA step (orders given,
// preset or chosen by the automatic search; the float or the precise fit; a seasonal
// part) and a forecast after the last value with its bounds. Reads and writes no file and
// keeps no state, so many series can run at once, one per thread, with no working folder.
//
// The numbers are those of the run and of "Forecast !" on the same series and plan in a
// working folder: between the steps every value passes through the text the working
// files give it ("%g", six significant digits), as the file steps read it back.
#include "i18n/Language.h"
#include "numerics/ArimaFit.h"
#include "numerics/ArimaSettings.h"
#include "numerics/ForecastModel.h"
#include "numerics/Intervals.h"
#include "numerics/OrderSearch.h"
#include "numerics/ResidualChecks.h"
#include "numerics/SeasonalModel.h"
#include "numerics/TrendRecord.h"
#include "session/AutoModel.h"
#include "session/ClosingFit.h"
#include "session/FitReport.h"
#include "session/SeasonalFit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace veltrana {

// The ARIMA step as the ARIMA window (or `veltrana-cli run --arima ...`) sets it up.
struct MemoryArimaStep {
    bool automatic = false;   // the orders from the automatic search ("Auto", `--arima auto`)
    int variant = 0;          // 1..3: the preset orders; 0: d, p, q below (or automatic)
    int d = 1, p = 7, q = 1;  // the orders
    std::optional<int> count; // N, the leading values fitted; the whole series when none
    int maxOrder = 0;         // automatic: the search's limit of p and q (0: the default)
    SearchKind search = SearchKind::Pruned; // automatic: which candidates the exact likelihood refines
    SeasonalSettings seasonal; // period below 2: none; automatic: D, P, Q are chosen
    bool precise = false;     // the precise fit ("Precise fit"; a seasonal part is always precise)
    bool allValues = false;   // the first residual at p + 1 ("Use every value")
    bool exact = false;       // the precise fit goes on to the exact likelihood (set by the search)
    ConstantChoice constant = ConstantChoice::Auto; // whether the fit refines a constant
    // The automatic search fits its winner precisely from every value, with the constant
    // it chose, as `--arima auto` does.
};

struct MemoryPlan {
    // One block per trend step, in plan order: the records as the trend dialog appends
    // them (TrendTiling in memory mode builds them the dialog's way).
    std::vector<TrendBlock> trendSteps;
    std::optional<MemoryArimaStep> arima; // runs after the trend steps
    // Instead of the ARIMA step: smoothing, Theta, the choice or the combination on what
    // the trend steps left, as the run's closing step; its forecast gets the trends back.
    std::optional<ClosingStep> closing;
    std::vector<double> levels; // the closing forecast's bounds (none: 80 and 95)
    // 1 = left out of the trend fits (a ticked list item); none: nothing left out.
    std::vector<std::int32_t> marks;
    int forecastSteps = 0; // steps after the last value (1 ... 1000); 0: no forecast
    int lastNumbers = 1;   // "Use Last Numbers"
};

enum class MemoryRunTermination {
    Done,         // every step completed (a remark may still be in `message`)
    Refused,      // a step, the automatic search or the sufficiency test refused its input
    NumericFault, // a floating-point fault ended a step (or the forecast)
    Cancelled     // `cancel` was set
};

struct MemoryRunOutcome {
    MemoryRunTermination termination = MemoryRunTermination::Done;
    // The step of the plan that ended the run (trend steps first, then the ARIMA step;
    // 0: before the steps, the forecast after them).
    int failedStep = 0;
    // Why it ended, or the remarks of a completed run, in the words of the run's own
    // messages; empty when there is nothing to say.
    std::function<std::string(Language language)> message;

    // The steps' results, each as the working files would hold it.
    std::vector<std::vector<std::pair<float, float>>> trendPairs; // per trend step: rate, amplitude x 1000
    std::vector<float> arimaSeries;                               // what the ARIMA step fitted (all N values)
    std::optional<AutoChoice> search;                             // the automatic search, when it ran
    std::optional<ArimaSettings> arimaRecord;                     // the record of the ARIMA step
    std::optional<ArimaFitOutcome> arimaFit;                      // the float or precise fit
    std::optional<SeasonalFitOutcome> seasonalFit;                // the seasonal fit instead
    std::optional<SeasonalPart> seasonal;                         // the seasonal part, fitted when Done
    std::vector<double> parameters;                               // phi, c0, theta as "par.tmp" holds them
    FitReport report;                                             // of the ARIMA step (NoModel without one)
    std::optional<ResidualChecks> residualChecks;

    std::optional<ForecastOutcome> forecast; // from the last value, when asked for
    ForecastIntervals intervals;             // its bounds (status says why there are none)
    std::optional<MethodRun> closing;        // the closing method's fit for the forecast

    bool succeeded() const { return termination == MemoryRunTermination::Done; }
};

// Runs `plan` on `values` (the series as the data file holds it, at most 999 values).
// `cancel`, when set, is checked between the ARIMA fit's passes and by the search.
MemoryRunOutcome runPlanInMemory(std::span<const float> values, const MemoryPlan& plan,
                                 const std::atomic<bool>* cancel = nullptr);

} // namespace veltrana

#pragma once
// The one record of the current analysis, shared by every window (the working files that
// carry an analysis from window to window are named in workfiles/WorkingFiles.h).
#include "i18n/Language.h"
#include "numerics/PlanLimits.h"
#include "workfiles/WorkingFiles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrana {

struct AnalysisState {
    // The record.
    std::int32_t seriesLength = 0;
    std::int32_t methodCode = 0;
    std::array<std::int32_t, kMaxPlanSteps + 1> methodSteps{};
    std::int32_t stepCursor = 0;
    std::int32_t stepCount = 0;
    std::int32_t excludedCount = 0;
    std::int32_t trendRunCount = 0;
    std::string currentDataFile;

    // Beside the record.
    std::string importedFileName;
    bool freshPlanPending = true; // the next step starts a new plan
    bool resultsReady = false;    // every step of the run completed: a forecast or a save may follow
    bool planReady = false;       // the plan holds a step
    bool methodsOpen = true;      // "Apply a method" may add a step
    bool alreadyAnalysed = false; // an opened analysis is current: it is not run again
    Language UiLanguage = Language::English;

    // The main window's creation defaults.
    void setCreationDefaults();
};

// Deletes the plan's working files ("par.tmp", "trendexp.tmp", "arma.tmp", "par-exp.tmp",
// "data0.tmp", "analysis.tmp", "seasonal.tmp", "closing.tmp", in that order; missing ones are skipped) and sets the
// flags of an empty plan. Leaves alreadyAnalysed, seriesLength, excludedCount,
// trendRunCount, methodSteps, both file names and every other file alone.
void resetPlan(AnalysisState& state);

// The flags and counters of resetPlan alone, for a caller that replaces the plan's
// working files itself (an open, which swaps them all at once).
void resetPlanFlags(AnalysisState& state);

// Stores methodCode as entry stepCursor of methodSteps and adds 1 to stepCount. The
// caller has set stepCursor to the new step's number; a cursor outside 1..9 stores
// nothing (callers refuse a tenth step before calling).
void appendPlanStep(AnalysisState& state);

// Whether one more step fits into the plan.
bool planHasRoom(const AnalysisState& state);

} // namespace veltrana

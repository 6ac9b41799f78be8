/*
 * Keeps the flags and counters of the current analysis in step with its plan. A full reset deletes
 * the plan's working files and then shares its flag part with callers that swap those files
 * themselves. Adding a step relies on the caller having checked for room and moved stepCursor on
 * first.
 */
#include "workfiles/AnalysisState.h"

#include "common/TextFiles.h"

namespace veltrana {

void AnalysisState::setCreationDefaults() {
    stepCursor = 0;
    stepCount = 0;
    freshPlanPending = true;
    resultsReady = false;
    planReady = false;
    methodsOpen = true;
}

void resetPlan(AnalysisState& state) {
    for (const char* f : {files::kArimaParams, files::kTrendBlocks, files::kArimaRecords, files::kTrendParams,
                          files::kData0, files::kAnalysis, files::kSeasonal, files::kClosing, files::kTransform})
        deleteFile(f);
    resetPlanFlags(state);
}

void resetPlanFlags(AnalysisState& state) {
    state.stepCursor = 0;
    state.stepCount = 0;
    // Creation sets this flag to true, while a reset clears it.
    state.freshPlanPending = false;
    state.resultsReady = false;
    state.planReady = false;
    state.methodsOpen = true;
}

void appendPlanStep(AnalysisState& state) {
    // Entry 0 stays unused, so a step's number is its index.
    if (state.stepCursor >= 1 && state.stepCursor <= kMaxPlanSteps)
        state.methodSteps[static_cast<size_t>(state.stepCursor)] = state.methodCode;
    state.stepCount += 1;
}

bool planHasRoom(const AnalysisState& state) {
    return state.stepCursor < kMaxPlanSteps;
}

} // namespace veltrana

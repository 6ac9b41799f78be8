/*
 * Guards, starts and records plan steps by changing nothing but the AnalysisState the caller
 * passes in. addPlanStep does not consult the guards, so checkAddStep has to come first.
 */
#include "session/PlanCommands.h"

namespace veltrana {

AddStepRefusal checkAddStep(const AnalysisState& state, bool dialogOpen) {
    AddStepRefusal r = AddStepRefusal::None;
    if (state.methodsOpen != 1) {
        // A cursor outside 1 to kMaxPlanSteps reads as code 0 instead of indexing methodSteps.
        const int last = state.stepCursor >= 1 && state.stepCursor <= kMaxPlanSteps
                             ? state.methodSteps[static_cast<std::size_t>(state.stepCursor)]
                             : 0;
        r = last == kMethodClosing ? AddStepRefusal::PlanClosedByMethod : AddStepRefusal::PlanClosed;
    }
    if (state.alreadyAnalysed == 1) r = AddStepRefusal::AlreadyAnalysed;
    if (r != AddStepRefusal::None) return r;
    if (dialogOpen) return AddStepRefusal::DialogOpen;
    // A pending fresh plan skips the room test, because its reset comes only later, in
    // startFreshPlanIfPending.
    if (state.freshPlanPending != 1 && !planHasRoom(state)) return AddStepRefusal::PlanFull;
    return AddStepRefusal::None;
}

bool startFreshPlanIfPending(AnalysisState& state) {
    if (state.freshPlanPending != 1) return false;
    resetPlan(state);
    state.currentDataFile = state.importedFileName;
    return true;
}

int addPlanStep(AnalysisState& state, int methodCode) {
    state.stepCursor += 1;
    state.methodCode = methodCode;
    // appendPlanStep receives only the state, so the cursor and the code are set before it.
    appendPlanStep(state);
    state.planReady = 1;
    if (methodCode == kMethodArima || methodCode == kMethodClosing) state.methodsOpen = 0;
    return state.stepCursor;
}

} // namespace veltrana

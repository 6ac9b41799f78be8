#pragma once
// The shared core of the "Trend" and "ARIMA" commands: their guards, the start of a
// fresh plan and the recording of the new step.
#include "workfiles/AnalysisState.h"

namespace veltrana {

enum class AddStepRefusal {
    None,
    PlanClosed,      // "ARIMA is a total method ..."
    PlanClosedByMethod, // the same after a smoothing or Theta step
    AlreadyAnalysed, // "Analysis is already complete" (replaces PlanClosed when both apply)
    PlanFull,        // a tenth step
    DialogOpen       // the step's dialog still has its record open
};

// The guards in their order; a later refusal replaces an earlier one. A plan that is
// about to be started afresh is never full. dialogOpen: the caller's own dialog is shown.
AddStepRefusal checkAddStep(const AnalysisState& state, bool dialogOpen);

// When freshPlanPending is 1: resetPlan and the current data file back to the imported
// one. Returns whether a new plan was started (the window then clears its plan list and
// shows "New Analysis").
bool startFreshPlanIfPending(AnalysisState& state);

// Adds the step: stepCursor + 1, methodCode, appendPlanStep, planReady 1; an ARIMA
// or closing step also closes the plan (methodsOpen 0). Returns the new step's number.
int addPlanStep(AnalysisState& state, int methodCode);

} // namespace veltrana

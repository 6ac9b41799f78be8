#pragma once
// The closing step of a plan by smoothing, Theta, the method choice or the combination
// (workfiles/ClosingStep.h): its request, its fit in the run, its forecast after the
// trend steps, and the names the windows and the runner give it.
#include "i18n/Language.h"
#include "session/MethodForecast.h"
#include "workfiles/ClosingStep.h"

#include <span>
#include <string>

namespace veltrana {

MethodRequest closingRequest(const ClosingStep& step, int horizon);

// The least values the closing fit takes.
inline constexpr int kClosingMinimumValues = 4;

// The method fitted on y for `horizon` steps; not ok with its reason when too few values.
MethodRun fitClosingStep(std::span<const double> y, const ClosingStep& step, int horizon);

// "Exponential smoothing", "Theta", "Auto (every method)", "Combination".
const Text& closingMethodName(ClosingMethod method);
// Why the closing fit failed: %1 the method's name, %2 the fit's own reason.
extern const Text kClosingFitFailed;

} // namespace veltrana

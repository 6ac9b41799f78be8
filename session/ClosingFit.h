#pragma once
// The closing step of a plan by smoothing, Theta, the method choice or the combination
// (workfiles/ClosingStep.h): its request, its fit in the run, its forecast after the
// trend steps, and the names the windows and the runner give it.
#include "i18n/Language.h"
#include "session/FitReportTexts.h"
#include "session/MethodForecast.h"
#include "workfiles/ClosingStep.h"

#include <span>
#include <string>

namespace veltrana {

MethodRequest closingRequest(const ClosingStep& step, int horizon);

// The least values the closing fit takes.
inline constexpr int kClosingMinimumValues = 4;

// The method fitted on y for `horizon` steps, with bounds at `levels` (80 and 95 first);
// not ok with its reason when too few values.
MethodRun fitClosingStep(std::span<const double> y, const ClosingStep& step, int horizon,
                         const std::vector<double>& levels = {80, 95});

// The closing step fitted on the working series of a finished run: the values of
// "data0.tmp" up to the series length; nothing when the working files hold no such step.
std::optional<MethodRun> closingFitOfWorkingFiles();
// The fit report of a closing fit: "method", then each member's parameters (prefixed by
// the member's name when there are several) and, for the choice, each hold-out error.
std::vector<fitReportTexts::ReportLine> closingReportLines(const MethodRun& run, Language language);

// The chart's caption of a closing fit: the method that forecast and its smoothing
// parameters, e.g. "ETS(AAdN): α 0.812, β 0.0001, φ 0.98", "Auto: Theta: α 0.35, drift 1.2",
// "Combination: ETS(ANN): α 0.3; Theta: α 0.5, drift 1.2; ARIMA(0,1,1)".
std::string closingCaption(const MethodRun& run, Language language);
// The caption of a closing step before its forecast: "Exponential smoothing, ETS(AAdN)",
// "Exponential smoothing, auto", "Theta".
std::string closingStepCaption(const ClosingStep& step, Language language);

// "Exponential smoothing", "Theta", "Auto (every method)", "Combination".
const Text& closingMethodName(ClosingMethod method);
// Why the closing fit failed: %1 the method's name, %2 the fit's own reason.
extern const Text kClosingFitFailed;

} // namespace veltrana

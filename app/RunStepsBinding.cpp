// The real fitting routines behind the run's step table.
#include "app/AnalysisRun.h"
#include "i18n/TrendTexts.h"
#include "model/TrendFit.h"

namespace veltrana {

RunSteps defaultRunSteps() {
    RunSteps steps;
    steps.trend = [](AnalysisState& state) {
        const TrendFitOutcome out = fitTrendStep(state);
        StepResult r;
        if (out.status == TrendFitStatus::Refused) {
            r.status = StepStatus::Refused;
            r.cause = [out](int language) { return trendTexts::fitRefusal(out, language); };
        }
        return r;
    };
    steps.arima = [](AnalysisState&, const std::function<bool(int)>&) {
        StepResult r;
        r.status = StepStatus::Refused;
        return r;
    };
    return steps;
}

} // namespace veltrana

// The real fitting routines behind the run's step table.
#include "session/AnalysisRun.h"
#include "numerics/ArimaFit.h"
#include "session/ArimaTexts.h"
#include "workfiles/TransformFile.h"
#include "session/AutoArimaTexts.h"
#include "session/SeasonalFit.h"
#include "numerics/TrendFit.h"
#include "session/TrendTexts.h"
#include "session/ArimaFitStep.h"
#include "session/ClosingFit.h"
#include "workfiles/WorkingSeries.h"
#include "session/TrendFitStep.h"

namespace veltrana {

// The ARIMA lambda captures the three options by value because it runs after this function has
// returned. The trend and closing steps do not use them.
RunSteps defaultRunSteps(bool preciseFit, ConstantChoice constant, bool exact) {
    RunSteps steps;
    // The cause is a function of the language, not a finished text, so the report can be worded
    // when it is shown. It holds its own copy of `out`, which is gone by then.
    steps.trend = [](AnalysisState& state) {
        const TrendFitOutcome out = fitTrendStep(state);
        StepResult r;
        if (out.status == TrendFitStatus::Refused) {
            r.status = StepStatus::Refused;
            r.cause = [out](Language language) { return trendTexts::fitRefusal(out, language); };
        }
        return r;
    };
    steps.arima = [preciseFit, constant, exact](AnalysisState&, const std::function<bool(int)>& pass) {
        // A seasonal part is always fitted precisely, on the whole polynomial.
        if (const std::optional<SeasonalPart> seasonal = readSeasonalPart();
            seasonal && seasonal->settings.active()) {
            // preciseFit plays no part on this path; `constant` and `exact` are handed on as they
            // are.
            const SeasonalFitOutcome out = fitSeasonalArima(constant, pass, exact);
            StepResult r;
            if (out.status == SeasonalFitStatus::Refused) r.status = StepStatus::Refused;
            if (out.status == SeasonalFitStatus::Cancelled) r.status = StepStatus::Cancelled;
            // The English text is made just to see whether there is a message at all. The test
            // does not look at the status, so a completed fit can carry a remark too.
            if (!autoArimaTexts::seasonalFitMessage(out, Language::English).empty())
                r.cause = [out](Language language) {
                    return autoArimaTexts::seasonalFitMessage(out, language);
                };
            return r;
        }
        // Newton-Raphson iterations report as the step itself (pass 0), so a long start
        // can be cancelled too.
        ArimaFitOptions options;
        options.precise = preciseFit;
        options.constant = constant;
        options.exact = exact;
        // The inner lambda drops the iteration number and returns the answer of `pass` unchanged,
        // so a false reaches the fit. It holds `pass` by reference, which is valid only while this
        // call runs.
        const ArimaFitOutcome out = fitArima(options, ArimaProgress{pass, [&pass](int) { return pass(0); }});
        StepResult r;
        if (out.status == ArimaFitStatus::Refused) r.status = StepStatus::Refused;
        if (out.status == ArimaFitStatus::Cancelled) r.status = StepStatus::Cancelled;
        if (!arimaTexts::fitMessage(out, Language::English).empty())
            r.cause = [out](Language language) { return arimaTexts::fitMessage(out, language); };
        return r;
    };
    // The closing step is read from its working file at each run, and the series is widened from
    // float to double for the fit. A series that cannot be read is passed on as an empty one.
    steps.closing = [](AnalysisState& state) {
        StepResult r;
        const std::optional<ClosingStep> step = readClosingStep();
        std::vector<double> y;
        for (float v : readModelSeries(state.seriesLength).value_or(std::vector<float>{}))
            y.push_back(v);
        // Without a readable step nothing is fitted, and a default MethodRun takes the place of
        // the result.
        const MethodRun run = step ? fitClosingStep(y, *step, 1) : MethodRun{};
        if (!run.ok) {
            r.status = StepStatus::Refused;
            // With no step there is no method to name, so the message names the working file, the
            // same in both languages. `why` is also fixed here, before the language is known, and
            // is not translated.
            const Text name = step ? closingMethodName(step->method) : Text{files::kClosing, files::kClosing};
            const std::string why = step ? run.message : std::string("not well-formed");
            r.cause = [name, why](Language language) {
                return fillText(kClosingFitFailed, language, {name.pick(language), why});
            };
        }
        return r;
    };
    return steps;
}

} // namespace veltrana

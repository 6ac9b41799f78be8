#include "session/ClosingFit.h"

#include "workfiles/AnalysisFiles.h"
#include "workfiles/ArimaRecord.h"

#include <algorithm>
#include <cstdio>

namespace veltrana {

const Text kClosingFitFailed{"%1 could not be fitted: %2", "%1: подгонка не удалась: %2"};

MethodRequest closingRequest(const ClosingStep& step, int horizon) {
    MethodRequest request;
    request.method = step.method;
    request.etsModel = step.method == ClosingMethod::Ets ? step.etsModel : std::nullopt;
    request.period = std::max(step.period, 1);
    request.horizon = std::max(horizon, 1);
    return request;
}

MethodRun fitClosingStep(std::span<const double> y, const ClosingStep& step, int horizon,
                         const std::vector<double>& levels) {
    if (y.size() < static_cast<std::size_t>(kClosingMinimumValues)) {
        MethodRun run;
        run.message = "too few values";
        return run;
    }
    MethodRequest request = closingRequest(step, horizon);
    request.levels = levels;
    return runClosingMethod(y, request);
}

std::optional<MethodRun> closingFitOfWorkingFiles() {
    const LoadedAnalysis a = loadAnalysis();
    if (!a.closing) return std::nullopt;
    ArimaDialogState length;
    length.initialise();
    const std::size_t n = std::min(a.data0.size(), static_cast<std::size_t>(std::max(length.seriesLength(), 0)));
    const std::vector<double> y(a.data0.begin(), a.data0.begin() + static_cast<std::ptrdiff_t>(n));
    return fitClosingStep(y, *a.closing, 1);
}

std::vector<fitReportTexts::ReportLine> closingReportLines(const MethodRun& run, Language language) {
    static constexpr Text kMethod{"Method", "Метод"};
    static constexpr Text kHoldOut{"Hold-out error, %1", "Ошибка на отложенных, %1"};
    auto number = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    std::vector<fitReportTexts::ReportLine> lines;
    std::string name;
    std::size_t fitted = 0;
    for (const MethodMember& m : run.members)
        if (m.ok) {
            name += (name.empty() ? "" : " + ") + memberName(m);
            ++fitted;
        }
    lines.push_back({"method", kMethod.pick(language), run.choice ? "auto: " + name : name});
    if (run.choice)
        for (const MethodScore& sc : run.choice->scores)
            lines.push_back({std::string("holdout_") + forecastMethodName(sc.method),
                             fillText(kHoldOut, language, {forecastMethodName(sc.method)}), number(sc.meanAbsError)});
    for (const MethodMember& m : run.members) {
        if (!m.ok) continue;
        const std::string prefix = fitted > 1 ? std::string(forecastMethodName(m.method)) + "." : "";
        for (const auto& [key, value] : memberParameters(m))
            lines.push_back({prefix + key, prefix + key, number(value)});
    }
    return lines;
}

const Text& closingMethodName(ClosingMethod method) {
    static constexpr Text kEts{"Exponential smoothing", "Экспоненциальное сглаживание"};
    static constexpr Text kTheta{"Theta", "Тета"};
    static constexpr Text kChoice{"Auto (every method)", "Авто (все методы)"};
    static constexpr Text kCombination{"Combination", "Комбинация"};
    switch (method) {
    case ClosingMethod::Ets: return kEts;
    case ClosingMethod::Theta: return kTheta;
    case ClosingMethod::Choice: return kChoice;
    case ClosingMethod::Combination: return kCombination;
    }
    return kEts;
}

} // namespace veltrana

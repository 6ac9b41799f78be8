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

namespace {

// Three significant digits: enough to tell the parameters apart on a chart.
std::string shortNumber(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

std::string memberCaption(const MethodMember& m, Language language) {
    static constexpr Text kTheta{"Theta", "Тета"};
    static constexpr Text kThetaSeasonal{"Theta (seasonally adjusted)", "Тета (с поправкой на сезон)"};
    static constexpr Text kDrift{"drift", "дрейф"};
    switch (m.method) {
    case ForecastMethod::Ets: {
        const EtsParameters& p = m.ets.parameters;
        std::string s = memberName(m) + ": α " + shortNumber(p.alpha);
        if (m.ets.model.hasTrend()) s += ", β " + shortNumber(p.beta);
        if (m.ets.model.seasonal()) s += ", γ " + shortNumber(p.gamma);
        if (m.ets.model.trend == EtsTrendType::Damped) s += ", φ " + shortNumber(p.phi);
        return s;
    }
    case ForecastMethod::Theta:
        return std::string((m.theta.seasonal ? kThetaSeasonal : kTheta).pick(language)) + ": α " +
               shortNumber(m.theta.smoothing.parameters.alpha) + ", " + kDrift.pick(language) + " " +
               shortNumber(m.theta.drift);
    case ForecastMethod::Arima: return memberName(m);
    case ForecastMethod::Combination: break;
    }
    return "";
}

} // namespace

std::string closingCaption(const MethodRun& run, Language language) {
    static constexpr Text kAuto{"Auto: ", "Авто: "};
    static constexpr Text kCombination{"Combination: ", "Комбинация: "};
    std::vector<std::string> parts;
    for (const MethodMember& m : run.members)
        if (m.ok) parts.push_back(memberCaption(m, language));
    if (!run.ok || parts.empty()) return "";
    // The choice forecast by its first fitted member unless it chose the combination.
    const bool combined = run.choice ? run.choice->chosen == ForecastMethod::Combination : parts.size() > 1;
    if (!combined) parts.resize(1);
    std::string s = run.choice ? kAuto.pick(language) : "";
    if (combined) s += kCombination.pick(language);
    for (std::size_t i = 0; i < parts.size(); ++i)
        s += (i ? "; " : "") + parts[i];
    return s;
}

std::string closingStepCaption(const ClosingStep& step, Language language) {
    static constexpr Text kAutoModel{"auto", "авто"};
    std::string s = closingMethodName(step.method).pick(language);
    if (step.method == ClosingMethod::Ets)
        s += ", " + (step.etsModel ? "ETS(" + etsModelName(*step.etsModel) + ")" : std::string(kAutoModel.pick(language)));
    return s;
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

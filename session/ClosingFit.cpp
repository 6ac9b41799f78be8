#include "session/ClosingFit.h"

#include <algorithm>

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

MethodRun fitClosingStep(std::span<const double> y, const ClosingStep& step, int horizon) {
    if (y.size() < static_cast<std::size_t>(kClosingMinimumValues)) {
        MethodRun run;
        run.message = "too few values";
        return run;
    }
    return runClosingMethod(y, closingRequest(step, horizon));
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

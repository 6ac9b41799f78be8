/*
 * Turns a plan's step names into the one-line model text shown to the user, and reads the ARIMA
 * orders that text can be built from. plannedModelText goes through the steps in plan order, swaps
 * ARIMA and closing steps for fuller names where their details are given, and joins the names with
 * " + ". Notes about the orders and the transform are then wrapped around the joined text. Nothing
 * is kept between calls, so the caller asks again when the plan or its settings change.
 */
#include "session/PlannedModel.h"

#include "common/NumberFormat.h"

#include "session/ArimaTexts.h"
#include "session/ClosingFit.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/SeasonalPart.h"

namespace veltrana {

namespace {
constexpr Text kPlannedModel{"Model: %1", "Модель: %1"};
constexpr Text kOrdersByAuto{"%1, orders by Auto", "%1, порядки по кнопке Авто"};
constexpr Text kOnLogs{"%1, on log values", "%1, по логарифмам"};
constexpr Text kOnBoxCox{"%1, on Box-Cox values, lambda %2", "%1, по значениям Бокса-Кокса, лямбда %2"};
constexpr Text kOnGuerrero{"%1, on Box-Cox values, Guerrero's lambda %2",
                           "%1, по значениям Бокса-Кокса, лямбда Герреро %2"};
} // namespace

// The arguments run p, d, q while PlannedArima declares d first; all are int, so a swapped call
// still compiles.
std::string arimaModelName(int p, int d, int q, const SeasonalSettings& seasonal, Language language) {
    std::string name = std::string(arimaTexts::kMethodName.pick(language)) + "(" + std::to_string(p) + "," +
                       std::to_string(d) + "," + std::to_string(q) + ")";
    if (seasonal.active())
        name += "(" + std::to_string(seasonal.P) + "," + std::to_string(seasonal.D) + "," + std::to_string(seasonal.Q) +
                ")" + std::to_string(seasonal.period);
    return name;
}

std::optional<PlannedArima> plannedArimaOfWorkingFiles() {
    const ArimaRecordRead record = readArimaRecord(ArimaSettings{});
    if (record.status != ArimaRecordStatus::Read) return std::nullopt;
    PlannedArima a;
    a.d = record.settings.d;
    a.p = record.settings.p;
    a.q = record.settings.q;
    // A missing seasonal part is no failure: the orders are still returned, with the default
    // seasonal settings. `automatic` stays false here, as nothing read from the files sets it.
    if (const std::optional<SeasonalPart> part = readSeasonalPart()) a.seasonal = part->settings;
    return a;
}

bool isMethodName(const std::string& step, const Text& name) {
    return step == name.pick(Language::English) || step == name.pick(Language::Russian);
}

std::string plannedModelText(const std::vector<std::string>& steps, const std::optional<PlannedArima>& arima,
                             const std::optional<ClosingStep>& closing, Language language,
                             const std::optional<SeriesTransform>& transform) {
    if (steps.empty()) return {};
    std::string joined;
    bool automatic = false;
    for (const std::string& step : steps) {
        std::string name = step;
        // Without `arima` the step keeps its listed name, in the language it was added in.
        if (isMethodName(step, arimaTexts::kMethodName) && arima) {
            name = arimaModelName(arima->p, arima->d, arima->q, arima->seasonal, language);
            automatic = arima->automatic;
        }
        // The test is on `step`, not on `name`, so a name already expanded above cannot disturb
        // it. The caption is made from `closing` itself, whichever of the four names matched.
        for (ClosingMethod method :
             {ClosingMethod::Ets, ClosingMethod::Theta, ClosingMethod::Choice, ClosingMethod::Combination})
            if (closing && isMethodName(step, closingMethodName(method))) name = closingStepCaption(*closing, language);
        joined += (joined.empty() ? "" : " + ") + name;
    }
    // Each fillText puts the text so far in as %1, so the order of these lines is the reading
    // order: "ARIMA(0,1,1)" with automatic orders and a log transform becomes "ARIMA(0,1,1),
    // orders by Auto, on log values", and "Model: " goes in front last.
    if (automatic) joined = fillText(kOrdersByAuto, language, {joined});
    if (transform && transform->kind == TransformKind::Log) joined = fillText(kOnLogs, language, {joined});
    if (transform && transform->kind == TransformKind::BoxCox)
        joined = fillText(kOnBoxCox, language, {joined, formatReal(transform->lambda)});
    if (transform && transform->kind == TransformKind::Auto)
        joined = fillText(kOnGuerrero, language, {joined, formatReal(transform->lambda)});
    return fillText(kPlannedModel, language, {joined});
}

} // namespace veltrana

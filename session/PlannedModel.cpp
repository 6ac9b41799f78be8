#include "session/PlannedModel.h"

#include "session/ArimaTexts.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/SeasonalPart.h"

namespace veltrana {

namespace {
constexpr Text kPlannedModel{"Model: %1", "Модель: %1"};
constexpr Text kOrdersByAuto{"%1, orders by Auto", "%1, порядки по кнопке Авто"};
} // namespace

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
    if (const std::optional<SeasonalPart> part = readSeasonalPart()) a.seasonal = part->settings;
    return a;
}

std::string plannedModelText(const std::vector<std::string>& steps, const std::optional<PlannedArima>& arima,
                             Language language) {
    if (steps.empty()) return {};
    std::string joined;
    bool automatic = false;
    for (const std::string& step : steps) {
        std::string name = step;
        // The plan list keeps the language its steps were added in.
        const bool isArima = step == arimaTexts::kMethodName.pick(Language::English) ||
                             step == arimaTexts::kMethodName.pick(Language::Russian);
        if (isArima && arima) {
            name = arimaModelName(arima->p, arima->d, arima->q, arima->seasonal, language);
            automatic = arima->automatic;
        }
        joined += (joined.empty() ? "" : " + ") + name;
    }
    if (automatic) joined = fillText(kOrdersByAuto, language, {joined});
    return fillText(kPlannedModel, language, {joined});
}

} // namespace veltrana

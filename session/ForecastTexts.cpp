/*
 * Words why a forecast comes without prediction intervals, by picking the sentence for the
 * interval status in the chosen language.
 */
#include "session/ForecastTexts.h"

namespace veltrana::forecastTexts {
namespace {

constexpr Text kNoArimaStep{
    "No prediction intervals: the plan has no ARIMA step, so the forecast is the trends alone",
    "Нет интервалов прогноза: в плане нет шага АРСС, прогноз - только сумма трендов"};
constexpr Text kNoResidualSpan{
    "No prediction intervals: the fit span leaves too few residuals to estimate their variance",
    "Нет интервалов прогноза: в интервале подгонки слишком мало остатков для оценки их дисперсии"};
} // namespace

std::string noBoundsReason(IntervalStatus status, Language language) {
    switch (status) {
    case IntervalStatus::Available:
    // NoForecast is as silent as Available: with no forecast there are no bounds whose absence
    // needs explaining.
    case IntervalStatus::NoForecast: return {};
    case IntervalStatus::NoArimaStep: return kNoArimaStep.pick(language);
    case IntervalStatus::NoResidualSpan: return kNoResidualSpan.pick(language);
    }
    return {};
}

} // namespace veltrana::forecastTexts

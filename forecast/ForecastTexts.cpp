#include "forecast/ForecastTexts.h"

#include "common/NumberFormat.h"

namespace veltrana::forecastTexts {
namespace {

constexpr Text kNoArimaStep{
    "No prediction intervals: the plan has no ARIMA step, so the forecast is the trends alone",
    "Нет интервалов прогноза: в плане нет шага АРСС, прогноз - только сумма трендов"};
constexpr Text kNoResidualSpan{
    "No prediction intervals: the fit span leaves too few residuals to estimate their variance",
    "Нет интервалов прогноза: в интервале подгонки слишком мало остатков для оценки их дисперсии"};
constexpr Text kWhiteNoise{
    "The residuals look like white noise at 5% (Ljung-Box Q = %1, %2 df, p = %3)",
    "Остатки похожи на белый шум на уровне 5% (Льюнг-Бокс Q = %1, ст. св. %2, p = %3)"};
constexpr Text kNotWhiteNoise{
    "The residuals do not look like white noise at 5% (Ljung-Box Q = %1, %2 df, p = %3)",
    "Остатки не похожи на белый шум на уровне 5% (Льюнг-Бокс Q = %1, ст. св. %2, p = %3)"};
constexpr Text kNoLjungBox{"Too few residual lags for the Ljung-Box test (%1 lags, %2 parameters)",
                           "Слишком мало лагов остатков для теста Льюнга-Бокса (лагов %1, параметров %2)"};

} // namespace

std::string noBoundsReason(IntervalStatus status, Language language) {
    switch (status) {
    case IntervalStatus::Available:
    case IntervalStatus::NoForecast: return {};
    case IntervalStatus::NoArimaStep: return kNoArimaStep.pick(language);
    case IntervalStatus::NoResidualSpan: return kNoResidualSpan.pick(language);
    }
    return {};
}

std::string whiteNoiseSentence(const ResidualChecks& checks, Language language) {
    if (!checks.pValue)
        return fillText(kNoLjungBox, language, {formatInt(checks.lags), formatInt(checks.lags - checks.df)});
    return fillText(checks.whiteNoise() ? kWhiteNoise : kNotWhiteNoise, language,
                    {formatReal(checks.q), formatInt(checks.df), formatReal(*checks.pValue)});
}

} // namespace veltrana::forecastTexts

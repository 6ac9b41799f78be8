/*
 * Chooses one sentence for a set of residual checks: a verdict with its figures, or the reason
 * there is no test. The two cases without a p value are dealt with first, so the verdict can read
 * it.
 */
#include "session/ResidualCheckTexts.h"

#include "common/NumberFormat.h"

namespace veltrana {
namespace {

constexpr Text kWhiteNoise{
    "The residuals look like white noise at 5% (Ljung-Box Q = %1, %2 df, p = %3)",
    "Остатки похожи на белый шум на уровне 5% (Льюнг-Бокс Q = %1, ст. св. %2, p = %3)"};
constexpr Text kNotWhiteNoise{
    "The residuals do not look like white noise at 5% (Ljung-Box Q = %1, %2 df, p = %3)",
    "Остатки не похожи на белый шум на уровне 5% (Льюнг-Бокс Q = %1, ст. св. %2, p = %3)"};
constexpr Text kNoLjungBox{"Too few residual lags for the Ljung-Box test (%1 lags, %2 parameters)",
                           "Слишком мало лагов остатков для теста Льюнга-Бокса (лагов %1, параметров %2)"};
constexpr Text kNoVariance{"The residuals do not vary: no Ljung-Box test",
                           "Остатки не меняются: тест Льюнга-Бокса невозможен"};

} // namespace

std::string whiteNoiseSentence(const ResidualChecks& checks, Language language) {
    // With at least one degree of freedom the lags were enough, so a missing p value is put down
    // to residuals that do not vary. This must come before the next test, which would report too
    // few lags instead.
    if (checks.df >= 1 && !checks.pValue) return kNoVariance.pick(language);
    // Here df is below 1, and lags - df gives back the parameter count: 3 lags with df = -1 means
    // 4 parameters.
    if (!checks.pValue)
        return fillText(kNoLjungBox, language, {formatInt(checks.lags), formatInt(checks.lags - checks.df)});
    return fillText(checks.whiteNoise() ? kWhiteNoise : kNotWhiteNoise, language,
                    {formatReal(checks.q), formatInt(checks.df), formatReal(*checks.pValue)});
}

} // namespace veltrana

#pragma once
// Texts of the forecast's intervals, export and residual checks, in both languages.
#include "numerics/Intervals.h"
#include "i18n/Language.h"

#include <string>

namespace veltrana::forecastTexts {

inline constexpr Text kExported{"The forecast was exported to %1", "Прогноз выгружен в %1"};
// %2: why (state/UserOutput.h, outputRefusalReason).
inline constexpr Text kExportRefused{"Could not write the forecast to \"%1\": %2",
                                     "Не удалось записать прогноз в \"%1\": %2"};
inline constexpr Text kNoForecastToExport{"Make a forecast first", "Сначала постройте прогноз"};
// A forecast item's tooltip: %1 ... %4 the 80% and 95% bounds.
inline constexpr Text kBoundsTip{"80%: %1 ... %2\n95%: %3 ... %4", "80%: %1 ... %2\n95%: %3 ... %4"};
// Two lines in English: the column beside the forecast list is 118 pixels wide.
inline constexpr Text kAfterLastValue{"after the last\nvalue", "после\nпоследнего"};
inline constexpr Text kExportMenu{"Export forecast...", "Экспорт прогноза..."};
// The levels of the bounds beside the forecast list, and one level's line of a tooltip.
inline constexpr Text kLevelsLabel{"Levels, %:", "Уровни, %:"};
inline constexpr Text kLevelTip{"%1%: %2 ... %3", "%1%: %2 ... %3"};
inline constexpr Text kLevelsRefused{
    "The levels are percentages above 0 and below 100, separated by commas (80, 95), not \"%1\"",
    "Уровни - проценты больше 0 и меньше 100 через запятую (80, 95), а не \"%1\""};
inline constexpr Text kExportTitle{"Export forecast", "Экспорт прогноза"};

// Why a forecast has no bounds; empty when it has them.
std::string noBoundsReason(IntervalStatus status, Language language);

} // namespace veltrana::forecastTexts

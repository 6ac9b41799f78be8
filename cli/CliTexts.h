#pragma once
// The texts of veltrana-cli in both languages: its usage page, the messages for a wrong
// call and the runner's own refusals. The refusals the windows also show are taken
// from the windows' tables, so both say the same.
#include "cli/CommandLine.h"
#include "i18n/Language.h"
#include "session/RunTexts.h"

#include <string>
#include <vector>

namespace veltrana::cliTexts {

// The whole usage page, ending with a line break.
std::string usage(Language language);

// The one-line message of a wrong call (without the program name).
std::string usageFault(const cli::Call& call, Language language);

inline constexpr Text kNoSuchAnalysis{"There is no saved analysis named \"%1\"",
                                      "Нет сохраненного анализа с именем \"%1\""};
inline constexpr Text kExcludeOutside{"Position %1 of --exclude is not in the series (%2 values)",
                                      "Позиция %1 из --exclude вне ряда (чисел в ряду: %2)"};
inline constexpr Text kSmoothTooLarge{
    "--every %1 and --step %2 must not exceed the %3 numbers read",
    "--every %1 и --step %2 не могут быть больше числа прочитанных чисел (%3)"};
inline constexpr Text kNoDatePeriod{
    "--season auto: the dates of %1 give no seasonal period (regular quarterly, monthly, weekly or daily dates "
    "are needed)",
    "--season auto: даты файла %1 не дают сезонного периода (нужны регулярные квартальные, месячные, недельные "
    "или дневные даты)"};
inline constexpr Text kWriteFailed{"Could not write \"%1\"", "Не удалось записать \"%1\""};
inline constexpr Text kStartOutside{"The start point %1 is not in the series list (%2 items)",
                                    "Точки начала прогноза %1 нет в списке ряда (элементов: %2)"};
// The run's refusals that the batch also gives.
using runTexts::kTrendAnalysisOutside;
using runTexts::kTrendSeparationOutside;
using runTexts::kTrendSeparationDone;
using runTexts::kArimaCountOutside;
using runTexts::kMethodFailed;
inline constexpr Text kMethodTooShort{"The forecast from position %1 leaves %2 values to fit on, too few",
                                      "Прогноз с позиции %1 оставляет для подгонки %2 значений, это слишком мало"};
inline constexpr Text kProgress{"%1 ... %2 s", "%1 ... %2 с"};

} // namespace veltrana::cliTexts

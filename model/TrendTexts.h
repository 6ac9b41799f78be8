#pragma once
// Texts of the trend command, the trend dialog and the trend fit, in both languages.
#include "i18n/Language.h"
#include "model/TrendFit.h"

#include <string>

namespace veltrana::trendTexts {

inline constexpr Text kMethodName{"Exponential trend", "Экспоненциальный тренд"};
inline constexpr Text kCloseDialogFirst{"Close the trend window first: its step is still open",
                                        "Сначала закройте окно тренда: его шаг ещё не завершён"};

// The trend dialog's caption table ("trendWindow" is the window title). doubleTrendCheck keeps its
// caption in both languages and is not in the table.
const CaptionRow* dialogCaptions(int* count);
inline constexpr const char* kDoubleTrendCaption = "\"Double trend\"";

// The message for a refused trend fit, naming the step and, where it applies, the record.
std::string fitRefusal(const TrendFitOutcome& outcome, Language language);

} // namespace veltrana::trendTexts

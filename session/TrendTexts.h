#pragma once
// Texts of the trend command, the trend dialog and the trend fit, in both languages.
#include "i18n/Language.h"
#include "numerics/TrendFit.h"

#include <string>
#include <string_view>

namespace veltrana::trendTexts {

inline constexpr Text kMethodName{"Exponential trend", "Экспоненциальный тренд"};
inline constexpr Text kCloseDialogFirst{"Close the trend window first: its step is still open",
                                        "Сначала закройте окно тренда: его шаг ещё не завершён"};

// The trend dialog's captions, applied on creation and every activation. doubleTrendCheck
// keeps its caption in both languages.
struct DialogCaptions {
    Text window;
    Text seriesLengthPanel;
    Text analysisLabel;
    Text separationLabel;
    Text fromLabel;
    Text toLabel;
    Text separationFromLabel;
    Text separationToLabel;
    Text addIntervalButton;
};
extern const DialogCaptions kDialogCaptions;
inline constexpr const char* kDoubleTrendCaption = "\"Double trend\"";

// The message for a refused trend fit, naming the step and, where it applies, the record.
std::string fitRefusal(const TrendFitOutcome& outcome, Language language);

// A routine name or detail phrase of a fault, keyed by its English text; null for one
// that is the same in both languages. Routine names are in the form that follows "in"
// ("в") in a fault message.
const Text* faultText(std::string_view english);

} // namespace veltrana::trendTexts

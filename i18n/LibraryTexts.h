#pragma once
// Messages of the analysis library (save, open, delete) in both languages.
#include "i18n/Language.h"
#include "library/AnalysisLibrary.h"

#include <string>

namespace veltrana::libraryTexts {

inline constexpr Text kNotComplete{"Analysis is not complete", "Анализ  не  завершен"};
inline constexpr Text kChooseAnalysis{"Choose an analysis !", "Не  выбран  анализ"};

// The prompt of the new-analysis dialog for a name it refuses (Valid and Empty: none).
const Text* nameRefusal(NameCheck check);

// The dialog's prompt when the files could not be written.
inline constexpr Text kSaveFailed{"Could not write the analysis, nothing was changed",
                                  "Не удалось записать анализ, ничего не изменено"};

// The method name an opened plan lists for a code; nullptr for other codes.
const Text* openedMethodName(int code);

// The status message of an open that did not succeed (empty for Opened).
std::string openFailure(const OpenResult& result, int language);

inline constexpr Text kDeleteFailed{"Could not rewrite the list \"ans\", nothing was deleted",
                                    "Не удалось переписать список \"ans\", ничего не удалено"};

} // namespace veltrana::libraryTexts

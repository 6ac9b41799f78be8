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
inline constexpr Text kSaveFailed{"Write failed, nothing was saved", "Ошибка записи, ничего не сохранено"};

// The method name an opened plan lists for a code; nullptr for other codes.
const Text* openedMethodName(int code);

// The status message of an open that did not succeed (empty for Opened).
std::string openFailure(const OpenResult& result, int language);

// The question before a delete, and its buttons.
inline constexpr Text kDeleteQuestion{"Delete the analysis %1?", "Удалить анализ %1?"};
inline constexpr Text kYes{"Yes", "Да"};
inline constexpr Text kNo{"No", "Нет"};

inline constexpr Text kDeleteFailed{"Write failed, nothing was deleted", "Ошибка записи, ничего не удалено"};

} // namespace veltrana::libraryTexts

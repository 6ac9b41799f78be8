#pragma once
// Messages of the analysis library (save, open, delete) in both languages.
#include "i18n/Language.h"
#include "workfiles/AnalysisLibrary.h"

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
std::string openFailure(const OpenResult& result, Language language);

// The question before a delete, and its buttons.
inline constexpr Text kDeleteQuestion{"Delete the analysis %1?", "Удалить анализ %1?"};
inline constexpr Text kYes{"Yes", "Да"};
inline constexpr Text kNo{"No", "Нет"};

inline constexpr Text kDeleteFailed{"Write failed, nothing was deleted", "Ошибка записи, ничего не удалено"};

// The system's reason for an error number, in the language (English as the C library
// gives it where no translation is kept).
std::string reasonText(int error, Language language);

// A file and the reason it could not be read or written: "ans (Is a directory)".
std::string fileFaultText(const FileFault& fault, Language language);

// The save's and the delete's failure with the file and the reason, when known.
std::string saveFailure(const FileFault& fault, Language language);
std::string deleteFailure(const FileFault& fault, Language language);

// What is wrong with a damaged saved analysis, naming the member.
std::string damagedAnalysis(const std::string& name, const MemberCheck& check, Language language);

// "ans" exists but cannot be read.
std::string listUnreadable(const FileFault& fault, Language language);

// Another program holds the folder's lock; the runner adds how to wait for it.
std::string folderBusy(const std::string& folder, bool offerWait, Language language);

// A journal left by an interrupted command could not be completed; a journal that stays
// is named with how to remove it.
std::string recoveryFailed(const RecoveryResult& recovery, Language language);

// The folder's lock file can be neither made nor opened as a regular file.
std::string lockUnavailable(const std::string& folder, const FileFault& fault, Language language);

// Nothing can be written in the folder: only the reading commands go on.
std::string readOnlyFolder(const std::string& folder, Language language);

} // namespace veltrana::libraryTexts

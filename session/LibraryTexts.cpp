/*
 * Builds the messages shown when an analysis cannot be saved, opened or deleted, or when its
 * folder cannot be used. The templates are bilingual constants; a function picks one by a status
 * or fault and fills its numbered places in the language it is given. File faults take one path:
 * reasonText words the error number, fileFaultText sets the file's name before it, and the failure
 * messages embed that pair as a single argument. The functions keep no state between calls.
 */
#include "session/LibraryTexts.h"

#include "session/ClosingFit.h"

#include "i18n/ErrorText.h"

#include <cerrno>

namespace veltrana::libraryTexts {
namespace {
constexpr Text kTooLong{"A name has at most 7 characters", "В имени не более 7 знаков"};
constexpr Text kSeparator{"A name may not hold / or \\", "В имени не может быть / или \\"};
constexpr Text kControl{"A name holds printable characters only", "В имени только печатные знаки"};
constexpr Text kDotName{"A name may not be . or ..", "Имя не может быть . или .."};
constexpr Text kTrend{"Exponential trend", "Экспоненциальный  тренд"};
constexpr Text kArima{"ARIMA", "АРСС"};
constexpr Text kOpenFailed{"Write failed, the analysis was not opened", "Ошибка записи, анализ не открыт"};
constexpr Text kOpenFailedWhy{"Write failed, the analysis was not opened: %1",
                              "Ошибка записи, анализ не открыт: %1"};
constexpr Text kFileFault{"%1 (%2)", "%1 (%2)"};
constexpr Text kDamaged{"The analysis \"%1\" cannot be opened: %2", "Анализ \"%1\" не открыт: %2"};
constexpr Text kMissing{"%1 is missing", "нет файла %1"};
constexpr Text kUnreadable{"%1 cannot be read (%2)", "файл %1 не читается (%2)"};
constexpr Text kEmpty{"%1 is empty", "файл %1 пуст"};
// The numbers refer to the order of the arguments, not to their place in the sentence.
// damagedAnalysis passes file, position and token, so %1 is the file although the position %2 is
// read first. The other texts with a position keep the same order.
constexpr Text kNotANumber{"value %2 of %1, \"%3\", is not a number", "значение %2 в %1, \"%3\", не число"};
constexpr Text kOutOfRange{"value %2 of %1, \"%3\", is out of range",
                           "значение %2 в %1, \"%3\", вне допустимого диапазона"};
constexpr Text kTooFew{"%1 holds %2 values where %3 are needed", "в %1 значений %2, а нужно %3"};
// The limits 1 and 999 are written into the words of both languages, so a change of the range that
// leads to BadLength has to be repeated here by hand.
constexpr Text kBadLength{"%1 gives the series length %2, not within 1 to 999",
                          "в %1 длина ряда %2, а не от 1 до 999"};
constexpr Text kBadStep{"line %2 of %1, \"%3\", is not a step of a plan",
                        "строка %2 в %1, \"%3\", не шаг плана"};
// The limit of 9 steps is part of the wording too, and only the count found is filled in.
constexpr Text kTooManySteps{"%1 holds %2 steps, more than 9", "в %1 шагов %2, больше 9"};
constexpr Text kBadRecord{"value %2 of %1, \"%3\", is outside its limits",
                          "значение %2 в %1, \"%3\", вне пределов"};
constexpr Text kTooFewBlocks{"%1 holds %2 complete trend blocks where the plan needs %3",
                             "в %1 полных блоков тренда %2, а план требует %3"};
constexpr Text kDataFile{"the data file %1 cannot be read (%2)", "файл данных %1 не читается (%2)"};
constexpr Text kBadNote{"%1 is not a fit's note", "%1 - не запись о подгонке"};
constexpr Text kChecksumDamaged{"the checksums %1 are damaged", "контрольные суммы %1 повреждены"};
constexpr Text kChecksumMismatch{"%1 was changed or cut after the save (its checksum differs)",
                                 "файл %1 изменён или обрезан после сохранения (контрольная сумма не совпадает)"};
constexpr Text kListUnreadable{"The list of analyses cannot be read: %1", "Список анализов не читается: %1"};
constexpr Text kBusy{
    "Another Veltrana program is working in the folder %1; close it or wait until it is done",
    "В папке %1 работает другая программа Велтрана; закройте её или дождитесь окончания"};
constexpr Text kBusyWait{"Another Veltrana program is working in the folder %1; try again when it is done, "
                         "or add --wait",
                         "В папке %1 работает другая программа Велтрана; повторите, когда она закончит, "
                         "или добавьте --wait"};
// The journal's name %2 stands twice in the sentence while recoveryFailed passes it once, so the
// filling has to replace both places.
constexpr Text kJournalStuck{
    "An interrupted save could not be completed: %1. Its journal %2 stays, and every command tries it "
    "first; to give the save up, remove %2 (the files it names stay as they are)",
    "Прерванное сохранение не удалось завершить: %1. Его журнал %2 остаётся, и каждая команда сначала "
    "пробует его; чтобы отказаться от сохранения, удалите %2 (названные в нём файлы останутся как есть)"};
// "That file" refers to the file named inside %2, so the fault passed to lockUnavailable has to
// carry the lock file's name and not the folder's.
constexpr Text kLockUnavailable{
    "The folder %1 cannot be locked: %2. Nothing was done; remove that file or make it a regular file "
    "this user may open",
    "Папку %1 нельзя заблокировать: %2. Ничего не сделано; удалите этот файл или сделайте его обычным "
    "файлом, доступным этому пользователю"};
constexpr Text kReadOnlyFolder{"The folder %1 is read-only: only the list of analyses and smoothing work there",
                               "Папка %1 только для чтения: в ней работают лишь список анализов и сглаживание"};
// For a fault that came after the save was decided. It must not say that nothing was saved,
// because the save is completed when the folder is next used.
constexpr Text kSaveDecided{"The save could not be finished now (%1); it is completed when the folder is next used",
                            "Сохранение сейчас не завершено (%1); оно будет завершено при следующей работе в папке"};
constexpr Text kDeleteDecided{
    "The deletion could not be finished now (%1); it is completed when the folder is next used",
    "Удаление сейчас не завершено (%1); оно будет завершено при следующей работе в папке"};
constexpr Text kOpenDecided{"The opening could not be finished now (%1); it is completed when the folder is next used",
                            "Открытие сейчас не завершено (%1); оно будет завершено при следующей работе в папке"};
constexpr Text kRecoveryFailed{"An interrupted save could not be completed: %1",
                               "Прерванное сохранение не удалось завершить: %1"};

} // namespace

std::string reasonText(int error, Language language) {
    return errorReason(error, language);
}

// The pointer leads to one of the constants above, so the caller owns nothing and may keep it.
// nullptr means there is no refusal to word: the name is valid, or it is empty and the caller has
// to supply its own message, as openFailure does.
const Text* nameRefusal(NameCheck check) {
    switch (check) {
    case NameCheck::TooLong: return &kTooLong;
    case NameCheck::Separator: return &kSeparator;
    case NameCheck::ControlCharacter: return &kControl;
    case NameCheck::DotName: return &kDotName;
    case NameCheck::Valid:
    case NameCheck::Empty: break;
    }
    return nullptr;
}

// The codes for trend and ARIMA settle the name by themselves. The closing code stands for several
// methods, so the closing step has to be read to learn which one it is.
const Text* openedMethodName(int code) {
    if (code == kMethodTrend) return &kTrend;
    if (code == kMethodArima) return &kArima;
    // When no closing step can be read the result is nullptr, as for an unknown code. The address
    // handed out is that of the text closingMethodName refers to, which therefore has to outlive
    // this call; the step itself is gone on return.
    if (code == kMethodClosing)
        if (const std::optional<ClosingStep> step = readClosingStep()) return &closingMethodName(step->method);
    return nullptr;
}

// Words the outcome of an open by its status. Cases that know their message return inside the
// switch; a refused name goes on to the end, where the name check decides the words.
std::string openFailure(const OpenResult& result, Language language) {
    switch (result.status) {
    case OpenStatus::Opened: return {};
    case OpenStatus::NoSelection: return kChooseAnalysis.pick(language);
    case OpenStatus::Damaged: return damagedAnalysis(result.name, result.check, language);
    case OpenStatus::WriteFailed:
        // Tested before the error number, because a decided opening is still going to be completed
        // and "the analysis was not opened" would be wrong for it.
        if (result.fault.decided) return fillText(kOpenDecided, language, {fileFaultText(result.fault, language)});
        // Error 0 means that no reason is known, so the plain sentence is used instead of one that
        // names a file and an empty cause.
        return result.fault.error == 0
                   ? kOpenFailed.pick(language)
                   : fillText(kOpenFailedWhy, language, {fileFaultText(result.fault, language)});
    case OpenStatus::RefusedName: break;
    }
    // An empty list entry names no analysis at all.
    const Text* why = nameRefusal(result.nameCheck);
    // nameRefusal gives nullptr for Empty and Valid, and the request to choose an analysis then
    // takes its place, so the pointer is not followed when null.
    return (why ? why : &kChooseAnalysis)->pick(language);
}

std::string fileFaultText(const FileFault& fault, Language language) {
    return fillText(kFileFault, language, {fault.file, reasonText(fault.error, language)});
}

namespace {
// Adds the file and the reason to a fixed sentence when there is an error number. With error 0 the
// result stays "Write failed, nothing was saved"; otherwise it becomes, for example, "Write
// failed, nothing was saved: ans (Is a directory)".
std::string withFault(const Text& text, const FileFault& fault, Language language) {
    std::string message = text.pick(language);
    if (fault.error != 0) message += ": " + fileFaultText(fault, language);
    return message;
}
} // namespace

// The decided case has to come first: the fixed sentence of the other branch claims that nothing
// was saved, and the user might then repeat a save that is about to be completed.
std::string saveFailure(const FileFault& fault, Language language) {
    if (fault.decided) return fillText(kSaveDecided, language, {fileFaultText(fault, language)});
    return withFault(kSaveFailed, fault, language);
}

// Keeps the same order as saveFailure: a deletion already decided is not reported as "nothing was
// deleted".
std::string deleteFailure(const FileFault& fault, Language language) {
    if (fault.decided) return fillText(kDeleteDecided, language, {fileFaultText(fault, language)});
    return withFault(kDeleteFailed, fault, language);
}

// Works in two stages: the switch words the fault of one member file into `what`, and the last
// line puts the analysis's name before it. For the name "a1", the fault TooFewValues, the file
// "x", 3 found and 5 expected, the result is: The analysis "a1" cannot be opened: x holds 3 values
// where 5 are needed.
std::string damagedAnalysis(const std::string& name, const MemberCheck& c, Language language) {
    // Position and reason are worded ahead of the switch because several cases share them; for the
    // other faults they are simply not used.
    const std::string position = std::to_string(c.position);
    const std::string reason = reasonText(c.error, language);
    std::string what;
    switch (c.fault) {
    // Returns before the outer sentence is built, which would otherwise announce a damaged
    // analysis without a cause.
    case MemberFault::None: return {};
    case MemberFault::Missing: what = fillText(kMissing, language, {c.file}); break;
    case MemberFault::Unreadable: what = fillText(kUnreadable, language, {c.file, reason}); break;
    case MemberFault::Empty: what = fillText(kEmpty, language, {c.file}); break;
    case MemberFault::NotANumber: what = fillText(kNotANumber, language, {c.file, position, c.token}); break;
    case MemberFault::OutOfRange: what = fillText(kOutOfRange, language, {c.file, position, c.token}); break;
    case MemberFault::TooFewValues:
        what = fillText(kTooFew, language, {c.file, std::to_string(c.found), std::to_string(c.expected)});
        break;
    case MemberFault::BadLength:
        what = fillText(kBadLength, language, {c.file, std::to_string(c.found)});
        break;
    case MemberFault::BadStep: what = fillText(kBadStep, language, {c.file, position, c.token}); break;
    case MemberFault::TooManySteps:
        what = fillText(kTooManySteps, language, {c.file, std::to_string(c.found)});
        break;
    case MemberFault::BadRecord: what = fillText(kBadRecord, language, {c.file, position, c.token}); break;
    case MemberFault::TooFewBlocks:
        what =
            fillText(kTooFewBlocks, language, {c.file, std::to_string(c.found), std::to_string(c.expected)});
        break;
    // The file named here is the data file, not a member of the saved analysis, so it has a text
    // of its own beside Unreadable, although both give the system's reason.
    case MemberFault::DataFileMissing: what = fillText(kDataFile, language, {c.file, reason}); break;
    case MemberFault::BadNote: what = fillText(kBadNote, language, {c.file}); break;
    case MemberFault::ChecksumDamaged: what = fillText(kChecksumDamaged, language, {c.file}); break;
    case MemberFault::ChecksumMismatch: what = fillText(kChecksumMismatch, language, {c.file}); break;
    }
    return fillText(kDamaged, language, {name, what});
}

std::string listUnreadable(const FileFault& fault, Language language) {
    return fillText(kListUnreadable, language, {fileFaultText(fault, language)});
}

std::string folderBusy(const std::string& folder, bool offerWait, Language language) {
    return fillText(offerWait ? kBusyWait : kBusy, language, {folder});
}

// The advice to remove the journal is given only when journalStuck is set. In the other case the
// fault stands alone, so that the user is not sent to delete a file without need.
std::string recoveryFailed(const RecoveryResult& recovery, Language language) {
    const std::string fault = fileFaultText(recovery.fault, language);
    if (recovery.journalStuck) return fillText(kJournalStuck, language, {fault, kJournalFile});
    return fillText(kRecoveryFailed, language, {fault});
}

std::string lockUnavailable(const std::string& folder, const FileFault& fault, Language language) {
    return fillText(kLockUnavailable, language, {folder, fileFaultText(fault, language)});
}

std::string readOnlyFolder(const std::string& folder, Language language) {
    return fillText(kReadOnlyFolder, language, {folder});
}

} // namespace veltrana::libraryTexts

/*
 * Builds the smoothing window's status lines by filling bilingual templates with a count or with a
 * path and a reason.
 */
#include "session/SmoothingTexts.h"

namespace veltrana::smoothingTexts {

namespace {
const Text kStoppedEarly{"%1 (reading stopped at an entry that is not a number)",
                         "%1 (чтение остановлено на записи, которая не является числом)"};
// %1 appears twice, and the single argument fills both places.
const Text kTruncated{"%1 (the first %1 numbers were taken, the rest was left out)",
                      "%1 (взяты первые %1 чисел, остальные пропущены)"};
const Text kWriteFailed{"Cannot write the file %1: %2", "Не удалось записать файл %1: %2"};
} // namespace

std::string readStatus(ChooseStatus status, int count, Language language) {
    const std::string n = std::to_string(count);
    switch (status) {
    case ChooseStatus::StoppedEarly: return fillText(kStoppedEarly, language, {n});
    case ChooseStatus::Truncated: return fillText(kTruncated, language, {n});
    // Both cases fall through to the bare count. Naming them instead of using a default lets the
    // compiler warn about a new status.
    case ChooseStatus::Read:
    case ChooseStatus::NoFile: break;
    }
    return n;
}

std::string writeFailed(const std::string& path, const OutputResult& result, Language language) {
    // The path fills %1 and the reason, in the same language, fills %2.
    return fillText(kWriteFailed, language, {path, outputRefusalReason(result, language)});
}

} // namespace veltrana::smoothingTexts

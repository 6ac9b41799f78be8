#include "smoothing/SmoothingTexts.h"

namespace veltrana::smoothingTexts {

std::string readStatus(ChooseStatus status, int count, Language language) {
    const bool ru = language == Language::Russian;
    const std::string n = std::to_string(count);
    switch (status) {
    case ChooseStatus::StoppedEarly:
        return ru ? n + " (чтение остановлено на записи, которая не является числом)"
                  : n + " (reading stopped at an entry that is not a number)";
    case ChooseStatus::Truncated:
        return ru ? n + " (взяты первые " + n + " чисел, остальные пропущены)"
                  : n + " (the first " + n + " numbers were taken, the rest was left out)";
    case ChooseStatus::Read:
    case ChooseStatus::NoFile: break;
    }
    return n;
}

std::string writeFailed(const std::string& path, Language language) {
    return language == Language::Russian ? "Не удалось записать файл " + path
                                         : "Cannot write the file " + path;
}

} // namespace veltrana::smoothingTexts

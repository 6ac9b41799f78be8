#include "library/LibraryTexts.h"

namespace veltrana::libraryTexts {
namespace {
constexpr Text kTooLong{"A name has at most 7 characters", "В имени не более 7 знаков"};
constexpr Text kSeparator{"A name may not hold / or \\", "В имени не может быть / или \\"};
constexpr Text kControl{"A name holds printable characters only", "В имени только печатные знаки"};
constexpr Text kDotName{"A name may not be . or ..", "Имя не может быть . или .."};
constexpr Text kTrend{"Exponential trend", "Экспоненциальный  тренд"};
constexpr Text kArima{"ARIMA", "АРСС"};
constexpr Text kCannotOpen{"Cannot open ", "Не удается открыть "};
constexpr Text kOpenFailed{"Write failed, the analysis was not opened", "Ошибка записи, анализ не открыт"};
} // namespace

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

const Text* openedMethodName(int code) {
    if (code == kMethodTrend) return &kTrend;
    if (code == kMethodArima) return &kArima;
    return nullptr;
}

std::string openFailure(const OpenResult& result, int language) {
    switch (result.status) {
    case OpenStatus::Opened: return {};
    case OpenStatus::NoSelection: return kChooseAnalysis.pick(language);
    case OpenStatus::MissingFile: return kCannotOpen.pick(language) + result.missingFile;
    case OpenStatus::WriteFailed: return kOpenFailed.pick(language);
    case OpenStatus::RefusedName: break;
    }
    // An empty list entry names no analysis at all.
    const Text* why = nameRefusal(result.nameCheck);
    return (why ? why : &kChooseAnalysis)->pick(language);
}

} // namespace veltrana::libraryTexts

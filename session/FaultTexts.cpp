#include "session/FaultTexts.h"

#include "common/Pattern.h"
#include "session/ArimaTexts.h"
#include "session/TrendTexts.h"

#include <vector>

namespace veltrana {
namespace {

// A fault: %1 the routine, %2 the detail.
const Text kOverflow{"overflow in %1", "переполнение в %1"};
const Text kOverflowDetail{"overflow in %1 (%2)", "переполнение в %1 (%2)"};
const Text kDivisionByZero{"division by zero in %1", "деление на ноль в %1"};
const Text kDivisionByZeroDetail{"division by zero in %1 (%2)", "деление на ноль в %1 (%2)"};
const Text kInvalid{"invalid operation in %1", "недопустимая операция в %1"};
const Text kInvalidDetail{"invalid operation in %1 (%2)", "недопустимая операция в %1 (%2)"};
const Text kForecastRoutine{"forecast", "прогнозе"};
const Text kSmoothingRoutine{"smoothing", "сглаживании"};

// A routine name or detail phrase in the interface language; unknown ones as they are.
std::string faultWords(const std::string& english, Language language) {
    const Text* t = arimaTexts::faultText(english);
    if (!t) t = trendTexts::faultText(english);
    if (!t && english == kForecastRoutine.en) t = &kForecastRoutine;
    if (!t && english == kSmoothingRoutine.en) t = &kSmoothingRoutine;
    return t ? t->pick(language) : english;
}

} // namespace

std::string faultMessage(const NumericFault& fault, Language language) {
    std::string detail;
    for (const FaultPhrase& phrase : fault.detailPhrases()) {
        std::vector<std::string> args;
        for (const std::string& arg : phrase.args)
            args.push_back(faultWords(arg, language));
        detail += fillPattern(faultWords(phrase.pattern, language), args);
    }
    const bool hasDetail = !detail.empty();
    const Text& pattern = fault.kind() == FaultKind::Overflow ? (hasDetail ? kOverflowDetail : kOverflow)
                          : fault.kind() == FaultKind::DivisionByZero
                              ? (hasDetail ? kDivisionByZeroDetail : kDivisionByZero)
                              : (hasDetail ? kInvalidDetail : kInvalid);
    return fillText(pattern, language, {faultWords(fault.routine(), language), detail});
}

std::string workingFileNotWritten(const std::string& file, Language language) {
    static constexpr Text kNotWritten{"Could not write \"%1\"", "Не удалось записать \"%1\""};
    return fillText(kNotWritten, language, {file});
}

std::string faultBoxText(const NumericFault& fault, Language language) {
    return language == Language::English ? std::string(fault.what()) : faultMessage(fault, language);
}

} // namespace veltrana

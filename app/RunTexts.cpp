#include "app/RunTexts.h"

#include "app/MainWindowTexts.h"
#include "common/NumberFormat.h"
#include "model/ArimaTexts.h"
#include "model/TrendTexts.h"

namespace veltrana {
namespace {

const Text kNoData{"There's no data to analyse", "Нечего  анализировать"};
const Text kCloseDialog{"Close the trend or ARIMA window first: its step is not complete yet",
                        "Сначала закройте окно тренда или АРСС: его шаг ещё не завершён"};
const Text kDataFileShort{"The data file holds %1 values instead of %2: open it again",
                          "Файл данных содержит %1 значений вместо %2: откройте его снова"};
const Text kStep{"Step", "Шаг"};
const Text kFailed{"failed", "не выполнен"};
const Text kCancelled{"cancelled; the analysis is not complete", "прерван; анализ не завершён"};
const Text kRefused{"the data do not suit the method", "данные не подходят для метода"};
const Text kNotComplete{"Analysis is not complete", "Анализ не завершен"};
const Text kNoStartPoint{"Choose a start point of forecast", "Не выбрана точка начала прогноза"};
const Text kForecastFault{"The forecast leaves the range of numbers (%1): choose fewer steps",
                          "Прогноз выходит за пределы чисел (%1): уменьшите количество шагов"};
const Text kOverflow{"overflow", "переполнение"};
const Text kDivisionByZero{"division by zero", "деление на ноль"};
const Text kInvalid{"invalid operation", "недопустимая операция"};
const Text kIn{"in", "в"};
const Text kPass{"pass", "проход"};
const Text kOf{"of", "из"};

std::string stepTitle(int step, int methodCode, Language language) {
    return std::string(kStep.pick(language)) + " " + formatInt(step) + " (" +
           methodName(methodCode).pick(language) + ")";
}

} // namespace

const Text kRunProgressTitle{"Veltrana - ANALYSIS", "Велтрана - АНАЛИЗ"};
const Text kRunCancel{"Cancel", "Отмена"};

Text methodName(int methodCode) {
    if (methodCode == kMethodTrend) return trendTexts::kMethodName;
    if (methodCode == kMethodArima) return arimaTexts::kMethodName;
    return {"?", "?"};
}

std::string runRefusalMessage(RunRefusal refusal, Language language, int seriesLength, int valuesFound,
                              const std::string& writeFault) {
    switch (refusal) {
    case RunRefusal::None: return {};
    case RunRefusal::NoPlan:
    case RunRefusal::TooFewValues: return kNoData.pick(language);
    case RunRefusal::AlreadyAnalysed: return msg::kAlreadyAnalysed.pick(language);
    case RunRefusal::DialogOpen: return kCloseDialog.pick(language);
    case RunRefusal::DataFileShort:
        return fillText(kDataFileShort, language, {formatInt(valuesFound), formatInt(seriesLength)});
    case RunRefusal::WriteFailed:
        return fillText({"Could not write %1 (is the disk full?); the analysis was not run",
                         "Не удалось записать %1 (диск заполнен?); анализ не выполнен"},
                        language, {writeFault});
    }
    return {};
}

std::string faultMessage(const NumericFault& fault, Language language) {
    const Text& kind = fault.kind() == FaultKind::Overflow         ? kOverflow
                       : fault.kind() == FaultKind::DivisionByZero ? kDivisionByZero
                                                                   : kInvalid;
    std::string s = std::string(kind.pick(language)) + " " + kIn.pick(language) + " " + fault.routine();
    if (!fault.detail().empty()) s += " (" + fault.detail() + ")";
    return s;
}

std::string stepReportMessage(const StepReport& report, Language language) {
    const std::string title = stepTitle(report.step, report.methodCode, language);
    const std::string cause = report.cause ? report.cause(language) : std::string();
    switch (report.status) {
    case StepStatus::Done: return title + ": " + cause;
    case StepStatus::Cancelled: return title + " " + kCancelled.pick(language);
    case StepStatus::Refused:
        return title + " " + kFailed.pick(language) + ": " +
               (cause.empty() ? kRefused.pick(language) : cause);
    case StepStatus::Fault:
        return title + " " + kFailed.pick(language) + ": " +
               (report.fault ? faultMessage(*report.fault, language) : cause);
    }
    return title;
}

std::string forecastMessage(const ForecastOutcome& outcome, Language language) {
    switch (outcome.status) {
    case ForecastStatus::Done: return {};
    case ForecastStatus::NotComplete: return kNotComplete.pick(language);
    case ForecastStatus::NoStartPoint: return kNoStartPoint.pick(language);
    case ForecastStatus::Fault:
        return fillText(kForecastFault, language,
                        {outcome.fault ? faultMessage(*outcome.fault, language) : ""});
    }
    return {};
}

std::string runProgressLabel(const RunProgress& progress, Language language) {
    std::string s = std::string(kStep.pick(language)) + " " + formatInt(progress.step) + " " +
                    kOf.pick(language) + " " + formatInt(progress.stepCount) + ": " +
                    methodName(progress.methodCode).pick(language);
    if (progress.pass > 0) s += ", " + std::string(kPass.pick(language)) + " " + formatInt(progress.pass);
    return s;
}

} // namespace veltrana

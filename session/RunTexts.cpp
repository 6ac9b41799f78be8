/*
 * Words the outcomes of an analysis run and a forecast in the chosen language. Each function takes
 * a status or report, picks a template from the constants at the top and fills in its numbered
 * places. An outcome with nothing to say gives an empty string. The functions keep no state, but
 * naming the closing method may read its working file, so that name follows the file's content at
 * the time of the call.
 */
#include "session/RunTexts.h"

#include "session/ClosingFit.h"

#include "session/MainWindowTexts.h"
#include "common/NumberFormat.h"
#include "session/ArimaTexts.h"
#include "session/FaultTexts.h"
#include "session/TrendTexts.h"
#include "i18n/Counts.h"

namespace veltrana {
namespace {

const Text kNoData{"There's no data to analyse", "Нечего  анализировать"};
const Text kCloseDialog{"Close the trend or ARIMA window first: its step is not complete yet",
                        "Сначала закройте окно тренда или АРСС: его шаг ещё не завершён"};
const Text kTooFewValues{"There's no data to analyse: the plan needs at least %1, the series has %2",
                          "Нечего  анализировать: плану нужно не меньше %1, в ряду %2"};
const Text kDataFileShort{"The data file holds %1 instead of %2: open it again",
                          "Файл данных содержит %1 вместо %2: откройте его снова"};
const Text kRefused{"the data do not suit the method", "данные не подходят для метода"};
const Text kNotComplete{"Analysis is not complete", "Анализ не завершен"};
const Text kNoStartPoint{"Choose a start point of forecast", "Не выбрана точка начала прогноза"};
const Text kForecastFault{"The forecast leaves the range of numbers (%1): choose fewer steps",
                          "Прогноз выходит за пределы чисел (%1): уменьшите количество шагов"};

// A step's report: %1 the step, %2 the method, %3 the cause.
const Text kStepRemark{"Step %1 (%2): %3", "Шаг %1 (%2): %3"};
const Text kStepCancelled{"Step %1 (%2) cancelled; the analysis is not complete",
                          "Шаг %1 (%2) прерван; анализ не завершён"};
const Text kClosingForecastFailed{"The closing method cannot forecast from this start point: %1",
                                  "Завершающий метод не может дать прогноз с этой точки: %1"};
const Text kStepFailed{"Step %1 (%2) failed: %3", "Шаг %1 (%2) не выполнен: %3"};

// The progress label: %1 the step, %2 the steps, %3 the method, %4 the pass.
const Text kProgress{"Step %1 of %2: %3", "Шаг %1 из %2: %3"};
const Text kProgressPass{"Step %1 of %2: %3, pass %4", "Шаг %1 из %2: %3, проход %4"};

} // namespace

// These two stand outside the unnamed namespace because other sources use them. A namespace-scope
// const is local to its source by default; the header's extern declaration gives them external
// linkage, so the header must stay included here.
const Text kRunProgressTitle{"Veltrana - ANALYSIS", "Велтрана - АНАЛИЗ"};
const Text kRunCancel{"Cancel", "Отмена"};

Text methodName(int methodCode) {
    if (methodCode == kMethodTrend) return trendTexts::kMethodName;
    if (methodCode == kMethodArima) return arimaTexts::kMethodName;
    // The code says only that the step is a closing one; which method it is has to come from the
    // working file. If that cannot be read, the name falls through to "?", as for an unknown code.
    if (methodCode == kMethodClosing)
        if (const std::optional<ClosingStep> step = readClosingStep()) return closingMethodName(step->method);
    return {"?", "?"};
}

std::string runRefusalMessage(RunRefusal refusal, Language language, int seriesLength, int valuesFound,
                              const std::string& writeFault, int valuesNeeded) {
    // "at least 21 values" takes the genitive: "не меньше 21 значения", "не меньше 25 значений".
    static constexpr CountWords kAtLeast{"value", "values", "значения", "значений", "значений"};
    // After the two English forms come the Russian ones for counts like 21, 22 and 25. The two
    // tables differ because this one is in the nominative: 21 gives "значение" here but "значения"
    // in kAtLeast.
    static constexpr CountWords kValues{"value", "values", "значение", "значения", "значений"};
    switch (refusal) {
    case RunRefusal::None: return {};
    case RunRefusal::TooFewValues:
        // valuesNeeded is 0 when the caller does not give it, and the plain message is used. With
        // 21 needed and a series of 15 the text reads "the plan needs at least 21 values, the
        // series has 15 values".
        if (valuesNeeded > 0)
            return fillText(kTooFewValues, language,
                            {countText(valuesNeeded, kAtLeast, language), countText(seriesLength, kValues, language)});
        return kNoData.pick(language);
    case RunRefusal::NoPlan: return kNoData.pick(language);
    case RunRefusal::AlreadyAnalysed: return msg::kAlreadyAnalysed.pick(language);
    case RunRefusal::DialogOpen: return kCloseDialog.pick(language);
    // Only the first number carries its noun: "holds 90 values instead of 100".
    case RunRefusal::DataFileShort:
        return fillText(kDataFileShort, language, {countText(valuesFound, kValues, language), formatInt(seriesLength)});
    case RunRefusal::WriteFailed:
        return fillText({"Could not write %1 (is the disk full?); the analysis was not run",
                         "Не удалось записать %1 (диск заполнен?); анализ не выполнен"},
                        language, {writeFault});
    }
    // The switch has no default, so a compiler can warn when a new refusal lacks a case. This
    // return covers a value that matches none.
    return {};
}

std::string stepReportMessage(const StepReport& report, Language language) {
    const std::string step = formatInt(report.step);
    // A closing name stored in the report comes first and saves the file read in methodName; it
    // also keeps the report right if the closing step's file has changed since the run.
    const std::string method = (report.closingName ? *report.closingName : methodName(report.methodCode)).pick(language);
    // A step may have no cause, and calling an empty function would throw, so it is tested first.
    const std::string cause = report.cause ? report.cause(language) : std::string();
    switch (report.status) {
    // The remark is worded even when the cause is empty, and would then end at the colon. Callers
    // should ask for a Done report only when the step has something to say.
    case StepStatus::Done: return fillText(kStepRemark, language, {step, method, cause});
    case StepStatus::Cancelled: return fillText(kStepCancelled, language, {step, method});
    case StepStatus::Refused:
        // A refusal without a cause still gets a reason, the general one that the data do not suit
        // the method.
        return fillText(kStepFailed, language,
                        {step, method, cause.empty() ? kRefused.pick(language) : cause});
    // A numeric fault is worded from its own record when there is one; otherwise the cause is
    // used, which may be empty.
    case StepStatus::Fault:
        return fillText(kStepFailed, language,
                        {step, method, report.fault ? faultMessage(*report.fault, language) : cause});
    }
    return {};
}

std::string forecastMessage(const ForecastOutcome& outcome, Language language) {
    switch (outcome.status) {
    case ForecastStatus::Done: return {};
    case ForecastStatus::NotComplete: return kNotComplete.pick(language);
    case ForecastStatus::NoStartPoint: return kNoStartPoint.pick(language);
    // methodFailure goes in as it stands, so only the sentence around it follows the language.
    case ForecastStatus::MethodFailed: return fillText(kClosingForecastFailed, language, {outcome.methodFailure});
    case ForecastStatus::Fault:
        return fillText(kForecastFault, language,
                        {outcome.fault ? faultMessage(*outcome.fault, language) : ""});
    }
    return {};
}

std::string runProgressLabel(const RunProgress& progress, Language language) {
    const std::vector<std::string> args{formatInt(progress.step), formatInt(progress.stepCount),
                                        methodName(progress.methodCode).pick(language),
                                        formatInt(progress.pass)};
    // Pass 0 stands for the step itself and is not shown: step 2 of 3 reads "Step 2 of 3: ARIMA",
    // and in pass 4 "Step 2 of 3: ARIMA, pass 4". Both templates get the same four arguments; the
    // shorter one has no %4.
    return fillText(progress.pass > 0 ? kProgressPass : kProgress, language, args);
}

} // namespace veltrana

#pragma once
// Messages of the analysis run and the forecast, in both languages.
#include "session/AnalysisRun.h"
#include "common/NumericFault.h"
#include "session/Forecast.h"
#include "i18n/Language.h"

#include <string>

namespace veltrana {

// The status-panel message of a refused run; seriesLength and valuesFound fill in
// DataFileShort. Empty for RunRefusal::None.
// TooFewValues with valuesNeeded says the least length the plan takes and the series'.
std::string runRefusalMessage(RunRefusal refusal, Language language, int seriesLength = 0, int valuesFound = 0,
                              const std::string& writeFault = {}, int valuesNeeded = 0);

// "Step 2 (ARIMA) failed: ..." for a step that ended the run, or "Step 2 (ARIMA): ..."
// for a completed step's remark.
std::string stepReportMessage(const StepReport& report, Language language);

// The name of a method code as the plan list shows it.
Text methodName(int methodCode);

// The status-panel message of a forecast that did not complete; empty for Done.
std::string forecastMessage(const ForecastOutcome& outcome, Language language);

// The progress dialog of a long run.
extern const Text kRunProgressTitle;
// The green status line after a run: %1 the plan's steps (the ARIMA step with its
// orders), %2 the seconds it took.
inline constexpr Text kRunDone{"Analysed in %2 s: %1", "Анализ выполнен за %2 с: %1"};
std::string runProgressLabel(const RunProgress& progress, Language language);
extern const Text kRunCancel;

// Refusals of a plan given on a command line or a batch, before it runs.
namespace runTexts {

inline constexpr Text kTrendAnalysisOutside{
    "Trend step %1, interval %2: the analysis interval %3-%4 is not within the series 1-%5",
    "Шаг тренда %1, интервал %2: интервал анализа %3-%4 вне ряда 1-%5"};
inline constexpr Text kTrendSeparationOutside{
    "Trend step %1, interval %2: the separation starts at %3 and must end between %3 and %4, not at %5",
    "Шаг тренда %1, интервал %2: выделение начинается с %3 и должно кончаться между %3 и %4, а не на %5"};
inline constexpr Text kTrendSeparationDone{
    "Trend step %1, interval %2: the separations before it already reach the end of the series",
    "Шаг тренда %1, интервал %2: предыдущие интервалы выделения уже доходят до конца ряда"};
inline constexpr Text kArimaCountOutside{"The ARIMA count %1 is more than the %2 values of the series",
                                         "Число членов ряда для АРСС %1 больше длины ряда %2"};
inline constexpr Text kMethodFailed{"The forecast by %1 could not be made: %2",
                                    "Прогноз методом %1 не удался: %2"};

} // namespace runTexts

} // namespace veltrana

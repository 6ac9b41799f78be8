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

} // namespace veltrana

#pragma once
// The model a plan will run, named before the run: the main window shows it under the
// plan list and keeps it current as the plan and the ARIMA settings change.
#include "i18n/Language.h"
#include "numerics/BoxCox.h"
#include "numerics/SeasonalModel.h"
#include "workfiles/ClosingStep.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The ARIMA step's orders as they stand: the ARIMA window's fields, or its record.
struct PlannedArima {
    int d = 1, p = 7, q = 1;
    SeasonalSettings seasonal; // period below 2: none
    bool automatic = false;    // the orders are those "Auto" chose
    bool operator==(const PlannedArima&) const = default;
};

// "ARIMA(1,1,1)(0,1,1)12", "ARIMA(7,1,1)" ("АРСС" in Russian).
std::string arimaModelName(int p, int d, int q, const SeasonalSettings& seasonal, Language language);

// `step` is the method `name` in either language: the plan list keeps the language its
// steps were added in.
bool isMethodName(const std::string& step, const Text& name);

// The orders the run will take from the working files: the first record of "arma.tmp"
// and "seasonal.tmp"; nothing without a record.
std::optional<PlannedArima> plannedArimaOfWorkingFiles();

// "Model: Trend + ARIMA(0,1,1)(0,1,1)12, orders by Auto": `steps` are the plan list's
// method names, each ARIMA step named by `arima` and a closing step by `closing` (when
// known: "Exponential smoothing, ETS(AAdN)"); empty without steps.
// With a transform (workfiles/TransformFile.h): "..., on log values".
std::string plannedModelText(const std::vector<std::string>& steps, const std::optional<PlannedArima>& arima,
                             const std::optional<ClosingStep>& closing, Language language,
                             const std::optional<SeriesTransform>& transform = std::nullopt);

} // namespace veltrana

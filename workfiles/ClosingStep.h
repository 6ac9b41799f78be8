#pragma once
// The closing step of a plan when it is not ARIMA: exponential smoothing (one model or
// the automatic choice), Theta, the hold-out choice among the methods or their
// combination, with the season's length. Its own working file, "closing.tmp", one line:
//     METHOD MODEL PERIOD
// METHOD "ets", "theta", "auto" or "combination"; MODEL an ETS model ("AAdN"), "auto", or
// "-" for the other methods; PERIOD 1 (no season) to the longest series. The step is
// never written to "analysis.tmp": a copy that knows only the eight members checks that
// file code by code, so it opens such an analysis with its trend steps alone. The saved
// analysis keeps the file as member ".cls"; without it there is no such step.
#include "numerics/Ets.h"
#include "numerics/MethodChoice.h"
#include "workfiles/WorkingFiles.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrana {

struct ClosingStep {
    ClosingMethod method = ClosingMethod::Ets;
    std::optional<EtsModel> etsModel; // Ets: this model; none: the automatic choice
    int period = 1;
    bool operator==(const ClosingStep&) const = default;
};

std::string formatClosingStep(const ClosingStep& step);
// Nothing when the text is not one well-formed line (trailing blank lines allowed).
std::optional<ClosingStep> parseClosingStep(std::string_view text);

// The working file; nothing when it is missing or not well-formed.
std::optional<ClosingStep> readClosingStep(const std::string& path = files::kClosing);
[[nodiscard]] bool writeClosingStep(const ClosingStep& step, const std::string& path = files::kClosing);

} // namespace veltrana

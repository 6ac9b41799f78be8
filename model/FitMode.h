#pragma once
// The fit's options beyond the designed record, and what a fit leaves for its report.
// Both live in working files of their own, so the designed files keep their format and
// a copy of the program that knows nothing of them reads an analysis as before.
//
// "fitmode.tmp": the user's choice, kept between sessions ("precise 1", "all-values 1",
// "constant auto|yes|no", one key and value per line; a missing file or key is off, and
// the constant "auto").
// "fitinfo.tmp": written by every ARIMA fit beside "par.tmp": how it was fitted, its
// passes and why it stopped, and a copy of the "par.tmp" it wrote, so a report can tell
// whether the note still belongs to the parameters in the folder.
#include "state/AnalysisState.h" // files::kFitInfo

#include <optional>
#include <string>

namespace veltrana {

namespace files {
inline constexpr const char* kFitMode = "fitmode.tmp";
} // namespace files

// Whether the ARIMA model refines a constant (a mean of the differenced series: the
// level when d + D = 0, the drift when d + D = 1). Auto: the float fit always does, the
// seasonal fit while d + D < 2, and the automatic search tries both where d + D < 2 and
// keeps the lower AICc. No (and Yes after two differences) takes the precise fit.
enum class ConstantChoice { Auto, Yes, No };

// Whether a fit refines the constant: Auto keeps a mean in every non-seasonal fit and in
// a seasonal one while d + D < 2.
inline bool refinesConstant(ConstantChoice choice, bool seasonal, int d, int D) {
    if (choice != ConstantChoice::Auto) return choice == ConstantChoice::Yes;
    return !seasonal || d + D < 2;
}

// "auto", "yes", "no"; and back (nothing for another word).
const char* constantChoiceName(ConstantChoice choice);
std::optional<ConstantChoice> constantChoiceNamed(const std::string& name);

struct FitMode {
    bool precise = false;   // "Precise fit": double precision, exact derivatives
    bool allValues = false; // "Use every value": first residual at p + 1 instead of 66
    ConstantChoice constant = ConstantChoice::Auto;
    bool operator==(const FitMode&) const = default;
};

FitMode readFitMode(const std::string& path = files::kFitMode);
[[nodiscard]] bool writeFitMode(const FitMode& mode, const std::string& path = files::kFitMode);

// The earliest first residual position the orders allow: the first residual needs the
// p values before it.
int earliestFirstResidual(int p);

struct FitInfo {
    bool precise = false;
    int passes = 0;
    std::string stop; // "converged", "pass-limit", "damping-overflow", "no-descent", ...
    int reflections = 0;
    std::optional<bool> constant; // whether the fit refined a constant (absent in older notes)
    std::string parameters;       // the text of "par.tmp" the fit wrote
};

[[nodiscard]] bool writeFitInfo(const FitInfo& info, const std::string& path = files::kFitInfo);
// The note, when it exists and its copy of "par.tmp" holds the values of
// `currentParameters` (line breaks aside).
std::optional<FitInfo> readFitInfo(const std::string& currentParameters,
                                   const std::string& path = files::kFitInfo);

} // namespace veltrana

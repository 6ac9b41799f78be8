#pragma once
// The fit's options beyond the ARIMA record, and what a fit leaves for its report.
// Both live in working files of their own, so the eight members' files keep their format and
// a copy of the program that knows nothing of them reads an analysis as before.
//
// "fitmode.tmp": the user's choice, kept between sessions ("precise 1", "all-values 1",
// "constant auto|yes|no", "exact 1", one key and value per line; a missing file or key is off, and
// the constant "auto").
// "fitinfo.tmp": written by every ARIMA fit beside "par.tmp": how it was fitted, its
// passes and why it stopped, and a copy of the "par.tmp" it wrote, so a report can tell
// whether the note still belongs to the parameters in the folder.
#include "numerics/ArimaSettings.h" // ConstantChoice
#include "workfiles/AnalysisState.h" // files::kFitInfo

#include <optional>
#include <string>

namespace veltrana {

namespace files {
inline constexpr const char* kFitMode = "fitmode.tmp";
} // namespace files

// "auto", "yes", "no"; and back (nothing for another word).
const char* constantChoiceName(ConstantChoice choice);
std::optional<ConstantChoice> constantChoiceNamed(const std::string& name);

struct FitMode {
    bool precise = false;   // "Precise fit": double precision, exact derivatives
    bool allValues = false; // "Use every value": first residual at p + 1 instead of 66
    ConstantChoice constant = ConstantChoice::Auto;
    bool exact = false; // the precise fit goes on to the exact likelihood ("exact 1")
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
    bool exact = false;           // "likelihood exact": the forecast starts from the exact state
    std::string parameters;       // the text of "par.tmp" the fit wrote
};

[[nodiscard]] bool writeFitInfo(const FitInfo& info, const std::string& path = files::kFitInfo);
// A fit starts without the note of the one before.
void deleteFitInfo();
// Whether a note's text has every line a fit writes, its numbers numbers (line breaks
// CR LF or LF): the check of a saved analysis's ".fit".
bool fitInfoWellFormed(std::string text);

// The note, when it exists and its copy of "par.tmp" holds the values of
// `currentParameters` (line breaks aside).
std::optional<FitInfo> readFitInfo(const std::string& currentParameters,
                                   const std::string& path = files::kFitInfo);
// The same from the note's text.
std::optional<FitInfo> parseFitInfo(const std::string& currentParameters, std::string note);

} // namespace veltrana

#pragma once
// The fixed names of the working files and of the members of a saved analysis. Only
// workfiles/ names them.
#include <array>

namespace veltrana {

namespace files {
// Working files, all in the current directory.
inline constexpr const char* kFileName = "filename.tmp";
inline constexpr const char* kFileLength = "filelenght.tmp"; // sic: saved analyses use this name
inline constexpr const char* kChecked = "checked.tmp";
inline constexpr const char* kData0 = "data0.tmp";
inline constexpr const char* kAnalysis = "analysis.tmp";
inline constexpr const char* kTrendBlocks = "trendexp.tmp";
inline constexpr const char* kTrendParams = "par-exp.tmp";
inline constexpr const char* kArimaRecords = "arma.tmp";
inline constexpr const char* kArimaParams = "par.tmp";
// The seasonal part of the ARIMA step (workfiles/SeasonalPart.h); a copy that knows only the eight members ignores it.
inline constexpr const char* kSeasonal = "seasonal.tmp";
// How the last ARIMA fit went, for its report (workfiles/FitMode.h); a copy that knows only the eight members ignores it.
inline constexpr const char* kFitInfo = "fitinfo.tmp";
// How the data file was read when it is a table (workfiles/DataImport.h); a copy that knows only the eight
// ignore it.
inline constexpr const char* kImport = "import.tmp";
// The closing step when it is not ARIMA (workfiles/ClosingStep.h); a copy that knows only the eight members
// ignores it and opens the trend part.
inline constexpr const char* kClosing = "closing.tmp";
// The transform of the series before the closing model (workfiles/TransformFile.h); a copy that knows
// only the eight members ignores it.
inline constexpr const char* kTransform = "transform.tmp";
// The column last chosen in each table with several columns (workfiles/DataImport.h); never saved.
inline constexpr const char* kColumnChoices = "columns.tmp";
// The library's list of saved analyses.
inline constexpr const char* kAnalysisList = "ans";
// The interface language (workfiles/LanguageFile.h).
inline constexpr const char* kLanguage = "enru";
} // namespace files

// One member of the analysis file set: name + extension is a copy of workingFile.
struct AnalysisMember {
    const char* extension;
    const char* workingFile;
};

// The members in the order an open restores them (a save writes ".arm" before ".tre").
// ".sea", the seasonal part, and ".fit", the fit's note for its report, are new: a copy
// that knows only the eight members neither saves nor restores them, and an
// analysis without them opens without a seasonal part, its report without the note.
// ".imp", how a table was read and its dates, likewise: without it, positions.
// ".cls", a closing step by smoothing, Theta or the method choice, likewise: without it, none.
// ".trf", the transform before the closing model, likewise: without it, none.
inline constexpr std::array<AnalysisMember, 13> kAnalysisMembers{{
    {".fln", files::kFileName},
    {".fll", files::kFileLength},
    {".tre", files::kTrendBlocks},
    {".arm", files::kArimaRecords},
    {".par", files::kArimaParams},
    {".pex", files::kTrendParams},
    {".dat", files::kData0},
    {".ana", files::kAnalysis},
    {".sea", files::kSeasonal},
    {".fit", files::kFitInfo},
    {".imp", files::kImport},
    {".cls", files::kClosing},
    {".trf", files::kTransform},
}};

// The checksum member: the length and CRC-32 of each other member a save wrote, so
// damage that still parses is found. A copy that knows only the eight members ignores
// it; an analysis without it is checked by its members' contents alone.
inline constexpr const char* kChecksumMember = ".chk";

} // namespace veltrana

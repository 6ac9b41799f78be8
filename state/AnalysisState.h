#pragma once
// The one record of the current analysis, shared by every window, and the fixed names
// of the working files that carry an analysis from window to window.
#include "i18n/Language.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrana {

// Method codes: the only codes in plans, "analysis.tmp" and saved analyses.
constexpr int kMethodTrend = 1;
constexpr int kMethodArima = 7;

// A plan holds steps 1..kMaxPlanSteps (entry 0 of methodSteps is never used).
constexpr int kMaxPlanSteps = 9;

// The largest series the program takes.
constexpr int kMaxSeriesLength = 999;

namespace files {
// Working files, all in the current directory.
inline constexpr const char* kFileName = "filename.tmp";
inline constexpr const char* kFileLength = "filelenght.tmp"; // sic: older copies use this name
inline constexpr const char* kChecked = "checked.tmp";
inline constexpr const char* kData0 = "data0.tmp";
inline constexpr const char* kAnalysis = "analysis.tmp";
inline constexpr const char* kTrendBlocks = "trendexp.tmp";
inline constexpr const char* kTrendParams = "par-exp.tmp";
inline constexpr const char* kArimaRecords = "arma.tmp";
inline constexpr const char* kArimaParams = "par.tmp";
// The seasonal part of the ARIMA step (model/SeasonalPart.h); older copies ignore it.
inline constexpr const char* kSeasonal = "seasonal.tmp";
// How the last ARIMA fit went, for its report (model/FitMode.h); older copies ignore it.
inline constexpr const char* kFitInfo = "fitinfo.tmp";
// The library's list of saved analyses (the language file is in i18n/Language.h).
inline constexpr const char* kAnalysisList = "ans";
} // namespace files

// One member of the analysis file set: name + extension is a copy of workingFile.
struct AnalysisMember {
    const char* extension;
    const char* workingFile;
};

// The members in the order an open restores them (a save writes ".arm" before ".tre").
// ".sea", the seasonal part, and ".fit", the fit's note for its report, are new: a copy
// that knows only the eight designed members neither saves nor restores them, and an
// analysis without them opens without a seasonal part, its report without the note.
inline constexpr std::array<AnalysisMember, 10> kAnalysisMembers{{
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
}};

// The checksum member: the length and CRC-32 of each other member a save wrote, so
// damage that still parses is found. A copy that knows only the eight members ignores
// it; an analysis without it is checked by its members' contents alone.
inline constexpr const char* kChecksumMember = ".chk";

struct AnalysisState {
    // The record.
    std::int32_t seriesLength = 0;
    std::int32_t methodCode = 0;
    std::array<std::int32_t, kMaxPlanSteps + 1> methodSteps{};
    std::int32_t stepCursor = 0;
    std::int32_t stepCount = 0;
    std::int32_t excludedCount = 0;
    std::int32_t trendRunCount = 0;
    std::string currentDataFile;

    // Beside the record.
    std::string importedFileName;
    std::int32_t freshPlanPending = 1;
    std::int32_t resultsReady = 0;
    std::int32_t planReady = 0;
    std::int32_t methodsOpen = 1;
    std::int32_t alreadyAnalysed = 0;
    Language UiLanguage = Language::English;

    // The main window's creation defaults.
    void setCreationDefaults();
};

// Deletes the plan's working files ("par.tmp", "trendexp.tmp", "arma.tmp", "par-exp.tmp",
// "data0.tmp", "analysis.tmp", in that order; missing ones are skipped) and sets the
// flags of an empty plan. Leaves alreadyAnalysed, seriesLength, excludedCount,
// trendRunCount, methodSteps, both file names and every other file alone.
void resetPlan(AnalysisState& state);

// The flags and counters of resetPlan alone, for a caller that replaces the plan's
// working files itself (an open, which swaps them all at once).
void resetPlanFlags(AnalysisState& state);

// Stores methodCode as entry stepCursor of methodSteps and adds 1 to stepCount. The
// caller has set stepCursor to the new step's number; a cursor outside 1..9 stores
// nothing (callers refuse a tenth step before calling).
void appendPlanStep(AnalysisState& state);

// Whether one more step fits into the plan.
bool planHasRoom(const AnalysisState& state);

} // namespace veltrana

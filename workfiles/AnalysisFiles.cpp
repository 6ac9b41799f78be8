/*
 * Gathers the working files into one LoadedAnalysis value that later questions are answered from.
 * loadAnalysis parses the series, transform, seasonal part, closing step and trends at once, but
 * keeps the ARIMA record, the parameters and the fit note as text. recordOf, parameterValues and
 * fitNoteOf parse that kept text anew on each call, and an absent text gives an empty result.
 */
#include "workfiles/AnalysisFiles.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/ArimaParameters.h"
#include "workfiles/RunSteps.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/TrendBlocks.h"
#include "workfiles/TrendPairs.h"
#include "workfiles/WorkingSeries.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {
namespace {

std::optional<std::string> textOf(const char* path) {
    return readWholeFileChecked(path, nullptr);
}

} // namespace

LoadedAnalysis loadAnalysis() {
    LoadedAnalysis a;
    {
        TokenReader data(files::kData0);
        a.data0 = readWorkingSeries(data);
    }
    a.transform = readTransform();
    // Needs both values read above: data0 is moved through the transform and comes back on the
    // scale the closing model fits.
    a.data0 = modelValuesOf(std::move(a.data0), a.transform);
    a.recordText = textOf(files::kArimaRecords);
    a.parametersText = textOf(files::kArimaParams);
    if (const std::optional<std::string> text = textOf(files::kSeasonal)) {
        TokenReader in(TokenReader::FromText{}, *text);
        a.seasonal = readSeasonalPart(in);
    }
    a.fitNoteText = textOf(files::kFitInfo);
    if (const std::optional<std::string> text = textOf(files::kClosing)) a.closing = parseClosingStep(*text);
    const std::optional<std::string> blocks = textOf(files::kTrendBlocks);
    const std::optional<std::string> pairs = textOf(files::kTrendParams);
    // One file without the other leaves trends unset, so a user of trends never meets blocks
    // without their pairs.
    if (blocks && pairs) {
        ForecastTrendInput& t = a.trends.emplace();
        TokenReader blockReader(TokenReader::FromText{}, *blocks);
        t.blocks = readTrendBlocks(blockReader);
        TokenReader pairReader(TokenReader::FromText{}, *pairs);
        t.pairs = readTrendPairs(pairReader);
        t.planCodes = readRunSteps();
    }
    return a;
}

ArimaRecordRead recordOf(const LoadedAnalysis& analysis) {
    return recordOf(analysis, ArimaSettings{});
}

ArimaRecordRead recordOf(const LoadedAnalysis& analysis, const ArimaSettings& start) {
    if (!analysis.recordText) {
        // The caller's start settings go into the result even without a file, so they are not
        // lost.
        ArimaRecordRead none;
        none.settings = start;
        return none;
    }
    TokenReader in(TokenReader::FromText{}, *analysis.recordText);
    return readArimaRecord(in, start);
}

std::vector<double> parameterValues(const LoadedAnalysis& analysis) {
    if (!analysis.parametersText) return {};
    TokenReader in(TokenReader::FromText{}, *analysis.parametersText);
    return readArimaParameterValues(in);
}

std::optional<FitInfo> fitNoteOf(const LoadedAnalysis& analysis) {
    if (!analysis.fitNoteText) return std::nullopt;
    // A missing parameter file is passed as empty text, so the note is still parsed and matched
    // against it.
    return parseFitInfo(analysis.parametersText.value_or(""), *analysis.fitNoteText);
}

} // namespace veltrana

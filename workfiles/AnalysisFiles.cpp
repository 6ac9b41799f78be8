#include "workfiles/AnalysisFiles.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/TrendBlocks.h"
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
        while (std::optional<float> v = data.readFloat())
            a.data0.push_back(*v);
    }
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
    if (blocks && pairs) {
        ForecastTrendInput& t = a.trends.emplace();
        TokenReader blockReader(TokenReader::FromText{}, *blocks);
        t.blocks = readTrendBlocks(blockReader);
        TokenReader pairReader(TokenReader::FromText{}, *pairs);
        while (std::optional<float> v = pairReader.readFloat())
            t.pairs.push_back(*v);
        TokenReader steps(files::kAnalysis);
        while (std::optional<int> code = steps.readInt())
            t.planCodes.push_back(*code);
    }
    return a;
}

ArimaRecordRead recordOf(const LoadedAnalysis& analysis) {
    return recordOf(analysis, ArimaSettings{});
}

ArimaRecordRead recordOf(const LoadedAnalysis& analysis, const ArimaSettings& start) {
    if (!analysis.recordText) {
        ArimaRecordRead none;
        none.settings = start;
        return none;
    }
    TokenReader in(TokenReader::FromText{}, *analysis.recordText);
    return readArimaRecord(in, start);
}

std::vector<double> parameterValues(const LoadedAnalysis& analysis) {
    std::vector<double> out;
    if (!analysis.parametersText) return out;
    TokenReader in(TokenReader::FromText{}, *analysis.parametersText);
    while (auto v = in.read<double>())
        out.push_back(*v);
    return out;
}

std::optional<FitInfo> fitNoteOf(const LoadedAnalysis& analysis) {
    if (!analysis.fitNoteText) return std::nullopt;
    return parseFitInfo(analysis.parametersText.value_or(""), *analysis.fitNoteText);
}

} // namespace veltrana

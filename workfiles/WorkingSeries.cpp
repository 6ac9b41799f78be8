/*
 * Passes one series between steps through a single fixed file: both writers target the same name,
 * so a step must read its input before writing its own values.
 */
#include "workfiles/WorkingSeries.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {

bool writeWorkingSeriesLines(const std::vector<std::string>& lines) {
    return writeLinesCrLf(files::kData0, lines);
}

bool writeWorkingSeries(const std::vector<float>& values) {
    std::string text;
    for (float v : values)
        text += formatReal(v) + '\n';
    return writeWholeFile(files::kData0, text);
}

std::optional<std::vector<float>> readWorkingSeries(int maxCount) {
    TokenReader in(files::kData0);
    if (!in.isOpen()) return std::nullopt;
    std::vector<float> values;
    // The signed comparison makes a zero or negative limit give an empty series, not nullopt.
    while (static_cast<int>(values.size()) < maxCount) {
        std::optional<float> v = in.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    return values;
}

std::vector<float> readWorkingSeries(TokenReader& in) {
    std::vector<float> values;
    while (std::optional<float> v = in.readFloat())
        values.push_back(*v);
    return values;
}

void useWorkingSeries(AnalysisState& state) {
    // Only the name changes; no file is touched.
    state.currentDataFile = files::kData0;
}

MemberCheck checkWorkingSeriesText(const std::string& text, int length) {
    // A negative length would become a huge std::size_t, so callers must pass zero or more.
    return checkNumbers(splitTokens(text), static_cast<std::size_t>(length), false);
}

} // namespace veltrana

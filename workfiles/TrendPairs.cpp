/*
 * Appends, reads, deletes and checks the fitted pairs, kept as a flat run of numbers with each
 * rate before its amplitude.
 */
#include "workfiles/TrendPairs.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {

bool appendTrendPairs(const std::vector<std::pair<float, float>>& pairs) {
    std::string text;
    for (const auto& [rate, amplitude] : pairs)
        text += formatReal(rate) + '\n' + formatReal(amplitude) + '\n';
    return appendToFile(files::kTrendParams, text);
}

void deleteTrendPairs() {
    deleteFile(files::kTrendParams);
}

std::vector<float> readTrendPairs(TokenReader& in) {
    std::vector<float> pairs;
    // Pair i, from 0, sits at 2i and 2i + 1; a file ending inside a pair leaves an odd count.
    while (std::optional<float> v = in.readFloat())
        pairs.push_back(*v);
    return pairs;
}

MemberCheck checkTrendPairsText(const std::string& text, int records) {
    // 3 records need 6 numbers.
    return checkNumbers(splitTokens(text), static_cast<std::size_t>(2 * records), false);
}

} // namespace veltrana

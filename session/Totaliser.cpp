#include "session/Totaliser.h"

#include "common/NumberFormat.h"
#include "common/NumericFault.h"
#include "common/TextFiles.h"

namespace veltrana {

std::vector<float> totalise(const std::vector<float>& values, int k, int s) {
    std::vector<float> sums;
    const long long n = static_cast<long long>(values.size());
    if (k < 1 || s < 1 || k > n) return sums;
    for (long long start = 0; start <= n - k; start += s) {
        // The sum is stored as a float after every term, so long windows round as the
        // stored series does, not as a double accumulator would; a sum beyond the float
        // range is a fault, never an "inf" in the output.
        float sum = 0.0f;
        for (long long m = 0; m < k; ++m)
            sum = storeFloat(static_cast<long double>(sum) + values[start + m], "smoothing");
        sums.push_back(sum);
    }
    return sums;
}

OutputResult writeTotals(const std::string& path, const std::vector<float>& sums, std::ostream& standardOutput) {
    std::string text;
    for (float v : sums)
        text += formatReal(v) + "\n";
    return writeUserOutput(path, text, standardOutput);
}

ChooseStatus Totaliser::choose(const std::string& path) {
    if (path.empty() || !fileExists(path)) {
        m_fileChosen = false;
        return ChooseStatus::NoFile;
    }
    SeriesRead read = readSeries(path, kMaxTotaliserValues);
    m_values = std::move(read.values);
    m_sourceName = path;
    m_fileChosen = true;
    switch (read.end) {
    case SeriesReadEnd::BadToken:
    case SeriesReadEnd::OutOfRange: return ChooseStatus::StoppedEarly;
    case SeriesReadEnd::LimitReached: return ChooseStatus::Truncated;
    case SeriesReadEnd::EndOfFile: break;
    }
    return ChooseStatus::Read;
}

SaveCheck Totaliser::check(int k, int s) const {
    if (!m_fileChosen) return SaveCheck::NoFile;
    if (k < 1 || s < 1) return SaveCheck::NotPositive;
    if (k > count() || s > count()) return SaveCheck::TooLarge;
    return SaveCheck::Ready;
}

} // namespace veltrana

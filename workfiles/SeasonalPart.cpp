#include "workfiles/SeasonalPart.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"

#include <algorithm>

namespace veltrana {

std::optional<SeasonalPart> readSeasonalPart(const std::string& path) {
    if (!fileExists(path)) return std::nullopt;
    TokenReader in(path);
    return readSeasonalPart(in);
}

std::optional<SeasonalPart> readSeasonalPart(TokenReader& in) {
    SeasonalPart part;
    const auto s = in.readInt(), D = in.readInt(), P = in.readInt(), Q = in.readInt();
    if (!s || !D || !P || !Q) return std::nullopt;
    part.settings = {*s, *D, *P, *Q};
    if (!seasonalSettingsValid(part.settings)) return std::nullopt;
    std::vector<double> values;
    for (int i = 0; i < *P + *Q; ++i) {
        const auto v = in.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    if (static_cast<int>(values.size()) == *P + *Q) {
        part.fitted = true;
        part.Phi.assign(values.begin(), values.begin() + *P);
        part.Theta.assign(values.begin() + *P, values.end());
    }
    return part;
}

namespace {
std::string settingsText(const SeasonalSettings& s) {
    return formatInt(s.period) + "\n" + formatInt(s.D) + "\n" + formatInt(s.P) + "\n" + formatInt(s.Q) + "\n";
}
} // namespace

bool writeSeasonalSettings(const SeasonalSettings& s, const std::string& path) {
    if (!s.active()) {
        deleteFile(path);
        return !fileExists(path);
    }
    return replaceFileAtomically(path, settingsText(s));
}

bool writeSeasonalPart(const SeasonalPart& part, const std::string& path) {
    std::string text = settingsText(part.settings);
    for (double v : part.Phi)
        text += formatReal(static_cast<float>(v)) + "\n";
    for (double v : part.Theta)
        text += formatReal(static_cast<float>(v)) + "\n";
    return replaceFileAtomically(path, text);
}

} // namespace veltrana

#include "workfiles/SeasonalPart.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "numerics/PreciseFit.h"

#include <algorithm>

namespace veltrana {

bool seasonalSettingsValid(const SeasonalSettings& s) {
    return s.period >= 0 && s.period <= kMaxSeasonalPeriod && s.D >= 0 && s.D <= kMaxSeasonalDifferencing &&
           s.P >= 0 && s.P <= kMaxSeasonalPartOrder && s.Q >= 0 && s.Q <= kMaxSeasonalPartOrder;
}

std::optional<SeasonalPart> readSeasonalPart(const std::string& path) {
    if (!fileExists(path)) return std::nullopt;
    TokenReader in(path);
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

std::vector<double> multiplyLagPolynomials(const std::vector<double>& c, int spacing,
                                           const std::vector<double>& e) {
    // Full polynomials with the leading 1, then back to the "1 - sum" form.
    std::vector<double> a(c.size() * static_cast<size_t>(spacing) + 1, 0.0), b(e.size() + 1, 0.0);
    a[0] = b[0] = 1.0;
    for (size_t j = 0; j < c.size(); ++j)
        a[(j + 1) * static_cast<size_t>(spacing)] = -c[j];
    for (size_t k = 0; k < e.size(); ++k)
        b[k + 1] = -e[k];
    const std::vector<double> r = multiplyPolynomials(a, b);
    std::vector<double> out(r.size() - 1);
    for (size_t i = 1; i < r.size(); ++i)
        out[i - 1] = 0.0 - r[i]; // no negative zeros where a lag has no term
    return out;
}

ExpandedSeasonal expandSeasonalModel(const std::vector<double>& phi, const std::vector<double>& theta,
                                     const SeasonalPart& part) {
    ExpandedSeasonal out;
    const int s = part.settings.period;
    out.ar = multiplyLagPolynomials(part.Phi, s, phi);
    for (int i = 0; i < part.settings.D; ++i)
        out.ar = multiplyLagPolynomials({1.0}, s, out.ar);
    out.ma = multiplyLagPolynomials(part.Theta, s, theta);
    return out;
}

} // namespace veltrana

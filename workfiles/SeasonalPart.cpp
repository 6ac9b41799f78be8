/*
 * Reads, checks and writes the seasonal part of a model: four integers (period, D, P, Q), followed
 * after a fit by P values of Phi and Q of Theta. Settings alone are a valid file and give a part
 * that is not yet fitted.
 */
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
    // Each initializer is completed before the next begins, so the tokens are taken in the file's
    // order.
    const auto s = in.readInt(), D = in.readInt(), P = in.readInt(), Q = in.readInt();
    if (!s || !D || !P || !Q) return std::nullopt;
    part.settings = {*s, *D, *P, *Q};
    if (!seasonalSettingsValid(part.settings)) return std::nullopt;
    std::vector<double> values;
    // The settings have been validated by now, so P and Q can bound the loop.
    for (int i = 0; i < *P + *Q; ++i) {
        const auto v = in.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    // All or nothing: with P = 1 and Q = 1, a single coefficient leaves the part unfitted and both
    // lists empty. When P and Q are both 0, nothing is needed and the part counts as fitted.
    if (static_cast<int>(values.size()) == *P + *Q) {
        part.fitted = true;
        part.Phi.assign(values.begin(), values.begin() + *P);
        part.Theta.assign(values.begin() + *P, values.end());
    }
    return part;
}

MemberCheck checkSeasonalPartText(const std::string& text) {
    const std::vector<std::string> tokens = splitTokens(text);
    MemberCheck check = checkNumbers(tokens, 4, true);
    if (check.fault != MemberFault::None) return check;
    const SeasonalSettings settings{tokenInt(tokens[0]), tokenInt(tokens[1]), tokenInt(tokens[2]),
                                    tokenInt(tokens[3])};
    if (!seasonalSettingsValid(settings)) {
        // Finds the setting to blame by testing each alone with the other three at 0; the first
        // that fails gives the position, 1 for the period to 4 for Q.
        for (int k = 0; k < 4; ++k) {
            const SeasonalSettings one{k == 0 ? settings.period : 0, k == 1 ? settings.D : 0,
                                       k == 2 ? settings.P : 0, k == 3 ? settings.Q : 0};
            if (!seasonalSettingsValid(one)) {
                check.fault = MemberFault::BadRecord;
                check.position = k + 1;
                check.token = tokens[static_cast<std::size_t>(k)];
                return check;
            }
        }
    }
    // Inactive settings need no coefficients, so whatever follows the four integers is not
    // examined.
    if (!settings.active()) return check;
    // P = 1 and Q = 2 need 4 + 3 = 7 tokens.
    const std::size_t count = 4 + static_cast<std::size_t>(settings.P + settings.Q);
    // The first four, integers, pass as reals too.
    return checkNumbers(tokens, count, false);
}

namespace {
std::string settingsText(const SeasonalSettings& s) {
    return formatInt(s.period) + "\n" + formatInt(s.D) + "\n" + formatInt(s.P) + "\n" + formatInt(s.Q) + "\n";
}
} // namespace

bool writeSeasonalSettings(const SeasonalSettings& s, const std::string& path) {
    // Inactive settings are stored as no file at all; success means that none is left, even if
    // there was none to delete.
    if (!s.active()) {
        deleteFile(path);
        return !fileExists(path);
    }
    return replaceFileAtomically(path, settingsText(s));
}

bool writeSeasonalPart(const SeasonalPart& part, const std::string& path) {
    std::string text = settingsText(part.settings);
    // Narrowed to float because readSeasonalPart takes the coefficients back with readFloat.
    for (double v : part.Phi)
        text += formatReal(static_cast<float>(v)) + "\n";
    for (double v : part.Theta)
        text += formatReal(static_cast<float>(v)) + "\n";
    return replaceFileAtomically(path, text);
}

} // namespace veltrana

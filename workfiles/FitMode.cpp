/*
 * Stores two small texts of "key value" lines: the options chosen for a fit, and the note a fit
 * leaves about its result. Both are read through the same line lookup, where a missing key falls
 * back to a default. The note also ends with a copy of the fit's parameters, and a reader gets the
 * note only while that copy matches the parameters it passes in.
 */
#include "workfiles/FitMode.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"


namespace veltrana {
namespace {

// "key value" lines; the rest of the line after the key is the value.
std::optional<std::string> valueOf(const std::vector<std::string>& lines, const std::string& key) {
    // The first line with the key wins. The space is tested as well as the key, so a key that
    // merely begins another word does not match it: "exact" finds "exact 1" but not "exactly 1".
    for (const std::string& line : lines)
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ' ')
            return line.substr(key.size() + 1);
    return std::nullopt;
}

bool isOn(const std::vector<std::string>& lines, const std::string& key) {
    const auto v = valueOf(lines, key);
    return v && *v == "1";
}

// Ends the note's keyed lines. The writer and both readers build their marker from it, so a change
// here makes notes already saved unreadable.
constexpr const char* kParametersKey = "par.tmp:";

} // namespace

const char* constantChoiceName(ConstantChoice choice) {
    switch (choice) {
    case ConstantChoice::Yes: return "yes";
    case ConstantChoice::No: return "no";
    case ConstantChoice::Auto: break;
    }
    return "auto";
}

std::optional<ConstantChoice> constantChoiceNamed(const std::string& name) {
    // Searches through constantChoiceName, so the words written and the words accepted cannot
    // drift apart.
    for (ConstantChoice c : {ConstantChoice::Auto, ConstantChoice::Yes, ConstantChoice::No})
        if (name == constantChoiceName(c)) return c;
    return std::nullopt;
}

FitMode readFitMode(const std::string& path) {
    const std::vector<std::string> lines = readLines(path);
    FitMode mode;
    mode.precise = isOn(lines, "precise");
    mode.allValues = isOn(lines, "all-values");
    mode.exact = isOn(lines, "exact");
    // A missing line gives "", which names no choice, so it ends as Auto just like an unknown
    // word.
    mode.constant = constantChoiceNamed(valueOf(lines, "constant").value_or("")).value_or(ConstantChoice::Auto);
    return mode;
}

bool writeFitMode(const FitMode& mode, const std::string& path) {
    std::string text = std::string("precise ") + (mode.precise ? "1" : "0") + "\n";
    text += std::string("all-values ") + (mode.allValues ? "1" : "0") + "\n";
    // Auto and a false `exact` write no line; readFitMode turns the missing keys back into the
    // same values.
    if (mode.constant != ConstantChoice::Auto)
        text += std::string("constant ") + constantChoiceName(mode.constant) + "\n";
    if (mode.exact) text += "exact 1\n";
    return replaceFileAtomically(path, text);
}

int earliestFirstResidual(int p) {
    return p + 1;
}

bool writeFitInfo(const FitInfo& info, const std::string& path) {
    // The float fit's word in the note is a stored value: saved notes hold it and a copy
    // that knows only it refuses any other.
    std::string text = std::string("method ") + (info.precise ? "precise" : "designed") + "\n";
    text += "passes " + std::to_string(info.passes) + "\n";
    text += "stop " + info.stop + "\n";
    text += "reflections " + std::to_string(info.reflections) + "\n";
    // Three states are kept: "constant 1", "constant 0", and no line when it is not known whether
    // a constant was refined.
    if (info.constant) text += std::string("constant ") + (*info.constant ? "1" : "0") + "\n";
    if (info.exact) text += "likelihood exact\n";
    // The parameters come last and run to the end of the file.
    text += std::string(kParametersKey) + "\n" + info.parameters;
    return writeWholeFile(path, text);
}

void deleteFitInfo() {
    deleteFile(files::kFitInfo);
}

bool fitInfoWellFormed(std::string text) {
    std::erase(text, '\r');
    // The leading line break makes the marker match only at the start of a line, and requires at
    // least one line before it.
    const std::string marker = std::string("\n") + kParametersKey + "\n";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    const std::vector<std::string> lines = splitLines(text.substr(0, at));
    const std::optional<std::string> method = valueOf(lines, "method");
    if (!method || (*method != "precise" && *method != "designed")) return false;
    for (const char* key : {"passes", "reflections"}) {
        const std::optional<std::string> v = valueOf(lines, key);
        // Digits only, so a sign is refused, and at most nine of them: 999999999 still fits a
        // 32-bit int, so parseFitInfo can convert it without overflow.
        if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos || v->size() > 9)
            return false;
    }
    if (!valueOf(lines, "stop")) return false;
    // Zero parameters pass; a token that is not a number, or is one out of range, fails the note.
    for (const std::string& token : splitTokens(text.substr(at + marker.size())))
        if (realToken(token) != TokenKind::Number) return false;
    return true;
}

std::optional<FitInfo> readFitInfo(const std::string& currentParameters, const std::string& path) {
    if (!fileExists(path)) return std::nullopt;
    return parseFitInfo(currentParameters, readWholeFile(path));
}

std::optional<FitInfo> parseFitInfo(const std::string& currentParameters, std::string whole) {
    // An analysis opened from the library brings the note back with CR LF line ends.
    std::erase(whole, '\r');
    const std::string marker = std::string("\n") + kParametersKey + "\n";
    const size_t at = whole.find(marker);
    if (at == std::string::npos) return std::nullopt;
    FitInfo info;
    info.parameters = whole.substr(at + marker.size());
    // Compared by their values: a copy saved and opened again may have other line breaks.
    if (splitTokens(info.parameters) != splitTokens(currentParameters)) return std::nullopt;
    const std::vector<std::string> lines = splitLines(whole.substr(0, at));
    info.precise = valueOf(lines, "method").value_or("") == "precise";
    try {
        // A missing count reads as 0. std::stoi throws on text without a leading number and on
        // overflow, and either one discards the whole note.
        info.passes = std::stoi(valueOf(lines, "passes").value_or("0"));
        info.reflections = std::stoi(valueOf(lines, "reflections").value_or("0"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    info.stop = valueOf(lines, "stop").value_or("");
    // Assigned only when the line exists, so an older note leaves `constant` empty instead of
    // false.
    if (const auto c = valueOf(lines, "constant")) info.constant = *c == "1";
    info.exact = valueOf(lines, "likelihood").value_or("") == "exact";
    return info;
}

} // namespace veltrana

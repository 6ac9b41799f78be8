/*
 * Converts a closing step to its one-line text and back, and keeps that line in a working file.
 * Parsing is strict: a text that departs from the form yields no step at all rather than a partly
 * filled one. Formatting and parsing share one table of method words, so the two directions cannot
 * drift apart.
 */
#include "workfiles/ClosingStep.h"

#include "common/TextFiles.h"
#include "numerics/PlanLimits.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace veltrana {
namespace {

const char* methodWord(ClosingMethod method) {
    switch (method) {
    case ClosingMethod::Ets: return "ets";
    case ClosingMethod::Theta: return "theta";
    case ClosingMethod::Choice: return "auto";
    case ClosingMethod::Combination: return "combination";
    }
    return "";
}

} // namespace

std::string formatClosingStep(const ClosingStep& step) {
    // Ets without a model and period 12 becomes "ets auto 12"; Theta with the same period becomes
    // "theta - 12".
    const std::string model =
        step.method != ClosingMethod::Ets ? "-" : step.etsModel ? etsModelName(*step.etsModel) : "auto";
    return std::string(methodWord(step.method)) + " " + model + " " + std::to_string(step.period) + "\n";
}

std::optional<ClosingStep> parseClosingStep(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        words.push_back(w);
    // One line only: whatever follows the first line break must be blank.
    const std::size_t br = text.find_first_of("\r\n");
    // A text that begins with a line break is refused too, since the step then stands after the
    // first break.
    if (br != std::string_view::npos && text.substr(br).find_first_not_of("\r\n \t") != std::string_view::npos)
        return std::nullopt;
    if (words.size() != 3) return std::nullopt;
    ClosingStep step;
    bool known = false;
    for (ClosingMethod m : {ClosingMethod::Ets, ClosingMethod::Theta, ClosingMethod::Choice, ClosingMethod::Combination})
        if (words[0] == methodWord(m)) {
            step.method = m;
            known = true;
        }
    if (!known) return std::nullopt;
    if (step.method == ClosingMethod::Ets) {
        if (words[1] != "auto") {
            // A word that names no model must be refused here, because an empty etsModel would
            // otherwise mean the automatic choice.
            step.etsModel = parseEtsModel(words[1]);
            if (!step.etsModel) return std::nullopt;
        }
    } else if (words[1] != "-") {
        return std::nullopt;
    }
    const std::string& p = words[2];
    // The number must use up the whole word: "12" passes, while "12x" stops early and is refused,
    // as is a value too large for an int.
    const auto r = std::from_chars(p.data(), p.data() + p.size(), step.period);
    if (r.ec != std::errc() || r.ptr != p.data() + p.size() || step.period < 1 || step.period > kMaxSeriesLength)
        return std::nullopt;
    return step;
}

std::optional<ClosingStep> readClosingStep(const std::string& path) {
    int error = 0;
    const std::optional<std::string> text = readWholeFileChecked(path, &error);
    // A file that cannot be read and one that is malformed look the same to the caller; the error
    // code is dropped.
    if (!text) return std::nullopt;
    return parseClosingStep(*text);
}

bool writeClosingStep(const ClosingStep& step, const std::string& path) {
    return replaceFileAtomically(path, formatClosingStep(step));
}

} // namespace veltrana

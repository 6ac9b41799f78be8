/*
 * Turns a series transform into one line of text and back, keeps that line in a working file, and
 * applies the transform to the series a model is fitted on. No active transform is stored as no
 * file at all, so writing one removes the file. A missing file and a malformed one both read as
 * nothing, and the values then stay as they are.
 */
#include "workfiles/TransformFile.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "workfiles/WorkingSeries.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

namespace veltrana {

std::string formatTransform(const SeriesTransform& t) {
    switch (t.kind) {
    case TransformKind::None: return {};
    case TransformKind::Log: return "log\n";
    case TransformKind::BoxCox: return "boxcox " + formatReal(t.lambda) + "\n";
    case TransformKind::Auto: return "auto " + formatReal(t.lambda) + "\n";
    }
    return {};
}

std::optional<SeriesTransform> parseTransform(std::string_view text) {
    const std::size_t br = text.find_first_of("\r\n");
    // Only blanks may follow the first line break: "log\n\n" passes, while "log\nlog" and "\nlog"
    // are refused.
    if (br != std::string_view::npos && text.substr(br).find_first_not_of("\r\n \t") != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        words.push_back(w);
    SeriesTransform t;
    if (words.size() == 1 && words[0] == "log") {
        t.kind = TransformKind::Log;
        return t;
    }
    if (words.size() != 2) return std::nullopt;
    if (words[0] == "boxcox")
        t.kind = TransformKind::BoxCox;
    else if (words[0] == "auto")
        t.kind = TransformKind::Auto;
    else
        return std::nullopt;
    const std::string& w = words[1];
    const auto r = std::from_chars(w.data(), w.data() + w.size(), t.lambda);
    // The number must fill the whole word, so "0.5x" is refused. The comparisons are negated
    // because from_chars accepts "nan", which would slip past a plain test for too low or too
    // high.
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !(t.lambda >= kBoxCoxLowest) ||
        !(t.lambda <= kBoxCoxHighest))
        return std::nullopt;
    return t;
}

std::optional<SeriesTransform> readTransform(const std::string& path) {
    int error = 0;
    const std::optional<std::string> text = readWholeFileChecked(path, &error);
    if (!text) return std::nullopt;
    return parseTransform(*text);
}

bool writeTransform(const SeriesTransform& transform, const std::string& path) {
    if (!transform.active()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        // Removing a file that is already gone sets no error, so it counts as success.
        return !ec;
    }
    return replaceFileAtomically(path, formatTransform(transform));
}

std::vector<float> modelValuesOf(std::vector<float> values, const std::optional<SeriesTransform>& transform) {
    if (!transform || !transform->active()) return values;
    // Box-Cox with lambda 0 is the logarithm, so Log does not use its lambda field.
    return boxCoxValues(values, transform->kind == TransformKind::Log ? 0.0 : transform->lambda);
}

std::optional<std::vector<float>> readModelSeries(int maxCount) {
    std::optional<std::vector<float>> values = readWorkingSeries(maxCount);
    if (values) values = modelValuesOf(std::move(*values), readTransform());
    return values;
}

double storedLambda(double lambda) {
    const std::string text = formatReal(lambda);
    // Stays the result if parsing fails; otherwise 0.12345678 comes back as 0.123457.
    double v = lambda;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace veltrana

/*
 * Builds the forecast table as text and handles the percentage levels that choose its columns.
 * parseLevels reads a comma-separated list of levels and levelsText writes one back.
 * forecastTableRows makes the heading and one row per forecast value, forecastTableText joins them
 * with a separator, and exportForecastCsv hands that text to the output writer.
 */
#include "session/ForecastExport.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace veltrana {

namespace {

// %.10g drops trailing zeros, so headings read lower80 and lower97.5.
std::string levelName(double level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", level);
    return buf;
}

} // namespace

std::optional<std::vector<double>> parseLevels(const std::string& text) {
    std::vector<double> levels;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A part made of spaces alone becomes empty: this erase removes it all, and in the next
        // one npos + 1 wraps to 0.
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        char* end = nullptr;
        const double v = part.empty() ? 0.0 : std::strtod(part.c_str(), &end);
        // One bad part rejects the whole text, so "80,,95" and an empty text give no levels. The
        // empty test comes first because end is still null then, and the negated range test also
        // turns away NaN.
        if (part.empty() || *end != '\0' || !(v > 0 && v < 100)) return std::nullopt;
        levels.push_back(v);
        if (comma == std::string::npos) return levels;
        start = comma + 1;
    }
}

std::string levelsText(const std::vector<double>& levels) {
    std::string text;
    for (double level : levels)
        text += (text.empty() ? "" : ",") + levelName(level);
    return text;
}

std::vector<double> withDefaultLevels(const std::vector<double>& asked) {
    std::vector<double> levels{80, 95};
    // Compares with the list as it grows, so repeats in asked are dropped too: {95, 99, 99} gives
    // {80, 95, 99}.
    for (double level : asked)
        if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    return levels;
}

std::vector<std::vector<std::string>> forecastTableRows(const ForecastTable& table) {
    std::vector<std::vector<std::string>> rows;
    if (table.levels.empty()) {
        rows.push_back({"position", "value", "lower80", "upper80", "lower95", "upper95"});
    } else {
        rows.push_back({"position", "value"});
        for (double level : table.levels) {
            rows.front().push_back("lower" + levelName(level));
            rows.front().push_back("upper" + levelName(level));
        }
    }
    if (table.dates) rows.front().insert(rows.front().begin(), "date");
    const ForecastBounds* b = table.bounds ? &*table.bounds : nullptr;
    std::vector<ForecastBand> bands;
    // One band per level in the same order, so bands[k] belongs to levels[k]; without bounds the
    // vector stays empty and the cells are left blank.
    if (b)
        for (double level : table.levels)
            bands.push_back(boundsAtLevel(table.values, *b, level));
    for (std::size_t l = 0; l < table.values.size(); ++l) {
        // Positions count from 1 and axis dates from 0: with an origin of 100 the first row is
        // position 101 and date index 100. The wide type keeps the sum from overflowing int.
        const long long position = static_cast<long long>(table.origin) + 1 + static_cast<long long>(l);
        std::vector<std::string> row{formatInt(position), formatListNumber(table.values[l], '.')};
        if (table.dates) row.insert(row.begin(), formatAxisDate(*table.dates, position - 1));
        if (!table.levels.empty()) {
            for (std::size_t k = 0; k < table.levels.size(); ++k)
                for (const std::vector<double>* bound : {k < bands.size() ? &bands[k].lower : nullptr,
                                                         k < bands.size() ? &bands[k].upper : nullptr})
                    row.push_back(bound && l < bound->size() ? formatListNumber((*bound)[l], '.') : std::string());
            rows.push_back(std::move(row));
            continue;
        }
        // A missing or short bound still adds an empty cell, which keeps the columns under their
        // headings.
        for (const std::vector<double>* bound : {b ? &b->lower80 : nullptr, b ? &b->upper80 : nullptr,
                                                 b ? &b->lower95 : nullptr, b ? &b->upper95 : nullptr})
            row.push_back(bound && l < bound->size() ? formatListNumber((*bound)[l], '.') : std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string forecastTableText(const ForecastTable& table, char separator) {
    std::string text;
    for (const std::vector<std::string>& row : forecastTableRows(table)) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += separator;
            text += row[i];
        }
        text += "\r\n";
    }
    return text;
}

OutputResult exportForecastCsv(const std::string& path, const ForecastTable& table, std::ostream& standardOutput) {
    return writeUserOutput(path, forecastTableText(table, ','), standardOutput);
}

} // namespace veltrana

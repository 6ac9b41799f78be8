#include "session/ForecastExport.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "numerics/BoxCox.h"
#include "numerics/PointForecast.h"

#include <cstdio>

namespace veltrana {

namespace {

std::string levelName(double level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", level);
    return buf;
}

} // namespace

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
    for (std::size_t l = 0; l < table.values.size(); ++l) {
        const long long position = static_cast<long long>(table.origin) + 1 + static_cast<long long>(l);
        std::vector<std::string> row{formatInt(position), formatListNumber(table.values[l], '.')};
        if (table.dates) row.insert(row.begin(), formatAxisDate(*table.dates, position - 1));
        const ForecastBounds* b = table.bounds ? &*table.bounds : nullptr;
        for (double level : table.levels) {
            const bool known = b && l < b->standardError.size();
            const double z = normalBoundFactor(level);
            for (const double sign : {-1.0, 1.0}) {
                if (!known) {
                    row.push_back(std::string());
                    continue;
                }
                const double bound =
                    b->lambda && l < b->centre.size()
                        ? inverseBoxCox(b->centre[l] + sign * z * b->standardError[l], *b->lambda)
                        : table.values[l] + sign * z * b->standardError[l];
                row.push_back(formatListNumber(bound, '.'));
            }
        }
        if (!table.levels.empty()) {
            rows.push_back(std::move(row));
            continue;
        }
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

#pragma once
// The forecast as a table: the CSV file of "Export forecast...", the runner's --export
// and --intervals, and the tab-separated rows the forecast list copies.
#include "numerics/Intervals.h"
#include "workfiles/TableReader.h"
#include "workfiles/UserOutput.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace veltrana {

struct ForecastTable {
    int origin = 0;             // step l is position origin + l
    std::vector<double> values; // the list values
    std::optional<ForecastBounds> bounds;
    std::optional<DateAxis> dates = std::nullopt; // the series' dates: a "date" column first, carried on
    // Levels in percent (0 < level < 100) in place of 80 and 95: for each a pair
    // "lowerL,upperL" (boundsAtLevel: the method's own band, else value -+ z standard errors).
    std::vector<double> levels = {};
};

// "50,80,95,99" (spaces around a level allowed): each level in percent, above 0 and below
// 100; nothing when any is not.
std::optional<std::vector<double>> parseLevels(const std::string& text);
// The levels as parseLevels reads them: "80,95".
std::string levelsText(const std::vector<double>& levels);
// 80 and 95 first, then the other levels asked for, each once: what a method is asked
// for, so that its 80% and 95% bounds are those of the default.
std::vector<double> withDefaultLevels(const std::vector<double>& asked);

// The header "position,value,lower80,upper80,lower95,upper95" as cells (with dates,
// "date" before "position"), then one row
// per step: the position in plain decimal, numbers with the list's 15 significant
// digits and '.' whatever the locale; bound cells are empty when there are no bounds.
// With levels, their pairs take the place of the four bound columns.
std::vector<std::vector<std::string>> forecastTableRows(const ForecastTable& table);

// The rows joined by `separator`, every line ending with CR LF.
std::string forecastTableText(const ForecastTable& table, char separator);

// Writes the comma-separated table to path by the rule of every user output
// (state/UserOutput.h: "-" is standardOutput, a file is replaced atomically, the
// program's own files are refused). On a refusal an old file there stays as it was.
OutputResult exportForecastCsv(const std::string& path, const ForecastTable& table, std::ostream& standardOutput);

} // namespace veltrana

/*
 * Splits delimited text into cells and gathers them into named series of floats, either from
 * id/value rows or from one column per series. The header is read first, because it decides the
 * separator and which of the two layouts the remaining lines follow. Both layouts end in addValue,
 * which parses a cell and stores either its value or the series' first fault. A cell fault stays
 * with its series while reading goes on, whereas a table fault ends with an empty series list.
 */
#include "session/SeriesTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <unordered_map>

namespace veltrana::batch {
namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative char values, which bytes above 127 can be.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // getline leaves the CR of a CR LF ending in place, and it would otherwise become part of the
    // last cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The value of a cell, or the fault that keeps its series from being fitted.
std::optional<SeriesCellFault> parseValue(const std::string& cell, long long row, float& value) {
    const std::string t = trimmed(cell);
    const std::string l = lower(t);
    if (t.empty() || l == "na" || l == "nan") return SeriesCellFault{CellFault::Missing, row, t};
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // std::from_chars accepts a minus sign but no plus, so "+5" is parsed from the 5. A lone "+"
    // leaves nothing to parse and is reported as NotNumber.
    if (*first == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) return SeriesCellFault{CellFault::OutOfRange, row, t};
    // The end check refuses "12abc", where parsing stops after 12. The finite check refuses "inf",
    // which from_chars takes as a number.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return SeriesCellFault{CellFault::NotNumber, row, t};
    // Read as the data file's token reader reads a float: correctly rounded from the text.
    float f = 0;
    // Parsing the text again, instead of narrowing v, avoids rounding twice. It also catches
    // numbers that fit only a double: 1e39 passes above and is OutOfRange here.
    const auto [fptr, fec] = std::from_chars(first, last, f);
    if (fec == std::errc::result_out_of_range || !std::isfinite(f))
        return SeriesCellFault{CellFault::OutOfRange, row, t};
    if (fec != std::errc() || fptr != last) return SeriesCellFault{CellFault::NotNumber, row, t};
    value = f;
    return std::nullopt;
}

// After the first fault only the cell count still grows: the cells 1, x, 3 leave values {1}, the
// fault at x and cells 3.
void addValue(TableSeries& s, const std::string& cell, long long row) {
    ++s.cells;
    if (s.fault) return;
    float v = 0;
    if (auto fault = parseValue(cell, row, v))
        s.fault = *fault;
    else
        s.values.push_back(v);
}

} // namespace

std::vector<std::string> splitTableLine(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and the extra step of i skips
            // its second half. The line a,"b,""c""" gives the cells a and b,"c".
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            cells.push_back(std::move(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no separator after it, so n separators outside quotes give n + 1 cells and
    // an empty line gives one empty cell.
    cells.push_back(std::move(cell));
    return cells;
}

std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

SeriesTable readSeriesTable(std::istream& in) {
    SeriesTable table;
    std::string line;
    if (!readLine(in, line)) {
        table.fault = TableFault::Empty;
        return table;
    }
    const char sep = line.find(',') == std::string::npos && line.find('\t') != std::string::npos ? '\t' : ',';
    const std::vector<std::string> header = splitTableLine(line, sep);
    int idCol = -1, valueCol = -1, dateCol = -1;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name = lower(trimmed(header[c]));
        // The idCol < 0 test keeps the first of several columns with the same name; the value and
        // date columns follow the same rule.
        if (name == "id" && idCol < 0) idCol = static_cast<int>(c);
        if (name == "value" && valueCol < 0) valueCol = static_cast<int>(c);
        if (name == "date" && dateCol < 0) dateCol = static_cast<int>(c);
    }
    table.hasDates = dateCol >= 0;
    // Counts lines with the header as 1. Blank lines are skipped but still counted, so a reported
    // row matches the line in the input.
    long long row = 1;
    bool anyRow = false;

    if (idCol >= 0 && valueCol >= 0) {
        std::unordered_map<std::string, std::size_t> index;
        // The highest needed column plus one: id 0, value 2 and no date (-1) need 3 cells.
        const std::size_t need = static_cast<std::size_t>(std::max({idCol, valueCol, dateCol})) + 1;
        while (readLine(in, line)) {
            ++row;
            if (trimmed(line).empty()) continue;
            anyRow = true;
            const std::vector<std::string> cells = splitTableLine(line, sep);
            if (cells.size() < need) {
                table.fault = TableFault::RowTooShort;
                table.faultRow = row;
                table.series.clear();
                return table;
            }
            const std::string id = trimmed(cells[static_cast<std::size_t>(idCol)]);
            // The index maps an id to its position in table.series. A new id gets the current
            // size, which is where the push_back below puts it.
            auto [it, fresh] = index.try_emplace(id, table.series.size());
            if (fresh) table.series.push_back(TableSeries{id, {}, {}, std::nullopt, 0});
            // Taken only after the push_back, which may reallocate the vector and invalidate
            // earlier references.
            TableSeries& s = table.series[it->second];
            addValue(s, cells[static_cast<std::size_t>(valueCol)], row);
            // Must follow addValue: a date is kept only when its value was, so dates and values
            // stay equally long.
            if (dateCol >= 0 && !s.fault) s.dates.push_back(trimmed(cells[static_cast<std::size_t>(dateCol)]));
        }
    } else {
        std::vector<std::size_t> columns;
        std::unordered_map<std::string, int> seen;
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (static_cast<int>(c) == dateCol) continue;
            const std::string id = trimmed(header[c]);
            // Blank header cells count as names too, so two of them are a duplicate with an empty
            // fault word.
            if (++seen[id] > 1) {
                table.fault = TableFault::DuplicateId;
                table.faultWord = id;
                table.series.clear();
                return table;
            }
            columns.push_back(c);
            table.series.push_back(TableSeries{id, {}, {}, std::nullopt, 0});
        }
        if (columns.empty()) {
            table.fault = TableFault::NoSeries;
            return table;
        }
        std::vector<std::string> dates;
        // Trailing rows where a series has no cell left are its end, not missing values:
        // a wide table holds series of different lengths.
        std::vector<long long> lastFilled(columns.size(), 0);
        // Cells wait here with their row numbers, since only the end of the input shows which
        // blanks are trailing.
        std::vector<std::vector<std::pair<long long, std::string>>> cellsOf(columns.size());
        while (readLine(in, line)) {
            ++row;
            if (trimmed(line).empty()) continue;
            anyRow = true;
            const std::vector<std::string> cells = splitTableLine(line, sep);
            // Each row adds an entry, empty if the date cell is absent, so dates[i] belongs to
            // cellsOf[k][i].
            dates.push_back(dateCol >= 0 && static_cast<std::size_t>(dateCol) < cells.size()
                                ? trimmed(cells[static_cast<std::size_t>(dateCol)])
                                : std::string());
            for (std::size_t k = 0; k < columns.size(); ++k) {
                std::string cell = columns[k] < cells.size() ? cells[columns[k]] : std::string();
                // Holds the count of cells up to the last filled one: 5, blank, 7, blank gives 3.
                // The inner blank then becomes a Missing fault and the last one is dropped. "NA"
                // counts as filled.
                if (!trimmed(cell).empty()) lastFilled[k] = static_cast<long long>(cellsOf[k].size()) + 1;
                cellsOf[k].emplace_back(row, std::move(cell));
            }
        }
        for (std::size_t k = 0; k < columns.size(); ++k) {
            TableSeries& s = table.series[k];
            for (long long i = 0; i < lastFilled[k]; ++i) {
                const auto& [r, cell] = cellsOf[k][static_cast<std::size_t>(i)];
                addValue(s, cell, r);
                if (dateCol >= 0 && !s.fault) s.dates.push_back(dates[static_cast<std::size_t>(i)]);
            }
        }
    }
    if (!anyRow) {
        table.fault = TableFault::NoRows;
        table.series.clear();
    }
    return table;
}

} // namespace veltrana::batch

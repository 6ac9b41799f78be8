#pragma once
// A table of many series, as the batch command reads it. Reads a stream, writes nothing.
//
// - Long: a header naming the columns "id" and "value" (any case, any order, other
//   columns ignored) and optionally "date"; one row per value, a series' rows in time
//   order. Rows of one id need not be adjacent; series keep the order of their first row.
// - Wide: any other header; a column named "date" holds the dates, every other column is
//   one series named by its header cell, one row per time.
// Cells are separated by commas (by tabs when the header holds a tab and no comma) and
// may be quoted with '"' ("" inside for a quote); lines end at LF or CR LF. A value is a
// decimal number read as a float. An empty cell, "NA" or "NaN" is a missing value. A
// fault in a cell is kept with its series (the first such cell), so that series alone is
// refused, naming the row; a fault of the whole table (no header, no rows, a duplicate
// series name) refuses the table.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace veltrana::batch {

enum class CellFault {
    Missing,   // empty, NA or NaN
    NotNumber, // token: the cell
    OutOfRange // token: a number beyond the float range
};

struct SeriesCellFault {
    CellFault kind = CellFault::Missing;
    long long row = 0; // the table's line, 1 = the header
    std::string token;
};

struct TableSeries {
    std::string id;
    std::vector<float> values;
    std::vector<std::string> dates; // one per value when the table has dates, else empty
    std::optional<SeriesCellFault> fault;
    int cells = 0; // rows of the series, its faulty ones included
};

enum class TableFault {
    None,
    Empty,       // no header line
    NoRows,      // a header and nothing else
    NoSeries,    // a wide header with no series column
    DuplicateId, // word: the series name given to two wide columns
    RowTooShort  // row: a long-table row without its id or value cell
};

struct SeriesTable {
    TableFault fault = TableFault::None;
    long long faultRow = 0;
    std::string faultWord;
    bool hasDates = false;
    std::vector<TableSeries> series;
};

SeriesTable readSeriesTable(std::istream& in);

// The cells of one line (without its line end).
std::vector<std::string> splitTableLine(const std::string& line, char separator);

// A cell as a CSV writer puts it: quoted when it holds a comma, a quote, CR or LF.
std::string csvCell(const std::string& text);

} // namespace veltrana::batch

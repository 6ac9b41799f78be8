#pragma once
// Reading series from data files: the plain file of numbers and tables with a header,
// delimiters, quoted fields, decimal commas, dates and missing values. No Qt, no texts:
// a refusal is a value (file, line, token, fault) that session/TableTexts words.
// The file is read as a stream in chunks; what is held is bounded by the values kept,
// never by the size of the file.
#include "numerics/PlanLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The calendar unit of a date column's values.
enum class DateKind : std::uint8_t { Year, Quarter, Month, Day };

// How a regular date column is numbered and written: years, quarters, months (also months
// written as their first or last day), days.
enum class DateForm : std::uint8_t { Year, Quarter, Month, MonthFirstDay, MonthLastDay, Day };

// A regular date axis: the date of value k (from 0) is first + k * step, in units of the
// form (years, quarters, months or days since 1970-01-01).
struct DateAxis {
    DateForm form = DateForm::Day;
    std::int64_t first = 0;
    std::int64_t step = 1;
};

// ISO text of a date on the axis: 2024, 2024-Q1, 2024-03, 2024-03-01. An index past the
// series continues its dates.
std::string formatAxisDate(const DateAxis& axis, std::int64_t index);
// The seasonal period regular dates suggest: yearly 1, quarterly 4, monthly 12, weekly 52,
// daily 7; 0 for any other spacing.
int axisPeriod(const DateAxis& axis);

enum class DateOrder : std::uint8_t { Unknown, DayFirst, MonthFirst }; // for 3/1/2024
enum class DecimalMark : std::uint8_t { Auto, Point, Comma };
enum class MissingFill : std::uint8_t { Refuse, Linear };

// A column by name (the header's text) or by number (1 = the first); neither: automatic.
struct ColumnChoice {
    std::string name;
    int number = 0;
    bool chosen() const { return number > 0 || !name.empty(); }
};

struct TableOptions {
    ColumnChoice column;
    // Auto: a comma is a decimal mark unless it delimits; Comma: it never delimits; Point:
    // it is never a decimal mark.
    DecimalMark decimal = DecimalMark::Auto;
    DateOrder dateOrder = DateOrder::Unknown; // Unknown: ambiguous slash dates are refused
    MissingFill fill = MissingFill::Refuse;   // missing values inside the series
    int maxValues = kMaxSeriesLength;         // more is refused ...
    int lastValues = 0;                       // ... unless this many of the newest are asked for
};

enum class TableFault : std::uint8_t {
    Unreadable,     // the file cannot be opened or read (error)
    Utf16,          // a UTF-16 file
    NotANumber,     // a value cell that is not wholly a number
    OutOfRange,     // a number beyond single precision
    MissingInside,  // missing values between values (detail: their lines)
    TooManyValues,  // more than maxValues values (detail: maxValues)
    NoValues,       // no value at all
    SeveralColumns, // more than one column of numbers and none chosen (detail: their names)
    NoSuchColumn,   // the chosen column is not in the table (detail: the columns there are)
    ShortRow,       // a row without the needed column (detail: the fields it has; expected)
    UnclosedQuote,  // a quoted field not closed on its line
    BadDate,        // a date cell that is not a date of the column's form
    AmbiguousDates, // 3/1/2024 style dates that fit both orders
    IrregularDates, // a date that does not follow on at the column's step
    DuplicateDate,  // a date equal to the one before
    DatesBackwards, // a date before the one before
    LongLine        // a line longer than the reader holds (detail: that length in bytes)
};

struct TableRefusal {
    TableFault fault = TableFault::NotANumber;
    std::string file;   // as given; "-" is the standard input
    std::string series; // multi-series reads: the series' name
    long line = 0;      // the file's line (from 1); 0 for the whole file
    std::string token;  // the offending text
    std::string detail; // see TableFault
    int error = 0;      // Unreadable: errno
    int expected = 0;   // ShortRow: the fields the row needs
};

struct TableNotes {
    long trimmedLeading = 0;      // missing values before the first value, dropped
    long trimmedTrailing = 0;     // missing values after the last value, dropped
    std::vector<int> filled;      // positions (from 1) filled by linear interpolation
    std::string filledLines;      // their lines, "151, 160-162"
    long droppedOldest = 0;       // values before the last `lastValues`, dropped
};

struct TableSeries {
    std::string name; // the value column's header (multi reads: the series' id or column)
    std::vector<float> values;
    std::optional<DateAxis> dates; // none: the values have positions only
    std::vector<long> lines;       // the line of each value
    TableNotes notes;
    std::optional<TableRefusal> refusal; // multi reads: this series was refused
    int period() const { return dates ? axisPeriod(*dates) : 0; }
};

// What the reader made of the file's shape.
struct TableLayout {
    char delimiter = 0;   // ',', ';', '\t'; 0: white space
    bool header = false;  // the first line names the columns
    bool flat = false;    // white space with ragged lines: every number in order, as a list
    bool decimalComma = false; // a comma may stand for the point
    std::vector<std::string> columns; // header names, or "1", "2", ... without a header
    int valueColumn = -1; // from 0; -1 for a flat list
    int dateColumn = -1;  // -1: none
    DateOrder dateOrder = DateOrder::Unknown;
};

struct TableRead {
    std::optional<TableRefusal> refusal; // set: nothing else counts
    TableSeries series;
    TableLayout layout;
};

// One series. A file of numbers separated by white space (one a line, or a line of
// several) reads as it always has; a table gives its one column of numbers (or the chosen
// one) with the dates of its date column.
TableRead readTable(const std::string& path, const TableOptions& options);

// The first `rows` lines split into fields, for an import dialog.
struct TablePreview {
    std::optional<TableRefusal> refusal;
    TableLayout layout;                         // automatic choices
    std::vector<std::vector<std::string>> rows; // after the header
};
TablePreview previewTable(const std::string& path, const TableOptions& options, int rows);

// Several series from one file. A refusal of the whole file (unreadable, a column
// missing) is `refusal`; a refusal of one series is that series' own, naming it.
struct MultiRead {
    std::optional<TableRefusal> refusal;
    std::vector<TableSeries> series; // in the order of first appearance
    TableLayout layout;
};
// Long table: one row per value, the series named by `id`, dates (optional) in `date`,
// values in `value`; columns by header name (compared without case).
struct LongTableColumns {
    std::string id = "id";
    std::string date = "date"; // absent from the header: positions
    std::string value = "value";
};
MultiRead readLongTable(const std::string& path, const LongTableColumns& columns, const TableOptions& options);
// Wide table: one column per series (named by the header, else by number), the date or
// index column (when there is one) shared. options.column is ignored.
MultiRead readWideTable(const std::string& path, const TableOptions& options);

} // namespace veltrana

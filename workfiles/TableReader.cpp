/*
 * Reads text tables into numeric series, working out from the first lines how fields are divided
 * and which columns hold dates and values. Lines come in a single forward pass: the first ones are
 * held, the layout is settled from them, and they are replayed before the rest of the stream. Each
 * row then goes to a date follower, where there is a date column, and to a builder per series,
 * which trims, caps and fills. Trouble is returned as a refusal value, and a builder keeps its
 * first one. The single-series read also has a quick path that must give the same cells as the
 * full split.
 */
#include "workfiles/TableReader.h"

#include "common/TokenReader.h"

#include <date/date.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <string_view>

namespace veltrana {

namespace {

// ---------------------------------------------------------------- dates

struct CivilDate {
    DateKind kind = DateKind::Day;
    // Parts a form lacks stay at 1, and a quarter is held as its first month, so Q3 has m = 7.
    int y = 0, m = 1, d = 1;
    bool slash = false; // a/b/yyyy: a and b in m and d until the order is known
};

// Days since 1970-01-01, so 1970-01-02 is 1 and neighbouring days differ by one across month and
// year ends. The parts must already form a real date; parseDate and settle check that before a
// serial is taken.
std::int64_t daySerial(int y, int m, int d) {
    return date::sys_days(date::year{y} / date::month{static_cast<unsigned>(m)} / date::day{static_cast<unsigned>(d)})
        .time_since_epoch()
        .count();
}

bool validDay(int y, int m, int d) {
    // The month and day are bounded below before the casts to unsigned, and ok() then knows the
    // month's length: 2024-02-29 passes, 2023-02-29 does not.
    return m >= 1 && m <= 12 && d >= 1 &&
           date::year_month_day{date::year{y} / date::month{static_cast<unsigned>(m)} /
                                date::day{static_cast<unsigned>(d)}}
               .ok();
}

// Compares with the real last day of that month, so 2023-02-28 is a month end and 2024-02-28 is
// not.
bool monthEnd(int y, int m, int d) {
    return static_cast<unsigned>((date::year{y} / date::month{static_cast<unsigned>(m)} / date::last).day()) ==
           static_cast<unsigned>(d);
}

// Digits [from, from + n) of s as a number, or -1.
int digitsAt(std::string_view s, std::size_t from, std::size_t n) {
    // Callers may ask beyond the end: the -1 they get fails their own lower bounds (a year from
    // 1000, a month or day from 1), so they need no length test first.
    if (from + n > s.size()) return -1;
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        // No overflow here, as the callers ask for four digits at the most.
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// A time of day that is midnight: "T00:00", " 00:00:00", ...
bool midnight(std::string_view rest) {
    // Nothing after the date means no time was given, which counts as midnight.
    if (rest.empty()) return true;
    if (rest[0] != 'T' && rest[0] != ' ') return false;
    rest.remove_prefix(1);
    // The shortest time taken is "0:00", four characters after the T or the space.
    if (rest.size() < 4) return false;
    // Zeros, colons and points pass. The first other character decides the answer: the Z of
    // "00:00Z" gives true, the 1 of "01:00" gives false, and so does the plus sign of an offset.
    for (char c : rest)
        if (c != '0' && c != ':' && c != '.') return rest.back() == 'Z' && c == 'Z';
    return true;
}

// Tries the forms from the shortest on and writes `out` only when it returns true. A slash date
// comes back unsettled, with a and b as written, and must go through settle before its month and
// day are used.
bool parseDate(std::string_view s, CivilDate& out) {
    const std::size_t n = s.size();
    if (n == 4) {
        const int y = digitsAt(s, 0, 4);
        // A text that is not four digits gives -1 and fails here as well, so a four-character cell
        // such as "12.5" is never a date.
        if (y < 1000) return false;
        out = {DateKind::Year, y, 1, 1};
        return true;
    }
    const int y = digitsAt(s, 0, 4);
    // A four-digit year at the front rules out the d.m.yyyy and a/b/yyyy forms, whose separator
    // stands within the first three characters and makes digitsAt give -1.
    if (y >= 1000) {
        // At most one dash or space may stand before the Q: "2023Q3", "2023-Q3" and "2023 q3" are
        // the same quarter. The first month is (3 - 1) * 3 + 1 = 7.
        std::size_t q = 4;
        if (q < n && (s[q] == '-' || s[q] == ' ')) ++q;
        if (q + 2 == n && (s[q] == 'Q' || s[q] == 'q') && s[q + 1] >= '1' && s[q + 1] <= '4') {
            out = {DateKind::Quarter, y, (s[q + 1] - '1') * 3 + 1, 1};
            return true;
        }
        // Only the dash makes a year and month; "2023/07" falls through to the refusal below.
        if (n == 7 && s[4] == '-') {
            const int m = digitsAt(s, 5, 2);
            if (m < 1 || m > 12) return false;
            out = {DateKind::Month, y, m, 1};
            return true;
        }
        // Both separators must be the same. With the year in front the slash form has just one
        // order, so it is checked here and not marked as `slash`.
        if (n >= 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4] && midnight(s.substr(10))) {
            const int m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
            if (!validDay(y, m, d)) return false;
            out = {DateKind::Day, y, m, d};
            return true;
        }
        return false;
    }
    // d.m.yyyy and a/b/yyyy (one or two digits each).
    const std::size_t s1 = s.find_first_of("./");
    // The first part has one or two digits, so its separator is at index 1 or 2.
    if (s1 == std::string_view::npos || s1 == 0 || s1 > 2) return false;
    const char sep = s[s1];
    const std::size_t s2 = s.find(sep, s1 + 1);
    // For "3.11.2020" s1 is 1, s2 is 4 and n is 9: s2 - s1 = 3 leaves two digits between the
    // separators, and s2 + 5 = 9 leaves room for the year. A plain decimal like "1.5" has no
    // second separator and ends here.
    if (s2 == std::string_view::npos || s2 - s1 < 2 || s2 - s1 > 3 || s2 + 5 > n) return false;
    if (!midnight(s.substr(s2 + 5))) return false;
    const int a = digitsAt(s, 0, s1), b = digitsAt(s, s1 + 1, s2 - s1 - 1), yy = digitsAt(s, s2 + 1, 4);
    if (a < 1 || b < 1 || yy < 1000) return false;
    // Points mean day first, so the date can be checked at once.
    if (sep == '.') {
        if (!validDay(yy, b, a)) return false;
        out = {DateKind::Day, yy, b, a};
        return true;
    }
    // Checks only that one of the two orders could fit: "31/12/2020" passes and "13/14/2020" does
    // not. The full check waits for settle, because the order may depend on other rows.
    if (a > 31 || b > 31 || (a > 12 && b > 12)) return false;
    out = {DateKind::Day, yy, a, b, true};
    return true;
}

// Settles a slash date's order; false when it is no date in that order.
bool settle(CivilDate& c, DateOrder order) {
    if (!c.slash) return true;
    const int a = c.m, b = c.d;
    // The parts are taken from the copies, as the first assignment overwrites c.m. 31/12/2020
    // arrives with m = 31 and d = 12 and leaves with m = 12 and d = 31; under any other order it
    // stays as it is and fails validDay.
    if (order == DateOrder::DayFirst) c.m = b, c.d = a;
    c.slash = false;
    return validDay(c.y, c.m, c.d);
}

// Division rounded down, for a positive divisor. Plain division gives -1 / 12 = 0, which would put
// the month before year 0 into year 0; here it gives -1, and the remainder taken from it stays
// between 0 and b - 1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Follows a column's dates: the form is settled by the first two, every later one must
// be the step on.
class DateTrack {
  public:
    // Takes one settled date per row and returns the fault, or nothing when the date fits. Every
    // accepted call moves the track on, so a row must be pushed once only, or the second push is a
    // duplicate date.
    std::optional<TableFault> push(const CivilDate& c) {
        if (m_count == 0) {
            m_firstCivil = c;
            // A daily date starts as DateForm::Day; whether it stands for a month can be told only
            // from the second date.
            m_axis.form = formOf(c.kind);
            m_axis.first = serial(c, m_axis.form);
            m_last = m_axis.first;
            ++m_count;
            return std::nullopt;
        }
        if (c.kind != m_firstCivil.kind) return TableFault::BadDate;
        // Two firsts or two ends of different months turn daily dates into a monthly axis.
        // 2024-01-01 and 2024-02-01 then have serials 24288 and 24289, one step apart, where a
        // count of days would give 31 and then 29 and be refused as irregular.
        if (m_count == 1 && c.kind == DateKind::Day) {
            const CivilDate& f = m_firstCivil;
            // Dates within one month keep the daily form, whatever their days are.
            const bool months = f.y * 12 + f.m != c.y * 12 + c.m;
            if (months && f.d == 1 && c.d == 1)
                m_axis.form = DateForm::MonthFirstDay;
            else if (months && monthEnd(f.y, f.m, f.d) && monthEnd(c.y, c.m, c.d))
                m_axis.form = DateForm::MonthLastDay;
            // The first date is counted again in the settled form. Without this the first
            // difference would take a serial in days from one in months.
            m_axis.first = m_last = serial(f, m_axis.form);
        }
        // Once the axis is monthly the serial ignores the day, so a stray 2024-03-02 would pass as
        // March unless it is stopped here.
        if (m_axis.form == DateForm::MonthFirstDay && c.d != 1) return TableFault::IrregularDates;
        if (m_axis.form == DateForm::MonthLastDay && !monthEnd(c.y, c.m, c.d)) return TableFault::IrregularDates;
        const std::int64_t s = serial(c, m_axis.form);
        // Checked before the step is learned, so the step is above zero whenever a second date has
        // been accepted.
        if (s == m_last) return TableFault::DuplicateDate;
        if (s < m_last) return TableFault::DatesBackwards;
        // The second date sets the step (7 for weekly days, 3 for every third month) and the later
        // ones must repeat it. A left-out row therefore shows as an irregular date.
        if (m_count == 1)
            m_axis.step = s - m_last;
        else if (s - m_last != m_axis.step)
            return TableFault::IrregularDates;
        m_last = s;
        ++m_count;
        return std::nullopt;
    }
    bool any() const { return m_count > 0; }
    // The axis whose index 0 is the date of row `row` (from 0).
    DateAxis axisFrom(long row) const {
        // Leading rows may have been trimmed or dropped, so the axis is moved to the first row
        // kept: years from 2000 by 1 with row 3 start at 2003. `row` must count the same rows as
        // push did.
        DateAxis a = m_axis;
        a.first += a.step * row;
        return a;
    }

  private:
    // The two month-day forms do not come from a kind; push alone chooses them.
    static DateForm formOf(DateKind k) {
        switch (k) {
        case DateKind::Year: return DateForm::Year;
        case DateKind::Quarter: return DateForm::Quarter;
        case DateKind::Month: return DateForm::Month;
        case DateKind::Day: break;
        }
        return DateForm::Day;
    }
    // Puts a date on a line where a regular series moves by a constant. 2023-Q3 has m = 7 and
    // becomes 2023 * 4 + 2 = 8094. formatAxisDate undoes these sums, so the two must change
    // together.
    static std::int64_t serial(const CivilDate& c, DateForm form) {
        switch (form) {
        case DateForm::Year: return c.y;
        case DateForm::Quarter: return std::int64_t{c.y} * 4 + (c.m - 1) / 3;
        case DateForm::Month:
        case DateForm::MonthFirstDay:
        case DateForm::MonthLastDay: return std::int64_t{c.y} * 12 + c.m - 1;
        case DateForm::Day: break;
        }
        return daySerial(c.y, c.m, c.d);
    }
    CivilDate m_firstCivil;
    DateAxis m_axis;
    // Serial of the last accepted date, on the same scale as m_axis.form.
    std::int64_t m_last = 0;
    long m_count = 0;
};

// ---------------------------------------------------------------- cells

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    // Folds only A to Z and compares other bytes as they are, so the result does not depend on the
    // locale. Words in other alphabets need each spelling listed, as dateWord does.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Once a row for each line of a long file: by length, without a loop.
[[gnu::always_inline]] inline bool missingCell(std::string_view s) {
    // Setting this bit turns N into n and A into a, and no other byte gives those two letters, so
    // the tests below match nothing else.
    const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    // Knows the empty cell, ".", "-", "NA", "NaN" and "N/A", the letters in either case. The cell
    // must be trimmed already. Callers ask this before parseNumber, which would call these texts
    // no number.
    switch (s.size()) {
    case 0: return true;
    case 1: return s[0] == '.' || s[0] == '-';
    case 2: return lower(s[0]) == 'n' && lower(s[1]) == 'a';
    case 3:
        return lower(s[0]) == 'n' &&
               ((lower(s[1]) == 'a' && lower(s[2]) == 'n') || (s[1] == '/' && lower(s[2]) == 'a'));
    default: return false;
    }
}

// The usual forms, [-+]digits[.digits][e[-+]digits], whose digits make an integer a float
// holds exactly and whose power of ten is exact too (10^-10 to 10^10): one multiplication
// or division rounds once, to the value from_chars gives. False: the full reading decides.
[[gnu::always_inline]] inline bool quickNumber(std::string_view s, float& out) {
    // Each entry is exact in a float: 10^10 is 2^10 * 9765625, and 9765625 is below 2^24. The
    // range test on `scale` below must stay within this table.
    static constexpr float kTens[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
    if (FLT_EVAL_METHOD != 0) return false; // float sums done wider would round twice
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    std::uint32_t digits = 0;
    int scale = 0;
    const char* const first = p;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p) {
        // The limit is 1677721. From at most 1677720 one more digit gives at most 16777209, still
        // below 2^24, so the integer stays exact. Leading zeros cost nothing; a longer number is
        // left to the full reading.
        if (digits >= (1U << 24) / 10) return false;
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    // A number with no digit before the point, such as ".5", is left to the full reading.
    if (p == first) return false;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        // Fraction digits join the same integer and lower the scale: "12.34" becomes 1234 with
        // scale -2, then 1234 / 100.
        for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, --scale) {
            if (digits >= (1U << 24) / 10) return false;
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        }
        if (p == fraction) return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        const char* const exponent = p;
        int e = 0;
        // Stops once e reaches 100, so a long exponent cannot overflow. Digits left over then fail
        // the p != end test, and an e of 100 or more fails the range test unless fraction digits
        // bring the scale back.
        for (; p < end && static_cast<unsigned>(*p - '0') < 10 && e < 100; ++p) e = e * 10 + (*p - '0');
        if (p == exponent) return false;
        scale += down ? -e : e;
    }
    // The written exponent and the fraction digits add up: "1.50e3" has digits 150 and scale -2 +
    // 3 = 1, giving 1500.
    if (p != end || scale < -10 || scale > 10) return false;
    float v = static_cast<float>(digits);
    if (scale > 0) v *= kTens[scale];
    else if (scale < 0) v /= kTens[-scale];
    // The sign goes on last, so "-0" keeps its negative zero.
    out = negative ? -v : v;
    return true;
}

// As formatted input reads a single-precision value, wholly; `comma`: a comma may stand for
// the point (not both in one number).
TokenKind parseNumber(std::string_view s, bool comma, float& out) {
    // The quick reading never accepts a comma, so it can go first whatever the decimal mark is.
    if (quickNumber(s, out)) return TokenKind::Number;
    char buf[64];
    const std::size_t c = s.find(',');
    if (c != std::string_view::npos) {
        // One comma and no point is the only form taken, so "1,234.5" and "1,234,567" are refused.
        // With `comma` set, "1,234" is read as 1.234 and not as a thousand.
        if (!comma || s.size() >= sizeof buf || s.find('.') != std::string_view::npos ||
            s.find(',', c + 1) != std::string_view::npos)
            return TokenKind::NotANumber;
        // from_chars knows only the point, so the text is copied and the comma replaced. From here
        // on `s` looks into `buf`.
        s.copy(buf, s.size());
        buf[c] = '.';
        s = std::string_view(buf, s.size());
    }
    // from_chars takes no leading plus, so it is removed. "+-5" and "++5" keep theirs and fail
    // later; without that test "+-5" would be read as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return TokenKind::NotANumber;
    // from_chars would accept words such as "inf" and "nan"; this filter keeps them out of the
    // data.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return TokenKind::NotANumber;
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole cell must be used up: "2020-01" passes the filter above but the reading stops
    // after 2020, so it is no number.
    if (end != s.data() + s.size()) return TokenKind::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same code. A negative exponent is
        // taken as too small, so "1e50" is refused and "1e-50" goes on to the stream below.
        if (s.find("e-") == std::string_view::npos && s.find("E-") == std::string_view::npos)
            return TokenKind::OutOfRange;
        // Too small a magnitude: what formatted input makes of it (a subnormal or zero).
        std::istringstream in{std::string(s)};
        // A global locale with a decimal comma would otherwise change how the stream reads the
        // point.
        in.imbue(std::locale::classic());
        in >> v;
    } else if (ec != std::errc()) {
        return TokenKind::NotANumber;
    }
    out = v;
    return TokenKind::Number;
}

// The result looks into the same text as the argument. Only spaces and tabs go; a cell of nothing
// else ends up empty, which counts as missing.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits a line into fields at the delimiter (0: runs of white space), with quoted fields
// ("" inside is one quote). False when a quote is not closed.
bool splitFields(std::string_view line, char delim, std::vector<std::string>& out) {
    // The strings already in `out` are filled again, so that their memory serves line after line.
    // `used` counts the fields of this line, and done() cuts off what an earlier, longer line
    // left.
    std::size_t used = 0;
    const auto next = [&]() -> std::string& {
        // A new element may move the vector's strings, so the reference from one call must not be
        // used after the next.
        if (used == out.size()) out.emplace_back();
        std::string& f = out[used++];
        f.clear();
        return f;
    };
    const auto done = [&](bool ok) {
        out.resize(used);
        return ok;
    };
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    // A quoted part from line[i] (the opening quote) into f; false when not closed.
    const auto quoted = [&](std::size_t& i, std::string& f) {
        // Leaves i just past the closing quote. "a""b" in quotes gives a"b. Lines are cut before
        // fields are, so a quoted field cannot go on over a line break: its first line counts as
        // not closed.
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    f += '"';
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            f += line[i++];
        }
        return false;
    };
    std::size_t i = 0;
    const std::size_t n = line.size();
    if (delim == 0) {
        while (true) {
            while (i < n && blank(line[i])) ++i;
            // Blanks at the start or the end make no empty field, and an empty line has no fields
            // at all.
            if (i >= n) return done(true);
            std::string& f = next();
            if (line[i] == '"' && !quoted(i, f)) return done(false);
            const std::size_t start = i;
            while (i < n && !blank(line[i])) ++i;
            // Text that touches a closing quote belongs to the same field.
            f.append(line.data() + start, i - start);
        }
    }
    while (true) {
        // The field is made before anything is read, so "a,,b" has three fields, "a," has two and
        // an empty line has one. The skip below stops at the delimiter: with tabs as delimiters it
        // would otherwise swallow the empty fields.
        std::string& f = next();
        while (i < n && (line[i] == ' ' || line[i] == '\t') && line[i] != delim) ++i;
        if (i < n && line[i] == '"') {
            if (!quoted(i, f)) return done(false);
            while (i < n && line[i] != delim) ++i; // white space after the closing quote
        } else {
            const std::size_t start = i;
            while (i < n && line[i] != delim) ++i;
            f.assign(trimmed(line.substr(start, i - start)));
        }
        if (i >= n) return done(true);
        ++i; // the delimiter
    }
}

// As splitFields, as views: into the line itself when it holds no quote, else into `storage`.
bool splitViews(std::string_view line, char delim, std::vector<std::string_view>& out, std::vector<std::string>& storage) {
    // The views last only as long as the line and `storage` stay unchanged. The field counts must
    // match splitFields, since the layout was settled with that one.
    out.clear();
    // A short line of one field (a long file of single values): one pass, no memchr call.
    if (line.size() <= 32) {
        bool one = true;
        for (const char c : line)
            if (c == '"' || c == delim || (delim == 0 && (c == ' ' || c == '\t' || c == '\v' || c == '\f'))) {
                one = false;
                break;
            }
        if (one) {
            // With a delimiter even an empty line is one field; with white space it is none. No
            // trimming is needed in the second case, as the scan above found no blank.
            if (delim != 0) out.push_back(trimmed(line));
            else if (!line.empty()) out.push_back(line);
            return true;
        }
    }
    if (line.find('"') != std::string_view::npos) {
        const bool ok = splitFields(line, delim, storage);
        // The views are taken after splitFields is done, as growing `storage` while it splits
        // could move the strings.
        for (const std::string& f : storage) out.emplace_back(f);
        return ok;
    }
    const std::size_t n = line.size();
    std::size_t i = 0;
    if (delim == 0) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
        while (true) {
            while (i < n && blank(line[i])) ++i;
            if (i >= n) return true;
            const std::size_t start = i;
            while (i < n && !blank(line[i])) ++i;
            out.push_back(line.substr(start, i - start));
        }
    }
    while (true) {
        const std::size_t start = i;
        while (i < n && line[i] != delim) ++i;
        // Runs once more after a final delimiter, which gives the empty last field that
        // splitFields gives too.
        out.push_back(trimmed(line.substr(start, i - start)));
        if (i >= n) return true;
        ++i;
    }
}

// ---------------------------------------------------------------- lines

// Longer lines are refused rather than held (a line of 999 values with dates is far shorter).
constexpr std::size_t kLongestLine = 1 << 20;

// The file's lines in chunks: a line ends at LF, CR LF or CR; a break at the very end adds
// no empty line; a UTF-8 byte-order mark is skipped.
class LineSource {
  public:
    // Opens the source and reads the first chunk, so the byte-order mark can be judged before a
    // line is handed out. Failure is only recorded; the caller must ask sourceFault.
    explicit LineSource(const std::string& path) {
        if (path == "-") {
            m_in = &std::cin;
        } else {
            std::error_code ec;
            // Opening a directory as a file can succeed and fail only at the first read, so it is
            // caught by name. The error_code overload keeps a bad path from throwing.
            if (std::filesystem::is_directory(path, ec)) {
                m_error = EISDIR;
                return;
            }
            // Cleared so that a value left by an earlier call is not reported as the reason for
            // this failure.
            errno = 0;
            // Binary mode leaves CR bytes in place on every platform, and next() deals with the
            // line ends itself.
            m_file.open(path, std::ios::in | std::ios::binary);
            if (!m_file.is_open()) {
                m_error = errno != 0 ? errno : ENOENT;
                return;
            }
            m_in = &m_file;
        }
        m_buf.resize(1 << 16);
        // An empty file ends here with no error; next() then finds no line.
        if (!refill()) return;
        // The UTF-8 mark is stepped over, as it would otherwise stick to the first cell. The two
        // UTF-16 marks only set a flag, which openSniff turns into a refusal.
        if (m_len >= 3 && static_cast<unsigned char>(m_buf[0]) == 0xEF &&
            static_cast<unsigned char>(m_buf[1]) == 0xBB && static_cast<unsigned char>(m_buf[2]) == 0xBF)
            m_pos = 3;
        else if (m_len >= 2 && ((static_cast<unsigned char>(m_buf[0]) == 0xFF &&
                                 static_cast<unsigned char>(m_buf[1]) == 0xFE) ||
                                (static_cast<unsigned char>(m_buf[0]) == 0xFE &&
                                 static_cast<unsigned char>(m_buf[1]) == 0xFF)))
            m_utf16 = true;
    }
    int error() const { return m_error; }
    bool tooLong() const { return m_tooLong; } // line lineNumber() + 1 is longer than kLongestLine
    bool utf16() const { return m_utf16; }
    // The number of the last line handed out, counted from 1; 0 before the first.
    long lineNumber() const { return m_line; }

    // The next line, valid until the next call.
    bool next(std::string_view& line) {
        // The pointer is null after a failed open or a line that was too long. The result is the
        // same false as at a normal end, so callers look at sourceFault to tell them apart.
        if (m_in == nullptr) return false;
        m_carry.clear();
        bool any = false;
        while (true) {
            // At the end of the data, what has been collected is a last line without a break and
            // is still handed out. After a final break nothing has been collected, so no empty
            // line follows.
            if (m_pos == m_len && !refill()) {
                if (!any) return false;
                ++m_line;
                line = m_carry;
                return true;
            }
            const char* start = m_buf.data() + m_pos;
            const char* end = m_buf.data() + m_len;
            const char* brk = start;
            while (brk < end && *brk != '\n' && *brk != '\r') ++brk;
            any = true;
            m_pos += static_cast<std::size_t>(brk - start);
            if (brk == end) {
                m_carry.append(start, brk); // the line goes on in the next chunk
                // Tested after each chunk is added, so the carry goes past the limit by less than
                // one chunk before the reading gives up.
                if (m_carry.size() > kLongestLine) {
                    // No table has such lines; holding it would cost the file's size.
                    m_tooLong = true;
                    m_in = nullptr;
                    return false;
                }
                continue;
            }
            const char c = *brk;
            ++m_pos;
            ++m_line;
            if (m_carry.empty()) {
                // A line wholly inside the chunk is given as a view of it, without a copy.
                line = std::string_view(start, static_cast<std::size_t>(brk - start));
            } else {
                m_carry.append(start, brk);
                line = m_carry;
            }
            // A CR LF pair split by the chunk border: the view is into the old chunk, so
            // keep it in the carry before the refill.
            if (c == '\r') {
                if (m_pos == m_len) {
                    if (m_carry.empty()) m_carry.assign(line);
                    line = m_carry;
                    // refill() puts m_pos back to 0, so this looks at the first byte of the new
                    // chunk and drops the LF that belongs to the CR.
                    if (refill() && m_buf[m_pos] == '\n') ++m_pos;
                } else if (m_buf[m_pos] == '\n') {
                    ++m_pos;
                }
            }
            return true;
        }
    }
    bool next(std::string& line) {
        std::string_view v;
        if (!next(v)) return false;
        line.assign(v);
        return true;
    }

    // Calls f(number, line) for every line left, as next() gives them, until f returns
    // false (then false). A long file of short lines spends its time here: the lines
    // wholly inside the chunk are found in one pass over it, without a call each.
    template <typename F> bool forEach(F&& f) {
        std::string_view line;
        while (true) {
            // Taken afresh in each outer round, since next() may have refilled the chunk in
            // between.
            const char* const base = m_buf.data();
            const char* p = base + m_pos;
            const char* const end = base + m_len;
            while (true) {
                const char* const start = p;
                while (p < end && *p != '\n' && *p != '\r') ++p;
                // A line on into the next chunk, or a CR that may be half of a CR LF pair.
                if (p == end || (*p == '\r' && p + 1 == end)) {
                    // Goes back to the start of the unfinished line, so that next() reads it as a
                    // whole and joins the chunks.
                    m_pos = static_cast<std::size_t>(start - base);
                    break;
                }
                const std::string_view text(start, static_cast<std::size_t>(p - start));
                // For a CR the byte p[1] is still inside the chunk, because the test above leaves
                // a CR in the last place to next().
                p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
                // Position and number are stored before f is called. When f stops the loop, the
                // source stands at the following line, which is how the rows go on where openSniff
                // left off.
                m_pos = static_cast<std::size_t>(p - base);
                ++m_line;
                if (!f(m_line, text)) return false;
            }
            // True here means only that no lines are left, and a read error or an overlong line
            // ends the loop in the same way.
            if (!next(line)) return true;
            if (!f(m_line, line)) return false;
        }
    }

  private:
    bool refill() {
        if (m_in == nullptr || m_end) return false;
        // Overwrites the chunk, so every view into the old one is dead after this call.
        m_in->read(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
        m_len = static_cast<std::size_t>(m_in->gcount());
        m_pos = 0;
        if (m_in->bad()) m_error = errno != 0 ? errno : EIO;
        // Only an empty read marks the end; a short chunk is used up first and the next call
        // settles it. After a read error the bytes that did arrive are still handed out.
        if (m_len == 0) m_end = true;
        return m_len > 0;
    }
    std::ifstream m_file;
    // Points at std::cin or at m_file in this same object and owns nothing. Null means no further
    // reading.
    std::istream* m_in = nullptr;
    std::vector<char> m_buf;
    std::string m_carry;
    // The unread bytes are [m_pos, m_len) of m_buf.
    std::size_t m_pos = 0, m_len = 0;
    long m_line = 0;
    bool m_end = false, m_utf16 = false, m_tooLong = false;
    int m_error = 0;
};

// Why the source stopped early, if it did.
std::optional<TableRefusal> sourceFault(const LineSource& src, const std::string& file) {
    // The overlong line was never counted, so it is the one after lineNumber(). Ask once the
    // reading has stopped, since the loops themselves do not report a fault.
    if (src.tooLong())
        return TableRefusal{TableFault::LongLine, file, {}, src.lineNumber() + 1, {}, std::to_string(kLongestLine)};
    if (src.error() != 0) return TableRefusal{TableFault::Unreadable, file, {}, 0, {}, {}, src.error()};
    return std::nullopt;
}

struct Line {
    long number;
    // A copy of the text, because the chunk it came from is overwritten while the held lines are
    // still needed.
    std::string text;
    long blanksBefore = 0; // blank lines just before it that were not kept
};

// An empty text is blank as well.
bool blankLine(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; });
}

// A queue of rows in one block that wraps around: the newest rows of a long file cost no
// allocation per row.
template <typename T> class Ring {
  public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The queue must not be empty, nor for pop_front().
    T& front() { return m_data[m_head]; }
    T& back() { return (*this)[m_size - 1]; }
    // The capacity is a power of two, so wrapping is a mask, not a division.
    T& operator[](std::size_t i) { return m_data[(m_head + i) & m_mask]; }
    const T& operator[](std::size_t i) const { return m_data[(m_head + i) & m_mask]; }
    // The value must not be an element of this queue, because grow() replaces the block before the
    // value is copied in.
    [[gnu::always_inline]] void push_back(const T& v) {
        if (m_size == m_capacity) grow();
        m_data[(m_head + m_size) & m_mask] = v;
        ++m_size;
    }
    [[gnu::always_inline]] void pop_front() {
        m_head = (m_head + 1) & m_mask;
        --m_size;
    }
    // Keeps the block, so refilling the queue needs no new memory until it outgrows it.
    void clear() { m_head = m_size = 0; }

  private:
    [[gnu::noinline]] void grow() {
        std::vector<T> bigger;
        // The first block has 16 slots and each later one twice as many, which keeps the power of
        // two that the mask relies on.
        bigger.reserve(std::max<std::size_t>(16, m_data.size() * 2));
        // Copies in queue order, oldest first, so that the head can go back to slot 0 however the
        // rows were wrapped.
        for (std::size_t i = 0; i < m_size; ++i) bigger.push_back((*this)[i]);
        bigger.resize(bigger.capacity());
        m_data = std::move(bigger);
        m_head = 0;
        m_capacity = m_data.size();
        // With 16 slots the mask is 15: the element five places after head 14 is in slot 19 & 15 =
        // 3.
        m_mask = m_capacity - 1;
    }
    std::vector<T> m_data;
    std::size_t m_head = 0, m_size = 0, m_capacity = 0, m_mask = 0;
};

// ---------------------------------------------------------------- one series

// Collects one series' rows: trims missing values at both ends, keeps the newest
// `lastValues` (or refuses more than `maxValues` as soon as there are more), and at the end
// fills or refuses the missing values inside.
class SeriesBuilder {
  public:
    // The options are kept by reference and must outlive the builder.
    SeriesBuilder(const TableOptions& o, std::string file) : m_options(o), m_file(std::move(file)) {}

    // False once the series is settled (refused, or more than asked and no reason to go on).
    bool open() const { return !m_refusal; }

    // A missing value has no `value`; a blank line is one that no note counts when trimmed.
    // The two usual rows of a long file, a missing value before the first value and a
    // value after a value, are taken here; the rest out of line.
    [[gnu::always_inline]] void push(long row, long line, std::optional<float> value, std::string_view token,
                                     bool blank = false) {
        // While missing values are pending every row goes to pushRest, because only there is the
        // run stored or extended.
        if (!m_refusal && m_pendingMissing == 0) {
            if (!value && m_rows.empty()) {
                if (!blank) ++m_notes.trimmedLeading;
                return;
            }
            if (value && static_cast<long>(m_rows.size()) < m_cap) {
                m_rows.push_back({*value, false, row, line});
                return;
            }
            // The queue is full and only the newest values are wanted: one goes out, one comes in.
            // With lastValues = 3 the values 1 to 5 leave 3, 4 and 5 and a droppedOldest of 2.
            if (value && m_options.lastValues > 0 && static_cast<long>(m_rows.size()) == m_cap && !m_rows.empty()) {
                m_rows.pop_front();
                ++m_notes.droppedOldest;
                m_rows.push_back({*value, false, row, line});
                if (m_rows.front().missing) dropLeadingMissing();
                return;
            }
        }
        pushRest(row, line, value, token, blank);
    }
    [[gnu::noinline]] void pushRest(long row, long line, std::optional<float> value, std::string_view token, bool blank) {
        if (m_refusal) return;
        if (!value) {
            if (m_rows.empty()) {
                if (!blank) ++m_notes.trimmedLeading;
                return;
            }
            // Counts the blank lines that close the pending run. A marked missing cell sets it
            // back to 0, since blanks before that cell are no longer at the end.
            if (blank) ++m_pendingBlank;
            else m_pendingBlank = 0;
            // Missing values are only counted until a value follows. If none does they are
            // trailing and are trimmed; if one does, flushMissing stores them as rows inside the
            // series.
            ++m_pendingMissing;
            if (m_pendingMissing == 1) m_pendingFirstLine = line;
            m_pendingLastLine = line;
            return;
        }
        // The run goes in before the value, so that the rows stay in file order.
        if (m_pendingMissing > 0 && !flushMissing(row, line, token)) return;
        m_pendingBlank = 0;
        m_rows.push_back({*value, false, row, line});
        if (static_cast<long>(m_rows.size()) > m_cap) {
            // Without lastValues the series is refused at the first value too many, so a huge file
            // is not read to its end.
            if (m_options.lastValues <= 0) {
                m_refusal = TableRefusal{TableFault::TooManyValues, m_file, {}, line, std::string(token),
                                         std::to_string(m_options.maxValues)};
                return;
            }
            // A loop and not a single step, as flushMissing may just have added several rows.
            while (static_cast<long>(m_rows.size()) > m_cap) {
                m_rows.pop_front();
                ++m_notes.droppedOldest;
            }
            dropLeadingMissing();
        }
    }
    // Missing values now at the front are leading ones.
    void dropLeadingMissing() {
        // The result can be shorter than lastValues. With lastValues = 3 the cells 1, NA, 3, 4
        // first drop the 1, then the NA that has come to the front, and two values remain with a
        // droppedOldest of 2.
        while (!m_rows.empty() && m_rows.front().missing) {
            m_rows.pop_front();
            ++m_notes.droppedOldest;
        }
    }
    void refuse(TableRefusal r) {
        // The first refusal stands, so the user is told the earliest trouble.
        if (!m_refusal) m_refusal = std::move(r);
    }
    const std::optional<TableRefusal>& refusal() const { return m_refusal; }

    // The series; dates from `track` when it has any.
    TableSeries finish(const DateTrack* track) {
        TableSeries s;
        // Blank lines at the end of a file are not reported as missing values: NA followed by two
        // blank lines is a run of 3 with 2 blanks, and 1 is noted.
        m_notes.trimmedTrailing = m_pendingMissing - m_pendingBlank;
        if (!m_refusal && m_rows.empty())
            m_refusal = TableRefusal{TableFault::NoValues, m_file, {}, 0, {}, {}};
        if (!m_refusal) {
            std::vector<long> missingLines;
            for (std::size_t i = 0; i < m_rows.size(); ++i)
                if (m_rows[i].missing) missingLines.push_back(m_rows[i].line);
            if (!missingLines.empty()) {
                // Gaps inside are either a refusal that names the first line and lists all of
                // them, or a note with the same list.
                if (m_options.fill == MissingFill::Refuse)
                    m_refusal = TableRefusal{TableFault::MissingInside, m_file, {}, missingLines.front(), {},
                                             lineList(missingLines)};
                else
                    m_notes.filledLines = lineList(missingLines);
            }
        }
        // A refused series carries its reason and nothing else, neither values nor notes.
        if (m_refusal) {
            s.refusal = m_refusal;
            return s;
        }
        s.values.reserve(m_rows.size());
        s.lines.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const Row& r = m_rows[i];
            if (!r.missing) {
                s.values.push_back(r.value);
            } else {
                // Linear between the values on either side (both exist: ends are trimmed).
                std::size_t j = i;
                while (m_rows[j].missing) ++j;
                // The value just before the gap. The first row is never missing, so there is one,
                // and a run is stored only once a value follows, so the search for j ends as well.
                const float a = s.values.back();
                const float b = m_rows[j].value;
                // Counts steps and not cells. For 10, NA, NA, 16 there are i = 1, j = 3 and gap =
                // 3; t is 1/3 and then 2/3, which fills in 12 and 14.
                const std::size_t gap = j - (i - 1);
                for (std::size_t k = i; k < j; ++k) {
                    const double t = static_cast<double>(k - (i - 1)) / static_cast<double>(gap);
                    s.values.push_back(static_cast<float>(a + (b - a) * t));
                    s.lines.push_back(m_rows[k].line);
                    // Positions in the returned series, counted from 1.
                    m_notes.filled.push_back(static_cast<int>(k + 1));
                }
                // The loop's own ++i then lands on j, the value after the gap, which is added in
                // the usual way.
                i = j - 1;
                continue;
            }
            s.lines.push_back(r.line);
        }
        // The row number of the first value kept ties the axis to the series, whatever was trimmed
        // or dropped before it.
        if (track != nullptr && track->any()) s.dates = track->axisFrom(m_rows.front().row);
        s.notes = m_notes;
        return s;
    }

  private:
    struct Row {
        float value;
        bool missing;
        // Counted from 0 over the rows pushed, in step with the date track; `line` is the place in
        // the file and is used for messages.
        long row;
        long line;
    };

    // The missing rows between the last value and the one at `row`; false when the series
    // is refused for its length.
    bool flushMissing(long row, long line, std::string_view token) {
        const long cap = m_options.lastValues > 0 ? m_options.lastValues : m_options.maxValues;
        // The value still to come needs a place too, hence >=. With maxValues = 5, three rows and
        // two missing ones make 5, and the value would be the sixth.
        if (static_cast<long>(m_rows.size()) + m_pendingMissing >= cap) {
            if (m_options.lastValues <= 0) {
                m_refusal = TableRefusal{TableFault::TooManyValues, m_file, {}, line, std::string(token),
                                         std::to_string(m_options.maxValues)};
                return false;
            }
            // For lastValues = 3 and a run of three or more, the newest three rows are missing
            // cells and the value. The run is not stored, so its length costs no memory.
            if (m_pendingMissing >= cap) {
                // Nothing before this value is among the newest: the run would lead them.
                m_notes.droppedOldest += static_cast<long>(m_rows.size()) + m_pendingMissing;
                m_rows.clear();
                m_pendingMissing = 0;
                return true;
            }
        }
        for (long k = 0; k < m_pendingMissing; ++k)
            m_rows.push_back({0.0F, true, row - m_pendingMissing + k, std::min(m_pendingFirstLine + k, m_pendingLastLine)});
        m_pendingMissing = 0;
        return true;
    }

    // Joins neighbours and repeats into ranges: 3, 4, 4, 5, 9 gives "3-5, 9". The lines must come
    // in rising order. After ten ranges the rest becomes an ellipsis, which keeps a message short.
    static std::string lineList(const std::vector<long>& lines) {
        std::string out;
        int ranges = 0;
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t j = i;
            while (j + 1 < lines.size() && lines[j + 1] <= lines[j] + 1) ++j;
            if (ranges == 10) {
                out += ", ...";
                break;
            }
            if (!out.empty()) out += ", ";
            out += std::to_string(lines[i]);
            if (lines[j] != lines[i]) out += "-" + std::to_string(lines[j]);
            ++ranges;
            i = j + 1;
        }
        return out;
    }

    const TableOptions& m_options;
    // The most rows kept at a time. Its initializer reads m_options, so it has to be declared
    // after it.
    const long m_cap = m_options.lastValues > 0 ? m_options.lastValues : m_options.maxValues;
    std::string m_file;
    Ring<Row> m_rows;
    // The pending run: its length and its first and last line. Only the length says whether there
    // is a run; the lines are stale when it is 0.
    long m_pendingMissing = 0, m_pendingFirstLine = 0, m_pendingLastLine = 0;
    long m_pendingBlank = 0; // blank lines at the end of the pending run
    TableNotes m_notes;
    std::optional<TableRefusal> m_refusal;
};

// ---------------------------------------------------------------- layout

constexpr std::size_t kSniffLines = 200;
// Once 4000 lines of either kind are held, further blank ones are counted and no longer stored.
constexpr std::size_t kSniffBlankLines = 20 * kSniffLines;

bool dateWord(std::string_view name) {
    for (std::string_view w : {"date", "time", "period", "month", "year", "quarter", "day", "week", "ds",
                               "datetime", "timestamp"})
        if (asciiEqualNoCase(name, w)) return true;
    // Compared byte for byte, so each usual capitalisation has its own entry.
    for (std::string_view w : {"дата", "Дата", "ДАТА", "год", "Год", "месяц", "Месяц", "период", "Период"})
        if (name == w) return true;
    return false;
}

bool indexWord(std::string_view name) {
    // An empty heading counts as an index word, for tables written with an unnamed first column.
    for (std::string_view w : {"", "index", "idx", "n", "no", "nr", "num", "#", "t", "obs", "id", "row",
                               "position", "unnamed: 0"})
        if (asciiEqualNoCase(name, w)) return true;
    return name == "№";
}

int fieldCount(std::string_view line, char delim, std::vector<std::string>& scratch) {
    // An unclosed quote gives -1, which the test for more than one field rejects, so a delimiter
    // that breaks the quoting is not chosen.
    if (!splitFields(line, delim, scratch)) return -1;
    return static_cast<int>(scratch.size());
}

struct Sniff {
    std::vector<Line> lines; // the first lines, blank ones included
    std::optional<TableRefusal> refusal;
    bool end = false;
};

struct ColumnStats {
    long cells = 0, numbers = 0, missing = 0, dates = 0, years = 0, slashDayFirst = 0, slashMonthFirst = 0;
    long integers = 0;
    // Stays true while every cell is an integer one above the last. A missing cell or other text
    // ends it for good.
    bool consecutive = true;
    long lastInteger = 0;
    long firstSlashLine = 0;
    std::string firstSlashToken;
    bool slashConflict = false;
};

// Settles delimiter, header, columns, the date column and the value column from the first
// lines. `wantValue`: choose a value column (a single-series read).
std::optional<TableRefusal> decideLayout(const std::vector<Line>& lines, const std::string& file,
                                         const TableOptions& o, bool wantValue, TableLayout& L) {
    // The order of the steps matters: the delimiter decides whether a comma can be a decimal mark,
    // both decide what reads as a number, and that decides the header, the column counts and at
    // last the date and value columns.
    std::vector<std::string> f;
    std::vector<const Line*> nonBlank;
    for (const Line& l : lines)
        if (!blankLine(l.text)) nonBlank.push_back(&l);
    // An empty file is an empty series, as it always was.
    if (nonBlank.empty()) {
        L.flat = true;
        return std::nullopt;
    }

    // Delimiter: the first whose field count is the same, above one, on every line (a
    // single line is a list of numbers, whatever it holds).
    L.delimiter = 0;
    // The order is a preference. Lines like "1,5;2,5" split evenly by semicolon into two and by
    // comma into three; the semicolon comes first, and the commas can then be decimal marks.
    for (char cand : {'\t', ';', ','}) {
        if (nonBlank.size() < 2) break;
        if (cand == ',' && o.decimal == DecimalMark::Comma) continue;
        // -2 stands for no line counted yet, apart from the -1 of an unclosed quote.
        int count = -2;
        bool same = true;
        for (const Line* l : nonBlank) {
            const int c = fieldCount(l->text, cand, f);
            if (count == -2) count = c;
            if (c != count) { same = false; break; }
        }
        if (same && count > 1) { L.delimiter = cand; break; }
    }
    // No candidate fits every line, so the first that splits the first line is taken. A table with
    // a few short rows keeps its delimiter this way, and the rows themselves are refused later
    // with their line.
    if (L.delimiter == 0 && nonBlank.size() > 1)
        for (char cand : {'\t', ';', ','}) {
            if (cand == ',' && o.decimal == DecimalMark::Comma) continue;
            if (fieldCount(nonBlank.front()->text, cand, f) > 1) { L.delimiter = cand; break; }
        }
    // Under the automatic setting a comma may be a decimal mark whenever it does not separate the
    // fields.
    L.decimalComma = o.decimal != DecimalMark::Point && L.delimiter != ',';

    // Every held line is known to split from here on, so the later calls ignore the result.
    for (const Line* l : nonBlank)
        if (!splitFields(l->text, L.delimiter, f))
            return TableRefusal{TableFault::UnclosedQuote, file, {}, l->number, l->text, {}};

    // Header: no field is a number and one is a text that is neither a date nor missing.
    splitFields(nonBlank.front()->text, L.delimiter, f);
    bool number = false, text = false;
    for (std::string_view cell : f) {
        float v;
        CivilDate d;
        // A number too large for a float still counts as a number, so such a line is data and not
        // a header.
        if (parseNumber(cell, L.decimalComma, v) != TokenKind::NotANumber) number = true;
        else if (!missingCell(cell) && !parseDate(cell, d)) text = true;
    }
    // "date;value" is a header. "2020-01-01;NA" is not: a date and a missing cell are no heading
    // text, so a first row without a value is kept as data.
    L.header = !number && text;
    const std::size_t firstData = L.header ? 1 : 0;

    const int width = static_cast<int>(f.size());
    if (L.delimiter == 0 && !L.header) {
        // White space: ragged lines, or one line of several numbers, are a list of numbers.
        bool same = true;
        for (const Line* l : nonBlank)
            if (fieldCount(l->text, 0, f) != width) same = false;
        // "1 2 3" followed by "4 5" is read as five numbers in a row, not as a table with a short
        // line.
        if (!same || (width > 1 && nonBlank.size() == 1)) {
            L.flat = true;
            return std::nullopt;
        }
    }
    // The check for ragged lines used `f` for other lines, so the first line is split again.
    splitFields(nonBlank.front()->text, L.delimiter, f);
    L.columns.clear();
    // Without a header the columns are named by their number, from 1.
    for (int j = 0; j < width; ++j) L.columns.push_back(L.header ? f[static_cast<std::size_t>(j)] : std::to_string(j + 1));

    // Column statistics over the sniffed data rows.
    std::vector<ColumnStats> st(static_cast<std::size_t>(width));
    for (std::size_t i = firstData; i < nonBlank.size(); ++i) {
        splitFields(nonBlank[i]->text, L.delimiter, f);
        for (int j = 0; j < width && j < static_cast<int>(f.size()); ++j) {
            ColumnStats& c = st[static_cast<std::size_t>(j)];
            const std::string& cell = f[static_cast<std::size_t>(j)];
            ++c.cells;
            float v;
            CivilDate d;
            // A gap also ends `consecutive`, since an index column has none.
            if (missingCell(cell)) { ++c.missing; c.consecutive = false; continue; }
            const bool isNumber = parseNumber(cell, L.decimalComma, v) == TokenKind::Number;
            if (isNumber) ++c.numbers;
            long iv = 0;
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), iv);
            const bool isInt = ec == std::errc() && end == cell.data() + cell.size();
            if (isInt) {
                if (c.integers > 0 && iv != c.lastInteger + 1) c.consecutive = false;
                ++c.integers;
                c.lastInteger = iv;
                // Four-digit integers are tallied as possible years and not as dates, because
                // ordinary values can look the same. What they are is decided below from the
                // heading and the neighbours.
                if (cell.size() == 4 && iv >= 1000 && iv <= 2999) ++c.years;
            } else {
                c.consecutive = false;
            }
            if (!isInt && parseDate(cell, d)) {
                ++c.dates;
                if (d.slash) {
                    if (c.firstSlashLine == 0) c.firstSlashLine = nonBlank[i]->number, c.firstSlashToken = cell;
                    // Before settle, m holds the first part and d the second: 31/12/2020 speaks
                    // for the day first, 12/31/2020 for the month first, and 03/04/2020 for
                    // neither.
                    if (d.m > 12) ++c.slashDayFirst;
                    if (d.d > 12) ++c.slashMonthFirst;
                }
            }
        }
    }
    // Missing cells are left out of every share below; a column with nothing present is passed
    // over.
    const auto present = [](const ColumnStats& c) { return c.cells - c.missing; };
    // The date column: dates in every present cell, or years under a date word, or
    // consecutive years.
    for (int j = 0; j < width; ++j) {
        const ColumnStats& c = st[static_cast<std::size_t>(j)];
        if (present(c) == 0) continue;
        const bool named = L.header && dateWord(L.columns[static_cast<std::size_t>(j)]);
        // More than half the present cells as dates is enough, so one bad cell does not hide the
        // date column and is refused in its row instead. Under a date word it is enough that fewer
        // than half are numbers.
        const bool dates = c.dates * 2 > present(c) || (named && c.numbers * 2 < present(c));
        // Years need every present cell to fit, plus a date word or a run by ones that no index
        // word claims. 2001, 2002, 2003 beside another column are years even without a header.
        const bool years = c.years == present(c) &&
                           (named ||
                            (width > 1 && c.consecutive && !(L.header && indexWord(L.columns[static_cast<std::size_t>(j)]))));
        // A lone column of years is taken as values, since there would be nothing left to date.
        if (dates || (years && width > 1)) {
            if (o.column.chosen() && wantValue) {
                // a chosen value column is never the date column
                if (o.column.number == j + 1 ||
                    (!o.column.name.empty() && asciiEqualNoCase(o.column.name, L.columns[static_cast<std::size_t>(j)])))
                    continue;
            }
            L.dateColumn = j;
            break;
        }
    }
    if (L.dateColumn >= 0) {
        const ColumnStats& c = st[static_cast<std::size_t>(L.dateColumn)];
        L.dateOrder = o.dateOrder;
        // An order given in the options is used as it is; the cells are consulted only when it is
        // unknown.
        if (c.firstSlashLine != 0 && L.dateOrder == DateOrder::Unknown) {
            if (c.slashDayFirst > 0 && c.slashMonthFirst == 0) L.dateOrder = DateOrder::DayFirst;
            else if (c.slashMonthFirst > 0 && c.slashDayFirst == 0) L.dateOrder = DateOrder::MonthFirst;
            else if (c.slashMonthFirst == 0 && c.slashDayFirst == 0)
                return TableRefusal{TableFault::AmbiguousDates, file, {}, c.firstSlashLine, c.firstSlashToken, {}};
            // Both seen: the rows themselves refuse the one that does not fit.
            else L.dateOrder = DateOrder::MonthFirst;
        }
    }
    if (!wantValue) return std::nullopt;

    // The value column.
    if (o.column.chosen()) {
        int pick = -1;
        // Column numbers count from 1.
        if (o.column.number > 0) {
            if (o.column.number <= width) pick = o.column.number - 1;
        } else {
            // An exact name wins over one that differs in case, so "Value" and "value" can both be
            // reached in one table. Without a header no name matches.
            for (int j = 0; j < width && pick < 0; ++j)
                if (L.header && L.columns[static_cast<std::size_t>(j)] == o.column.name) pick = j;
            for (int j = 0; j < width && pick < 0; ++j)
                if (L.header && asciiEqualNoCase(L.columns[static_cast<std::size_t>(j)], o.column.name)) pick = j;
        }
        if (pick < 0) {
            std::string names;
            for (const std::string& c : L.columns) names += (names.empty() ? "" : ", ") + c;
            return TableRefusal{TableFault::NoSuchColumn, file, {}, 0,
                                o.column.number > 0 ? std::to_string(o.column.number) : o.column.name, names};
        }
        L.valueColumn = pick;
        return std::nullopt;
    }
    if (width == 1) {
        L.valueColumn = 0;
        return std::nullopt;
    }
    // A candidate is not the date column, has something in it, and at least half of its present
    // cells are numbers.
    std::vector<int> candidates;
    for (int j = 0; j < width; ++j) {
        const ColumnStats& c = st[static_cast<std::size_t>(j)];
        if (j == L.dateColumn || present(c) == 0 || c.numbers * 2 < present(c)) continue;
        // Two or more integers rising by one look like row numbers. Under a header that also takes
        // an index word, so a column "sales" with 1, 2, 3 stays a candidate.
        const bool index = c.consecutive && c.integers == present(c) && c.integers > 1 &&
                           (!L.header || indexWord(L.columns[static_cast<std::size_t>(j)]));
        if (index) continue;
        candidates.push_back(j);
    }
    if (candidates.size() == 1) {
        // One candidate can also mean that the other column passed for an index, as in "1,5" and
        // "2,7". With an automatic decimal mark that could be 1.5 and 2.7, so the choice is handed
        // back.
        L.valueColumn = candidates.front();
        // "1,5" on every line: two integer columns or one of decimal commas.
        if (L.delimiter == ',' && !L.header && width == 2 && L.dateColumn < 0 && o.decimal == DecimalMark::Auto &&
            st[0].integers == present(st[0]) && st[1].integers == present(st[1]))
            return TableRefusal{TableFault::SeveralColumns, file, {}, nonBlank.front()->number,
                                nonBlank.front()->text, "1, 2"};
        return std::nullopt;
    }
    std::string names;
    for (int j : candidates) names += (names.empty() ? "" : ", ") + L.columns[static_cast<std::size_t>(j)];
    if (candidates.empty()) {
        // No column of numbers: the first present cell of the first column that is no date
        // shows why.
        for (int j = 0; j < width; ++j)
            if (j != L.dateColumn) {
                L.valueColumn = j;
                return std::nullopt; // the rows refuse its first cell that is not a number
            }
        return TableRefusal{TableFault::NoValues, file, {}, 0, {}, {}};
    }
    // Several columns would do. None is picked silently; their names go into the refusal.
    return TableRefusal{TableFault::SeveralColumns, file, {}, nonBlank[firstData < nonBlank.size() ? firstData : 0]->number,
                        {}, names};
}

// A value cell: a number, a missing value, or a refusal.
std::optional<TableRefusal> valueCell(std::string_view cell, bool comma, const std::string& file, long line,
                                      std::optional<float>& out) {
    // Clears `out`, because callers use one variable for all rows and the last value would
    // otherwise be taken again.
    if (missingCell(cell)) {
        out.reset();
        return std::nullopt;
    }
    float v = 0;
    switch (parseNumber(cell, comma, v)) {
    case TokenKind::Number: out = v; return std::nullopt;
    case TokenKind::OutOfRange: return TableRefusal{TableFault::OutOfRange, file, {}, line, std::string(cell), {}};
    case TokenKind::NotANumber: break;
    }
    return TableRefusal{TableFault::NotANumber, file, {}, line, std::string(cell), {}};
}

// Reads, settles and then follows the date; this order is needed because the track takes the month
// and day as final. An empty cell is a bad date, since an undated row would break the step.
// Success moves the track on, so call it once per row.
std::optional<TableRefusal> dateCell(std::string_view cell, const TableLayout& L, DateTrack& track,
                                     const std::string& file, long line) {
    CivilDate d;
    if (!parseDate(cell, d) || (d.kind == DateKind::Year && cell.size() != 4) || !settle(d, L.dateOrder))
        return TableRefusal{TableFault::BadDate, file, {}, line, std::string(cell), {}};
    if (const std::optional<TableFault> f = track.push(d)) return TableRefusal{*f, file, {}, line, std::string(cell), {}};
    return std::nullopt;
}

// What one pass over a line finds: the value and date cells (as splitViews gives them),
// how many fields it has, whether it is blank, and whether a quote leaves it to the split.
struct QuickCells {
    // Views into the scanned line, valid only as long as it is.
    std::string_view value, date;
    std::size_t fields = 0;
    bool blank = false;
    bool quoted = false;
};

// Must find the same cells and the same field count as splitViews for a line without quotes, or
// rows would read differently before and after the held lines.
[[gnu::always_inline]] inline QuickCells quickCells(std::string_view line, char delim, int valueColumn, int dateColumn) {
    QuickCells c;
    const auto isBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f'; };
    const auto take = [&](std::size_t k, std::string_view cell) {
        // A date column of -1 matches no field, so `date` stays empty.
        if (static_cast<int>(k) == valueColumn) c.value = cell;
        if (static_cast<int>(k) == dateColumn) c.date = cell;
    };
    const std::size_t n = line.size();
    std::size_t i = 0;
    if (delim == 0) {
        while (true) {
            while (i < n && isBlank(line[i])) ++i;
            if (i >= n) break;
            const std::size_t start = i;
            for (; i < n && !isBlank(line[i]); ++i)
                if (line[i] == '"') {
                    c.quoted = true;
                    return c;
                }
            take(c.fields++, line.substr(start, i - start));
        }
        c.blank = c.fields == 0;
        return c;
    }
    std::size_t start = 0;
    for (; i < n; ++i) {
        // One quote anywhere gives the whole line back, as a delimiter inside quotes would be
        // counted wrongly here.
        if (line[i] == '"') {
            c.quoted = true;
            return c;
        }
        if (line[i] == delim) {
            take(c.fields++, trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last delimiter is a field even when empty, so a line has one more field
    // than delimiters.
    take(c.fields++, trimmed(line.substr(start)));
    // Looks at the first character before scanning the line again, as most rows do not start with
    // a blank. ";;" is not blank: it is a row of empty cells.
    c.blank = n == 0 || (isBlank(line[0]) && blankLine(line));
    return c;
}

// Runs `row(line, fields)` over every line after the header: the sniffed ones, then the
// rest of the stream. Stops when row returns false. `quick(line, text)` sees each line of
// the rest first: it takes those it can without the split (1: go on, 0: stop) and leaves
// the others (-1).
template <typename RowFn, typename QuickFn>
std::optional<TableRefusal> forEachRow(LineSource& src, const std::vector<Line>& sniffed, const TableLayout& L,
                                       const std::string& file, RowFn&& row, QuickFn&& quick) {
    std::vector<std::string_view> f;
    std::vector<std::string> storage;
    // The header is the first line that is not blank and is among the held lines, so `quick` never
    // meets it.
    bool headerSkipped = !L.header;
    std::optional<TableRefusal> refusal;
    // False: stop.
    const auto one = [&](long number, std::string_view text) {
        if (!splitViews(text, L.delimiter, f, storage)) {
            refusal = TableRefusal{TableFault::UnclosedQuote, file, {}, number, std::string(text), {}};
            return false;
        }
        const bool blank = L.delimiter == 0 ? f.empty() : blankLine(text);
        if (!headerSkipped && !blank) {
            headerSkipped = true;
            return true;
        }
        // With white space between fields a left-out cell moves the others to the left unseen, so
        // the count must match exactly. With a real delimiter the gap is visible, and each row
        // function checks only the columns it needs.
        if (!blank && !L.flat && L.delimiter == 0 && f.size() != L.columns.size()) {
            refusal = TableRefusal{TableFault::ShortRow, file, {}, number, std::string(text), std::to_string(f.size())};
            refusal->expected = static_cast<int>(L.columns.size());
            return false;
        }
        return row(number, f, blank);
    };
    for (const Line& l : sniffed) {
        for (long k = l.blanksBefore; k > 0; --k)
            if (!one(l.number - k, {})) return refusal;
        if (!one(l.number, l.text)) return refusal;
    }
    // Out of line, so that the quick lines' loop stays small.
    const auto split = [&](long number, std::string_view text) __attribute__((noinline)) { return one(number, text); };
    // Runs after the held lines, as the source already stands behind them.
    const bool whole = src.forEach([&](long number, std::string_view text) __attribute__((always_inline)) {
        const int q = quick(number, text);
        return q < 0 ? split(number, text) : q > 0;
    });
    // The stop may come from `row` or `quick`, which keep their own reason; `refusal` is then
    // empty and the caller must look at its own.
    if (!whole) return refusal;
    if (std::optional<TableRefusal> r = sourceFault(src, file)) return r;
    return std::nullopt;
}

template <typename RowFn>
std::optional<TableRefusal> forEachRow(LineSource& src, const std::vector<Line>& sniffed, const TableLayout& L,
                                       const std::string& file, RowFn&& row) {
    // Without a quick reader every line goes through the split.
    return forEachRow(src, sniffed, L, file, row, [](long, std::string_view) { return -1; });
}

TableRefusal shortRow(const std::string& file, long line, const std::vector<std::string_view>& f, std::size_t need) {
    // Shows the last field found as the place where the row broke off, with the count found and
    // the count needed.
    TableRefusal r{TableFault::ShortRow, file, {}, line, f.empty() ? "" : std::string(f.back()), std::to_string(f.size())};
    r.expected = static_cast<int>(need);
    return r;
}

std::optional<TableRefusal> openSniff(LineSource& src, const std::string& file, std::vector<Line>& lines) {
    // A failed open has to be told before anything else, as it would otherwise look like an empty
    // file.
    if (std::optional<TableRefusal> r = sourceFault(src, file)) return r;
    if (src.utf16()) return TableRefusal{TableFault::Utf16, file, {}, 0, {}, {}};
    std::size_t nonBlank = 0;
    // Past a bound, blank lines are counted, not kept, so a file of blank lines is not held.
    long skipped = 0;
    src.forEach([&](long number, std::string_view text) {
        const bool blank = blankLine(text);
        if (blank && lines.size() >= kSniffBlankLines) {
            ++skipped;
            return true;
        }
        if (!blank) ++nonBlank;
        // The count goes to the next line that is kept. Blank lines uncounted at the very end of
        // the file are lost, which changes nothing: they would be trimmed, and no note counts
        // them.
        lines.push_back({number, std::string(text), skipped});
        skipped = 0;
        // Stops after the last line wanted has been stored; the source then stands at the next
        // one.
        return nonBlank < kSniffLines;
    });
    if (std::optional<TableRefusal> r = sourceFault(src, file)) return r;
    return std::nullopt;
}

} // namespace

std::string formatAxisDate(const DateAxis& axis, std::int64_t index) {
    // The index may lie beyond the series, for dates of a forecast, or below 0.
    const std::int64_t s = axis.first + axis.step * index;
    char buf[80];
    switch (axis.form) {
    case DateForm::Year: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(s)); return buf;
    // 8094 gives 2023 and a rest of 2, written "2023-Q3".
    case DateForm::Quarter:
        std::snprintf(buf, sizeof buf, "%lld-Q%lld", static_cast<long long>(floorDiv(s, 4)),
                      static_cast<long long>(s - floorDiv(s, 4) * 4 + 1));
        return buf;
    case DateForm::Month:
    case DateForm::MonthFirstDay:
    case DateForm::MonthLastDay: {
        // 24289 gives the year 2024 and 24289 - 24288 + 1 = 2, February.
        const long long y = floorDiv(s, 12), m = s - y * 12 + 1;
        if (axis.form == DateForm::Month) {
            std::snprintf(buf, sizeof buf, "%04lld-%02lld", y, m);
        } else {
            // The month's last day is worked out for each month, so the same axis gives 2024-01-31
            // and then 2024-02-29.
            const unsigned d = axis.form == DateForm::MonthFirstDay
                                   ? 1U
                                   : static_cast<unsigned>((date::year{static_cast<int>(y)} /
                                                            date::month{static_cast<unsigned>(m)} / date::last)
                                                               .day());
            std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02u", y, m, d);
        }
        return buf;
    }
    case DateForm::Day: break;
    }
    const date::year_month_day ymd{date::sys_days{date::days{s}}};
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// Observations in a natural cycle, or 0 when the step gives none.
int axisPeriod(const DateAxis& axis) {
    switch (axis.form) {
    case DateForm::Year: return axis.step == 1 ? 1 : 0;
    case DateForm::Quarter: return axis.step == 1 ? 4 : 0;
    case DateForm::Month:
    case DateForm::MonthFirstDay:
    // Monthly dates by threes have 12 / 3 = 4 to the year; by fives the year does not divide
    // evenly and the answer is 0.
    case DateForm::MonthLastDay: return axis.step > 0 && 12 % axis.step == 0 ? static_cast<int>(12 / axis.step) : 0;
    case DateForm::Day: break;
    }
    // Daily data gets the week, weekly data the 52 weeks of a year.
    return axis.step == 1 ? 7 : axis.step == 7 ? 52 : 0;
}

TableRead readTable(const std::string& path, const TableOptions& options) {
    TableRead r;
    LineSource src(path);
    std::vector<Line> sniffed;
    if ((r.refusal = openSniff(src, path, sniffed))) return r;
    if ((r.refusal = decideLayout(sniffed, path, options, true, r.layout))) return r;
    const TableLayout& L = r.layout;
    SeriesBuilder series(options, path);
    DateTrack track;
    long row = 0;
    std::optional<float> v;
    // Files a refusal with the builder, which keeps the first, and tells the caller whether to
    // stop.
    const auto fail = [&](std::optional<TableRefusal> f) {
        if (!f) return false;
        series.refuse(std::move(*f));
        return true;
    };
    // The streamed rows of a table, each line scanned once for the cells it needs; a row
    // with a quote, too few fields or a refusal goes the split's way, which words it.
    const std::size_t need = static_cast<std::size_t>(std::max(L.valueColumn, L.dateColumn));
    // Out of line: the cells the quick reading leaves; true when they refuse the series.
    const auto fullValue = [&](std::string_view cell, long line) __attribute__((noinline)) {
        return fail(valueCell(cell, L.decimalComma, path, line, v));
    };
    const auto fullDate = [&](std::string_view cell, long line) __attribute__((noinline)) {
        return fail(dateCell(cell, L, track, path, line));
    };
    // The layout's fields the loop reads, as values that stay in registers.
    const bool flat = L.flat;
    const char delimiter = L.delimiter;
    const int valueColumn = L.valueColumn, dateColumn = L.dateColumn;
    const std::size_t width = L.columns.size();
    const bool oneColumn = !flat && delimiter == 0 && width == 1 && valueColumn == 0 && dateColumn < 0;
    const auto quick = [&, flat, oneColumn, delimiter, valueColumn, dateColumn, width, need](long line,
                                                                                           std::string_view text)
                           __attribute__((always_inline)) -> int {
        // A list may have several numbers on a line, each a row of its own, so it is left to the
        // split.
        if (flat) return -1;
        if (oneColumn) {
            // The line is the cell, unless it holds a blank, a quote or another control
            // character (all at most ' ' but the quote), which the split settles.
            if (text.empty()) {
                series.push(row++, line, std::nullopt, {}, true);
                return series.open() ? 1 : 0;
            }
            for (const char ch : text)
                if (static_cast<unsigned char>(ch) <= ' ' || ch == '"') return -1;
            float x = 0;
            if (text.size() <= 3 && missingCell(text)) series.push(row++, line, std::nullopt, text);
            else if (quickNumber(text, x)) series.push(row++, line, x, text);
            else if (fullValue(text, line)) return 0;
            else series.push(row++, line, v, text);
            return series.open() ? 1 : 0;
        }
        // From here until the date is read, -1 is still possible. Once the date track has moved,
        // the line must be finished here, or the split would push the same date again.
        const QuickCells c = quickCells(text, delimiter, valueColumn, dateColumn);
        if (c.quoted) return -1;
        if (c.blank) {
            // Only a single column counts a blank line as a row; the split's row function follows
            // the same rule.
            if (width == 1) series.push(row++, line, std::nullopt, {}, true);
            return series.open() ? 1 : 0;
        }
        // Too few fields, or a wrong count between blanks, is left to the split, which builds the
        // refusal.
        if (c.fields <= need || (delimiter == 0 && c.fields != width)) return -1;
        if (dateColumn >= 0 && fullDate(c.date, line)) return 0;
        float x = 0;
        if (c.value.size() <= 3 && missingCell(c.value)) v.reset();
        else if (quickNumber(c.value, x)) v = x;
        else if (fullValue(c.value, line)) return 0;
        series.push(row++, line, v, c.value);
        // Stops the whole read once the builder has refused, for example at one value too many.
        return series.open() ? 1 : 0;
    };
    const std::optional<TableRefusal> streamFault =
        forEachRow(src, sniffed, L, path, [&](long line, const std::vector<std::string_view>& f, bool blank) {
            if (L.flat) {
                // The row number goes up with every cell, as one line may hold many.
                for (std::string_view cell : f) {
                    if (fail(valueCell(cell, L.decimalComma, path, line, v))) return false;
                    series.push(row++, line, v, cell);
                    if (!series.open()) return false;
                }
                return true;
            }
            if (blank) {
                // A blank line is a missing value in a list of numbers, nothing in a table.
                if (L.columns.size() == 1) series.push(row++, line, std::nullopt, {}, true);
                return series.open();
            }
            const std::size_t need = static_cast<std::size_t>(std::max(L.valueColumn, L.dateColumn));
            if (f.size() <= need) {
                series.refuse(shortRow(path, line, f, need + 1));
                return false;
            }
            if (L.dateColumn >= 0 && fail(dateCell(f[static_cast<std::size_t>(L.dateColumn)], L, track, path, line)))
                return false;
            const std::string_view cell = f[static_cast<std::size_t>(L.valueColumn)];
            // A file of missing values spends its time here: no refusal to build.
            if (missingCell(cell)) v.reset();
            else if (fail(valueCell(cell, L.decimalComma, path, line, v))) return false;
            series.push(row++, line, v, cell);
            return series.open();
        }, quick);
    // A fault found by the row loop reaches the builder like any other, behind one it already has.
    if (streamFault) series.refuse(*streamFault);
    // An empty file is an answer without values and without a refusal. It must leave before
    // finish(), which would refuse it for having no values.
    const bool empty = L.flat && std::none_of(sniffed.begin(), sniffed.end(), [](const Line& l) { return !blankLine(l.text); });
    if (empty) return r;
    r.series = series.finish(L.dateColumn >= 0 ? &track : nullptr);
    // The reason moves to the read itself, so callers look in one place.
    if (r.series.refusal) {
        r.refusal = std::move(r.series.refusal);
        r.series.refusal.reset();
    }
    if (L.valueColumn >= 0 && L.header) r.series.name = L.columns[static_cast<std::size_t>(L.valueColumn)];
    return r;
}

TablePreview previewTable(const std::string& path, const TableOptions& options, int rows) {
    TablePreview p;
    LineSource src(path);
    std::vector<Line> sniffed;
    if ((p.refusal = openSniff(src, path, sniffed))) return p;
    // The refusal is kept but the preview goes on: when several columns could be the value, the
    // user needs to see them to choose.
    p.refusal = decideLayout(sniffed, path, options, true, p.layout);
    // Refused before any columns were known, so there is nothing to cut the lines by.
    if (p.layout.columns.empty() && !p.layout.flat) return p;
    std::vector<std::string> f;
    bool headerSkipped = !p.layout.header;
    for (const Line& l : sniffed) {
        // Only the held lines are shown, so a large `rows` may get fewer.
        if (static_cast<int>(p.rows.size()) >= rows) break;
        if (blankLine(l.text)) continue;
        if (!headerSkipped) { headerSkipped = true; continue; }
        splitFields(l.text, p.layout.delimiter, f);
        p.rows.push_back(f);
    }
    return p;
}

namespace {

int columnByName(const TableLayout& L, const std::string& name) {
    // All columns are tried for the exact name before case is ignored, so a later exact match
    // beats an earlier loose one.
    for (std::size_t j = 0; j < L.columns.size(); ++j)
        if (L.columns[j] == name) return static_cast<int>(j);
    for (std::size_t j = 0; j < L.columns.size(); ++j)
        if (asciiEqualNoCase(L.columns[j], name)) return static_cast<int>(j);
    return -1;
}

struct Named {
    std::string name;
    SeriesBuilder builder;
    DateTrack track;
    // Rows of this series alone. In a long table the series are mixed, and each must count its own
    // to stay in step with its own track.
    long rows = 0;
};

void finishAll(std::deque<Named>& all, const DateTrack* shared, MultiRead& m) {
    for (Named& n : all) {
        // With a shared track all series take their dates from the same column; otherwise each has
        // followed its own.
        TableSeries s = n.builder.finish(shared != nullptr ? shared : &n.track);
        s.name = n.name;
        // Refusals stay with their series here, so the others are still returned.
        if (s.refusal) s.refusal->series = n.name;
        m.series.push_back(std::move(s));
    }
}

// Opens a table of several series: its first lines read, its layout decided for every
// column (no single column chosen).
std::optional<TableRefusal> openSeveral(LineSource& src, const std::string& path, const TableOptions& options,
                                        std::vector<Line>& sniffed, TableLayout& layout) {
    if (auto r = openSniff(src, path, sniffed)) return r;
    TableOptions o = options;
    // Cleared so that no column chosen for a single-series read plays a part in the layout.
    o.column = {};
    return decideLayout(sniffed, path, o, false, layout);
}

} // namespace

MultiRead readLongTable(const std::string& path, const LongTableColumns& columns, const TableOptions& options) {
    MultiRead m;
    LineSource src(path);
    std::vector<Line> sniffed;
    if ((m.refusal = openSeveral(src, path, options, sniffed, m.layout))) return m;
    TableLayout& L = m.layout;
    const int id = columnByName(L, columns.id), value = columnByName(L, columns.value);
    const int dateCol = columnByName(L, columns.date);
    // The id and value columns must be found by name, which needs a header. The date column may be
    // absent; the series then have no dates.
    for (const auto& [col, name] : {std::pair{id, columns.id}, std::pair{value, columns.value}})
        if (!L.header || col < 0) {
            std::string names;
            for (const std::string& c : L.columns) names += (names.empty() ? "" : ", ") + c;
            m.refusal = TableRefusal{TableFault::NoSuchColumn, path, {}, 0, name, names};
            return m;
        }
    L.valueColumn = value;
    L.dateColumn = dateCol;
    std::deque<Named> all;
    // From the id's exact text to its place in `all`: "A1" and "a1" are two series, kept in order
    // of first appearance.
    std::map<std::string, std::size_t, std::less<>> index;
    std::optional<float> v;
    const std::size_t need = static_cast<std::size_t>(std::max({id, value, dateCol}));
    const std::optional<TableRefusal> fault =
        forEachRow(src, sniffed, L, path, [&](long line, const std::vector<std::string_view>& f, bool blank) {
            if (blank) return true;
            // A row too short to hold the needed cells refuses the whole read, as it may not even
            // say which series it belongs to.
            if (f.size() <= need) {
                m.refusal = shortRow(path, line, f, need + 1);
                return false;
            }
            const std::string name(f[static_cast<std::size_t>(id)]);
            auto it = index.find(name);
            if (it == index.end()) {
                // The size before the new entry is added is the place it will get, so the index is
                // written first.
                it = index.emplace(name, all.size()).first;
                all.push_back({name, SeriesBuilder(options, path), {}, 0});
            }
            Named& n = all[it->second];
            // A refused series skips its remaining rows while the others are still collected.
            if (!n.builder.open()) return true;
            if (dateCol >= 0)
                if (std::optional<TableRefusal> r = dateCell(f[static_cast<std::size_t>(dateCol)], L, n.track, path, line)) {
                    n.builder.refuse(*r);
                    return true;
                }
            const std::string_view cell = f[static_cast<std::size_t>(value)];
            if (std::optional<TableRefusal> r = valueCell(cell, L.decimalComma, path, line, v)) {
                n.builder.refuse(*r);
                return true;
            }
            n.builder.push(n.rows++, line, v, cell);
            return true;
        });
    if (fault) m.refusal = fault;
    // A fault of the file itself returns no series, not even those read up to that point.
    if (m.refusal) return m;
    finishAll(all, nullptr, m);
    return m;
}

MultiRead readWideTable(const std::string& path, const TableOptions& options) {
    MultiRead m;
    LineSource src(path);
    std::vector<Line> sniffed;
    if ((m.refusal = openSeveral(src, path, options, sniffed, m.layout))) return m;
    TableLayout& L = m.layout;
    // A list of numbers is one series, named like a column without a heading.
    if (L.flat) L.columns = {"1"};
    // An index column (consecutive integers under an index word or no header) is skipped.
    std::vector<int> cols;
    std::vector<std::string> f;
    for (std::size_t j = 0; j < L.columns.size(); ++j) {
        if (static_cast<int>(j) == L.dateColumn) continue;
        // A heading that is no index word keeps its column, however regular the numbers are.
        if (L.columns.size() > 1 && (!L.header || indexWord(L.columns[j]))) {
            bool consecutive = true;
            long last = 0, count = 0;
            bool headerSkipped = !L.header;
            for (const Line& l : sniffed) {
                if (blankLine(l.text)) continue;
                if (!headerSkipped) { headerSkipped = true; continue; }
                splitFields(l.text, L.delimiter, f);
                long iv = 0;
                const std::string cell = j < f.size() ? f[j] : "";
                const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), iv);
                // An empty cell gives no integer and so ends the search: a column with gaps is
                // data.
                if (ec != std::errc() || end != cell.data() + cell.size() || (count > 0 && iv != last + 1)) {
                    consecutive = false;
                    break;
                }
                last = iv;
                ++count;
            }
            // One row proves no run, so at least two are needed to drop a column.
            if (consecutive && count > 1) continue;
        }
        cols.push_back(static_cast<int>(j));
    }
    if (cols.empty()) {
        m.refusal = TableRefusal{TableFault::NoValues, path, {}, 0, {}, {}};
        return m;
    }
    std::deque<Named> all;
    // Entry k of `all` belongs to entry k of `cols`; the row function relies on the two having the
    // same order.
    for (int j : cols) all.push_back({L.columns[static_cast<std::size_t>(j)], SeriesBuilder(options, path), {}, 0});
    DateTrack shared;
    long row = 0;
    std::optional<float> v;
    const std::optional<TableRefusal> fault =
        forEachRow(src, sniffed, L, path, [&](long line, const std::vector<std::string_view>& fields, bool blank) {
            if (L.flat) {
                for (std::string_view cell : fields) {
                    if (std::optional<TableRefusal> r = valueCell(cell, L.decimalComma, path, line, v)) {
                        all.front().builder.refuse(*r);
                        return false;
                    }
                    all.front().builder.push(row++, line, v, cell);
                }
                return true;
            }
            if (blank) {
                if (L.columns.size() == 1) all.front().builder.push(row++, line, std::nullopt, {}, true);
                return true;
            }
            if (L.dateColumn >= 0) {
                if (static_cast<std::size_t>(L.dateColumn) >= fields.size() ||
                    (m.refusal = dateCell(fields[static_cast<std::size_t>(L.dateColumn)], L, shared, path, line)))
                    return false;
            }
            // Trouble in one column refuses that series only. Its builder ignores what is pushed
            // later, and the other columns go on.
            for (std::size_t k = 0; k < cols.size(); ++k) {
                Named& n = all[k];
                const std::size_t j = static_cast<std::size_t>(cols[k]);
                if (j >= fields.size()) {
                    n.builder.refuse(shortRow(path, line, fields, j + 1));
                    continue;
                }
                if (std::optional<TableRefusal> r = valueCell(fields[j], L.decimalComma, path, line, v)) {
                    n.builder.refuse(*r);
                    continue;
                }
                n.builder.push(row, line, v, fields[j]);
            }
            // Counts once per line for all columns, a refused one included, so the number stays in
            // step with the shared date track.
            ++row;
            return true;
        });
    if (fault) m.refusal = fault;
    if (m.refusal) return m;
    finishAll(all, L.dateColumn >= 0 ? &shared : nullptr, m);
    return m;
}

} // namespace veltrana

/*
 * Turns a series' date texts into a step between dates, and that step into the text of later
 * dates. Both directions go through parseDate, which reads the accepted forms into one record:
 * dateStep measures the distance between the last two dates, and dateAfter adds a multiple of it
 * to a date. Years, quarters and months are plain unit counts, while steps of days use the
 * std::chrono calendar. Text that does not parse gives an empty result, and no state is kept
 * between calls.
 */
#include "session/BatchDates.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace veltrana::batch {
namespace {

namespace ch = std::chrono;

// The codes of form are those of DateStep::form; parts that the text lacks keep 1.
struct Parsed {
    int form = 0;
    int year = 0, month = 1, day = 1, quarter = 1;
};

std::optional<int> digits(const std::string& s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return std::nullopt;
    int v = 0;
    const char* b = s.data() + at;
    const auto [p, ec] = std::from_chars(b, b + count, v);
    // from_chars accepts a minus sign and stops quietly at the first non-digit, so "-123" and
    // "20a4" have to be refused here.
    if (ec != std::errc() || p != b + count || b[0] == '-' || b[0] == '+') return std::nullopt;
    return v;
}

std::optional<Parsed> parseDate(const std::string& s) {
    Parsed d;
    const auto y = digits(s, 0, 4);
    if (!y) return std::nullopt;
    d.year = *y;
    if (s.size() == 4) return d;
    // Tested before the month form because "2024-Q3" has seven characters too.
    if (s.size() == 7 && s[4] == '-' && s[5] == 'Q') {
        const auto q = digits(s, 6, 1);
        if (!q || *q < 1 || *q > 4) return std::nullopt;
        d.form = 1;
        d.quarter = *q;
        return d;
    }
    if (s.size() < 7 || s[4] != '-') return std::nullopt;
    const auto m = digits(s, 5, 2);
    if (!m || *m < 1 || *m > 12) return std::nullopt;
    d.month = *m;
    if (s.size() == 7) {
        d.form = 2;
        return d;
    }
    if (s.size() != 10 || s[7] != '-') return std::nullopt;
    const auto day = digits(s, 8, 2);
    if (!day) return std::nullopt;
    d.day = *day;
    // A day such as 30 February or 00 passes the digit test and is refused here, so days() gets
    // real calendar dates.
    if (!ch::year_month_day(ch::year(d.year), ch::month(static_cast<unsigned>(d.month)),
                            ch::day(static_cast<unsigned>(d.day)))
             .ok())
        return std::nullopt;
    d.form = 3;
    return d;
}

long long monthIndex(const Parsed& d) {
    return static_cast<long long>(d.year) * 12 + (d.month - 1);
}

ch::sys_days days(const Parsed& d) {
    return ch::sys_days(ch::year_month_day(ch::year(d.year), ch::month(static_cast<unsigned>(d.month)),
                                           ch::day(static_cast<unsigned>(d.day))));
}

} // namespace

std::optional<DateStep> dateStep(const std::vector<std::string>& dates) {
    if (dates.empty()) return std::nullopt;
    const auto last = parseDate(dates.back());
    if (!last) return std::nullopt;
    DateStep step;
    step.form = last->form;
    step.unit = last->form == 0 ? DateUnit::Year : last->form == 1 ? DateUnit::Quarter : DateUnit::Month;
    if (dates.size() < 2) return step;
    const auto before = parseDate(dates[dates.size() - 2]);
    // Dates of two forms, such as "2024" and "2024-05", have no common unit to count in.
    if (!before || before->form != last->form) return std::nullopt;
    long long count = 0;
    switch (last->form) {
    case 0: count = last->year - before->year; break;
    // Quarters on one running count: 2023-Q4 is 8096 and 2024-Q1 is 8097, a step of 1.
    case 1: count = (last->year * 4LL + last->quarter) - (before->year * 4LL + before->quarter); break;
    case 2: count = monthIndex(*last) - monthIndex(*before); break;
    default:
        // 2024-01-15 then 2024-04-15 is 3 months; 2024-01-01 then 2024-01-08 is 7 days.
        if (last->day == before->day) {
            count = monthIndex(*last) - monthIndex(*before);
        } else {
            step.unit = DateUnit::Day;
            count = (days(*last) - days(*before)).count();
        }
    }
    // Refuses equal or descending dates, and bounds the count before it is narrowed to int.
    if (count < 1 || count > 100000) return std::nullopt;
    step.count = static_cast<int>(count);
    return step;
}

std::string dateAfter(const std::string& lastText, const DateStep& step, int steps) {
    const auto last = parseDate(lastText);
    if (!last) return {};
    char buf[32];
    const long long k = static_cast<long long>(step.count) * steps;
    switch (step.unit) {
    case DateUnit::Year: std::snprintf(buf, sizeof buf, "%04lld", last->year + k); break;
    case DateUnit::Quarter: {
        // The quarter counts from 0 here so that division splits year and quarter: 2024-Q3 plus 2
        // is 8100, giving 2025 and Q1.
        const long long q = last->year * 4LL + (last->quarter - 1) + k;
        std::snprintf(buf, sizeof buf, "%04lld-Q%lld", q / 4, q % 4 + 1);
        break;
    }
    case DateUnit::Month: {
        // 2024-11 plus 3 months is 24301, which gives year 2025 and remainder 1, so month 2.
        const long long m = monthIndex(*last) + k;
        const int year = static_cast<int>(m / 12), month = static_cast<int>(m % 12) + 1;
        if (step.form == 2) {
            std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
        } else {
            // A day the month lacks is its last day (31 January + 1 month: 28/29 February).
            const ch::year_month_day_last end{ch::year(year) / ch::month(static_cast<unsigned>(month)) / ch::last};
            const unsigned day = std::min(static_cast<unsigned>(last->day), static_cast<unsigned>(end.day()));
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02u", year, month, day);
        }
        break;
    }
    case DateUnit::Day: {
        const ch::year_month_day d{days(*last) + ch::days(k)};
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                      static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
        break;
    }
    }
    return buf;
}

std::optional<int> seasonalPeriod(const DateStep& step) {
    if (step.unit == DateUnit::Quarter && step.count == 1) return 4;
    if (step.unit == DateUnit::Month && step.count == 1) return 12;
    // Quarterly data written as months: four steps of 3 months make a year.
    if (step.unit == DateUnit::Month && step.count == 3) return 4;
    if (step.unit == DateUnit::Day && step.count == 1) return 7;
    if (step.unit == DateUnit::Day && step.count == 7) return 52;
    return std::nullopt;
}

} // namespace veltrana::batch

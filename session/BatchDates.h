#pragma once
// The dates of a forecast beyond a series' last date, and the seasonal period they imply.
// Dates are ISO text: "YYYY" (yearly), "YYYY-Qn" (quarterly), "YYYY-MM" (monthly) or
// "YYYY-MM-DD" (a step of whole months when the last two share their day, else of days).
// The step is the one between the last two dates (one unit when there is one date).
#include <optional>
#include <string>
#include <vector>

namespace veltrana::batch {

enum class DateUnit { Year, Quarter, Month, Day };

struct DateStep {
    DateUnit unit = DateUnit::Year;
    int count = 1; // units per step, at least 1
    int form = 0;  // the text form of the dates: 0 "YYYY", 1 "YYYY-Qn", 2 "YYYY-MM", 3 "YYYY-MM-DD"
};

// None when the dates are missing, do not parse, or do not advance.
std::optional<DateStep> dateStep(const std::vector<std::string>& dates);

// The date `steps` steps after `last`, in the form of the series' dates.
std::string dateAfter(const std::string& last, const DateStep& step, int steps);

// The period of a yearly cycle at that step: 4 quarters, 12 months, 7 days a week, 52
// weeks; none for years or other steps.
std::optional<int> seasonalPeriod(const DateStep& step);

} // namespace veltrana::batch

#pragma once
// The series the automatic order search runs on, from the working files.
#include <vector>

namespace veltrana {


enum class AutoSeriesStatus {
    Ready,
    NoDataFile,      // "filename.tmp" missing or names no readable file
    TrendStepsFirst, // the plan's trend steps cannot be fitted on the series
    TooFewValues     // the data file holds fewer values than the analysis count
};

struct AutoSeries {
    AutoSeriesStatus status = AutoSeriesStatus::NoDataFile;
    std::vector<double> values; // the first `count` values of the imported series
    int found = 0;              // values read
    int trendSteps = 0;         // trend steps removed in memory first
};

// The series the ARIMA step of the current plan would fit: the imported data file named
// in "filename.tmp", with the trend steps of "trendexp.tmp" removed in memory (no
// exclusion marks), its first `count` values.
AutoSeries autoSearchSeries(int count);

} // namespace veltrana

#pragma once
// The automatic order choice on the program's own data, as the ARIMA window and the
// runner use it: the in-memory precise fit of each candidate, and the series the ARIMA
// step would be fitted on.
#include "model/OrderSearch.h"

#include <string>
#include <vector>

namespace veltrana {

// A candidate is fitted with the precise conditional least squares (model/PreciseFit.h)
// from two starts, the fit's own (part 0) and a Hannan-Rissanen regression (part 1, not ok
// when that start cannot be formed or equals the first); bestOfParts keeps the lower sum
// of squares, the first start's on a tie. Pure: safe on any thread.
constexpr int kPreciseCandidateParts = 2;
CandidateFit preciseCandidatePart(std::span<const double> w, const CandidateOrder& order, int period,
                                  int firstResidual, int part);

// The Hannan-Rissanen start of model/PreciseFit.h for the coefficients of the candidate's
// factors (without the mean). Zeros where the regression cannot be formed.
std::vector<double> hannanRissanenStart(std::span<const double> w, const CandidateOrder& order, int period);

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

// searchArimaOrders with the parts of preciseCandidatePart.
OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

} // namespace veltrana

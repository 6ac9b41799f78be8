#pragma once
// The automatic order choice on the program's own data, as the ARIMA window and the
// runner use it: the in-memory precise fit of each candidate, and the series the ARIMA
// step would be fitted on.
#include "model/OrderSearch.h"

#include <string>
#include <vector>

namespace veltrana {

// Fits a candidate with the precise conditional least squares (model/PreciseFit.h) from
// two starts, the fit's own and a Hannan-Rissanen regression, and keeps the lower sum of
// squares (the first start's on a tie). Pure: safe on any thread.
CandidateFit preciseCandidateFit(std::span<const double> w, const CandidateOrder& order, int period,
                                 int firstResidual);
// The fit from one of those starts: part 0 the fit's own, part 1 Hannan-Rissanen (not ok
// when that start cannot be formed or equals the first); bestOfParts of the two is
// preciseCandidateFit.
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

// searchArimaOrders with the parts of preciseCandidateFit.
OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

} // namespace veltrana

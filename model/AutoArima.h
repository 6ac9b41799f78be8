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

// The automatic model as the ARIMA step will keep it: the search, then each healthy
// candidate in rank order fitted exactly as the step fits it (the precise fit from every
// value, on the values as the step reads them, with the candidate's constant); the first
// whose kept fit is stationary and invertible is the winner. When none is, or the series
// is too short for the search, the mean, naive or drift model.
struct AutoChoice {
    OrderSearchResult search; // ranked.front() is the kept model when found()
    std::vector<CandidateResult> passedOver; // ranked before the winner, unhealthy as kept
    // The kept fit: phi, theta (the recursion's sign), the seasonal factors and c0 in the
    // step's scaled unit.
    std::vector<double> phi, theta, Phi, Theta;
    double c0 = 0;
    bool seasonDropped = false; // the period was too long for the series and left out
    bool found() const { return search.found(); }
    // The step's settings for the winner.
    ConstantChoice constant() const {
        return search.winner().order.withMean ? ConstantChoice::Yes : ConstantChoice::No;
    }
};
AutoChoice chooseAutoModel(std::span<const double> series, OrderSearchOptions options,
                           const std::atomic<bool>* cancel = nullptr, const SearchProgress& progress = {});

// searchArimaOrders with the parts of preciseCandidatePart.
OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

} // namespace veltrana

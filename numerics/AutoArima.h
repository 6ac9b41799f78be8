#pragma once
// The automatic order choice on the program's own data, as the ARIMA window and the
// runner use it: the in-memory precise fit of each candidate, and the series the ARIMA
// step would be fitted on.
#include "numerics/OrderSearch.h"

#include <string>
#include <vector>

namespace veltrana {

// A candidate is fitted with the precise conditional least squares (numerics/PreciseFit.h)
// from two starts, the fit's own (part 0) and a Hannan-Rissanen regression (part 1, not ok
// when that start cannot be formed or equals the first); bestOfParts keeps the lower sum
// of squares, the first start's on a tie. With `exact`, part 0 is the whole of
// fitPreciseFromStarts with the exact likelihood (ss its deviance over every value of w,
// residuals the count of w) and part 1 is not ok. Pure: safe on any thread.
constexpr int kPreciseCandidateParts = 2;
CandidateFit preciseCandidatePart(std::span<const double> w, const CandidateOrder& order, int period,
                                  int firstResidual, int part);
CandidateFit preciseCandidatePart(std::span<const double> w, const CandidateOrder& order, int period,
                                  int firstResidual, int part, bool exact);
// The parts the options ask for (exact as options.exactLikelihood).
CandidatePartFitter candidatePartFitter(const OrderSearchOptions& options);

// The Hannan-Rissanen start of numerics/PreciseFit.h for the coefficients of the candidate's
// factors (without the mean). Zeros where the regression cannot be formed.
std::vector<double> hannanRissanenStart(std::span<const double> w, const CandidateOrder& order, int period);
// The pruned search's stages of the exact fit: the screen runs at most kScreenPasses passes
// of the conditional fit from the Hannan-Rissanen start and takes the exact deviance there;
// the refinement is the exact likelihood from the screen's point (the exact part of
// preciseCandidatePart when the screen failed or its point is of no use).
constexpr int kScreenPasses = 8;
StagedFitter stagedExactFitter();
// searchArimaOrders with the parts of preciseCandidatePart (exact as options.exactLikelihood),
// pruned by stagedExactFitter when options.kind says so.
OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

// fitSearchedOrder with the parts of preciseCandidatePart.
CandidateResult refitArimaOrder(std::span<const double> series, const OrderSearchOptions& options, int d, int D,
                                const CandidateOrder& order);

} // namespace veltrana

#pragma once
// The automatic choice of the ARIMA orders: d by the KPSS test (numerics/UnitRoot.h), then
// p and q by the AICc of the conditional least-squares fit of every candidate, all on one
// common span of residuals so their criteria compare. Candidates are fitted in memory,
// spread over the shared worker pool; each candidate's numbers depend only on its own
// fit, and the ranking breaks ties by the candidate's place in a fixed order, so the
// choice is the same for any thread count.
#include "numerics/ArimaSettings.h"

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

// A candidate needs this many residuals for each refined parameter.
constexpr int kResidualsPerParameter = 3;
// A root modulus (of the inverse roots) at or above this counts as on the unit circle.
constexpr double kRootModulusLimit = 1.0 / 1.01;

// One candidate model of the differenced series; P and Q are the seasonal orders.
struct CandidateOrder {
    int p = 0;
    int q = 0;
    int P = 0;
    int Q = 0;
    bool withMean = true; // the constant: a mean (d + D = 0) or a drift (d + D = 1)
    int parameterCount() const { return p + q + P + Q + (withMean ? 1 : 0); }
};

// What a fit of one candidate gives back.
struct CandidateFit {
    bool ok = false;           // false: the fit faulted or did not converge
    double ss = 0;             // sum of squared residuals over the span
    int residuals = 0;         // m, residuals in the sum
    // Largest modulus of the inverse AR roots (0 without AR), and the same for the MA part;
    // NaN when left to be worked out from phi and theta (rootMaxOf), as only a report needs it.
    double arRootMax = 0;
    double maRootMax = 0;
    std::vector<double> phi;   // phi_1..phi_p as fitted
    std::vector<double> theta; // theta_1..theta_q, the sign of the float fit's recursion
    double mean = 0;
    bool cut = false; // stopped because searchOutOfTime() said so: the candidate counts as not fitted
};

// Polled by a fitter between its passes: whether the search this thread fits for has
// passed its time limit or been cancelled (false outside a search). A fit that stops for it returns a
// CandidateFit with cut set.
bool searchOutOfTime();

// Fits `order` (with the seasonal orders at lag multiples of `period`) to the differenced
// series w (0-based) with residuals from position `firstResidual` (1-based, as in the
// ARIMA record) to the end. Must not throw for a
// numerical failure (return ok = false), and must give the same bits on any thread.
using CandidateFitter = std::function<CandidateFit(std::span<const double> w, const CandidateOrder& order,
                                                   int period, int firstResidual)>;

// A candidate's fit in independent parts (the precise fit's starts): part 0..parts-1 of
// a candidate, each a pure function of its arguments, so the parts of all candidates
// share the threads in pieces smaller than a whole candidate. The candidate's fit is
// bestOfParts of its parts in part order.
using CandidatePartFitter = std::function<CandidateFit(std::span<const double> w, const CandidateOrder& order,
                                                       int period, int firstResidual, int part)>;

// The first part that is ok, replaced by a later ok part only when its sum of squares is
// lower; not ok when none is.
CandidateFit bestOfParts(std::span<CandidateFit> parts);

// The pruned search's fitter in two stages. screen: the candidate's cheap fit, with ss a
// criterion close to the refined one's, to rank the candidates for refining; refine: the
// full fit, given what screen returned (ok or not). Both pure, as CandidateFitter.
struct StagedFitter {
    std::function<CandidateFit(std::span<const double> w, const CandidateOrder& order, int period, int firstResidual)>
        screen;
    std::function<CandidateFit(std::span<const double> w, const CandidateOrder& order, int period, int firstResidual,
                               const CandidateFit& screened)>
        refine;
};

enum class CandidateVerdict {
    Chosen,          // the winner (first of the ranked table)
    Accepted,        // a healthy fit, ranked by AICc
    NotStationary,   // the AR part has a root on or inside the unit circle
    NotInvertible,   // the MA part has a root on or inside the unit circle
    TooFewResiduals, // fewer than kResidualsPerParameter residuals per parameter
    FitFailed,       // the fit faulted or did not converge
    NotRun,          // cancelled or out of time before it was fitted
    NotRefined       // the pruned search's screen put it too far behind the best to refine
};

struct CandidateResult {
    CandidateOrder order;
    CandidateVerdict verdict = CandidateVerdict::NotRun;
    int parameters = 0; // CandidateOrder::parameterCount
    int residuals = 0;  // m
    double ss = 0;
    double sigma2 = 0; // SS / (m - P)
    double aic = 0;    // m ln(SS/m) + 2(P+1)
    double aicc = 0;   // AIC + 2(P+1)(P+2)/(m-P-2)
    double bic = 0;    // m ln(SS/m) + (P+1) ln m
    double arRootMax = 0; // NaN: not worked out yet (rootMaxOf)
    double maRootMax = 0;
    CandidateFit fit;
};

// A candidate's largest inverse root moduli, from its fit's coefficients when not yet known.
struct RootMaxima {
    double ar, ma;
};
RootMaxima rootMaxOf(const CandidateResult& c);

constexpr int kDefaultTotalOrder = 5;
constexpr double kDefaultParsimonyMargin = 2.0;
// P, Q <= 1: the conditional fit starts each seasonal MA lag with s zero residuals, and
// with Q = 2 on a few years of data the seasonal MA runs to the invertibility boundary
// and forecasts worse than the simpler models.
constexpr int kDefaultSeasonalSearchOrder = 1;
constexpr int kWideSeasonalSearchOrder = 2; // with the wider search
constexpr int kMaxSeasonalOrder = 3;
constexpr int kMaxSeasonalSearchDifferencing = 1;

// Of AICc; a candidate's full fit rarely falls further below its screen's, even with the
// non-seasonal parsimony margin on top (the study in scripts/arima-study).
constexpr double kPruneMargin = 6.0;

struct OrderSearchOptions {
    int maxP = kDefaultSearchOrder;
    int maxQ = kDefaultSearchOrder;
    int maxD = kMaxSearchDifferencing;
    int fixedD = -1; // >= 0: take this d, no unit-root test
    // The seasonal part: a period of 2 or more adds seasonal candidates.
    int period = 0;
    int maxSeasonalP = kDefaultSeasonalSearchOrder;
    int maxSeasonalQ = kDefaultSeasonalSearchOrder;
    int maxSeasonalD = kMaxSeasonalSearchDifferencing;
    int fixedSeasonalD = -1; // >= 0: take this D, no seasonal test
    // Auto: each order with and without the constant while d + D < 2, without after two
    // differences; Yes, No: every candidate with, without.
    ConstantChoice constant = ConstantChoice::Auto;
    // p + q + P + Q at most this (0: no bound beyond the single orders).
    int maxTotalOrder = kDefaultTotalOrder;
    // The winner is the candidate with the fewest parameters among those whose AICc is
    // within this margin of the lowest (lowest AICc among equals); 0 takes the lowest.
    double parsimonyMargin = kDefaultParsimonyMargin;
    double timeLimitSeconds = 30; // the search stops launching fits after this
    // Rank by the exact likelihood (numerics/ExactLikelihood.h) instead of the conditional
    // sum of squares; the automatic ARIMA does.
    bool exactLikelihood = false;
    // With exactLikelihood (and a staged fitter): which candidates are refined.
    SearchKind kind = SearchKind::Pruned;
    double pruneMargin = kPruneMargin;
    // The first residual the run's own fit of an order will use (1-based, differenced
    // series). When it differs from the common span, the winner is refitted there and
    // passed over if that fit is unhealthy, since the run keeps that fit, not the ranked one.
    std::function<int(const CandidateOrder&)> runFirstResidual;
    bool seasonal() const { return period >= 2; }
};

enum class OrderSearchStatus {
    Done,        // every candidate was fitted (or rejected before its fit)
    TimedOut,    // the time limit stopped it; the choice is among the first candidates
    Cancelled,   // the cancel flag stopped it; no choice
    NoCandidate, // every candidate was rejected
    TooShort     // the series is too short for any model after differencing
};

// What the search fell back to when no candidate could be kept (too short a series, or
// every candidate rejected): ARIMA(0,0,0) with a mean, (0,1,0) without (naive) or with a
// drift, without a seasonal part.
enum class SearchFallback { None, Mean, Naive, Drift };

struct OrderSearchResult {
    OrderSearchStatus status = OrderSearchStatus::NoCandidate;
    int d = 0;
    std::vector<double> kpss; // the statistic of each series tested, d = 0 first
    int period = 0;
    int D = 0;                    // seasonal differences
    double seasonalStrength = -1; // of the series tested for D (-1: not tested)
    int firstResidual = 0;        // the common span starts here (1-based, differenced series)
    int maxP = 0, maxQ = 0;       // the orders searched, after shortening to the series
    int maxSeasonalP = 0, maxSeasonalQ = 0;
    SearchFallback fallback = SearchFallback::None;
    // The winner, then the other healthy candidates by rising AICc, then the rejected ones
    // in search order.
    std::vector<CandidateResult> ranked;
    bool found() const { return !ranked.empty() && ranked.front().verdict == CandidateVerdict::Chosen; }
    bool seasonal() const { return period >= 2; }
    const CandidateResult& winner() const { return ranked.front(); }
};

// Whether a model refines a mean by default: always without a seasonal part (as the
// float fit does); with one only while d + D < 2, since a constant after two
// differences is a trend in the slope that a forecast should not extrapolate.
inline bool seasonalModelHasMean(bool seasonal, int d, int D) {
    return !seasonal || d + D < 2;
}

// The fallback model's orders and constant, as a winner of the search: result.d, the
// winner's order and the period (0) set, and one Chosen entry in ranked.
void applyFallback(OrderSearchResult& result, SearchFallback fallback);
// The fallback for `series` with the search's d: the mean when d = 0, else naive or drift
// by the AICc of the first differences.
SearchFallback chooseFallback(std::span<const double> series, int d);

// The first residual of the run's fit with "Use every value": after the p + sP values the
// AR side needs.
inline int everyValueFirstResidual(const CandidateOrder& o, int period) {
    return o.p + (period >= 2 ? period * o.P : 0) + 1;
}

// The options of "Auto" in the ARIMA window and of `--arima auto`: p and q up to
// maxOrder (the default when 0; the total and the seasonal orders widen with it), the
// seasonal period, and the run's fit from the earliest residual with "Use every value"
// or a seasonal part.
OrderSearchOptions autoSearchOptions(int maxOrder, int period, bool allValues);

// What the search reports while it runs: fits finished out of the total.
using SearchProgress = std::function<void(int done, int total)>;

// The candidates in search order: by rising p + q + P + Q (at most maxTotal when it is
// positive), then by rising p, q, P.
std::vector<CandidateOrder> searchCandidates(int maxP, int maxQ, int maxSeasonalP = 0, int maxSeasonalQ = 0,
                                             int maxTotal = 0);

// The criteria of a fit with m residuals and P refined parameters (sigma^2 as a further
// one); m > P + 2 is needed for AICc.
struct Criteria {
    double sigma2, aic, aicc, bic;
};
Criteria criteriaOf(double ss, int m, int P);

// Searches the orders of `series` (the working series, in any unit). `cancel`, when
// given, is polled before every fit.
OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const CandidateFitter& fitter, const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});
// The same with each candidate fitted in `parts` parts; a candidate counts as fitted (for
// the progress, a cancel and the time limit) once all its parts are.
OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const CandidatePartFitter& fitter, int parts,
                                    const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

// The pruned search (SearchKind::Pruned) with a staged fitter; candidates it does not
// refine are ranked with the rejected ones as NotRefined, their criteria those of the
// screen; a candidate whose screen failed is always refined. Choice and table the same
// for any thread count.
OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const StagedFitter& fitter, const std::atomic<bool>* cancel = nullptr,
                                    const SearchProgress& progress = {});

// One order refitted as a search with `options` on `series` would fit it when d and D are
// given: the same differences, the same first residual (from the orders the series allows),
// both parts, the same verdict (Accepted when healthy). For reusing a search's choice on a
// longer or shorter stretch of the series without searching again.
CandidateResult fitSearchedOrder(std::span<const double> series, const OrderSearchOptions& options,
                                 const CandidatePartFitter& fitter, int parts, int d, int D,
                                 const CandidateOrder& order);

} // namespace veltrana

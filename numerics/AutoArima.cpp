/*
 * Fits single candidate orders for the automatic search, by the conditional sum of squares or the
 * exact likelihood, and hands those fits to the generic search as callbacks. An order becomes an
 * ArmaStructure, a start vector is formed, the fit runs, and its result is copied into a
 * CandidateFit. A failed fit comes back default-constructed and a fit stopped for lack of time
 * comes back with cut set, so the two stay distinct. chooseArimaOrders picks the staged or the
 * part-by-part route, and refitArimaOrder tests the same two options so that a refit follows the
 * route of the search.
 */
#include "numerics/AutoArima.h"

#include "numerics/ExactLikelihood.h"
#include "numerics/PreciseFit.h"
#include "numerics/TrendFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace veltrana {
namespace {

ArmaStructure structureOf(const CandidateOrder& o, int period) {
    return ArmaStructure::seasonal(o.p, o.q, period, o.P, o.Q, o.withMean);
}

// The callback returns true to carry on, hence the negation. Once searchOutOfTime() holds, the fit
// stops with PreciseStop::Cancelled, which the callers turn into a cut result.
auto cancelPoll() {
    return [](int) { return !searchOutOfTime(); };
}

// The caller passes the residual count because the exact criterion covers every value of w, not
// just the residuals from firstResidual on. The root maxima are not worked out here, and NaN marks
// them as unknown.
CandidateFit fitOf(const PreciseFitResult& r, int residuals) {
    CandidateFit fit;
    fit.ok = true;
    fit.ss = r.criterion();
    fit.residuals = residuals;
    fit.mean = r.model.mean;
    fit.phi = r.model.phi;
    fit.theta = r.model.theta;
    fit.arRootMax = std::numeric_limits<double>::quiet_NaN();
    fit.maRootMax = std::numeric_limits<double>::quiet_NaN();
    return fit;
}

// The pruned search's screen fit: a few passes of the conditional fit from the
// Hannan-Rissanen start (the default start when it cannot be formed). Throws as fitPrecise.
PreciseFitResult screenFit(std::span<const double> w, const ArmaStructure& structure, int firstResidual) {
    PreciseFitSettings settings;
    settings.firstResidual = firstResidual;
    settings.maxPasses = kScreenPasses;
    std::vector<double> start = hannanRissanenStart(structure, w);
    if (start.empty()) start = defaultPreciseStart(structure, w);
    return fitPrecise(structure, w, settings, start, cancelPoll());
}

CandidateFit cutFit() {
    CandidateFit cut;
    cut.cut = true;
    return cut;
}

// The screen: the screen fit and the exact deviance there (over every value of w) as ss.
// Close enough to rank the candidates for refining.
CandidateFit screenCandidate(std::span<const double> w, const ArmaStructure& structure, int firstResidual) {
    try {
        const PreciseFitResult r = screenFit(w, structure, firstResidual);
        if (r.stop == PreciseStop::Cancelled) return cutFit();
        // Coefficients from a fit whose sum of squares is not finite are no basis for the exact
        // deviance, so the screen counts as failed.
        if (!std::isfinite(r.ss)) return {};
        CandidateFit fit = fitOf(r, static_cast<int>(w.size()));
        // Replaces the criterion set by fitOf, so that screens and full exact fits are on one
        // scale and the search can compare them.
        fit.ss = exactDeviance(w, r.model.mean, r.model.phi, r.model.theta);
        if (!std::isfinite(fit.ss)) return {};
        return fit;
    } catch (const std::exception&) {
        // An order the fit throws on fails alone and does not end the search. stagedExactFitter
        // still gives such a candidate the full exact fit.
        return {};
    }
}

// Both starts and the exact likelihood from the better, as the step fits (one part).
CandidateFit exactCandidate(std::span<const double> w, const ArmaStructure& structure, int firstResidual) {
    PreciseFitSettings settings;
    settings.firstResidual = firstResidual;
    settings.exactLikelihood = true;
    try {
        const std::optional<PreciseFitResult> r = fitPreciseFromStarts(structure, w, settings, cancelPoll());
        // Tested before the criterion: a stopped fit can hold a finite value and would otherwise
        // be ranked as a finished one.
        if (r && r->stop == PreciseStop::Cancelled) {
            CandidateFit cut;
            cut.cut = true;
            return cut;
        }
        if (!r || !std::isfinite(r->criterion())) return {};
        // Compared on the deviance over every differenced value.
        return fitOf(*r, static_cast<int>(w.size()));
    } catch (const std::exception&) {
        return {};
    }
}

// The pruned search's refinement: the exact likelihood from the screen's point, in place of
// the two full conditional fits the exhaustive search starts it from (about half its cost).
// A point the exact fit cannot use falls back to those.
CandidateFit exactFromScreen(std::span<const double> w, const ArmaStructure& structure, int firstResidual) {
    try {
        // Run again because the screen's CandidateFit does not carry the PreciseFitResult that the
        // refinement continues from. The same inputs lead back to the screen's point, at the cost
        // of at most kScreenPasses passes.
        PreciseFitResult r = screenFit(w, structure, firstResidual);
        if (r.stop == PreciseStop::Cancelled) return cutFit();
        if (!std::isfinite(r.ss)) return exactCandidate(w, structure, firstResidual);
        // Works on r in place, so the stop reason has to be read again afterwards, and the finite
        // check below reads criterion() instead of ss.
        refineExactLikelihood(structure, w, firstResidual, r, cancelPoll());
        if (r.stop == PreciseStop::Cancelled) return cutFit();
        if (!std::isfinite(r.criterion())) return exactCandidate(w, structure, firstResidual);
        return fitOf(r, static_cast<int>(w.size()));
    } catch (const std::exception&) {
        return exactCandidate(w, structure, firstResidual);
    }
}

} // namespace

std::vector<double> hannanRissanenStart(std::span<const double> w, const CandidateOrder& o, int period) {
    const ArmaStructure structure = structureOf(o, period);
    const std::vector<double> beta = hannanRissanenStart(structure, w);
    // The entries of beta before this index belong to the mean. Both returns leave them out, so
    // the caller gets parameterCount() - first values whether or not the regression could be
    // formed.
    const int first = structure.firstCoefficient();
    if (beta.empty())
        return std::vector<double>(static_cast<size_t>(structure.parameterCount() - first), 0.0);
    return {beta.begin() + first, beta.end()};
}

CandidateFit preciseCandidatePart(std::span<const double> w, const CandidateOrder& order, int period,
                                  int firstResidual, int part) {
    return preciseCandidatePart(w, order, period, firstResidual, part, false);
}

CandidateFit preciseCandidatePart(std::span<const double> w, const CandidateOrder& order, int period,
                                  int firstResidual, int part, bool exact) {
    const ArmaStructure structure = structureOf(order, period);
    // exactCandidate already tries both starts, so part 1 has nothing left to fit and its empty
    // result leaves the choice to part 0.
    if (exact) return part == 0 ? exactCandidate(w, structure, firstResidual) : CandidateFit{};
    std::vector<double> start = defaultPreciseStart(structure, w);
    if (part == 1) {
        std::vector<double> hr = hannanRissanenStart(structure, w);
        // An identical start would only repeat the fit of part 0.
        if (hr.empty() || hr == start) return {};
        start = std::move(hr);
    }
    PreciseFitSettings settings;
    settings.firstResidual = firstResidual;
    CandidateFit fit;
    try {
        const PreciseFitResult r =
            fitPrecise(structure, w, settings, start, [](int) { return !searchOutOfTime(); });
        if (r.stop == PreciseStop::Cancelled) {
            fit.cut = true;
            return fit;
        }
        if (!std::isfinite(r.ss)) return {};
        fit.ok = true;
        fit.ss = r.ss;
        // The conditional sum covers just the residuals the fit formed, so their own number goes
        // with it, where the exact fits count all of w.
        fit.residuals = r.residualCount;
        fit.mean = r.model.mean;
        fit.phi = r.model.phi;
        fit.theta = r.model.theta;
        fit.arRootMax = std::numeric_limits<double>::quiet_NaN();
        fit.maRootMax = std::numeric_limits<double>::quiet_NaN();
    } catch (const std::exception&) {
        return {}; // a start the fit cannot work from; the other may do
    }
    return fit;
}

CandidatePartFitter candidatePartFitter(const OrderSearchOptions& options) {
    // Copied out of the options so that the returned fitter holds no reference to them and may
    // outlive them.
    const bool exact = options.exactLikelihood;
    return [exact](std::span<const double> w, const CandidateOrder& o, int period, int first, int part) {
        return preciseCandidatePart(w, o, period, first, part, exact);
    };
}

StagedFitter stagedExactFitter() {
    return {[](std::span<const double> w, const CandidateOrder& o, int period, int first) {
                return screenCandidate(w, structureOf(o, period), first);
            },
            [](std::span<const double> w, const CandidateOrder& o, int period, int first,
               const CandidateFit& screened) {
                // Only the ok flag of the screen is used. A failed screen sends the candidate to
                // the full exact fit instead of dropping it.
                return screened.ok ? exactFromScreen(w, structureOf(o, period), first)
                                   : exactCandidate(w, structureOf(o, period), first);
            }};
}

OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel, const SearchProgress& progress) {
    // Pruning applies to the exact likelihood alone: with the conditional criterion, a kind of
    // Pruned still takes the part-by-part route below.
    if (options.exactLikelihood && options.kind == SearchKind::Pruned)
        return searchArimaOrders(series, options, stagedExactFitter(), cancel, progress);
    return searchArimaOrders(series, options, candidatePartFitter(options), kPreciseCandidateParts, cancel, progress);
}

CandidateResult refitArimaOrder(std::span<const double> series, const OrderSearchOptions& options, int d, int D,
                                const CandidateOrder& order) {
    if (options.exactLikelihood && options.kind == SearchKind::Pruned) {
        // The pruned search's own fit of a candidate it refines, as one part.
        const CandidatePartFitter staged = [](std::span<const double> w, const CandidateOrder& o, int period,
                                              int first, int part) {
            if (part != 0) return CandidateFit{};
            const ArmaStructure structure = structureOf(o, period);
            const CandidateFit screened = screenCandidate(w, structure, first);
            // A cut screen is not ok either, so without this line the next one would start a full
            // exact fit after the time has run out.
            if (screened.cut) return screened;
            return screened.ok ? exactFromScreen(w, structure, first) : exactCandidate(w, structure, first);
        };
        // One part, since the lambda does both stages itself; the route below passes
        // kPreciseCandidateParts.
        return fitSearchedOrder(series, options, staged, 1, d, D, order);
    }
    return fitSearchedOrder(series, options, candidatePartFitter(options), kPreciseCandidateParts, d, D, order);
}

} // namespace veltrana

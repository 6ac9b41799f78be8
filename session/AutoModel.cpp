/*
 * Runs the order search, then fits its healthy candidates again on the full series, best first,
 * and keeps the first whose fit is still healthy. That fit is stored with the settings, options
 * and values it came from, so a later step can ask for it and skip the work if its own input is
 * identical. When no candidate survives, a pruned search may be repeated exhaustively, and after
 * that a simple fallback model is tried. The ranked list is rebuilt on the way, so it shows the
 * final verdicts and not those of the search.
 */
#include "session/AutoModel.h"

#include "numerics/ArimaFit.h"
#include "numerics/ModelHealth.h"
#include "session/SeasonalFit.h"
#include "workfiles/SeasonalPart.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace veltrana {
namespace {

// The step's fit of one candidate in memory; false when it is refused, fails or is unhealthy.
bool keptFit(std::span<const float> values, const OrderSearchResult& r, const CandidateOrder& o, bool exact,
             AutoChoice& out, CandidateVerdict& verdict) {
    const int count = static_cast<int>(values.size());
    // Starts from the dialog's settings, then moves the first residual to the earliest position
    // order p allows, so the fit uses as many values as it can.
    ArimaSettings settings = dialogSettings(count, r.d, o.p, o.q);
    settings.firstResidual = earliestFirstResidual(o.p);
    // The search has already decided on the constant, so the fit is told Yes or No and never left
    // to choose.
    const ConstantChoice constant = o.withMean ? ConstantChoice::Yes : ConstantChoice::No;
    // Set in advance, so each early return below reports a failed fit until there is a model whose
    // health can be judged.
    verdict = CandidateVerdict::FitFailed;
    if (r.period >= 2) {
        const SeasonalModelFit fit =
            fitSeasonalModel(settings, {r.period, r.D, o.P, o.Q}, constant, values, {}, exact);
        if (fit.outcome.status != SeasonalFitStatus::Done) return false;
        SeasonalPart part;
        part.settings = {r.period, r.D, o.P, o.Q};
        part.fitted = true;
        part.Phi = fit.Phi;
        part.Theta = fit.Theta;
        const ExpandedSeasonal whole = expandSeasonalModel(fit.phi, fit.theta, part);
        // The seasonal differences are no root of the stationary part.
        SeasonalPart undifferenced = part;
        // The factor (1 - B^s)^D has all its roots on the unit circle: with period 12 and D = 1
        // there are twelve of modulus 1. Left in, they would make every seasonally differenced
        // model look non-stationary, so the AR side is expanded with D = 0.
        undifferenced.settings.D = 0;
        const ExpandedSeasonal arma = expandSeasonalModel(fit.phi, fit.theta, undifferenced);
        const ModelHealth health = modelHealth(arma.ar, whole.ma);
        verdict = !health.stationary()   ? CandidateVerdict::NotStationary
                  : !health.invertible() ? CandidateVerdict::NotInvertible
                                         : CandidateVerdict::Accepted;
        // The output is written only past this point, so a rejected candidate leaves nothing
        // behind in it.
        if (verdict != CandidateVerdict::Accepted) return false;
        out.phi = fit.phi;
        out.theta = fit.theta;
        out.Phi = fit.Phi;
        out.Theta = fit.Theta;
        out.c0 = fit.c0;
        ArimaFitOptions options;
        options.precise = true;
        options.constant = constant;
        options.exact = exact;
        // The values are copied, so the kept fit does not depend on the caller's buffer. Of the
        // last two members just one is filled, which tells keptFitFor the kind of fit.
        out.kept = AutoChoice::KeptFit{settings, part.settings, options, {values.begin(), values.end()}, {}, fit};
        return true;
    }
    ArimaFitOptions options;
    options.precise = true;
    options.constant = constant;
    options.exact = exact;
    const ArimaFitOutcome fit = fitArimaModel(settings, values, options);
    // A fit that stopped before its tolerance still counts here, as it does in the file step; the
    // seasonal branch takes only Done.
    if (fit.status != ArimaFitStatus::Done && fit.status != ArimaFitStatus::NotConverged) return false;
    verdict = !fit.health.stationary()   ? CandidateVerdict::NotStationary
              : !fit.health.invertible() ? CandidateVerdict::NotInvertible
                                         : CandidateVerdict::Accepted;
    if (verdict != CandidateVerdict::Accepted) return false;
    out.phi = fit.phi;
    out.theta = fit.theta;
    out.Phi.clear();
    out.Theta.clear();
    out.c0 = fit.c0;
    out.kept = AutoChoice::KeptFit{settings, {}, options, {values.begin(), values.end()}, fit, {}};
    return true;
}

// Floats are compared by their bits: 0 and -0 differ, and a NaN equals the same NaN. The kept fit
// stands in for a new one only if the input is exactly the same.
bool sameSettings(const ArimaSettings& a, const ArimaSettings& b) {
    return a.analysisCount == b.analysisCount && a.d == b.d && a.p == b.p && a.q == b.q &&
           std::bit_cast<std::uint32_t>(a.initialDamping) == std::bit_cast<std::uint32_t>(b.initialDamping) &&
           std::bit_cast<std::uint32_t>(a.dampingFactor) == std::bit_cast<std::uint32_t>(b.dampingFactor) &&
           std::bit_cast<std::uint32_t>(a.tolerance) == std::bit_cast<std::uint32_t>(b.tolerance) &&
           a.maStartMethod == b.maStartMethod &&
           std::bit_cast<std::uint32_t>(a.scaleDivisor) == std::bit_cast<std::uint32_t>(b.scaleDivisor) &&
           a.firstResidual == b.firstResidual;
}

} // namespace

// Null means there is no matching fit and the caller has to make one. Otherwise the pointer leads
// into the given choice and is valid only as long as that object and its kept fit.
const AutoChoice::KeptFit* keptFitFor(const AutoChoice& choice, const ArimaSettings& record,
                                      const SeasonalSettings& seasonal, const ArimaFitOptions& options,
                                      std::span<const float> values) {
    if (!choice.found() || !choice.kept) return nullptr;
    const AutoChoice::KeptFit& k = *choice.kept;
    if (!sameSettings(k.settings, record) || options.precise != k.options.precise ||
        options.constant != k.options.constant || options.exact != k.options.exact)
        return nullptr;
    // An active season needs a kept seasonal fit with equal settings; without one, only a plain
    // ARIMA fit will do.
    if (seasonal.active() ? !(k.seasonalFit && k.seasonal == seasonal) : !k.arima) return nullptr;
    // Both fits read the first analysisCount values.
    const size_t count = static_cast<size_t>(std::max(record.analysisCount, 0));
    // The lengths are checked first so that memcmp cannot read past either buffer. Values after
    // the first count are ignored: 120 values match a kept fit of 100 if the first 100 are equal
    // bit for bit.
    if (values.size() < count || k.values.size() < count ||
        std::memcmp(values.data(), k.values.data(), count * sizeof(float)) != 0)
        return nullptr;
    return &k;
}

AutoChoice chooseAutoModel(std::span<const double> series, OrderSearchOptions options,
                           const std::atomic<bool>* cancel, const SearchProgress& progress) {
    AutoChoice out;
    const int count = static_cast<int>(series.size());
    if (options.seasonal() && options.period > count / 3) {
        options.period = 0;
        out.seasonDropped = true;
    }
    // The values as the step reads them from its working file.
    std::vector<float> values(series.begin(), series.end());
    out.search = chooseArimaOrders(series, options, cancel, progress);
    OrderSearchResult& r = out.search;
    // The cancel flag is read by the search alone; the fits that follow do not receive it.
    if (r.status == OrderSearchStatus::Cancelled) return out;
    // These are copies in ranking order, so r.ranked can be cleared and refilled from them below.
    std::vector<CandidateResult> healthy, rest;
    for (CandidateResult& c : r.ranked)
        (c.verdict == CandidateVerdict::Chosen || c.verdict == CandidateVerdict::Accepted ? healthy : rest)
            .push_back(c);
    for (size_t i = 0; i < healthy.size(); ++i) {
        CandidateVerdict verdict = CandidateVerdict::Accepted;
        if (keptFit(values, r, healthy[i].order, options.exactLikelihood, out, verdict)) {
            healthy[i].verdict = CandidateVerdict::Chosen;
            r.ranked.clear();
            r.ranked.push_back(healthy[i]);
            // The new order is the winner, the healthy ones not tried, those passed over, then the
            // rest. If A, B and C were healthy, X was not, and A fails its second fit, the list
            // becomes B, C, A, X.
            for (size_t k = i + 1; k < healthy.size(); ++k) {
                healthy[k].verdict = CandidateVerdict::Accepted;
                r.ranked.push_back(healthy[k]);
            }
            r.ranked.insert(r.ranked.end(), out.passedOver.begin(), out.passedOver.end());
            r.ranked.insert(r.ranked.end(), rest.begin(), rest.end());
            return out;
        }
        CandidateResult passed = healthy[i];
        passed.verdict = verdict;
        out.passedOver.push_back(passed);
    }
    // The pruned search left candidates unrefined that the exhaustive one would offer next.
    if (options.exactLikelihood && options.kind == SearchKind::Pruned &&
        std::any_of(r.ranked.begin(), r.ranked.end(),
                    [](const CandidateResult& c) { return c.verdict == CandidateVerdict::NotRefined; })) {
        // No longer Pruned, so the nested call cannot come back to this branch and the recursion
        // is one level deep.
        options.kind = SearchKind::Exhaustive;
        return chooseAutoModel(series, options, cancel, progress);
    }
    // Nothing to keep: the simplest model the length allows.
    OrderSearchResult fallback = r;
    // Applied to a copy, so the result of the search is still intact if the fallback cannot be
    // fitted either.
    applyFallback(fallback, chooseFallback(series, r.d));
    CandidateVerdict verdict = CandidateVerdict::Accepted;
    if (keptFit(values, fallback, fallback.winner().order, options.exactLikelihood, out, verdict)) {
        out.search = fallback;
        return out;
    }
    // By now every healthy candidate has been passed over, so these two lists together hold all
    // the candidates, and no fit is kept.
    out.search.ranked = out.passedOver;
    out.search.ranked.insert(out.search.ranked.end(), rest.begin(), rest.end());
    return out;
}


} // namespace veltrana

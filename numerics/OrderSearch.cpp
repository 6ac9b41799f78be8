#include "numerics/OrderSearch.h"

#include "common/Parallel.h"
#include "numerics/ModelHealth.h"
#include "numerics/UnitRoot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace veltrana {

std::vector<CandidateOrder> searchCandidates(int maxP, int maxQ, int maxSeasonalP, int maxSeasonalQ,
                                             int maxTotal) {
    std::vector<CandidateOrder> out;
    int highest = maxP + maxQ + maxSeasonalP + maxSeasonalQ;
    if (maxTotal > 0) highest = std::min(highest, maxTotal);
    for (int total = 0; total <= highest; ++total)
        for (int p = 0; p <= maxP; ++p)
            for (int q = 0; q <= maxQ; ++q)
                for (int sp = 0; sp <= maxSeasonalP; ++sp) {
                    const int sq = total - p - q - sp;
                    if (sq >= 0 && sq <= maxSeasonalQ) out.push_back({p, q, sp, sq});
                }
    return out;
}

Criteria criteriaOf(double ss, int m, int P) {
    const double k = P + 1;
    const double logLik = m * std::log(ss / m);
    Criteria c{};
    c.sigma2 = ss / (m - P);
    c.aic = logLik + 2 * k;
    c.aicc = c.aic + 2 * k * (k + 1) / (m - k - 1);
    c.bic = logLik + k * std::log(static_cast<double>(m));
    return c;
}

CandidateFit bestOfParts(std::span<CandidateFit> parts) {
    CandidateFit best;
    for (CandidateFit& f : parts) {
        if (!f.ok || (best.ok && !(f.ss < best.ss))) continue;
        best = std::move(f);
    }
    return best;
}

void applyFallback(OrderSearchResult& result, SearchFallback fallback) {
    result.fallback = fallback;
    result.d = fallback == SearchFallback::Mean ? 0 : 1;
    result.D = 0;
    result.period = 0;
    CandidateResult chosen;
    chosen.order = {0, 0, 0, 0, fallback != SearchFallback::Naive};
    chosen.parameters = chosen.order.parameterCount();
    chosen.verdict = CandidateVerdict::Chosen;
    result.ranked = {chosen};
}

SearchFallback chooseFallback(std::span<const double> series, int d) {
    if (d == 0 || series.size() < 2) return SearchFallback::Mean;
    // Naive or drift on the first differences, by AICc where there are residuals for it.
    const std::vector<double> w = difference(series);
    const int m = static_cast<int>(w.size());
    if (m < 4) return SearchFallback::Naive;
    double mean = 0, naive = 0, drift = 0;
    for (double v : w)
        mean += v / m;
    for (double v : w) {
        naive += v * v;
        drift += (v - mean) * (v - mean);
    }
    if (!(drift > 0) || !(naive > 0)) return SearchFallback::Naive;
    return criteriaOf(drift, m, 1).aicc < criteriaOf(naive, m, 0).aicc ? SearchFallback::Drift
                                                                        : SearchFallback::Naive;
}

OrderSearchOptions autoSearchOptions(int maxOrder, int period, bool allValues) {
    OrderSearchOptions options;
    if (maxOrder > 0) {
        options.maxP = options.maxQ = maxOrder;
        options.maxTotalOrder = std::max(kDefaultTotalOrder, maxOrder);
        if (maxOrder > kDefaultSearchOrder)
            options.maxSeasonalP = options.maxSeasonalQ = kWideSeasonalSearchOrder;
    }
    options.period = period;
    options.exactLikelihood = true;
    // On the exact likelihood a seasonal search does best on the lowest AICc alone (the
    // study in scripts/arima-study); the margin still helps a series without a season.
    if (options.seasonal()) options.parsimonyMargin = 0;
    // A seasonal fit always starts at the earliest residual; so does "Use every value".
    if (allValues || options.seasonal())
        options.runFirstResidual = [period](const CandidateOrder& o) {
            return everyValueFirstResidual(o, period);
        };
    return options;
}

namespace {

// The time limit of the search the current thread fits a piece for.
struct SearchClock {
    std::chrono::steady_clock::time_point deadline;
    std::atomic<bool>* outOfTime;
    const std::atomic<bool>* cancel = nullptr; // a cancel stops a fit in flight too
};
thread_local const SearchClock* tCurrentSearch = nullptr;

// Every part of a candidate, one after the other.
CandidateFit fitWhole(const CandidatePartFitter& fitter, int parts, std::span<const double> w,
                      const CandidateOrder& order, int period, int firstResidual) {
    std::vector<CandidateFit> fits;
    for (int part = 0; part < parts; ++part)
        fits.push_back(fitter(w, order, period, firstResidual, part));
    return bestOfParts(fits);
}

} // namespace

bool searchOutOfTime() {
    const SearchClock* c = tCurrentSearch;
    if (!c) return false;
    if (c->outOfTime->load(std::memory_order_relaxed)) return true;
    if (c->cancel && c->cancel->load(std::memory_order_relaxed)) return true;
    if (std::chrono::steady_clock::now() <= c->deadline) return false;
    c->outOfTime->store(true);
    return true;
}

namespace {

bool reachesRootLimit(double rootMax, std::span<const double> coefficients) {
    return std::isnan(rootMax) ? compareLargestRootModulus(coefficients, kRootModulusLimit) >= 0
                               : rootMax >= kRootModulusLimit;
}

// Judges one finished fit.
void judge(CandidateResult& r) {
    const CandidateFit& f = r.fit;
    if (!f.ok || !(f.ss > 0) || !std::isfinite(f.ss)) {
        r.verdict = CandidateVerdict::FitFailed;
        return;
    }
    r.residuals = f.residuals;
    r.ss = f.ss;
    r.arRootMax = f.arRootMax;
    r.maRootMax = f.maRootMax;
    const Criteria c = criteriaOf(f.ss, f.residuals, r.parameters);
    r.sigma2 = c.sigma2;
    r.aic = c.aic;
    r.aicc = c.aicc;
    r.bic = c.bic;
    if (reachesRootLimit(f.arRootMax, f.phi))
        r.verdict = CandidateVerdict::NotStationary;
    else if (reachesRootLimit(f.maRootMax, f.theta))
        r.verdict = CandidateVerdict::NotInvertible;
    else
        r.verdict = CandidateVerdict::Accepted;
}

} // namespace

OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const CandidateFitter& fitter, const std::atomic<bool>* cancel,
                                    const SearchProgress& progress) {
    return searchArimaOrders(
        series, options,
        [&fitter](std::span<const double> w, const CandidateOrder& o, int period, int first, int) {
            return fitter(w, o, period, first);
        },
        1, cancel, progress);
}

namespace {

// What every search does before its fits: the differences, the orders the series allows,
// the common span and the candidates in search order, those without the residuals for
// their parameters already judged.
struct Prepared {
    OrderSearchResult result;
    std::vector<double> w;
    std::vector<CandidateResult> all;
    std::vector<char> runnable;
    bool tooShort = false;
    int total() const { return static_cast<int>(std::count(runnable.begin(), runnable.end(), 1)); }
};

Prepared prepare(std::span<const double> series, const OrderSearchOptions& options) {
    Prepared p;
    OrderSearchResult& result = p.result;
    std::vector<double>& w = p.w;
    w.assign(series.begin(), series.end());
    const bool seasonal = options.seasonal();
    const int s = seasonal ? options.period : 0;
    result.period = s;
    // Seasonal differences first, then the ordinary ones on what they leave.
    if (seasonal) {
        if (options.fixedSeasonalD >= 0) {
            result.D = options.fixedSeasonalD;
        } else {
            const SeasonalDifferencingChoice sc = chooseSeasonalDifferencing(w, s, options.maxSeasonalD);
            result.D = sc.D;
            result.seasonalStrength = sc.strength;
        }
        for (int i = 0; i<result.D&& static_cast<int>(w.size())> s; ++i)
            w = difference(w, s);
    }
    if (options.fixedD >= 0) {
        result.d = options.fixedD;
    } else {
        const DifferencingChoice dc = chooseDifferencing(w, options.maxD);
        result.d = dc.d;
        result.kpss = dc.statistics;
    }
    for (int i = 0; i < result.d && !w.empty(); ++i)
        w = difference(w);

    const int n = static_cast<int>(w.size());
    // The orders a short series allows: a third of its differenced values for p and q, a
    // third of its periods for P and Q, so that the common span keeps residuals for the
    // smallest models.
    const int maxP = std::clamp(options.maxP, 0, std::min(kMaxSearchOrder, n / 3));
    const int maxQ = std::clamp(options.maxQ, 0, std::min(kMaxSearchOrder, n / 3));
    const int maxSP = seasonal ? std::clamp(options.maxSeasonalP, 0, std::min(kMaxSeasonalOrder, n / (3 * s))) : 0;
    const int maxSQ = seasonal ? std::clamp(options.maxSeasonalQ, 0, std::min(kMaxSeasonalOrder, n / (3 * s))) : 0;
    result.maxP = maxP;
    result.maxQ = maxQ;
    result.maxSeasonalP = maxSP;
    result.maxSeasonalQ = maxSQ;
    result.firstResidual = maxP + maxSP * s + 1;
    const int m = n - result.firstResidual + 1;
    // Even the mean alone needs its residuals.
    if (m < kResidualsPerParameter || m <= 3) {
        result.status = OrderSearchStatus::TooShort;
        p.tooShort = true;
        return p;
    }

    std::vector<CandidateOrder> orders;
    {
        const bool twoDifferences = result.d + result.D >= 2;
        for (CandidateOrder o : searchCandidates(maxP, maxQ, maxSP, maxSQ, options.maxTotalOrder)) {
            switch (options.constant) {
            case ConstantChoice::Yes: o.withMean = true; break;
            case ConstantChoice::No: o.withMean = false; break;
            case ConstantChoice::Auto:
                o.withMean = !twoDifferences;
                if (!twoDifferences) {
                    orders.push_back(o);
                    o.withMean = false;
                }
                break;
            }
            orders.push_back(o);
        }
    }
    p.all.resize(orders.size());
    p.runnable.assign(orders.size(), 0);
    for (size_t i = 0; i < orders.size(); ++i) {
        p.all[i].order = orders[i];
        p.all[i].parameters = orders[i].parameterCount();
        // AICc also needs m > P + 2.
        if (m < kResidualsPerParameter * p.all[i].parameters || m <= p.all[i].parameters + 2)
            p.all[i].verdict = CandidateVerdict::TooFewResiduals;
        else
            p.runnable[i] = 1;
    }
    return p;
}

using WholeFit = std::function<CandidateFit(const CandidateOrder& order, int firstResidual)>;

// The winner among the judged candidates: the fewest parameters within the margin of the
// lowest AICc, refitted from the run's first residual when that differs (`whole` fits
// there) and passed over when that fit is unhealthy; then the table.
void chooseWinner(OrderSearchResult& result, const std::vector<CandidateResult>& all,
                  const OrderSearchOptions& options, const WholeFit& whole, const std::atomic<bool>* cancel) {
    std::vector<CandidateResult> accepted, rejected;
    for (const CandidateResult& r : all)
        (r.verdict == CandidateVerdict::Accepted ? accepted : rejected).push_back(r);
    // stable_sort keeps the search order among equal criteria.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const CandidateResult& a, const CandidateResult& b) { return a.aicc < b.aicc; });
    while (!accepted.empty()) {
        // The fewest parameters within the margin; stable, so the lowest AICc among equals.
        size_t pick = 0;
        for (size_t i = 1; i < accepted.size(); ++i)
            if (accepted[i].aicc <= accepted.front().aicc + options.parsimonyMargin &&
                accepted[i].parameters < accepted[pick].parameters)
                pick = i;
        if (const int first = options.runFirstResidual ? options.runFirstResidual(accepted[pick].order) : 0;
            first > 0 && first != result.firstResidual && !(cancel && cancel->load())) {
            CandidateResult check = accepted[pick];
            check.fit = whole(check.order, first);
            judge(check);
            if (check.verdict != CandidateVerdict::Accepted) {
                // Ranked by its common-span criteria, marked by the fit the run would keep.
                accepted[pick].verdict = check.verdict;
                const RootMaxima roots = rootMaxOf(check);
                accepted[pick].arRootMax = roots.ar;
                accepted[pick].maRootMax = roots.ma;
                rejected.insert(rejected.begin(), accepted[pick]);
                accepted.erase(accepted.begin() + static_cast<long>(pick));
                continue;
            }
        }
        std::rotate(accepted.begin(), accepted.begin() + static_cast<long>(pick),
                    accepted.begin() + static_cast<long>(pick) + 1);
        accepted.front().verdict = CandidateVerdict::Chosen;
        break;
    }
    if (accepted.empty() && result.status == OrderSearchStatus::Done)
        result.status = OrderSearchStatus::NoCandidate;
    result.ranked = std::move(accepted);
    result.ranked.insert(result.ranked.end(), rejected.begin(), rejected.end());
}

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineOf(const OrderSearchOptions& options) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeLimitSeconds));
}

} // namespace

OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const CandidatePartFitter& fitter, int parts,
                                    const std::atomic<bool>* cancel, const SearchProgress& progress) {
    parts = std::max(parts, 1);
    Prepared prepared = prepare(series, options);
    OrderSearchResult& result = prepared.result;
    if (prepared.tooShort) return result;
    const std::vector<double>& w = prepared.w;
    std::vector<CandidateResult>& all = prepared.all;
    const std::vector<char>& runnable = prepared.runnable;
    const int s = result.period;

    const auto deadline = deadlineOf(options);
    std::atomic<bool> outOfTime{false};
    std::atomic<int> done{0};
    const int total = prepared.total();
    // Parts are handed out in search order, candidate by candidate; the thread that
    // finishes a candidate's last part takes the best of them.
    std::vector<CandidateFit> pieces(all.size() * static_cast<size_t>(parts));
    std::vector<std::atomic<int>> partsLeft(all.size());
    for (std::atomic<int>& left : partsLeft)
        left = parts;
    const SearchClock clock{deadline, &outOfTime, cancel};
    parallelFor(static_cast<int>(pieces.size()), [&](int task) {
        const size_t i = static_cast<size_t>(task / parts);
        if (!runnable[i]) return;
        if (cancel && cancel->load()) return;
        if (outOfTime.load() || Clock::now() > deadline) {
            outOfTime = true;
            return;
        }
        // The bound holds inside a long fit too: the fitter polls it between passes.
        tCurrentSearch = &clock;
        pieces[static_cast<size_t>(task)] = fitter(w, all[i].order, s, result.firstResidual, task % parts);
        tCurrentSearch = nullptr;
        if (pieces[static_cast<size_t>(task)].cut) {
            outOfTime = true;
            return;
        }
        if (--partsLeft[i] > 0) return;
        all[i].fit = bestOfParts(
            std::span(pieces).subspan(i * static_cast<size_t>(parts), static_cast<size_t>(parts)));
        judge(all[i]);
        const int finished = ++done;
        if (progress) progress(finished, total);
    });

    if (cancel && cancel->load()) {
        result.status = OrderSearchStatus::Cancelled;
        for (size_t i = 0; i < all.size(); ++i)
            if (runnable[i] && partsLeft[i] > 0) all[i].verdict = CandidateVerdict::NotRun;
        result.ranked = all;
        return result;
    }
    result.status = OrderSearchStatus::Done;
    if (outOfTime.load()) {
        // Keep what a serial search stopped at the first unfitted candidate would have.
        result.status = OrderSearchStatus::TimedOut;
        size_t first = 0;
        while (first < all.size() && (!runnable[first] || partsLeft[first] == 0))
            ++first;
        for (size_t i = first; i < all.size(); ++i)
            if (runnable[i]) all[i].verdict = CandidateVerdict::NotRun;
    }
    chooseWinner(result, all, options,
                 [&](const CandidateOrder& o, int first) { return fitWhole(fitter, parts, w, o, s, first); }, cancel);
    return result;
}

OrderSearchResult searchArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const StagedFitter& fitter, const std::atomic<bool>* cancel,
                                    const SearchProgress& progress) {
    Prepared prepared = prepare(series, options);
    OrderSearchResult& result = prepared.result;
    if (prepared.tooShort) return result;
    const std::vector<double>& w = prepared.w;
    std::vector<CandidateResult>& all = prepared.all;
    const std::vector<char>& runnable = prepared.runnable;
    const int s = result.period;
    const int first = result.firstResidual;

    const auto deadline = deadlineOf(options);
    std::atomic<bool> outOfTime{false};
    std::atomic<int> done{0};
    // Each candidate counts twice: its screen, then its refinement or its leaving out.
    const int total = 2 * prepared.total();
    const SearchClock clock{deadline, &outOfTime, cancel};
    auto mayLaunch = [&] {
        if (cancel && cancel->load()) return false;
        if (outOfTime.load() || Clock::now() > deadline) {
            outOfTime = true;
            return false;
        }
        return true;
    };
    // A stage's fit of candidate i; false when it did not run to its end.
    auto run = [&](const std::function<CandidateFit()>& fit, CandidateFit& into) {
        if (!mayLaunch()) return false;
        tCurrentSearch = &clock;
        CandidateFit f = fit();
        tCurrentSearch = nullptr;
        if (f.cut) {
            outOfTime = true;
            return false;
        }
        into = std::move(f);
        if (progress) progress(++done, total);
        return true;
    };

    std::vector<CandidateFit> screens(all.size());
    std::vector<char> finished(all.size(), 0); // 1 screened, 2 refined
    parallelFor(static_cast<int>(all.size()), [&](int task) {
        const size_t i = static_cast<size_t>(task);
        if (runnable[i] && run([&] { return fitter.screen(w, all[i].order, s, first); }, screens[i]))
            finished[i] = 1;
    });

    // The screened candidates by rising screen criterion (search order among equals); a
    // failed screen goes first, so its full fit decides.
    std::vector<double> bound(all.size(), 0.0);
    std::vector<size_t> pending;
    for (size_t i = 0; i < all.size(); ++i) {
        if (finished[i] != 1) continue;
        const CandidateFit& f = screens[i];
        bound[i] = f.ok && f.ss > 0 && std::isfinite(f.ss) ? criteriaOf(f.ss, f.residuals, all[i].parameters).aicc
                                                           : -std::numeric_limits<double>::infinity();
        pending.push_back(i);
    }
    std::stable_sort(pending.begin(), pending.end(), [&](size_t a, size_t b) { return bound[a] < bound[b]; });

    // Waves: every candidate whose bound is within the margin of the best refined AICc so
    // far (of the lowest bound left while none is healthy), all of a wave at once, so the
    // set refined is the same for any thread count.
    const double margin = options.pruneMargin;
    double best = std::numeric_limits<double>::infinity();
    size_t next = 0;
    bool stopped = false;
    while (next < pending.size() && !stopped) {
        const double limit = (std::isfinite(best) ? best : bound[pending[next]]) + margin;
        size_t end = next;
        while (end < pending.size() && bound[pending[end]] <= limit)
            ++end;
        if (end == next) break;
        parallelFor(static_cast<int>(end - next), [&](int task) {
            const size_t i = pending[next + static_cast<size_t>(task)];
            if (run([&] { return fitter.refine(w, all[i].order, s, first, screens[i]); }, all[i].fit)) {
                judge(all[i]);
                finished[i] = 2;
            }
        });
        for (size_t k = next; k < end; ++k) {
            const CandidateResult& c = all[pending[k]];
            if (finished[pending[k]] != 2) stopped = true;
            else if (c.verdict == CandidateVerdict::Accepted) best = std::min(best, c.aicc);
        }
        next = end;
    }

    if (cancel && cancel->load()) {
        result.status = OrderSearchStatus::Cancelled;
        for (size_t i = 0; i < all.size(); ++i)
            if (runnable[i] && finished[i] != 2) all[i].verdict = CandidateVerdict::NotRun;
        result.ranked = all;
        return result;
    }
    result.status = OrderSearchStatus::Done;
    if (outOfTime.load()) {
        // Chosen among the candidates refined before the limit.
        result.status = OrderSearchStatus::TimedOut;
        for (size_t i = 0; i < all.size(); ++i)
            if (runnable[i] && finished[i] != 2) all[i].verdict = CandidateVerdict::NotRun;
    } else {
        // The rest stay out, with the screen's criteria.
        for (size_t k = next; k < pending.size(); ++k) {
            CandidateResult& c = all[pending[k]];
            c.fit = std::move(screens[pending[k]]);
            judge(c);
            c.verdict = CandidateVerdict::NotRefined;
        }
        if (progress && total > 0) progress(total, total);
    }
    chooseWinner(result, all, options,
                 [&](const CandidateOrder& o, int from) {
                     return fitter.refine(w, o, s, from, fitter.screen(w, o, s, from));
                 },
                 cancel);
    return result;
}

CandidateResult fitSearchedOrder(std::span<const double> series, const OrderSearchOptions& options,
                                 const CandidatePartFitter& fitter, int parts, int d, int D,
                                 const CandidateOrder& order) {
    CandidateResult r;
    r.order = order;
    r.parameters = order.parameterCount();
    r.verdict = CandidateVerdict::FitFailed;
    std::vector<double> w(series.begin(), series.end());
    const int s = options.seasonal() ? options.period : 0;
    if (s >= 2)
        for (int i = 0; i<D&& static_cast<int>(w.size())> s; ++i)
            w = difference(w, s);
    for (int i = 0; i < d && !w.empty(); ++i)
        w = difference(w);
    const int n = static_cast<int>(w.size());
    // The first residual of the search's common span on this series.
    const int maxP = std::clamp(options.maxP, 0, std::min(kMaxSearchOrder, n / 3));
    const int maxSP = s >= 2 ? std::clamp(options.maxSeasonalP, 0, std::min(kMaxSeasonalOrder, n / (3 * s))) : 0;
    if (order.p > maxP || order.P > maxSP) return r;
    const int first = maxP + maxSP * s + 1;
    const int m = n - first + 1;
    if (m < kResidualsPerParameter * r.parameters || m <= r.parameters + 2 || m <= 3) {
        r.verdict = CandidateVerdict::TooFewResiduals;
        return r;
    }
    r.fit = fitWhole(fitter, std::max(parts, 1), w, order, s, first);
    judge(r);
    return r;
}

RootMaxima rootMaxOf(const CandidateResult& c) {
    return {std::isnan(c.arRootMax) ? largestRootModulus(c.fit.phi) : c.arRootMax,
            std::isnan(c.maRootMax) ? largestRootModulus(c.fit.theta) : c.maRootMax};
}

} // namespace veltrana

#include "numerics/TrendFit.h"

#include "common/NumberFormat.h"
#include "common/NumericFault.h"
#include "common/Parallel.h"
#include "common/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace veltrana {

namespace {

constexpr long double kScale = 1000.0f;
constexpr float kBestSumStart = 1e9f;

float st(long double v, const char* what) {
    return storeFloat(v, what);
}
double sd(long double v, const char* what) {
    return storeDouble(v, what);
}

// How the stores of a trial are checked. Raise throws at the first value that leaves the
// range, as the search is described; Note only remembers that some value did, so that
// two trials can share a pass without either throwing into the other. A noted trial is
// evaluated again by itself with Raise.
struct Raise {
    static float f(long double v, const char* what) { return storeFloat(v, what); }
    static double d(long double v, const char* what) { return storeDouble(v, what); }
    static long double div(long double a, long double b, const char* what) { return divide(a, b, what); }
};

struct Note {
    bool bad = false;
    float f(long double v, const char*) {
        const float r = static_cast<float>(v);
        bad |= !std::isfinite(r);
        return r;
    }
    double d(long double v, const char*) {
        const double r = static_cast<double>(v);
        bad |= !std::isfinite(r);
        return r;
    }
    // Every quotient is stored next; a zero divisor or a quotient out of range makes it
    // inf or NaN there.
    static long double div(long double a, long double b, const char*) { return a / b; }
};

// Goes on past every store like Note, and tells whether the first value to leave the
// range did so as a finite value too large for its type: the fault Raise would throw
// there is then an overflow.
struct FirstFault {
    enum class State { Clean, Overflow, Other } state = State::Clean;
    float f(long double v, const char*) {
        const float r = static_cast<float>(v);
        if (!std::isfinite(r)) seen(std::isnan(v) ? State::Other : State::Overflow);
        return r;
    }
    double d(long double v, const char*) {
        const double r = static_cast<double>(v);
        if (!std::isfinite(r)) seen(std::isnan(v) ? State::Other : State::Overflow);
        return r;
    }
    // As divide(): an infinite dividend passes through, to be caught where it is stored.
    long double div(long double a, long double b, const char*) {
        const long double q = a / b;
        if ((b == 0 || !std::isfinite(q)) && !(b != 0 && std::isinf(q) && std::isinf(a)))
            seen(b != 0 && std::isinf(q) ? State::Overflow : State::Other);
        return q;
    }
    void seen(State s) {
        if (state == State::Clean) state = s;
    }
};

// Rounds without a check, for the terms of a running sum that is checked once at its
// end: a sum that has left the range never comes back (inf + x stays inf, inf − inf and
// NaN + x are NaN), and a term or a stored part of it that left the range takes the sum
// with it. S_xy is checked through the amplitude it is divided into.
struct Unchecked {
    static float f(long double v, const char*) { return static_cast<float>(v); }
    static double d(long double v, const char*) { return static_cast<double>(v); }
};

// One record's analysis interval split into included and excluded points.
struct Interval {
    int from, to, length;
    std::vector<int> included, excluded;
    std::vector<float> values; // of the included points
};

Interval intervalOf(const TrendRecord& r, const std::vector<float>& series,
                    const std::vector<std::int32_t>& marks) {
    Interval iv{r.analysisFrom, r.analysisTo, r.analysisLength, {}, {}, {}};
    for (int i = r.analysisFrom; i <= r.analysisTo; ++i) {
        if (marks[static_cast<size_t>(i)] == 1) {
            iv.excluded.push_back(i);
        } else {
            iv.included.push_back(i);
            iv.values.push_back(series[static_cast<size_t>(i)]);
        }
    }
    return iv;
}

// The single model A·exp(w·t): one exponential per included point.
struct SingleModel {
    // The exponential of point i, kept for both passes.
    static void exps(double wd, int i, long double& ep, long double&) {
        ep = expl(static_cast<double>(i) * wd);
    }
    template <class C> static void sxyTerm(C& c, float v, long double ep, long double, float& sxy) {
        sxy = c.f(static_cast<long double>(sxy) + ep * v, "S_xy");
    }
    // Closed form of the sum of exp(2w·i) over the interval, then minus the excluded terms.
    template <class C> static float sff(C& c, double wd, const Interval& iv) {
        const double e2a = c.d(expl(2.0 * wd * iv.from), "S_ff");
        const double product = c.d((1.0L - expl(2.0 * wd * iv.length)) * e2a, "S_ff");
        float sff = c.f(c.div(product, 1.0L - expl(2.0 * wd), "S_ff"), "S_ff");
        for (int i : iv.excluded)
            sff = c.f(static_cast<long double>(sff) - expl(2.0 * wd * i), "S_ff");
        return sff;
    }
    template <class C>
    static void residualTerm(C& c, float v, long double ep, long double, float a, float& sum) {
        const float r = c.f(static_cast<long double>(v) - ep * a, "residual");
        sum = c.f(static_cast<long double>(sum) + static_cast<long double>(r) * r, "sum of squares");
    }
};

// The double model A·(exp(w·t) + exp(−w·t)).
struct DoubleModel {
    static void exps(double wd, int i, long double& ep, long double& em) {
        const double x = i;
        ep = expl(wd * x);
        em = expl(-wd * x);
    }
    template <class C> static void sxyTerm(C& c, float v, long double ep, long double em, float& sxy) {
        const double epd = c.d(ep, "S_xy");
        sxy = c.f(static_cast<long double>(sxy) + (static_cast<long double>(epd) + em) * v, "S_xy");
    }
    // Closed form of the sum of (exp(w·i) + exp(−w·i))² over the interval; the partial
    // sums are kept as doubles in this order.
    template <class C> static float sff(C& c, double wd, const Interval& iv) {
        double p = c.d(-expl(2.0 * wd * (iv.to + 1.0)), "S_ff");
        p = c.d(p + expl(-2.0 * wd * iv.to), "S_ff");
        p = c.d(p + expl(2.0 * wd * iv.from), "S_ff");
        p = c.d(p - expl(-2.0 * wd * (iv.from - 1.0)), "S_ff");
        float sff = c.f(c.div(p, 1.0L - expl(2.0 * wd), "S_ff") + 2.0L * iv.length, "S_ff");
        for (int i : iv.excluded) {
            const double t = c.d(static_cast<long double>(sff) - expl(2.0 * wd * i), "S_ff");
            sff = c.f(static_cast<long double>(t) - expl(-2.0 * wd * i) - 2.0L, "S_ff");
        }
        return sff;
    }
    template <class C>
    static void residualTerm(C& c, float v, long double ep, long double em, float a, float& sum) {
        const double t = c.d(static_cast<long double>(v) - ep * a, "residual");
        const float r = c.f(static_cast<long double>(t) - em * a, "residual");
        sum = c.f(static_cast<long double>(sum) + static_cast<long double>(r) * r, "sum of squares");
    }
};

// The best of one contiguous run of trial rates, found with the serial rule. A trial
// whose values leave the float range is rejected and the run goes on; any other fault
// ends the run at the rate that raised it.
struct ChunkResult {
    TrendBest best;
    bool improved = false;
    bool usable = false;               // some trial of the run was not rejected
    std::optional<NumericFault> fault; // the fault that ended the run
    int firstRejected = -1;            // grid index of the first rejected trial
};

std::optional<NumericFault> atRate(const NumericFault& e, float w) {
    return NumericFault(e.kind(), e.routine(), {FaultPhrase{"rate %1", {formatReal(w)}}});
}

// The trials of one run with the scratch space of one thread. Each trial evaluates its
// exponentials once and keeps them for its residuals. The residual sum of a trial is a
// chain of rounded sums that would wait on each term; it goes in the same pass as the
// exponentials and S_xy of the next trial, so the two chains overlap. Each trial keeps
// its own statements in their order.
//
// S_ff depends on the rate alone, so a trial forms it first. Where it leaves the float
// range the trial is rejected without its exponentials: S_xy, formed before it in the
// serial order, can fail only by leaving the range too, so the verdict is the same.
// Those are most trial rates of a long interval late in the series.
template <class Model> class RunSearch {
  public:
    RunSearch(const Interval& iv, std::int32_t modelCode) : m_iv(iv), m_modelCode(modelCode) {
        for (auto& e : m_exps) {
            e.ep.resize(iv.included.size());
            e.em.resize(iv.included.size());
        }
    }

    void run(int j0, int j1, ChunkResult& out) {
        Trial cur = begin(j0, 0);
        if (!cur.rejected) pass<true, false>(cur, cur);
        for (int j = j0; j < j1; ++j) {
            // A noted trial is evaluated again by itself, so its residuals are left out here.
            const bool curResiduals = !cur.noted && !cur.rejected;
            Trial next{};
            next.buffer = 1 - cur.buffer;
            if (j + 1 < j1) next = begin(j + 1, 1 - cur.buffer);
            const bool nextExps = j + 1 < j1 && !next.rejected;
            if (nextExps && curResiduals)
                pass<true, true>(next, cur);
            else if (nextExps)
                pass<true, false>(next, cur);
            else if (curResiduals)
                pass<false, true>(next, cur);
            if (!settle(cur, out)) return;
            cur = next;
        }
    }

    // The fault of rejected trial j as the serial order meets it first.
    NumericFault rejection(int j) {
        Trial t = begin(j, 0);
        pass<true, false>(t, t);
        float a = 0, ssr = 0;
        try {
            alone(t, a, ssr);
        } catch (const NumericFault& e) {
            return *atRate(e, t.w);
        }
        return *atRate(NumericFault(FaultKind::Overflow, "S_ff"), t.w);
    }

  private:
    struct Exps {
        std::vector<long double> ep, em;
    };
    struct Trial {
        int j = 0;
        float w = 0.0f;
        int buffer = 0; // of m_exps
        float sff = 0.0f, amplitude = 0.0f, sum = 0.0f;
        bool sffBad = false; // some store of S_ff left the range (not only by overflow)
        bool rejected = false; // S_ff overflows: no exponentials, no residuals
        bool noted = false;
    };

    Trial begin(int j, int buffer) {
        Trial t;
        t.j = j;
        t.w = trendGridRate(m_modelCode, j);
        t.buffer = buffer;
        FirstFault ff;
        t.sff = Model::sff(ff, t.w, m_iv);
        t.sffBad = ff.state != FirstFault::State::Clean;
        t.rejected = ff.state == FirstFault::State::Overflow;
        return t;
    }

    // An S_xy that has left the range stays out of it (see Unchecked), so the pass looks
    // at it this often and then leaves the rest of that trial's exponentials undone.
    static constexpr size_t kSxyCheckEvery = 16;

    // One pass over the points: the exponentials and S_xy of `next` and the residual sum
    // of `cur`, then the amplitude of `next`.
    template <bool Next, bool Cur> void pass(Trial& next, Trial& cur) {
        Unchecked u;
        const double wd = next.w;
        Exps& en = m_exps[static_cast<size_t>(next.buffer)];
        const Exps& ec = m_exps[static_cast<size_t>(cur.buffer)];
        const size_t n = m_iv.included.size();
        const float a = cur.amplitude;
        float sxy = 0.0f, sum = 0.0f;
        size_t k = 0;
        if constexpr (Next) {
            while (k < n && std::isfinite(sxy)) {
                for (const size_t end = std::min(n, k + kSxyCheckEvery); k < end; ++k) {
                    Model::exps(wd, m_iv.included[k], en.ep[k], en.em[k]);
                    Model::sxyTerm(u, m_iv.values[k], en.ep[k], en.em[k], sxy);
                    if constexpr (Cur) Model::residualTerm(u, m_iv.values[k], ec.ep[k], ec.em[k], a, sum);
                }
            }
        }
        if constexpr (Cur) {
            for (; k < n; ++k)
                Model::residualTerm(u, m_iv.values[k], ec.ep[k], ec.em[k], a, sum);
            cur.sum = sum;
            cur.noted = !std::isfinite(sum);
        }
        if constexpr (Next) {
            Note nn;
            next.amplitude = nn.f(nn.div(sxy, next.sff, "amplitude"), "amplitude");
            next.noted = nn.bad || next.sffBad;
        }
    }

    // The trial by itself with the exponentials of its pass, throwing at its first fault.
    // The pass leaves exponentials undone only after S_xy has left the range, and the
    // same stores throw here first.
    void alone(const Trial& t, float& amplitude, float& ssr) {
        Raise c;
        const Exps& e = m_exps[static_cast<size_t>(t.buffer)];
        float sxy = 0.0f;
        for (size_t k = 0; k < m_iv.included.size(); ++k)
            Model::sxyTerm(c, m_iv.values[k], e.ep[k], e.em[k], sxy);
        const float a = c.f(c.div(sxy, Model::sff(c, t.w, m_iv), "amplitude"), "amplitude");
        float sum = 0.0f;
        for (size_t k = 0; k < m_iv.included.size(); ++k)
            Model::residualTerm(c, m_iv.values[k], e.ep[k], e.em[k], a, sum);
        amplitude = a;
        ssr = sum;
    }

    // The outcome of a finished trial in grid order; false when it ends the run.
    bool settle(const Trial& t, ChunkResult& out) {
        if (t.rejected) {
            if (out.firstRejected < 0) out.firstRejected = t.j;
            return true;
        }
        float a = t.amplitude, ssr = t.sum;
        if (t.noted) {
            try {
                alone(t, a, ssr);
            } catch (const NumericFault& e) {
                if (e.kind() != FaultKind::Overflow) {
                    out.fault = atRate(e, t.w);
                    return false;
                }
                if (out.firstRejected < 0) out.firstRejected = t.j;
                return true;
            }
        }
        out.usable = true;
        if (ssr < out.best.sum) {
            out.best = {t.w, a, ssr};
            out.improved = true;
        }
        return true;
    }

    const Interval& m_iv;
    std::int32_t m_modelCode;
    Exps m_exps[2]; // of the two trials in a pass
};

void searchChunk(const Interval& iv, std::int32_t modelCode, int j0, int j1, float startSum,
                 ChunkResult& out) {
    out.best.sum = startSum;
    if (modelCode == kTrendDouble)
        RunSearch<DoubleModel>(iv, modelCode).run(j0, j1, out);
    else
        RunSearch<SingleModel>(iv, modelCode).run(j0, j1, out);
}

NumericFault rejectionAt(const Interval& iv, std::int32_t modelCode, int j) {
    if (modelCode == kTrendDouble) return RunSearch<DoubleModel>(iv, modelCode).rejection(j);
    return RunSearch<SingleModel>(iv, modelCode).rejection(j);
}

FaultPhrase intervalText(int step, int record, const TrendRecord& r) {
    return {"trend step %1, interval record %2, analysis points %3 to %4",
            {formatInt(step), formatInt(record), formatInt(r.analysisFrom), formatInt(r.analysisTo)}};
}

// The fault of a trend step: where, the inner routine and its detail, and for the known
// overflows what they mean.
[[noreturn]] void rethrowFault(const NumericFault& e, const FaultPhrase& where) {
    std::vector<FaultPhrase> detail{where, {": %1", {e.routine()}}};
    if (!e.detailPhrases().empty()) {
        detail.push_back({" at ", {}});
        detail.insert(detail.end(), e.detailPhrases().begin(), e.detailPhrases().end());
    }
    if (e.kind() == FaultKind::Overflow && e.routine() == "S_ff")
        detail.push_back({"; the interval is too long for the trend model near its end", {}});
    if (e.kind() == FaultKind::Overflow && e.routine() == "remainder")
        detail.push_back({"; the trend of the chosen rate leaves the float range there", {}});
    throw NumericFault(e.kind(), "trend fit", std::move(detail));
}

// Remainder of point t, times the scale, as written to "data0.tmp".
float remainderOf(std::int32_t modelCode, const TrendBest& best, float value, int t) {
    const double arg = static_cast<double>(best.rate) * t;
    float r;
    if (modelCode == kTrendDouble) {
        const double d = sd(static_cast<long double>(value) - expl(arg) * best.amplitude, "remainder");
        r = st(static_cast<long double>(d) - expl(-arg) * best.amplitude, "remainder");
    } else {
        r = st(static_cast<long double>(value) - expl(arg) * best.amplitude, "remainder");
    }
    return st(static_cast<long double>(r) * kScale, "remainder");
}

TrendFitOutcome refuse(TrendFitOutcome out, TrendFitRefusal why, int record = 0) {
    out.status = TrendFitStatus::Refused;
    out.refusal = why;
    out.record = record;
    return out;
}

// The block must tile the series from point 1 in order, or the remainders would land
// at the wrong positions of "data0.tmp"; and every analysis interval must be fittable.
TrendFitRefusal checkRecord(const TrendRecord& r, std::int32_t expectedStart, std::int32_t n) {
    if (r.modelCode != kTrendSingle && r.modelCode != kTrendDouble) return TrendFitRefusal::UnknownModelCode;
    if (r.separationFrom != expectedStart || r.separationTo < r.separationFrom - 1 || r.separationTo > n)
        return TrendFitRefusal::SeparationNotChained;
    if (r.analysisLength <= 0 || r.analysisTo < r.analysisFrom) return TrendFitRefusal::EmptyAnalysisInterval;
    if (r.analysisFrom < 1 || r.analysisTo > n) return TrendFitRefusal::AnalysisOutsideSeries;
    return TrendFitRefusal::None;
}

} // namespace

float trendGridRate(std::int32_t modelCode, int j) {
    const double start = modelCode == kTrendDouble ? 0.15 : 0.1;
    const double step = 0.00001;
    return static_cast<float>(static_cast<long double>(start) -
                              static_cast<long double>(j) * static_cast<long double>(step));
}

int trendGridLastIndex(std::int32_t modelCode) {
    return modelCode == kTrendDouble ? 15000 : 20000;
}

void searchTrendRate(const TrendRecord& record, const std::vector<float>& series,
                     const std::vector<std::int32_t>& marks, TrendBest& best, int threads) {
    const int trials = trendGridLastIndex(record.modelCode) + 1;
    const int chunkCount = (trials + kTrendRatesPerRun - 1) / kTrendRatesPerRun;
    std::vector<ChunkResult> chunks(static_cast<size_t>(chunkCount));
    const Interval iv = intervalOf(record, series, marks);
    // A run after one that faulted cannot change the outcome.
    std::atomic<int> firstFault{chunkCount};
    parallelFor(
        chunkCount,
        [&](int c) {
            if (c > firstFault.load(std::memory_order_relaxed)) return;
            ChunkResult& out = chunks[static_cast<size_t>(c)];
            searchChunk(iv, record.modelCode, c * kTrendRatesPerRun,
                        std::min(trials, (c + 1) * kTrendRatesPerRun), best.sum, out);
            if (out.fault) {
                int seen = firstFault.load();
                while (c < seen && !firstFault.compare_exchange_weak(seen, c)) {
                }
            }
        },
        2, threads);
    // Runs in grid order with the serial loop's strict '<': the earliest smallest sum
    // wins, and the first fault in grid order ends the search as the serial loop would.
    bool usable = false, beaten = false;
    int firstRejected = -1;
    for (ChunkResult& c : chunks) {
        if (c.improved && c.best.sum < best.sum) {
            best = c.best;
            beaten = true;
        }
        if (c.fault) throw *c.fault;
        usable = usable || c.usable;
        if (firstRejected < 0) firstRejected = c.firstRejected;
    }
    // Only a search in which every rate was rejected fails for the range.
    if (!usable) {
        const NumericFault first = rejectionAt(iv, record.modelCode, firstRejected);
        std::vector<FaultPhrase> detail = first.detailPhrases();
        detail.push_back({" and at every other rate of the grid", {}});
        throw NumericFault(first.kind(), first.routine(), std::move(detail));
    }
    // No trial beat the start sum: the values are too large for the search, and a trend of
    // rate 0 and amplitude 0 would be no fit at all.
    if (!beaten)
        throw NumericFault(FaultKind::Overflow, "sum of squares",
                           std::vector<FaultPhrase>{{"every rate of the grid, above its start value 1e9", {}}});
}

namespace {

// A fault of the fit, with where it happened, kept for the caller.
void keepFault(TrendFitResult& result, const NumericFault& e, const FaultPhrase& where) {
    try {
        rethrowFault(e, where);
    } catch (const NumericFault& f) {
        result.fault = f;
    }
}

} // namespace

TrendFitResult fitTrendBlock(int step, std::span<const float> values, std::span<const std::int32_t> marks,
                             const TrendBlock& block) {
    TrendFitResult result;
    TrendFitOutcome& out = result.outcome;
    const int n = static_cast<int>(values.size());
    out.step = step;
    out.seriesLength = n;
    out.blockComplete = block.complete;
    if (step < 1) {
        out = refuse(out, TrendFitRefusal::InvalidStep);
        return result;
    }
    if (n < 1) {
        out = refuse(out, TrendFitRefusal::NoSeries);
        return result;
    }
    if (static_cast<int>(marks.size()) < n) {
        out.valuesFound = static_cast<int>(marks.size());
        out = refuse(out, TrendFitRefusal::MarksTooShort);
        return result;
    }
    const int recordCount = static_cast<int>(block.records.size());
    if (block.incompleteRecord) {
        out = refuse(out, TrendFitRefusal::IncompleteRecord, recordCount + 1);
        return result;
    }
    std::int32_t expectedStart = 1;
    for (int k = 0; k < recordCount; ++k) {
        const TrendRecord& r = block.records[static_cast<size_t>(k)];
        const TrendFitRefusal why = checkRecord(r, expectedStart, n);
        if (why != TrendFitRefusal::None) {
            out = refuse(out, why, k + 1);
            return result;
        }
        expectedStart = r.separationTo + 1;
    }

    if (recordCount == 0) {
        result.remainders.assign(values.begin(), values.end());
        return result;
    }

    std::vector<float> series(static_cast<size_t>(n) + 1, 0.0f);
    std::vector<std::int32_t> marked(static_cast<size_t>(n) + 1, 0);
    try {
        for (int i = 1; i <= n; ++i) {
            series[static_cast<size_t>(i)] =
                st(static_cast<long double>(values[static_cast<size_t>(i - 1)]) / kScale, "trend fit");
            marked[static_cast<size_t>(i)] = marks[static_cast<size_t>(i - 1)];
        }
    } catch (const NumericFault& e) {
        result.fault = e;
        return result;
    }

    TrendBest best;
    for (int k = 0; k < recordCount; ++k) {
        const TrendRecord& r = block.records[static_cast<size_t>(k)];
        try {
            best.sum = kBestSumStart;
            searchTrendRate(r, series, marked, best);
            const float amplitude = st(static_cast<long double>(best.amplitude) * kScale, "amplitude");
            result.pairs.push_back({best.rate, amplitude});
            out.recordsFitted += 1;
            for (int t = r.separationFrom; t <= r.separationTo; ++t)
                result.remainders.push_back(
                    remainderOf(r.modelCode, best, series[static_cast<size_t>(t)], t));
        } catch (const NumericFault& e) {
            keepFault(result, e, intervalText(step, k + 1, r));
            return result;
        }
    }

    // Points after the last separation interval get the last record's trend.
    const TrendRecord& last = block.records.back();
    for (int t = last.separationTo + 1; t <= n; ++t) {
        try {
            result.remainders.push_back(remainderOf(last.modelCode, best, series[static_cast<size_t>(t)], t));
        } catch (const NumericFault& e) {
            keepFault(result, e, {"trend step %1, remainder of point %2", {formatInt(step), formatInt(t)}});
            return result;
        }
    }
    return result;
}

} // namespace veltrana

/*
 * Fits exponential smoothing models to a series by maximum likelihood, chooses among them by AICc
 * and forecasts from the fitted states. A fit maps parameters and initial states to a scaled
 * vector, runs the state recursion over the data and hands the resulting residuals to a bounded
 * least-squares search. That search is started from up to three points which share one evaluation
 * budget. An empty residual vector or an infinite sum of squares marks an infeasible point
 * throughout. The recursion leaves its final states as level, slope and then the seasons rotated
 * to the next step, and the forecast reads them in that order. Its simulated paths use the same
 * state update as the fit.
 */
#include "numerics/Ets.h"

#include "common/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <variant>

namespace veltrana {
namespace {

// Doubles as the value of an infeasible point: a plain less-than comparison then rejects it
// without a separate flag.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The automatic choice searches a model from its second start only when its first fit's
// AICc is within this of the lowest: further off, a better basin rarely changes the choice.
constexpr double kEtsSecondStartAicc = 10;

bool multiplicativeSeason(const EtsModel& m) {
    return m.season == EtsSeasonType::Multiplicative;
}

// All roots of the polynomial (coefficients by increasing power, leading one nonzero)
// strictly inside the unit circle, by the Schur-Cohn step-down.
bool rootsInsideUnitCircle(std::vector<double> c) {
    std::reverse(c.begin(), c.end()); // c[0] the leading coefficient
    const double lead = c[0];
    for (double& v : c)
        v /= lead;
    for (std::size_t n = c.size() - 1; n >= 1; --n) {
        const double k = c[n];
        // Written as a negated less-than so that a NaN coefficient is rejected as well. The margin
        // also keeps the divisor 1 - k * k below away from zero.
        if (!(std::fabs(k) < 1 - 1e-10)) return false;
        std::vector<double> next(n);
        for (std::size_t j = 0; j < n; ++j)
            next[j] = (c[j] - k * c[n - j]) / (1 - k * k);
        c = std::move(next);
    }
    return true;
}

// ---- Levenberg-Marquardt on a box ----

struct BoxFitResult {
    std::vector<double> x;
    double f = kInf;
    int evaluations = 0;
    bool converged = false;
};

// Solves (A + lambda diag A) d = b for the free coordinates by Cholesky; false when not
// positive definite.
bool solveDamped(std::vector<double> a, std::vector<double> b, std::size_t d, double lambda, std::vector<double>& out) {
    for (std::size_t i = 0; i < d; ++i)
        a[i * d + i] += lambda * std::max(a[i * d + i], 1e-12);
    // Factors a into L L^T in place, reading and writing only the lower triangle. a and b are
    // copies, so the caller can retry the same system with a larger lambda.
    for (std::size_t j = 0; j < d; ++j) {
        double diag = a[j * d + j];
        for (std::size_t k = 0; k < j; ++k)
            diag -= a[j * d + k] * a[j * d + k];
        if (!(diag > 0)) return false;
        const double ljj = std::sqrt(diag);
        a[j * d + j] = ljj;
        for (std::size_t i = j + 1; i < d; ++i) {
            double v = a[i * d + j];
            for (std::size_t k = 0; k < j; ++k)
                v -= a[i * d + k] * a[j * d + k];
            a[i * d + j] = v / ljj;
        }
    }
    // Forward substitution with L, then back substitution with its transpose; b is overwritten by
    // each in turn and ends as the step.
    for (std::size_t i = 0; i < d; ++i) {
        double v = b[i];
        for (std::size_t k = 0; k < i; ++k)
            v -= a[i * d + k] * b[k];
        b[i] = v / a[i * d + i];
    }
    for (std::size_t i = d; i-- > 0;) {
        double v = b[i];
        for (std::size_t k = i + 1; k < d; ++k)
            v -= a[k * d + i] * b[k];
        b[i] = v / a[i * d + i];
    }
    out = std::move(b);
    return true;
}

// Minimises the sum of squares of residuals(x) (empty: outside the domain) with the first
// `boxed` coordinates held in [0, 1]: forward-difference Jacobian, Marquardt damping,
// coordinates at a bound that the descent would push through fixed for the step.
template <class R>
BoxFitResult boxedLeastSquares(R&& residuals, std::vector<double> x, std::size_t boxed, int maxEvaluations) {
    BoxFitResult out;
    const std::size_t d = x.size();
    auto sumSq = [&](const std::vector<double>& at, std::vector<double>& r) {
        ++out.evaluations;
        r = residuals(at);
        if (r.empty()) return kInf;
        double s = 0;
        for (double v : r)
            s += v * v;
        // Turns an overflowed or NaN sum into infeasible, so the comparisons further down see
        // either a finite number or infinity.
        return std::isfinite(s) ? s : kInf;
    };
    std::vector<double> r, rt;
    double f = sumSq(x, r);
    if (!std::isfinite(f)) return out;
    const std::size_t n = r.size();
    double lambda = 1e-3;
    std::vector<double> jac(n * d), jtj(d * d), g(d), step, trial(d);
    while (out.evaluations < maxEvaluations) {
        for (std::size_t i = 0; i < d; ++i) {
            std::vector<double> xp = x;
            // The step is relative with a floor: x = 1 gives 1e-6 and x = 0 gives 1e-8. A boxed
            // coordinate at 1 steps backwards instead; h keeps its sign, so the quotient below
            // stays a correct derivative.
            double h = 1e-6 * std::max(std::fabs(x[i]), 1e-2);
            if (i < boxed && x[i] + h > 1) h = -h;
            xp[i] += h;
            const double fi = sumSq(xp, rt);
            // The forward point may be outside the domain although x is inside, so the other side
            // is tried. If both fail the column is zeroed, which leaves this coordinate where it
            // is for the step.
            if (!std::isfinite(fi)) {
                xp[i] = x[i] - h;
                h = -h;
                if (!std::isfinite(sumSq(xp, rt))) {
                    for (std::size_t t = 0; t < n; ++t)
                        jac[t * d + i] = 0;
                    continue;
                }
            }
            for (std::size_t t = 0; t < n; ++t)
                jac[t * d + i] = (rt[t] - r[t]) / h;
        }
        for (std::size_t i = 0; i < d; ++i) {
            double gi = 0;
            for (std::size_t t = 0; t < n; ++t)
                gi += jac[t * d + i] * r[t];
            // g is minus half the gradient, that is, the descent direction. The bound tests below
            // rely on this sign: g < 0 at 0 and g > 0 at 1 both point out of the box.
            g[i] = -gi;
        }
        // Free coordinates: not at a bound the descent points through.
        std::vector<std::size_t> freeIdx;
        for (std::size_t i = 0; i < d; ++i) {
            const bool atLow = i < boxed && x[i] <= 0 && g[i] < 0;
            const bool atHigh = i < boxed && x[i] >= 1 && g[i] > 0;
            if (!atLow && !atHigh) freeIdx.push_back(i);
        }
        const std::size_t k = freeIdx.size();
        // Every coordinate is held by a bound the descent pushes against, so no step inside the
        // box lowers the sum to first order.
        if (k == 0) {
            out.converged = true;
            break;
        }
        std::vector<double> a(k * k), b(k);
        for (std::size_t p = 0; p < k; ++p) {
            b[p] = g[freeIdx[p]];
            for (std::size_t q = 0; q <= p; ++q) {
                double v = 0;
                for (std::size_t t = 0; t < n; ++t)
                    v += jac[t * d + freeIdx[p]] * jac[t * d + freeIdx[q]];
                a[p * k + q] = a[q * k + p] = v;
            }
        }
        bool improved = false;
        // Tries ever shorter steps until one lowers the sum. lambda carries over between
        // iterations: divided by 4 after a success, multiplied by 8 after a failure. From the
        // initial 1e-3 it takes 17 failures in a row to reach 1e12.
        while (out.evaluations < maxEvaluations && lambda < 1e12) {
            if (solveDamped(a, b, k, lambda, step)) {
                trial = x;
                for (std::size_t p = 0; p < k; ++p) {
                    double& v = trial[freeIdx[p]];
                    v += step[p];
                    // Clamping after the step can change its direction, so the step is accepted
                    // only on the sum of squares at the clamped point, never on the predicted
                    // drop.
                    if (freeIdx[p] < boxed) v = std::clamp(v, 0.0, 1.0);
                }
                const double ft = sumSq(trial, rt);
                if (ft < f) {
                    const double drop = (f - ft) / std::max(f, 1e-300);
                    x = trial;
                    r = rt;
                    f = ft;
                    lambda = std::max(lambda / 4, 1e-10);
                    improved = true;
                    // A relative drop under 1e-10 still takes the step, then ends the search.
                    if (drop < 1e-10) out.converged = true;
                    break;
                }
            }
            lambda *= 8;
        }
        if (!improved) {
            // No better point was found. If the damping ran to its limit, x is taken as a minimum;
            // if the evaluations ran out first, it is not.
            out.converged = lambda >= 1e12;
            break;
        }
        if (out.converged) break;
    }
    out.x = std::move(x);
    out.f = f;
    return out;
}

// ---- The parameter vector ----

// x = [alpha, beta?, gamma?, phi?, level / scale, slope / scale?, season[0..m-2] (/ scale
// when additive)]; the smoothing parameters as fractions of their usual ranges (beta of
// [1e-4, alpha], gamma of [1e-4, 1 - alpha]), the last seasonal state closing the sum.
struct Layout {
    EtsModel model;
    int m = 1;
    double scale = 1;
    // Counts the leading coordinates that are fractions; boxedLeastSquares() holds exactly these
    // in [0, 1] and leaves the states after them free.
    std::size_t smoothingCount() const {
        return 1 + (model.hasTrend() ? 1 : 0) + (model.seasonal() ? 1 : 0) +
               (model.trend == EtsTrendType::Damped ? 1 : 0);
    }
    // Reads x strictly in the order encode() writes it, with parts the model lacks taking no slot.
    // alpha must be decoded first because the ranges of beta and gamma use it.
    EtsParameters decode(const std::vector<double>& x) const {
        EtsParameters p;
        std::size_t i = 0;
        const double lo = kEtsParameterLow;
        p.alpha = lo + (kEtsParameterHigh - lo) * x[i++];
        if (model.hasTrend()) p.beta = lo + (p.alpha - lo) * x[i++];
        if (model.seasonal()) p.gamma = lo + (1 - p.alpha - lo) * x[i++];
        p.phi = model.trend == EtsTrendType::Damped ? kEtsPhiLow + (kEtsPhiHigh - kEtsPhiLow) * x[i++] : 1.0;
        p.level = x[i++] * scale;
        if (model.hasTrend()) p.slope = x[i++] * scale;
        if (model.seasonal()) {
            const bool mult = multiplicativeSeason(model);
            p.season.resize(static_cast<std::size_t>(m));
            double sum = 0;
            for (int j = 0; j < m - 1; ++j) {
                p.season[static_cast<std::size_t>(j)] = mult ? x[i] : x[i] * scale;
                sum += p.season[static_cast<std::size_t>(j)];
                ++i;
            }
            // Seasonal states sum to m when multiplicative and to 0 when additive, otherwise a
            // shift could move between them and the level without changing the fit. With m = 4 and
            // factors 1.1, 0.9, 1.2 the last one is 4 - 3.2 = 0.8.
            p.season.back() = (mult ? m : 0) - sum;
        }
        return p;
    }
    // Inverse of decode() for parameters inside their ranges; values outside are clamped, and an
    // empty range encodes as 0. The last seasonal state is dropped, so p.season must already have
    // the sum decode() restores.
    std::vector<double> encode(const EtsParameters& p) const {
        std::vector<double> x;
        const double lo = kEtsParameterLow;
        auto unit = [](double v, double a, double b) { return b > a ? std::clamp((v - a) / (b - a), 0.0, 1.0) : 0.0; };
        x.push_back(unit(p.alpha, lo, kEtsParameterHigh));
        if (model.hasTrend()) x.push_back(unit(p.beta, lo, p.alpha));
        if (model.seasonal()) x.push_back(unit(p.gamma, lo, 1 - p.alpha));
        if (model.trend == EtsTrendType::Damped) x.push_back(unit(p.phi, kEtsPhiLow, kEtsPhiHigh));
        x.push_back(p.level / scale);
        if (model.hasTrend()) x.push_back(p.slope / scale);
        if (model.seasonal())
            for (int j = 0; j < m - 1; ++j)
                x.push_back(multiplicativeSeason(model) ? p.season[static_cast<std::size_t>(j)]
                                                        : p.season[static_cast<std::size_t>(j)] / scale);
        return x;
    }
};

// Free parameters: the smoothing parameters and the initial states, m - 1 of them seasonal.
// One step of the state equations: level, slope and the current season after the
// innovation e (on the data's scale), from the one-step level lb = l + phi b.
void updateStates(const EtsParameters& p, double phi, bool multSeason, bool seasonal, double lb, double e,
                  double& l, double& b, double& st) {
    if (multSeason) {
        const double sOld = st;
        l = lb + p.alpha * e / sOld;
        b = phi * b + p.beta * e / sOld;
        st = sOld + p.gamma * e / lb;
    } else {
        l = lb + p.alpha * e;
        b = phi * b + p.beta * e;
        if (seasonal) st += p.gamma * e;
    }
}

// alpha and level make 2, a trend adds beta and slope, and a season adds gamma and m - 1 free
// states, hence m. A damped trend with a season of 12 gives 2 + 2 + 1 + 12 = 17; sigma is added
// later by finish().
int freeParameters(const EtsModel& model, int m) {
    return 2 + (model.hasTrend() ? 2 : 0) + (model.trend == EtsTrendType::Damped ? 1 : 0) +
           (model.seasonal() ? m : 0);
}

// The start: a classical decomposition of the first seasons for the seasonal states, a
// straight line through the first (seasonally adjusted) values for the level and slope.
EtsParameters startingStates(const EtsModel& model, int m, std::span<const double> y) {
    EtsParameters p;
    const int n = static_cast<int>(y.size());
    std::vector<double> adjusted(y.begin(), y.end());
    const bool mult = multiplicativeSeason(model);
    if (model.seasonal()) {
        // At most four seasons are used, so the starting pattern reflects the beginning of the
        // series.
        const int k = std::min(n, 4 * m);
        std::vector<double> sum(static_cast<std::size_t>(m), 0.0);
        std::vector<int> count(static_cast<std::size_t>(m), 0);
        const int half = m / 2;
        // The window needs half a period on each side. Two full seasons, the least checkEtsModel()
        // accepts, are enough to reach every seasonal position: m = 12 with 24 values runs t from
        // 6 to 17, once through each.
        for (int t = half; t + half <= k - 1; ++t) {
            double ma = 0;
            if (m % 2 == 1) {
                for (int j = -half; j <= half; ++j)
                    ma += y[static_cast<std::size_t>(t + j)];
                ma /= m;
            } else {
                // An even period has no middle value, so the window takes m + 1 values with half
                // weight on the two ends; for m = 4 the weights 0.5, 1, 1, 1, 0.5 add up to 4 and
                // each season counts equally.
                for (int j = -half; j <= half; ++j)
                    ma += (j == -half || j == half ? 0.5 : 1.0) * y[static_cast<std::size_t>(t + j)];
                ma /= m;
            }
            const double v = y[static_cast<std::size_t>(t)];
            sum[static_cast<std::size_t>(t % m)] += mult ? v / ma : v - ma;
            ++count[static_cast<std::size_t>(t % m)];
        }
        p.season.assign(static_cast<std::size_t>(m), mult ? 1.0 : 0.0);
        double total = 0;
        for (int j = 0; j < m; ++j) {
            if (count[static_cast<std::size_t>(j)] > 0)
                p.season[static_cast<std::size_t>(j)] = sum[static_cast<std::size_t>(j)] / count[static_cast<std::size_t>(j)];
            total += p.season[static_cast<std::size_t>(j)];
        }
        // Rescales to a sum of m, or shifts to a sum of 0, the condition under which encode() can
        // leave out the last state.
        for (double& s : p.season)
            s = mult ? s * m / total : s - total / m;
        for (int t = 0; t < n; ++t) {
            const double s = p.season[static_cast<std::size_t>(t % m)];
            adjusted[static_cast<std::size_t>(t)] = mult ? y[static_cast<std::size_t>(t)] / s : y[static_cast<std::size_t>(t)] - s;
        }
    }
    const int k = std::min(n, std::max(10, 2 * m));
    if (model.hasTrend() && k >= 2) {
        double st = 0, sy = 0, stt = 0, sty = 0;
        // Time starts at 1, which makes the intercept the level just before the first value. For
        // 3, 5, 7, ... the slope is 2 and the level 1, so an undamped first prediction is 1 + 2 =
        // 3.
        for (int t = 1; t <= k; ++t) {
            const double v = adjusted[static_cast<std::size_t>(t - 1)];
            st += t;
            sy += v;
            stt += double(t) * t;
            sty += t * v;
        }
        const double slope = (k * sty - st * sy) / (k * stt - st * st);
        p.slope = slope;
        p.level = (sy - slope * st) / k;
    } else {
        p.level = std::accumulate(adjusted.begin(), adjusted.begin() + std::min(n, 10), 0.0) / std::min(n, 10);
    }
    return p;
}

const char* terminationMessage(EtsTermination t) {
    switch (t) {
    case EtsTermination::Converged: return "converged";
    case EtsTermination::EvaluationLimit: return "stopped at the evaluation limit";
    case EtsTermination::TooFewValues: return "too few values for the model";
    case EtsTermination::NotPositive: return "a multiplicative part needs positive values";
    case EtsTermination::BadPeriod: return "a seasonal model needs a period of 2 to 24 and two full seasons";
    case EtsTermination::NoFeasibleStart: return "no admissible start";
    case EtsTermination::NoModel: return "no model could be fitted";
    }
    return "";
}

EtsOutcome refused(EtsTermination t) {
    EtsOutcome o;
    o.termination = t;
    o.message = terminationMessage(t);
    return o;
}

} // namespace

// Accepts exactly error, trend and season letters, such as ANN or MAdM. "Ad" has to be tried
// before "A", which would otherwise match first and leave the d as an invalid season. The length
// test after the trend rejects trailing text and also protects the read of the season letter:
// "AAd" moves i to 3 and is refused.
std::optional<EtsModel> parseEtsModel(std::string_view text) {
    EtsModel m;
    if (text.size() < 3) return std::nullopt;
    if (text[0] == 'A') m.error = EtsErrorType::Additive;
    else if (text[0] == 'M') m.error = EtsErrorType::Multiplicative;
    else return std::nullopt;
    std::size_t i = 1;
    if (text[i] == 'N') m.trend = EtsTrendType::None, ++i;
    else if (text.substr(i, 2) == "Ad") m.trend = EtsTrendType::Damped, i += 2;
    else if (text[i] == 'A') m.trend = EtsTrendType::Additive, ++i;
    else return std::nullopt;
    if (i + 1 != text.size()) return std::nullopt;
    if (text[i] == 'N') m.season = EtsSeasonType::None;
    else if (text[i] == 'A') m.season = EtsSeasonType::Additive;
    else if (text[i] == 'M') m.season = EtsSeasonType::Multiplicative;
    else return std::nullopt;
    return m;
}

// Writes the form parseEtsModel() reads back to the same model.
std::string etsModelName(const EtsModel& m) {
    std::string s(1, m.error == EtsErrorType::Additive ? 'A' : 'M');
    s += m.trend == EtsTrendType::None ? "N" : m.trend == EtsTrendType::Additive ? "A" : "Ad";
    s += m.season == EtsSeasonType::None ? 'N' : m.season == EtsSeasonType::Additive ? 'A' : 'M';
    return s;
}

// The tests are negated range checks, so a NaN parameter counts as outside. These are the ranges
// Layout maps [0, 1] onto; etsAdmissible() is a separate condition that the search tests at each
// point.
bool etsWithinUsualBounds(const EtsModel& model, const EtsParameters& p) {
    if (!(p.alpha >= kEtsParameterLow && p.alpha <= kEtsParameterHigh)) return false;
    if (model.hasTrend() && !(p.beta >= kEtsParameterLow && p.beta <= p.alpha)) return false;
    if (model.seasonal() && !(p.gamma >= kEtsParameterLow && p.gamma <= 1 - p.alpha)) return false;
    if (model.trend == EtsTrendType::Damped && !(p.phi >= kEtsPhiLow && p.phi <= kEtsPhiHigh)) return false;
    return true;
}

// Tests whether the recursion forgets its initial states. Without a season closed-form limits
// suffice: with phi = 1 and alpha = 0.5, beta may run from 0 to 2 * 1.5 = 3. With a season the
// closed-form limits only screen out parameters first, and the roots of the characteristic
// polynomial decide.
bool etsAdmissible(const EtsModel& model, const EtsParameters& p, int period) {
    const double phi = model.trend == EtsTrendType::Damped ? p.phi : 1.0;
    const double beta = model.hasTrend() ? p.beta : 0.0;
    const double alpha = p.alpha;
    if (phi < 0 || phi > 1 + 1e-8) return false;
    if (!model.seasonal() || period < 2) {
        if (alpha < 1 - 1 / phi || alpha > 1 + 1 / phi) return false;
        if (model.hasTrend() && (beta < alpha * (phi - 1) || beta > (1 + phi) * (2 - alpha))) return false;
        return true;
    }
    const double gamma = p.gamma;
    const int m = period;
    if (gamma < std::max(1 - 1 / phi - alpha, 0.0) || gamma > 1 + 1 / phi - alpha) return false;
    if (alpha < 1 - 1 / phi - gamma * (1 - m + phi + phi * m) / (2 * phi * m)) return false;
    if (beta < -(1 - phi) * (gamma / m + alpha)) return false;
    // Coefficients by increasing power, m + 2 of them for degree m + 1. For m = 2 the loop adds
    // nothing and the four explicit ones remain.
    std::vector<double> c;
    c.push_back(phi * (1 - alpha - gamma));
    c.push_back(alpha + beta - alpha * phi + gamma - 1);
    for (int k = 2; k <= m - 1; ++k)
        c.push_back(alpha + beta - alpha * phi);
    c.push_back(alpha + beta - phi);
    c.push_back(1);
    // An undamped model always has the root z = 1: divide it out (synthetic division).
    const double atOne = std::accumulate(c.begin(), c.end(), 0.0);
    // With phi = 1 the coefficients add up to period * beta, so without a trend the sum is zero up
    // to rounding and the root is removed; the strict test in rootsInsideUnitCircle() would fail
    // on it. For 0.5, -1.5, 1 the division leaves -0.5, 1, whose root is 0.5.
    if (std::fabs(atOne) < 1e-10 * (1 + std::fabs(c.front()))) {
        std::vector<double> q(c.size() - 1);
        double carry = 0;
        for (std::size_t k = c.size() - 1; k >= 1; --k) {
            carry = c[k] + carry;
            q[k - 1] = carry;
        }
        c = std::move(q);
    }
    return rootsInsideUnitCircle(c);
}

// Runs the one-step predictions over y and collects what the likelihood needs. Any early return
// leaves valid as it was at construction, with vectors possibly half filled, so callers must look
// at valid before using the rest. p.season must hold one state per period position, the first
// belonging to y[0].
EtsPass runEts(const EtsModel& model, const EtsParameters& p, int period, std::span<const double> y) {
    EtsPass r;
    const std::size_t n = y.size();
    const bool seasonal = model.seasonal() && period >= 2;
    const bool multSeason = seasonal && multiplicativeSeason(model);
    const bool multError = model.error == EtsErrorType::Multiplicative;
    const std::size_t m = seasonal ? static_cast<std::size_t>(period) : 1;
    std::vector<double> s = seasonal ? p.season : std::vector<double>(1, 0.0);
    if (s.size() != m) return r;
    double l = p.level, b = model.hasTrend() ? p.slope : 0.0;
    const double phi = model.trend == EtsTrendType::Damped ? p.phi : 1.0;
    r.fitted.resize(n);
    r.residuals.resize(n);
    // sum ln mu as the log of their product, kept as mantissa and power of two: one log
    // per pass instead of one per value.
    double product = 1;
    long power = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double lb = l + phi * b;
        // A reference into s, so updateStates() stores the new seasonal state for the next time
        // this position comes round.
        double& st = s[t % m];
        const double mu = !seasonal ? lb : multSeason ? lb * st : lb + st;
        if (!std::isfinite(mu)) return r;
        if (multError && !(mu > 0)) return r;
        // Both divisors of the multiplicative update must be positive. Two negative ones would
        // give a positive mu, so the test on mu alone is not enough.
        if (multSeason && !(lb > 0 && st > 0)) return r;
        const double e = y[t] - mu;
        const double innovation = multError ? e / mu : e;
        r.fitted[t] = mu;
        r.residuals[t] = innovation;
        r.sumSquares += innovation * innovation;
        if (multError) {
            // This int e hides the innovation e only inside the block; updateStates() below still
            // receives the double. It stays 0 unless mu itself is split. Both factors are kept
            // within 2^-500 to 2^500, so their product can neither overflow nor underflow: a mu of
            // 2^600 enters as 0.5 with 601 added to power.
            int e = 0;
            product *= mu < 0x1p-500 || mu > 0x1p500 ? std::frexp(mu, &e) : mu;
            power += e;
            if (product < 0x1p-500 || product > 0x1p500) {
                product = std::frexp(product, &e);
                power += e;
            }
        }
        updateStates(p, phi, multSeason, seasonal, lb, e, l, b, st);
    }
    if (!std::isfinite(r.sumSquares) || !std::isfinite(l)) return r;
    if (multError) r.sumLogMu = std::log(product) + static_cast<double>(power) * std::numbers::ln2;
    const double nn = static_cast<double>(n);
    // An exact fit keeps a finite likelihood.
    const double sigma2 = std::max(r.sumSquares / nn, std::numeric_limits<double>::min());
    // Uses the variance over n, the maximum-likelihood one; finish() reports a separate sigma2
    // over n - k.
    r.logLikelihood = -0.5 * nn * (std::log(2 * std::numbers::pi * sigma2) + 1) - r.sumLogMu;
    r.finalState = {l, model.hasTrend() ? b : 0.0};
    if (seasonal)
        for (std::size_t k = 0; k < m; ++k)
            r.finalState.push_back(s[(n + k) % m]);
    r.valid = true;
    return r;
}

namespace {

// One model's fit: the bounded least squares from a start, and the outcome of its best
// point. A problem is built only for a model that may be fitted (fitEtsProblem).
class EtsProblem {
  public:
    EtsProblem(std::span<const double> y, const EtsModel& model, int m) : m_y(y), m_model(model), m_m(m) {
        const int n = static_cast<int>(y.size());
        double meanAbs = 0;
        for (double v : y)
            meanAbs += std::fabs(v) / n;
        m_layout = Layout{model, m, meanAbs > 0 && std::isfinite(meanAbs) ? meanAbs : 1.0};
        EtsParameters start = startingStates(model, m, y);
        // Dividing by m starts long seasons with a slower level: the alpha fraction is 0.2 without
        // a season and 0.05 for m = 4. The other fractions start at 0.1, 0.05 and 0.99.
        start.alpha = kEtsParameterLow + 0.2 * (kEtsParameterHigh - kEtsParameterLow) / m;
        if (model.hasTrend()) start.beta = kEtsParameterLow + 0.1 * (start.alpha - kEtsParameterLow);
        if (model.seasonal()) start.gamma = kEtsParameterLow + 0.05 * (1 - start.alpha - kEtsParameterLow);
        start.phi = model.trend == EtsTrendType::Damped ? kEtsPhiLow + 0.99 * (kEtsPhiHigh - kEtsPhiLow) : 1.0;
        m_start = m_layout.encode(start);
        // Has to come last, because the grid evaluates points built from m_start through m_layout.
        m_second = gridStart();
    }

    // The likelihood as a sum of squares: n ln(sum eps^2) + 2 sum ln mu = n ln(sum (eps G)^2),
    // G the geometric mean of mu (1 for an additive error). Empty outside the domain.
    std::vector<double> residuals(const std::vector<double>& x) const {
        const EtsParameters p = m_layout.decode(x);
        if (!etsAdmissible(m_model, p, m_m)) return {};
        EtsPass pass = runEts(m_model, p, m_m, m_y);
        if (!pass.valid) return {};
        if (m_model.error == EtsErrorType::Multiplicative) {
            // With mu of 1 and 4, G is 2: the sum of squares grows by 4, and n ln 4 with n = 2
            // equals the 2 ln 4 that the sum of logs contributes.
            const double g = std::exp(pass.sumLogMu / static_cast<double>(m_y.size()));
            for (double& v : pass.residuals)
                v *= g;
        }
        // A member of a local object is not moved implicitly on return, so the explicit move
        // avoids copying the vector.
        return std::move(pass.residuals);
    }
    bool feasible() const { return !residuals(m_start).empty(); }
    double sumSquares(const std::vector<double>& x) const {
        double s = 0;
        for (double v : residuals(x))
            s += v * v;
        // Empty residuals add up to 0, so a zero sum is mapped to infinity to keep infeasible
        // points from winning the grid.
        return s > 0 && std::isfinite(s) ? s : kInf;
    }
    // The sum of squares at the second start: a first search that ends above it lies in
    // a worse basin.
    double secondStartValue() const { return m_secondValue; }

    // The likelihood may have more than one basin (a damped trend with alpha and beta both
    // near 1, say), so the search starts from the start, then from the start with a
    // livelier level, then from the best point of a coarse grid of the smoothing
    // parameters at the starting states. An infeasible start, or a grid point that is one
    // of the other starts, gives an empty result.
    enum class Start { First, Lively, Grid };
    BoxFitResult search(Start from, int maxEvaluations) const {
        std::vector<double> x = m_start;
        if (from == Start::Lively) {
            // Only the alpha fraction changes, yet the decoded beta and gamma move with it because
            // their ranges depend on alpha.
            x[0] = 0.5;
            if (residuals(x).empty()) return {};
        }
        if (from == Start::Grid) {
            std::vector<double> lively = m_start;
            lively[0] = 0.5;
            // Skips a repeated start, which would spend evaluations on the same path. An empty
            // m_second means no grid point was feasible.
            if (m_second.empty() || m_second == m_start || m_second == lively) return {};
            x = m_second;
        }
        return boxedLeastSquares([this](const std::vector<double>& at) { return residuals(at); }, x,
                                 m_layout.smoothingCount(), maxEvaluations);
    }
    // The later starts after `best` (the first start's result) within the budget.
    BoxFitResult searchOn(BoxFitResult best, bool lively, int maxEvaluations, int& evaluations) const {
        for (Start from : {Start::Lively, Start::Grid}) {
            if (from == Start::Lively && !lively) continue;
            if (evaluations >= maxEvaluations) break;
            BoxFitResult again = search(from, maxEvaluations - evaluations);
            evaluations += again.evaluations;
            if (!again.x.empty() && again.f < best.f) best = std::move(again);
        }
        return best;
    }

    // The search keeps only x and the sum, so the pass is run again at the best point to get the
    // likelihood, fitted values and final states.
    EtsOutcome finish(const BoxFitResult& best, int evaluations) const {
        if (best.x.empty()) return refused(EtsTermination::NoFeasibleStart);
        const int n = static_cast<int>(m_y.size());
        const int k = freeParameters(m_model, m_m);
        EtsOutcome out;
        out.termination = best.converged ? EtsTermination::Converged : EtsTermination::EvaluationLimit;
        out.message = terminationMessage(out.termination);
        EtsFit& f = out.fit;
        f.model = m_model;
        f.period = m_m;
        f.n = n;
        f.parameters = m_layout.decode(best.x);
        if (!m_model.hasTrend()) f.parameters.slope = 0;
        f.parameterCount = k;
        const EtsPass pass = runEts(m_model, f.parameters, m_m, m_y);
        f.logLikelihood = pass.logLikelihood;
        const double np = k + 1; // with sigma
        f.aic = -2 * f.logLikelihood + 2 * np;
        // The correction needs n > k + 2, one value more than checkEtsModel() requires; at the
        // minimum length AICc is infinite and fitEtsAuto() leaves the model out. With np = 3 and n
        // = 20 it adds 24 / 16 = 1.5.
        f.aicc = n - np - 1 > 0 ? f.aic + 2 * np * (np + 1) / (n - np - 1) : kInf;
        f.bic = -2 * f.logLikelihood + np * std::log(static_cast<double>(n));
        // n - k is at least 2 here, because checkEtsModel() refuses n <= k + 1.
        f.sigma2 = pass.sumSquares / (n - k);
        f.evaluations = evaluations;
        f.fitted = pass.fitted;
        f.residuals = pass.residuals;
        f.finalState = pass.finalState;
        return out;
    }

  private:
    // Alpha, beta and gamma as fractions of their ranges, phi of its own.
    std::vector<double> gridStart() {
        static constexpr double kAlpha[] = {0.05, 0.3, 0.6, 0.95};
        static constexpr double kBeta[] = {0.05, 0.5, 0.95};
        static constexpr double kGamma[] = {0.05, 0.5};
        static constexpr double kPhi[] = {0.2, 0.95};
        const bool trend = m_model.hasTrend(), season = m_model.seasonal();
        const bool damped = m_model.trend == EtsTrendType::Damped;
        std::vector<double> best;
        m_secondValue = kInf;
        for (double a : kAlpha)
            for (double b : kBeta) {
                // A part the model lacks is visited for its first value only, which avoids
                // repeating identical points: 4 evaluations for a bare level, 4 * 3 * 2 * 2 = 48
                // for a damped seasonal model.
                if (!trend && b != kBeta[0]) continue;
                for (double g : kGamma) {
                    if (!season && g != kGamma[0]) continue;
                    for (double f : kPhi) {
                        if (!damped && f != kPhi[0]) continue;
                        std::vector<double> x = m_start;
                        std::size_t i = 0;
                        x[i++] = a;
                        if (trend) x[i++] = b;
                        if (season) x[i++] = g;
                        if (damped) x[i++] = f;
                        const double s = sumSquares(x);
                        if (s < m_secondValue) {
                            m_secondValue = s;
                            best = std::move(x);
                        }
                    }
                }
            }
        return best;
    }

    std::span<const double> m_y;
    EtsModel m_model;
    int m_m = 1;
    Layout m_layout;
    std::vector<double> m_start;
    std::vector<double> m_second;
    double m_secondValue = kInf;
};

// The refusal of a model that cannot be fitted to y, if it cannot; else its period.
std::variant<EtsOutcome, int> checkEtsModel(std::span<const double> y, const EtsModel& model, const EtsOptions& options) {
    const int n = static_cast<int>(y.size());
    const int m = model.seasonal() ? options.period : 1;
    if (model.seasonal() && (m < 2 || m > kEtsMaxPeriod || n < 2 * m)) return refused(EtsTermination::BadPeriod);
    const int k = freeParameters(model, m);
    if (n <= k + 1 || n < 3) return refused(EtsTermination::TooFewValues);
    const bool needsPositive = model.error == EtsErrorType::Multiplicative || multiplicativeSeason(model);
    if (needsPositive && std::any_of(y.begin(), y.end(), [](double v) { return !(v > 0); }))
        return refused(EtsTermination::NotPositive);
    return m;
}

} // namespace

// Spends the budget on the first start, then on the livelier level and the grid point with
// whatever is left, and reports the best of them.
EtsOutcome fitEts(std::span<const double> y, const EtsModel& model, const EtsOptions& options) {
    const std::variant<EtsOutcome, int> checked = checkEtsModel(y, model, options);
    if (const EtsOutcome* no = std::get_if<EtsOutcome>(&checked)) return *no;
    const EtsProblem problem(y, model, std::get<int>(checked));
    if (!problem.feasible()) return refused(EtsTermination::NoFeasibleStart);
    BoxFitResult first = problem.search(EtsProblem::Start::First, options.maxEvaluations);
    int evaluations = first.evaluations;
    const BoxFitResult best = problem.searchOn(std::move(first), true, options.maxEvaluations, evaluations);
    return problem.finish(best, evaluations);
}

// Works in two parallel rounds with a serial step between them: the second round needs the lowest
// AICc over all first fits. Each task writes only the slots of its own index, so no locking is
// needed and the choice does not depend on the order in which tasks finish.
EtsOutcome fitEtsAuto(std::span<const double> y, const EtsOptions& options) {
    const bool positive = std::all_of(y.begin(), y.end(), [](double v) { return v > 0; });
    const bool seasonal = options.period >= 2 && options.period <= kEtsMaxPeriod &&
                          static_cast<int>(y.size()) >= 2 * options.period;
    std::vector<EtsModel> models;
    for (EtsErrorType e : {EtsErrorType::Additive, EtsErrorType::Multiplicative})
        for (EtsTrendType t : {EtsTrendType::None, EtsTrendType::Additive, EtsTrendType::Damped})
            for (EtsSeasonType s : {EtsSeasonType::None, EtsSeasonType::Additive, EtsSeasonType::Multiplicative}) {
                if (s != EtsSeasonType::None && !seasonal) continue;
                if (!positive && (e == EtsErrorType::Multiplicative || s == EtsSeasonType::Multiplicative))
                    continue;
                // An additive error with a multiplicative season is not tried here, though
                // fitEts() accepts it. Positive seasonal data gives 15 models, seasonal data with
                // a value that is not positive 6, and positive data without a season 6.
                if (e == EtsErrorType::Additive && s == EtsSeasonType::Multiplicative) continue;
                models.push_back({e, t, s});
            }
    // Every model from its first start; the second start only for the models whose AICc
    // comes near the lowest, where it can change the choice.
    const std::size_t M = models.size();
    // An empty slot marks a model refused before fitting. Filled ones are kept for the second
    // round, which reuses their starts and grid result.
    std::vector<std::optional<EtsProblem>> problems(M);
    std::vector<BoxFitResult> first(M);
    std::vector<EtsOutcome> fits(M);
    parallelFor(static_cast<int>(M), [&](int i) {
        const auto j = static_cast<std::size_t>(i);
        const std::variant<EtsOutcome, int> checked = checkEtsModel(y, models[j], options);
        if (const EtsOutcome* no = std::get_if<EtsOutcome>(&checked)) {
            fits[j] = *no;
            return;
        }
        EtsProblem& problem = problems[j].emplace(y, models[j], std::get<int>(checked));
        if (!problem.feasible()) {
            fits[j] = refused(EtsTermination::NoFeasibleStart);
            return;
        }
        first[j] = problem.search(EtsProblem::Start::First, options.maxEvaluations);
        fits[j] = problem.finish(first[j], first[j].evaluations);
    });
    double lowest = kInf;
    for (const EtsOutcome& f : fits)
        if (f.ok()) lowest = std::min(lowest, f.fit.aicc);
    parallelFor(static_cast<int>(M), [&](int i) {
        const auto j = static_cast<std::size_t>(i);
        if (!problems[j] || !fits[j].ok()) return;
        // Near the lowest every start; else the grid's alone when the first search ended
        // above the grid's best point.
        const bool near = fits[j].fit.aicc <= lowest + kEtsSecondStartAicc;
        if (!near && !(problems[j]->secondStartValue() < first[j].f)) return;
        int evaluations = first[j].evaluations;
        const BoxFitResult best = problems[j]->searchOn(first[j], near, options.maxEvaluations, evaluations);
        if (best.f < first[j].f) fits[j] = problems[j]->finish(best, evaluations);
        else fits[j].fit.evaluations = evaluations;
    });
    EtsOutcome out;
    for (EtsOutcome& f : fits)
        if (f.ok() && std::isfinite(f.fit.aicc)) {
            out.candidates.push_back(f.fit);
            if (out.candidates.size() == 1 || f.fit.aicc < out.fit.aicc) {
                out.fit = f.fit;
                out.termination = f.termination;
            }
        }
    if (out.candidates.empty()) return refused(EtsTermination::NoModel);
    std::stable_sort(out.candidates.begin(), out.candidates.end(),
                     [](const EtsFit& a, const EtsFit& b) { return a.aicc < b.aicc; });
    out.message = terminationMessage(out.termination);
    return out;
}

// The point forecast is computed directly; bands come from variance formulas where the model has
// them and from simulated paths otherwise. finalState must hold at least level and slope, as at()
// throws when they are missing. A horizon of zero or less gives an empty result.
PointForecast forecastEts(const EtsFit& fit, int horizon, std::span<const double> levels, std::uint64_t seed,
                          int paths) {
    PointForecast out;
    const EtsModel& model = fit.model;
    const EtsParameters& p = fit.parameters;
    const bool seasonal = model.seasonal() && fit.period >= 2;
    const std::size_t m = seasonal ? static_cast<std::size_t>(fit.period) : 1;
    const double phi = model.trend == EtsTrendType::Damped ? p.phi : 1.0;
    const double l = fit.finalState.at(0), b = fit.finalState.at(1);
    const auto H = static_cast<std::size_t>(std::max(horizon, 0));
    out.mean.resize(H);
    double phiSum = 0, phiPow = 1;
    for (std::size_t h = 1; h <= H; ++h) {
        if (model.hasTrend()) {
            phiPow *= phi;
            // Accumulates phi + ... + phi^h, the number of slopes added by step h: simply h when
            // undamped, and 0.9 + 0.81 = 1.71 at h = 2 for phi = 0.9. Without a trend it stays 0.
            phiSum += phiPow;
        }
        const double lb = l + phiSum * b;
        const double s = seasonal ? fit.finalState[2 + (h - 1) % m] : 0.0;
        out.mean[h - 1] = !seasonal ? lb : multiplicativeSeason(model) ? lb * s : lb + s;
    }
    if (levels.empty() || H == 0) return out;

    if (model.analyticBounds()) {
        // c_j = alpha + beta phi_j + gamma [j = 0 mod m], phi_j = phi + ... + phi^j.
        std::vector<double> c(H, 0.0);
        double ps = 0, pp = 1;
        for (std::size_t j = 1; j < H; ++j) {
            pp *= phi;
            ps += pp;
            c[j] = p.alpha + (model.hasTrend() ? p.beta * ps : 0.0) + (seasonal && j % m == 0 ? p.gamma : 0.0);
        }
        std::vector<double> var(H);
        const double s2 = fit.sigma2;
        if (model.error == EtsErrorType::Additive) {
            // Each further step adds the square of one more c. With only alpha = 0.5 the variances
            // are 1, 1.25 and 1.5 times s2.
            double acc = 1;
            for (std::size_t h = 1; h <= H; ++h) {
                if (h > 1) acc += c[h - 1] * c[h - 1];
                var[h - 1] = s2 * acc;
            }
        } else {
            std::vector<double> theta(H + 1);
            for (std::size_t h = 1; h <= H; ++h) {
                const double mu = out.mean[h - 1];
                double sum = 0;
                // Needs the thetas of all shorter horizons, so h must go upwards. For a mean of
                // 10, s2 = 0.01 and alpha = 0.5, the first step has theta 100 and variance 1; the
                // second has theta 100.25 and variance 1.2525.
                for (std::size_t j = 1; j < h; ++j)
                    sum += c[j] * c[j] * theta[h - j];
                theta[h] = mu * mu + s2 * sum;
                var[h - 1] = (1 + s2) * theta[h] - mu * mu;
            }
        }
        for (double lv : levels) {
            ForecastBand band{lv, std::vector<double>(H), std::vector<double>(H)};
            const double z = normalBoundFactor(lv);
            for (std::size_t h = 0; h < H; ++h) {
                // The subtraction of mu * mu can leave a tiny negative variance by rounding, and
                // the square root of that would be NaN.
                const double sd = std::sqrt(std::max(var[h], 0.0));
                band.lower[h] = out.mean[h] - z * sd;
                band.upper[h] = out.mean[h] + z * sd;
            }
            out.bands.push_back(std::move(band));
        }
        return out;
    }

    // Sample paths, each from its own stream so the paths split over threads freely.
    out.simulated = true;
    const int P = std::max(paths, 2);
    // One row of H values per path, so parallel paths write to separate ranges.
    std::vector<double> draws(static_cast<std::size_t>(P) * H);
    const double sd = std::sqrt(fit.sigma2);
    parallelFor(
        P,
        [&](int path) {
            // The multiplier is odd, so different paths get different seeds, and the result for a
            // given seed does not depend on how paths are assigned to threads.
            NormalStream stream(seed ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(path + 1)));
            double lv = l, bv = b;
            // Every path changes its own copy of the seasons. They already begin with the next
            // step, so h % m picks the right one; the single 0 without a season only gives st
            // something to refer to.
            std::vector<double> s(fit.finalState.begin() + 2, fit.finalState.end());
            if (s.empty()) s.assign(1, 0.0);
            for (std::size_t h = 0; h < H; ++h) {
                const double lb = lv + phi * bv;
                double& st = s[h % m];
                const bool mult = seasonal && multiplicativeSeason(model);
                const double mu = !seasonal ? lb : mult ? lb * st : lb + st;
                const double eps = sd * stream.normal();
                // A multiplicative error is relative to mu, while updateStates() expects the
                // innovation on the scale of the data.
                const double e = model.error == EtsErrorType::Multiplicative ? mu * eps : eps;
                draws[static_cast<std::size_t>(path) * H + h] = mu + e;
                updateStates(p, phi, mult, seasonal, lb, e, lv, bv, st);
            }
        },
        64);
    // Regroups the draws by horizon and sorts each group, ready for the quantiles taken per level.
    // Bands are therefore per step, not for a path as a whole.
    std::vector<std::vector<double>> byStep(H, std::vector<double>(static_cast<std::size_t>(P)));
    for (std::size_t h = 0; h < H; ++h) {
        for (int path = 0; path < P; ++path)
            byStep[h][static_cast<std::size_t>(path)] = draws[static_cast<std::size_t>(path) * H + h];
        std::sort(byStep[h].begin(), byStep[h].end());
    }
    for (double lv : levels) {
        ForecastBand band{lv, std::vector<double>(H), std::vector<double>(H)};
        // Levels are percentages: 95 gives a = 0.025, so the band runs from the 0.025 to the 0.975
        // quantile and need not be symmetric about the mean.
        const double a = (1 - lv / 100) / 2;
        for (std::size_t h = 0; h < H; ++h) {
            band.lower[h] = sampleQuantile(byStep[h], a);
            band.upper[h] = sampleQuantile(byStep[h], 1 - a);
        }
        out.bands.push_back(std::move(band));
    }
    return out;
}

} // namespace veltrana

#include "numerics/ArimaFit.h"

#include "common/NumberFormat.h"
#include "common/NumericFault.h"
#include "common/Parallel.h"
#include "common/WorkerThreads.h"
#include "numerics/Determinant.h"
#include "numerics/UnitRoot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace veltrana {
namespace {

using ld = long double;

constexpr const char* kPrep = "ARIMA preparation";
constexpr const char* kYuleWalker = "ARIMA Yule-Walker equations";
constexpr const char* kFiltered = "ARIMA filtered autocovariances";
constexpr const char* kLinear = "ARIMA linear moving-average start";
constexpr const char* kNewton = "ARIMA Newton-Raphson start";
constexpr const char* kRefine = "ARIMA refinement";

inline float store(ld v, const char* routine) {
    return storeFloat(v, routine);
}

// a / b rounded to float; a zero divisor is a fault named by `what`, whose %1 (if any)
// is `number`.
inline float quotient(ld a, ld b, const char* routine, const char* what, int number = 0) {
    if (b == 0)
        throw NumericFault(a == 0 ? FaultKind::Invalid : FaultKind::DivisionByZero, routine,
                           {FaultPhrase{what, {std::to_string(number)}}});
    return store(divide(a, b, routine), routine);
}

inline double square(float x) {
    return std::pow(static_cast<double>(x), 2);
}

std::string parameterName(int k, int p) {
    if (k == 1) return "mu";
    if (k <= 1 + p) return "phi_" + std::to_string(k - 1);
    return "theta_" + std::to_string(k - 1 - p);
}

// ---- Refinement ----

// The model the residuals are formed from: w, orders and K.
struct ResidualModel {
    const std::vector<float>& w;
    int n, p, q, K;
};

// Rounds to the float a value is stored as. The unchecked form lets an overflow or NaN
// run on into the sums, which are then tested once: where one is not finite, the checked
// form runs again from the same inputs to raise the fault it meets first.
template <bool Checked> [[gnu::always_inline]] inline float rounded(ld v) {
    if constexpr (Checked)
        return store(v, kRefine);
    else
        return static_cast<float>(v);
}

bool allFinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Residuals at beta + adds[c] for several trial vectors c side by side (all 1-based over
// the P parameters), each written to a[c][K..n]; every a[c] must point at an array whose
// indices 1 - q .. K - 1 hold 0. sums[c] is the sum of squares over t = K..n. The
// perturbed parameters are formed in long double and never stored. Each trial's
// statements are those of one sequence in their order; only the trials take turns, so
// their independent chains of rounded statements overlap.
template <bool Checked>
void residualSequences(const ResidualModel& m, const std::vector<float>& beta,
                       std::span<const std::vector<float>* const> adds, std::span<float* const> a,
                       float* sums) {
    const int p = m.p, q = m.q;
    const size_t count = adds.size();
    // Parameters by order, then by trial: phi[i * count + c].
    std::vector<ld> mu(count), phi(static_cast<size_t>(p + 1) * count),
        theta(static_cast<size_t>(q + 1) * count);
    for (size_t c = 0; c < count; ++c) {
        const std::vector<float>& add = *adds[c];
        mu[c] = static_cast<ld>(beta[1]) + add[1];
        for (int i = 1; i <= p; ++i)
            phi[i * count + c] = static_cast<ld>(beta[1 + i]) + add[1 + i];
        for (int j = 1; j <= q; ++j)
            theta[j * count + c] = static_cast<ld>(beta[1 + p + j]) + add[1 + p + j];
    }
    const float* w = m.w.data();
    std::vector<float> sum(count, 0.0f), at(count);
    for (int t = m.K; t <= m.n; ++t) {
        std::fill(at.begin(), at.end(), 0.0f);
        for (int j = 1; j <= q; ++j)
            for (size_t c = 0; c < count; ++c)
                at[c] = rounded<Checked>(theta[j * count + c] * a[c][t - j] + at[c]);
        for (int j = 1; j <= p; ++j) {
            const ld wj = w[t - j];
            for (size_t c = 0; c < count; ++c)
                at[c] = rounded<Checked>(at[c] - (wj - mu[c]) * phi[j * count + c]);
        }
        for (size_t c = 0; c < count; ++c) {
            at[c] = rounded<Checked>((static_cast<ld>(at[c]) + w[t]) - mu[c]);
            a[c][t] = at[c];
            sum[c] = rounded<Checked>(static_cast<ld>(sum[c]) + square(at[c]));
        }
    }
    std::copy(sum.begin(), sum.end(), sums);
}

// The derivative sequences k0 .. k1 - 1 side by side: sequence k has parameter k (if any)
// perturbed by kDerivativeStep. A statement's terms that do not depend on a perturbed
// parameter are formed once for all sequences; the one or two sequences whose parameter
// the statement uses are then formed again from their own value before it. Each
// statement rounds exactly as in residualSequences; sums as there.
void derivativeSequencesUnchecked(const ResidualModel& m, const std::vector<float>& beta, int k0, int k1,
                                  float* const* a, float* sums) {
    const int p = m.p, q = m.q;
    const int count = k1 - k0;
    auto laneOf = [k0, k1](int k) { return k >= k0 && k < k1 ? k - k0 : -1; };
    const ld mu = beta[1];
    const ld muStep = static_cast<ld>(beta[1]) + kDerivativeStep;
    const int muLane = laneOf(1);
    std::vector<ld> phi(static_cast<size_t>(p) + 1), phiStep(static_cast<size_t>(p) + 1),
        theta(static_cast<size_t>(q) + 1), thetaStep(static_cast<size_t>(q) + 1);
    for (int i = 1; i <= p; ++i) {
        phi[i] = beta[1 + i];
        phiStep[i] = static_cast<ld>(beta[1 + i]) + kDerivativeStep;
    }
    for (int j = 1; j <= q; ++j) {
        theta[j] = beta[1 + p + j];
        thetaStep[j] = static_cast<ld>(beta[1 + p + j]) + kDerivativeStep;
    }
    const float* w = m.w.data();
    std::vector<float> sum(static_cast<size_t>(count), 0.0f), at(static_cast<size_t>(count));
    float* const x = at.data();
    for (int t = m.K; t <= m.n; ++t) {
        std::fill(at.begin(), at.end(), 0.0f);
        for (int j = 1; j <= q; ++j) {
            const ld th = theta[j];
            const int own = laneOf(1 + p + j);
            const float before = own >= 0 ? x[own] : 0.0f;
            for (int c = 0; c < count; ++c)
                x[c] = static_cast<float>(th * a[c][t - j] + x[c]);
            if (own >= 0) x[own] = static_cast<float>(thetaStep[j] * a[own][t - j] + before);
        }
        for (int j = 1; j <= p; ++j) {
            const ld wj = w[t - j];
            const ld term = (wj - mu) * phi[j];
            const int own = laneOf(1 + j);
            const float before = own >= 0 ? x[own] : 0.0f;
            const float beforeMu = muLane >= 0 ? x[muLane] : 0.0f;
            for (int c = 0; c < count; ++c)
                x[c] = static_cast<float>(x[c] - term);
            if (own >= 0) x[own] = static_cast<float>(before - (wj - mu) * phiStep[j]);
            if (muLane >= 0) x[muLane] = static_cast<float>(beforeMu - (wj - muStep) * phi[j]);
        }
        const ld wt = w[t];
        const float beforeMu = muLane >= 0 ? x[muLane] : 0.0f;
        for (int c = 0; c < count; ++c)
            x[c] = static_cast<float>((static_cast<ld>(x[c]) + wt) - mu);
        if (muLane >= 0) x[muLane] = static_cast<float>((static_cast<ld>(beforeMu) + wt) - muStep);
        for (int c = 0; c < count; ++c) {
            a[c][t] = x[c];
            // The square of a float is exact in long double as in double.
            sum[c] = static_cast<float>(static_cast<ld>(sum[c]) + static_cast<ld>(x[c]) * x[c]);
        }
    }
    std::copy(sum.begin(), sum.end(), sums);
}

// The derivative sequences k0 .. k1 - 1 (see above), with the faults of residualSequences.
void derivativeSequences(const ResidualModel& m, const std::vector<float>& beta, int k0, int k1,
                         float* const* a, float* sums) {
    derivativeSequencesUnchecked(m, beta, k0, k1, a, sums);
    if (allFinite(sums, static_cast<size_t>(k1 - k0))) return;
    const size_t P = beta.size() - 1;
    std::vector<std::vector<float>> deltas;
    std::vector<const std::vector<float>*> adds;
    deltas.reserve(static_cast<size_t>(k1 - k0));
    for (int k = k0; k < k1; ++k) {
        deltas.emplace_back(P + 1, 0.0f);
        if (k >= 1) deltas.back()[static_cast<size_t>(k)] = kDerivativeStep;
        adds.push_back(&deltas.back());
    }
    residualSequences<true>(m, beta, adds, std::span<float* const>(a, static_cast<size_t>(k1 - k0)), sums);
}

// The same for one trial vector: returns its sum of squares.
float residualsAt(const ResidualModel& m, const std::vector<float>& beta, const std::vector<float>& add,
                  float* a) {
    const std::vector<float>* adds[] = {&add};
    float* rows[] = {a};
    float sum = 0;
    residualSequences<false>(m, beta, adds, rows, &sum);
    if (!std::isfinite(sum)) residualSequences<true>(m, beta, adds, rows, &sum);
    return sum;
}

// out[c] := sum over t of x[t] * ys[c][t], each a float running sum in increasing t;
// the sums take turns term by term.
template <bool Checked>
void dotsRounded(const float* x, std::span<const float* const> ys, int span, float* out) {
    const size_t count = ys.size();
    std::fill(out, out + count, 0.0f);
    for (int t = 0; t < span; ++t) {
        const ld xt = x[t];
        for (size_t c = 0; c < count; ++c)
            out[c] = rounded<Checked>(xt * ys[c][t] + out[c]);
    }
}

void dotsSideBySide(const float* x, std::span<const float* const> ys, int span, float* out) {
    dotsRounded<false>(x, ys, span, out);
    if (!allFinite(out, ys.size())) dotsRounded<true>(x, ys, span, out);
}

// Residual buffer with zeros before K (and before position 1, down to 1 - q).
class ResidualBuffer {
  public:
    ResidualBuffer(int n, int q) : m_q(q), m_values(static_cast<size_t>(n + 1 + q), 0.0f) {}
    float* at1() { return m_values.data() + m_q; } // index t of the model at [t]
  private:
    int m_q;
    std::vector<float> m_values;
};

// Fewer sequences side by side leave each thread waiting on its chains; below this a
// pass is not split.
constexpr int kLanesPerGroup = 8;

bool bigEnoughForThreads(long long work) {
    return work >= 1000000;
}

// The Newton-Raphson start's rescue of a zero determinant (below); a build with
// -DVELTRANA_NEWTON_PLAIN leaves it out, for scripts/newton-scan.
#ifdef VELTRANA_NEWTON_PLAIN
constexpr bool kNewtonRescue = false;
#else
constexpr bool kNewtonRescue = true;
#endif

// The power of two that brings the largest magnitude of m to [1, 2); 0 for a zero matrix.
int scaleShift(const SquareMatrix& m) {
    float largest = 0;
    for (int i = 0; i < m.order(); ++i)
        for (int j = 0; j < m.order(); ++j)
            largest = std::max(largest, std::fabs(m.at(i, j)));
    return largest == 0 ? 0 : -std::ilogb(largest);
}

} // namespace

// ---- Preparation ----

ArimaSeries prepareArimaSeries(const ArimaSettings& settings, std::span<const float> values) {
    const int N = settings.analysisCount, d = settings.d, lags = settings.p + settings.q;
    ArimaSeries s;
    s.n = N - d;
    s.w.assign(static_cast<size_t>(N) + 1, 0.0f);
    std::vector<float>& w = s.w;
    for (int i = 1; i <= N; ++i)
        w[i] = quotient(values[static_cast<size_t>(i - 1)], settings.scaleDivisor, kPrep, "scale divisor 0");

    if (d == 0) {
        float mean = 0;
        for (int i = 1; i <= N; ++i)
            mean = store(static_cast<ld>(w[i]) / N + mean, kPrep);
        s.mean = mean;
    } else {
        float sum = 0;
        for (int k = 1; k <= d; ++k) {
            for (int j = 1; j <= N - k; ++j) {
                w[j] = store(static_cast<ld>(w[j + 1]) - w[j], kPrep);
                if (k == d) sum = store(static_cast<ld>(sum) + w[j], kPrep);
            }
        }
        s.mean = quotient(sum, s.n, kPrep, "empty differenced series");
    }

    const int n = s.n;
    const ld mu = s.mean;
    s.gamma.assign(static_cast<size_t>(lags) + 1, 0.0f);
    for (int k = 0; k <= lags; ++k) {
        float sum = 0;
        for (int i = 1; i <= n - k; ++i)
            sum = store(sum + (w[i] - mu) * (w[i + k] - mu), kPrep);
        s.gamma[k] = quotient(sum, n - k, kPrep, "autocovariance lag %1 not below n", k);
    }
    if (s.gamma[0] == 0)
        throw NumericFault(FaultKind::DivisionByZero, kPrep,
                           "gamma_0 = 0: the differenced series is constant");
    return s;
}

// ---- Initial estimates ----

void eliminateInPlace(std::vector<std::vector<float>>& a, std::vector<float>& b, int m, const char* routine) {
    auto reduce = [&](int k, int i) {
        const float r = quotient(a[i][k], a[k][k], routine, "zero pivot %1", k);
        for (int j = 1; j <= m; ++j)
            a[i][j] = store(a[i][j] - static_cast<ld>(a[k][j]) * r, routine);
        b[i] = store(b[i] - static_cast<ld>(b[k]) * r, routine);
    };
    for (int k = 1; k <= m - 1; ++k)
        for (int i = k + 1; i <= m; ++i)
            reduce(k, i);
    for (int k = 2; k <= m; ++k)
        for (int i = 1; i <= k - 1; ++i)
            reduce(k, i);
}

std::vector<float> yuleWalker(const std::vector<float>& gamma, int p, int q) {
    std::vector<float> phi(static_cast<size_t>(p) + 1, 0.0f);
    phi[0] = -1;
    if (p == 0) return phi;
    std::vector<std::vector<float>> a(static_cast<size_t>(p) + 1,
                                      std::vector<float>(static_cast<size_t>(p) + 1));
    std::vector<float> b(static_cast<size_t>(p) + 1);
    for (int i = 1; i <= p; ++i) {
        for (int j = 1; j <= p; ++j)
            a[i][j] = gamma[static_cast<size_t>(std::abs(q + i - j))];
        b[i] = gamma[static_cast<size_t>(q + i)];
    }
    eliminateInPlace(a, b, p, kYuleWalker);
    for (int i = 1; i <= p; ++i)
        phi[i] = quotient(b[i], a[i][i], kYuleWalker, "zero pivot %1", i);
    return phi;
}

std::vector<float> filteredAutocovariances(const std::vector<float>& gamma, const std::vector<float>& phi,
                                           int q) {
    const int p = static_cast<int>(phi.size()) - 1;
    std::vector<float> c(static_cast<size_t>(q) + 1, 0.0f);
    for (int j = 0; j <= q; ++j) {
        float sum = 0;
        for (int i = 0; i <= p; ++i)
            for (int k = 0; k <= p; ++k)
                sum = store(sum + gamma[static_cast<size_t>(std::abs(j + i - k))] *
                                      (static_cast<ld>(phi[i]) * phi[k]),
                            kFiltered);
        c[j] = sum;
    }
    return c;
}

std::vector<float> linearMaStart(const std::vector<float>& cPrime) {
    const int q = static_cast<int>(cPrime.size()) - 1;
    std::vector<float> theta(static_cast<size_t>(q) + 1, 0.0f);
    try {
        for (int it = 0; it < kLinearMaIterations; ++it) {
            float sumSquares = 0;
            for (int j = 1; j <= q; ++j)
                sumSquares = store(static_cast<ld>(sumSquares) + square(theta[j]), kLinear);
            const float sigma2 = quotient(cPrime[0], 1 + static_cast<ld>(sumSquares), kLinear, "1 + S = 0");
            for (int j = q; j >= 1; --j) {
                theta[j] = quotient(-static_cast<ld>(cPrime[j]), sigma2, kLinear, "sigma^2 = 0 (c'_0 = 0)");
                // theta_k for k = j is the value just assigned: changes are used at once.
                for (int k = 1; k <= q - j; ++k)
                    theta[j] = store(static_cast<ld>(theta[k]) * theta[j + k] + theta[j], kLinear);
            }
        }
    } catch (const NumericFault& e) {
        // Without a matching moving-average model the iteration diverges.
        if (e.kind() == FaultKind::Overflow && e.detail().empty())
            throw NumericFault(FaultKind::Overflow, kLinear, "diverges: no moving-average model matches c'");
        throw;
    }
    return theta;
}

NewtonMaStart newtonMaStart(const std::vector<float>& cPrime, float tolerance,
                            const ArimaProgress& progress) {
    const int q = static_cast<int>(cPrime.size()) - 1;
    const int L = q + 1;
    NewtonMaStart out;
    std::vector<float>& tau = out.tau;
    tau.assign(static_cast<size_t>(L), 0.0f);
    if (cPrime[0] < 0) throw NumericFault(FaultKind::Invalid, kNewton, "c'_0 < 0 has no square root");
    tau[0] = store(checkedSqrt(cPrime[0], kNewton), kNewton);

    SquareMatrix T(L);
    std::vector<float> f(static_cast<size_t>(L));
    DeterminantWorkspace workspace;
    for (int it = 1; it <= kMaxNewtonIterations; ++it) {
        if (progress.onNewtonIteration && !progress.onNewtonIteration(it)) {
            out.cancelled = true;
            return out;
        }
        out.iterations = it;
        for (int i = 0; i <= q; ++i)
            for (int j = 0; j <= q; ++j) {
                const float upper = i + j <= q ? tau[i + j] : 0.0f;
                const float lower = i >= j ? tau[i - j] : 0.0f;
                T.at(i, j) = store(static_cast<ld>(upper) + lower, kNewton);
            }
        for (int j = 0; j <= q; ++j) {
            float sum = 0;
            for (int i = 0; i <= q - j; ++i)
                sum = store(static_cast<ld>(tau[i]) * tau[i + j] + sum, kNewton);
            f[j] = store(static_cast<ld>(sum) - cPrime[j], kNewton);
        }
        // The determinants of T and f as they are: the plain arithmetic, bit for bit,
        // wherever it gives a determinant. Only where the full one underflows to 0
        // (tau_0 about 1e-3 in the scaled unit gives 1e-63 at q = 20, below the float
        // range) are they taken again of T and f scaled by the power of two that brings
        // the largest element of T near 1; the power cancels in Delta_i / Delta.
        CramerDeterminants dets = cramerDeterminants(T, f, &workspace);
        if (dets.full == 0 && kNewtonRescue) {
            if (const int shift = scaleShift(T); shift != 0) {
                SquareMatrix scaledT = T;
                std::vector<float> scaledF = f;
                for (int i = 0; i <= q; ++i) {
                    for (int j = 0; j <= q; ++j)
                        scaledT.at(i, j) = std::ldexp(T.at(i, j), shift);
                    scaledF[i] = std::ldexp(f[i], shift);
                }
                dets = cramerDeterminants(scaledT, scaledF, &workspace);
            }
        }
        if (dets.full == 0) throw NumericFault(FaultKind::DivisionByZero, kNewton, "zero determinant");
        for (int i = 0; i <= q; ++i) {
            const float h = quotient(dets.replaced[i], dets.full, kNewton, "zero determinant");
            tau[i] = store(static_cast<ld>(tau[i]) - h, kNewton);
        }
        bool within = true;
        for (int j = 0; j <= q; ++j)
            if (!(std::fabs(static_cast<double>(f[j])) <= tolerance)) within = false;
        if (within) {
            out.converged = true;
            return out;
        }
    }
    return out;
}

ArimaStart initialArimaEstimates(const ArimaSettings& settings, const ArimaSeries& series,
                                 const ArimaProgress& progress) {
    ArimaStart out;
    out.phi = yuleWalker(series.gamma, settings.p, settings.q);
    out.cPrime = filteredAutocovariances(series.gamma, out.phi, settings.q);
    if (settings.maStartMethod != 1) {
        NewtonMaStart nr = newtonMaStart(out.cPrime, settings.tolerance, progress);
        out.newtonIterations = nr.iterations;
        if (nr.cancelled) {
            out.cancelled = true;
            return out;
        }
        if (nr.converged) {
            out.theta.assign(static_cast<size_t>(settings.q) + 1, 0.0f);
            for (int j = 1; j <= settings.q; ++j)
                out.theta[j] = quotient(-1 * static_cast<ld>(nr.tau[j]), nr.tau[0], kNewton, "tau_0 = 0");
            return out;
        }
        out.newtonFellBack = true;
    }
    out.theta = linearMaStart(out.cPrime);
    return out;
}

float modelConstant(const std::vector<float>& phi, float mean) {
    float sum = 0;
    for (size_t i = 1; i < phi.size(); ++i)
        sum = store(static_cast<ld>(sum) + phi[i], kRefine);
    return store((1 - static_cast<ld>(sum)) * mean, kRefine);
}

// ---- Refinement ----

ArimaRefinement refineArima(const ArimaSettings& settings, const ArimaSeries& series,
                            const ArimaParameters& start, const ArimaProgress& progress) {
    const int p = settings.p, q = settings.q, n = series.n, K = settings.firstResidual;
    const int P = p + q + 1;
    const int span = n - K + 1; // residual positions
    const ResidualModel model{series.w, n, p, q, K};

    std::vector<float> beta = parameterVector(start, p, q);

    auto rowSize = static_cast<size_t>(span);
    std::vector<float> A0(rowSize); // a0[t - K]
    std::vector<std::vector<float>> D(static_cast<size_t>(P) + 1, std::vector<float>(rowSize));
    std::vector<std::vector<float>> G(static_cast<size_t>(P) + 1,
                                      std::vector<float>(static_cast<size_t>(P) + 1));
    std::vector<float> g(static_cast<size_t>(P) + 1);
    std::vector<double> rootG(static_cast<size_t>(P) + 1);
    std::vector<float> h(static_cast<size_t>(P) + 1);
    float S0 = 0;

    const long long passWork = static_cast<long long>(P + 1) * span * (p + q + 1);
    const int minParallel = bigEnoughForThreads(passWork) ? 2 : P + 2;

    ArimaRefinement out;
    float lambda = settings.initialDamping;
    bool recompute = true;
    ResidualBuffer trialBuffer(n, q);
    std::vector<ResidualBuffer> buffers(static_cast<size_t>(P) + 1, ResidualBuffer(n, q));

    for (int pass = 1;; ++pass) {
        if (pass > kMaxRefinementPasses) {
            out.stop = ArimaStop::PassLimit;
            break;
        }
        if (progress.onPass && !progress.onPass(pass)) {
            out.cancelled = true;
            break;
        }
        out.passes = pass;

        if (recompute) {
            // Derivatives: k = 0 is the current point, k >= 1 perturbs parameter k. The
            // sequences are independent: they run side by side in groups, the groups on
            // several threads when the pass is large.
            std::vector<float> S(static_cast<size_t>(P) + 1);
            const int groups = minParallel <= P + 1
                                   ? std::max(1, std::min((P + 1) / kLanesPerGroup, workerThreadCount()))
                                   : 1;
            parallelFor(
                groups,
                [&](int group) {
                    const int k0 = (P + 1) * group / groups, k1 = (P + 1) * (group + 1) / groups;
                    std::vector<float*> rows;
                    for (int k = k0; k < k1; ++k)
                        rows.push_back(buffers[k].at1());
                    derivativeSequences(model, beta, k0, k1, rows.data(), &S[k0]);
                },
                2);
            S0 = S[0];
            const float* a0 = buffers[0].at1() + K;
            for (int k = 1; k <= P; ++k) {
                const float* ak = buffers[k].at1() + K;
                // Finite sums of squares keep every residual below 2^64, so these
                // differences times 10^6 stay far inside the float range.
                for (int t = 0; t < span; ++t)
                    D[k][t] = static_cast<float>((static_cast<ld>(a0[t]) - ak[t]) * kDerivativeScale);
            }
            std::copy(a0, a0 + span, A0.begin());

            // Normal equations; G is symmetric to the bit (the products commute exactly).
            // Row i's sums (G_ii .. G_iP and g_i) take turns term by term.
            parallelFor(
                P,
                [&](int row) {
                    const int i = row + 1;
                    std::vector<const float*> ys;
                    for (int j = i; j <= P; ++j)
                        ys.push_back(D[j].data());
                    ys.push_back(A0.data());
                    std::vector<float> sums(ys.size());
                    dotsSideBySide(D[i].data(), ys, span, sums.data());
                    for (int j = i; j <= P; ++j)
                        G[i][j] = sums[static_cast<size_t>(j - i)];
                    g[i] = sums.back();
                },
                minParallel);
            for (int i = 1; i <= P; ++i)
                for (int j = 1; j < i; ++j)
                    G[i][j] = G[j][i];
            for (int i = 1; i <= P; ++i) {
                if (G[i][i] == 0)
                    throw NumericFault(
                        FaultKind::DivisionByZero, kRefine,
                        {FaultPhrase{"zero G_ii: %1 changes no residual", {parameterName(i, p)}}});
                rootG[i] = checkedSqrt(G[i][i], kRefine);
            }
        }

        // Scaled system with the damping on the diagonal, solved without pivoting.
        std::vector<std::vector<float>> Gs(static_cast<size_t>(P) + 1,
                                           std::vector<float>(static_cast<size_t>(P) + 1));
        std::vector<float> gs(static_cast<size_t>(P) + 1);
        for (int i = 1; i <= P; ++i) {
            gs[i] = store(divide(g[i], rootG[i], kRefine), kRefine);
            for (int j = 1; j <= P; ++j) {
                if (i == j) {
                    Gs[i][i] = store(1 + static_cast<ld>(lambda), kRefine);
                } else {
                    const double root = std::sqrt(static_cast<double>(static_cast<ld>(G[i][i]) * G[j][j]));
                    Gs[i][j] = store(divide(G[i][j], root, kRefine), kRefine);
                }
            }
        }
        eliminateInPlace(Gs, gs, P, kRefine);
        for (int i = 1; i <= P; ++i) {
            if (Gs[i][i] == 0)
                throw NumericFault(FaultKind::DivisionByZero, kRefine,
                                   {FaultPhrase{"zero pivot %1", {std::to_string(i)}}});
            h[i] = store(divide(divide(gs[i], Gs[i][i], kRefine), rootG[i], kRefine), kRefine);
        }

        // A trial whose residuals overflow (an explosive moving-average polynomial) is a
        // worse point, not the end of the fit: it is rejected like any other.
        float S1 = std::numeric_limits<float>::infinity();
        try {
            S1 = residualsAt(model, beta, h, trialBuffer.at1());
        } catch (const NumericFault& e) {
            if (e.kind() != FaultKind::Overflow) throw;
        }
        if (S1 > S0) {
            const ld grown = static_cast<ld>(lambda) * settings.dampingFactor;
            if (std::isinf(static_cast<float>(grown))) {
                out.stop = ArimaStop::DampingOverflow;
                break;
            }
            lambda = store(grown, kRefine);
            recompute = false;
            continue;
        }
        bool within = true;
        for (int i = 1; i <= P; ++i)
            if (!(std::fabs(static_cast<double>(h[i])) <= settings.tolerance)) within = false;
        if (within) {
            out.stop = ArimaStop::Converged;
            break;
        }
        for (int i = 1; i <= P; ++i)
            beta[i] = store(static_cast<ld>(beta[i]) + h[i], kRefine);
        lambda = quotient(lambda, settings.dampingFactor, kRefine, "damping factor 0");
        recompute = true;
    }

    out.params = parametersOf(beta, p, q);
    return out;
}

std::vector<float> parameterVector(const ArimaParameters& params, int p, int q) {
    std::vector<float> beta(static_cast<size_t>(p + q + 1) + 1, 0.0f);
    beta[1] = params.mean;
    for (int i = 1; i <= p; ++i)
        beta[1 + i] = params.phi[i];
    for (int j = 1; j <= q; ++j)
        beta[1 + p + j] = params.theta[j];
    return beta;
}

ArimaParameters parametersOf(const std::vector<float>& beta, int p, int q) {
    ArimaParameters out;
    out.mean = beta[1];
    out.phi.assign(static_cast<size_t>(p) + 1, 0.0f);
    out.phi[0] = -1;
    for (int i = 1; i <= p; ++i)
        out.phi[i] = beta[1 + i];
    out.theta.assign(static_cast<size_t>(q) + 1, 0.0f);
    for (int j = 1; j <= q; ++j)
        out.theta[j] = beta[1 + p + j];
    return out;
}

// ---- The whole fit ----

ArimaRefusal checkArimaRecord(const ArimaSettings& s) {
    if (s.d < 0 || s.p < 0 || s.q < 0 || s.p > kMaxArimaOrder || s.q > kMaxArimaOrder)
        return ArimaRefusal::OrderOutOfRange;
    if (s.scaleDivisor == 0) return ArimaRefusal::ZeroScaleDivisor;
    if (s.firstResidual <= s.p) return ArimaRefusal::FirstResidualTooLow;
    return ArimaRefusal::None;
}

ArimaFitOutcome refusedFit(ArimaFitOutcome& out, ArimaRefusal reason) {
    out.status = ArimaFitStatus::Refused;
    out.refusal = reason;
    return out;
}

// The record's orders into the outcome, and its own refusal.
ArimaRefusal takeArimaRecord(ArimaFitOutcome& out, const ArimaSettings& settings) {
    out.analysisCount = settings.analysisCount;
    out.d = settings.d;
    out.p = settings.p;
    out.q = settings.q;
    out.firstResidual = settings.firstResidual;
    return checkArimaRecord(settings);
}

namespace {

// The float fit's stages 1 to 3 on checked input.
void fitDesigned(const ArimaSettings& settings, std::span<const float> values, const ArimaProgress& progress,
                 ArimaFitOutcome& out) {
    const ArimaSeries series = prepareArimaSeries(settings, values);
    const ArimaStart start = initialArimaEstimates(settings, series, progress);
    out.newtonIterations = start.newtonIterations;
    out.newtonFellBack = start.newtonFellBack;
    if (start.cancelled) {
        out.status = ArimaFitStatus::Cancelled;
        return;
    }

    ArimaParameters initial;
    initial.mean = series.mean;
    initial.phi = start.phi;
    initial.theta = start.theta;
    const ArimaRefinement refined = refineArima(settings, series, initial, progress);
    out.passes = refined.passes;
    out.stop = refined.stop;
    if (refined.cancelled) {
        out.status = ArimaFitStatus::Cancelled;
        return;
    }

    // The constant goes with the refined coefficients: the forecast levels off at
    // c0 / (1 - sum phi), which is then the refined mean.
    out.c0 = modelConstant(refined.params.phi, refined.params.mean);
    out.mean = refined.params.mean;
    out.phi.assign(refined.params.phi.begin() + 1, refined.params.phi.end());
    out.theta.assign(refined.params.theta.begin() + 1, refined.params.theta.end());
    out.status = refined.stop == ArimaStop::Converged ? ArimaFitStatus::Done : ArimaFitStatus::NotConverged;
}

// The precise fit: the series scaled and differenced in double, then Levenberg-Marquardt
// from the two starts the automatic search uses; the lower sum wins.
void fitPreciseModel(const ArimaSettings& settings, std::span<const float> values, bool withConstant, bool exact,
                     const ArimaProgress& progress, ArimaFitOutcome& out) {
    out.precise = true;
    out.withConstant = withConstant;
    out.exact = exact;
    const int N = settings.analysisCount, p = settings.p, q = settings.q;
    std::vector<double> w(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        w[static_cast<size_t>(i)] =
            static_cast<double>(values[static_cast<size_t>(i)]) / settings.scaleDivisor;
    for (int k = 1; k <= settings.d; ++k)
        w = difference(w);
    const ArmaStructure structure = ArmaStructure::plain(p, q, withConstant);
    PreciseFitSettings fitSettings;
    fitSettings.firstResidual = settings.firstResidual;
    fitSettings.exactLikelihood = exact;
    const std::optional<PreciseFitResult> best = fitPreciseFromStarts(
        structure, w, fitSettings, [&](int pass) { return !progress.onPass || progress.onPass(pass); });
    if (!best || best->stop == PreciseStop::Cancelled) {
        // No start gave a finite fit: as a cancelled fit, "par.tmp" stays empty.
        out.status = ArimaFitStatus::Cancelled;
        return;
    }
    out.passes = best->passes;
    out.preciseStop = best->stop;
    out.reflections = best->reflections;
    out.mean = withConstant ? best->beta[0] : 0.0;
    out.phi = best->model.phi;
    out.theta = best->model.theta;
    double sumPhi = 0;
    for (double f : out.phi)
        sumPhi += f;
    out.c0 = (1 - sumPhi) * out.mean;
    const bool stalled = best->stop == PreciseStop::PassLimit || best->stop == PreciseStop::NoDescent;
    out.status = stalled ? ArimaFitStatus::NotConverged : ArimaFitStatus::Done;
}

} // namespace

ArimaFitOutcome fitArimaModel(const ArimaSettings& settings, std::span<const float> values,
                              const ArimaFitOptions& options, const ArimaProgress& progress) {
    ArimaFitOutcome out;
    auto refuse = [&out](ArimaRefusal reason) { return refusedFit(out, reason); };
    if (ArimaRefusal r = takeArimaRecord(out, settings); r != ArimaRefusal::None) return refuse(r);
    out.valuesFound = static_cast<int>(
        std::min<size_t>(values.size(), static_cast<size_t>(std::max(0, settings.analysisCount))));
    if (out.valuesFound < settings.analysisCount) {
        out.neededValues = settings.analysisCount;
        return refuse(ArimaRefusal::TooFewValues);
    }
    const long long n = static_cast<long long>(settings.analysisCount) - settings.d;
    if (n < settings.firstResidual) {
        out.neededValues = settings.firstResidual + settings.d;
        return refuse(ArimaRefusal::NoResidualPosition);
    }
    if (settings.p + settings.q >= n) {
        out.neededValues = settings.p + settings.q + 1 + settings.d;
        return refuse(ArimaRefusal::LagTooLong);
    }
    const bool withConstant = options.constant != ConstantChoice::No;
    const int parameters = settings.p + settings.q + (withConstant ? 1 : 0);
    if (n - settings.firstResidual + 1 < static_cast<long long>(kFitResidualsPerParameter) * parameters) {
        out.neededValues = settings.firstResidual - 1 + settings.d + kFitResidualsPerParameter * parameters;
        return refuse(ArimaRefusal::TooFewResiduals);
    }
    if (options.precise || !withConstant)
        fitPreciseModel(settings, values, withConstant, options.exact, progress, out);
    else
        fitDesigned(settings, values, progress, out);
    if (out.status == ArimaFitStatus::Done || out.status == ArimaFitStatus::NotConverged)
        out.health = modelHealth(out.phi, out.theta);
    return out;
}

std::string arimaStopName(const ArimaFitOutcome& o) {
    if (o.precise) return preciseStopName(o.preciseStop);
    switch (o.stop) {
    case ArimaStop::Converged: return "converged";
    case ArimaStop::PassLimit: return "pass-limit";
    case ArimaStop::DampingOverflow: return "damping-overflow";
    }
    return {};
}

} // namespace veltrana

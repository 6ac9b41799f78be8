#pragma once
// The precise fit written straight from its description: the residuals, then each
// derivative sequence on its own with its recursion, each sum of the normal equations
// on its own, every trial point's sum and derivatives evaluated in full. The reference
// whose bits the precise fit and the automatic search must keep however they overlap
// their independent chains (tests and benchmarks). Expansion, reflection and the roots
// come from the program: they are not what the fast paths change.
#include "numerics/AutoArima.h"
#include "numerics/ModelHealth.h"
#include "numerics/PreciseFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace veltrana::test::plain {

using ld = long double;

inline double sumOfSquares(std::span<const double> w, int K, const ExpandedArma& m,
                           std::vector<double>* residuals) {
    const double constant = m.mean * (1 - std::accumulate(m.phi.begin(), m.phi.end(), 0.0));
    const std::vector<double>& phi = m.phi;
    const std::vector<double>& theta = m.theta;
    const size_t n = w.size();
    std::vector<double> a(n + 1, 0.0);
    double ss = 0;
    for (size_t t = static_cast<size_t>(K); t <= n; ++t) {
        double at = w[t - 1] - constant;
        for (size_t j = 1; j <= phi.size(); ++j)
            at -= phi[j - 1] * w[t - j - 1];
        for (size_t j = 1; j <= theta.size() && j < t; ++j)
            at += theta[j - 1] * a[t - j];
        a[t] = at;
        ss += at * at;
    }
    if (residuals) residuals->assign(a.begin() + K, a.end());
    return ss;
}

// Residuals, their sum of squares and (when asked) the Jacobian J[k][t - K] = d a_t / d beta_k.
struct Evaluation {
    double ss = 0;
    std::vector<double> a;              // a_K..a_n
    std::vector<std::vector<double>> J; // per parameter
};

inline bool evaluate(const ArmaStructure& s, std::span<const double> w, int K, std::span<const double> beta,
                     bool withJacobian, Evaluation& out) {
    const ExpandedArma m = expandArma(s, beta, withJacobian);
    out.ss = sumOfSquares(w, K, m, &out.a);
    if (!std::isfinite(out.ss)) return false;
    if (!withJacobian) return true;

    const size_t n = w.size(), span = out.a.size();
    const size_t P = static_cast<size_t>(s.parameterCount());
    const size_t first = static_cast<size_t>(s.firstCoefficient());
    const double mu = m.mean;
    out.J.assign(P, std::vector<double>(span, 0.0));
    // Residual at 1-based t (0 before K).
    auto residual = [&](size_t t) { return t >= static_cast<size_t>(K) ? out.a[t - K] : 0.0; };
    for (size_t k = 0; k < P; ++k) {
        std::vector<double>& D = out.J[k];
        // The driving term of parameter k at t, before the MA recursion is applied.
        std::vector<std::pair<size_t, double>> arTerms, maTerms;
        double meanTerm = 0;
        if (s.withMean && k == 0) {
            meanTerm = -1;
            for (double f : m.phi)
                meanTerm += f;
        } else {
            const size_t c = k - first;
            for (size_t j = 0; j < m.phi.size(); ++j)
                if (m.dPhi[c][j] != 0) arTerms.emplace_back(j + 1, m.dPhi[c][j]);
            for (size_t j = 0; j < m.theta.size(); ++j)
                if (m.dTheta[c][j] != 0) maTerms.emplace_back(j + 1, m.dTheta[c][j]);
        }
        for (size_t t = static_cast<size_t>(K); t <= n; ++t) {
            double v = meanTerm;
            for (const auto& [j, dj] : arTerms)
                v -= dj * (w[t - j - 1] - mu);
            for (const auto& [j, dj] : maTerms)
                if (j < t) v += dj * residual(t - j);
            for (size_t j = 1; j <= m.theta.size() && t - j >= static_cast<size_t>(K); ++j)
                v += m.theta[j - 1] * D[t - j - K];
            D[t - K] = v;
        }
    }
    for (const auto& row : out.J)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// Solves (A + lambda diag(A)) h = b by Cholesky in long double; false when not positive.
inline bool solveDamped(const std::vector<std::vector<ld>>& A, const std::vector<ld>& b, ld lambda,
                        std::vector<double>& h) {
    const size_t P = b.size();
    std::vector<ld> L(P * P, 0); // lower triangle, row-major
    auto l = [&L, P](size_t i, size_t j) -> ld& { return L[i * P + j]; };
    for (size_t i = 0; i < P; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            ld sum = A[i][j];
            if (i == j) sum += lambda * (A[i][i] > 0 ? A[i][i] : 1);
            for (size_t k = 0; k < j; ++k)
                sum -= l(i, k) * l(j, k);
            if (i == j) {
                if (!(sum > 0)) return false;
                l(i, i) = std::sqrt(sum);
            } else {
                l(i, j) = sum / l(j, j);
            }
        }
    }
    std::vector<ld> y(P, 0);
    for (size_t i = 0; i < P; ++i) {
        ld sum = b[i];
        for (size_t k = 0; k < i; ++k)
            sum -= l(i, k) * y[k];
        y[i] = sum / l(i, i);
    }
    h.assign(P, 0.0);
    for (size_t i = P; i-- > 0;) {
        ld sum = y[i];
        for (size_t k = i + 1; k < P; ++k)
            sum -= l(k, i) * h[k];
        h[i] = static_cast<double>(sum / l(i, i));
    }
    return true;
}

// Least squares y ~ X (rows of regressors) by the normal equations; empty when singular.
inline std::vector<double> leastSquares(const std::vector<std::vector<double>>& X,
                                        const std::vector<double>& y) {
    const size_t k = X.empty() ? 0 : X[0].size();
    if (k == 0 || X.size() <= k) return {};
    std::vector<std::vector<ld>> A(k, std::vector<ld>(k, 0));
    std::vector<ld> b(k, 0);
    for (size_t r = 0; r < X.size(); ++r)
        for (size_t i = 0; i < k; ++i) {
            b[i] += static_cast<ld>(X[r][i]) * y[r];
            for (size_t j = 0; j < k; ++j)
                A[i][j] += static_cast<ld>(X[r][i]) * X[r][j];
        }
    std::vector<double> coef;
    if (!solveDamped(A, b, 0, coef)) return {};
    for (double c : coef)
        if (!std::isfinite(c)) return {};
    return coef;
}

inline bool maOutsideUnitCircle(const ArmaStructure& s, std::span<const double> beta) {
    const ExpandedArma m = expandArma(s, beta);
    return largestRootModulus(m.theta) > 1;
}

constexpr int kMaxTrialsPerPass = 60;
constexpr ld kLargestDamping = 1e30L;

struct Refinement {
    int passes = 0;
    PreciseStop stop = PreciseStop::SumConverged;
    bool leftUnitCircle = false; // stopped because an accepted step took the MA part outside
};

// How a refinement treats the MA part's unit circle.
enum class MaCircle {
    Leave, // a step that takes the MA part outside is taken, and ends the refinement
    Keep,  // a step that would take it outside is a failed trial
    Ignore // the circle plays no part
};

// Levenberg-Marquardt from beta (updated in place).
inline Refinement refinement(const ArmaStructure& s, std::span<const double> w,
                             const PreciseFitSettings& settings, std::vector<double>& beta, int passOffset,
                             const std::function<bool(int)>& onPass, MaCircle circle) {
    const int K = settings.firstResidual;
    const size_t P = beta.size();
    Refinement r;
    Evaluation current, trial;
    if (!evaluate(s, w, K, beta, true, current))
        throw std::invalid_argument("precise fit: the start gives no finite sum of squares");
    ld lambda = 1e-3L;
    int flatPasses = 0;
    for (int pass = 1;; ++pass) {
        if (current.ss == 0) {
            r.stop = PreciseStop::ZeroSum;
            return r;
        }
        if (pass > settings.maxPasses) {
            r.stop = PreciseStop::PassLimit;
            return r;
        }
        if (onPass && !onPass(passOffset + pass)) {
            r.stop = PreciseStop::Cancelled;
            return r;
        }
        r.passes = pass;
        // Normal equations J'J h = -J'a.
        std::vector<std::vector<ld>> A(P, std::vector<ld>(P, 0));
        std::vector<ld> b(P, 0);
        const size_t span = current.a.size();
        for (size_t i = 0; i < P; ++i) {
            for (size_t j = 0; j <= i; ++j) {
                ld sum = 0;
                for (size_t t = 0; t < span; ++t)
                    sum += static_cast<ld>(current.J[i][t]) * current.J[j][t];
                A[i][j] = A[j][i] = sum;
            }
            ld sum = 0;
            for (size_t t = 0; t < span; ++t)
                sum += static_cast<ld>(current.J[i][t]) * current.a[t];
            b[i] = -sum;
        }
        bool accepted = false;
        for (int tries = 0; tries < kMaxTrialsPerPass && lambda < kLargestDamping; ++tries) {
            std::vector<double> h;
            if (!solveDamped(A, b, lambda, h)) {
                lambda *= 10;
                continue;
            }
            bool small = true;
            std::vector<double> next(P);
            for (size_t k = 0; k < P; ++k) {
                next[k] = beta[k] + h[k];
                if (std::fabs(h[k]) > settings.stepTolerance * (std::fabs(beta[k]) + settings.stepTolerance))
                    small = false;
            }
            const bool outside = s.maCoefficientCount() > 0 && maOutsideUnitCircle(s, next);
            const bool allowed = !(outside && circle == MaCircle::Keep);
            const bool finite = allowed && evaluate(s, w, K, next, true, trial);
            if (finite && trial.ss <= current.ss) {
                const double drop = current.ss - trial.ss;
                beta = next;
                std::swap(current, trial);
                lambda = std::max<ld>(lambda / 3, 1e-12L);
                accepted = true;
                if (outside && circle == MaCircle::Leave) {
                    r.leftUnitCircle = true;
                    return r;
                }
                // Two passes in a row without a relative drop beyond the tolerance: one
                // alone can be a short step across a flat valley.
                if (drop <= settings.sumTolerance * (current.ss + drop)) {
                    if (++flatPasses >= 2) {
                        r.stop = PreciseStop::SumConverged;
                        return r;
                    }
                } else {
                    flatPasses = 0;
                }
                if (small) {
                    r.stop = PreciseStop::StepConverged;
                    return r;
                }
                break;
            }
            if (small) {
                // Even the smallest useful step no longer lowers the sum: this is the optimum.
                r.stop = PreciseStop::StepConverged;
                return r;
            }
            lambda *= 4;
        }
        if (!accepted) {
            r.stop = PreciseStop::NoDescent;
            return r;
        }
    }
}

inline std::vector<double> hannanRissanen(const ArmaStructure& s, std::span<const double> w) {
    const int n = static_cast<int>(w.size());
    if (n == 0) return {};
    const double mean = s.withMean ? std::accumulate(w.begin(), w.end(), 0.0) / n : 0.0;
    std::vector<double> z(static_cast<size_t>(n) + 1, 0.0); // z[t], t = 1..n
    for (int t = 1; t <= n; ++t)
        z[static_cast<size_t>(t)] = w[static_cast<size_t>(t - 1)] - mean;
    std::vector<double> beta;
    if (s.withMean) beta.push_back(mean);
    // One regressor per coefficient, at its factor's lag (no cross terms of the factors).
    std::vector<int> arLags, maLags;
    for (const LagFactor& f : s.ar)
        arLags.insert(arLags.end(), f.lags.begin(), f.lags.end());
    for (const LagFactor& f : s.ma)
        maLags.insert(maLags.end(), f.lags.begin(), f.lags.end());
    if (arLags.empty() && maLags.empty()) return beta;
    const int maxAr = arLags.empty() ? 0 : *std::max_element(arLags.begin(), arLags.end());
    const int maxMa = maLags.empty() ? 0 : *std::max_element(maLags.begin(), maLags.end());
    const int coefficients = static_cast<int>(arLags.size() + maLags.size());

    // Residual estimates from a long autoregression (none needed without an MA part); it
    // reaches past the longest lag so a seasonal MA leaves its trace in them.
    std::vector<double> e(static_cast<size_t>(n) + 1, 0.0);
    int firstE = 1;
    if (!maLags.empty()) {
        const int L = std::min(n / 3, std::max({2 * coefficients, 10, std::max(maxAr, maxMa) + 2}));
        if (L < std::max(maxAr, maxMa) + 1) return {};
        std::vector<std::vector<double>> X;
        std::vector<double> y;
        for (int t = L + 1; t <= n; ++t) {
            std::vector<double> row;
            for (int j = 1; j <= L; ++j)
                row.push_back(z[static_cast<size_t>(t - j)]);
            X.push_back(std::move(row));
            y.push_back(z[static_cast<size_t>(t)]);
        }
        const std::vector<double> a = leastSquares(X, y);
        if (a.empty()) return {};
        for (int t = L + 1; t <= n; ++t) {
            double r = z[static_cast<size_t>(t)];
            for (int j = 1; j <= L; ++j)
                r -= a[static_cast<size_t>(j - 1)] * z[static_cast<size_t>(t - j)];
            e[static_cast<size_t>(t)] = r;
        }
        firstE = L + 1;
    }
    std::vector<std::vector<double>> X;
    std::vector<double> y;
    for (int t = std::max(maxAr + 1, firstE + maxMa); t <= n; ++t) {
        std::vector<double> row;
        for (int lag : arLags)
            row.push_back(z[static_cast<size_t>(t - lag)]);
        for (int lag : maLags)
            row.push_back(e[static_cast<size_t>(t - lag)]);
        X.push_back(std::move(row));
        y.push_back(z[static_cast<size_t>(t)]);
    }
    const std::vector<double> c = leastSquares(X, y);
    if (c.empty()) return {};
    for (size_t i = 0; i < arLags.size(); ++i)
        beta.push_back(c[i]);
    // z_t = sum phi z_(t-i) + a_t - sum theta_j a_(t-j): the regression gives -theta.
    for (size_t j = 0; j < maLags.size(); ++j)
        beta.push_back(-c[arLags.size() + j]);
    return beta;
}

inline PreciseFitResult fit(const ArmaStructure& s, std::span<const double> w,
                            const PreciseFitSettings& settings, std::span<const double> start = {},
                            const std::function<bool(int)>& onPass = {}) {
    PreciseFitResult out;
    std::vector<double> beta =
        start.empty() ? defaultPreciseStart(s, w) : std::vector<double>(start.begin(), start.end());
    if (static_cast<int>(beta.size()) != s.parameterCount())
        throw std::invalid_argument("precise fit: start has the wrong size");
    // Once the MA part has been reflected back inside, it is kept there: the conditional
    // sum of squares need not be symmetric in theta and 1/theta, and a refinement that
    // crossed the circle again would undo the reflection.
    MaCircle circle = MaCircle::Leave;
    if (maOutsideUnitCircle(s, beta) && reflectMaToInvertible(s, beta)) {
        ++out.reflections;
        circle = MaCircle::Keep;
    }
    for (;;) {
        const Refinement r = refinement(s, w, settings, beta, out.passes, onPass, circle);
        out.passes += r.passes;
        out.stop = r.stop;
        if (!r.leftUnitCircle) break;
        if (out.reflections >= settings.maxReflections || !reflectMaToInvertible(s, beta)) {
            // No reflection left: go on from there without the circle.
            const Refinement rest = refinement(s, w, settings, beta, out.passes, onPass, MaCircle::Ignore);
            out.passes += rest.passes;
            out.stop = rest.stop;
            break;
        }
        ++out.reflections;
        circle = MaCircle::Keep;
    }
    out.beta = beta;
    out.model = expandArma(s, beta);
    out.ss = sumOfSquares(w, settings.firstResidual, out.model, nullptr);
    out.residualCount = static_cast<int>(w.size()) - settings.firstResidual + 1;
    return out;
}

// The automatic search's candidate fit (numerics/AutoArima.cpp) on the plain fit.
inline CandidateFit candidateFit(std::span<const double> w, const CandidateOrder& order, int period,
                                 int firstResidual) {
    CandidateFit best;
    const ArmaStructure structure =
        ArmaStructure::seasonal(order.p, order.q, period, order.P, order.Q, order.withMean);
    PreciseFitSettings settings;
    settings.firstResidual = firstResidual;
    std::vector<std::vector<double>> starts{defaultPreciseStart(structure, w)};
    if (std::vector<double> hr = hannanRissanen(structure, w); !hr.empty() && hr != starts.front())
        starts.push_back(std::move(hr));
    for (const std::vector<double>& start : starts) {
        try {
            const PreciseFitResult r = fit(structure, w, settings, start);
            if (!std::isfinite(r.ss)) continue;
            if (best.ok && !(r.ss < best.ss)) continue;
            best.ok = true;
            best.ss = r.ss;
            best.residuals = r.residualCount;
            best.mean = r.model.mean;
            best.phi = r.model.phi;
            best.theta = r.model.theta;
            const ModelHealth health = modelHealth(r.model.phi, r.model.theta);
            best.arRootMax = health.arRootMax;
            best.maRootMax = health.maRootMax;
        } catch (const std::exception&) {
        }
    }
    return best;
}

} // namespace veltrana::test::plain

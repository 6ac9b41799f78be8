/*
 * Fits ARMA models, with optional seasonal factors, by minimising the conditional sum of squares
 * with Levenberg-Marquardt steps and exact derivatives. A flat vector beta carries the parameters
 * throughout: the mean if there is one, then the AR factors' coefficients, then the MA factors',
 * in the order the structure lists them. Each evaluation multiplies the factors out into plain lag
 * coefficients, runs the residual recursion and, for the fit, differentiates that recursion. The
 * outer fit alternates such refinements with a reflection of MA roots that have left the unit
 * circle. A starting vector can come from two linear regressions, or default to zeros and the
 * sample mean.
 */
#include "model/PreciseFit.h"

#include "model/ModelHealth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <stdexcept>

namespace veltrana {

// ---- The structure ----

namespace {

// Order 2 with spacing 12 gives lags 12 and 24. The lags must stay ascending, because degree and
// factorPoly take the last one as the largest.
LagFactor consecutiveLags(int order, int spacing) {
    LagFactor f;
    for (int i = 1; i <= order; ++i)
        f.lags.push_back(i * spacing);
    return f;
}

int coefficientCount(const std::vector<LagFactor>& factors) {
    int count = 0;
    for (const LagFactor& f : factors)
        count += static_cast<int>(f.lags.size());
    return count;
}

// Degrees add when factors are multiplied: lags up to 1 and up to 12 reach back 13 values.
int degree(const std::vector<LagFactor>& factors) {
    int lags = 0;
    for (const LagFactor& f : factors)
        if (!f.lags.empty()) lags += f.lags.back();
    return lags;
}

} // namespace

ArmaStructure ArmaStructure::plain(int p, int q, bool withMean) {
    return seasonal(p, q, 0, 0, 0, withMean);
}

// The order of these pushes fixes the layout of beta, regular factor before seasonal on each side.
// A zero order adds no factor, and a period of 0 drops the seasonal ones.
ArmaStructure ArmaStructure::seasonal(int p, int q, int period, int seasonalP, int seasonalQ, bool withMean) {
    ArmaStructure s;
    s.withMean = withMean;
    if (p > 0) s.ar.push_back(consecutiveLags(p, 1));
    if (period > 0 && seasonalP > 0) s.ar.push_back(consecutiveLags(seasonalP, period));
    if (q > 0) s.ma.push_back(consecutiveLags(q, 1));
    if (period > 0 && seasonalQ > 0) s.ma.push_back(consecutiveLags(seasonalQ, period));
    return s;
}

int ArmaStructure::arCoefficientCount() const {
    return coefficientCount(ar);
}
int ArmaStructure::maCoefficientCount() const {
    return coefficientCount(ma);
}
int ArmaStructure::parameterCount() const {
    return firstCoefficient() + arCoefficientCount() + maCoefficientCount();
}
int ArmaStructure::arLags() const {
    return degree(ar);
}
int ArmaStructure::maLags() const {
    return degree(ma);
}

// ---- Expansion ----

std::vector<double> multiplyPolynomials(const std::vector<double>& a, const std::vector<double>& b) {
    // Both arguments need at least their constant term, since the size is computed unsigned.
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

namespace {

using Poly = std::vector<double>; // Poly[j] = coefficient of B^j

// Each coefficient is subtracted at its own lag, so lag 12 with 0.5 gives 1 - 0.5 B^12, and a
// factor without lags is the constant 1.
Poly factorPoly(const LagFactor& f, const double* c) {
    Poly out(static_cast<size_t>(f.lags.empty() ? 1 : f.lags.back() + 1), 0.0);
    out[0] = 1;
    for (size_t i = 0; i < f.lags.size(); ++i)
        out[static_cast<size_t>(f.lags[i])] -= c[i];
    return out;
}

// The expanded "1 - sum x_j B^j" coefficients x_1..x_L of a product of factors whose
// coefficients start at c, and, when asked, d x_j / d c_k for every coefficient k.
void expandSide(const std::vector<LagFactor>& factors, const double* c, std::vector<double>& x,
                std::vector<std::vector<double>>* jacobian) {
    // Coefficients 0.5 at lag 1 and 0.4 at lag 12 multiply to 1 - 0.5 B - 0.4 B^12 + 0.2 B^13, so
    // x_1 = 0.5, x_12 = 0.4 and the cross term x_13 = -0.2.
    std::vector<Poly> polys;
    std::vector<size_t> offsets;
    size_t offset = 0;
    for (const LagFactor& f : factors) {
        polys.push_back(factorPoly(f, c + offset));
        offsets.push_back(offset);
        offset += f.lags.size();
    }
    Poly product{1.0};
    for (const Poly& p : polys)
        product = multiplyPolynomials(product, p);
    const size_t L = product.size() - 1;
    x.assign(L, 0.0);
    for (size_t j = 1; j <= L; ++j)
        x[j - 1] = -product[j];
    if (!jacobian) return;
    jacobian->assign(offset, std::vector<double>(L, 0.0));
    for (size_t f = 0; f < factors.size(); ++f) {
        // d product / d c_(f,i) = -B^(lag_i) * (product of the other factors), and
        // x_j = -product_j, so d x_j / d c_(f,i) = others[j - lag_i].
        Poly others{1.0};
        for (size_t g = 0; g < factors.size(); ++g)
            if (g != f) others = multiplyPolynomials(others, polys[g]);
        // In the same example the row for the lag 1 coefficient has 1 at x_1 and -0.4 at x_13,
        // which is the derivative of -0.5 * 0.4 with respect to the 0.5.
        for (size_t i = 0; i < factors[f].lags.size(); ++i) {
            const size_t lag = static_cast<size_t>(factors[f].lags[i]);
            std::vector<double>& row = (*jacobian)[offsets[f] + i];
            for (size_t k = 0; k < others.size() && lag + k <= L; ++k)
                row[lag + k - 1] = others[k];
        }
    }
}

} // namespace

ExpandedArma expandArma(const ArmaStructure& s, std::span<const double> beta, bool withJacobian) {
    // The pointers below walk through beta by the structure's counts, so a shorter vector would be
    // read past its end.
    if (static_cast<int>(beta.size()) != s.parameterCount())
        throw std::invalid_argument("expandArma: beta has the wrong size");
    ExpandedArma m;
    m.mean = s.withMean ? beta[0] : 0.0;
    const double* c = beta.data() + s.firstCoefficient();
    const int arCount = s.arCoefficientCount();
    std::vector<std::vector<double>> dPhi, dTheta;
    expandSide(s.ar, c, m.phi, withJacobian ? &dPhi : nullptr);
    expandSide(s.ma, c + arCount, m.theta, withJacobian ? &dTheta : nullptr);
    if (withJacobian) {
        // One row per coefficient over both sides: AR rows are 0 on the MA side and back.
        const size_t total = static_cast<size_t>(arCount + s.maCoefficientCount());
        m.dPhi.assign(total, std::vector<double>(m.phi.size(), 0.0));
        m.dTheta.assign(total, std::vector<double>(m.theta.size(), 0.0));
        for (size_t k = 0; k < dPhi.size(); ++k)
            m.dPhi[k] = dPhi[k];
        for (size_t k = 0; k < dTheta.size(); ++k)
            m.dTheta[static_cast<size_t>(arCount) + k] = dTheta[k];
    }
    return m;
}

// ---- Residuals ----

namespace {

// K beyond the AR lags keeps each w[t - j - 1] in the recursion inside the series. K = n + 1 is
// allowed and means no residuals and a sum of 0.
void checkPositions(size_t n, int K, size_t arLags) {
    if (K < 1 || static_cast<size_t>(K) <= arLags || static_cast<size_t>(K) > n + 1)
        throw std::invalid_argument("conditional sum of squares: first residual position out of range");
}

} // namespace

double conditionalSumOfSquares(std::span<const double> w, int K, std::span<const double> phi,
                               std::span<const double> theta, double constant,
                               std::vector<double>* residuals) {
    const size_t n = w.size();
    checkPositions(n, K, phi.size());
    // a[t] for t = 1..n (index 0 unused); zeros before K.
    std::vector<double> a(n + 1, 0.0);
    double ss = 0;
    // Runs forward in t because each residual needs the earlier ones. For w = 1, 2, 3 with phi =
    // 0.5, theta = 0.5, no constant and K = 2: a_2 = 2 - 0.5 = 1.5, a_3 = 3 - 1 + 0.75 = 2.75, and
    // the sum is 9.8125.
    for (size_t t = static_cast<size_t>(K); t <= n; ++t) {
        double at = w[t - 1] - constant;
        for (size_t j = 1; j <= phi.size(); ++j)
            at -= phi[j - 1] * w[t - j - 1];
        for (size_t j = 1; j <= theta.size() && j < t; ++j)
            at += theta[j - 1] * a[t - j];
        a[t] = at;
        ss += at * at;
    }
    // Drops the unused index 0 and the zeros before K, so element 0 of the output is the residual
    // at position K.
    if (residuals) residuals->assign(a.begin() + K, a.end());
    return ss;
}

double conditionalSumOfSquares(std::span<const double> w, int K, const ExpandedArma& m,
                               std::vector<double>* residuals) {
    // Turns the mean into the constant of the recursion: a mean of 10 with phi summing to 0.6
    // gives 4.
    const double sumPhi = std::accumulate(m.phi.begin(), m.phi.end(), 0.0);
    return conditionalSumOfSquares(w, K, m.phi, m.theta, m.mean * (1 - sumPhi), residuals);
}

// ---- Reflection ----

bool reflectMaToInvertible(const ArmaStructure& s, std::span<double> beta) {
    bool changed = false;
    size_t offset = static_cast<size_t>(s.firstCoefficient() + s.arCoefficientCount());
    for (const LagFactor& f : s.ma) {
        const size_t k = f.lags.size();
        double* c = beta.data() + offset;
        offset += k;
        if (k == 0) continue;
        // A factor whose lags are g, 2g, 3g and so on is an ordinary polynomial in B^g, so its
        // roots can be found from the k coefficients alone. A factor with gaps is left as it is,
        // since rebuilding it from moved roots could need lags it does not have.
        const int g = f.lags[0];
        bool regular = true;
        for (size_t i = 0; i < k; ++i)
            regular = regular && f.lags[i] == static_cast<int>(i + 1) * g;
        if (!regular) continue;
        std::vector<std::complex<double>> roots = reciprocalRoots(std::span<const double>(c, k));
        bool any = false;
        for (auto& z : roots)
            if (std::abs(z) > 1) {
                // Keeps the root's angle and inverts its modulus, so a single coefficient of 2
                // becomes 0.5. Roots exactly on the circle stay put.
                z = 1.0 / std::conj(z);
                any = true;
            }
        if (!any) continue;
        // 1 - sum c_i x^i = prod (1 - z_r x).
        std::vector<std::complex<double>> poly{1.0};
        for (const auto& z : roots) {
            std::vector<std::complex<double>> next(poly.size() + 1, 0.0);
            for (size_t i = 0; i < poly.size(); ++i) {
                next[i] += poly[i];
                next[i + 1] -= z * poly[i];
            }
            poly = next;
        }
        // Complex roots come in conjugate pairs and are reflected alike, so the rebuilt
        // coefficients are real apart from rounding, and the imaginary part can be dropped.
        for (size_t i = 1; i <= k; ++i)
            c[i - 1] = -poly[i].real();
        changed = true;
    }
    return changed;
}

// ---- The fit ----

std::vector<double> defaultPreciseStart(const ArmaStructure& s, std::span<const double> w) {
    // Starts from no AR or MA effect at all; an empty series leaves the mean at 0 as well.
    std::vector<double> beta(static_cast<size_t>(s.parameterCount()), 0.0);
    if (s.withMean && !w.empty())
        beta[0] = std::accumulate(w.begin(), w.end(), 0.0) / static_cast<double>(w.size());
    return beta;
}

namespace {

using ld = long double;

// Residuals, their sum of squares and (when asked) the Jacobian J[k][t - K] = d a_t / d beta_k.
struct Evaluation {
    double ss = 0;
    std::vector<double> a;              // a_K..a_n
    std::vector<std::vector<double>> J; // per parameter
};

// Returns false when the sum or a derivative is not finite, and out is then only partly filled. A
// caller must therefore not evaluate into a result it still needs.
bool evaluate(const ArmaStructure& s, std::span<const double> w, int K, std::span<const double> beta,
              bool withJacobian, Evaluation& out) {
    const ExpandedArma m = expandArma(s, beta, withJacobian);
    out.ss = conditionalSumOfSquares(w, K, m, &out.a);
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
            // The mean enters a_t as -mu (1 - sum phi), so its direct derivative is the same at
            // every t: -0.5 for phi = 0.5.
            meanTerm = -1;
            for (double f : m.phi)
                meanTerm += f;
        } else {
            const size_t c = k - first;
            // Keeps just the nonzero derivatives, because a seasonal coefficient touches few of
            // the expanded lags and the loop over t would otherwise spend its time on zeros.
            for (size_t j = 0; j < m.phi.size(); ++j)
                if (m.dPhi[c][j] != 0) arTerms.emplace_back(j + 1, m.dPhi[c][j]);
            for (size_t j = 0; j < m.theta.size(); ++j)
                if (m.dTheta[c][j] != 0) maTerms.emplace_back(j + 1, m.dTheta[c][j]);
        }
        // Differentiates the residual recursion itself. Each value takes the direct effect of the
        // coefficient on the AR or MA terms, then adds theta_j times the derivative j steps back,
        // because the earlier residuals depend on the coefficient too.
        for (size_t t = static_cast<size_t>(K); t <= n; ++t) {
            double v = meanTerm;
            for (const auto& [j, dj] : arTerms)
                v -= dj * (w[t - j - 1] - mu);
            for (const auto& [j, dj] : maTerms)
                if (j < t) v += dj * residual(t - j);
            // The test on t - j ends the loop at K - 1, which is at least 0 since K >= 1, so the
            // unsigned difference never wraps. Derivatives before K are 0, like the residuals
            // there.
            for (size_t j = 1; j <= m.theta.size() && t - j >= static_cast<size_t>(K); ++j)
                v += m.theta[j - 1] * D[t - j - K];
            D[t - K] = v;
        }
    }
    // The sum can be finite while a derivative has overflowed, and one such value would spoil the
    // whole normal matrix.
    for (const auto& row : out.J)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// Solves (A + lambda diag(A)) h = b by Cholesky in long double; false when not positive.
bool solveDamped(const std::vector<std::vector<ld>>& A, const std::vector<ld>& b, ld lambda,
                 std::vector<double>& h) {
    const size_t P = b.size();
    std::vector<ld> L(P * P, 0); // lower triangle, row-major
    auto l = [&L, P](size_t i, size_t j) -> ld& { return L[i * P + j]; };
    for (size_t i = 0; i < P; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            ld sum = A[i][j];
            // Damping scales with each diagonal element, so it suits parameters of very different
            // size. A zero diagonal counts as 1, which lets a parameter without any effect still
            // be solved for while lambda is positive; with lambda = 0 it fails as singular.
            if (i == j) sum += lambda * (A[i][i] > 0 ? A[i][i] : 1);
            for (size_t k = 0; k < j; ++k)
                sum -= l(i, k) * l(j, k);
            if (i == j) {
                // The negated test also rejects a NaN pivot.
                if (!(sum > 0)) return false;
                l(i, i) = std::sqrt(sum);
            } else {
                l(i, j) = sum / l(j, j);
            }
        }
    }
    // Forward substitution for L y = b, followed by back substitution for L' h = y. The second
    // loop's condition decrements the unsigned index before use, so it visits P - 1 down to 0.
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
std::vector<double> leastSquares(const std::vector<std::vector<double>>& X, const std::vector<double>& y) {
    const size_t k = X.empty() ? 0 : X[0].size();
    // Needs more rows than unknowns; with an equal number the regression would only reproduce the
    // data.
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
    // Zero damping makes this plain least squares, and a failed factorisation is how singularity
    // shows.
    if (!solveDamped(A, b, 0, coef)) return {};
    for (double c : coef)
        if (!std::isfinite(c)) return {};
    return coef;
}

bool maOutsideUnitCircle(const ArmaStructure& s, std::span<const double> beta) {
    // Works on the expanded MA side, so a root of any factor counts, regular or seasonal.
    const ExpandedArma m = expandArma(s, beta);
    return largestRootModulus(m.theta) > 1;
}

// Two limits on the search within a pass. With fourfold growth per rejected step, damping of 1e-3
// passes 1e30 after 55 trials, while from the floor of 1e-12 the 60 trials run out first.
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
Refinement refine(const ArmaStructure& s, std::span<const double> w, const PreciseFitSettings& settings,
                  std::vector<double>& beta, int passOffset, const std::function<bool(int)>& onPass,
                  MaCircle circle) {
    const int K = settings.firstResidual;
    const size_t P = beta.size();
    Refinement r;
    Evaluation current, trial;
    // The start must be finite, since later trials are judged against its sum.
    if (!evaluate(s, w, K, beta, true, current))
        throw std::invalid_argument("precise fit: the start gives no finite sum of squares");
    ld lambda = 1e-3L;
    int flatPasses = 0;
    for (int pass = 1;; ++pass) {
        // Checked before the pass limit. An empty residual range also ends here, as its sum is 0.
        if (current.ss == 0) {
            r.stop = PreciseStop::ZeroSum;
            return r;
        }
        // The limit counts the passes of this refinement alone, not those of earlier ones in the
        // same fit.
        if (pass > settings.maxPasses) {
            r.stop = PreciseStop::PassLimit;
            return r;
        }
        // Asked before the pass is counted or any work is done. Cancelling leaves beta at the last
        // accepted step, and the offset keeps the reported numbers running on across refinements.
        if (onPass && !onPass(passOffset + pass)) {
            r.stop = PreciseStop::Cancelled;
            return r;
        }
        r.passes = pass;
        // Normal equations J'J h = -J'a.
        std::vector<std::vector<ld>> A(P, std::vector<ld>(P, 0));
        std::vector<ld> b(P, 0);
        const size_t span = current.a.size();
        // The matrix is symmetric, so half of it is summed and mirrored. Long double sums limit
        // the accuracy lost by squaring the Jacobian.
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
        // Each trial reuses A and b and changes only the damping, which also carries over from one
        // pass to the next.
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
                // The tolerance is relative, with a small absolute part so that a coefficient near
                // 0 can still count as settled. With a tolerance of 1e-6 and beta = 0.5, a change
                // up to about 5e-7 is small.
                if (std::fabs(h[k]) > settings.stepTolerance * (std::fabs(beta[k]) + settings.stepTolerance))
                    small = false;
            }
            const bool outside = s.maCoefficientCount() > 0 && maOutsideUnitCircle(s, next);
            const bool allowed = !(outside && circle == MaCircle::Keep);
            // A step barred by the circle skips the evaluation and counts as a failed trial. The
            // Jacobian is computed along with the sum so that an accepted trial can serve the next
            // pass directly.
            const bool finite = allowed && evaluate(s, w, K, next, true, trial);
            // An equal sum is accepted, so on a flat stretch the convergence tests below can end
            // the fit.
            if (finite && trial.ss <= current.ss) {
                // Taken before the swap; afterwards current.ss + drop gives back the sum from
                // before the step.
                const double drop = current.ss - trial.ss;
                beta = next;
                std::swap(current, trial);
                // Success moves the method towards Gauss-Newton steps. The floor keeps the damping
                // positive, so later failures can raise it again.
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
            // More damping shortens the step and turns it towards steepest descent.
            lambda *= 4;
        }
        if (!accepted) {
            r.stop = PreciseStop::NoDescent;
            return r;
        }
    }
}

} // namespace

std::vector<double> hannanRissanenStart(const ArmaStructure& s, std::span<const double> w) {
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
        // For 120 values and MA lags 1 and 12, the candidates are 4, 10 and 14, capped at 40, so L
        // = 14. With 36 values the cap gives 12, which is below the 13 needed, and no start is
        // returned.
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
    // Begins where every regressor exists: z from position 1, and e from the first estimated
    // residual. With L = 14 and a longest MA lag of 12, that is t = 15 + 12 = 27.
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

// Positions and start size are checked first, and both throw std::invalid_argument. The result
// then describes the last accepted beta, whatever the reason for stopping.
PreciseFitResult fitPrecise(const ArmaStructure& s, std::span<const double> w,
                            const PreciseFitSettings& settings, std::span<const double> start,
                            const std::function<bool(int)>& onPass) {
    checkPositions(w.size(), settings.firstResidual, static_cast<size_t>(s.arLags()));
    PreciseFitResult out;
    std::vector<double> beta =
        start.empty() ? defaultPreciseStart(s, w) : std::vector<double>(start.begin(), start.end());
    if (static_cast<int>(beta.size()) != s.parameterCount())
        throw std::invalid_argument("precise fit: start has the wrong size");
    // Once the MA part has been reflected back inside, it is kept there: the conditional
    // sum of squares need not be symmetric in theta and 1/theta, and a refinement that
    // crossed the circle again would undo the reflection.
    MaCircle circle = MaCircle::Leave;
    // The test comes first so that an invertible start is left untouched. If no factor could be
    // reflected, the circle rule stays at Leave.
    if (maOutsideUnitCircle(s, beta) && reflectMaToInvertible(s, beta)) {
        ++out.reflections;
        circle = MaCircle::Keep;
    }
    // Only a refinement under Leave can report that it left the circle, and a reflection switches
    // to Keep, so the loop reflects at most once before it ends.
    for (;;) {
        const Refinement r = refine(s, w, settings, beta, out.passes, onPass, circle);
        out.passes += r.passes;
        out.stop = r.stop;
        if (!r.leftUnitCircle) break;
        if (out.reflections >= settings.maxReflections || !reflectMaToInvertible(s, beta)) {
            // No reflection left: go on from there without the circle.
            const Refinement rest = refine(s, w, settings, beta, out.passes, onPass, MaCircle::Ignore);
            out.passes += rest.passes;
            out.stop = rest.stop;
            break;
        }
        ++out.reflections;
        circle = MaCircle::Keep;
    }
    out.beta = beta;
    // Model and sum are computed afresh from the final beta, so the returned parts agree with each
    // other even after a reflection or a cancelled pass.
    out.model = expandArma(s, beta);
    out.ss = conditionalSumOfSquares(w, settings.firstResidual, out.model);
    out.residualCount = static_cast<int>(w.size()) - settings.firstResidual + 1;
    return out;
}

std::string preciseStopName(PreciseStop stop) {
    switch (stop) {
    case PreciseStop::SumConverged: return "sum-converged";
    case PreciseStop::StepConverged: return "step-converged";
    case PreciseStop::PassLimit: return "pass-limit";
    case PreciseStop::NoDescent: return "no-descent";
    case PreciseStop::ZeroSum: return "zero-sum";
    case PreciseStop::Cancelled: return "cancelled";
    }
    return {};
}

} // namespace veltrana

#include "numerics/PreciseFit.h"

#include "numerics/ExactLikelihood.h"

#include "numerics/ModelHealth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <stdexcept>

namespace veltrana {

// ---- The structure ----

namespace {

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
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

namespace {

using Poly = std::vector<double>; // Poly[j] = coefficient of B^j

// out = a * b, by the loops of multiplyPolynomials, into a buffer kept between calls.
void multiplyInto(const Poly& a, const Poly& b, Poly& out) {
    out.assign(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
}

void factorPolyInto(const LagFactor& f, const double* c, Poly& out) {
    out.assign(static_cast<size_t>(f.lags.empty() ? 1 : f.lags.back() + 1), 0.0);
    out[0] = 1;
    for (size_t i = 0; i < f.lags.size(); ++i)
        out[static_cast<size_t>(f.lags[i])] -= c[i];
}

// The expanded "1 - sum x_j B^j" coefficients x_1..x_L of a product of factors whose
// coefficients start at c, and, when asked, d x_j / d c_k for every coefficient k into
// the rows from firstRow of a jacobian already sized (other rows untouched).
void expandSide(const std::vector<LagFactor>& factors, const double* c, std::vector<double>& x,
                std::vector<std::vector<double>>* jacobian, size_t firstRow, ExpandScratch& scratch) {
    std::vector<Poly>& polys = scratch.polys;
    if (polys.size() < factors.size()) polys.resize(factors.size());
    size_t offset = 0;
    for (size_t f = 0; f < factors.size(); ++f) {
        factorPolyInto(factors[f], c + offset, polys[f]);
        offset += factors[f].lags.size();
    }
    Poly& product = scratch.product;
    product.assign(1, 1.0);
    for (size_t f = 0; f < factors.size(); ++f) {
        multiplyInto(product, polys[f], scratch.next);
        std::swap(product, scratch.next);
    }
    const size_t L = product.size() - 1;
    x.resize(L);
    for (size_t j = 1; j <= L; ++j)
        x[j - 1] = -product[j];
    if (!jacobian) return;
    size_t row = firstRow;
    for (size_t f = 0; f < factors.size(); ++f) {
        // d product / d c_(f,i) = -B^(lag_i) * (product of the other factors), and
        // x_j = -product_j, so d x_j / d c_(f,i) = others[j - lag_i].
        Poly& others = scratch.others;
        others.assign(1, 1.0);
        for (size_t g = 0; g < factors.size(); ++g)
            if (g != f) {
                multiplyInto(others, polys[g], scratch.next);
                std::swap(others, scratch.next);
            }
        for (size_t i = 0; i < factors[f].lags.size(); ++i, ++row) {
            const size_t lag = static_cast<size_t>(factors[f].lags[i]);
            std::vector<double>& out = (*jacobian)[row];
            for (size_t k = 0; k < others.size() && lag + k <= L; ++k)
                out[lag + k - 1] = others[k];
        }
    }
}

// Every row of a jacobian `rows` by `width`, zero.
void zeroRows(std::vector<std::vector<double>>& jacobian, size_t rows, size_t width) {
    jacobian.resize(rows);
    for (std::vector<double>& r : jacobian)
        r.assign(width, 0.0);
}

} // namespace

void expandArmaInto(const ArmaStructure& s, std::span<const double> beta, bool withJacobian, ExpandedArma& m,
                    ExpandScratch& scratch) {
    if (static_cast<int>(beta.size()) != s.parameterCount())
        throw std::invalid_argument("expandArma: beta has the wrong size");
    m.mean = s.withMean ? beta[0] : 0.0;
    const double* c = beta.data() + s.firstCoefficient();
    const size_t arCount = static_cast<size_t>(s.arCoefficientCount());
    // One Jacobian row per coefficient over both sides: AR rows are 0 on the MA side and back.
    const size_t total = arCount + static_cast<size_t>(s.maCoefficientCount());
    if (withJacobian) {
        zeroRows(m.dPhi, total, static_cast<size_t>(s.arLags()));
        zeroRows(m.dTheta, total, static_cast<size_t>(s.maLags()));
    } else {
        m.dPhi.clear();
        m.dTheta.clear();
    }
    expandSide(s.ar, c, m.phi, withJacobian ? &m.dPhi : nullptr, 0, scratch);
    expandSide(s.ma, c + arCount, m.theta, withJacobian ? &m.dTheta : nullptr, arCount, scratch);
}

ExpandedArma expandArma(const ArmaStructure& s, std::span<const double> beta, bool withJacobian) {
    ExpandedArma m;
    ExpandScratch scratch;
    expandArmaInto(s, beta, withJacobian, m, scratch);
    return m;
}

// ---- Residuals ----

namespace {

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

double conditionalSumOfSquares(std::span<const double> w, int K, const ExpandedArma& m,
                               std::vector<double>* residuals) {
    const double sumPhi = std::accumulate(m.phi.begin(), m.phi.end(), 0.0);
    return conditionalSumOfSquares(w, K, m.phi, m.theta, m.mean * (1 - sumPhi), residuals);
}

// ---- Reflection ----

namespace {

// Whether a factor's lags are g, 2g, ..., kg: a polynomial in B^g, whose roots in B^g lie
// outside the unit circle exactly when its roots in B do.
bool regularLags(const LagFactor& f) {
    const size_t k = f.lags.size();
    for (size_t i = 0; i < k; ++i)
        if (f.lags[i] != static_cast<int>(i + 1) * f.lags[0]) return false;
    return true;
}

} // namespace

bool reflectMaToInvertible(const ArmaStructure& s, std::span<double> beta) {
    bool changed = false;
    size_t offset = static_cast<size_t>(s.firstCoefficient() + s.arCoefficientCount());
    for (const LagFactor& f : s.ma) {
        const size_t k = f.lags.size();
        double* c = beta.data() + offset;
        offset += k;
        if (k == 0) continue;
        if (!regularLags(f) || compareLargestRootModulus(std::span<const double>(c, k), 1) <= 0) continue;
        std::vector<std::complex<double>> roots = reciprocalRoots(std::span<const double>(c, k));
        bool any = false;
        for (auto& z : roots)
            if (std::abs(z) > 1) {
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
        for (size_t i = 1; i <= k; ++i)
            c[i - 1] = -poly[i].real();
        changed = true;
    }
    return changed;
}

// ---- The fit ----

std::vector<double> defaultPreciseStart(const ArmaStructure& s, std::span<const double> w) {
    std::vector<double> beta(static_cast<size_t>(s.parameterCount()), 0.0);
    if (s.withMean && !w.empty())
        beta[0] = std::accumulate(w.begin(), w.end(), 0.0) / static_cast<double>(w.size());
    return beta;
}

namespace {

using ld = long double;

// ---- Sums of products in long double ----

// out[c] = sum over rows r of (ld) m[r][i] * m[r][cols[c]], each in increasing r as a
// plain loop sums it. The N sums take turns row by row, so their dependent additions
// overlap (N accumulators and the factor on the x87 stack).
template <int N>
void sumsTakingTurns(const double* m, size_t rows, size_t stride, size_t i, const size_t* cols, ld* out) {
    size_t c[N];
    ld s[N];
    for (int k = 0; k < N; ++k) {
        c[k] = cols[k];
        s[k] = 0;
    }
    for (size_t r = 0; r < rows; ++r, m += stride) {
        const ld x = m[i];
        // Unrolled, so the accumulators stay on the x87 stack instead of a store and
        // reload of each per row.
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k)
            s[k] += x * m[c[k]];
    }
    for (int k = 0; k < N; ++k)
        out[k] = s[k];
}

void sumsOfProducts(const double* m, size_t rows, size_t stride, size_t i, const size_t* cols, size_t count,
                    ld* out) {
    constexpr size_t kTurns = 6;
    for (; count >= kTurns; count -= kTurns, cols += kTurns, out += kTurns)
        sumsTakingTurns<kTurns>(m, rows, stride, i, cols, out);
    switch (count) {
    case 5: sumsTakingTurns<5>(m, rows, stride, i, cols, out); break;
    case 4: sumsTakingTurns<4>(m, rows, stride, i, cols, out); break;
    case 3: sumsTakingTurns<3>(m, rows, stride, i, cols, out); break;
    case 2: sumsTakingTurns<2>(m, rows, stride, i, cols, out); break;
    case 1: sumsTakingTurns<1>(m, rows, stride, i, cols, out); break;
    default: break;
    }
}

// Normal equations of the columns 0..k-1 of a row-major matrix against its column rhs:
// A[i][j] = sum_r (ld) m[r][i] * m[r][j], b[i] = sum_r (ld) m[r][i] * m[r][rhs].
void normalSums(const double* m, size_t rows, size_t stride, size_t k, size_t rhs,
                std::vector<std::vector<ld>>& A, std::vector<ld>& b) {
    // Every entry is written below, so buffers of the right size are reused as they are.
    A.resize(k);
    for (std::vector<ld>& row : A)
        row.resize(k);
    b.resize(k);
    thread_local std::vector<size_t> cols;
    thread_local std::vector<ld> sums;
    cols.resize(k + 1);
    sums.resize(k + 1);
    for (size_t i = 0; i < k; ++i) {
        for (size_t j = 0; j <= i; ++j)
            cols[j] = j;
        cols[i + 1] = rhs;
        sumsOfProducts(m, rows, stride, i, cols.data(), i + 2, sums.data());
        for (size_t j = 0; j <= i; ++j)
            A[i][j] = A[j][i] = sums[j];
        b[i] = sums[i + 1];
    }
}

// ---- Residuals and their derivatives ----

// Two doubles, one SSE2 register: lane by lane the same IEEE operations as scalar code
// (no contraction: ISO mode, no -ffast-math).
typedef double Lanes __attribute__((vector_size(16)));
constexpr size_t kLanes = 2;

Lanes loadLanes(const double* p) {
    Lanes v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
void storeLanes(double* p, Lanes v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// row[l] += theta[j - 1] * row[l - j * stride] for j = 1..count, in increasing j for
// each of the V * kLanes lanes l, the running values kept in registers. probe gathers
// v - v of the results: +0 while every one is finite, NaN after.
template <int V>
void maRecursionBlock(double* row, size_t stride, const double* theta, size_t count, Lanes& probe) {
    Lanes acc[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        acc[v] = loadLanes(row + v * kLanes);
    const double* prev = row;
    for (size_t j = 0; j < count; ++j) {
        prev -= stride;
        const Lanes th = Lanes{} + theta[j];
#pragma GCC unroll 8 // the accumulators in registers, not on the stack
        for (int v = 0; v < V; ++v)
            acc[v] += th * loadLanes(prev + v * kLanes);
    }
    Lanes finite{};
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        storeLanes(row + v * kLanes, acc[v]);
        finite += acc[v] - acc[v];
    }
    probe += finite;
}

void maRecursion(double* row, size_t width, size_t stride, const double* theta, size_t count, Lanes& probe) {
    size_t l = 0;
    for (; l + 6 * kLanes <= width; l += 6 * kLanes)
        maRecursionBlock<6>(row + l, stride, theta, count, probe);
    switch ((width - l) / kLanes) {
    case 5: maRecursionBlock<5>(row + l, stride, theta, count, probe); break;
    case 4: maRecursionBlock<4>(row + l, stride, theta, count, probe); break;
    case 3: maRecursionBlock<3>(row + l, stride, theta, count, probe); break;
    case 2: maRecursionBlock<2>(row + l, stride, theta, count, probe); break;
    case 1: maRecursionBlock<1>(row + l, stride, theta, count, probe); break;
    default: break;
    }
}

// Residuals, their sum of squares and the Jacobian at one point. Row t - K of `rows`
// holds d a_t / d beta_k in column k (k < P, then padding to whole lanes that repeats
// column 0, so one finiteness probe covers them) and a_t in the last column.
struct Evaluation {
    double ss = 0;
    std::vector<double> rows;
};

// The residual recursion of one point, then its derivative recursions in one sweep over
// t: each value is formed by the same operations in the same order as its recursion
// written alone, but the P derivative chains advance side by side.
class Evaluator {
  public:
    Evaluator(const ArmaStructure& s, std::span<const double> w, int K)
        : m_s(s), m_w(w), m_K(static_cast<size_t>(K)), m_n(w.size()), m_span(m_n + 1 - m_K),
          m_P(static_cast<size_t>(s.parameterCount())), m_width((m_P + kLanes - 1) / kLanes * kLanes),
          m_stride(m_width + 1) {}

    size_t span() const { return m_span; }
    size_t stride() const { return m_stride; }
    size_t residualColumn() const { return m_width; }
    // The expanded MA side of the point last evaluated.
    const std::vector<double>& theta() const { return m_m.theta; }

    // The residuals and their sum of squares at beta; false when the sum is not finite.
    // A rejected trial step needs no more; derivatives() completes the point.
    bool residuals(std::span<const double> beta, Evaluation& out) {
        expandArmaInto(m_s, beta, true, m_m, m_scratch);
        const ExpandedArma& m = m_m;
        const size_t n = m_n, K = m_K, L = m.theta.size();
        const double constant = m.mean * (1 - std::accumulate(m.phi.begin(), m.phi.end(), 0.0));

        // The AR side of every residual: a_t before its MA terms.
        m_a.assign(n + 1, 0.0);
        m_ar.resize(n + 1);
        for (size_t t = K; t <= n; ++t)
            m_ar[t] = m_w[t - 1] - constant;
        for (size_t j = 1; j <= m.phi.size(); ++j) {
            const double f = m.phi[j - 1];
            for (size_t t = K; t <= n; ++t)
                m_ar[t] -= f * m_w[t - j - 1];
        }
        double ss = 0;
        double* a = m_a.data();
        const double* theta = m.theta.data();
        for (size_t t = K; t <= n; ++t) {
            double at = m_ar[t];
            for (size_t j = 1; j <= L && j < t; ++j)
                at += theta[j - 1] * a[t - j];
            a[t] = at;
            ss += at * at;
        }
        out.ss = ss;
        return std::isfinite(ss);
    }

    // The Jacobian at the point residuals() last took, into the same out; false when a
    // derivative is not finite.
    bool derivatives(Evaluation& out) {
        const ExpandedArma& m = m_m;
        const size_t n = m_n, K = m_K, P = m_P, W = m_stride, L = m.theta.size();
        const double mu = m.mean;
        // Each derivative's driving term before its MA recursion: the mean's, or its AR
        // terms now and its MA terms (on residuals) as they become known.
        out.rows.assign(m_span * W, 0.0);
        m_maTerms.clear();
        const size_t first = static_cast<size_t>(m_s.firstCoefficient());
        for (size_t k = 0; k < P; ++k) {
            if (m_s.withMean && k == 0) {
                double meanTerm = -1;
                for (double f : m.phi)
                    meanTerm += f;
                for (size_t r = 0; r < m_span; ++r)
                    out.rows[r * W] = meanTerm;
                continue;
            }
            const size_t c = k - first;
            for (size_t j = 1; j <= m.phi.size(); ++j) {
                const double dj = m.dPhi[c][j - 1];
                if (dj == 0) continue;
                for (size_t t = K; t <= n; ++t) {
                    double& v = out.rows[(t - K) * W + k];
                    v -= dj * (m_w[t - j - 1] - mu);
                }
            }
            for (size_t j = 1; j <= L; ++j)
                if (m.dTheta[c][j - 1] != 0) m_maTerms.push_back({k, j, m.dTheta[c][j - 1]});
        }

        Lanes probe{}; // see maRecursionBlock
        const double* a = m_a.data();
        const double* theta = m.theta.data();
        const MaTerm* terms = m_maTerms.data();
        const MaTerm* termsEnd = terms + m_maTerms.size();
        for (size_t t = K; t <= n; ++t) {
            double* row = out.rows.data() + (t - K) * W;
            row[m_width] = a[t];
            if (t > L) {
                for (const MaTerm* e = terms; e != termsEnd; ++e)
                    row[e->k] += e->d * a[t - e->lag];
            } else {
                for (const MaTerm* e = terms; e != termsEnd; ++e)
                    if (e->lag < t) row[e->k] += e->d * a[t - e->lag];
            }
            // Padding lanes repeat lane 0, so they are finite exactly when it is.
            for (size_t k = P; k < m_width; ++k)
                row[k] = row[0];
            maRecursion(row, m_width, W, theta, std::min(L, t - K), probe);
        }
        for (size_t l = 0; l < kLanes; ++l)
            if (probe[l] != 0) return false;
        return true;
    }

  private:
    struct MaTerm {
        size_t k, lag;
        double d;
    };
    const ArmaStructure& m_s;
    std::span<const double> m_w;
    size_t m_K, m_n, m_span, m_P, m_width, m_stride;
    std::vector<double> m_a, m_ar; // a_t and its AR side, t = 1..n (0 before K)
    std::vector<MaTerm> m_maTerms;
    ExpandedArma m_m;
    ExpandScratch m_scratch;
};

// Solves (A + lambda diag(A)) h = b by Cholesky in long double; false when not positive.
bool solveDamped(const std::vector<std::vector<ld>>& A, const std::vector<ld>& b, ld lambda,
                 std::vector<double>& h) {
    const size_t P = b.size();
    thread_local std::vector<ld> L, y; // kept between calls: a refinement solves often
    L.assign(P * P, 0);                  // lower triangle, row-major
    auto l = [P](size_t i, size_t j) -> ld& { return L[i * P + j]; };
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
    y.assign(P, 0);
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

// Least squares of the last column of a row-major matrix (rows x (k + 1)) on the k
// columns before it, by the normal equations; empty when singular.
std::vector<double> leastSquares(const std::vector<double>& m, size_t k) {
    const size_t rows = m.size() / (k + 1);
    if (k == 0 || rows <= k) return {};
    std::vector<std::vector<ld>> A;
    std::vector<ld> b;
    normalSums(m.data(), rows, k + 1, k, k, A, b);
    std::vector<double> coef;
    if (!solveDamped(A, b, 0, coef)) return {};
    for (double c : coef)
        if (!std::isfinite(c)) return {};
    return coef;
}

// Whether the MA part at beta has a root outside the unit circle (theta its expansion).
// The roots of a product are its factors', so with every factor a polynomial in some B^g
// the factors are judged one by one: a seasonal factor is then one or two coefficients,
// settled in closed form, not a root search on the whole product, whose roots near the
// circle come as a cluster of as many as the period. A single factor in B is its own
// expansion. The fits of orders typed in judge the expansion, as they always have.
bool maOutside(const ArmaStructure& s, std::span<const double> beta, std::span<const double> theta, bool byFactors) {
    if (!byFactors || !std::all_of(s.ma.begin(), s.ma.end(), regularLags))
        return compareLargestRootModulus(theta, 1) > 0;
    size_t offset = static_cast<size_t>(s.firstCoefficient() + s.arCoefficientCount());
    for (const LagFactor& f : s.ma) {
        const std::span<const double> c = beta.subspan(offset, f.lags.size());
        offset += f.lags.size();
        if (!c.empty() && compareLargestRootModulus(c, 1) > 0) return true;
    }
    return false;
}

bool maOutsideUnitCircle(const ArmaStructure& s, std::span<const double> beta, bool byFactors) {
    const ExpandedArma m = expandArma(s, beta);
    return maOutside(s, beta, m.theta, byFactors);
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
Refinement refine(const ArmaStructure& s, std::span<const double> w, const PreciseFitSettings& settings,
                  std::vector<double>& beta, int passOffset, const std::function<bool(int)>& onPass,
                  MaCircle circle) {
    const size_t P = beta.size();
    Refinement r;
    Evaluator evaluator(s, w, settings.firstResidual);
    Evaluation current, trial;
    if (!evaluator.residuals(beta, current) || !evaluator.derivatives(current))
        throw std::invalid_argument("precise fit: the start gives no finite sum of squares");
    ld lambda = 1e-3L;
    int flatPasses = 0;
    std::vector<std::vector<ld>> A;
    std::vector<ld> b;
    std::vector<double> h, next(P);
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
        normalSums(current.rows.data(), evaluator.span(), evaluator.stride(), P, evaluator.residualColumn(),
                   A, b);
        for (ld& v : b)
            v = -v;
        bool accepted = false;
        for (int tries = 0; tries < kMaxTrialsPerPass && lambda < kLargestDamping; ++tries) {
            if (!solveDamped(A, b, lambda, h)) {
                lambda *= 10;
                continue;
            }
            bool small = true;
            for (size_t k = 0; k < P; ++k) {
                next[k] = beta[k] + h[k];
                if (std::fabs(h[k]) > settings.stepTolerance * (std::fabs(beta[k]) + settings.stepTolerance))
                    small = false;
            }
            // The roots are needed only for a step that would otherwise be taken.
            bool acceptable =
                evaluator.residuals(next, trial) && trial.ss <= current.ss && evaluator.derivatives(trial);
            bool outside = false;
            if (acceptable && circle != MaCircle::Ignore && s.maCoefficientCount() > 0) {
                outside = maOutside(s, next, evaluator.theta(), settings.maByFactors); // next's, just expanded
                acceptable = !(outside && circle == MaCircle::Keep);
            }
            if (acceptable) {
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
        const int L = std::min(n / 3, std::max({2 * coefficients, 10, std::max(maxAr, maxMa) + 2}));
        if (L < std::max(maxAr, maxMa) + 1) return {};
        std::vector<double> X; // rows of z_(t-1)..z_(t-L), z_t
        for (int t = L + 1; t <= n; ++t) {
            for (int j = 1; j <= L; ++j)
                X.push_back(z[static_cast<size_t>(t - j)]);
            X.push_back(z[static_cast<size_t>(t)]);
        }
        const std::vector<double> a = leastSquares(X, static_cast<size_t>(L));
        if (a.empty()) return {};
        for (int t = L + 1; t <= n; ++t) {
            double r = z[static_cast<size_t>(t)];
            for (int j = 1; j <= L; ++j)
                r -= a[static_cast<size_t>(j - 1)] * z[static_cast<size_t>(t - j)];
            e[static_cast<size_t>(t)] = r;
        }
        firstE = L + 1;
    }
    std::vector<double> X; // rows of the lagged z and e, z_t
    for (int t = std::max(maxAr + 1, firstE + maxMa); t <= n; ++t) {
        for (int lag : arLags)
            X.push_back(z[static_cast<size_t>(t - lag)]);
        for (int lag : maLags)
            X.push_back(e[static_cast<size_t>(t - lag)]);
        X.push_back(z[static_cast<size_t>(t)]);
    }
    const std::vector<double> c = leastSquares(X, static_cast<size_t>(coefficients));
    if (c.empty()) return {};
    for (size_t i = 0; i < arLags.size(); ++i)
        beta.push_back(c[i]);
    // z_t = sum phi z_(t-i) + a_t - sum theta_j a_(t-j): the regression gives -theta.
    for (size_t j = 0; j < maLags.size(); ++j)
        beta.push_back(-c[arLags.size() + j]);
    return beta;
}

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
    if (beta.empty()) {
        // Nothing to refine (a random walk without drift): the residuals are the series.
        out.stop = PreciseStop::StepConverged;
        out.model = expandArma(s, beta);
        out.ss = conditionalSumOfSquares(w, settings.firstResidual, out.model);
        out.residualCount = static_cast<int>(w.size()) - settings.firstResidual + 1;
        return out;
    }
    if (maOutsideUnitCircle(s, beta, settings.maByFactors) && reflectMaToInvertible(s, beta)) {
        ++out.reflections;
        circle = MaCircle::Keep;
    }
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
    out.model = expandArma(s, beta);
    out.ss = conditionalSumOfSquares(w, settings.firstResidual, out.model);
    out.residualCount = static_cast<int>(w.size()) - settings.firstResidual + 1;
    return out;
}

std::optional<PreciseFitResult> fitPreciseFromStarts(const ArmaStructure& s, std::span<const double> w,
                                                     const PreciseFitSettings& settings,
                                                     const std::function<bool(int)>& onPass) {
    PreciseFitSettings conditional = settings;
    conditional.exactLikelihood = false;
    conditional.maByFactors = settings.maByFactors || settings.exactLikelihood;
    std::vector<std::vector<double>> starts{defaultPreciseStart(s, w)};
    if (std::vector<double> hr = hannanRissanenStart(s, w); !hr.empty() && hr != starts.front())
        starts.push_back(std::move(hr));
    std::optional<PreciseFitResult> best;
    int passOffset = 0;
    for (const std::vector<double>& start : starts) {
        PreciseFitResult fit;
        try {
            fit = fitPrecise(s, w, conditional, start, [&](int pass) { return !onPass || onPass(passOffset + pass); });
        } catch (const std::exception&) {
            continue; // a start the fit cannot work from; the other may do
        }
        passOffset += fit.passes;
        if (fit.stop == PreciseStop::Cancelled) return fit;
        if (!std::isfinite(fit.criterion())) continue;
        if (!best || fit.criterion() < best->criterion()) best = std::move(fit);
    }
    // The exact likelihood once, from the better conditional fit.
    if (best && settings.exactLikelihood)
        refineExactLikelihood(s, w, settings.firstResidual, *best,
                              [&](int pass) { return !onPass || onPass(passOffset + pass); });
    return best;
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

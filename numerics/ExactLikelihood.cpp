#include "numerics/ExactLikelihood.h"

#include "numerics/ModelHealth.h"
#include "numerics/OrderSearch.h" // kRootModulusLimit

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrana {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Matrix = std::vector<double>; // r x r, row major

// The stationary state covariance P = sum_k T^k R R' T'^k by doubling: P += A P A',
// A = A A; NaN-filled when it does not settle (an AR root on or outside the circle).
bool stationaryCovariance(const std::vector<double>& phi, const std::vector<double>& R, int r, Matrix& P) {
    P.assign(static_cast<size_t>(r * r), 0.0);
    Matrix A(static_cast<size_t>(r * r), 0.0), tmp(P.size()), next(P.size());
    for (int i = 0; i < r; ++i) {
        A[static_cast<size_t>(i * r)] = phi[static_cast<size_t>(i)];
        if (i + 1 < r) A[static_cast<size_t>(i * r + i + 1)] = 1.0;
        for (int j = 0; j < r; ++j)
            P[static_cast<size_t>(i * r + j)] = R[static_cast<size_t>(i)] * R[static_cast<size_t>(j)];
    }
    auto multiply = [r](const Matrix& a, const Matrix& b, Matrix& out, bool transposeB) {
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j) {
                double s = 0;
                for (int k = 0; k < r; ++k)
                    s += a[static_cast<size_t>(i * r + k)] *
                         (transposeB ? b[static_cast<size_t>(j * r + k)] : b[static_cast<size_t>(k * r + j)]);
                out[static_cast<size_t>(i * r + j)] = s;
            }
    };
    for (int iteration = 0; iteration < 64; ++iteration) {
        double size = 0;
        for (double v : A)
            size = std::max(size, std::abs(v));
        if (size < 1e-17) return true;
        if (!(size < 1e8)) return false;
        multiply(A, P, tmp, false);
        multiply(tmp, A, next, true);
        double largest = 0;
        for (size_t k = 0; k < P.size(); ++k) {
            P[k] += next[k];
            largest = std::max(largest, std::abs(P[k]));
        }
        if (!(largest < 1e12)) return false;
        multiply(A, A, tmp, false);
        A.swap(tmp);
    }
    return false;
}

} // namespace

namespace {

// The filter over w; `predicted`, when given, receives the state predicted for n + 1.
double kalmanFilter(std::span<const double> w, double mean, std::span<const double> phiIn,
                    std::span<const double> thetaIn, std::vector<double>* scaled, std::vector<double>* predicted) {
    const int n = static_cast<int>(w.size());
    const int p = static_cast<int>(phiIn.size()), q = static_cast<int>(thetaIn.size());
    const int r = std::max(p, q + 1);
    if (n == 0) return kNaN;
    std::vector<double> phi(static_cast<size_t>(r), 0.0), R(static_cast<size_t>(r), 0.0);
    std::copy(phiIn.begin(), phiIn.end(), phi.begin());
    R[0] = 1.0;
    for (int j = 1; j <= q; ++j)
        R[static_cast<size_t>(j)] = -thetaIn[static_cast<size_t>(j - 1)]; // psi_j
    Matrix P;
    if (!stationaryCovariance(phi, R, r, P)) return kNaN;

    std::vector<double> a(static_cast<size_t>(r), 0.0), K(static_cast<size_t>(r)), c(static_cast<size_t>(r));
    std::vector<double> v(static_cast<size_t>(n)), F(static_cast<size_t>(n));
    double S = 0, sumLogF = 0;
    bool steady = false;
    for (int t = 0; t < n; ++t) {
        const double innovation = w[static_cast<size_t>(t)] - mean - a[0];
        const double f = P[0];
        if (!(f > 1e-300) || !std::isfinite(f)) return kNaN;
        v[static_cast<size_t>(t)] = innovation;
        F[static_cast<size_t>(t)] = f;
        S += innovation * innovation / f;
        sumLogF += std::log(f);
        if (!steady)
            for (int i = 0; i < r; ++i)
                K[static_cast<size_t>(i)] = P[static_cast<size_t>(i * r)] / f;
        // The filtered state, then its prediction by T.
        for (int i = 0; i < r; ++i)
            a[static_cast<size_t>(i)] += K[static_cast<size_t>(i)] * innovation;
        const double a0 = a[0];
        for (int i = 0; i < r; ++i)
            a[static_cast<size_t>(i)] = phi[static_cast<size_t>(i)] * a0 + (i + 1 < r ? a[static_cast<size_t>(i + 1)] : 0.0);
        if (steady) continue;
        // With no observation noise the filtered covariance has a zero first row, so
        // T (P - P e1 e1' P / f) T' + R R' is P shifted up and left by one, less the
        // rank-one term of its first row, plus R R'. Row i reads row i + 1 only.
        for (int i = 0; i < r; ++i)
            c[static_cast<size_t>(i)] = P[static_cast<size_t>(i * r)];
        double change = 0;
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j) {
                const double shifted = i + 1 < r && j + 1 < r ? P[static_cast<size_t>((i + 1) * r + j + 1)] : 0.0;
                const double ci = i + 1 < r ? c[static_cast<size_t>(i + 1)] : 0.0;
                const double cj = j + 1 < r ? c[static_cast<size_t>(j + 1)] : 0.0;
                const double value = shifted - ci * cj / f + R[static_cast<size_t>(i)] * R[static_cast<size_t>(j)];
                change = std::max(change, std::abs(value - P[static_cast<size_t>(i * r + j)]));
                P[static_cast<size_t>(i * r + j)] = value;
            }
        // Once the covariance no longer moves, the gain is fixed (the filter's steady state).
        if (change < 1e-11 * std::max(1.0, P[0])) {
            steady = true;
            for (int i = 0; i < r; ++i)
                K[static_cast<size_t>(i)] = P[static_cast<size_t>(i * r)] / P[0];
        }
    }
    const double deviance = S * std::exp(sumLogF / n);
    if (!std::isfinite(deviance)) return kNaN;
    if (scaled) {
        const double g = std::exp(sumLogF / (2.0 * n));
        scaled->resize(static_cast<size_t>(n));
        for (int t = 0; t < n; ++t)
            (*scaled)[static_cast<size_t>(t)] = v[static_cast<size_t>(t)] / std::sqrt(F[static_cast<size_t>(t)]) * g;
    }
    if (predicted) *predicted = a;
    return deviance;
}

} // namespace

double exactDeviance(std::span<const double> w, double mean, std::span<const double> phi,
                     std::span<const double> theta, std::vector<double>* scaled) {
    return kalmanFilter(w, mean, phi, theta, scaled, nullptr);
}

std::optional<std::vector<double>> exactEndResiduals(std::span<const double> w, double mean,
                                                     std::span<const double> phi, std::span<const double> theta) {
    const int n = static_cast<int>(w.size()), p = static_cast<int>(phi.size()), q = static_cast<int>(theta.size());
    if (q == 0) return std::vector<double>{};
    std::vector<double> a;
    if (!std::isfinite(kalmanFilter(w, mean, phi, theta, nullptr, &a)) || n < p) return std::nullopt;
    // State i (0-based) predicted for n + 1 is sum_(j>=0) phi_(i+1+j) y_(n-j) +
    // sum_(j>=1) psi_(i+j) e_(n+1-j), psi = -theta: triangular in e_n, e_(n-1), ...
    const double last = -theta[static_cast<size_t>(q - 1)];
    if (!(std::abs(last) > 1e-8)) return std::nullopt;
    std::vector<double> e(static_cast<size_t>(q), 0.0); // e[j - 1] = e_(n+1-j)
    for (int i = q - 1; i >= 0; --i) {
        double rhs = a[static_cast<size_t>(i)];
        for (int j = 0; i + 1 + j <= p; ++j)
            rhs -= phi[static_cast<size_t>(i + j)] * (w[static_cast<size_t>(n - 1 - j)] - mean);
        const int unknown = q - i; // e_(n+1-unknown)
        for (int j = 1; j < unknown; ++j)
            rhs -= -theta[static_cast<size_t>(i + j - 1)] * e[static_cast<size_t>(j - 1)];
        e[static_cast<size_t>(unknown - 1)] = rhs / last;
    }
    std::reverse(e.begin(), e.end()); // e_(n-q+1) ... e_n
    for (double v : e)
        if (!std::isfinite(v)) return std::nullopt;
    return e;
}

namespace {

double devianceAt(const ArmaStructure& s, std::span<const double> w, std::span<const double> beta,
                  std::vector<double>* scaled) {
    const ExpandedArma m = expandArma(s, beta);
    return kalmanFilter(w, m.mean, m.phi, m.theta, scaled, nullptr);
}

// Solves A x = b (k x k, symmetric positive definite) by Cholesky; false when it is not.
bool solveSymmetric(std::vector<double> A, std::vector<double>& x, int k) {
    for (int j = 0; j < k; ++j) {
        double d = A[static_cast<size_t>(j * k + j)];
        for (int m = 0; m < j; ++m)
            d -= A[static_cast<size_t>(j * k + m)] * A[static_cast<size_t>(j * k + m)];
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        A[static_cast<size_t>(j * k + j)] = d;
        for (int i = j + 1; i < k; ++i) {
            double s = A[static_cast<size_t>(i * k + j)];
            for (int m = 0; m < j; ++m)
                s -= A[static_cast<size_t>(i * k + m)] * A[static_cast<size_t>(j * k + m)];
            A[static_cast<size_t>(i * k + j)] = s / d;
        }
    }
    for (int i = 0; i < k; ++i) {
        double s = x[static_cast<size_t>(i)];
        for (int m = 0; m < i; ++m)
            s -= A[static_cast<size_t>(i * k + m)] * x[static_cast<size_t>(m)];
        x[static_cast<size_t>(i)] = s / A[static_cast<size_t>(i * k + i)];
    }
    for (int i = k - 1; i >= 0; --i) {
        double s = x[static_cast<size_t>(i)];
        for (int m = i + 1; m < k; ++m)
            s -= A[static_cast<size_t>(m * k + i)] * x[static_cast<size_t>(m)];
        x[static_cast<size_t>(i)] = s / A[static_cast<size_t>(i * k + i)];
    }
    return true;
}

} // namespace

void refineExactLikelihood(const ArmaStructure& s, std::span<const double> w, int firstResidual,
                           PreciseFitResult& fit, const std::function<bool(int)>& onPass) {
    fit.exact = true;
    fit.deviance = kNaN;
    std::vector<double> beta = fit.beta;
    if (static_cast<int>(beta.size()) != s.parameterCount()) return;
    std::vector<double> f;
    double dev = devianceAt(s, w, beta, &f);
    if (!std::isfinite(dev)) return;
    const int k = static_cast<int>(beta.size());
    const int n = static_cast<int>(w.size());
    double spread = 0;
    for (double v : w)
        spread += std::abs(v) / n;
    spread = std::max(spread, 1e-8);
    double lambda = 1e-3;
    int flat = 0;
    PreciseStop stop = PreciseStop::PassLimit;
    std::vector<double> J(static_cast<size_t>(n * k)), trial, ft;
    for (int pass = 1; k > 0 && pass <= 200; ++pass) {
        if (onPass && !onPass(pass)) {
            fit.stop = PreciseStop::Cancelled;
            break;
        }
        ++fit.passes;
        // Forward differences of the scaled innovations.
        bool jacobianOk = true;
        for (int j = 0; j < k && jacobianOk; ++j) {
            const double scale = (s.withMean && j == 0) ? std::max(std::abs(beta[0]), spread)
                                                        : std::max(std::abs(beta[static_cast<size_t>(j)]), 0.1);
            const double h = 1e-7 * scale;
            trial = beta;
            trial[static_cast<size_t>(j)] += h;
            if (!std::isfinite(devianceAt(s, w, trial, &ft))) {
                trial[static_cast<size_t>(j)] = beta[static_cast<size_t>(j)] - h;
                if (!std::isfinite(devianceAt(s, w, trial, &ft))) jacobianOk = false;
                for (int t = 0; t < n && jacobianOk; ++t)
                    J[static_cast<size_t>(t * k + j)] = (f[static_cast<size_t>(t)] - ft[static_cast<size_t>(t)]) / h;
                continue;
            }
            for (int t = 0; t < n; ++t)
                J[static_cast<size_t>(t * k + j)] = (ft[static_cast<size_t>(t)] - f[static_cast<size_t>(t)]) / h;
        }
        if (!jacobianOk) {
            stop = PreciseStop::NoDescent;
            break;
        }
        std::vector<double> H(static_cast<size_t>(k * k), 0.0), g(static_cast<size_t>(k), 0.0);
        for (int t = 0; t < n; ++t)
            for (int i = 0; i < k; ++i) {
                const double ji = J[static_cast<size_t>(t * k + i)];
                g[static_cast<size_t>(i)] += ji * f[static_cast<size_t>(t)];
                for (int j = 0; j <= i; ++j)
                    H[static_cast<size_t>(i * k + j)] += ji * J[static_cast<size_t>(t * k + j)];
            }
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < i; ++j)
                H[static_cast<size_t>(j * k + i)] = H[static_cast<size_t>(i * k + j)];
        bool accepted = false, small = false;
        while (lambda < 1e12) {
            std::vector<double> A = H, step(static_cast<size_t>(k));
            for (int i = 0; i < k; ++i) {
                A[static_cast<size_t>(i * k + i)] += lambda * std::max(H[static_cast<size_t>(i * k + i)], 1e-12);
                step[static_cast<size_t>(i)] = -g[static_cast<size_t>(i)];
            }
            if (!solveSymmetric(A, step, k)) {
                lambda *= 10;
                continue;
            }
            small = true;
            trial = beta;
            for (int i = 0; i < k; ++i) {
                trial[static_cast<size_t>(i)] += step[static_cast<size_t>(i)];
                const double scale = (s.withMean && i == 0) ? std::max(std::abs(beta[0]), spread)
                                                            : std::max(std::abs(beta[static_cast<size_t>(i)]), 1e-3);
                if (std::abs(step[static_cast<size_t>(i)]) > 1e-6 * scale) small = false;
            }
            const double next = devianceAt(s, w, trial, &ft);
            if (std::isfinite(next) && next < dev) {
                const double drop = dev - next;
                beta = trial;
                f = ft;
                dev = next;
                lambda = std::max(lambda / 10, 1e-12);
                accepted = true;
                flat = drop <= 1e-10 * (dev + drop) ? flat + 1 : 0;
                break;
            }
            if (small) break;
            lambda *= 10;
        }
        // A fit creeping to the unit circle would be set aside as unhealthy anyway.
        if (pass >= 10 && pass % 5 == 0) {
            const ExpandedArma at = expandArma(s, beta);
            if (compareLargestRootModulus(at.phi, kRootModulusLimit) >= 0 ||
                compareLargestRootModulus(at.theta, kRootModulusLimit) >= 0)
                break;
        }
        if (!accepted || small || flat >= 2) {
            // No step lowers the deviance any more: the optimum, as far as differences tell.
            stop = flat >= 2 ? PreciseStop::SumConverged : PreciseStop::StepConverged;
            break;
        }
    }
    if (fit.stop != PreciseStop::Cancelled) fit.stop = stop;
    // The likelihood is the same for the reflected MA part; the forecast needs it invertible.
    if (reflectMaToInvertible(s, beta)) {
        ++fit.reflections;
        const double reflected = devianceAt(s, w, beta, nullptr);
        if (std::isfinite(reflected)) dev = reflected;
    }
    fit.beta = beta;
    fit.model = expandArma(s, beta);
    fit.ss = conditionalSumOfSquares(w, firstResidual, fit.model);
    fit.deviance = dev;
}

} // namespace veltrana

#include "numerics/ExactLikelihood.h"

#include "numerics/ModelHealth.h"
#include "numerics/OrderSearch.h" // kRootModulusLimit

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrana {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Buffers one evaluation needs, kept between the evaluations of a refinement.
struct FilterWork {
    std::vector<double> phi, R, psi, gamma, system, column, k, u, a, b;
    ExpandedArma model;
    ExpandScratch scratch;
};

// The first column of the stationary state covariance P = T P T' + R R' (unit noise
// variance) for the state form with phi in T's first column, ones on its superdiagonal,
// and R = (1, -theta). State i is sum_(m>=0) phi_(i+m) y_(t-1-m) + R_(i+m) e_(t-m)
// (0-based, zero past r), so P[0][j] = sum_m phi_(j+m) gamma(m+1) + R_(j+m) psi_m with
// the autocovariances gamma of the ARMA process and its MA(infinity) weights psi.
// False when the AR part is not stationary or the covariance is out of range.
bool stationaryFirstColumn(std::span<const double> phiIn, std::span<const double> thetaIn, FilterWork& work) {
    const int p = static_cast<int>(phiIn.size()), q = static_cast<int>(thetaIn.size());
    const int r = std::max(p, q + 1);
    if (p > 0 && compareLargestRootModulus(phiIn, 1.0) >= 0) return false;
    auto& phi = work.phi;
    auto& R = work.R;
    auto& psi = work.psi;
    auto& gamma = work.gamma;
    phi.assign(static_cast<size_t>(r), 0.0);
    std::copy(phiIn.begin(), phiIn.end(), phi.begin());
    R.assign(static_cast<size_t>(r), 0.0);
    R[0] = 1.0;
    for (int j = 1; j <= q; ++j)
        R[static_cast<size_t>(j)] = -thetaIn[static_cast<size_t>(j - 1)];
    // psi_0 = 1, psi_j = R_j + sum_i phi_i psi_(j-i).
    psi.assign(static_cast<size_t>(r), 0.0);
    for (int j = 0; j < r; ++j) {
        double s = R[static_cast<size_t>(j)];
        for (int i = 1; i <= std::min(j, p); ++i)
            s += phi[static_cast<size_t>(i - 1)] * psi[static_cast<size_t>(j - i)];
        psi[static_cast<size_t>(j)] = s;
    }
    // gamma(k) - sum_i phi_i gamma(|k - i|) = c_k = sum_(j>=k) R_j psi_(j-k), k = 0..p:
    // a (p + 1) system for gamma(0..p), solved by elimination with partial pivoting.
    gamma.assign(static_cast<size_t>(p + 1), 0.0);
    auto c = [&](int k) {
        double s = 0;
        for (int j = k; j <= q; ++j)
            s += R[static_cast<size_t>(j)] * psi[static_cast<size_t>(j - k)];
        return s;
    };
    if (p == 0) {
        gamma[0] = c(0);
    } else {
        const int m = p + 1;
        auto& A = work.system; // m x (m + 1), the right-hand side last
        A.assign(static_cast<size_t>(m * (m + 1)), 0.0);
        auto at = [&](int i, int j) -> double& { return A[static_cast<size_t>(i * (m + 1) + j)]; };
        for (int k = 0; k <= p; ++k) {
            at(k, k) += 1.0;
            for (int i = 1; i <= p; ++i)
                at(k, std::abs(k - i)) -= phi[static_cast<size_t>(i - 1)];
            at(k, m) = c(k);
        }
        for (int col = 0; col < m; ++col) {
            int pivot = col;
            for (int i = col + 1; i < m; ++i)
                if (std::abs(at(i, col)) > std::abs(at(pivot, col))) pivot = i;
            if (!(std::abs(at(pivot, col)) > 0)) return false;
            if (pivot != col)
                for (int j = col; j <= m; ++j)
                    std::swap(at(col, j), at(pivot, j));
            for (int i = col + 1; i < m; ++i) {
                const double factor = at(i, col) / at(col, col);
                if (factor == 0) continue;
                for (int j = col; j <= m; ++j)
                    at(i, j) -= factor * at(col, j);
            }
        }
        for (int i = m - 1; i >= 0; --i) {
            double s = at(i, m);
            for (int j = i + 1; j < m; ++j)
                s -= at(i, j) * gamma[static_cast<size_t>(j)];
            gamma[static_cast<size_t>(i)] = s / at(i, i);
        }
    }
    auto& column = work.column;
    column.assign(static_cast<size_t>(r), 0.0);
    column[0] = gamma[0];
    for (int j = 1; j < r; ++j) {
        double s = 0;
        for (int m = 0; j + m < r; ++m) {
            if (j + m < p) s += phi[static_cast<size_t>(j + m)] * gamma[static_cast<size_t>(m + 1)];
            s += R[static_cast<size_t>(j + m)] * psi[static_cast<size_t>(m)];
        }
        column[static_cast<size_t>(j)] = s;
    }
    if (!(column[0] > 0)) return false;
    for (double v : column)
        if (!(std::abs(v) < 1e12)) return false;
    return true;
}

} // namespace

std::optional<std::vector<double>> stationaryStateCovariance(std::span<const double> phi,
                                                             std::span<const double> theta) {
    FilterWork work;
    if (!stationaryFirstColumn(phi, theta, work)) return std::nullopt;
    const int r = static_cast<int>(work.column.size());
    std::vector<double> P(static_cast<size_t>(r * r), 0.0);
    auto at = [&](int i, int j) -> double& { return P[static_cast<size_t>(i * r + j)]; };
    auto below = [&](int i, int j) { return i < r && j < r ? at(i, j) : 0.0; };
    for (int j = 0; j < r; ++j)
        at(0, j) = at(j, 0) = work.column[static_cast<size_t>(j)];
    // P = T P T' + R R' entry by entry: each reads the entry one down and right.
    const auto& ph = work.phi;
    const auto& R = work.R;
    for (int i = r - 1; i >= 1; --i)
        for (int j = r - 1; j >= i; --j) {
            const double pi = ph[static_cast<size_t>(i)], pj = ph[static_cast<size_t>(j)];
            at(i, j) = at(j, i) = pi * pj * at(0, 0) + pi * below(0, j + 1) + pj * below(i + 1, 0) +
                                  below(i + 1, j + 1) + R[static_cast<size_t>(i)] * R[static_cast<size_t>(j)];
        }
    return P;
}

namespace {

// The filter over w; `predicted`, when given, receives the state predicted for n + 1,
// and `meanSlope` the derivative of the scaled innovations in the mean: the innovations
// are linear in w - mean, so it is minus those of a constant 1 under the same gains.
// From the stationary start the covariance's change is of rank one at every step, so
// the gain follows from the Chandrasekhar recursions in O(r) a step (Morf, Sidhu and
// Kailath 1974): with P_(t+1) - P_t = s_t u_t u_t', k_t = P_t e1 and f_t = k_t[0],
//     k_(t+1) = k_t + s_t u_t[0] u_t,   f_(t+1) = k_(t+1)[0],
//     u_(t+1) = T (u_t - u_t[0] / f_t k_t),   s_(t+1) = s_t f_t / f_(t+1),
// from u_1 = T k_1, s_1 = -1 / f_1 (as P_1 = T P_1 T' + R R').
double kalmanFilter(std::span<const double> w, double mean, std::span<const double> phiIn,
                    std::span<const double> thetaIn, std::vector<double>* scaled, std::vector<double>* predicted,
                    FilterWork& work, std::vector<double>* meanSlope = nullptr) {
    const int n = static_cast<int>(w.size());
    if (n == 0) return kNaN;
    if (!stationaryFirstColumn(phiIn, thetaIn, work)) return kNaN;
    const int r = static_cast<int>(work.column.size());
    const double* phi = work.phi.data();
    auto& kv = work.k;
    auto& uv = work.u;
    auto& av = work.a;
    kv = work.column;
    uv.resize(static_cast<size_t>(r));
    av.assign(static_cast<size_t>(r), 0.0);
    double* k = kv.data();
    double* u = uv.data();
    double* a = av.data();
    for (int i = 0; i < r; ++i)
        u[i] = phi[i] * k[0] + (i + 1 < r ? k[i + 1] : 0.0);
    double f = k[0], s = -1.0 / f;
    if (scaled) scaled->resize(static_cast<size_t>(n));
    if (meanSlope) {
        meanSlope->resize(static_cast<size_t>(n));
        work.b.assign(static_cast<size_t>(r), 0.0);
    }
    double* b = work.b.data(); // the state of the constant 1
    double S = 0, sumLogF = 0;
    // The log of a product of a few F_t at a time (each F_t is at least 1 in exact
    // arithmetic and below 1e12): one log per block.
    double product = 1;
    int inProduct = 0;
    int t = 0;
    bool steady = false;
    for (; t < n; ++t) {
        if (!(f > 1e-300) || !std::isfinite(f)) return kNaN;
        const double inverse = 1.0 / f;
        const double innovation = w[static_cast<size_t>(t)] - mean - a[0];
        S += innovation * innovation * inverse;
        product *= f;
        if (++inProduct == 8 || !(product < 1e150 && product > 1e-150)) {
            sumLogF += std::log(product);
            product = 1;
            inProduct = 0;
        }
        if (scaled) (*scaled)[static_cast<size_t>(t)] = innovation * std::sqrt(inverse);
        // The filtered state, then its prediction by T.
        const double g = innovation * inverse;
        const double a0 = a[0] + k[0] * g;
        for (int i = 0; i + 1 < r; ++i)
            a[i] = phi[i] * a0 + a[i + 1] + k[i + 1] * g;
        a[r - 1] = phi[r - 1] * a0;
        if (meanSlope) {
            const double one = 1 - b[0];
            (*meanSlope)[static_cast<size_t>(t)] = one * std::sqrt(inverse);
            const double h = one * inverse, b0 = b[0] + k[0] * h;
            for (int i = 0; i + 1 < r; ++i)
                b[i] = phi[i] * b0 + b[i + 1] + k[i + 1] * h;
            b[r - 1] = phi[r - 1] * b0;
        }
        // The gain's next step.
        const double u0 = u[0], ratio = u0 * inverse, step = s * u0;
        double change = 0;
        for (int i = 0; i < r; ++i) {
            change = std::max(change, u[i] * u[i]);
            const double reduced = u[i] - ratio * k[i];
            k[i] += step * u[i];
            u[i] = reduced;
        }
        change *= std::abs(s);
        const double reduced0 = u[0];
        for (int i = 0; i + 1 < r; ++i)
            u[i] = phi[i] * reduced0 + u[i + 1];
        u[r - 1] = phi[r - 1] * reduced0;
        const double next = k[0];
        s *= f / next;
        f = next;
        // Once the covariance no longer moves, the gain is fixed (the filter's steady state).
        if (change < 1e-11 * std::max(1.0, f)) {
            steady = true;
            ++t;
            break;
        }
    }
    sumLogF += std::log(product);
    if (steady && t < n) {
        if (!(f > 1e-300) || !std::isfinite(f)) return kNaN;
        const double inverse = 1.0 / f, root = std::sqrt(inverse);
        for (int i = 0; i < r; ++i)
            k[i] *= inverse; // the gain per unit innovation
        for (int i = t; i < n; ++i) {
            const double innovation = w[static_cast<size_t>(i)] - mean - a[0];
            S += innovation * innovation * inverse;
            if (scaled) (*scaled)[static_cast<size_t>(i)] = innovation * root;
            const double a0 = a[0] + k[0] * innovation;
            for (int j = 0; j + 1 < r; ++j)
                a[j] = phi[j] * a0 + a[j + 1] + k[j + 1] * innovation;
            a[r - 1] = phi[r - 1] * a0;
            if (meanSlope) {
                const double one = 1 - b[0];
                (*meanSlope)[static_cast<size_t>(i)] = one * root;
                const double b0 = b[0] + k[0] * one;
                for (int j = 0; j + 1 < r; ++j)
                    b[j] = phi[j] * b0 + b[j + 1] + k[j + 1] * one;
                b[r - 1] = phi[r - 1] * b0;
            }
        }
        sumLogF += (n - t) * std::log(f);
    }
    const double deviance = S * std::exp(sumLogF / n);
    if (!std::isfinite(deviance)) return kNaN;
    const double g = std::exp(sumLogF / (2.0 * n));
    if (scaled)
        for (double& v : *scaled)
            v *= g;
    if (meanSlope)
        for (double& v : *meanSlope)
            v *= -g;
    if (predicted) *predicted = av;
    return deviance;
}

} // namespace

double exactDeviance(std::span<const double> w, double mean, std::span<const double> phi,
                     std::span<const double> theta, std::vector<double>* scaled) {
    FilterWork work;
    return kalmanFilter(w, mean, phi, theta, scaled, nullptr, work);
}

std::optional<std::vector<double>> exactEndResiduals(std::span<const double> w, double mean,
                                                     std::span<const double> phi, std::span<const double> theta) {
    const int n = static_cast<int>(w.size()), p = static_cast<int>(phi.size()), q = static_cast<int>(theta.size());
    if (q == 0) return std::vector<double>{};
    std::vector<double> a;
    FilterWork work;
    if (!std::isfinite(kalmanFilter(w, mean, phi, theta, nullptr, &a, work)) || n < p) return std::nullopt;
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
                  std::vector<double>* scaled, FilterWork& work, std::vector<double>* meanSlope = nullptr) {
    expandArmaInto(s, beta, false, work.model, work.scratch);
    return kalmanFilter(w, work.model.mean, work.model.phi, work.model.theta, scaled, nullptr, work,
                        s.withMean ? meanSlope : nullptr);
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
    FilterWork work;
    std::vector<double> f, fMean; // the scaled innovations at beta and their slope in the mean
    double dev = devianceAt(s, w, beta, &f, work, &fMean);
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
    std::vector<double> J(static_cast<size_t>(n * k)), trial, ft, ftMean;
    std::vector<double> H(static_cast<size_t>(k * k)), g(static_cast<size_t>(k)), A, step;
    for (int pass = 1; k > 0 && pass <= 200; ++pass) {
        if (onPass && !onPass(pass)) {
            fit.stop = PreciseStop::Cancelled;
            break;
        }
        ++fit.passes;
        // Forward differences of the scaled innovations, but the mean's slope in closed form.
        bool jacobianOk = true;
        for (int j = 0; j < k && jacobianOk; ++j) {
            if (s.withMean && j == 0) {
                for (int t = 0; t < n; ++t)
                    J[static_cast<size_t>(t * k)] = fMean[static_cast<size_t>(t)];
                continue;
            }
            const double scale = (s.withMean && j == 0) ? std::max(std::abs(beta[0]), spread)
                                                        : std::max(std::abs(beta[static_cast<size_t>(j)]), 0.1);
            const double h = 1e-7 * scale;
            trial = beta;
            trial[static_cast<size_t>(j)] += h;
            if (!std::isfinite(devianceAt(s, w, trial, &ft, work))) {
                trial[static_cast<size_t>(j)] = beta[static_cast<size_t>(j)] - h;
                if (!std::isfinite(devianceAt(s, w, trial, &ft, work))) jacobianOk = false;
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
        std::fill(H.begin(), H.end(), 0.0);
        std::fill(g.begin(), g.end(), 0.0);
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
            A = H;
            step.resize(static_cast<size_t>(k));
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
            const double next = devianceAt(s, w, trial, &ft, work, &ftMean);
            if (std::isfinite(next) && next < dev) {
                const double drop = dev - next;
                beta = trial;
                f.swap(ft);
                fMean.swap(ftMean);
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
        const double reflected = devianceAt(s, w, beta, nullptr, work);
        if (std::isfinite(reflected)) dev = reflected;
    }
    fit.beta = beta;
    fit.model = expandArma(s, beta);
    fit.ss = conditionalSumOfSquares(w, firstResidual, fit.model);
    fit.deviance = dev;
}

} // namespace veltrana

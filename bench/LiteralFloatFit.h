#pragma once
// The float ARIMA fit written straight from its description, for the benchmark to set
// the program's fit against: preparation, the extended Yule-Walker equations, the
// filtered autocovariances, Newton-Raphson with determinants by recursive expansion
// along the first column, and the Marquardt refinement, one rounded statement after
// the other with nothing shared or hoisted. Each statement is evaluated in long double
// and stored as a float; square roots and squares are taken in double. Its arithmetic
// is unchecked: the benchmark's series raise no fault. It ends where the program's fit
// ends (the Newton-Raphson and pass limits, the linear start after Newton-Raphson, a
// damping term that would overflow), so the two must give the same bits.
#include "numerics/ArimaFit.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace veltrana::bench {

struct LiteralFit {
    float mean = 0;
    std::vector<float> phi;   // phi_1 .. phi_p
    std::vector<float> theta; // theta_1 .. theta_q
    int passes = 0;
};

namespace literal {

using ld = long double;
using Vec = std::vector<float>;
using Mat = std::vector<Vec>;

inline float st(ld v) {
    return static_cast<float>(v);
}
inline double sq(float x) {
    return std::pow(static_cast<double>(x), 2);
}

// The determinant of the order-L matrix m (0-based), by expansion along the first column.
inline float determinant(const Mat& m) {
    const size_t L = m.size();
    if (L == 1) return m[0][0];
    float partial = 0;
    float sign = 1;
    for (size_t i = 0; i < L; ++i) {
        Mat minor;
        for (size_t r = 0; r < L; ++r) {
            if (r == i) continue;
            minor.emplace_back(m[r].begin() + 1, m[r].end());
        }
        const float x = determinant(minor);
        partial = st(static_cast<ld>(x) * sign * m[i][0] + partial);
        sign = -sign;
    }
    return partial;
}

// Forward then backward elimination without pivoting on a and b (1-based, order m).
inline void eliminate(Mat& a, Vec& b, int m) {
    auto step = [&](int k, int i) {
        const float r = st(static_cast<ld>(a[i][k]) / a[k][k]);
        for (int j = 1; j <= m; ++j)
            a[i][j] = st(a[i][j] - static_cast<ld>(a[k][j]) * r);
        b[i] = st(b[i] - static_cast<ld>(b[k]) * r);
    };
    for (int k = 1; k <= m - 1; ++k)
        for (int i = k + 1; i <= m; ++i)
            step(k, i);
    for (int k = 2; k <= m; ++k)
        for (int i = 1; i <= k - 1; ++i)
            step(k, i);
}

} // namespace literal

inline LiteralFit literalFloatFit(const ArimaSettings& s, const std::vector<float>& values) {
    using namespace literal;
    const int N = s.analysisCount, d = s.d, p = s.p, q = s.q, K = s.firstResidual;
    const int n = N - d, P = p + q + 1;

    // Stage 1: scale, difference in place, mean, autocovariances with divisor n - k.
    Vec w(static_cast<size_t>(N) + 1);
    for (int i = 1; i <= N; ++i)
        w[i] = st(static_cast<ld>(values[static_cast<size_t>(i - 1)]) / s.scaleDivisor);
    float mu = 0;
    if (d == 0) {
        for (int i = 1; i <= N; ++i)
            mu = st(static_cast<ld>(w[i]) / N + mu);
    } else {
        float sum = 0;
        for (int k = 1; k <= d; ++k)
            for (int j = 1; j <= N - k; ++j) {
                w[j] = st(static_cast<ld>(w[j + 1]) - w[j]);
                if (k == d) sum = st(static_cast<ld>(sum) + w[j]);
            }
        mu = st(static_cast<ld>(sum) / n);
    }
    Vec gamma(static_cast<size_t>(p + q) + 1);
    for (int k = 0; k <= p + q; ++k) {
        float sum = 0;
        for (int i = 1; i <= n - k; ++i)
            sum = st(sum + (static_cast<ld>(w[i]) - mu) * (static_cast<ld>(w[i + k]) - mu));
        gamma[k] = st(static_cast<ld>(sum) / (n - k));
    }

    // Stage 2: phi from the extended Yule-Walker equations.
    Vec phi(static_cast<size_t>(p) + 1, 0.0f);
    phi[0] = -1;
    if (p >= 1) {
        Mat A(static_cast<size_t>(p) + 1, Vec(static_cast<size_t>(p) + 1));
        Vec b(static_cast<size_t>(p) + 1);
        for (int i = 1; i <= p; ++i) {
            for (int j = 1; j <= p; ++j)
                A[i][j] = gamma[static_cast<size_t>(std::abs(q + i - j))];
            b[i] = gamma[static_cast<size_t>(q + i)];
        }
        eliminate(A, b, p);
        for (int i = 1; i <= p; ++i)
            phi[i] = st(static_cast<ld>(b[i]) / A[i][i]);
    }
    // The autocovariances of the filtered series.
    Vec c(static_cast<size_t>(q) + 1, 0.0f);
    for (int j = 0; j <= q; ++j)
        for (int i = 0; i <= p; ++i)
            for (int k = 0; k <= p; ++k)
                c[j] = st(c[j] + gamma[static_cast<size_t>(std::abs(j + i - k))] * (static_cast<ld>(phi[i]) * phi[k]));

    // The moving-average start by Newton-Raphson; the linear iteration where it does
    // not meet the tolerance.
    Vec theta(static_cast<size_t>(q) + 1, 0.0f);
    bool converged = false;
    if (s.maStartMethod != 1) {
        Vec tau(static_cast<size_t>(q) + 1, 0.0f);
        tau[0] = st(std::sqrt(static_cast<double>(c[0])));
        for (int it = 1; it <= kMaxNewtonIterations && !converged; ++it) {
            Mat T(static_cast<size_t>(q) + 1, Vec(static_cast<size_t>(q) + 1));
            for (int i = 0; i <= q; ++i)
                for (int j = 0; j <= q; ++j)
                    T[i][j] = st(static_cast<ld>(i + j <= q ? tau[i + j] : 0.0f) + (i >= j ? tau[i - j] : 0.0f));
            Vec f(static_cast<size_t>(q) + 1);
            for (int j = 0; j <= q; ++j) {
                float sum = 0;
                for (int i = 0; i <= q - j; ++i)
                    sum = st(static_cast<ld>(tau[i]) * tau[i + j] + sum);
                f[j] = st(static_cast<ld>(sum) - c[j]);
            }
            const float delta = determinant(T);
            for (int i = 1; i <= q + 1; ++i) {
                Mat Ti = T;
                Ti[i - 1] = f;
                const float h = st(static_cast<ld>(determinant(Ti)) / delta);
                tau[i - 1] = st(static_cast<ld>(tau[i - 1]) - h);
            }
            converged = true;
            for (int j = 0; j <= q; ++j)
                if (!(std::fabs(static_cast<double>(f[j])) <= s.tolerance)) converged = false;
        }
        if (converged)
            for (int j = 1; j <= q; ++j)
                theta[j] = st((-1 * static_cast<ld>(tau[j])) / tau[0]);
    }
    if (!converged) {
        for (int it = 0; it < kLinearMaIterations; ++it) {
            float S = 0;
            for (int j = 1; j <= q; ++j)
                S = st(static_cast<ld>(S) + sq(theta[j]));
            const float sigma2 = st(static_cast<ld>(c[0]) / (1 + static_cast<ld>(S)));
            for (int j = q; j >= 1; --j) {
                theta[j] = st(-static_cast<ld>(c[j]) / sigma2);
                for (int k = 1; k <= q - j; ++k)
                    theta[j] = st(static_cast<ld>(theta[k]) * theta[j + k] + theta[j]);
            }
        }
    }

    // Stage 3: the Marquardt refinement of beta = (mu, phi, theta).
    Vec beta(static_cast<size_t>(P) + 1);
    beta[1] = mu;
    for (int i = 1; i <= p; ++i)
        beta[1 + i] = phi[i];
    for (int j = 1; j <= q; ++j)
        beta[1 + p + j] = theta[j];

    // The residuals a[1..n] at beta + add, and their sum of squares over K..n.
    auto residuals = [&](const Vec& add, Vec& a) {
        a.assign(static_cast<size_t>(n) + 1, 0.0f);
        float sum = 0;
        for (int t = K; t <= n; ++t) {
            for (int j = 1; j <= q; ++j)
                a[t] = st((static_cast<ld>(beta[1 + p + j]) + add[1 + p + j]) * (t - j >= 1 ? a[t - j] : 0.0f) + a[t]);
            for (int j = 1; j <= p; ++j)
                a[t] = st(a[t] - (static_cast<ld>(w[t - j]) - (static_cast<ld>(beta[1]) + add[1])) *
                                     (static_cast<ld>(beta[1 + j]) + add[1 + j]));
            a[t] = st((static_cast<ld>(a[t]) + w[t]) - (static_cast<ld>(beta[1]) + add[1]));
        }
        for (int t = K; t <= n; ++t)
            sum = st(static_cast<ld>(sum) + sq(a[t]));
        return sum;
    };

    LiteralFit out;
    float lambda = s.initialDamping, S0 = 0;
    bool recompute = true;
    Vec a, a0, delta(static_cast<size_t>(P) + 1), g(static_cast<size_t>(P) + 1), h(static_cast<size_t>(P) + 1);
    Mat D(static_cast<size_t>(P) + 1, Vec(static_cast<size_t>(n) + 1)), G(static_cast<size_t>(P) + 1, Vec(static_cast<size_t>(P) + 1));
    for (int pass = 1; pass <= kMaxRefinementPasses; ++pass) {
        out.passes = pass;
        if (recompute) {
            for (int k = 0; k <= P; ++k) {
                for (int i = 0; i <= P; ++i)
                    delta[i] = 0;
                if (k >= 1) delta[k] = kDerivativeStep;
                const float S = residuals(delta, a);
                if (k == 0) {
                    S0 = S;
                    a0 = a;
                } else {
                    for (int t = K; t <= n; ++t)
                        D[k][t] = st((static_cast<ld>(a0[t]) - a[t]) * 1000000);
                }
            }
            for (int i = 1; i <= P; ++i) {
                for (int j = 1; j <= P; ++j) {
                    G[i][j] = 0;
                    for (int t = K; t <= n; ++t)
                        G[i][j] = st(static_cast<ld>(D[i][t]) * D[j][t] + G[i][j]);
                }
                g[i] = 0;
                for (int t = K; t <= n; ++t)
                    g[i] = st(static_cast<ld>(D[i][t]) * a0[t] + g[i]);
            }
        }
        Mat Gs(static_cast<size_t>(P) + 1, Vec(static_cast<size_t>(P) + 1));
        Vec gs(static_cast<size_t>(P) + 1);
        for (int i = 1; i <= P; ++i) {
            gs[i] = st(static_cast<ld>(g[i]) / std::sqrt(static_cast<double>(G[i][i])));
            for (int j = 1; j <= P; ++j)
                Gs[i][j] = i == j ? st(1 + static_cast<ld>(lambda))
                                  : st(static_cast<ld>(G[i][j]) /
                                       std::sqrt(static_cast<double>(static_cast<ld>(G[i][i]) * G[j][j])));
        }
        eliminate(Gs, gs, P);
        for (int i = 1; i <= P; ++i)
            h[i] = st(static_cast<ld>(gs[i]) / Gs[i][i] / std::sqrt(static_cast<double>(G[i][i])));
        const float S1 = residuals(h, a);
        if (S1 > S0) {
            const ld grown = static_cast<ld>(lambda) * s.dampingFactor;
            if (std::isinf(static_cast<float>(grown))) break;
            lambda = st(grown);
            recompute = false;
            continue;
        }
        bool within = true;
        for (int i = 1; i <= P; ++i)
            if (!(std::fabs(static_cast<double>(h[i])) <= s.tolerance)) within = false;
        if (within) break;
        for (int i = 1; i <= P; ++i)
            beta[i] = st(static_cast<ld>(beta[i]) + h[i]);
        lambda = st(static_cast<ld>(lambda) / s.dampingFactor);
        recompute = true;
    }
    out.mean = beta[1];
    out.phi.assign(beta.begin() + 2, beta.begin() + 2 + p);
    out.theta.assign(beta.begin() + 2 + p, beta.end());
    return out;
}

} // namespace veltrana::bench

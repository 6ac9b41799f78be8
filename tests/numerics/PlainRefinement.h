/*
 * Fits a mean, p AR and q MA coefficients by damped least squares with float storage. A pass with
 * fresh parameters runs the residual recursion once as they stand and once per shifted parameter,
 * then builds derivative sequences and normal equations from the differences. Each pass scales and
 * damps a copy of those equations, solves for a step and sums the squared residuals there. A sum
 * that does not rise lets the step be added; a higher one keeps parameters and equations and
 * changes only the damping.
 */
#pragma once
// The Marquardt refinement written straight from its description, one rounded statement
// after the other: each residual sequence on its own, each sum of the normal equations
// on its own. The reference whose bits the refinement must keep however it overlaps
// its independent chains (tests and benchmarks). It stops like the program's: converged,
// after kMaxRefinementPasses passes, or when the damping would overflow; a trial whose
// residuals overflow is a rejected trial.
#include "common/NumericFault.h"
#include "numerics/ArimaFit.h"

#include <cmath>
#include <limits>
#include <vector>

namespace veltrana::test {

struct PlainRefinement {
    ArimaParameters params;
    // Counts trial steps, so rejected ones and the final one within tolerance are included.
    int passes = 0;
};

inline PlainRefinement plainRefinement(const ArimaSettings& s, const ArimaSeries& series,
                                       const ArimaParameters& start) {
    using ld = long double;
    const char* f = "plain refinement";
    auto st = [f](ld v) { return storeFloat(v, f); };
    // Indices start at 1: beta[1] is the mean, then come p AR and q MA coefficients. With p = 2
    // and q = 1, P is 4 and beta[4] is the MA one. K must not be below p, since w[t - j] reaches
    // back to w[K - p].
    const int p = s.p, q = s.q, n = series.n, K = s.firstResidual, P = p + q + 1;
    const std::vector<float>& w = series.w;
    std::vector<float> beta = parameterVector(start, p, q);

    // a[t] for t = 1 - q .. n at a[t + q]; positions before K stay 0.
    auto residuals = [&](const std::vector<float>& add, std::vector<float>& a) {
        a.assign(static_cast<size_t>(n + 1 + q), 0.0f);
        float sum = 0;
        for (int t = K; t <= n; ++t) {
            float at = 0;
            // The order MA, AR, own value is part of the result, because each term is rounded.
            // With mean 5, AR 0.5, K = 2, w[1] = 6 and w[2] = 7, the MA term is 0, the AR term
            // gives -0.5 and the residual is 1.5.
            for (int j = 1; j <= q; ++j)
                at = st((static_cast<ld>(beta[1 + p + j]) + add[1 + p + j]) * a[t - j + q] + at);
            for (int j = 1; j <= p; ++j)
                at = st(at - (static_cast<ld>(w[t - j]) - (static_cast<ld>(beta[1]) + add[1])) *
                                 (static_cast<ld>(beta[1 + j]) + add[1 + j]));
            at = st((static_cast<ld>(at) + w[t]) - (static_cast<ld>(beta[1]) + add[1]));
            a[t + q] = at;
            sum = st(static_cast<ld>(sum) + std::pow(static_cast<double>(at), 2));
        }
        return sum;
    };

    PlainRefinement out;
    float lambda = s.initialDamping, S0 = 0;
    bool recompute = true;
    std::vector<std::vector<float>> D(static_cast<size_t>(P) + 1), G(static_cast<size_t>(P) + 1);
    std::vector<float> a0, a, g(static_cast<size_t>(P) + 1), h(static_cast<size_t>(P) + 1);
    for (int pass = 1; pass <= kMaxRefinementPasses; ++pass) {
        out.passes = pass;
        if (recompute) {
            for (int k = 0; k <= P; ++k) {
                std::vector<float> delta(static_cast<size_t>(P) + 1, 0.0f);
                if (k >= 1) delta[k] = kDerivativeStep;
                const float S = residuals(delta, k == 0 ? a0 : a);
                if (k == 0) {
                    S0 = S;
                    continue;
                }
                D[k].assign(static_cast<size_t>(n + 1), 0.0f);
                // Base minus shifted, so the step solves G h = g with no sign change and is added
                // to beta.
                for (int t = K; t <= n; ++t)
                    D[k][t] = st((static_cast<ld>(a0[t + q]) - a[t + q]) * kDerivativeScale);
            }
            for (int i = 1; i <= P; ++i) {
                G[i].assign(static_cast<size_t>(P) + 1, 0.0f);
                for (int j = 1; j <= P; ++j) {
                    float sum = 0;
                    for (int t = K; t <= n; ++t)
                        sum = st(static_cast<ld>(D[i][t]) * D[j][t] + sum);
                    G[i][j] = sum;
                }
                float sum = 0;
                for (int t = K; t <= n; ++t)
                    sum = st(static_cast<ld>(D[i][t]) * a0[t + q] + sum);
                g[i] = sum;
            }
        }
        // Rebuilt on every pass: elimination overwrites them and lambda changes, while G and g
        // must survive a rejected trial.
        std::vector<std::vector<float>> Gs(static_cast<size_t>(P) + 1,
                                           std::vector<float>(static_cast<size_t>(P) + 1));
        std::vector<float> gs(static_cast<size_t>(P) + 1);
        for (int i = 1; i <= P; ++i) {
            gs[i] = st(divide(g[i], std::sqrt(static_cast<double>(G[i][i])), f));
            // Scaling leaves ones on the diagonal before damping: G of 4, 2, 2, 9 with lambda 0.01
            // gives 1.01 on it and 2 / 6 off it. The solved step is divided by the same roots to
            // undo this.
            for (int j = 1; j <= P; ++j)
                Gs[i][j] =
                    i == j
                        ? st(1 + static_cast<ld>(lambda))
                        : st(divide(G[i][j],
                                    std::sqrt(static_cast<double>(static_cast<ld>(G[i][i]) * G[j][j])), f));
        }
        eliminateInPlace(Gs, gs, P, f);
        for (int i = 1; i <= P; ++i)
            h[i] = st(divide(divide(gs[i], Gs[i][i], f), std::sqrt(static_cast<double>(G[i][i])), f));
        // Stays infinite when the trial overflows, so the comparison below rejects it like any
        // higher sum.
        float S1 = std::numeric_limits<float>::infinity();
        try {
            S1 = residuals(h, a);
        } catch (const NumericFault& e) {
            if (e.kind() != FaultKind::Overflow) throw;
        }
        if (S1 > S0) {
            const ld grown = static_cast<ld>(lambda) * s.dampingFactor;
            // Tested before storing, since storing an infinite damping would raise a fault instead
            // of ending the loop.
            if (std::isinf(static_cast<float>(grown))) break;
            lambda = st(grown);
            recompute = false;
            continue;
        }
        bool within = true;
        for (int i = 1; i <= P; ++i)
            if (!(std::fabs(static_cast<double>(h[i])) <= s.tolerance)) within = false;
        // Leaves before the update, so the last small step is not part of the returned parameters.
        if (within) break;
        for (int i = 1; i <= P; ++i)
            beta[i] = st(static_cast<ld>(beta[i]) + h[i]);
        lambda = st(divide(lambda, s.dampingFactor, f));
        recompute = true;
    }
    out.params = parametersOf(beta, p, q);
    return out;
}

} // namespace veltrana::test

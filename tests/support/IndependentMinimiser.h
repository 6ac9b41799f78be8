#pragma once
// An objective and a minimiser written apart from the code under test, for expected
// optima: the conditional sum of squares of an ARMA(p, q) with mean, and Nelder-Mead.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace veltrana::test {

// The conditional sum of squares of an ARMA(p, q) with mean, written out here apart
// from the code under test: beta = mu, phi_1..phi_p, theta_1..theta_q; K 1-based.
inline double plainSs(const std::vector<double>& w, int K, int p, int q, const std::vector<double>& beta) {
    const size_t n = w.size();
    std::vector<double> a(n + 1, 0.0);
    double ss = 0;
    for (size_t t = static_cast<size_t>(K); t <= n; ++t) {
        double x = w[t - 1] - beta[0];
        for (int i = 1; i <= p; ++i)
            x -= beta[static_cast<size_t>(i)] * (w[t - 1 - static_cast<size_t>(i)] - beta[0]);
        for (int j = 1; j <= q; ++j)
            if (t > static_cast<size_t>(j))
                x += beta[static_cast<size_t>(p + j)] * a[t - static_cast<size_t>(j)];
        a[t] = x;
        ss += x * x;
    }
    return ss;
}

// Nelder-Mead with restarts: an independent minimiser for the expected optimum.
inline std::vector<double> nelderMead(const std::function<double(const std::vector<double>&)>& f,
                                      std::vector<double> x, double size) {
    const size_t P = x.size();
    for (int restart = 0; restart < 8; ++restart) {
        std::vector<std::vector<double>> s(P + 1, x);
        for (size_t i = 0; i < P; ++i)
            s[i + 1][i] += size * (std::fabs(x[i]) > 1e-3 ? std::fabs(x[i]) : 0.1);
        std::vector<double> fs(P + 1);
        for (size_t i = 0; i <= P; ++i)
            fs[i] = f(s[i]);
        for (int it = 0; it < 20000; ++it) {
            std::vector<size_t> order(P + 1);
            for (size_t i = 0; i <= P; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fs[a] < fs[b]; });
            std::vector<std::vector<double>> s2;
            std::vector<double> f2;
            for (size_t i : order) {
                s2.push_back(s[i]);
                f2.push_back(fs[i]);
            }
            s = s2;
            fs = f2;
            if (fs[P] - fs[0] <= 1e-15 * std::fabs(fs[0])) break;
            std::vector<double> c(P, 0.0);
            for (size_t i = 0; i < P; ++i)
                for (size_t k = 0; k < P; ++k)
                    c[k] += s[i][k] / static_cast<double>(P);
            auto along = [&](double t) {
                std::vector<double> y(P);
                for (size_t k = 0; k < P; ++k)
                    y[k] = c[k] + t * (s[P][k] - c[k]);
                return y;
            };
            std::vector<double> r = along(-1);
            const double fr = f(r);
            if (fr < fs[0]) {
                std::vector<double> e = along(-2);
                const double fe = f(e);
                if (fe < fr) {
                    s[P] = e;
                    fs[P] = fe;
                } else {
                    s[P] = r;
                    fs[P] = fr;
                }
            } else if (fr < fs[P - 1]) {
                s[P] = r;
                fs[P] = fr;
            } else {
                std::vector<double> k = along(fr < fs[P] ? -0.5 : 0.5);
                const double fk = f(k);
                if (fk < std::min(fr, fs[P])) {
                    s[P] = k;
                    fs[P] = fk;
                } else {
                    for (size_t i = 1; i <= P; ++i) {
                        for (size_t j = 0; j < P; ++j)
                            s[i][j] = s[0][j] + 0.5 * (s[i][j] - s[0][j]);
                        fs[i] = f(s[i]);
                    }
                }
            }
        }
        x = s[std::min_element(fs.begin(), fs.end()) - fs.begin()];
        size *= 0.5;
    }
    return x;
}

} // namespace veltrana::test

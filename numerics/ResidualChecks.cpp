/*
 * Measures how far a fit's residuals are from white noise and turns the outcome into report
 * entries. The residuals are centred once, then one loop over the lags yields both the
 * autocorrelations and the running Ljung-Box sum, from which the chi-square tail gives the
 * p-value. The report step only reads the finished struct, so it also accepts one that an early
 * return left partly at its defaults.
 */
#include "numerics/ResidualChecks.h"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace veltrana {

double chiSquareUpperTail(double x, int df) {
    if (!(x > 0.0)) return 1.0;
    // Q(df/2, x/2), the regularised upper incomplete gamma function.
    return boost::math::gamma_q(0.5 * df, 0.5 * x);
}

ResidualChecks residualChecks(const std::vector<double>& residuals, int p, int q) {
    ResidualChecks c;
    const int m = static_cast<int>(residuals.size());
    c.count = m;
    c.lags = std::min(24, m / 5);
    // 50 residuals with p = 1 and q = 1 give 10 lags and df = 8. A short series can bring this to
    // zero or below, and pValue then stays empty.
    c.df = c.lags - p - q;
    if (m < 1) return c;
    c.acfBound = 1.96 / std::sqrt(static_cast<double>(m));
    double mean = 0.0;
    for (double e : residuals)
        mean += e;
    mean /= m;
    double c0 = 0.0;
    for (double e : residuals)
        c0 += (e - mean) * (e - mean);
    // Constant residuals would make each r below 0/0. The zeros keep acf at its full length of
    // lags entries, while q stays 0 and pValue empty.
    if (!(c0 > 0.0)) {
        c.acf.assign(static_cast<std::size_t>(c.lags), 0.0);
        return c;
    }
    for (int k = 1; k <= c.lags; ++k) {
        double ck = 0.0;
        for (int t = 0; t + k < m; ++t)
            ck += (residuals[static_cast<std::size_t>(t)] - mean) *
                  (residuals[static_cast<std::size_t>(t + k)] - mean);
        const double r = ck / c0;
        c.acf.push_back(r);
        c.q += r * r / (m - k);
    }
    c.q *= static_cast<double>(m) * (m + 2);
    if (c.df >= 1) c.pValue = chiSquareUpperTail(c.q, c.df);
    return c;
}

std::vector<std::pair<std::string, std::optional<double>>> residualCheckKeys(const ResidualChecks& checks) {
    std::vector<std::pair<std::string, std::optional<double>>> keys{{"ljung_box_lag", checks.lags},
                                                                    {"ljung_box_q", checks.q},
                                                                    {"ljung_box_df", checks.df},
                                                                    {"ljung_box_p", checks.pValue},
                                                                    {"acf_bound", checks.acfBound}};
    for (std::size_t k = 0; k < checks.acf.size(); ++k)
        keys.emplace_back("acf" + std::to_string(k + 1), checks.acf[k]);
    return keys;
}

} // namespace veltrana

#pragma once
// Checks of a fit's residuals: their autocorrelations and the Ljung-Box test. In double;
// nothing here feeds back into the fit.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrana {

// Autocorrelations and the Ljung-Box test of residuals e_1 ... e_m.
struct ResidualChecks {
    int count = 0;           // m
    int lags = 0;            // k = min(24, m / 5)
    std::vector<double> acf; // r_1 ... r_k, about the residuals' mean
    double acfBound = 0;     // 1.96 / sqrt(m)
    double q = 0;            // m (m + 2) sum r_j^2 / (m - j)
    int df = 0;              // k - p - q
    // Upper tail of chi-square with df degrees of freedom at q; none when df < 1 or the
    // residuals have no variance.
    std::optional<double> pValue;
    bool whiteNoise() const { return pValue && *pValue >= 0.05; }
};
ResidualChecks residualChecks(const std::vector<double>& residuals, int p, int q);

// P(X > x) for X chi-square with df degrees of freedom (df >= 1, x >= 0).
double chiSquareUpperTail(double x, int df);

// The report lines of the checks as key and value, in this order: ljung_box_lag,
// ljung_box_q, ljung_box_df, ljung_box_p (none when there is no p-value), acf_bound,
// then acf1 ... acfK. The report formats the numbers.
std::vector<std::pair<std::string, std::optional<double>>> residualCheckKeys(const ResidualChecks& checks);

} // namespace veltrana

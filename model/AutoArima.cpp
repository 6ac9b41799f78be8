#include "model/AutoArima.h"

#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "model/ModelHealth.h"
#include "model/PreciseFit.h"
#include "state/AnalysisState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace veltrana {
namespace {

ArmaStructure structureOf(const CandidateOrder& o, int period) {
    return ArmaStructure::seasonal(o.p, o.q, period, o.P, o.Q, o.withMean);
}

// Least squares by the normal equations, Gauss elimination with partial pivoting.
// False when the system is singular.
bool leastSquares(const std::vector<std::vector<double>>& x, const std::vector<double>& y,
                  std::vector<double>& b) {
    const size_t k = x.empty() ? 0 : x.front().size();
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    for (size_t r = 0; r < x.size(); ++r)
        for (size_t i = 0; i < k; ++i) {
            for (size_t j = 0; j < k; ++j)
                a[i][j] += x[r][i] * x[r][j];
            a[i][k] += x[r][i] * y[r];
        }
    for (size_t c = 0; c < k; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < k; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        if (!(std::abs(a[pivot][c]) > 1e-300)) return false;
        std::swap(a[c], a[pivot]);
        for (size_t r = 0; r < k; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (size_t j = c; j <= k; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    b.assign(k, 0.0);
    for (size_t i = 0; i < k; ++i)
        b[i] = a[i][k] / a[i][i];
    return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

// The lags of one side of the model: 1..order, then period..P*period.
std::vector<int> sideLags(int order, int seasonalOrder, int period) {
    std::vector<int> lags;
    for (int i = 1; i <= order; ++i)
        lags.push_back(i);
    for (int i = 1; i <= seasonalOrder; ++i)
        lags.push_back(i * period);
    return lags;
}

} // namespace

std::vector<double> hannanRissanenStart(std::span<const double> w, const CandidateOrder& o, int period) {
    const std::vector<int> arLags = sideLags(o.p, o.P, period);
    const std::vector<int> maLags = sideLags(o.q, o.Q, period);
    std::vector<double> start(arLags.size() + maLags.size(), 0.0);
    const int n = static_cast<int>(w.size());
    double mean = 0;
    for (double v : w)
        mean += v;
    mean /= std::max(n, 1);
    std::vector<double> x(w.begin(), w.end());
    for (double& v : x)
        v -= mean;

    // Residuals of a long autoregression (none needed without an MA part).
    std::vector<double> e(x.size(), 0.0);
    const int maxLag = std::max(arLags.empty() ? 0 : arLags.back(), maLags.empty() ? 0 : maLags.back());
    int longOrder = 0;
    if (!maLags.empty()) {
        longOrder = std::min(std::max(maxLag + 2, static_cast<int>(std::ceil(std::log(n) * 2))), n / 4);
        if (longOrder < 1) return start;
        std::vector<std::vector<double>> rows;
        std::vector<double> ys;
        for (int t = longOrder; t < n; ++t) {
            std::vector<double> row;
            for (int j = 1; j <= longOrder; ++j)
                row.push_back(x[t - j]);
            rows.push_back(std::move(row));
            ys.push_back(x[t]);
        }
        std::vector<double> a;
        if (!leastSquares(rows, ys, a)) return start;
        for (int t = longOrder; t < n; ++t) {
            double fit = 0;
            for (int j = 1; j <= longOrder; ++j)
                fit += a[j - 1] * x[t - j];
            e[t] = x[t] - fit;
        }
    }
    // x_t = sum phi x_(t-lag) + e_t - sum theta e_(t-lag): theta is minus the coefficient.
    const int first = longOrder + maxLag;
    const size_t k = start.size();
    if (k == 0 || n - first < static_cast<int>(3 * k)) return start;
    std::vector<std::vector<double>> rows;
    std::vector<double> ys;
    for (int t = first; t < n; ++t) {
        std::vector<double> row;
        for (int lag : arLags)
            row.push_back(x[t - lag]);
        for (int lag : maLags)
            row.push_back(-e[t - lag]);
        rows.push_back(std::move(row));
        ys.push_back(x[t]);
    }
    std::vector<double> b;
    if (leastSquares(rows, ys, b)) start = b;
    return start;
}

CandidateFit preciseCandidateFit(std::span<const double> w, const CandidateOrder& order, int period,
                                 int firstResidual) {
    CandidateFit best;
    const ArmaStructure structure = structureOf(order, period);
    PreciseFitSettings settings;
    settings.firstResidual = firstResidual;
    std::vector<std::vector<double>> starts{defaultPreciseStart(structure, w)};
    if (structure.parameterCount() > 1) {
        std::vector<double> hr = starts.front();
        const std::vector<double> coefficients = hannanRissanenStart(w, order, period);
        std::copy(coefficients.begin(), coefficients.end(), hr.begin() + structure.firstCoefficient());
        if (hr != starts.front()) starts.push_back(std::move(hr));
    }
    for (const std::vector<double>& start : starts) {
        try {
            const PreciseFitResult r = fitPrecise(structure, w, settings, start);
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
            // A start the fit cannot work from; the other may do.
        }
    }
    return best;
}

AutoSeries autoSearchSeries(int count) {
    AutoSeries out;
    const std::vector<std::string> name = readLines(files::kFileName);
    if (name.empty() || !fileExists(name.front())) return out;
    if (fileExists(files::kTrendBlocks)) {
        out.status = AutoSeriesStatus::TrendStepsFirst;
        return out;
    }
    const SeriesRead read = readSeries(name.front(), std::max(count, 0));
    out.found = static_cast<int>(read.values.size());
    if (out.found < count) {
        out.status = AutoSeriesStatus::TooFewValues;
        return out;
    }
    out.values.assign(read.values.begin(), read.values.end());
    out.status = AutoSeriesStatus::Ready;
    return out;
}

OrderSearchResult chooseArimaOrders(std::span<const double> series, const OrderSearchOptions& options,
                                    const std::atomic<bool>* cancel, const SearchProgress& progress) {
    return searchArimaOrders(series, options, preciseCandidateFit, cancel, progress);
}

} // namespace veltrana

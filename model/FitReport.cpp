/*
 * Rebuilds a fitted model from its settings and parameter list, then derives its level, health,
 * residuals, sum of squares and information criteria. The overload that takes arguments does all
 * the computing; the functions without arguments read the working files and hand their contents to
 * it. It fills the report in stages and returns with a status at the first stage that cannot go
 * on, so the model and its health are complete before the values are looked at. The two functions
 * that want just those parts rely on this and pass no values.
 */
#include "model/FitReport.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "model/PreciseFit.h"
#include "state/AnalysisState.h"

#include <cmath>
#include <limits>

namespace veltrana {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// With ss = 50, m = 100 and P = 2 the common term is 100 ln 0.5 = -69.31, so AIC is -63.31, AICc
// adds 24 / 96 = 0.25, and BIC is -55.50. The P + 1 counts the variance as one more estimated
// parameter.
FitCriteria fitCriteria(double ss, int m, int parameterCount) {
    const int P = parameterCount;
    FitCriteria c;
    c.sigma2 = m > P ? ss / (m - P) : kNaN;
    // Written as !(ss > 0) so that a NaN sum ends here too, along with a zero sum whose logarithm
    // would be infinite.
    if (m <= 0 || !(ss > 0)) {
        c.aic = c.aicc = c.bic = kNaN;
        return c;
    }
    const double fit = m * std::log(ss / m);
    c.aic = fit + 2.0 * (P + 1);
    c.aicc = m - P - 2 > 0 ? c.aic + 2.0 * (P + 1) * (P + 2) / (m - P - 2) : kNaN;
    c.bic = fit + (P + 1) * std::log(static_cast<double>(m));
    return c;
}

FitReport computeFitReport(const ArimaSettings& settings, std::span<const float> values,
                           std::span<const double> parameters, const std::optional<SeasonalPart>& seasonal) {
    FitReport r;
    FittedModel& model = r.model;
    model.p = settings.p;
    model.d = settings.d;
    model.q = settings.q;
    model.scaleDivisor = settings.scaleDivisor;
    model.analysisCount = settings.analysisCount;
    model.firstResidual = settings.firstResidual;
    const int p = settings.p, q = settings.q, d = settings.d;
    // The list holds the p AR values, then the constant, then the q MA values, so fewer than p + q
    // + 1 numbers cannot be split up.
    if (p < 0 || q < 0 || d < 0 || static_cast<long long>(parameters.size()) < p + q + 1) {
        r.status = FitReportStatus::NoModel;
        return r;
    }
    model.phi.assign(parameters.begin(), parameters.begin() + p);
    model.theta.assign(parameters.begin() + p + 1, parameters.begin() + p + 1 + q);
    // The stored constant is in scaled units, while the residuals below are taken from unscaled
    // values.
    model.c0 = parameters[static_cast<size_t>(p)] * static_cast<double>(settings.scaleDivisor);
    const bool seasonalFit = seasonal && seasonal->settings.active() && seasonal->fitted;
    std::vector<double> arAll = model.phi, maAll = model.theta;
    double level = 1;
    for (double f : model.phi)
        level -= f;
    if (seasonalFit) {
        model.period = seasonal->settings.period;
        model.seasonalD = seasonal->settings.D;
        model.Phi = seasonal->Phi;
        model.Theta = seasonal->Theta;
        arAll = multiplyLagPolynomials(model.Phi, model.period, model.phi);
        maAll = multiplyLagPolynomials(model.Theta, model.period, model.theta);
        double seasonalLevel = 1;
        for (double f : model.Phi)
            seasonalLevel -= f;
        // The AR side at B = 1 is the product of both factors: phi = 0.5 and Phi = 0.2 give 0.5 *
        // 0.8 = 0.4, so c0 = 2 means a level of 5.
        level *= seasonalLevel;
        // The seasonal fit starts its residuals where the whole AR side allows.
        model.firstResidual = static_cast<int>(arAll.size()) + 1;
    }
    model.mu = level == 0 ? kNaN : model.c0 / level;
    r.health = modelHealth(arAll, maAll);

    const int N = settings.analysisCount;
    if (N < 0 || static_cast<int>(values.size()) < N) {
        r.status = FitReportStatus::NoData;
        return r;
    }
    std::vector<double>& w = r.differenced;
    w.assign(values.begin(), values.begin() + N);
    // Differences in place, which works because ascending j reads w[j + lag] before it is
    // overwritten: 3, 5, 9 at lag 1 becomes 2, 4. A series no longer than the lag becomes empty
    // and is caught by the position check below.
    auto differenceAt = [&w](size_t lag) {
        if (w.size() <= lag) {
            w.clear();
            return;
        }
        for (size_t j = 0; j + lag < w.size(); ++j)
            w[j] = w[j + lag] - w[j];
        w.resize(w.size() - lag);
    };
    for (int k = 1; k <= model.seasonalD; ++k)
        differenceAt(static_cast<size_t>(model.period));
    for (int k = 1; k <= d; ++k)
        differenceAt(1);
    const int n = static_cast<int>(w.size());
    const int K = model.firstResidual;
    // conditionalSumOfSquares throws on a position inside the AR lags, so this turns that case
    // into a status first.
    if (n < K || K <= static_cast<int>(arAll.size()) || K < 1) {
        r.status = FitReportStatus::NoResidualPosition;
        return r;
    }
    r.ss = conditionalSumOfSquares(w, K, arAll, maAll, model.c0, &r.residuals);
    r.residualCount = n - K + 1;
    const int parameterCount = p + q + 1 + static_cast<int>(model.Phi.size() + model.Theta.size());
    r.criteria = fitCriteria(r.ss, r.residualCount, parameterCount);
    r.status = FitReportStatus::Done;
    return r;
}

namespace {

std::vector<double> readParameters() {
    std::vector<double> out;
    TokenReader in(files::kArimaParams);
    while (auto v = in.read<double>())
        out.push_back(*v);
    return out;
}

} // namespace

std::optional<FittedModel> readFittedModel() {
    const ArimaRecordRead record = readArimaRecord(files::kArimaRecords);
    if (record.status != ArimaRecordStatus::Read || !fileExists(files::kArimaParams)) return std::nullopt;
    FitReport r = computeFitReport(record.settings, {}, readParameters(), readSeasonalPart());
    if (r.status == FitReportStatus::NoModel) return std::nullopt;
    return r.model;
}

std::optional<ModelHealth> fittedModelHealth() {
    const ArimaRecordRead record = readArimaRecord(files::kArimaRecords);
    if (record.status != ArimaRecordStatus::Read || !fileExists(files::kArimaParams)) return std::nullopt;
    const FitReport r = computeFitReport(record.settings, {}, readParameters(), readSeasonalPart());
    if (r.status == FitReportStatus::NoModel) return std::nullopt;
    return r.health;
}

FitReport computeFitReport() {
    const ArimaRecordRead record = readArimaRecord(files::kArimaRecords);
    if (record.status != ArimaRecordStatus::Read || !fileExists(files::kArimaParams)) return FitReport{};
    std::vector<float> values;
    TokenReader data(files::kData0);
    // A data file that ends early leaves fewer values than analysisCount, which the computation
    // reports as NoData.
    while (static_cast<int>(values.size()) < record.settings.analysisCount) {
        const std::optional<float> v = data.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    FitReport r = computeFitReport(record.settings, values, readParameters(), readSeasonalPart());
    r.info = readFitInfo(readWholeFile(files::kArimaParams));
    return r;
}

} // namespace veltrana

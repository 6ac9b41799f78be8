#include "model/FitReport.h"

#include "state/AnalysisState.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "model/PreciseFit.h"

#include <cmath>
#include <limits>

namespace veltrana {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

FitCriteria fitCriteria(double ss, int m, int parameterCount) {
    const int P = parameterCount;
    FitCriteria c;
    c.sigma2 = m > P ? ss / (m - P) : kNaN;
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
                           std::span<const double> parameters) {
    FitReport r;
    FittedModel& model = r.model;
    model.p = settings.p;
    model.d = settings.d;
    model.q = settings.q;
    model.scaleDivisor = settings.scaleDivisor;
    model.analysisCount = settings.analysisCount;
    model.firstResidual = settings.firstResidual;
    const int p = settings.p, q = settings.q, d = settings.d;
    if (p < 0 || q < 0 || d < 0 || static_cast<long long>(parameters.size()) < p + q + 1) {
        r.status = FitReportStatus::NoModel;
        return r;
    }
    model.phi.assign(parameters.begin(), parameters.begin() + p);
    model.theta.assign(parameters.begin() + p + 1, parameters.begin() + p + 1 + q);
    model.c0 = parameters[static_cast<size_t>(p)] * static_cast<double>(settings.scaleDivisor);
    double sumPhi = 0;
    for (double f : model.phi)
        sumPhi += f;
    model.mu = sumPhi == 1 ? kNaN : model.c0 / (1 - sumPhi);
    r.health = modelHealth(model.phi, model.theta);

    const int N = settings.analysisCount;
    if (N < 0 || static_cast<int>(values.size()) < N) {
        r.status = FitReportStatus::NoData;
        return r;
    }
    std::vector<double>& w = r.differenced;
    w.assign(values.begin(), values.begin() + N);
    for (int k = 1; k <= d && !w.empty(); ++k) {
        for (size_t j = 0; j + 1 < w.size(); ++j)
            w[j] = w[j + 1] - w[j];
        w.pop_back();
    }
    const int n = N - d;
    const int K = settings.firstResidual;
    if (n < K || K <= p || K < 1) {
        r.status = FitReportStatus::NoResidualPosition;
        return r;
    }
    r.ss = conditionalSumOfSquares(w, K, model.phi, model.theta, model.c0, &r.residuals);
    r.residualCount = n - K + 1;
    r.criteria = fitCriteria(r.ss, r.residualCount, p + q + 1);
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
    FitReport r = computeFitReport(record.settings, {}, readParameters());
    if (r.status == FitReportStatus::NoModel) return std::nullopt;
    return r.model;
}

std::optional<ModelHealth> fittedModelHealth() {
    const std::optional<FittedModel> m = readFittedModel();
    if (!m) return std::nullopt;
    return modelHealth(m->phi, m->theta);
}

FitReport computeFitReport() {
    const ArimaRecordRead record = readArimaRecord(files::kArimaRecords);
    if (record.status != ArimaRecordStatus::Read || !fileExists(files::kArimaParams)) return FitReport{};
    std::vector<float> values;
    TokenReader data(files::kData0);
    while (static_cast<int>(values.size()) < record.settings.analysisCount) {
        const std::optional<float> v = data.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    FitReport r = computeFitReport(record.settings, values, readParameters());
    r.info = readFitInfo(readWholeFile(files::kArimaParams));
    return r;
}

} // namespace veltrana

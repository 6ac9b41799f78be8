#include "session/FitReport.h"
#include "numerics/CoefficientErrors.h"
#include "numerics/OrderSearch.h"
#include "workfiles/SeasonalPart.h"
#include "numerics/UnitRoot.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "numerics/PreciseFit.h"
#include "workfiles/AnalysisFiles.h"
#include "workfiles/AnalysisState.h"

#include <algorithm>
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
    r.arFitted = p;
    r.maFitted = q;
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
    for (int k = 1; k <= d; ++k)
        w = difference(w);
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

std::optional<FittedModel> fittedModelOf(const LoadedAnalysis& analysis) {
    const ArimaRecordRead record = recordOf(analysis);
    if (record.status != ArimaRecordStatus::Read || !analysis.parametersText) return std::nullopt;
    FitReport r = computeFitReport(record.settings, {}, parameterValues(analysis));
    if (r.status == FitReportStatus::NoModel) return std::nullopt;
    return r.model;
}

std::optional<FittedModel> readFittedModel() {
    return fittedModelOf(loadAnalysis());
}

std::optional<ModelHealth> modelHealthOf(const LoadedAnalysis& analysis, const FitReport& report) {
    // The whole report knows a seasonal part; without the data it cannot be made, and
    // the factors of "par.tmp" are what there is.
    if (report.status == FitReportStatus::Done) return report.health;
    const std::optional<FittedModel> m = fittedModelOf(analysis);
    if (!m) return std::nullopt;
    return modelHealth(m->phi, m->theta);
}

std::optional<ModelHealth> fittedModelHealth() {
    const LoadedAnalysis analysis = loadAnalysis();
    return modelHealthOf(analysis, fitReportOf(analysis));
}

namespace {

double sumOf(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

// The coefficients and their standard errors of a finished report, the residuals of
// beta = [mu] + phi + Phi + theta + Theta recomputed as the report forms them.
void addCoefficients(FitReport& r, const std::vector<double>& phi, const std::vector<double>& theta,
                     const SeasonalPart* seasonal) {
    if (r.status != FitReportStatus::Done) return;
    std::vector<double> Phi, Theta;
    if (seasonal) {
        Phi = seasonal->Phi;
        Theta = seasonal->Theta;
    }
    const double arSum = (1 - sumOf(phi)) * (1 - sumOf(Phi));
    if (r.withConstant && !(std::fabs(arSum) > 0)) return;
    const double mu = r.withConstant ? r.model.c0 / arSum : 0.0;
    std::vector<double> beta;
    if (r.withConstant) beta.push_back(mu);
    for (const std::vector<double>* part : {&phi, static_cast<const std::vector<double>*>(&Phi), &theta, static_cast<const std::vector<double>*>(&Theta)})
        beta.insert(beta.end(), part->begin(), part->end());
    const size_t p = phi.size(), P = Phi.size(), q = theta.size();
    const int K = r.model.firstResidual;
    const std::vector<double>& w = r.differenced;
    const bool withConstant = r.withConstant;
    auto residuals = [&](std::span<const double> b) {
        size_t at = withConstant ? 1 : 0;
        const double m = withConstant ? b[0] : 0.0;
        auto take = [&](size_t count) {
            std::vector<double> v(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + count));
            at += count;
            return v;
        };
        const std::vector<double> f = take(p), F = take(P), t = take(q), T = take(b.size() - at);
        std::vector<double> ar = f, ma = t;
        double c0 = m * (1 - sumOf(f));
        if (seasonal) {
            SeasonalPart factors = *seasonal;
            factors.settings.D = 0;
            factors.Phi = F;
            factors.Theta = T;
            const ExpandedSeasonal e = expandSeasonalModel(f, t, factors);
            ar = e.ar;
            ma = e.ma;
            c0 = m * (1 - sumOf(f)) * (1 - sumOf(F));
        }
        std::vector<double> a;
        conditionalSumOfSquares(w, K, ar, ma, c0, &a);
        return a;
    };
    const std::vector<double> se = coefficientStandardErrors(residuals, beta, r.criteria.sigma2);
    size_t k = 0;
    auto add = [&](const std::string& key, double value, double sign) {
        r.coefficients.push_back({key, sign * value, se[k++]});
    };
    if (withConstant) add("mu", mu, 1);
    for (size_t i = 0; i < p; ++i)
        add((seasonal ? "ar" : "phi") + std::to_string(i + 1), phi[i], 1);
    for (size_t i = 0; i < P; ++i)
        add("sar" + std::to_string(i + 1), Phi[i], 1);
    for (size_t i = 0; i < q; ++i)
        add((seasonal ? "ma" : "theta") + std::to_string(i + 1), theta[i], seasonal ? -1 : 1);
    for (size_t i = 0; i < Theta.size(); ++i)
        add("sma" + std::to_string(i + 1), Theta[i], -1);
}

} // namespace

namespace {

FitReport expandedReportOf(const ArimaSettings& record, std::span<const float> values,
                           std::span<const double> parameters, const std::optional<SeasonalPart>& seasonal) {
    if (!seasonal || !seasonal->settings.active() || !seasonal->fitted) {
        FitReport r = computeFitReport(record, values, parameters);
        r.arFitted = record.p;
        r.maFitted = record.q;
        return r;
    }
    // A seasonal model is reported as the ARMA model of the seasonally differenced series
    // with the whole polynomials, its residuals from where the seasonal fit formed them.
    const SeasonalSettings& s = seasonal->settings;
    ArimaSettings settings = record;
    std::vector<float> w(values.begin(), values.end());
    for (int k = 0; k<s.D&& static_cast<int>(w.size())> s.period; ++k) {
        std::vector<float> next;
        for (size_t t = static_cast<size_t>(s.period); t < w.size(); ++t)
            next.push_back(w[t] - w[t - static_cast<size_t>(s.period)]);
        w = std::move(next);
    }
    settings.analysisCount = std::max(0, settings.analysisCount - s.D * s.period);
    const std::span<const double> par = parameters;
    if (static_cast<int>(par.size()) < settings.p + settings.q + 1) return FitReport{};
    SeasonalPart factors = *seasonal;
    factors.settings.D = 0;
    const ExpandedSeasonal e = expandSeasonalModel(
        std::vector<double>(par.begin(), par.begin() + settings.p),
        std::vector<double>(par.begin() + settings.p + 1, par.begin() + settings.p + 1 + settings.q),
        factors);
    std::vector<double> expanded = e.ar;
    expanded.push_back(par[static_cast<size_t>(settings.p)]);
    expanded.insert(expanded.end(), e.ma.begin(), e.ma.end());
    const int parameterCount =
        settings.p + settings.q + s.P + s.Q + (seasonalModelHasMean(true, settings.d, s.D) ? 1 : 0);
    settings.p = static_cast<int>(e.ar.size());
    settings.q = static_cast<int>(e.ma.size());
    settings.firstResidual = settings.p + 1;
    const int arFitted = record.p + s.P, maFitted = record.q + s.Q;
    FitReport r = computeFitReport(settings, w, expanded);
    if (r.status == FitReportStatus::Done) r.criteria = fitCriteria(r.ss, r.residualCount, parameterCount);
    r.arFitted = arFitted;
    r.maFitted = maFitted;
    return r;
}

} // namespace

FitReport fitReportOf(const ArimaSettings& record, std::span<const float> values,
                      std::span<const double> parameters, const std::optional<SeasonalPart>& seasonal,
                      ConstantChoice constant) {
    FitReport r = expandedReportOf(record, values, parameters, seasonal);
    // The model's constant, its own factors and each coefficient's standard error.
    const bool seasonalModel = seasonal && seasonal->settings.active() && seasonal->fitted;
    const int d = record.d, D = seasonalModel ? seasonal->settings.D : 0;
    r.withConstant = refinesConstant(constant, seasonalModel, d, D);
    if (r.status == FitReportStatus::Done) {
        const int orders = record.p + record.q + (seasonalModel ? seasonal->settings.P + seasonal->settings.Q : 0);
        r.criteria = fitCriteria(r.ss, r.residualCount, orders + (r.withConstant ? 1 : 0));
    }
    if (!seasonalModel) {
        addCoefficients(r, r.model.phi, r.model.theta, nullptr);
        return r;
    }
    if (static_cast<int>(parameters.size()) < record.p + record.q + 1) return r;
    r.seasonal = *seasonal;
    r.factorPhi.assign(parameters.begin(), parameters.begin() + record.p);
    r.factorTheta.assign(parameters.begin() + record.p + 1, parameters.begin() + record.p + 1 + record.q);
    addCoefficients(r, r.factorPhi, r.factorTheta, &*r.seasonal);
    return r;
}

FitReport fitReportOf(const LoadedAnalysis& analysis) {
    const ArimaRecordRead record = recordOf(analysis);
    if (record.status != ArimaRecordStatus::Read || !analysis.parametersText) return FitReport{};
    const int count = std::max(record.settings.analysisCount, 0);
    const std::span<const float> values = std::span<const float>(analysis.data0)
                                              .first(std::min<size_t>(analysis.data0.size(), static_cast<size_t>(count)));
    const std::optional<SeasonalPart>& seasonal = analysis.seasonal;
    const bool seasonalModel = seasonal && seasonal->settings.active() && seasonal->fitted;
    const std::vector<double> parameters = parameterValues(analysis);
    if (seasonalModel && static_cast<int>(parameters.size()) < record.settings.p + record.settings.q + 1)
        return FitReport{};
    // Whether the model has a constant only the fit note says, when the fit was told.
    const std::optional<FitInfo> info = fitNoteOf(analysis);
    const ConstantChoice constant = info && info->constant ? (*info->constant ? ConstantChoice::Yes : ConstantChoice::No)
                                                           : ConstantChoice::Auto;
    FitReport r = fitReportOf(record.settings, values, parameters, seasonal, constant);
    r.info = info;
    if (analysis.transform && analysis.transform->active()) r.transform = analysis.transform;
    return r;
}

FitReport computeFitReport() {
    return fitReportOf(loadAnalysis());
}

} // namespace veltrana

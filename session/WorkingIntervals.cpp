#include "session/WorkingIntervals.h"

#include "session/FitReport.h"

#include <cmath>

namespace veltrana {

ForecastIntervals intervalsFromWorkingFiles(const ForecastOutcome& outcome) {
    if (outcome.status != ForecastStatus::Done || !outcome.model)
        return forecastIntervals(outcome, std::nullopt);
    return intervalsFromReport(outcome, computeFitReport());
}

ForecastIntervals intervalsFromReport(const ForecastOutcome& outcome, const FitReport& report) {
    if (outcome.status != ForecastStatus::Done || !outcome.model)
        return forecastIntervals(outcome, std::nullopt);
    std::optional<double> sigma2;
    if (report.status == FitReportStatus::Done && std::isfinite(report.criteria.sigma2))
        sigma2 = report.criteria.sigma2;
    return forecastIntervals(outcome, sigma2);
}

std::optional<ResidualChecks> residualChecksFromWorkingFiles(const AnalysisState& state) {
    if (state.resultsReady != 1) return std::nullopt;
    return residualChecksFromReport(computeFitReport(), state);
}

std::optional<ResidualChecks> residualChecksFromReport(const FitReport& report, const AnalysisState& state) {
    if (state.resultsReady != 1) return std::nullopt;
    if (report.status != FitReportStatus::Done || report.residuals.empty()) return std::nullopt;
    return residualChecks(report.residuals, report.arFitted, report.maFitted);
}

} // namespace veltrana

#include "forecast/Intervals.h"

#include "model/FitReport.h"

#include <cmath>

namespace veltrana {

ForecastIntervals intervalsFromWorkingFiles(const ForecastOutcome& outcome) {
    if (outcome.status != ForecastStatus::Done || !outcome.model)
        return forecastIntervals(outcome, std::nullopt);
    const FitReport report = computeFitReport();
    std::optional<double> sigma2;
    if (report.status == FitReportStatus::Done && std::isfinite(report.criteria.sigma2))
        sigma2 = report.criteria.sigma2;
    return forecastIntervals(outcome, sigma2);
}

} // namespace veltrana

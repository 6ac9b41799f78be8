/*
 * Runs a forecast from the working files and carries it back to the scale of the series.
 * forecastInputsOf gathers values, model and trends, forecastFromInputs computes the point
 * forecast, and forecastAnalysis adds bounds and, on the ARIMA path, residual checks and health. A
 * closing method takes its own branch: it is fitted first and its means become one of the inputs.
 * Both branches return early on failure and undo a transform last, since the bounds are formed on
 * the transformed scale.
 */
#include "session/Forecast.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/SeasonalPart.h"
#include "session/ClosingFit.h"
#include "session/ForecastExport.h"
#include "session/FitReport.h"
#include "session/SeriesTransform.h"
#include "session/WorkingIntervals.h"
#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

// A negative length counts as 0, and a file shorter than seriesLength gives just the values it
// holds.
ForecastInputs forecastInputsOf(const LoadedAnalysis& analysis, int seriesLength) {
    ForecastInputs in;
    in.seriesLength = seriesLength;
    in.values.assign(analysis.data0.begin(),
                     analysis.data0.begin() + std::min<std::ptrdiff_t>(std::max(seriesLength, 0),
                                                                       std::ssize(analysis.data0)));
    if (analysis.recordText && analysis.parametersText) {
        ForecastArimaInput& m = in.arima.emplace();
        ArimaSettings start;
        // Zeroed so that an order the record does not hold counts as 0 and not as a default of
        // ArimaSettings.
        start.d = start.p = start.q = 0;
        start.scaleDivisor = m.scaleDivisor;
        const ArimaSettings s = recordOf(analysis, start).settings;
        m.d = s.d;
        m.p = s.p;
        m.q = s.q;
        m.scaleDivisor = s.scaleDivisor;
        TokenReader par(TokenReader::FromText{}, *analysis.parametersText);
        readForecastParameters(par, m);
        // Active seasonal settings alone are not enough: until that part has been fitted, the
        // forecast goes on without it.
        if (analysis.seasonal && analysis.seasonal->settings.active() && analysis.seasonal->fitted)
            m.seasonal = analysis.seasonal;
        const std::optional<FitInfo> note = fitNoteOf(analysis);
        m.exact = note && note->exact;
    }
    in.trends = analysis.trends;
    return in;
}

ForecastIntervals closingIntervals(const ForecastOutcome& outcome, const PointForecast& own) {
    ForecastIntervals out;
    // The first two bands must be the 80 and 95 percent ones, the order withDefaultLevels sets up,
    // because they are copied by position below. With fewer than two, no bounds are given.
    if (own.bands.size() < 2) {
        out.status = IntervalStatus::NoResidualSpan;
        return out;
    }
    out.status = IntervalStatus::Available;
    ForecastBounds& b = out.bounds.emplace();
    for (const ForecastBand& band : own.bands) {
        ForecastBand& shifted = b.bands.emplace_back(ForecastBand{band.level, {}, {}});
        for (std::size_t l = 0; l < outcome.listValues.size() && l < own.mean.size(); ++l) {
            // Keeps each bound's distance from the method's own mean: with a mean of 100, a lower
            // bound of 90 and a list value of 120, the shifted bound is 110. A band needs a lower
            // and an upper entry for each step walked.
            const double v = outcome.listValues[l], m = own.mean[l];
            shifted.lower.push_back(v + band.lower[l] - m);
            shifted.upper.push_back(v + band.upper[l] - m);
        }
    }
    b.lower80 = b.bands[0].lower;
    b.upper80 = b.bands[0].upper;
    b.lower95 = b.bands[1].lower;
    b.upper95 = b.bands[1].upper;
    return out;
}

namespace {

// A forecast of the transformed series taken back to the series' scale.
void untransformView(ForecastView& view, bool biasAdjust) {
    if (!view.analysis.transform || !view.analysis.transform->active()) return;
    const double lambda = lambdaOf(*view.analysis.transform);
    // The centre and the standard errors are copied while still on the transformed scale; the
    // calls below overwrite the outcome and the bounds, yet the interval and bias steps need the
    // earlier figures.
    const std::vector<double> centre = view.outcome.listValues;
    std::vector<double> standardError;
    if (view.closing)
        standardError = methodStandardErrors(view.closing->forecast);
    else if (view.intervals.bounds)
        standardError = view.intervals.bounds->standardError;
    untransformForecast(view.outcome, lambda);
    untransformIntervals(view.intervals, centre, lambda);
    if (view.closing) untransformMethodForecast(view.closing->forecast, lambda);
    // Has to follow untransformForecast, whose plain back-transformed values it replaces.
    if (biasAdjust) setForecastValues(view.outcome, biasAdjustedMeans(centre, standardError, lambda));
    view.lambda = lambda;
}

// An empty result means the forecast may go on. The origin is examined only when the request does
// not start from the end.
std::optional<ForecastOutcome> refusedForecast(const AnalysisState& state, const ForecastRequest& request) {
    ForecastOutcome outcome;
    if (state.resultsReady != 1) {
        outcome.status = ForecastStatus::NotComplete;
        return outcome;
    }
    if (!request.fromEnd && (!request.origin || *request.origin < 0)) {
        outcome.status = ForecastStatus::NoStartPoint;
        return outcome;
    }
    return std::nullopt;
}

} // namespace

ForecastOutcome computeForecast(const AnalysisState& state, const ForecastRequest& request) {
    if (auto refused = refusedForecast(state, request)) return *refused;
    return forecastFromInputs(forecastInputsOf(loadAnalysis(), std::max(state.seriesLength, 0)), request);
}

ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request,
                              const std::vector<double>& levels) {
    // Checked before loadAnalysis so that a refused request reads no files; the overload below
    // checks again because it can be called directly.
    if (auto refused = refusedForecast(state, request)) {
        ForecastView view;
        view.outcome = *refused;
        return view;
    }
    return forecastAnalysis(state, request, loadAnalysis(), levels);
}

ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request, LoadedAnalysis analysis,
                              const std::vector<double>& levels) {
    ForecastView view;
    if (auto refused = refusedForecast(state, request)) {
        view.outcome = *refused;
        return view;
    }
    view.analysis = std::move(analysis);
    const int n = std::max(state.seriesLength, 0);
    ForecastInputs inputs = forecastInputsOf(view.analysis, n);
    if (view.analysis.closing) {
        // The closing method fits the values up to the start point and forecasts from there.
        const int origin = std::clamp(request.fromEnd ? n : request.origin.value_or(0), 0,
                                      static_cast<int>(inputs.values.size()));
        // The origin was clamped to the values actually read: a start point of 120 with 100 values
        // fits all 100.
        const std::vector<double> y(inputs.values.begin(), inputs.values.begin() + origin);
        view.closing = fitClosingStep(y, *view.analysis.closing, std::clamp(request.steps, 1, kMaxForecastSteps),
                                      withDefaultLevels(levels));
        if (!view.closing->ok) {
            view.outcome.status = ForecastStatus::MethodFailed;
            view.outcome.methodFailure = view.closing->message;
            return view;
        }
        inputs.closing = view.closing->forecast.mean;
        view.outcome = forecastFromInputs(inputs, request);
        if (view.outcome.status != ForecastStatus::Done) return view;
        view.intervals = closingIntervals(view.outcome, view.closing->forecast);
        untransformView(view, request.biasAdjust);
        return view;
    }
    view.outcome = forecastFromInputs(inputs, request);
    if (view.outcome.status != ForecastStatus::Done) return view;
    // One report serves the bounds, the residual checks and the health. The last two are not
    // converted by untransformView, so they describe the model as fitted.
    const FitReport report = fitReportOf(view.analysis);
    view.intervals = intervalsFromReport(view.outcome, report);
    view.residualChecks = residualChecksFromReport(report, state);
    view.health = modelHealthOf(view.analysis, report);
    untransformView(view, request.biasAdjust);
    return view;
}

std::vector<std::string> forecastListTexts(const ForecastOutcome& outcome, char decimalSeparator) {
    std::vector<std::string> items;
    items.reserve(outcome.listValues.size());
    for (double v : outcome.listValues)
        items.push_back(formatListNumber(v, decimalSeparator));
    return items;
}

} // namespace veltrana

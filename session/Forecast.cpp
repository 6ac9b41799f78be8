#include "session/Forecast.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/SeasonalPart.h"
#include "session/FitReport.h"
#include "session/WorkingIntervals.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

ForecastInputs forecastInputsOf(const LoadedAnalysis& analysis, int seriesLength) {
    ForecastInputs in;
    in.seriesLength = seriesLength;
    in.values.assign(analysis.data0.begin(),
                     analysis.data0.begin() + std::min<std::ptrdiff_t>(std::max(seriesLength, 0),
                                                                       std::ssize(analysis.data0)));
    if (analysis.recordText && analysis.parametersText) {
        ForecastArimaInput& m = in.arima.emplace();
        ArimaSettings start;
        start.d = start.p = start.q = 0;
        start.scaleDivisor = m.scaleDivisor;
        const ArimaSettings s = recordOf(analysis, start).settings;
        m.d = s.d;
        m.p = s.p;
        m.q = s.q;
        m.scaleDivisor = s.scaleDivisor;
        TokenReader par(TokenReader::FromText{}, *analysis.parametersText);
        for (int k = 1; k <= m.p; ++k)
            if (auto v = par.readFloat()) m.phi.push_back(*v);
        par.readInto(m.c0);
        for (int v = 1; v <= m.q; ++v)
            if (auto t = par.readFloat()) m.theta.push_back(*t);
        if (analysis.seasonal && analysis.seasonal->settings.active() && analysis.seasonal->fitted)
            m.seasonal = analysis.seasonal;
        const std::optional<FitInfo> note = fitNoteOf(analysis);
        m.exact = note && note->exact;
    }
    in.trends = analysis.trends;
    return in;
}

namespace {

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

ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request) {
    if (auto refused = refusedForecast(state, request)) {
        ForecastView view;
        view.outcome = *refused;
        return view;
    }
    return forecastAnalysis(state, request, loadAnalysis());
}

ForecastView forecastAnalysis(const AnalysisState& state, const ForecastRequest& request, LoadedAnalysis analysis) {
    ForecastView view;
    if (auto refused = refusedForecast(state, request)) {
        view.outcome = *refused;
        return view;
    }
    view.analysis = std::move(analysis);
    view.outcome = forecastFromInputs(forecastInputsOf(view.analysis, std::max(state.seriesLength, 0)), request);
    if (view.outcome.status != ForecastStatus::Done) return view;
    const FitReport report = fitReportOf(view.analysis);
    view.intervals = intervalsFromReport(view.outcome, report);
    view.residualChecks = residualChecksFromReport(report, state);
    view.health = modelHealthOf(view.analysis, report);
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

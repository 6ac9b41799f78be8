#include "session/Forecast.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

ForecastInputs readForecastInputs(int seriesLength) {
    ForecastInputs in;
    in.seriesLength = seriesLength;
    {
        TokenReader data(files::kData0);
        for (int t = 1; t <= seriesLength; ++t) {
            std::optional<float> v = data.readFloat();
            if (!v) break;
            in.values.push_back(*v);
        }
    }
    if (fileExists(files::kArimaRecords) && fileExists(files::kArimaParams)) {
        ForecastArimaInput& m = in.arima.emplace();
        ArimaSettings start;
        start.d = start.p = start.q = 0;
        start.scaleDivisor = m.scaleDivisor;
        const ArimaSettings s = readArimaRecord(files::kArimaRecords, start).settings;
        m.d = s.d;
        m.p = s.p;
        m.q = s.q;
        m.scaleDivisor = s.scaleDivisor;
        TokenReader par(files::kArimaParams);
        for (int k = 1; k <= m.p; ++k)
            if (auto v = par.readFloat()) m.phi.push_back(*v);
        par.readInto(m.c0);
        for (int v = 1; v <= m.q; ++v)
            if (auto t = par.readFloat()) m.theta.push_back(*t);
        if (std::optional<SeasonalPart> seasonal = readSeasonalPart();
            seasonal && seasonal->settings.active() && seasonal->fitted)
            m.seasonal = std::move(seasonal);
    }
    if (fileExists(files::kTrendBlocks) && fileExists(files::kTrendParams)) {
        ForecastTrendInput& t = in.trends.emplace();
        t.blocks = readTrendBlocks(files::kTrendBlocks);
        TokenReader pairs(files::kTrendParams);
        while (std::optional<float> v = pairs.readFloat())
            t.pairs.push_back(*v);
        TokenReader steps(files::kAnalysis);
        while (std::optional<int> code = steps.readInt())
            t.planCodes.push_back(*code);
    }
    return in;
}

ForecastOutcome computeForecast(const AnalysisState& state, const ForecastRequest& request) {
    if (state.resultsReady != 1) {
        ForecastOutcome outcome;
        outcome.status = ForecastStatus::NotComplete;
        return outcome;
    }
    if (!request.fromEnd && (!request.origin || *request.origin < 0)) {
        ForecastOutcome outcome;
        outcome.status = ForecastStatus::NoStartPoint;
        return outcome;
    }
    return forecastFromInputs(readForecastInputs(std::max(state.seriesLength, 0)), request);
}

std::vector<std::string> forecastListTexts(const ForecastOutcome& outcome, char decimalSeparator) {
    std::vector<std::string> items;
    items.reserve(outcome.listValues.size());
    for (double v : outcome.listValues)
        items.push_back(formatListNumber(v, decimalSeparator));
    return items;
}

} // namespace veltrana

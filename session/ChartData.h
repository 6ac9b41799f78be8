#pragma once
// What the chart window and `veltrana-cli --chart` draw, collected without any drawing
// library: the series with its exclusion marks, the fitted trends of the trend steps, the
// forecast as the forecast list shows it (with its bands when there are any) and the
// residual autocorrelations. Every value is in the unit of the data file.
#include "session/Forecast.h"
#include "session/MethodForecast.h"
#include "numerics/Intervals.h"
#include "i18n/Language.h"
#include "workfiles/AnalysisFiles.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/TableReader.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The size `--chart` writes and the window's picture size starts at.
constexpr int kChartPictureWidth = 1200;
constexpr int kChartPictureHeight = 700;

// A run of consecutive positions first, first + 1, ... with one value each.
struct ChartSegment {
    int first = 1;
    std::vector<double> values;
    int last() const { return first + static_cast<int>(values.size()) - 1; }
};

// The trends of steps 1 ... step added up: what those steps took out of the series.
// One segment per interval record, the last one reaching to the end of the chart.
struct ChartTrend {
    int step = 1;
    std::vector<ChartSegment> segments;
};

// A prediction band of the forecast at a coverage in percent (80, 95, 99.5).
struct ChartBand {
    double level = 95;
    std::vector<double> lower; // one per forecast step
    std::vector<double> upper;
};

struct ChartForecast {
    int origin = 0;             // o: the last position the forecast uses
    std::vector<double> values; // f_1 ... f_c at positions o + 1 ... o + c, as listed
    std::vector<ChartBand> bands;
};

// Autocorrelations of the residuals at lags 1, 2, ... with the band +-bound inside
// which they count as noise.
struct ChartAutocorrelation {
    std::vector<double> values;
    double bound = 0.0;
};

struct ChartData {
    Language language = Language::English;
    std::vector<double> series; // positions 1 ... N
    std::vector<bool> excluded; // beside series: left out of the trend fits
    std::vector<ChartTrend> trends;
    std::optional<ChartForecast> forecast;
    std::optional<ChartAutocorrelation> autocorrelation;
    std::optional<DateAxis> dates; // the series' dates: the axis and the readout name positions by them
    // The closing method that forecast and its key parameters, in each language (by
    // Language): the chart's title; empty for a plan that closes with ARIMA.
    std::array<std::string, 2> method;
    const std::string& methodIn(Language l) const { return method[static_cast<std::size_t>(l)]; }

    bool empty() const { return series.empty() && !forecast; }
    // The last position drawn: the series' end or the forecast's, whichever is later.
    int lastPosition() const;
};

struct ChartInputs {
    std::vector<bool> ticks; // the series list's exclusion ticks, item k for position k + 1
    bool excludeZeros = false;
    const ForecastOutcome* forecast = nullptr; // the forecast the list shows, if any
    // Bands and residual checks to draw instead of those of the working files.
    const ForecastIntervals* intervals = nullptr;
    const ResidualChecks* residuals = nullptr;
    const LoadedAnalysis* analysis = nullptr; // the working files already read; none: read here
    std::vector<double> levels = {};          // the bands' levels in percent; none: 80 and 95
    const MethodRun* closing = nullptr; // the closing method's fit that made the forecast
};

// Collects the chart of the current analysis:
// - series: the first seriesLength numbers of state.currentDataFile, as imported (none
//   when no file is current or it cannot be read);
// - excluded: a ticked item, and with excludeZeros a value that is exactly 0;
// - trends: once results are ready, for each trend step of "analysis.tmp" the sum of the
//   trends of that step and the earlier ones, A e^(w t) (+ A e^(-w t) for a double
//   trend) with the pairs of "par-exp.tmp" in the unit of the data file, each record over
//   its separation interval and the last one beyond it to the chart's end;
// - forecast: with a Done outcome, its origin and its list values (value for value what
//   the forecast list shows), with its bands at inputs.levels (80% and 95% without);
// - once results are ready and the working files hold an ARIMA fit (computeFitReport):
//   the bands from the fit's sigma^2 (intervalsFromWorkingFiles) and the residuals'
//   autocorrelations with their bound (residualChecks); none without an ARIMA step or
//   without residuals. inputs.intervals and inputs.residuals take their place when given.
// - method: with a closing step, the caption of inputs.closing (closingCaption) beside a
//   Done forecast, else, once results are ready, the step's own (closingStepCaption).
ChartData collectChartData(const AnalysisState& state, const ChartInputs& inputs);

// The chart as text, for the chart tool: numbers in the shortest form that reads back to
// the same double, a point as separator whatever the locale.
void writeChartData(std::ostream& out, const ChartData& data);
// Reads what writeChartData wrote; nothing when the text is not such a chart.
std::optional<ChartData> readChartData(std::istream& in);

} // namespace veltrana

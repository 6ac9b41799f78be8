// The chart window as the main window shows and feeds it.
#include "ui/MainWindow.h"
#include "session/ChartData.h"
#include "ui/ChartWindow.h"

using namespace veltrana;

void MainWindow::showChart() {
    if (chartWindow) chartWindow->Show();
}

void MainWindow::updateChart(const ForecastOutcome* forecast, const ForecastIntervals* intervals,
                             const LoadedAnalysis* analysis, const MethodRun* closing) {
    if (!chartWindow) return;
    ChartInputs inputs;
    inputs.ticks = chartTicks;
    inputs.excludeZeros = chartExcludeZeros;
    inputs.forecast = forecast;
    // The bands are the forecast list's own; the chart reads the residual bars from the
    // working files itself.
    inputs.intervals = intervals;
    inputs.analysis = analysis;
    inputs.closing = closing;
    // A forecast's bands at the levels its list shows.
    if (forecast) inputs.levels = shownForecast.levels;
    chartWindow->showData(collectChartData(state, inputs));
}

void MainWindow::restartChart() {
    chartTicks.clear();
    chartExcludeZeros = false;
    updateChart();
}

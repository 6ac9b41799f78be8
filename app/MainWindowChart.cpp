// The chart window as the main window shows and feeds it.
#include "app/MainWindow.h"
#include "forecast/ChartData.h"
#include "forecast/ChartWindow.h"
#include "forms/Dispatch.h"

#include <QEvent>

using namespace veltrana;

namespace {

class DoubleClickFilter : public QObject {
  public:
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            forms::dispatch(m_action);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> m_action;
};

} // namespace

void openOnDoubleClick(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new DoubleClickFilter(widget, std::move(action)));
}

void MainWindow::showChart() {
    if (chartWindow) chartWindow->Show();
}

void MainWindow::updateChart(const ForecastOutcome* forecast, const ForecastIntervals* intervals) {
    if (!chartWindow) return;
    ChartInputs inputs;
    inputs.ticks = chartTicks;
    inputs.excludeZeros = chartExcludeZeros;
    inputs.forecast = forecast;
    // The bands are the forecast list's own; the chart reads the residual bars from the
    // working files itself.
    inputs.intervals = intervals;
    chartWindow->showData(collectChartData(state, inputs));
}

void MainWindow::restartChart() {
    chartTicks.clear();
    chartExcludeZeros = false;
    updateChart();
}

// "Analyse !" and "Forecast !" of the main window.
#include "session/AnalysisRun.h"
#include "ui/MainWindow.h"
#include "workfiles/DataImport.h"
#include "session/RunTexts.h"
#include "ui/Startup.h"
#include "session/Forecast.h"
#include "ui/ForecastCanvas.h"
#include "session/ForecastTexts.h"
#include "numerics/Intervals.h"
#include "ui/forms/Progress.h"
#include "ui/forms/UiText.h"
#include "session/ArimaTexts.h"
#include "session/PlannedModel.h"
#include "ui/ArimaWindow.h"
#include "ui/EtsWindow.h"
#include "ui/ThetaWindow.h"
#include "workfiles/FitMode.h"
#include "session/FitReport.h"
#include "ui/FitReportWindow.h"
#include "ui/TrendWindow.h"
#include "session/WorkingIntervals.h"

#include <QElapsedTimer>
#include <cstdio>
#include <mutex>

using namespace veltrana;

namespace {

// The latest progress of a run, written by the worker, read by the progress dialog.
class ProgressBoard {
  public:
    void set(const RunProgress& p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress = p;
    }
    RunProgress get() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

  private:
    mutable std::mutex m_mutex;
    RunProgress m_progress;
};

// The trend and ARIMA dialogs append their step's record when they close; until then
// the last step of the plan is incomplete.
bool methodDialogOpen(std::initializer_list<const forms::Form*> dialogs) {
    for (const forms::Form* dialog : dialogs)
        if (dialog != nullptr && dialog->Visible()) return true;
    return false;
}

} // namespace

void MainWindow::analyse() {
    clearStatus();
    RunInputs inputs;
    inputs.ticked = seriesList->checks();
    inputs.excludeZeros = excludeZeroCheck->Checked();
    inputs.dialogOpen = methodDialogOpen({trendWindow, arimaWindow, etsWindow, thetaWindow});

    const FitMode mode = readFitMode();
    const RunSteps steps = defaultRunSteps(mode.precise, mode.constant, mode.exact);
    QElapsedTimer clock;
    clock.start();
    const Language language = state.UiLanguage;
    ProgressBoard board;
    RunOutcome outcome;
    forms::runWithProgress(
        [&](const std::atomic<bool>& cancel) {
            outcome = runAnalysis(state, inputs, steps, [&](const RunProgress& p) {
                board.set(p);
                return !cancel.load();
            });
        },
        [&] { return QString::fromStdString(runProgressLabel(board.get(), language)); },
        {tr(kRunProgressTitle), tr(kRunCancel)});

    if (outcome.listRebuilt) {
        showSeriesItems(outcome.listLines);
        for (size_t i = 0; i < outcome.listTicks.size(); ++i)
            if (outcome.listTicks[i]) seriesList->setChecked(static_cast<int>(i), true);
    }
    // A run that went ahead fitted anew: the forecast of the fit before is gone.
    if (outcome.refusal == RunRefusal::None) forgetForecast();
    chartTicks = inputs.ticked;
    chartExcludeZeros = inputs.excludeZeros;
    updateChart();
    if (outcome.refusal != RunRefusal::None) {
        showError(QString::fromStdString(runRefusalMessage(
            outcome.refusal, state.UiLanguage, state.seriesLength, outcome.valuesFound, outcome.writeFault,
            outcome.valuesNeeded)));
        // The message names the open method window: bring it where the user sees it.
        if (outcome.refusal == RunRefusal::DialogOpen)
            for (forms::Form* dialog :
                 {static_cast<forms::Form*>(trendWindow), static_cast<forms::Form*>(arimaWindow),
                  static_cast<forms::Form*>(etsWindow), static_cast<forms::Form*>(thetaWindow)})
                if (dialog && dialog->Visible()) dialog->bringToFront();
        return;
    }
    if (outcome.failure) {
        showError(QString::fromStdString(stepReportMessage(*outcome.failure, state.UiLanguage)));
        return;
    }
    QStringList remarks;
    for (const StepReport& r : outcome.remarks)
        remarks << QString::fromStdString(stepReportMessage(r, state.UiLanguage));
    if (!remarks.isEmpty())
        showStatus(remarks.join(QStringLiteral("; ")));
    else
        showSuccess(runDoneText(clock.elapsed()));
    showHealthWarning(remarks);
}

QString MainWindow::runDoneText(qint64 milliseconds) const {
    // The plan list holds a number and a method name for each step.
    QStringList steps;
    for (int i = 1; i < planList->count(); i += 2) {
        QString step = planItemName(i);
        if (isMethodName(step.toStdString(), arimaTexts::kMethodName)) {
            const FitReport report = computeFitReport();
            // A seasonal model by its own orders, as it was set: ARIMA(p,d,q)(P,D,Q)s.
            if (report.status == FitReportStatus::Done && report.seasonal && report.seasonal->settings.active())
                step = QString::fromStdString(arimaModelName(static_cast<int>(report.factorPhi.size()), report.model.d,
                                                             static_cast<int>(report.factorTheta.size()),
                                                             report.seasonal->settings, state.UiLanguage));
            else if (report.status == FitReportStatus::Done)
                step = QString::fromStdString(
                    arimaModelName(report.model.p, report.model.d, report.model.q, {}, state.UiLanguage));
        }
        steps << step;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(milliseconds) / 1000.0);
    return QString::fromStdString(fillText(kRunDone, state.UiLanguage,
                                           {steps.join(QStringLiteral(" + ")).toStdString(), seconds}));
}

void MainWindow::showFitReport() {
    if (fitReportWindow) fitReportWindow->showReport(state.UiLanguage, dataFileDates(state.currentDataFile));
}

void MainWindow::showHealthWarning(QStringList before) {
    showHealthWarning(std::move(before), fittedModelHealth());
}

void MainWindow::showHealthWarning(QStringList before, const std::optional<ModelHealth>& health) {
    if (!health || health->healthy()) return;
    before << QString::fromStdString(arimaTexts::healthWarning(*health, state.UiLanguage));
    showWarning(before.join(QStringLiteral("; ")));
}

void MainWindow::forecast() {
    clearStatus();
    ForecastRequest request;
    if (seriesList->itemIndex() >= 0) request.origin = seriesList->itemIndex();
    request.fromEnd = afterLastCheck->Checked();
    request.steps = quantitySpin->Value();
    request.lastNumbers = useLastSpin->Value();
    // A typed value beyond the limits shows the limit the forecast takes.
    quantitySpin->setValue(request.steps);
    useLastSpin->setValue(request.lastNumbers);
    // The levels of the bounds: 80 and 95 keep the list, the chart and the export as they were.
    const std::string levelsTyped = levelsEdit->Text().toStdString();
    const std::optional<std::vector<double>> levels = parseLevels(levelsTyped);
    if (!levels) {
        showError(QString::fromStdString(fillText(forecastTexts::kLevelsRefused, state.UiLanguage, {levelsTyped})));
        return;
    }
    const std::vector<double> asked = *levels == std::vector<double>{80, 95} ? std::vector<double>{} : *levels;
    // The working files are read once for the list, its bounds, the chart and the health.
    const ForecastView view = forecastAnalysis(state, request, asked);
    const ForecastOutcome& outcome = view.outcome;
    if (outcome.status != ForecastStatus::Done) {
        showError(QString::fromStdString(forecastMessage(outcome, state.UiLanguage)));
        return;
    }
    const ForecastIntervals& intervals = view.intervals;
    showForecastList(forecastListTexts(outcome, systemDecimalSeparator()),
                     ForecastTable{outcome.result.origin, outcome.listValues, intervals.bounds,
                                   dataFileDates(state.currentDataFile), asked},
                     forecastTexts::noBoundsReason(intervals.status, state.UiLanguage));
    drawForecastChart(*chartImage, outcome.result);
    updateChart(&outcome, &intervals, &view.analysis, view.closing ? &*view.closing : nullptr);
    showHealthWarning({}, view.health);
}

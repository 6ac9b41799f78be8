// "Analyse !" and "Forecast !" of the main window.
#include "app/AnalysisRun.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "forecast/Forecast.h"
#include "forecast/ForecastCanvas.h"
#include "forms/Progress.h"
#include "i18n/RunTexts.h"
#include "model/Unit5.h"
#include "model/Unit6.h"

#include <mutex>

using namespace veltrana;

namespace {

constexpr int kForecastSeriesListWidth = 100;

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
bool methodDialogOpen() {
    return (Form5 != nullptr && Form5->Visible()) || (Form6 != nullptr && Form6->Visible());
}

} // namespace

void TForm1::Button4Click() {
    clearStatus();
    RunInputs inputs;
    inputs.ticked = CheckListBox1->checks();
    inputs.excludeZeros = CheckBox1->Checked();
    inputs.dialogOpen = methodDialogOpen();

    const RunSteps steps = defaultRunSteps();
    const int language = state.UiLanguage;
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
        CheckListBox1->setUpdatesEnabled(false);
        CheckListBox1->clear();
        for (const std::string& line : outcome.listLines)
            CheckListBox1->addItem(QString::fromStdString(line));
        for (size_t i = 0; i < outcome.listTicks.size(); ++i)
            if (outcome.listTicks[i]) CheckListBox1->setChecked(static_cast<int>(i), true);
        CheckListBox1->setUpdatesEnabled(true);
    }
    if (outcome.refusal != RunRefusal::None) {
        showError(QString::fromStdString(
            runRefusalMessage(outcome.refusal, state.UiLanguage, state.seriesLength, outcome.valuesFound)));
        return;
    }
    if (outcome.failure) {
        showError(QString::fromStdString(stepReportMessage(*outcome.failure, state.UiLanguage)));
        return;
    }
    QStringList remarks;
    for (const StepReport& r : outcome.remarks)
        remarks << QString::fromStdString(stepReportMessage(r, state.UiLanguage));
    if (!remarks.isEmpty()) showStatus(remarks.join(QStringLiteral("; ")));
}

void TForm1::Button2Click() {
    clearStatus();
    ForecastRequest request;
    if (CheckListBox1->itemIndex() >= 0) request.origin = CheckListBox1->itemIndex();
    request.steps = CSpinEdit1->Value();
    request.lastNumbers = CSpinEdit2->Value();
    // A typed value beyond the limits shows the limit the forecast takes.
    CSpinEdit1->setValue(request.steps);
    CSpinEdit2->setValue(request.lastNumbers);
    const ForecastOutcome outcome = computeForecast(state, request);
    if (outcome.status != ForecastStatus::Done) {
        showError(QString::fromStdString(forecastMessage(outcome, state.UiLanguage)));
        return;
    }
    CheckListBox1->setWidth(kForecastSeriesListWidth);
    CheckListBox2->clear();
    CheckListBox2->setVisible(true);
    CheckListBox2->setUpdatesEnabled(false);
    for (const std::string& item : forecastListTexts(outcome, systemDecimalSeparator()))
        CheckListBox2->addItem(QString::fromStdString(item));
    CheckListBox2->setUpdatesEnabled(true);
    drawForecastChart(*Image1, outcome.result);
}

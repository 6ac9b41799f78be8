/*
 * Lets the user set an exponential smoothing model, its season length and a transform, or has the
 * model chosen by fitting candidates to the series. The combo boxes and the period box are the
 * only store of the settings: model() reads them, and showModel() writes them from a saved step or
 * an automatic choice. prepareStep() has to run before the window opens for a new step, and
 * closing the window writes the step file. The main window is told only after that write has
 * succeeded.
 */
#include "ui/EtsWindow.h"
#include "session/FaultTexts.h"

#include "common/NumberFormat.h"
#include "numerics/Ets.h"
#include "session/AutoSearchSeries.h"
#include "session/ClosingTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/DataImport.h"
#include "workfiles/ClosingStep.h"
#include "workfiles/LanguageFile.h"
#include "workfiles/TransformFile.h"
#include "session/SeriesTransform.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 282;
constexpr int kLeft = 300;

// Two decimals are enough to compare criteria: 123.456 shows as "123.46". The length limit passed
// to snprintf keeps a very large value within the buffer.
QString criterionNumber(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QString::fromLatin1(buf);
}

ComboBox* choiceCombo(QWidget* parent, int top) {
    auto* c = new ComboBox(parent, 150, top, 130, 22);
    c->setEditable(false);
    return c;
}
} // namespace

namespace {
// A fresh state is initialised at each call, so the length is that of the series at this moment
// and not one remembered from when the window opened.
int seriesLength() {
    ArimaDialogState length;
    length.initialise();
    return length.seriesLength();
}
} // namespace

// Settings stand on the left, the automatic choice with its table on the right. Captions come last
// because they reach into every control, the transform row included.
EtsWindow::EtsWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    errorLabel = navyLabel(c, 16, 20, 130, 16);
    errorCombo = choiceCombo(c, 16);
    trendLabel = navyLabel(c, 16, 52, 130, 16);
    trendCombo = choiceCombo(c, 48);
    seasonLabel = navyLabel(c, 16, 84, 130, 16);
    seasonCombo = choiceCombo(c, 80);
    periodLabel = navyLabel(c, 16, 120, 200, 16);
    periodSpin = new CSpinEdit(c, 222, 116, 57, 22, 1, kEtsMaxPeriod, 1);
    okButton = new Button(c, 16, 160, 264, 33, QStringLiteral("O. K."));
    setFontLook(okButton, clBlack, true, false, false, 18);
    okButton->onClick = [this] {
        // A transform the series cannot take keeps the window open with its reason.
        transformRow->keep(seriesLength(), periodSpin->Value(), languageFlag);
        // Closing is what writes the step, through onClosed(), so the button itself saves nothing
        // but the transform.
        Close();
    };
    transformRow = std::make_unique<TransformRow>(c, 16, 246, 124, 170);

    autoButton = new Button(c, kLeft, 16, 104, 25);
    setFontLook(autoButton, clBlack, true);
    autoButton->onClick = [this] { chooseAutomatically(); };
    autoSummaryLabel = navyLabel(c, kLeft + 112, 20, 216, 32);
    autoSummaryLabel->setWordWrap(true);
    candidatesTable = new QTableWidget(0, 3, c);
    candidatesTable->setGeometry(kLeft, 56, kClientWidth - kLeft - 16, 178);
    candidatesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    candidatesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    candidatesTable->verticalHeader()->setVisible(false);
    candidatesTable->verticalHeader()->setDefaultSectionSize(18);
    candidatesTable->horizontalHeader()->setStretchLastSection(true);
    applyCaptions();
}

void EtsWindow::applyCaptions() {
    const closingTexts::EtsCaptions& t = closingTexts::kEtsCaptions;
    const auto in = [this](const Text& text) { return uiText(text, languageFlag); };
    setCaption(in(t.window));
    errorLabel->setCaption(in(t.errorLabel));
    trendLabel->setCaption(in(t.trendLabel));
    seasonLabel->setCaption(in(t.seasonLabel));
    periodLabel->setCaption(in(t.periodLabel));
    autoButton->setCaption(in(t.autoButton));
    // Refilling a combo box loses its selection, so the position is noted first and set again. On
    // the first call the box is empty and reports -1, which becomes 0, the first item. The item
    // order must stay the same in every language, as the settings are read by position.
    const auto fill = [](ComboBox* combo, const QStringList& items) {
        const int at = std::max(combo->currentIndex(), 0);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(at);
    };
    fill(errorCombo, {in(t.additive), in(t.multiplicative)});
    fill(trendCombo, {in(t.none), in(t.additivePart), in(t.damped)});
    fill(seasonCombo, {in(t.none), in(t.additivePart), in(t.multiplicativePart)});
    candidatesTable->setHorizontalHeaderLabels({in(t.columnModel), in(t.columnAicc), in(t.columnLogLikelihood)});
    transformRow->applyCaptions(languageFlag);
}

// Reads the model by list position, not by text, so the language does not matter. A box with
// nothing selected counts as its first item.
EtsModel EtsWindow::model() const {
    EtsModel m;
    m.error = errorCombo->currentIndex() == 1 ? EtsErrorType::Multiplicative : EtsErrorType::Additive;
    m.trend = trendCombo->currentIndex() == 2   ? EtsTrendType::Damped
              : trendCombo->currentIndex() == 1 ? EtsTrendType::Additive
                                                : EtsTrendType::None;
    m.season = seasonCombo->currentIndex() == 2   ? EtsSeasonType::Multiplicative
               : seasonCombo->currentIndex() == 1 ? EtsSeasonType::Additive
                                                  : EtsSeasonType::None;
    return m;
}

// The reverse of model(). Trend and season use the enum's number as the list position, so the enum
// order and the item order have to change together.
void EtsWindow::showModel(const EtsModel& m) {
    errorCombo->setCurrentIndex(m.error == EtsErrorType::Multiplicative ? 1 : 0);
    trendCombo->setCurrentIndex(static_cast<int>(m.trend));
    seasonCombo->setCurrentIndex(static_cast<int>(m.season));
}

void EtsWindow::onActivated() {
    languageFlag = interfaceLanguage().current();
    applyCaptions();
}

// A saved step is taken up only if it is a smoothing step that holds a model; any other closing
// method leads to the defaults. The period of the dates is raised to at least 1, the lowest value
// the box takes and the one that means no season. Results of an earlier automatic choice are
// cleared, as they may concern another series.
void EtsWindow::prepareStep() {
    const std::optional<ClosingStep> step = readClosingStep();
    if (step && step->method == ClosingMethod::Ets && step->etsModel) {
        showModel(*step->etsModel);
        periodSpin->setValue(step->period);
    } else {
        showModel(EtsModel{});
        // A new step takes the period of the file's dates, as the ARIMA window does.
        periodSpin->setValue(std::max(1, importedDatesPeriod()));
    }
    autoSummaryLabel->setCaption(QString());
    showCandidates({});
    transformRow->show(readTransform());
}

// Runs at any close, not only after "O. K.", so the transform is offered to keepIfTaken() here as
// well.
void EtsWindow::onClosed() {
    transformRow->keepIfTaken(seriesLength(), periodSpin->Value(), languageFlag);
    ClosingStep step;
    step.method = ClosingMethod::Ets;
    step.etsModel = model();
    step.period = periodSpin->Value();
    // A failed write throws before the handler below is called, so the main window does not name a
    // model that was not saved.
    if (!writeClosingStep(step))
        throw std::runtime_error(workingFileNotWritten(files::kClosing, languageFlag));
    // The handler is optional and may be unset.
    if (onStepWritten) onStepWritten();
}

// The first row is marked as the chosen model, so the list has to arrive with that model in front.
// An empty list empties the table.
void EtsWindow::showCandidates(const std::vector<EtsFit>& candidates) {
    candidatesTable->setRowCount(static_cast<int>(candidates.size()));
    for (int row = 0; row < static_cast<int>(candidates.size()); ++row) {
        const EtsFit& f = candidates[static_cast<std::size_t>(row)];
        QString name = QString::fromStdString(etsModelName(f.model));
        if (row == 0) name += QStringLiteral(" (") + uiText(closingTexts::kEtsCaptions.chosen, languageFlag) + ')';
        const QString cells[] = {name, criterionNumber(f.aicc), criterionNumber(f.logLikelihood)};
        for (int col = 0; col < 3; ++col)
            candidatesTable->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    candidatesTable->resizeColumnsToContents();
}

// The series the step will fit: the imported one with the plan's trend steps removed.
void EtsWindow::chooseAutomatically() {
    // From here on, an empty message in the outcome means nothing has gone wrong yet. Each later
    // stage runs only while it is empty, so the first reason found is the one the user sees.
    AutoSeries series = autoSearchSeries(seriesLength());
    EtsOutcome out;
    // The models of the values the step will fit: transformed as the window asks.
    const SeriesTransform asked = transformRow->asked(languageFlag);
    TransformChoice transform;
    // A transform is refused when trend steps have already been removed from the series, even if
    // it could be computed. Otherwise the values are replaced by their transformed ones, so the
    // models are compared on what the step will be fitted to.
    if (series.status == AutoSeriesStatus::Ready && asked.active()) {
        transform = chooseTransform(asked, series.values, periodSpin->Value());
        if (series.trendSteps > 0)
            out.message = kTransformAfterTrends.pick(languageFlag);
        else if (!transform.ok())
            out.message = transformRefusalText(transform, languageFlag);
        else
            series.values = modelSearchValues(series.values, lambdaOf(transform.transform));
    }
    if (series.status == AutoSeriesStatus::Ready && out.message.empty()) {
        EtsOptions options;
        options.period = periodSpin->Value();
        out = fitEtsAuto(series.values, options);
    } else if (out.message.empty()) {
        // Reached only when the series is not ready, as a refused transform has already left its
        // own message.
        out.message = "no series";
    }
    // On failure the combo boxes keep the user's settings; only the summary, in red, and the
    // emptied table change.
    if (!out.ok()) {
        autoSummaryLabel->setCaption(
            QString::fromStdString(fillText(closingTexts::kEtsAutoFailed, languageFlag, {out.message})));
        setFontLook(autoSummaryLabel, clRed, true);
        showCandidates({});
        return;
    }
    // Fills in the model but leaves the period as the user set it. Nothing is saved until the
    // window closes.
    showModel(out.fit.model);
    setFontLook(autoSummaryLabel, clNavy, true);
    autoSummaryLabel->setCaption(QString::fromStdString(
        fillText(closingTexts::kEtsAutoChosen, languageFlag,
                 {etsModelName(out.fit.model), std::to_string(out.candidates.size())})));
    showCandidates(out.candidates);
}

/*
 * Runs the ARIMA dialog, filling its fields from a preset and the saved options and turning them
 * back into a record when it closes. Activation starts the step afresh: length, language and
 * captions, first preset, saved options, a period suggested by the dates, and no earlier search.
 * The O. K. button and a plain close both pass record() to the dialog state, which keeps one
 * opening from writing twice. Edits to the order and season fields go through modelChanged(),
 * after which a listener can ask plannedArima() for the model now named.
 */
#include "ui/ArimaWindow.h"
#include "session/FaultTexts.h"

#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "session/ArimaTexts.h"
#include "workfiles/DataImport.h"
#include "workfiles/FitMode.h"
#include "workfiles/LanguageFile.h"
#include "workfiles/TransformFile.h"
#include "common/NumberFormat.h"
#include "session/SeriesTransform.h"

#include <algorithm>
#include <iterator>

#include <stdexcept>

using namespace forms;
using namespace veltrana;

namespace {
// The fixed 360 pixels, and the automatic choice beside them.
constexpr int kClientWidth = 760;
// The lowest check box starts at 296 and is 17 high, so it ends at 313 and leaves a margin of 9
// pixels.
constexpr int kClientHeight = 322;

// Turns a failed write into an exception, so the caller's remaining steps do not run: after a
// failure confirm() never reaches Close().
void failIfNotWritten(bool written, Language language) {
    if (!written) throw std::runtime_error(workingFileNotWritten(files::kArimaRecords, language));
}

// A coloured panel that serves as a button. The callers place the three 112 pixels apart, which
// leaves 8 between panels 104 wide.
Panel* presetPanel(QWidget* parent, int left, const QColor& color) {
    auto* p = new Panel(parent, left, 172, 104, 25);
    p->setColor(color);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}
} // namespace

ArimaWindow::ArimaWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);

    analyseLabel = navyLabel(c, 16, 20, 104, 16);
    countSpin = new CSpinEdit(c, 124, 16, 73, 22, 1, kMaxArimaCount, 1);
    membersLabel = navyLabel(c, 206, 20, 140, 16);
    differencingLabel = navyLabel(c, 16, 56, 200, 16);
    differencingSpin = new CSpinEdit(c, 252, 52, 57, 22, 0, kMaxDifferencing, 1);
    autoRegressionLabel = navyLabel(c, 16, 88, 200, 16);
    autoRegressionSpin = new CSpinEdit(c, 252, 84, 57, 22, 0, kMaxArimaOrder, 7);
    movingAverageLabel = navyLabel(c, 16, 120, 200, 16);
    movingAverageSpin = new CSpinEdit(c, 252, 116, 57, 22, 0, kMaxArimaOrder, 1);

    installLabel = navyLabel(c, 16, 152, 200, 16);
    variant1Panel = presetPanel(c, 16, clRed);
    // The first preset is a full activation: it also rereads the saved options and drops the
    // earlier search, which the other two presets do not.
    variant1Panel->onClick = [this] { onActivated(); };
    variant2Panel = presetPanel(c, 128, clYellow);
    variant2Panel->onClick = [this] { applyVariant2(); };
    variant3Panel = presetPanel(c, 240, clGreen);
    variant3Panel->onClick = [this] { applyVariant3(); };

    okButton = new Button(c, 16, 208, 328, 33, QStringLiteral("O. K."));
    setFontLook(okButton, clBlack, true, false, false, 18);
    okButton->onClick = [this] { confirm(); };

    excludeZeroCheck = new CheckBox(c, 16, 250, 150, 17, QStringLiteral("Exclude Zero Data"));
    excludeZeroCheck->setVisible(false);
    preciseFitCheck = new CheckBox(c, 16, 252, 328, 17);
    allValuesCheck = new CheckBox(c, 16, 274, 328, 17);
    // Three states: ticked a constant, unticked none, partly ticked the default rule
    // (and the search's choice by AICc).
    constantCheck = new CheckBox(c, 16, 296, 328, 17);
    constantCheck->setTristate(true);
    constantCheck->setCheckState(Qt::PartiallyChecked);
    for (CheckBox* box : {preciseFitCheck, allValuesCheck, constantCheck}) {
        setFontLook(box, clNavy, true, false, false, 13);
        box->onClick = [this] { keepFitMode(); };
    }
    // This has to come before the connections and applyCaptions() below, which use the seasonal
    // fields and the transform row.
    buildAutoControls();
    // textChanged fires for changes made by code as well as for typing, so one preset can report
    // several times, with the fields only partly filled in between.
    for (CSpinEdit* spin : {differencingSpin, autoRegressionSpin, movingAverageSpin, periodSpin, seasonalDSpin,
                            seasonalPSpin, seasonalQSpin})
        connect(spin->editor(), &QLineEdit::textChanged, this, [this] { modelChanged(); });

    applyCaptions();
}

// Reads the model from the fields at each call. An inactive season is emptied as a whole, so
// seasonal orders left in the fields neither reach the caller nor upset the comparison with the
// automatic model.
PlannedArima ArimaWindow::plannedArima() {
    PlannedArima a;
    a.d = differencingSpin->Value();
    a.p = autoRegressionSpin->Value();
    a.q = movingAverageSpin->Value();
    a.seasonal = {periodSpin->Value(), seasonalDSpin->Value(), seasonalPSpin->Value(), seasonalQSpin->Value()};
    if (!a.seasonal.active()) a.seasonal = {};
    // The comparison is by value: changing an order ends the automatic state, and typing the old
    // number back restores it.
    a.automatic = m_autoModel && *m_autoModel == a;
    return a;
}

void ArimaWindow::modelChanged() {
    if (onModelChanged) onModelChanged();
}

// Uses languageFlag as it stands, so a new language has to be stored before the call.
void ArimaWindow::applyCaptions() {
    const arimaTexts::DialogCaptions& t = arimaTexts::kDialogCaptions;
    const auto in = [this](const Text& text) { return uiText(text, languageFlag); };
    setCaption(in(t.window));
    installLabel->setCaption(in(t.installLabel));
    analyseLabel->setCaption(in(t.analyseLabel));
    membersLabel->setCaption(in(t.membersLabel));
    differencingLabel->setCaption(in(t.differencingLabel));
    autoRegressionLabel->setCaption(in(t.autoRegressionLabel));
    movingAverageLabel->setCaption(in(t.movingAverageLabel));
    variant1Panel->setCaption(in(t.variant1Panel));
    variant2Panel->setCaption(in(t.variant2Panel));
    variant3Panel->setCaption(in(t.variant3Panel));
    preciseFitCheck->setCaption(in(t.preciseFitCheck));
    allValuesCheck->setCaption(in(t.allValuesCheck));
    constantCheck->setCaption(in(t.constantCheck));
    constantCheck->setToolTip(in(t.constantTip));
    transformRow->applyCaptions(languageFlag);
}

// The count's upper limit first, so the count offered is the current series length and
// not one clamped by an earlier activation's limit.
void ArimaWindow::applyPreset(ArimaPreset preset) {
    const ArimaOrders o = presetOrders(preset);
    const int n = dialog.seriesLength();
    // With a limit of 50 left from an earlier series and 120 values now, setting the value first
    // would leave the count at 50.
    countSpin->setMaxValue(n);
    countSpin->setValue(n);
    differencingSpin->setValue(o.d);
    autoRegressionSpin->setValue(o.p);
    movingAverageSpin->setValue(o.q);
    // A preset is a non-seasonal model: a period left from an earlier series or search
    // would otherwise be fitted with it unseen.
    for (CSpinEdit* spin : {periodSpin, seasonalDSpin, seasonalPSpin, seasonalQSpin})
        spin->setValue(0);
}

// Builds the record from the count and the three plain orders; the season is not part of it and is
// kept separately by keepSeasonalPart().
ArimaSettings ArimaWindow::record() {
    ArimaSettings s = dialogSettings(countSpin->Value(), differencingSpin->Value(),
                                     autoRegressionSpin->Value(), movingAverageSpin->Value());
    // Replaces the first residual chosen by dialogSettings() with the earliest one the order p
    // allows: with p = 2 that is value 3.
    if (allValuesCheck->Checked()) s.firstResidual = earliestFirstResidual(s.p);
    return s;
}

ConstantChoice ArimaWindow::constantChoice() const {
    switch (constantCheck->checkState()) {
    case Qt::Checked: return ConstantChoice::Yes;
    case Qt::Unchecked: return ConstantChoice::No;
    case Qt::PartiallyChecked: break;
    }
    return ConstantChoice::Auto;
}

// The inverse of constantChoice(): a choice shown here is read back unchanged, with the partly
// ticked box standing for Auto.
void ArimaWindow::showConstantChoice(ConstantChoice choice) {
    constantCheck->setCheckState(choice == ConstantChoice::Yes  ? Qt::Checked
                                 : choice == ConstantChoice::No ? Qt::Unchecked
                                                                : Qt::PartiallyChecked);
}

// Writes the whole mode at every click. exactFit has no box among these three, so it is passed
// along as last held, or a click would lose it.
void ArimaWindow::keepFitMode() {
    if (!writeFitMode({preciseFitCheck->Checked(), allValuesCheck->Checked(), constantChoice(), exactFit}))
        throw std::runtime_error(workingFileNotWritten(files::kFitMode, languageFlag));
}

void ArimaWindow::onActivated() {
    // The length comes first, because applyPreset() takes the count and its limit from the dialog
    // state.
    dialog.initialise();
    languageFlag = interfaceLanguage().current();
    applyCaptions();
    // The preset sets the period to 0, so it has to run before the period suggested by the dates
    // is filled in.
    applyPreset(ArimaPreset::Variant1);
    const FitMode mode = readFitMode();
    preciseFitCheck->setChecked(mode.precise);
    allValuesCheck->setChecked(mode.allValues);
    showConstantChoice(mode.constant);
    exactFit = mode.exact;
    transformRow->show(readTransform());
    // Dated values suggest their period (monthly 12, quarterly 4, ...); yearly has none.
    if (const int period = importedDatesPeriod(); period > 1) periodSpin->setValue(period);
    // A new step: an earlier search would describe orders no longer in the fields.
    lastSearch = {};
    // Cleared before the report below; otherwise a preset equal to the earlier search's model
    // would still be called automatic.
    m_autoModel.reset();
    modelChanged();
    searchSummaryLabel->setCaption(QString());
    showSearch();
}

// The length is read again because the series may have changed since activation. The fit options
// and the transform stay as the user set them.
void ArimaWindow::applyVariant2() {
    dialog.rereadSeriesLength();
    applyPreset(ArimaPreset::Variant2);
}

void ArimaWindow::applyVariant3() {
    dialog.rereadSeriesLength();
    applyPreset(ArimaPreset::Variant3);
}

void ArimaWindow::confirm() {
    // A transform the series cannot take keeps the window open with its reason.
    transformRow->keep(dialog.seriesLength(), periodSpin->Value(), languageFlag);
    // Only after the transform has been accepted: if keep() throws, no record has been appended
    // and the user can correct the field and click again.
    failIfNotWritten(dialog.okClicked(record()), languageFlag);
    keepSeasonalPart();
    Close();
}

// Also runs after confirm(), when the record is already written. Here the transform comes last and
// through keepIfTaken(), since the window is closing and cannot stay open for a correction. A
// record that cannot be written throws before the season, the transform and the final report.
void ArimaWindow::onClosed() {
    failIfNotWritten(dialog.closed(record()), languageFlag);
    keepSeasonalPart();
    transformRow->keepIfTaken(dialog.seriesLength(), periodSpin->Value(), languageFlag);
    modelChanged();
}

// Asks the row for its current state and stores nothing; the language is passed for the message of
// a lambda that is refused.
SeriesTransform ArimaWindow::transformAsked() const {
    return transformRow->asked(languageFlag);
}

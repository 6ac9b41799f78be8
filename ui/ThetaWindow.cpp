/*
 * Lets the user pick the closing method, its seasonal period and a transform, and stores them in
 * the working files. prepareStep loads the stored step into the controls, activation refreshes
 * just the language, and closing writes the step and then reports the method through
 * onMethodChosen. The combo box index stands for the method throughout, so its item order,
 * method() and prepareStep must agree.
 */
#include "ui/ThetaWindow.h"
#include "session/FaultTexts.h"

#include "numerics/SeasonalModel.h"
#include "session/ClosingTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "workfiles/ClosingStep.h"
#include "workfiles/LanguageFile.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/DataImport.h"
#include "workfiles/TransformFile.h"

#include <algorithm>
#include <stdexcept>

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 350;
constexpr int kClientHeight = 182;

// Initialises a new dialog state at each call, so the length is not remembered between calls.
int seriesLength() {
    ArimaDialogState length;
    length.initialise();
    return length.seriesLength();
}
} // namespace

ThetaWindow::ThetaWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    methodLabel = navyLabel(c, 16, 20, 90, 16);
    methodCombo = new ComboBox(c, 110, 16, 204, 22);
    methodCombo->setEditable(false);
    periodLabel = navyLabel(c, 16, 56, 200, 16);
    periodSpin = new CSpinEdit(c, 222, 52, 57, 22, 1, kMaxSeasonalPeriod, 1);
    transformRow = std::make_unique<TransformRow>(c, 16, 88, 124, 130);
    okButton = new Button(c, 16, 128, 318, 33, QStringLiteral("O. K."));
    setFontLook(okButton, clBlack, true, false, false, 18);
    okButton->onClick = [this] {
        // A transform the series cannot take keeps the window open with its reason.
        transformRow->keep(seriesLength(), periodSpin->Value(), languageFlag);
        Close();
    };
    applyCaptions();
}

void ThetaWindow::applyCaptions() {
    const closingTexts::ThetaCaptions& t = closingTexts::kThetaCaptions;
    const auto in = [this](const Text& text) { return uiText(text, languageFlag); };
    setCaption(in(t.window));
    methodLabel->setCaption(in(t.methodLabel));
    periodLabel->setCaption(in(t.periodLabel));
    // Refilling the combo box loses its selection, so the index is saved and put back: 2 stays 2
    // across a language change. On the first call the empty box gives -1, which becomes 0.
    const int at = std::max(methodCombo->currentIndex(), 0);
    methodCombo->clear();
    methodCombo->addItems({in(t.theta), in(t.choice), in(t.combination)});
    methodCombo->setCurrentIndex(at);
    transformRow->applyCaptions(languageFlag);
}

// Index 0 and the -1 of an empty selection both give Theta.
ClosingMethod ThetaWindow::method() const {
    switch (methodCombo->currentIndex()) {
    case 1: return ClosingMethod::Choice;
    case 2: return ClosingMethod::Combination;
    default: break;
    }
    return ClosingMethod::Theta;
}

// The stored step is not reloaded here, so choices not yet written survive switching to another
// window and back.
void ThetaWindow::onActivated() {
    languageFlag = interfaceLanguage().current();
    applyCaptions();
}

// A stored ETS step belongs to another window and counts as no step. A stored Combination with
// period 12 gives index 2 and 12; with no step and a dates period of 0, the result is index 0 and
// period 1.
void ThetaWindow::prepareStep() {
    const std::optional<ClosingStep> step = readClosingStep();
    const bool mine = step && step->method != ClosingMethod::Ets;
    methodCombo->setCurrentIndex(!mine                                          ? 0
                                 : step->method == ClosingMethod::Choice        ? 1
                                 : step->method == ClosingMethod::Combination   ? 2
                                                                                : 0);
    // A new step takes the period of the file's dates, as the ARIMA window does.
    periodSpin->setValue(mine ? step->period : std::max(1, importedDatesPeriod()));
    transformRow->show(readTransform());
}

// Runs on closing without O. K. too, so the choice is stored either way; keepIfTaken is used here
// in place of keep.
void ThetaWindow::onClosed() {
    transformRow->keepIfTaken(seriesLength(), periodSpin->Value(), languageFlag);
    ClosingStep step;
    step.method = method();
    step.period = periodSpin->Value();
    // The exception leaves before the callback, so listeners hear only of a method that was
    // written.
    if (!writeClosingStep(step))
        throw std::runtime_error(workingFileNotWritten(files::kClosing, languageFlag));
    if (onMethodChosen) onMethodChosen(step.method);
}

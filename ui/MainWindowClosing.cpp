// The closing steps beside ARIMA: exponential smoothing and Theta (with the method choice
// and the combination), each from the "Apply a method" menu into its own window.
#include "ui/MainWindow.h"
#include "session/ClosingFit.h"
#include "session/ClosingTexts.h"
#include "ui/EtsWindow.h"
#include "ui/ThetaWindow.h"
#include "ui/forms/UiText.h"

using namespace veltrana;

void MainWindow::createClosingControls(QMenu* methods) {
    etsMenuItem = mainMenu->addItem(methods, tr(closingTexts::kEtsMenuItem));
    thetaMenuItem = mainMenu->addItem(methods, tr(closingTexts::kThetaMenuItem));
    etsMenuItem->onClick = [this] { addEtsStep(); };
    thetaMenuItem->onClick = [this] { addThetaStep(); };
}

void MainWindow::applyClosingCaptions(Language language) {
    etsMenuItem->setCaption(uiText(closingTexts::kEtsMenuItem, language));
    thetaMenuItem->setCaption(uiText(closingTexts::kThetaMenuItem, language));
}

void MainWindow::addEtsStep() {
    // A window still open keeps what the user set; the step is then refused as open.
    if (etsWindow && !etsWindow->Visible()) etsWindow->prepareStep();
    addMethodStep(etsWindow, kMethodClosing, closingTexts::kCloseEtsFirst, closingMethodName(ClosingMethod::Ets));
}

void MainWindow::addThetaStep() {
    if (thetaWindow && !thetaWindow->Visible()) thetaWindow->prepareStep();
    addMethodStep(thetaWindow, kMethodClosing, closingTexts::kCloseThetaFirst,
                  closingMethodName(ClosingMethod::Theta));
}

void MainWindow::closingMethodChosen(ClosingMethod method) {
    const int n = planList->count();
    if (n < 2 || state.stepCursor < 1 || state.stepCursor > kMaxPlanSteps ||
        state.methodSteps[static_cast<std::size_t>(state.stepCursor)] != kMethodClosing)
        return;
    setPlanItemText(n - 1, tr(closingMethodName(method)));
}

/*
 * Adds an ARIMA step to the plan by handing its window and texts to addMethodStep.
 */
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "session/ArimaTexts.h"
#include "ui/ArimaWindow.h"

using namespace veltrana;

void MainWindow::addArimaStep() {
    addMethodStep(arimaWindow, kMethodArima, arimaTexts::kCloseDialogFirst, arimaTexts::kMethodName);
}

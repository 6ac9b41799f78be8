#include "app/MainWindow.h"
#include "app/Startup.h"
#include "model/ArimaTexts.h"
#include "model/ArimaWindow.h"

using namespace veltrana;

void MainWindow::addArimaStep() {
    addMethodStep(arimaWindow, kMethodArima, arimaTexts::kCloseDialogFirst, arimaTexts::kMethodName);
}

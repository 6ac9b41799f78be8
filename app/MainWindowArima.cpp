#include "app/MainWindow.h"
#include "app/Startup.h"
#include "i18n/ArimaTexts.h"
#include "model/ArimaWindow.h"

using namespace veltrana;

void MainWindow::addArimaStep() {
    addMethodStep(arimaWindow, kMethodArima, arimaTexts::kCloseDialogFirst, arimaTexts::kMethodName);
}

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "i18n/TrendTexts.h"
#include "model/TrendWindow.h"

using namespace veltrana;

void MainWindow::addTrendStep() {
    addMethodStep(trendWindow, kMethodTrend, trendTexts::kCloseDialogFirst, trendTexts::kMethodName);
}

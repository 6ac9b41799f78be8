#include "app/MainWindow.h"
#include "app/Startup.h"
#include "model/TrendTexts.h"
#include "model/TrendWindow.h"

using namespace veltrana;

void MainWindow::addTrendStep() {
    addMethodStep(trendWindow, kMethodTrend, trendTexts::kCloseDialogFirst, trendTexts::kMethodName);
}

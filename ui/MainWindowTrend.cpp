/*
 * Adds the trend step by passing addMethodStep the trend window and its texts.
 */
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "session/TrendTexts.h"
#include "ui/TrendWindow.h"

using namespace veltrana;

void MainWindow::addTrendStep() {
    addMethodStep(trendWindow, kMethodTrend, trendTexts::kCloseDialogFirst, trendTexts::kMethodName);
}

#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "ui/BatchWindow.h"
#include "ui/SmoothingWindow.h"
#include "ui/BrowserWindow.h"
#include "ui/HelpWindow.h"

// "Help", "Rambler" and "Generate  Smoothing  Data" only show their window.
void MainWindow::showSmoothing() {
    smoothingWindow->Show();
}
void MainWindow::showHelp() {
    helpWindow->Show();
}
void MainWindow::showBrowser() {
    browserWindow->Show();
}

void MainWindow::showBatch() {
    batchWindow->Show();
}

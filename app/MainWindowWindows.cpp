#include "app/MainWindow.h"
#include "app/Startup.h"
#include "smoothing/SmoothingWindow.h"
#include "web/BrowserWindow.h"
#include "web/HelpWindow.h"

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

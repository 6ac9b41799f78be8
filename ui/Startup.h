#pragma once
// The program's windows, created once at start-up and living until the process ends.
class QIcon;
class MainWindow;
class HelpWindow;
class TrendWindow;
class ArimaWindow;
class EtsWindow;
class ThetaWindow;
class SaveAnalysisDialog;
class BrowserWindow;
class SmoothingWindow;
class BatchWindow;
namespace veltrana {
class ChartWindow;
class FitReportWindow;
} // namespace veltrana

// The owner of the windows. Creating it creates them in their fixed order (the main
// window first: its creation writes the language file the others read) and runs each
// one's activation handler; only the main window is shown by the caller. The windows
// each one opens are handed to it here. Destroying it destroys them in reverse order.
class ProgramWindows {
  public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    MainWindow* mainWindow = nullptr;
    HelpWindow* helpWindow = nullptr;
    TrendWindow* trendWindow = nullptr;
    ArimaWindow* arimaWindow = nullptr;
    EtsWindow* etsWindow = nullptr;
    ThetaWindow* thetaWindow = nullptr;
    SaveAnalysisDialog* saveAnalysisDialog = nullptr;
    BrowserWindow* browserWindow = nullptr;
    SmoothingWindow* smoothingWindow = nullptr;
    veltrana::ChartWindow* chartWindow = nullptr; // made after the fixed-size windows
    veltrana::FitReportWindow* fitReportWindow = nullptr;
    BatchWindow* batchWindow = nullptr; // "Forecast a table of series..."
};

// The program's icon in its drawn sizes (the windows use it; the installed theme icon is
// the same drawing).
QIcon programIcon();

// Process set-up that must come before the QApplication: the web engine's sandbox is
// turned off only when running as root, where it refuses to start otherwise.
void prepareProcess();

namespace veltrana {
class FolderLock;
}

// One program per folder: takes the current directory's lock for the life of `lock`,
// completes what an interrupted command left there, and from then on before every
// handler completes a journal that a failed rename left. When another program holds the
// folder, shows the refusal naming it (in the language of "enru") and returns false: the
// program ends then.
bool enterProgramFolder(veltrana::FolderLock& lock);

// The application's title, "Veltrana". Only the name is set: an explicit display name
// is appended by the window system to every window title ("Veltrana - ANALYSIS —
// Veltrana").
void setApplicationTitle();

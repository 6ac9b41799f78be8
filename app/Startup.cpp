#include "app/Startup.h"

#include "app/MainWindow.h"
#include "common/FolderLock.h"
#include "forecast/ChartWindow.h"
#include "forms/Dialogs.h"
#include "forms/Dispatch.h"
#include "forms/Form.h"
#include "i18n/Language.h"
#include "library/LibraryTexts.h"
#include "library/SaveAnalysisDialog.h"
#include "model/ArimaWindow.h"
#include "model/FitReportWindow.h"
#include "model/TrendWindow.h"
#include "smoothing/SmoothingWindow.h"
#include "web/BrowserWindow.h"
#include "web/HelpWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdlib>
#include <unistd.h>

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/veltrana-%1.png").arg(size), QSize(size, size));
    return icon;
}

ProgramWindows::ProgramWindows() {
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(programIcon());
    forms::useStrongFocusFrame();
    mainWindow = new MainWindow();
    mainWindow->create();
    helpWindow = new HelpWindow();
    helpWindow->create();
    trendWindow = new TrendWindow();
    trendWindow->create();
    arimaWindow = new ArimaWindow();
    arimaWindow->create();
    saveAnalysisDialog = new SaveAnalysisDialog();
    saveAnalysisDialog->create();
    browserWindow = new BrowserWindow();
    browserWindow->create();
    smoothingWindow = new SmoothingWindow();
    smoothingWindow->create();
    chartWindow = new veltrana::ChartWindow();
    chartWindow->create();
    fitReportWindow = new veltrana::FitReportWindow();
    fitReportWindow->create();

    for (forms::Form* secondary :
         std::initializer_list<forms::Form*>{helpWindow, trendWindow, arimaWindow, saveAnalysisDialog,
                                             browserWindow, smoothingWindow, chartWindow, fitReportWindow})
        secondary->setOwner(mainWindow);
    mainWindow->trendWindow = trendWindow;
    mainWindow->arimaWindow = arimaWindow;
    mainWindow->saveAnalysisDialog = saveAnalysisDialog;
    mainWindow->smoothingWindow = smoothingWindow;
    mainWindow->helpWindow = helpWindow;
    mainWindow->browserWindow = browserWindow;
    mainWindow->chartWindow = chartWindow;
    mainWindow->fitReportWindow = fitReportWindow;
    helpWindow->showAnalysisAction = [this] { mainWindow->Show(); };
    helpWindow->showBrowserAction = [this] { browserWindow->Show(); };
}

ProgramWindows::~ProgramWindows() {
    delete fitReportWindow;
    delete chartWindow;
    delete smoothingWindow;
    delete browserWindow;
    delete saveAnalysisDialog;
    delete arimaWindow;
    delete trendWindow;
    delete helpWindow;
    delete mainWindow;
}

void prepareProcess() {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool enterProgramFolder(veltrana::FolderLock& lock) {
    using namespace veltrana;
    const Language language = readLanguageFile(Language::English);
    const FolderEntry entry = enterFolder(lock, false);
    if (entry.lock == LockStatus::Busy) {
        forms::showErrorBox(
            QString::fromStdString(libraryTexts::folderBusy(folderDisplayName(), false, language)));
        return false;
    }
    if (entry.recovery.status == RecoveryStatus::Failed)
        forms::showErrorBox(
            QString::fromStdString(libraryTexts::recoveryFailed(entry.recovery.fault, language)));
    // Only this process works in the folder now, so only its own failed renames can
    // leave a journal; stray temporaries cannot appear.
    forms::setDispatchPrelude([] {
        if (fileExists(kJournalFile)) recoverFolder();
    });
    return true;
}

void setApplicationTitle() {
    QApplication::setApplicationName(QStringLiteral("Veltrana"));
}

/*
 * Brings the program up: process settings, the folder lock with its recovery, then the windows and
 * the links between them. prepareProcess has to run before the QApplication exists, while
 * enterProgramFolder and ProgramWindows need it for their boxes and windows. ProgramWindows first
 * creates all the windows, then sets owners, and last hands out pointers and callbacks, so windows
 * reach each other through the main window or through small lambdas. Those lambdas capture the
 * ProgramWindows object, which must therefore outlive any handler that calls them.
 */
#include "ui/Startup.h"

#include "ui/MainWindow.h"
#include "common/FolderLock.h"
#include "ui/ChartWindow.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Dispatch.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "session/LibraryTexts.h"
#include "ui/SaveAnalysisDialog.h"
#include "ui/ArimaWindow.h"
#include "ui/EtsWindow.h"
#include "ui/ThetaWindow.h"
#include "ui/FitReportWindow.h"
#include "ui/TrendWindow.h"
#include "ui/BatchWindow.h"
#include "ui/SmoothingWindow.h"
#include "ui/BrowserWindow.h"
#include "ui/HelpWindow.h"
#include "workfiles/LanguageFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdlib>
#include <unistd.h>

// Gathers seven sizes from the built-in resources, so Qt can pick a near match instead of scaling
// one picture. Size 16, for example, loads ":/icons/veltrana-16.png"; a new size needs a resource
// named the same way.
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
    // Creation runs before any of the links below are set. Code reached from a create() call must
    // not count on the other windows' pointers or on callbacks such as onModelChanged.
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
    etsWindow = new EtsWindow();
    etsWindow->create();
    thetaWindow = new ThetaWindow();
    thetaWindow->create();
    batchWindow = new BatchWindow();
    batchWindow->create();

    // Every window except the main one is listed here; a new secondary window must be added by
    // hand, as well as to the destructor.
    for (forms::Form* secondary :
         std::initializer_list<forms::Form*>{helpWindow, trendWindow, arimaWindow, saveAnalysisDialog,
                                             browserWindow, smoothingWindow, chartWindow, fitReportWindow,
                                             etsWindow, thetaWindow, batchWindow})
        secondary->setOwner(mainWindow);
    mainWindow->trendWindow = trendWindow;
    mainWindow->arimaWindow = arimaWindow;
    // A changed ARIMA model and a written ETS step both end in the same refresh, so the main
    // window's planned model follows either window.
    arimaWindow->onModelChanged = [this] { mainWindow->updatePlannedModel(); };
    etsWindow->onStepWritten = [this] { mainWindow->updatePlannedModel(); };
    mainWindow->etsWindow = etsWindow;
    mainWindow->thetaWindow = thetaWindow;
    thetaWindow->onMethodChosen = [this](veltrana::ClosingMethod method) { mainWindow->closingMethodChosen(method); };
    mainWindow->saveAnalysisDialog = saveAnalysisDialog;
    saveAnalysisDialog->onSaved = [this](const QString& name) { mainWindow->analysisSaved(name); };
    mainWindow->smoothingWindow = smoothingWindow;
    mainWindow->helpWindow = helpWindow;
    mainWindow->browserWindow = browserWindow;
    mainWindow->chartWindow = chartWindow;
    mainWindow->fitReportWindow = fitReportWindow;
    mainWindow->batchWindow = batchWindow;
    // The series is imported before the main window is shown, so an import that throws leaves
    // without reaching Show.
    batchWindow->openSeriesAction = [this](const QString& path) {
        mainWindow->importDataPath(path);
        mainWindow->Show();
    };
    helpWindow->showAnalysisAction = [this] { mainWindow->Show(); };
    helpWindow->showBrowserAction = [this] { browserWindow->Show(); };
}

// The main window goes last: it owns the others, and their callbacks call into it, so it must
// still exist while they are destroyed.
ProgramWindows::~ProgramWindows() {
    delete batchWindow;
    delete thetaWindow;
    delete etsWindow;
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
    // The last argument makes setenv replace a value already in the environment.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // Qt reads this attribute while the application object is built; set later, it would have no
    // effect on context sharing.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool enterProgramFolder(veltrana::FolderLock& lock) {
    using namespace veltrana;
    // Read before the lock is tried, because each refusal below needs a language for its text.
    const Language language = readLanguageFile(Language::English);
    // The lock status decides the start. Busy refuses; Unavailable refuses when the folder is
    // writable but goes on when it is read-only.
    const FolderEntry entry = enterFolder(lock, false);
    if (entry.lock == LockStatus::Busy) {
        forms::showErrorBox(
            QString::fromStdString(libraryTexts::folderBusy(folderDisplayName(), false, language)));
        return false;
    }
    // Without the lock nothing may be written; a read-only folder can only be looked at.
    if (entry.lock == LockStatus::Unavailable && !entry.readOnly) {
        forms::showErrorBox(QString::fromStdString(
            libraryTexts::lockUnavailable(folderDisplayName(), entry.lockFault, language)));
        return false;
    }
    // A failed recovery is reported but does not stop the start: control goes on to install the
    // prelude and return true.
    if (entry.recovery.status == RecoveryStatus::Failed)
        forms::showErrorBox(QString::fromStdString(libraryTexts::recoveryFailed(entry.recovery, language)));
    // Only this process works in the folder now, so only its own failed renames can
    // leave a journal; stray temporaries cannot appear.
    forms::setDispatchPrelude([] {
        // The existence test keeps the usual case, with no journal, down to one file check before
        // each handler.
        if (fileExists(kJournalFile)) recoverFolder();
    });
    return true;
}

void setApplicationTitle() {
    QApplication::setApplicationName(QStringLiteral("Veltrana"));
}

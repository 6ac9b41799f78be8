#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "common/FolderLock.h"
#include "ui/forms/Dialogs.h"

#include <QApplication>
#include <QStandardPaths>
#include <exception>

int main(int argc, char** argv) {
    prepareProcess();
    QApplication app(argc, argv);
    setApplicationTitle();
    // Held until the program ends; the kernel lets go of it however the program ends.
    veltrana::FolderLock folderLock;
    if (!enterProgramFolder(folderLock)) return 1;
    try {
        ProgramWindows windows;
        windows.mainWindow->rememberGeometry(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/window.ini"));
        windows.mainWindow->Show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        forms::showErrorBox(QString::fromUtf8(e.what()));
        return 1;
    }
}

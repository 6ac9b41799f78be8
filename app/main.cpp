#include "app/MainWindow.h"
#include "app/Startup.h"
#include "forms/Dialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv) {
    prepareProcess();
    QApplication app(argc, argv);
    setApplicationTitle();
    try {
        ProgramWindows windows;
        windows.mainWindow->Show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        forms::showErrorBox(QString::fromUtf8(e.what()));
        return 1;
    }
}

#include "app/Startup.h"
#include "app/Unit1.h"
#include "forms/Dialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv) {
    prepareProcess();
    QApplication app(argc, argv);
    setApplicationTitle();
    try {
        createWindows();
        Form1->Show();
        const int rc = QApplication::exec();
        destroyWindows();
        return rc;
    } catch (const std::exception& e) {
        forms::showErrorBox(QString::fromUtf8(e.what()));
        return 1;
    }
}

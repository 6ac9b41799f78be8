#include "app/Startup.h"

#include "app/Unit1.h"
#include "model/Unit5.h"

#include <QCoreApplication>
#include <cstdlib>
#include <unistd.h>

TForm1* Form1 = nullptr;
TForm5* Form5 = nullptr;

void createWindows() {
    Form1 = new TForm1();
    Form1->create();
    Form5 = new TForm5();
    Form5->create();
}

void destroyWindows() {
    delete Form5;
    Form5 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

void prepareProcess() {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

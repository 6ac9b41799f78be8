#include "app/Startup.h"

#include "app/Unit1.h"
#include "library/Unit7.h"
#include "model/Unit5.h"
#include "model/Unit6.h"
#include "smoothing/Unit9.h"
#include "web/Unit2.h"
#include "web/Unit8.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdlib>
#include <unistd.h>

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;
TForm7* Form7 = nullptr;
TForm8* Form8 = nullptr;
TForm9* Form9 = nullptr;

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/veltrana-%1.png").arg(size), QSize(size, size));
    return icon;
}

void createWindows() {
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(programIcon());
    Form1 = new TForm1();
    Form1->create();
    Form2 = new TForm2();
    Form2->create();
    Form5 = new TForm5();
    Form5->create();
    Form6 = new TForm6();
    Form6->create();
    Form7 = new TForm7();
    Form7->create();
    Form8 = new TForm8();
    Form8->create();
    Form9 = new TForm9();
    Form9->create();
}

void destroyWindows() {
    delete Form9;
    Form9 = nullptr;
    delete Form8;
    Form8 = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete Form6;
    Form6 = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

void prepareProcess() {
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setApplicationTitle() {
    QApplication::setApplicationName(QStringLiteral("Veltrana"));
}

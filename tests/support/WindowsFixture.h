#pragma once
// Window tests: a fresh temporary directory, every window of the program created as at
// start-up, the main window shown, and the dialogs answered by a fake.
#include "app/Startup.h"
#include "app/Unit1.h"
#include "support/FakeDialogs.h"
#include "support/TempDir.h"

#include <QString>

namespace veltrana::test {

class WindowsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        createWindows();
        Form1->Show();
    }
    void TearDown() override {
        destroyWindows();
        TempDirTest::TearDown();
    }
    // Imports a series file written into the test directory.
    void importSeries(const std::string& name, const std::string& content) {
        writeFile(name, content);
        dialogs.answerFile(QString::fromStdString(name));
        Form1->Button1Click();
    }
    // Grabs a window to build/screenshots/<name>.png for looking at.
    static void screenshot(QWidget* w, const QString& name);

    FakeDialogs dialogs;
};

} // namespace veltrana::test

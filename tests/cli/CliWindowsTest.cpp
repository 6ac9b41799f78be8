// The runner and the windows side by side: the same choices leave the same files.
#include "common/TextFiles.h"
#include "library/Unit7.h"
#include "model/Unit5.h"
#include "model/Unit6.h"
#include "support/RunProcess.h"
#include "support/WindowsFixture.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace veltrana {
namespace {

namespace fs = std::filesystem;

const char* const kWorkingFiles[] = {"filename.tmp", "filelenght.tmp", "checked.tmp",
                                     "data0.tmp",    "analysis.tmp",   "trendexp.tmp",
                                     "par-exp.tmp",  "arma.tmp",       "par.tmp"};

class CliWindowsTest : public test::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        series = dir() + "/series.txt";
        writeFile("series.txt", readFile(test::dataFile("trend-arma-200.txt")));
    }
    // The runner in a folder of its own.
    test::ProcessResult runCliIn(const std::string& folder, const std::vector<std::string>& args) {
        fs::create_directories(folder);
        const fs::path back = fs::current_path();
        fs::current_path(folder);
        auto r = test::runCli(args);
        fs::current_path(back);
        return r;
    }
    static std::string windowForecast() {
        std::string out;
        for (int i = 0; i < Form1->CheckListBox2->count(); ++i)
            out += Form1->CheckListBox2->itemText(i).toStdString() + "\n";
        return out;
    }
    // The trend dialog's spin edits set as a user types them, then its button.
    static void addInterval(int from, int to, int separationTo, bool doubleTrend) {
        Form5->CSpinEdit1->setValue(from);
        Form5->CSpinEdit2->setValue(to);
        Form5->CSpinEdit4->setValue(separationTo);
        Form5->CheckBox1->setChecked(doubleTrend);
        Form5->Button2Click();
    }

    // "Forecast !" from item `from` (1-based), then the window's list and working files
    // against the runner's in folder "cli".
    void expectSameAsRunner(const test::ProcessResult& cli, int from, int steps, int last) {
        Form1->CheckListBox1->setItemIndex(from - 1);
        Form1->CSpinEdit1->setValue(steps);
        Form1->CSpinEdit2->setValue(last);
        Form1->Button2Click();
        ASSERT_EQ(Form1->CheckListBox2->count(), steps) << Form1->Panel1->caption().toStdString();
        EXPECT_EQ(windowForecast(), cli.out);
        for (const char* file : kWorkingFiles)
            EXPECT_EQ(readFile(file), readFile(std::string("cli/") + file)) << file;
    }
    void importInWindow() {
        dialogs.answerFile(QString::fromStdString(series));
        Form1->Button1Click();
    }
    // A trend step of one interval separated from the whole series.
    static void oneIntervalTrendStep(int from, int to) {
        Form1->N2Click();
        Form5->Panel2Click(); // the length read at start-up was none
        addInterval(from, to, 200, false);
        Form5->Button2Click(); // closes
    }

    std::string series;
};

TEST_F(CliWindowsTest, SamePlanGivesTheSameFilesAndForecast) {
    const auto cli =
        runCliIn("cli", {"run", series, "--exclude", "3,7-8", "--exclude-zero", "--trend",
                         "1-120/100,double:50-200/199", "--trend", "1-200/200", "--forecast", "150,20,3"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    importInWindow();
    Form1->CheckListBox1->setChecked(2, true);
    Form1->CheckListBox1->setChecked(6, true);
    Form1->CheckListBox1->setChecked(7, true);
    Form1->CheckBox1->setChecked(true);
    Form1->N2Click();
    Form5->Panel2Click(); // the length read at start-up was none
    addInterval(1, 120, 100, false);
    addInterval(50, 200, 199, true);
    Form5->Button2Click(); // the separation start is 200 = N now: this press closes
    oneIntervalTrendStep(1, 200);
    Form1->Button4Click();
    ASSERT_EQ(Form1->Panel1->caption(), "");
    expectSameAsRunner(cli, 150, 20, 3);
}

TEST_F(CliWindowsTest, SameTrendAndArimaPlansGiveTheSameFilesAndForecast) {
    struct Plan {
        std::vector<std::string> arima;
        std::function<void()> inDialog;
    };
    const Plan plans[] = {
        {{"--arima-variant", "1"}, [] { Form6->Panel1->onClick(); }},
        {{"--arima", "1,3,2,180"},
         [] {
             Form6->CSpinEdit1->setValue(180);
             Form6->CSpinEdit2->setValue(1);
             Form6->CSpinEdit3->setValue(3);
             Form6->CSpinEdit4->setValue(2);
         }},
    };
    for (const Plan& plan : plans) {
        std::vector<std::string> args{"run", series, "--trend", "1-200/200"};
        args.insert(args.end(), plan.arima.begin(), plan.arima.end());
        args.insert(args.end(), {"--forecast", "200,31,2"});
        const auto cli = runCliIn("cli", args);
        ASSERT_EQ(cli.exitStatus, 0) << cli.err;

        importInWindow();
        oneIntervalTrendStep(1, 200);
        Form1->N3Click();
        plan.inDialog();
        Form6->Button1Click(); // "O. K."
        Form1->Button4Click();
        ASSERT_EQ(Form1->Panel1->caption(), "");
        expectSameAsRunner(cli, 200, 31, 2);
    }
}

TEST_F(CliWindowsTest, AnalysisSavedByTheRunnerOpensInTheWindow) {
    const auto cli =
        runCliIn(".", {"run", series, "--trend", "1-200/200", "--forecast", "180,10", "--save", "abc"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    Form1->FormCreate(); // the activation reloads the list of saved analyses
    ASSERT_EQ(Form1->ListBox2->count(), 1);
    Form1->ListBox2->setItemIndex(0);
    Form1->Button5Click();
    ASSERT_EQ(Form1->Panel1->caption(), "");
    EXPECT_EQ(Form1->Panel3->caption(), "abc");
    EXPECT_EQ(Form1->Panel2->caption(), QString::fromStdString(series));
    ASSERT_EQ(Form1->ListBox1->count(), 2);
    EXPECT_EQ(Form1->ListBox1->itemText(1), "Exponential trend");
    Form1->CheckListBox1->setItemIndex(179);
    Form1->CSpinEdit1->setValue(10);
    Form1->Button2Click();
    EXPECT_EQ(windowForecast(), cli.out);
}

TEST_F(CliWindowsTest, AnalysisSavedByTheWindowForecastsInTheRunner) {
    importInWindow();
    oneIntervalTrendStep(1, 150);
    Form1->Button4Click();
    ASSERT_EQ(Form1->Panel1->caption(), "");
    Form1->Button3Click(); // "Save  New  Analysis"
    Form7->Edit1->setTextValue(QStringLiteral("win"));
    Form7->Button1Click();
    ASSERT_EQ(readFile("ans"), "win\r\n");

    Form1->CheckListBox1->setItemIndex(189);
    Form1->CSpinEdit1->setValue(15);
    Form1->Button2Click();
    const auto cli = runCliIn(".", {"forecast", "win", "--from", "190", "--steps", "15"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;
    EXPECT_EQ(cli.out, windowForecast());
}

TEST_F(CliWindowsTest, WindowsShowTheInstalledIcon) {
    const QIcon icon = Form1->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        const QImage shown =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn =
            QImage(QStringLiteral(VELTRANA_SOURCE_DIR "/app/install/icons/veltrana-%1.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(drawn.isNull()) << size;
        EXPECT_EQ(shown, drawn) << size;
    }
}

} // namespace
} // namespace veltrana

// The runner and the windows side by side: the same choices leave the same files.
#include "common/TextFiles.h"
#include "ui/forms/Colors.h"
#include "ui/SaveAnalysisDialog.h"
#include "ui/ArimaWindow.h"
#include "ui/TrendWindow.h"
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

// Carries out one plan twice, through the command-line runner and through the windows' controls,
// and demands equal results. For the plan comparisons the runner works in a subfolder "cli", so
// both sides can leave working files of the same names, which are then compared as whole texts
// along with the forecast. The tests of saved analyses instead let both sides share one folder, so
// that what one saves the other can find. A separate test compares the main window's icon with the
// drawn images.
const char* const kWorkingFiles[] = {"filename.tmp", "filelenght.tmp", "checked.tmp",
                                     "data0.tmp",    "analysis.tmp",   "trendexp.tmp",
                                     "par-exp.tmp",  "arma.tmp",       "par.tmp"};

class CliWindowsTest : public test::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The path is built from dir() because the runner gets it after the current folder has
        // changed; the bare name "series.txt" would be looked up inside "cli".
        series = dir() + "/series.txt";
        writeFile("series.txt", readFile(test::dataFile("trend-arma-200.txt")));
    }
    // The runner in a folder of its own.
    test::ProcessResult runCliIn(const std::string& folder, const std::vector<std::string>& args) {
        // An existing folder is no error here, which matters for "." and for a second run in
        // "cli".
        fs::create_directories(folder);
        const fs::path back = fs::current_path();
        // The current folder belongs to the whole process, so it is changed just for the run and
        // put back before the windows read or write their files by bare name.
        fs::current_path(folder);
        auto r = test::runCli(args);
        fs::current_path(back);
        return r;
    }
    // Ends every row with a newline, the last one too, to match the runner's output. The
    // comparison is of text, so a difference in the printed digits counts as well.
    std::string windowForecast() const {
        std::string out;
        for (int i = 0; i < mainWindow->forecastList->count(); ++i)
            out += forecastValueText(i).toStdString() + "\n";
        return out;
    }
    // The trend dialog's spin edits set as a user types them, then its button.
    void addInterval(int from, int to, int separationTo, bool doubleTrend) {
        // The arguments follow the runner's notation: "double:50-200/199" is addInterval(50, 200,
        // 199, true). The start of the separation is not set here; the dialog moves it on itself.
        trendWindow->fromSpin->setValue(from);
        trendWindow->toSpin->setValue(to);
        trendWindow->separationToSpin->setValue(separationTo);
        trendWindow->doubleTrendCheck->setChecked(doubleTrend);
        trendWindow->addInterval();
    }

    // "Forecast !" from item `from` (1-based), then the window's list and working files
    // against the runner's in folder "cli".
    void expectSameAsRunner(const test::ProcessResult& cli, int from, int steps, int last) {
        // Rows count from 0 and the runner's items from 1, so item 150 is row 149.
        mainWindow->seriesList->setItemIndex(from - 1);
        mainWindow->quantitySpin->setValue(steps);
        mainWindow->useLastSpin->setValue(last);
        mainWindow->forecast();
        // A wrong count ends the comparison here and prints the status text, which tells more than
        // a list of differing files would.
        ASSERT_EQ(mainWindow->forecastList->count(), steps) << statusText().toStdString();
        EXPECT_EQ(windowForecast(), cli.out);
        for (const char* file : kWorkingFiles)
            EXPECT_EQ(readFile(file), readFile(std::string("cli/") + file)) << file;
    }
    void importInWindow() {
        // The answer is laid ready before the call, since the file is asked for while openDataFile
        // runs.
        dialogs.answerFile(QString::fromStdString(series));
        mainWindow->openDataFile();
    }
    // A trend step of one interval separated from the whole series.
    void oneIntervalTrendStep(int from, int to) {
        addTrendStep();
        trendWindow->rereadSeriesLength(); // the length read at start-up was none
        // The separation goes up to 200, the last value, so nothing is left to separate and the
        // next press closes the dialog.
        addInterval(from, to, 200, false);
        trendWindow->addInterval(); // closes
    }

    std::string series;
};

TEST_F(CliWindowsTest, SamePlanGivesTheSameFilesAndForecast) {
    // The first --trend is one step with two intervals, the second a step of its own; the window
    // part below must add them in the same grouping and order.
    const auto cli =
        runCliIn("cli", {"run", series, "--exclude", "3,7-8", "--exclude-zero", "--trend",
                         "1-120/100,double:50-200/199", "--trend", "1-200/200", "--forecast", "150,20,3"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    importInWindow();
    // Items 3, 7 and 8 of "3,7-8" are rows 2, 6 and 7.
    mainWindow->seriesList->setChecked(2, true);
    mainWindow->seriesList->setChecked(6, true);
    mainWindow->seriesList->setChecked(7, true);
    mainWindow->excludeZeroCheck->setChecked(true);
    addTrendStep();
    trendWindow->rereadSeriesLength(); // the length read at start-up was none
    addInterval(1, 120, 100, false);
    addInterval(50, 200, 199, true);
    trendWindow->addInterval(); // the separation start is 200 = N now: this press closes
    oneIntervalTrendStep(1, 200);
    analyse();
    ASSERT_EQ(mainWindow->statusPanel->color(), forms::clLime) << statusText().toStdString();
    expectSameAsRunner(cli, 150, 20, 3);
}

TEST_F(CliWindowsTest, SameTrendAndArimaPlansGiveTheSameFilesAndForecast) {
    // Pairs the runner's arguments with the actions in the ARIMA dialog that should mean the same.
    struct Plan {
        std::vector<std::string> arima;
        std::function<void()> inDialog;
    };
    const Plan plans[] = {
        {{"--arima-variant", "1"}, [this] { arimaWindow->variant1Panel->onClick(); }},
        {{"--arima", "1,3,2,180"},
         [this] {
             // "1,3,2,180" reads as differencing 1, autoregression 3, moving average 2 and a count
             // of 180.
             arimaWindow->countSpin->setValue(180);
             arimaWindow->differencingSpin->setValue(1);
             arimaWindow->autoRegressionSpin->setValue(3);
             arimaWindow->movingAverageSpin->setValue(2);
         }},
    };
    // Both plans use the same windows and the same "cli" folder, so the second round also shows
    // that nothing left by the first gets into its results.
    for (const Plan& plan : plans) {
        std::vector<std::string> args{"run", series, "--trend", "1-200/200"};
        args.insert(args.end(), plan.arima.begin(), plan.arima.end());
        args.insert(args.end(), {"--forecast", "200,31,2"});
        const auto cli = runCliIn("cli", args);
        ASSERT_EQ(cli.exitStatus, 0) << cli.err;

        importInWindow();
        oneIntervalTrendStep(1, 200);
        addArimaStep();
        plan.inDialog();
        arimaWindow->confirm(); // "O. K."
        analyse();
        // The run succeeds; a fitted model outside the unit circle is a warning (yellow),
        // which the runner gives on standard error.
        const bool warned = cli.err.find("warning: ") != std::string::npos;
        // Whether the fit warns is not fixed in the test: the runner's standard error decides, and
        // the window has to agree by text and colour.
        if (warned) {
            EXPECT_TRUE(statusText().endsWith("forecasts will diverge")) << statusText().toStdString();
            EXPECT_EQ(mainWindow->statusPanel->color(), forms::clYellow);
        } else {
            ASSERT_EQ(mainWindow->statusPanel->color(), forms::clLime) << statusText().toStdString();
        }
        expectSameAsRunner(cli, 200, 31, 2);
    }
}

TEST_F(CliWindowsTest, AnalysisSavedByTheRunnerOpensInTheWindow) {
    // The runner works in the windows' own folder here, so the saved analysis lies where the main
    // window looks for it.
    const auto cli =
        runCliIn(".", {"run", series, "--trend", "1-200/200", "--forecast", "180,10", "--save", "abc"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    mainWindow->onActivated(); // the activation reloads the list of saved analyses
    ASSERT_EQ(mainWindow->analysesList->count(), 1);
    mainWindow->analysesList->setItemIndex(0);
    mainWindow->openAnalysis();
    ASSERT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "abc");
    EXPECT_EQ(mainWindow->fileNamePanel->caption(), QString::fromStdString(series));
    ASSERT_EQ(mainWindow->planList->count(), 2);
    EXPECT_EQ(mainWindow->planList->itemText(1), "Exponential trend");
    // Row 179 is the runner's item 180. No analyse() comes before it: the forecast has to come
    // from the opened analysis alone.
    forecastFrom(179, 10);
    EXPECT_EQ(windowForecast(), cli.out);
}

TEST_F(CliWindowsTest, AnalysisSavedByTheWindowForecastsInTheRunner) {
    importInWindow();
    // The trend is fitted on values 1 to 150 but separated from all 200, so the saved analysis has
    // to keep the two ranges apart.
    oneIntervalTrendStep(1, 150);
    analyse();
    ASSERT_EQ(mainWindow->statusPanel->color(), forms::clLime) << statusText().toStdString();
    mainWindow->saveAnalysis(); // "Save  New  Analysis"
    saveAnalysisDialog->nameEdit->setTextValue(QStringLiteral("win"));
    saveAnalysisDialog->save();
    // The list of analyses holds one name per line, ended by CR LF; the exact match also shows
    // that there is a single entry.
    ASSERT_EQ(readFile("ans"), "win\r\n");

    forecastFrom(189, 15);
    // The runner gets the name and no series, so the data must come from what the window saved.
    // Row 189 is its item 190.
    const auto cli = runCliIn(".", {"forecast", "win", "--from", "190", "--steps", "15"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;
    EXPECT_EQ(cli.out, windowForecast());
}

TEST_F(CliWindowsTest, WindowsShowTheInstalledIcon) {
    const QIcon icon = mainWindow->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        // Both images are brought to one format, because QImage compares unequal when formats
        // differ. With premultiplied alpha, fully transparent pixels are equal whatever colour
        // they had.
        const QImage shown =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn =
            QImage(QStringLiteral(VELTRANA_SOURCE_DIR "/ui/install/icons/veltrana-%1.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A PNG that cannot be loaded gives a null image; stopping here names its size.
        ASSERT_FALSE(drawn.isNull()) << size;
        EXPECT_EQ(shown, drawn) << size;
    }
}

} // namespace
} // namespace veltrana

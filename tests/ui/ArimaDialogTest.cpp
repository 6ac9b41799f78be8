#include "common/NumberFormat.h"
#include "ui/forms/Colors.h"
#include "ui/ArimaWindow.h"
#include "ui/TrendWindow.h"
#include "support/SimulatedSeries.h"
#include "support/WindowsFixture.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include <string>

namespace veltrana {
namespace {

const std::string kDialogRecord = "120\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n";

class ArimaDialogTest : public test::WindowsTest {
  protected:
    // Imports a series of n values (a simulated AR(1) around 500).
    void importLength(int n, const char* name = "s.txt") {
        std::string s;
        for (double v : test::simulateArma({0.6}, {}, 500, n, 17, 10))
            s += formatReal(v) + "\n";
        importSeries(name, s);
    }
    // A series of 120 values, the dialog initialised once with that length (as for a
    // user who has opened it before), then the ARIMA command.
    void startArima() {
        importLength(120);
        arimaWindow->onActivated();
        addArimaStep();
    }
    void expectOrders(int count, int d, int p, int q) {
        EXPECT_EQ(arimaWindow->countSpin->Value(), count);
        EXPECT_EQ(arimaWindow->differencingSpin->Value(), d);
        EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), p);
        EXPECT_EQ(arimaWindow->movingAverageSpin->Value(), q);
    }
};

TEST_F(ArimaDialogTest, CommandAddsTheClosingStepAndOkWritesOneRecord) {
    startArima();
    EXPECT_TRUE(arimaWindow->Visible());
    EXPECT_EQ(arimaWindow->caption(), "ARIMA");
    EXPECT_EQ(mainWindow->planList->items(), (QStringList{"1", "ARIMA"}));
    EXPECT_EQ(mainWindow->state.stepCursor, 1);
    EXPECT_EQ(mainWindow->state.stepCount, 1);
    EXPECT_EQ(mainWindow->state.methodSteps[1], kMethodArima);
    EXPECT_EQ(mainWindow->state.methodCode, kMethodArima);
    EXPECT_EQ(mainWindow->state.planReady, 1);
    EXPECT_EQ(mainWindow->state.methodsOpen, 0);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clAqua);
    expectOrders(120, 1, 7, 1);
    EXPECT_FALSE(arimaWindow->excludeZeroCheck->isVisible());
    EXPECT_FALSE(exists("arma.tmp")); // nothing until the dialog closes
    screenshot(arimaWindow, QStringLiteral("arima-english"));

    arimaWindow->okButton->Click();
    EXPECT_FALSE(arimaWindow->Visible());
    arimaWindow->Close(); // a later close appends nothing
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

TEST_F(ArimaDialogTest, PresetThenCloseBoxWritesThePreset) {
    startArima();
    arimaWindow->variant3Panel->onClick(); // "Variant 3"
    expectOrders(120, 0, 10, 4);
    arimaWindow->Close();
    EXPECT_EQ(readFile("arma.tmp"), "120\n0\n0\n10\n4\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

TEST_F(ArimaDialogTest, VariantOneIsTheWholeInitialisation) {
    startArima();
    arimaWindow->variant2Panel->onClick(); // "Variant 2"
    expectOrders(120, 0, 7, 4);
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton); // Russian
    EXPECT_EQ(arimaWindow->autoRegressionLabel->caption(), "Auto Regression:"); // until it re-reads
    arimaWindow->variant1Panel->onClick(); // rereads the interface language as well
    expectOrders(120, 1, 7, 1);
    EXPECT_EQ(arimaWindow->caption(), "АРСС");
    EXPECT_EQ(arimaWindow->autoRegressionLabel->caption(), "Авторегрессия:");
    EXPECT_EQ(arimaWindow->variant1Panel->caption(), "Вариант 1");
}

// A record that cannot be written is said in the interface language.
TEST_F(ArimaDialogTest, AnUnwritableRecordIsSaidInTheInterfaceLanguage) {
    const std::pair<bool, QString> cases[] = {{false, QStringLiteral("Could not write \"arma.tmp\"")},
                                              {true, QStringLiteral("Не удалось записать \"arma.tmp\"")}};
    for (const auto& [russian, expected] : cases) {
        startArima();
        if (russian) QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
        std::filesystem::remove_all("arma.tmp");
        std::filesystem::create_directory("arma.tmp");
        arimaWindow->variant1Panel->onClick(); // takes the language
        dialogs.errors.clear();
        QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
        ASSERT_FALSE(dialogs.errors.empty()) << russian;
        EXPECT_EQ(dialogs.errors.back(), expected);
        arimaWindow->Close();
        std::filesystem::remove_all("arma.tmp");
    }
}

TEST_F(ArimaDialogTest, ReactivationPutsTheValuesBack) {
    startArima();
    arimaWindow->autoRegressionSpin->setValue(3);
    forms::Form::activated(mainWindow); // the user clicks into the main window and back
    forms::Form::activated(arimaWindow);
    expectOrders(120, 1, 7, 1);
    EXPECT_FALSE(exists("arma.tmp"));
    arimaWindow->autoRegressionSpin->setValue(3);
    arimaWindow->okButton->Click();
    EXPECT_EQ(readFile("arma.tmp"), "120\n1\n0\n3\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

// Every activation takes the current series length before the values: the count is the
// length, not one clamped by the limit an earlier activation left.
TEST_F(ArimaDialogTest, CountIsTheCurrentLengthOnEveryActivation) {
    // Start-up found no "filelenght.tmp": its limit was 0, below the lower limit 1.
    importLength(120);
    addArimaStep();
    EXPECT_EQ(arimaWindow->countSpin->Value(), 120);
    arimaWindow->okButton->Click();
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);

    // A longer series, then a shorter one.
    for (int n : {200, 60}) {
        importLength(n, "other.txt");
        addArimaStep();
        EXPECT_EQ(arimaWindow->countSpin->Value(), n);
        EXPECT_EQ(arimaWindow->countSpin->MaxValue(), n);
        arimaWindow->okButton->Click();
    }
}

TEST_F(ArimaDialogTest, RefusalsLeaveThePlanAndTheDialogAlone) {
    startArima();
    arimaWindow->okButton->Click();
    addArimaStep(); // the plan already ends with ARIMA
    EXPECT_EQ(statusText(), "ARIMA is a total method ...");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    addTrendStep(); // and so does the trend command
    EXPECT_EQ(statusText(), "ARIMA is a total method ...");
    mainWindow->state.alreadyAnalysed = 1; // as after opening a saved analysis
    addArimaStep();
    EXPECT_EQ(statusText(), "Analysis is already complete");
    EXPECT_FALSE(arimaWindow->Visible());
    EXPECT_EQ(mainWindow->state.stepCount, 1);
    EXPECT_EQ(mainWindow->planList->count(), 2);
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

TEST_F(ArimaDialogTest, NinthStepMayBeArimaButNotTheTenth) {
    importLength(120);
    for (int i = 0; i < 8; ++i) {
        addTrendStep();
        trendWindow->Close();
    }
    addArimaStep();
    EXPECT_EQ(mainWindow->state.stepCount, 9);
    EXPECT_EQ(mainWindow->planList->itemText(17), "ARIMA");
    arimaWindow->Close();

    importLength(120, "again.txt");
    for (int i = 0; i < 9; ++i) {
        addTrendStep();
        trendWindow->Close();
    }
    addArimaStep();
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->state.stepCount, 9);
    EXPECT_FALSE(arimaWindow->Visible());
}

TEST_F(ArimaDialogTest, AfterARunTheCommandStartsANewPlanInRussian) {
    startArima();
    arimaWindow->okButton->Click();
    mainWindow->switchLanguage(); // Russian
    mainWindow->state.freshPlanPending = 1;
    mainWindow->state.methodsOpen = 1;
    mainWindow->analysisNamePanel->setCaption("old");
    addArimaStep();
    EXPECT_FALSE(exists("arma.tmp")); // the previous plan's record is gone
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), QString::fromUtf8("Новый анализ"));
    EXPECT_EQ(mainWindow->planList->items(), (QStringList{"1", "АРСС"}));
    EXPECT_EQ(arimaWindow->caption(), "АРСС");
    EXPECT_EQ(arimaWindow->analyseLabel->caption(), "Анализировать");
    EXPECT_EQ(arimaWindow->differencingLabel->caption(), "Порядок производной:");
    EXPECT_EQ(arimaWindow->okButton->caption(), "O. K.");
    screenshot(arimaWindow, QStringLiteral("arima-russian"));
    arimaWindow->okButton->Click();
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

// The whole road: the dialog's record, then "Analyse !" runs the fit.
TEST_F(ArimaDialogTest, RunFitsTheModelOfTheRecord) {
    startArima();
    analyse(); // the dialog still has its record open
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    arimaWindow->variant2Panel->onClick(); // d = 0, p = 7, q = 4
    arimaWindow->okButton->Click();
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    int lines = 0;
    for (char ch : readFile("par.tmp"))
        lines += ch == '\n';
    EXPECT_EQ(lines, 12);
}

} // namespace
} // namespace veltrana

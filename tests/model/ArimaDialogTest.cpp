#include "common/NumberFormat.h"
#include "forms/Colors.h"
#include "model/Unit5.h"
#include "model/Unit6.h"
#include "support/SimulatedSeries.h"
#include "support/WindowsFixture.h"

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
        Form6->FormCreate();
        Form1->N3Click();
    }
    static void expectOrders(int count, int d, int p, int q) {
        EXPECT_EQ(Form6->CSpinEdit1->Value(), count);
        EXPECT_EQ(Form6->CSpinEdit2->Value(), d);
        EXPECT_EQ(Form6->CSpinEdit3->Value(), p);
        EXPECT_EQ(Form6->CSpinEdit4->Value(), q);
    }
};

TEST_F(ArimaDialogTest, CommandAddsTheClosingStepAndOkWritesOneRecord) {
    startArima();
    EXPECT_TRUE(Form6->Visible());
    EXPECT_EQ(Form6->caption(), "ARIMA");
    EXPECT_EQ(Form1->ListBox1->items(), (QStringList{"1", "ARIMA"}));
    EXPECT_EQ(Form1->state.stepCursor, 1);
    EXPECT_EQ(Form1->state.stepCount, 1);
    EXPECT_EQ(Form1->state.methodSteps[1], kMethodArima);
    EXPECT_EQ(Form1->state.methodCode, kMethodArima);
    EXPECT_EQ(Form1->state.planReady, 1);
    EXPECT_EQ(Form1->state.methodsOpen, 0);
    EXPECT_EQ(Form1->Panel1->color(), forms::clAqua);
    expectOrders(120, 1, 7, 1);
    EXPECT_FALSE(Form6->CheckBox1->isVisible());
    EXPECT_FALSE(exists("arma.tmp")); // nothing until the dialog closes
    screenshot(Form6, QStringLiteral("arima-english"));

    Form6->Button1->Click();
    EXPECT_FALSE(Form6->Visible());
    Form6->Close(); // a later close appends nothing
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

TEST_F(ArimaDialogTest, PresetThenCloseBoxWritesThePreset) {
    startArima();
    Form6->Panel3->onClick(); // "Variant 3"
    expectOrders(120, 0, 10, 4);
    Form6->Close();
    EXPECT_EQ(readFile("arma.tmp"), "120\n0\n0\n10\n4\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

TEST_F(ArimaDialogTest, VariantOneIsTheWholeInitialisation) {
    startArima();
    Form6->Panel2->onClick(); // "Variant 2"
    expectOrders(120, 0, 7, 4);
    writeFile("enru", "1\n"); // "Variant 1" rereads the language as well
    Form6->Panel1->onClick();
    expectOrders(120, 1, 7, 1);
    EXPECT_EQ(Form6->caption(), "АРСС");
    EXPECT_EQ(Form6->Label4->caption(), "Авторегрессия:");
    EXPECT_EQ(Form6->Panel1->caption(), "Вариант 1");
}

TEST_F(ArimaDialogTest, ReactivationPutsTheValuesBack) {
    startArima();
    Form6->CSpinEdit3->setValue(3);
    forms::TForm::activated(Form1); // the user clicks into the main window and back
    forms::TForm::activated(Form6);
    expectOrders(120, 1, 7, 1);
    EXPECT_FALSE(exists("arma.tmp"));
    Form6->CSpinEdit3->setValue(3);
    Form6->Button1->Click();
    EXPECT_EQ(readFile("arma.tmp"), "120\n1\n0\n3\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

// The count is set before its limit is raised: an activation clamps it to the limit the
// previous one left.
TEST_F(ArimaDialogTest, CountIsClampedByThePreviousLength) {
    // Start-up found no "filelenght.tmp": the limit became 0, below the lower limit 1.
    importLength(120);
    Form1->N3Click();
    EXPECT_EQ(Form6->CSpinEdit1->Value(), 0);
    Form6->Panel2->onClick();
    EXPECT_EQ(Form6->CSpinEdit1->Value(), 120);
    Form6->Button1->Click();

    // A longer series: the first activation shows the old length, a second the new one.
    importLength(200, "long.txt");
    Form1->N3Click();
    EXPECT_EQ(Form6->CSpinEdit1->Value(), 120);
    forms::TForm::activated(Form1);
    forms::TForm::activated(Form6);
    EXPECT_EQ(Form6->CSpinEdit1->Value(), 200);
    EXPECT_EQ(Form6->CSpinEdit1->MaxValue(), 200);
}

TEST_F(ArimaDialogTest, RefusalsLeaveThePlanAndTheDialogAlone) {
    startArima();
    Form6->Button1->Click();
    Form1->N3Click(); // the plan already ends with ARIMA
    EXPECT_EQ(Form1->Panel1->caption(), "ARIMA is a total method ...");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    Form1->N2Click(); // and so does the trend command
    EXPECT_EQ(Form1->Panel1->caption(), "ARIMA is a total method ...");
    Form1->state.alreadyAnalysed = 1; // as after opening a saved analysis
    Form1->N3Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Analysis is already complete");
    EXPECT_FALSE(Form6->Visible());
    EXPECT_EQ(Form1->state.stepCount, 1);
    EXPECT_EQ(Form1->ListBox1->count(), 2);
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

TEST_F(ArimaDialogTest, NinthStepMayBeArimaButNotTheTenth) {
    importLength(120);
    for (int i = 0; i < 8; ++i) {
        Form1->N2Click();
        Form5->Close();
    }
    Form1->N3Click();
    EXPECT_EQ(Form1->state.stepCount, 9);
    EXPECT_EQ(Form1->ListBox1->itemText(17), "ARIMA");
    Form6->Close();

    importLength(120, "again.txt");
    for (int i = 0; i < 9; ++i) {
        Form1->N2Click();
        Form5->Close();
    }
    Form1->N3Click();
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    EXPECT_EQ(Form1->state.stepCount, 9);
    EXPECT_FALSE(Form6->Visible());
}

TEST_F(ArimaDialogTest, AfterARunTheCommandStartsANewPlanInRussian) {
    startArima();
    Form6->Button1->Click();
    Form1->Panel4Click(); // Russian
    Form1->state.freshPlanPending = 1;
    Form1->state.methodsOpen = 1;
    Form1->Panel3->setCaption("old");
    Form1->N3Click();
    EXPECT_FALSE(exists("arma.tmp")); // the previous plan's record is gone
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis");
    EXPECT_EQ(Form1->ListBox1->items(), (QStringList{"1", "АРСС"}));
    EXPECT_EQ(Form6->caption(), "АРСС");
    EXPECT_EQ(Form6->Label1->caption(), "Анализировать");
    EXPECT_EQ(Form6->Label3->caption(), "Порядок производной:");
    EXPECT_EQ(Form6->Button1->caption(), "O. K.");
    screenshot(Form6, QStringLiteral("arima-russian"));
    Form6->Button1->Click();
    EXPECT_EQ(readFile("arma.tmp"), kDialogRecord);
}

// The whole road: the dialog's record, then "Analyse !" runs the fit.
TEST_F(ArimaDialogTest, RunFitsTheModelOfTheRecord) {
    startArima();
    Form1->Button4Click(); // the dialog still has its record open
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    Form6->Panel2->onClick(); // d = 0, p = 7, q = 4
    Form6->Button1->Click();
    Form1->Button4Click();
    ASSERT_EQ(Form1->state.resultsReady, 1) << Form1->Panel1->caption().toStdString();
    int lines = 0;
    for (char ch : readFile("par.tmp"))
        lines += ch == '\n';
    EXPECT_EQ(lines, 12);
}

} // namespace
} // namespace veltrana

#include "forms/Colors.h"
#include "model/Unit5.h"
#include "support/WindowsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrana {
namespace {

class TrendDialogTest : public test::WindowsTest {
  protected:
    // Imports a series of n points and chooses "Trend". The dialog is first initialised
    // with n as if it had been opened before on a series of that length, so its spin
    // edits take the values as shown to a returning user.
    void startTrend(int n) {
        writeFile("filelenght.tmp", std::to_string(n) + "\n");
        Form5->FormCreate();
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += std::to_string(i) + "\n";
        importSeries("s.txt", s);
        Form1->N2Click();
    }
    static void pressButton(int separationTo) {
        Form5->CSpinEdit4->setValue(separationTo);
        Form5->Button2->Click();
    }
};

TEST_F(TrendDialogTest, TrendCommandAddsTheStepAndOpensTheDialog) {
    startTrend(120);
    EXPECT_TRUE(Form5->Visible());
    EXPECT_EQ(Form5->caption(), "Veltrana - TREND");
    EXPECT_EQ(Form1->ListBox1->items(), (QStringList{"1", "Exponential trend"}));
    EXPECT_EQ(Form1->state.stepCursor, 1);
    EXPECT_EQ(Form1->state.stepCount, 1);
    EXPECT_EQ(Form1->state.methodSteps[1], 1);
    EXPECT_EQ(Form1->state.planReady, 1);
    EXPECT_EQ(Form1->Panel1->caption(), "");
    EXPECT_EQ(Form1->Panel1->color(), forms::clAqua);
    EXPECT_EQ(Form5->CSpinEdit1->Value(), 1);
    EXPECT_EQ(Form5->CSpinEdit2->Value(), 120);
    EXPECT_EQ(Form5->CSpinEdit4->Value(), 120);
    EXPECT_EQ(Form5->Panel1->caption(), "1");
    EXPECT_EQ(Form5->CheckBox1->caption(), "\"Double trend\"");
    EXPECT_FALSE(exists("trendexp.tmp")); // nothing until an interval is added or the dialog closes
    screenshot(Form5, QStringLiteral("trend-english"));
}

TEST_F(TrendDialogTest, ButtonTwiceGivesOneRecordAndTheMarker) {
    startTrend(120);
    Form5->Button2->Click();
    EXPECT_EQ(Form5->Panel1->caption(), "120");
    EXPECT_TRUE(Form5->Visible());
    Form5->Button2->Click();
    EXPECT_FALSE(Form5->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendDialogTest, SeparationsChainAndThePresetsFollow) {
    startTrend(120);
    pressButton(40);
    EXPECT_EQ(Form5->Panel1->caption(), "41");
    EXPECT_EQ(Form5->CSpinEdit1->Value(), 41);
    EXPECT_EQ(Form5->CSpinEdit2->Value(), 120);
    EXPECT_EQ(Form5->CSpinEdit4->Value(), 120);
    EXPECT_EQ(Form5->CSpinEdit4->MinValue(), 41);
    pressButton(30); // below the start: the spin edit keeps it at the start
    EXPECT_EQ(Form5->Panel1->caption(), "42");
    Form5->CheckBox1->setChecked(true);
    pressButton(80);
    Form5->CheckBox1->setChecked(false);
    pressButton(120);
    Form5->Button2->Click();
    EXPECT_FALSE(Form5->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n"
                                        "1\n80\n41\n120\n1\n41\n41\n"
                                        "2\n79\n42\n120\n39\n42\n80\n"
                                        "1\n40\n81\n120\n40\n81\n120\n"
                                        "314159\n");
}

TEST_F(TrendDialogTest, CloseBoxAddsTheShownRecord) {
    startTrend(120);
    Form5->CheckBox1->setChecked(true);
    Form5->Close();
    EXPECT_EQ(readFile("trendexp.tmp"), "2\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendDialogTest, OnePointSeriesGivesAnEmptyBlock) {
    startTrend(1);
    Form5->Button2->Click();
    EXPECT_FALSE(Form5->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "314159\n");
}

TEST_F(TrendDialogTest, CommandIsRefusedWhenThePlanTakesNoMoreMethods) {
    const struct {
        int methodsOpen, alreadyAnalysed;
        const char* message;
    } cases[] = {
        {0, 0, "ARIMA is a total method ..."},
        {1, 1, "Analysis is already complete"},
        {0, 1, "Analysis is already complete"},
    };
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n");
    for (const auto& c : cases) {
        Form1->state.methodsOpen = c.methodsOpen;
        Form1->state.alreadyAnalysed = c.alreadyAnalysed;
        Form1->N2Click();
        EXPECT_EQ(Form1->Panel1->caption(), c.message);
        EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
        EXPECT_FALSE(Form5->Visible());
        EXPECT_EQ(Form1->state.stepCount, 0);
        EXPECT_EQ(Form1->ListBox1->count(), 0);
    }
}

TEST_F(TrendDialogTest, SecondTrendWhileTheDialogIsOpenIsRefused) {
    startTrend(10);
    Form1->N2Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Close the trend window first: its step is still open");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    EXPECT_EQ(Form1->state.stepCount, 1);
    EXPECT_EQ(Form1->ListBox1->count(), 2);
    Form5->Close();
    Form1->N2Click(); // closed: a second trend step with a block of its own
    EXPECT_EQ(Form1->state.stepCount, 2);
    EXPECT_EQ(Form1->ListBox1->items(), (QStringList{"1", "Exponential trend", "2", "Exponential trend"}));
}

TEST_F(TrendDialogTest, AfterARunTheCommandStartsANewPlanInEitherLanguage) {
    startTrend(10);
    Form5->Close();
    Form1->Panel4Click(); // Russian
    Form1->state.freshPlanPending = 1;
    Form1->Panel3->setCaption("old");
    Form1->N2Click();
    EXPECT_FALSE(exists("trendexp.tmp")); // the previous plan's block is gone
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis");
    EXPECT_EQ(Form1->ListBox1->items(), (QStringList{"1", "Экспоненциальный тренд"}));
    EXPECT_EQ(Form1->state.stepCount, 1);
    EXPECT_EQ(Form5->caption(), "Велтрана - ТРЕНД");
    EXPECT_EQ(Form5->Panel2->caption(), "Установить длину ряда");
    EXPECT_EQ(Form5->Button2->caption(), "Добавить интервал / Закрыть окно");
    EXPECT_EQ(Form5->CheckBox1->caption(), "\"Double trend\"");
    screenshot(Form5, QStringLiteral("trend-russian"));
}

TEST_F(TrendDialogTest, LongerSeriesShowsTheOldLengthUntilInstalled) {
    startTrend(120);
    Form5->Close();
    std::string s;
    for (int i = 1; i <= 200; ++i)
        s += "1\n";
    importSeries("long.txt", s);
    Form1->N2Click();
    EXPECT_EQ(Form5->CSpinEdit2->Value(), 120);
    EXPECT_EQ(Form5->CSpinEdit4->Value(), 120);
    Form5->Panel2Click();
    EXPECT_EQ(Form5->CSpinEdit2->Value(), 200);
    EXPECT_EQ(Form5->CSpinEdit4->Value(), 200);
    EXPECT_EQ(Form5->CSpinEdit1->Value(), 1);
    EXPECT_EQ(Form5->CSpinEdit1->MaxValue(), 200);
}

TEST_F(TrendDialogTest, ReactivationRestartsTheSeparation) {
    startTrend(120);
    pressButton(40);
    forms::TForm::activated(Form1); // the user clicks into the main window and back
    forms::TForm::activated(Form5);
    EXPECT_EQ(Form5->Panel1->caption(), "1");
    EXPECT_EQ(Form5->CSpinEdit1->Value(), 1);
    Form5->Close();
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n1\n120\n1\n120\n120\n1\n120\n314159\n");
}

} // namespace
} // namespace veltrana

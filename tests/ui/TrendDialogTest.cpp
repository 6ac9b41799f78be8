/*
 * Drives the trend dialog through its spin edits, interval button, closing and reactivation, and
 * checks what reaches the plan and trendexp.tmp. A test imports a series and gives the trend
 * command, which adds a plan step and opens the dialog. Presses of the button and the closing then
 * append records to the file, and the step stays open until the dialog closes. In the expected
 * files a record is seven lines, and 314159 ends the block. The step counters and the status panel
 * of the main window show whether a command was accepted.
 */
#include "ui/forms/Colors.h"
#include "ui/TrendWindow.h"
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
        trendWindow->onActivated();
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += std::to_string(i) + "\n";
        importSeries("s.txt", s);
        addTrendStep();
    }
    // Only the end of the separation is set; its start is left to the dialog, so consecutive calls
    // chain. The spin edit limits the value: after a separation ending at 40, a call with 30 is
    // taken as 41.
    void pressButton(int separationTo) {
        trendWindow->separationToSpin->setValue(separationTo);
        trendWindow->addIntervalButton->Click();
    }
};

TEST_F(TrendDialogTest, TrendCommandAddsTheStepAndOpensTheDialog) {
    startTrend(120);
    EXPECT_TRUE(trendWindow->Visible());
    EXPECT_EQ(trendWindow->caption(), "Veltrana - TREND");
    EXPECT_EQ(mainWindow->planList->items(), (QStringList{"1", "Exponential trend"}));
    EXPECT_EQ(mainWindow->state.stepCursor, 1);
    EXPECT_EQ(mainWindow->state.stepCount, 1);
    // Steps are numbered from 1 here: the first one is found at index 1, the value of stepCursor.
    EXPECT_EQ(mainWindow->state.methodSteps[1], 1);
    EXPECT_EQ(mainWindow->state.planReady, 1);
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clAqua);
    EXPECT_EQ(trendWindow->fromSpin->Value(), 1);
    EXPECT_EQ(trendWindow->toSpin->Value(), 120);
    EXPECT_EQ(trendWindow->separationToSpin->Value(), 120);
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "1");
    EXPECT_EQ(trendWindow->doubleTrendCheck->caption(), "\"Double trend\"");
    EXPECT_FALSE(exists("trendexp.tmp")); // nothing until an interval is added or the dialog closes
    screenshot(trendWindow, QStringLiteral("trend-english"));
}

TEST_F(TrendDialogTest, ButtonTwiceGivesOneRecordAndTheMarker) {
    startTrend(120);
    // The offered separation 1 to 120 already reaches the end of the series. The first press
    // therefore leaves nothing to add, and the panel stays at 120 instead of moving on to 121. The
    // second press only closes the dialog, so the file has one record, not two.
    trendWindow->addIntervalButton->Click();
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "120");
    EXPECT_TRUE(trendWindow->Visible());
    trendWindow->addIntervalButton->Click();
    EXPECT_FALSE(trendWindow->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendDialogTest, SeparationsChainAndThePresetsFollow) {
    startTrend(120);
    // The next separation starts one past the end of this one, at 41. The lower limit of the end
    // spin edit moves along with it, which is what makes the next press with 30 land on 41.
    pressButton(40);
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "41");
    EXPECT_EQ(trendWindow->fromSpin->Value(), 41);
    EXPECT_EQ(trendWindow->toSpin->Value(), 120);
    EXPECT_EQ(trendWindow->separationToSpin->Value(), 120);
    EXPECT_EQ(trendWindow->separationToSpin->MinValue(), 41);
    pressButton(30); // below the start: the spin edit keeps it at the start
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "42");
    // Checked for the separation 42 to 80 only, so just that record begins with 2; the others
    // begin with 1.
    trendWindow->doubleTrendCheck->setChecked(true);
    pressButton(80);
    trendWindow->doubleTrendCheck->setChecked(false);
    pressButton(120);
    trendWindow->addIntervalButton->Click();
    EXPECT_FALSE(trendWindow->Visible());
    // A record is the kind, then length, start and end of the interval, then length, start and end
    // of the separation. In the third one, 79 is 120 - 42 + 1 and 39 is 80 - 42 + 1. The second is
    // the press with 30: a separation of the single point 41, with length 1.
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n"
                                        "1\n80\n41\n120\n1\n41\n41\n"
                                        "2\n79\n42\n120\n39\n42\n80\n"
                                        "1\n40\n81\n120\n40\n81\n120\n"
                                        "314159\n");
}

TEST_F(TrendDialogTest, CloseBoxAddsTheShownRecord) {
    startTrend(120);
    trendWindow->doubleTrendCheck->setChecked(true);
    // No press comes before this, so the record can only come from the closing, and it carries the
    // checked box as its leading 2.
    trendWindow->Close();
    EXPECT_EQ(readFile("trendexp.tmp"), "2\n120\n1\n120\n120\n1\n120\n314159\n");
}

TEST_F(TrendDialogTest, OnePointSeriesGivesAnEmptyBlock) {
    startTrend(1);
    // A single point makes no interval: one press is enough to close the dialog, and the file gets
    // the end marker without a record.
    trendWindow->addIntervalButton->Click();
    EXPECT_FALSE(trendWindow->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "314159\n");
}

TEST_F(TrendDialogTest, CommandIsRefusedWhenThePlanTakesNoMoreMethods) {
    // The last row fixes the precedence: with both conditions present, the message about the
    // completed analysis wins over the one about ARIMA.
    const struct {
        int methodsOpen, alreadyAnalysed;
        const char* message;
    } cases[] = {
        {0, 0, "ARIMA is a total method ..."},
        {1, 1, "Analysis is already complete"},
        {0, 1, "Analysis is already complete"},
    };
    // One import serves all the cases, because a refused command leaves the plan empty and each
    // pass sets both state fields again.
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n");
    for (const auto& c : cases) {
        mainWindow->state.methodsOpen = c.methodsOpen;
        mainWindow->state.alreadyAnalysed = c.alreadyAnalysed;
        addTrendStep();
        EXPECT_EQ(statusText(), c.message);
        EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
        EXPECT_FALSE(trendWindow->Visible());
        EXPECT_EQ(mainWindow->state.stepCount, 0);
        EXPECT_EQ(mainWindow->planList->count(), 0);
    }
}

TEST_F(TrendDialogTest, SecondTrendWhileTheDialogIsOpenIsRefused) {
    startTrend(10);
    addTrendStep();
    EXPECT_EQ(statusText(), "Close the trend window first: its step is still open");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->state.stepCount, 1);
    // The plan list takes two entries per step, its number and its name, so a count of 2 is still
    // one step.
    EXPECT_EQ(mainWindow->planList->count(), 2);
    trendWindow->Close();
    addTrendStep(); // closed: a second trend step with a block of its own
    EXPECT_EQ(mainWindow->state.stepCount, 2);
    EXPECT_EQ(mainWindow->planList->items(),
              (QStringList{"1", "Exponential trend", "2", "Exponential trend"}));
}

TEST_F(TrendDialogTest, AfterARunTheCommandStartsANewPlanInEitherLanguage) {
    startTrend(10);
    trendWindow->Close();
    mainWindow->switchLanguage(); // Russian
    // Set by hand in place of a real run. The next command then has to drop the old plan, so the
    // step count is 1 afterwards and not 2.
    mainWindow->state.freshPlanPending = 1;
    // A caption unlike the expected one, so that the check below proves the command replaced it.
    mainWindow->analysisNamePanel->setCaption("old");
    addTrendStep();
    EXPECT_FALSE(exists("trendexp.tmp")); // the previous plan's block is gone
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), QString::fromUtf8("Новый анализ"));
    EXPECT_EQ(mainWindow->planList->items(), (QStringList{"1", "Экспоненциальный тренд"}));
    EXPECT_EQ(mainWindow->state.stepCount, 1);
    EXPECT_EQ(trendWindow->caption(), "Велтрана - ТРЕНД");
    EXPECT_EQ(trendWindow->seriesLengthPanel->caption(), "Установить длину ряда");
    EXPECT_EQ(trendWindow->addIntervalButton->caption(), "Добавить интервал / Закрыть окно");
    EXPECT_EQ(trendWindow->doubleTrendCheck->caption(), "\"Double trend\"");
    screenshot(trendWindow, QStringLiteral("trend-russian"));
}

// Every activation takes the current series length before the values, so a longer or a
// shorter series is offered whole at once; "Install a length" keeps doing the same.
TEST_F(TrendDialogTest, EveryActivationOffersTheCurrentSeries) {
    startTrend(120);
    trendWindow->Close();
    // Both directions from 120 matter. With a stale limit, 200 would be cut to 120, and 50 would
    // leave a maximum beyond the end of the series.
    for (int n : {200, 50}) {
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += "1\n";
        importSeries("other.txt", s);
        addTrendStep();
        EXPECT_EQ(trendWindow->fromSpin->Value(), 1);
        EXPECT_EQ(trendWindow->toSpin->Value(), n);
        EXPECT_EQ(trendWindow->separationToSpin->Value(), n);
        EXPECT_EQ(trendWindow->fromSpin->MaxValue(), n);
        // The length is already current after the activation, so rereading it must leave the
        // offered values alone.
        trendWindow->rereadSeriesLength();
        EXPECT_EQ(trendWindow->toSpin->Value(), n);
        EXPECT_EQ(trendWindow->separationToSpin->Value(), n);
        // Needed before the next pass, since a trend command is refused while the dialog is open.
        trendWindow->Close();
    }
}

TEST_F(TrendDialogTest, ReactivationRestartsTheSeparation) {
    startTrend(120);
    pressButton(40);
    // The activations are raised directly, without relying on the window system to move the focus.
    forms::Form::activated(mainWindow); // the user clicks into the main window and back
    forms::Form::activated(trendWindow);
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "1");
    EXPECT_EQ(trendWindow->fromSpin->Value(), 1);
    trendWindow->Close();
    // The restart resets the fields but not the file. The record for 1 to 40 stays, and the
    // closing adds a second one for the whole series, 1 to 120.
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n40\n1\n40\n1\n120\n1\n120\n120\n1\n120\n314159\n");
}

} // namespace
} // namespace veltrana

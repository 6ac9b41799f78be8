/*
 * Tests the smoothing window, which sums runs of neighbouring values from a chosen file and saves
 * the sums to another. Each test starts with the window open and ten.txt on disk; a source is
 * chosen first, then the window length and step are set and the save is asked for. The order of
 * the checks matters: bad lengths, an absent source and an overflowing sum must stop the save
 * before its dialog, which the tests prove by counting the recorded requests. Activating the
 * window again picks up the language and forgets the source, so tests that do this choose the file
 * once more.
 */
#include "ui/SmoothingWindow.h"
#include "ui/forms/Dispatch.h"
#include "support/WindowsFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

class SmoothingWindowTest : public test::WindowsTest {
  protected:
    // The base set-up has to run first, since the lines after it use the fixture's folder and main
    // window.
    void SetUp() override {
        WindowsTest::SetUp();
        writeFile("ten.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
        mainWindow->showSmoothing();
    }
    // The answer is queued before the call that opens the dialog. The name is not checked here, so
    // a file that does not exist can be passed on purpose.
    void choose(const char* name) {
        dialogs.answerFile(QString::fromUtf8(name));
        smoothingWindow->chooseSource();
    }
    // "Save as" where the save dialog is expected to answer with name.
    void save(int k, int s, const char* name) {
        dialogs.answerFile(QString::fromUtf8(name));
        clickSave(k, s);
    }
    // "Save as" expected to be refused before the dialog.
    void clickSave(int k, int s) {
        // Values are set from code here; tests that need a number below 1 type it into the editor
        // instead.
        smoothingWindow->windowLengthSpin->setValue(k);
        smoothingWindow->stepSpin->setValue(s);
        smoothingWindow->saveTotals();
    }
    QString status() const { return smoothingWindow->statusPanel->caption(); }
    bool red() const { return smoothingWindow->statusPanel->color() == forms::clRed; }
};

TEST_F(SmoothingWindowTest, SavesTheWindowSums) {
    ASSERT_TRUE(smoothingWindow->Visible());
    EXPECT_EQ(smoothingWindow->caption(), "Veltrana - SMOOTHING");
    choose("ten.txt");
    EXPECT_EQ(status(), "10");
    EXPECT_FALSE(red());
    // Sums of 2 values, starting at every 4th: 1 + 2 = 3, 5 + 6 = 11, 9 + 10 = 19.
    save(2, 4, "out.txt");
    EXPECT_EQ(readFile("out.txt"), "3\n11\n19\n");
    EXPECT_EQ(status(), "Saved to out.txt");
    EXPECT_EQ(smoothingWindow->statusPanel->color(), forms::clLime);

    // The source dialog comes first and the save dialog second; a refused save would leave just
    // one request.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_FALSE(dialogs.requests[0].save);
    EXPECT_EQ(dialogs.requests[0].title, "SOURCE DATA");
    EXPECT_EQ(dialogs.requests[0].filter, "Text files, *.txt|*.txt|All files|*.*");
    EXPECT_TRUE(dialogs.requests[1].save);
    EXPECT_EQ(dialogs.requests[1].title, "SAVE THE SMOOTHED SERIES");
    EXPECT_EQ(dialogs.requests[1].filter, "Text files, *.txt|*.txt");
    screenshot(smoothingWindow, QStringLiteral("smoothing-english"));
}

TEST_F(SmoothingWindowTest, WindowsLongerThanTheSeriesAreRefused) {
    choose("ten.txt");
    // With ten values, the first pair breaks the limit by its length and the second by its step
    // alone, so both are seen to be checked.
    const struct { int k, s; } refused[] = {{11, 1}, {2, 11}};
    for (const auto& c : refused) {
        clickSave(c.k, c.s);
        EXPECT_TRUE(red());
        EXPECT_EQ(status(), "10"); // the count stays on show
    }
    EXPECT_EQ(dialogs.requests.size(), 1u); // no save dialog was shown
    EXPECT_FALSE(exists("out.txt"));
}

// The spin edits hold 1 and more, but a typed 0 or negative number is read as it is:
// refused with a message, no dialog, nothing written.
TEST_F(SmoothingWindowTest, TypedWindowOrStepBelowOneIsRefused) {
    choose("ten.txt");
    const struct {
        const char *k, *s, *message;
    } typed[] = {{"0", "1", "The number of values and the step must be at least 1"},
                 {"2", "-3", "The number of values and the step must be at least 1"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.k + std::string(" ") + t.s);
        // Both fields are typed anew in each round. Otherwise the 0 left in the length by the
        // first pair would cause the second refusal, and the step of -3 would go untested.
        for (auto [spin, text] :
             {std::pair{smoothingWindow->windowLengthSpin, t.k}, {smoothingWindow->stepSpin, t.s}}) {
            // Selecting everything makes the typed text replace the old number instead of being
            // added to it.
            spin->editor()->selectAll();
            QTest::keyClicks(spin->editor(), QString::fromUtf8(text));
        }
        QTest::mouseClick(smoothingWindow->saveAsButton, Qt::LeftButton);
        EXPECT_EQ(status(), QString::fromUtf8(t.message));
        EXPECT_TRUE(red());
    }
    // The activations are raised by hand around the switch. The smoothing window takes the new
    // language from its own one and drops the source, which is why ten.txt is chosen again.
    forms::Form::activated(mainWindow);
    mainWindow->switchLanguage();
    forms::Form::activated(smoothingWindow);
    choose("ten.txt");
    smoothingWindow->windowLengthSpin->editor()->selectAll();
    QTest::keyClicks(smoothingWindow->windowLengthSpin->editor(), QStringLiteral("0"));
    QTest::mouseClick(smoothingWindow->saveAsButton, Qt::LeftButton);
    EXPECT_EQ(status(), "Число наблюдений и шаг должны быть не меньше 1");
    EXPECT_EQ(dialogs.requests.size(), 2u); // the two source dialogs, no save dialog
    EXPECT_FALSE(exists("out.txt"));
}

TEST_F(SmoothingWindowTest, ActivationAndCloseForgetTheChosenFile) {
    choose("ten.txt");
    mainWindow->Show();
    smoothingWindow->Show();
    // A length and step of 3 suit ten values, so the forgotten file is the one reason left for a
    // refusal.
    clickSave(3, 3);
    EXPECT_EQ(status(), "Choose a file!");
    EXPECT_TRUE(red());

    choose("ten.txt");
    smoothingWindow->Close();
    // Opened again after a close, the window must not remember the source either.
    mainWindow->showSmoothing();
    EXPECT_FALSE(red()); // activation: aqua again
    clickSave(3, 3);
    EXPECT_EQ(status(), "Choose a file!");
    EXPECT_FALSE(exists("out.txt"));
}

TEST_F(SmoothingWindowTest, MissingAndPartlyReadSourcesAreReported) {
    dialogs.answerFile(std::nullopt); // cancelled
    smoothingWindow->chooseSource();
    EXPECT_EQ(status(), "Choose a file!");
    EXPECT_TRUE(red());
    choose("missing.txt");
    EXPECT_EQ(status(), "Choose a file!");

    // Reading stops at the word, so the count is 2 and the 7 after it is not used.
    writeFile("words.txt", "4 5 six 7\n");
    choose("words.txt");
    EXPECT_TRUE(red());
    EXPECT_TRUE(status().startsWith("2 ")) << status().toStdString();
    save(2, 1, "out.txt"); // the numbers before the word are usable
    // A single sum, 4 + 5 = 9. Had the 7 been read too, a step of 1 would have added a second
    // line, 5 + 7 = 12.
    EXPECT_EQ(readFile("out.txt"), "9\n");
}

TEST_F(SmoothingWindowTest, AnOutputThatCannotBeCreatedIsReported) {
    choose("ten.txt");
    // The folder does not exist, so the dialog is answered but the file cannot be opened; the
    // message has to name it.
    save(3, 3, "no-such-dir/out.txt");
    EXPECT_TRUE(red());
    EXPECT_TRUE(status().contains("no-such-dir/out.txt"));
}

TEST_F(SmoothingWindowTest, ASumBeyondTheFloatRangeEndsTheSaveInTheErrorBox) {
    // Each value fits a float, whose largest is about 3.4e38, but their sum of 4e38 does not.
    writeFile("big.txt", "2e38\n2e38\n");
    const auto saveBigSums = [&] {
        choose("big.txt");
        smoothingWindow->windowLengthSpin->setValue(2);
        smoothingWindow->stepSpin->setValue(1);
        // The save runs inside forms::dispatch because this failure is expected in the error box
        // and not in the status panel.
        forms::dispatch([&] { smoothingWindow->saveTotals(); });
    };
    saveBigSums();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("floating-point overflow in smoothing"));
    EXPECT_EQ(dialogs.requests.size(), 1u); // the save dialog was never shown

    // In Russian the box says it in Russian.
    mainWindow->Show();
    mainWindow->switchLanguage();
    smoothingWindow->Show();
    saveBigSums();
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[1], QStringLiteral("переполнение в сглаживании"));
    // One source dialog from each round: the sums are worked out before a file name is asked for,
    // so no output is begun.
    EXPECT_EQ(dialogs.requests.size(), 2u);
}

TEST_F(SmoothingWindowTest, FollowsTheLanguageOnActivation) {
    mainWindow->Show();
    mainWindow->switchLanguage();
    // The switch was made in the main window; showing this one again makes it take over the
    // language.
    smoothingWindow->Show();
    EXPECT_EQ(smoothingWindow->caption(), "Велтрана - СГЛАЖИВАНИЕ");
    EXPECT_EQ(smoothingWindow->totaliseEveryLabel->caption(), "Суммировать по");
    EXPECT_EQ(smoothingWindow->saveAsButton->caption(), "Сохранить как");
    // No source has been chosen yet, so this also checks the refusal text in Russian.
    clickSave(1, 1);
    EXPECT_EQ(status(), "Файл не выбран");
    choose("ten.txt");
    EXPECT_EQ(status(), "10");
    screenshot(smoothingWindow, QStringLiteral("smoothing-russian"));
}

} // namespace
} // namespace veltrana

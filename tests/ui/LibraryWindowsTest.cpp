/*
 * Drives the saving, opening and deleting of analyses through the main window and the name dialog,
 * then compares what the windows show with the files in the folder. A test that starts from a
 * stored library writes its files first, then activates the main window so that the list is read
 * from "ans", and then selects a row or gives a command. A save needs the finished-results flag
 * before the dialog opens; its save button checks the name and, at the overwrite question, serves
 * as "Yes". The last test covers the folder itself: its lock, a leftover temporary file and the
 * commit journal.
 */
#include "ui/Startup.h"
#include "common/FolderLock.h"
#include "common/TextFiles.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Dispatch.h"
#include "workfiles/AnalysisLibrary.h"
#include "workfiles/LibraryFiles.h"
#include "ui/SaveAnalysisDialog.h"
#include "support/WindowsFixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>

namespace veltrana {
namespace {

// finishRun and listAnalyses prepare the two sides of a save: finished results and names already
// taken. The reading helpers look at the widgets anew at each call, so they can be used before and
// after a click.
class LibraryWindowsTest : public test::WindowsTest {
  protected:
    // Stands in for a real run: the files are written and the flag is set by hand, so no analysis
    // has to be computed. The "series.txt" and "1", "7" found later in abc.fln and abc.ana come
    // from these files.
    void finishRun() {
        test::writeRunFiles();
        mainWindow->state.resultsReady = 1;
    }
    // Names in "ans", reloaded as the main window does on activation.
    void listAnalyses(const std::string& ans) {
        // The file has to be written before the activation, which reads it. Activation also drops
        // the selected row, so a test sets the item index after this call.
        writeFile("ans", ans);
        mainWindow->onActivated();
    }
    // Runs the field's click handler, then sets the whole text at once. No key events are sent, so
    // tests of Enter, focus or the length limit use QTest keys instead.
    void typeName(const QString& name) {
        saveAnalysisDialog->nameEdit->onClick();
        saveAnalysisDialog->nameEdit->setText(name);
    }
    QString prompt() const { return saveAnalysisDialog->promptLabel->caption(); }
    // The Base role is the background behind the text of a line edit, the part that turns red at
    // the overwrite question.
    bool fieldIsRed() const {
        return saveAnalysisDialog->nameEdit->palette().color(QPalette::Base) == forms::clRed;
    }
    QStringList planList() const { return mainWindow->planList->items(); }
};

TEST_F(LibraryWindowsTest, SaveCommandNeedsFinishedResults) {
    // The null entry stands for the button, which is clicked in its place below. The cast gives
    // the list's elements one type, without which the list could not be deduced.
    for (forms::MenuItem* item : {static_cast<forms::MenuItem*>(nullptr), mainWindow->saveAnalysisPopupItem,
                                  mainWindow->saveAnalysisItem}) {
        // A text from before the click shows that the message was written by this trigger and not
        // left by the one before it.
        mainWindow->statusPanel->setCaption(QStringLiteral("old"));
        item ? item->Click() : mainWindow->saveAnalysisButton->Click();
        EXPECT_EQ(statusText(), "Analysis is not complete");
        EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
        EXPECT_FALSE(saveAnalysisDialog->Visible());
    }
    mainWindow->switchLanguage();
    mainWindow->saveAnalysis();
    EXPECT_EQ(statusText(), "Анализ  не  завершен");

    finishRun();
    mainWindow->saveAnalysisItem->Click();
    EXPECT_TRUE(saveAnalysisDialog->Visible());
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clAqua);
}

// The same two buttons serve as "Yes" and "No" while the question is open. The first pass answers
// "No" and must leave the old file alone; the second starts from an empty field and answers "Yes".
TEST_F(LibraryWindowsTest, OverwriteQuestionYesReplacesAndNoEmptiesTheField) {
    finishRun();
    listAnalyses("x\r\nabc\r\n");
    // This content differs from the "series.txt" of the finished run, so reading abc.fln tells
    // whether it was overwritten.
    writeFile("abc.fln", "old.txt\r\n");
    mainWindow->saveAnalysis();
    typeName(QStringLiteral("abc"));
    saveAnalysisDialog->saveButton->Click();
    EXPECT_EQ(prompt(), "Such analysis already exists. Overwrite it?");
    EXPECT_EQ(saveAnalysisDialog->saveButton->caption(), "Yes");
    EXPECT_EQ(saveAnalysisDialog->clearButton->caption(), "No");
    EXPECT_TRUE(fieldIsRed());
    screenshot(saveAnalysisDialog, QStringLiteral("new-analysis-question"));

    saveAnalysisDialog->clearButton->Click(); // "No"
    EXPECT_EQ(saveAnalysisDialog->nameEdit->Text(), "");
    EXPECT_EQ(saveAnalysisDialog->saveState, kSaveIdle);
    EXPECT_EQ(prompt(), "Enter a name of the analysis");
    EXPECT_FALSE(fieldIsRed());
    EXPECT_EQ(readFile("abc.fln"), "old.txt\r\n");

    typeName(QStringLiteral("abc"));
    saveAnalysisDialog->saveButton->Click();
    saveAnalysisDialog->saveButton->Click(); // "Yes"
    EXPECT_FALSE(saveAnalysisDialog->Visible());
    EXPECT_EQ(readFile("abc.fln"), "series.txt\r\n");
    EXPECT_EQ(readFile("abc.ana"), "1\r\n7\r\n");
    // Overwriting keeps the name in its place and adds no second line for it.
    EXPECT_EQ(readFile("ans"), "x\r\nabc\r\n");
    EXPECT_EQ(mainWindow->analysesList->items(), (QStringList{"x", "abc"}));
}

// A new name raises no question: one click saves, closes the dialog and appends the name to "ans".
// The test does not reload the list itself, so the row "run1" must come from the program's own
// handling.
TEST_F(LibraryWindowsTest, NewNameIsSavedAndListedWhenTheDialogCloses) {
    finishRun();
    listAnalyses("x\r\n");
    mainWindow->saveAnalysis();
    typeName(QStringLiteral("run1"));
    saveAnalysisDialog->saveButton->Click();
    EXPECT_FALSE(saveAnalysisDialog->Visible());
    EXPECT_EQ(readFile("ans"), "x\r\nrun1\r\n");
    EXPECT_EQ(mainWindow->analysesList->items(), (QStringList{"x", "run1"}));
    // The saved analysis is the current one now, and the status line says so in green.
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "run1");
    EXPECT_EQ(statusText(), "The analysis was saved as \"run1\"");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clLime);
}

TEST_F(LibraryWindowsTest, EmptyNameAddsAMarkEachTime) {
    finishRun();
    mainWindow->saveAnalysis();
    saveAnalysisDialog->saveButton->Click();
    saveAnalysisDialog->saveButton->Click();
    // Each refused save adds one " !" to the prompt, so two clicks give two marks.
    EXPECT_EQ(prompt(), "Enter a name of the analysis ! !");
    // An empty name leaves the same state value as an open overwrite question. The state alone
    // therefore does not tell that an overwrite was agreed to.
    EXPECT_EQ(saveAnalysisDialog->saveState, kSaveAsked);
    EXPECT_TRUE(saveAnalysisDialog->Visible());
    EXPECT_FALSE(exists("ans"));
}

// Keys as the user types them: Enter is "Save", the focus is back in the field after the
// empty-name prompt, and the field holds at most seven characters (not UTF-16 units),
// saying so when it cuts what was typed.
TEST_F(LibraryWindowsTest, NameFieldTakesEnterKeepsTheFocusAndSaysWhereTheNameEnds) {
    finishRun();
    mainWindow->saveAnalysis();
    saveAnalysisDialog->activateWindow();
    // Qt gives keyboard focus only within the active window, so hasFocus() below would be false
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(saveAnalysisDialog));
    QLineEdit* field = saveAnalysisDialog->nameEdit;
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(prompt(), "Enter a name of the analysis !");
    EXPECT_TRUE(field->hasFocus());
    // Moves the focus off the field first; otherwise the check after the click would pass even if
    // nothing had put it back.
    saveAnalysisDialog->clearButton->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(saveAnalysisDialog->saveButton, Qt::LeftButton);
    EXPECT_EQ(prompt(), "Enter a name of the analysis ! !");
    EXPECT_TRUE(field->hasFocus());

    // Clearing also starts the prompt again, without the marks gathered so far.
    QTest::mouseClick(saveAnalysisDialog->clearButton, Qt::LeftButton);
    field->setFocus(Qt::MouseFocusReason);
    // Eight letters are typed and the eighth is dropped, leaving "abcdefg".
    QTest::keyClicks(field, QStringLiteral("abcdefgh"));
    EXPECT_EQ(field->text(), "abcdefg");
    EXPECT_EQ(prompt(), "A name has at most 7 characters");

    // Six letters and one character outside the basic plane (two UTF-16 units) are seven.
    QTest::mouseClick(saveAnalysisDialog->clearButton, Qt::LeftButton);
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("abcdef"));
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // keyClicks sends one event for each UTF-16 unit and would split the pair. A single event
    // carries the whole character, so the text becomes 8 units long but counts as 7 characters.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, clef, Qt::NoModifier);
    EXPECT_EQ(field->text(), "abcdef" + clef);
    EXPECT_EQ(prompt(), "Enter a name of the analysis");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(saveAnalysisDialog->Visible());
    EXPECT_TRUE(exists("abcdef\xF0\x9D\x84\x9E.fln"));
}

// An existing name typed after the empty-name prompt still gets the question, and Enter
// at the question is "No": keys pressed twice never overwrite an analysis.
TEST_F(LibraryWindowsTest, EnterAfterTheEmptyNamePromptAsksAndEnterAtTheQuestionIsNo) {
    finishRun();
    listAnalyses("abc\r\n");
    writeFile("abc.fln", "old.txt\r\n");
    mainWindow->saveAnalysis();
    saveAnalysisDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(saveAnalysisDialog));
    QLineEdit* field = saveAnalysisDialog->nameEdit;
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(prompt(), "Enter a name of the analysis !");
    // The state is still kSaveAsked from the empty name here. The next Enter must nevertheless ask
    // about "abc" instead of taking that state as consent.
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(prompt(), "Such analysis already exists. Overwrite it?");
    EXPECT_EQ(readFile("abc.fln"), "old.txt\r\n");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(prompt(), "Enter a name of the analysis");
    EXPECT_EQ(readFile("abc.fln"), "old.txt\r\n");
    EXPECT_TRUE(saveAnalysisDialog->Visible());

    // "Yes" is a click on it.
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::mouseClick(saveAnalysisDialog->saveButton, Qt::LeftButton);
    EXPECT_FALSE(saveAnalysisDialog->Visible());
    EXPECT_EQ(readFile("abc.fln"), "series.txt\r\n");
}

// A question left open must not survive a visit to the main window, or the next save click could
// confirm an overwrite asked about earlier. The name, the captions and the colour go back with the
// state.
TEST_F(LibraryWindowsTest, ActivationDropsAPendingQuestion) {
    finishRun();
    listAnalyses("abc\r\n");
    mainWindow->saveAnalysis();
    typeName(QStringLiteral("abc"));
    saveAnalysisDialog->saveButton->Click();
    ASSERT_EQ(saveAnalysisDialog->saveState, kSaveAsked);
    // The activation handlers are called directly, main window first, as when the user goes there
    // and returns to the dialog.
    forms::Form::activated(mainWindow);
    forms::Form::activated(saveAnalysisDialog);
    EXPECT_EQ(saveAnalysisDialog->saveState, kSaveIdle);
    EXPECT_EQ(saveAnalysisDialog->nameEdit->Text(), "");
    EXPECT_EQ(saveAnalysisDialog->saveButton->caption(), "Save");
    EXPECT_FALSE(fieldIsRed());
}

TEST_F(LibraryWindowsTest, DialogFollowsTheLanguageAndRefusesUnsafeNames) {
    finishRun();
    mainWindow->saveAnalysis();
    EXPECT_EQ(saveAnalysisDialog->caption(), "Veltrana - NEW ANALYSIS");
    screenshot(saveAnalysisDialog, QStringLiteral("new-analysis-english"));
    // Each row holds a name refused for its own reason and the prompt expected in either language.
    // The table is used twice, before and after the language switch.
    const struct {
        const char* name;
        const char* en;
        const char* ru;
    } refused[] = {
        {"a/b", "A name may not hold / or \\", "В имени не может быть / или \\"},
        {"..", "A name may not be . or ..", "Имя не может быть . или .."},
        {"a\tb", "A name holds printable characters only", "В имени только печатные знаки"},
    };
    for (const auto& r : refused) {
        typeName(QString::fromUtf8(r.name));
        saveAnalysisDialog->saveButton->Click();
        EXPECT_EQ(prompt(), QString::fromUtf8(r.en));
        EXPECT_TRUE(saveAnalysisDialog->Visible());
        // Every refused name stays in the field, to be corrected.
        EXPECT_EQ(saveAnalysisDialog->nameEdit->text(), QString::fromUtf8(r.name));
    }
    // Typed and sent with Enter, as the user does, alike.
    for (const char* name : {"..", "a/b"}) {
        // A refused name stays in the field, so without this the typed keys would join the text of
        // the previous case.
        saveAnalysisDialog->nameEdit->clear();
        QTest::mouseClick(saveAnalysisDialog->nameEdit, Qt::LeftButton);
        QTest::keyClicks(saveAnalysisDialog->nameEdit, QString::fromUtf8(name));
        QTest::keyClick(saveAnalysisDialog->nameEdit, Qt::Key_Return);
        EXPECT_EQ(saveAnalysisDialog->nameEdit->text(), QString::fromUtf8(name));
        EXPECT_TRUE(saveAnalysisDialog->Visible());
    }
    screenshot(saveAnalysisDialog, QStringLiteral("new-analysis-refused"));
    forms::Form::activated(mainWindow);
    mainWindow->switchLanguage();
    // The dialog's new language is checked after its own activation, which also clears the refused
    // name and its prompt.
    forms::Form::activated(saveAnalysisDialog);
    EXPECT_EQ(saveAnalysisDialog->caption(), "Велтрана - НОВЫЙ АНАЛИЗ");
    EXPECT_EQ(prompt(), "Введите имя анализа");
    EXPECT_EQ(saveAnalysisDialog->saveButton->caption(), "Сохранить");
    EXPECT_EQ(saveAnalysisDialog->clearButton->caption(), "Сброс");
    screenshot(saveAnalysisDialog, QStringLiteral("new-analysis-russian"));
    for (const auto& r : refused) {
        typeName(QString::fromUtf8(r.name));
        saveAnalysisDialog->saveButton->Click();
        EXPECT_EQ(prompt(), QString::fromUtf8(r.ru));
    }
    // None of the refused names, in either language, may have created the list file.
    EXPECT_FALSE(exists("ans"));

    listAnalyses("abc\r\n");
    forms::Form::activated(saveAnalysisDialog);
    typeName(QStringLiteral("abc"));
    saveAnalysisDialog->saveButton->Click();
    EXPECT_EQ(prompt(), "Такой анализ уже есть. Переписать?");
    // Unlike the English question, the Russian one keeps the usual captions on both buttons.
    EXPECT_EQ(saveAnalysisDialog->saveButton->caption(), "Сохранить");
    EXPECT_EQ(saveAnalysisDialog->clearButton->caption(), "Сброс");
    screenshot(saveAnalysisDialog, QStringLiteral("new-analysis-question-russian"));
}

// Opening by button, double click, menu item or key must go through to the same result. The saved
// analysis has two steps and four numbers, which gives the counts expected below.
TEST_F(LibraryWindowsTest, EveryOpenTriggerGivesTheSameState) {
    test::writeSavedAnalysis("an1");
    const std::vector<std::function<void()>> triggers = {
        [this] { mainWindow->openAnalysisButton->Click(); },
        [this] { mainWindow->analysesList->onDblClick(); },
        [this] { mainWindow->openAnalysisItem->Click(); },
        [this] { mainWindow->analysesList->onKeyPress(QChar('a')); },
    };
    for (const auto& trigger : triggers) {
        // Spoils what the previous pass left: six other numbers, a visible forecast and an old
        // status text. Each trigger then has to restore the whole state itself, for instance bring
        // the length from 6 back to 4.
        importSeries("other.txt", "5\n6\n7\n8\n9\n10\n");
        mainWindow->forecastList->setVisible(true);
        mainWindow->statusPanel->setCaption(QStringLiteral("old"));
        listAnalyses("x\r\nan1\r\n");
        // Row 1 is "an1", as rows count from 0 and "x" comes first.
        mainWindow->analysesList->setItemIndex(1);
        trigger();
        // A step takes two rows, its number and its name, so two steps give four rows.
        EXPECT_EQ(planList(), (QStringList{"1", "Exponential trend", "2", "ARIMA"}));
        EXPECT_EQ(mainWindow->state.stepCount, 2);
        EXPECT_EQ(mainWindow->state.stepCursor, 2);
        EXPECT_EQ(mainWindow->state.alreadyAnalysed, 1);
        EXPECT_EQ(mainWindow->state.resultsReady, 1);
        EXPECT_EQ(mainWindow->state.seriesLength, 4);
        EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "an1");
        EXPECT_EQ(mainWindow->fileNamePanel->caption(), "series.txt");
        EXPECT_EQ(mainWindow->seriesList->items(), (QStringList{"10", "20", "30", "40"}));
        EXPECT_FALSE(mainWindow->forecastList->isVisible());
        EXPECT_EQ(statusText(), "");
        EXPECT_EQ(readFile("data0.tmp"), "1\r\n2\r\n3\r\n4\r\n");
    }

    // An opened analysis is not run again, but may be saved under another name.
    analyse();
    EXPECT_EQ(statusText(), "Analysis is already complete");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    mainWindow->saveAnalysis();
    EXPECT_TRUE(saveAnalysisDialog->Visible());

    // In Russian the trend carries two blanks.
    forms::Form::activated(mainWindow);
    mainWindow->switchLanguage();
    // The activation above dropped the selection, so the row is chosen again before opening.
    mainWindow->analysesList->setItemIndex(1);
    mainWindow->openAnalysis();
    EXPECT_EQ(planList(), (QStringList{"1", "Экспоненциальный  тренд", "2", "АРСС"}));
}

TEST_F(LibraryWindowsTest, NoSelectionAfterReactivationIsReported) {
    test::writeSavedAnalysis("an1");
    listAnalyses("an1\r\n");
    mainWindow->analysesList->setItemIndex(0);
    // The flag alone is enough to open the dialog; nothing is saved here, so no run files are
    // written.
    mainWindow->state.resultsReady = 1;
    mainWindow->saveAnalysis();
    saveAnalysisDialog->Close(); // the main window becomes active again and drops the selection
    mainWindow->openAnalysis();
    EXPECT_EQ(statusText(), "Choose an analysis !");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "New Analysis");

    mainWindow->switchLanguage();
    mainWindow->deleteAnalysisItem->Click();
    EXPECT_EQ(statusText(), "Не  выбран  анализ");
    // Without a selected row the delete command reports and leaves the files alone, even though
    // the library has just one analysis.
    EXPECT_TRUE(exists("an1.fln"));
}

// Opening must succeed as a whole or change nothing but the status line. A good analysis is opened
// first, so that a half-loaded "bad" would show as a difference in the name, plan, series or step
// count.
TEST_F(LibraryWindowsTest, BrokenAnalysisLeavesTheWindowAsItWas) {
    test::writeSavedAnalysis("good");
    test::writeSavedAnalysis("bad");
    // One missing file is enough to make the opening fail, and the message must name it.
    deleteFile("bad.dat");
    listAnalyses("good\r\nbad\r\n");
    mainWindow->analysesList->setItemIndex(0);
    mainWindow->openAnalysis();
    const QStringList plan = planList();
    const QStringList series = mainWindow->seriesList->items();

    mainWindow->analysesList->setItemIndex(1);
    mainWindow->openAnalysis();
    EXPECT_EQ(statusText(), "The analysis \"bad\" cannot be opened: bad.dat is missing");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "good");
    EXPECT_EQ(planList(), plan);
    EXPECT_EQ(mainWindow->seriesList->items(), series);
    EXPECT_EQ(mainWindow->state.stepCount, 2);
}

TEST_F(LibraryWindowsTest, DeletingTheOnlyAnalysisEmptiesListAndFile) {
    test::writeSavedAnalysis("one");
    listAnalyses("one\r\n");
    mainWindow->statusPanel->setCaption(QStringLiteral("old"));
    mainWindow->analysesList->setItemIndex(0);
    // The answer is prepared before the click because the question is asked while the click is
    // being handled.
    dialogs.answerQuestion(forms::Answer::Yes);
    mainWindow->deleteAnalysisItem->Click();
    // The recorded text joins title, question and both button captions with bars. Comparing the
    // whole list also proves that the question was asked just once.
    EXPECT_EQ(dialogs.questions,
              (std::vector<QString>{"Veltrana - ANALYSIS|Delete the analysis one?|Yes|No"}));
    EXPECT_EQ(mainWindow->analysesList->count(), 0);
    // The list file remains, empty; it is not removed with its last name.
    EXPECT_EQ(readFile("ans"), "");
    EXPECT_FALSE(exists("one.fln"));
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clAqua);
}

// An "ans" that cannot be read is not shown as an empty library without a word.
TEST_F(LibraryWindowsTest, UnreadableListIsSaidOnActivation) {
    // A directory of that name exists but cannot be read as a file. This fails for every user,
    // whereas removed read permission would not stop an administrator.
    std::filesystem::create_directory("ans");
    mainWindow->onActivated();
    EXPECT_EQ(statusText(), "The list of analyses cannot be read: ans (Is a directory)");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->analysesList->count(), 0);
}

// A press and release of the left button in the middle of the widget.
void clickWidget(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On release the left button is the one that changed, while the set of buttons still held is
    // empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the caller can check files at once
    // without waiting.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// A second program in the folder is refused at start-up, in the language of "enru";
// the first one completes, before its next command, what a failed commit left.
TEST_F(LibraryWindowsTest, SecondProgramInTheFolderIsRefusedAndTheFirstFinishesLeftCommits) {
    writeFile("enru", "1\n");
    // Two lock objects in one process play the two programs: this one holds the folder while the
    // other is refused.
    FolderLock other;
    ASSERT_EQ(other.acquire(), LockStatus::Held);
    FolderLock mine;
    dialogs.errors.clear();
    EXPECT_FALSE(enterProgramFolder(mine));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].toStdString(),
              "В папке " + dir() +
                  " работает другая программа Велтрана; закройте её или дождитесь окончания");
    // The lock has to be free before the second attempt, which is expected to succeed with the
    // same object.
    other.release();

    writeFile("ans", "a\r\n");
    // The name carries the id of a process that no longer runs, which marks the file as abandoned.
    // Entering the folder removes it.
    const std::string left = std::string(kTemporaryPrefix) + test::goneProcessId() + "-1-ans";
    writeFile(left, "left by a killed program");
    EXPECT_TRUE(enterProgramFolder(mine));
    EXPECT_EQ(test::folderFiles().count(left), 0u);

    // A commit stopped after its journal was written (a rename that failed) leaves it ...
    setCommitStepHook([](const std::string& target) { return target != "b"; });
    {
        // The batch lives in its own block, so it is destroyed before the journal is checked: the
        // journal must outlast the object that wrote it. The hook stops the commit at "b".
        FileBatch batch;
        ASSERT_TRUE(batch.stage("ans", "a\r\nb\r\n"));
        ASSERT_TRUE(batch.stage("b", "new"));
        EXPECT_FALSE(batch.commit());
    }
    // The hook is taken away before the click, or completing the commit would stop at "b" again.
    setCommitStepHook({});
    EXPECT_TRUE(exists(kJournalFile));
    // ... and the next click completes it.
    clickWidget(mainWindow->clearPlanButton);
    EXPECT_FALSE(exists(kJournalFile));
    EXPECT_EQ(readFile("b"), "new");
    EXPECT_EQ(readFile("ans"), "a\r\nb\r\n");
    // The prelude is set by a free function and belongs to no window of this test, so it is
    // emptied here to keep it out of later tests.
    forms::setDispatchPrelude({});
}

} // namespace
} // namespace veltrana

#include "common/TextFiles.h"
#include "forms/Colors.h"
#include "library/AnalysisLibrary.h"
#include "library/LibraryFiles.h"
#include "library/Unit7.h"
#include "support/WindowsFixture.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

class LibraryWindowsTest : public test::WindowsTest {
  protected:
    void finishRun() {
        test::writeRunFiles();
        Form1->state.resultsReady = 1;
    }
    // Names in "ans", reloaded as the main window does on activation.
    void listAnalyses(const std::string& ans) {
        writeFile("ans", ans);
        Form1->FormCreate();
    }
    void typeName(const QString& name) {
        Form7->Edit1->onClick();
        Form7->Edit1->setText(name);
    }
    static QString prompt() { return Form7->Label1->caption(); }
    static bool fieldIsRed() { return Form7->Edit1->palette().color(QPalette::Base) == forms::clRed; }
    static QStringList planList() { return Form1->ListBox1->items(); }
};

TEST_F(LibraryWindowsTest, SaveCommandNeedsFinishedResults) {
    for (forms::MenuItem* item : {static_cast<forms::MenuItem*>(nullptr), Form1->N11, Form1->N14}) {
        Form1->Panel1->setCaption(QStringLiteral("old"));
        item ? item->Click() : Form1->Button3->Click();
        EXPECT_EQ(Form1->Panel1->caption(), "Analysis is not complete");
        EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
        EXPECT_FALSE(Form7->Visible());
    }
    Form1->Panel4Click();
    Form1->Button3Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Анализ  не  завершен");

    finishRun();
    Form1->N14->Click();
    EXPECT_TRUE(Form7->Visible());
    EXPECT_EQ(Form1->Panel1->caption(), "");
    EXPECT_EQ(Form1->Panel1->color(), forms::clAqua);
}

TEST_F(LibraryWindowsTest, OverwriteQuestionYesReplacesAndNoEmptiesTheField) {
    finishRun();
    listAnalyses("x\r\nabc\r\n");
    writeFile("abc.fln", "old.txt\r\n");
    Form1->Button3Click();
    typeName(QStringLiteral("abc"));
    Form7->Button1->Click();
    EXPECT_EQ(prompt(), "Such analysis already exists. Overwrite it?");
    EXPECT_EQ(Form7->Button1->caption(), "Yes");
    EXPECT_EQ(Form7->Button2->caption(), "No");
    EXPECT_TRUE(fieldIsRed());
    screenshot(Form7, QStringLiteral("new-analysis-question"));

    Form7->Button2->Click(); // "No"
    EXPECT_EQ(Form7->Edit1->Text(), "");
    EXPECT_EQ(Form7->saveState, kSaveIdle);
    EXPECT_EQ(prompt(), "Enter a name of the analysis");
    EXPECT_FALSE(fieldIsRed());
    EXPECT_EQ(readFile("abc.fln"), "old.txt\r\n");

    typeName(QStringLiteral("abc"));
    Form7->Button1->Click();
    Form7->Button1->Click(); // "Yes"
    EXPECT_FALSE(Form7->Visible());
    EXPECT_EQ(readFile("abc.fln"), "series.txt\r\n");
    EXPECT_EQ(readFile("abc.ana"), "1\r\n7\r\n");
    EXPECT_EQ(readFile("ans"), "x\r\nabc\r\n");
    EXPECT_EQ(Form1->ListBox2->items(), (QStringList{"x", "abc"}));
}

TEST_F(LibraryWindowsTest, NewNameIsSavedAndListedWhenTheDialogCloses) {
    finishRun();
    listAnalyses("x\r\n");
    Form1->Button3Click();
    typeName(QStringLiteral("run1"));
    Form7->Button1->Click();
    EXPECT_FALSE(Form7->Visible());
    EXPECT_EQ(readFile("ans"), "x\r\nrun1\r\n");
    EXPECT_EQ(Form1->ListBox2->items(), (QStringList{"x", "run1"}));
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis"); // saving changes no caption
}

TEST_F(LibraryWindowsTest, EmptyNameAddsAMarkEachTime) {
    finishRun();
    Form1->Button3Click();
    Form7->Button1->Click();
    Form7->Button1->Click();
    EXPECT_EQ(prompt(), "Enter a name of the analysis ! !");
    EXPECT_EQ(Form7->saveState, kSaveAsked);
    EXPECT_TRUE(Form7->Visible());
    EXPECT_FALSE(exists("ans"));
}

TEST_F(LibraryWindowsTest, ActivationDropsAPendingQuestion) {
    finishRun();
    listAnalyses("abc\r\n");
    Form1->Button3Click();
    typeName(QStringLiteral("abc"));
    Form7->Button1->Click();
    ASSERT_EQ(Form7->saveState, kSaveAsked);
    forms::TForm::activated(Form1);
    forms::TForm::activated(Form7);
    EXPECT_EQ(Form7->saveState, kSaveIdle);
    EXPECT_EQ(Form7->Edit1->Text(), "");
    EXPECT_EQ(Form7->Button1->caption(), "Save");
    EXPECT_FALSE(fieldIsRed());
}

TEST_F(LibraryWindowsTest, DialogFollowsTheLanguageAndRefusesUnsafeNames) {
    finishRun();
    Form1->Button3Click();
    EXPECT_EQ(Form7->caption(), "Veltrana - NEW ANALYSIS");
    screenshot(Form7, QStringLiteral("new-analysis-english"));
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
        Form7->Button1->Click();
        EXPECT_EQ(prompt(), QString::fromUtf8(r.en));
        EXPECT_TRUE(Form7->Visible());
    }
    screenshot(Form7, QStringLiteral("new-analysis-refused"));
    forms::TForm::activated(Form1);
    Form1->Panel4Click();
    forms::TForm::activated(Form7);
    EXPECT_EQ(Form7->caption(), "Велтрана - НОВЫЙ АНАЛИЗ");
    EXPECT_EQ(prompt(), "Введите имя анализа");
    EXPECT_EQ(Form7->Button1->caption(), "Сохранить");
    EXPECT_EQ(Form7->Button2->caption(), "Сброс");
    screenshot(Form7, QStringLiteral("new-analysis-russian"));
    for (const auto& r : refused) {
        typeName(QString::fromUtf8(r.name));
        Form7->Button1->Click();
        EXPECT_EQ(prompt(), QString::fromUtf8(r.ru));
    }
    EXPECT_FALSE(exists("ans"));

    listAnalyses("abc\r\n");
    forms::TForm::activated(Form7);
    typeName(QStringLiteral("abc"));
    Form7->Button1->Click();
    EXPECT_EQ(prompt(), "Такой анализ уже есть. Переписать?");
    EXPECT_EQ(Form7->Button1->caption(), "Сохранить");
    EXPECT_EQ(Form7->Button2->caption(), "Сброс");
    screenshot(Form7, QStringLiteral("new-analysis-question-russian"));
}

TEST_F(LibraryWindowsTest, EveryOpenTriggerGivesTheSameState) {
    test::writeSavedAnalysis("an1");
    const std::vector<std::function<void()>> triggers = {
        [] { Form1->Button5->Click(); },
        [] { Form1->ListBox2->onDblClick(); },
        [] { Form1->N13->Click(); },
        [] { Form1->ListBox2->onKeyPress(QChar('a')); },
    };
    for (const auto& trigger : triggers) {
        importSeries("other.txt", "5\n6\n7\n8\n9\n10\n");
        Form1->CheckListBox2->setVisible(true);
        Form1->Panel1->setCaption(QStringLiteral("old"));
        listAnalyses("x\r\nan1\r\n");
        Form1->ListBox2->setItemIndex(1);
        trigger();
        EXPECT_EQ(planList(), (QStringList{"1", "Exponential trend", "2", "ARIMA"}));
        EXPECT_EQ(Form1->state.stepCount, 2);
        EXPECT_EQ(Form1->state.stepCursor, 2);
        EXPECT_EQ(Form1->state.alreadyAnalysed, 1);
        EXPECT_EQ(Form1->state.resultsReady, 1);
        EXPECT_EQ(Form1->state.seriesLength, 4);
        EXPECT_EQ(Form1->Panel3->caption(), "an1");
        EXPECT_EQ(Form1->Panel2->caption(), "series.txt");
        EXPECT_EQ(Form1->CheckListBox1->items(), (QStringList{"10", "20", "30", "40"}));
        EXPECT_FALSE(Form1->CheckListBox2->isVisible());
        EXPECT_EQ(Form1->Panel1->caption(), "");
        EXPECT_EQ(readFile("data0.tmp"), "1\r\n2\r\n3\r\n4\r\n");
    }

    // An opened analysis is not run again, but may be saved under another name.
    Form1->Button4Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Analysis is already complete");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    Form1->Button3Click();
    EXPECT_TRUE(Form7->Visible());

    // In Russian the trend carries two blanks.
    forms::TForm::activated(Form1);
    Form1->Panel4Click();
    Form1->ListBox2->setItemIndex(1);
    Form1->Button5Click();
    EXPECT_EQ(planList(), (QStringList{"1", "Экспоненциальный  тренд", "2", "АРСС"}));
}

TEST_F(LibraryWindowsTest, NoSelectionAfterReactivationIsReported) {
    test::writeSavedAnalysis("an1");
    listAnalyses("an1\r\n");
    Form1->ListBox2->setItemIndex(0);
    Form1->state.resultsReady = 1;
    Form1->Button3Click();
    Form7->Close(); // the main window becomes active again and drops the selection
    Form1->Button5Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Choose an analysis !");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis");

    Form1->Panel4Click();
    Form1->N15->Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Не  выбран  анализ");
    EXPECT_TRUE(exists("an1.fln"));
}

TEST_F(LibraryWindowsTest, BrokenAnalysisLeavesTheWindowAsItWas) {
    test::writeSavedAnalysis("good");
    test::writeSavedAnalysis("bad");
    deleteFile("bad.dat");
    listAnalyses("good\r\nbad\r\n");
    Form1->ListBox2->setItemIndex(0);
    Form1->Button5Click();
    const QStringList plan = planList();
    const QStringList series = Form1->CheckListBox1->items();

    Form1->ListBox2->setItemIndex(1);
    Form1->Button5Click();
    EXPECT_EQ(Form1->Panel1->caption(), "The analysis \"bad\" cannot be opened: bad.dat is missing");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    EXPECT_EQ(Form1->Panel3->caption(), "good");
    EXPECT_EQ(planList(), plan);
    EXPECT_EQ(Form1->CheckListBox1->items(), series);
    EXPECT_EQ(Form1->state.stepCount, 2);
}

TEST_F(LibraryWindowsTest, DeletingTheOnlyAnalysisEmptiesListAndFile) {
    test::writeSavedAnalysis("one");
    listAnalyses("one\r\n");
    Form1->Panel1->setCaption(QStringLiteral("old"));
    Form1->ListBox2->setItemIndex(0);
    Form1->N15->Click();
    EXPECT_EQ(Form1->ListBox2->count(), 0);
    EXPECT_EQ(readFile("ans"), "");
    EXPECT_FALSE(exists("one.fln"));
    EXPECT_EQ(Form1->Panel1->caption(), "");
    EXPECT_EQ(Form1->Panel1->color(), forms::clAqua);
}

} // namespace
} // namespace veltrana

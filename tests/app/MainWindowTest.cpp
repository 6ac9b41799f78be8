#include "app/Startup.h"
#include "forms/Colors.h"
#include "support/WindowsFixture.h"

#include <QGuiApplication>
#include <clocale>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

class MainWindowTest : public test::WindowsTest {};

TEST_F(MainWindowTest, StartsInEnglishWithTheDesignedState) {
    EXPECT_EQ(Form1->caption(), "Veltrana - ANALYSIS");
    EXPECT_EQ(Form1->ListBox2->count(), 0); // no "ans": empty list, no error
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(readFile("enru"), "0\n");
    EXPECT_EQ(Form1->state.freshPlanPending, 1);
    EXPECT_EQ(Form1->state.methodsOpen, 1);
    EXPECT_EQ(Form1->CheckBox1->caption(), "    Exclude Zero Data");
    EXPECT_FALSE(Form1->Button5->isVisible());
    EXPECT_FALSE(Form1->CheckListBox2->isVisible());
    EXPECT_EQ(Form1->CSpinEdit1->Value(), 31);
    EXPECT_EQ(Form1->CSpinEdit2->Value(), 1);
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis");
    screenshot(Form1, QStringLiteral("main-english"));
}

TEST_F(MainWindowTest, WindowTitlesGetNoApplicationSuffix) {
    // The window system shows an explicitly set display name after every title; left
    // unset, Qt's display name follows the application name.
    EXPECT_EQ(QGuiApplication::applicationName(), "Veltrana");
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    setApplicationTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Veltrana");
}

TEST_F(MainWindowTest, ImportFillsTheSeriesListAndWritesTheWorkingFiles) {
    importSeries("s.txt", "0.1\n12.3\n-2\n1 2 3");
    ASSERT_EQ(Form1->CheckListBox1->count(), 6);
    EXPECT_EQ(Form1->CheckListBox1->itemText(0), "0.100000001490116");
    EXPECT_EQ(Form1->CheckListBox1->itemText(1), "12.3000001907349");
    EXPECT_EQ(Form1->CheckListBox1->itemText(2), "-2");
    EXPECT_FALSE(Form1->CheckListBox1->checked(0));
    EXPECT_EQ(readFile("filelenght.tmp"), "6\n");
    EXPECT_EQ(Form1->Panel2->caption(), "s.txt");
    EXPECT_EQ(Form1->state.seriesLength, 6);
    EXPECT_EQ(Form1->state.freshPlanPending, 0);
    EXPECT_EQ(Form1->Panel1->caption(), "");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "ИМПОРТ РЯДА");
    EXPECT_EQ(dialogs.requests[0].filter, "Текстовые файлы, *.txt|*.txt|Все файлы|*.*");
    EXPECT_EQ(dialogs.requests[0].fileName, "");
}

TEST_F(MainWindowTest, CancelledImportKeepsEverything) {
    importSeries("s.txt", "1\n2\n3\n");
    Form1->CheckListBox1->setChecked(1, true);
    Form1->ListBox1->addItem("1");
    dialogs.answerFile(std::nullopt);
    Form1->Button1Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Choose a file!");
    EXPECT_EQ(Form1->Panel1->color(), forms::clRed);
    EXPECT_EQ(Form1->CheckListBox1->count(), 3);
    EXPECT_TRUE(Form1->CheckListBox1->checked(1));
    EXPECT_EQ(Form1->ListBox1->count(), 1);
    EXPECT_EQ(Form1->state.seriesLength, 3);

    Form1->Panel4Click();
    dialogs.answerFile(QStringLiteral("missing.txt"));
    Form1->Button1Click();
    EXPECT_EQ(Form1->Panel1->caption(), "Файл не выбран");
}

TEST_F(MainWindowTest, ImportStatusTellsABadTokenAndTheLimit) {
    importSeries("bad.txt", "1\n2\nthree\n4\n");
    EXPECT_EQ(Form1->CheckListBox1->count(), 2);
    EXPECT_EQ(Form1->Panel1->color(), forms::clAqua);
    EXPECT_TRUE(Form1->Panel1->caption().contains("2 values read")) << Form1->Panel1->caption().toStdString();

    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "5\n";
    importSeries("long.txt", text);
    EXPECT_EQ(Form1->CheckListBox1->count(), 999);
    EXPECT_TRUE(Form1->Panel1->caption().contains("left out"));

    importSeries("empty.txt", "");
    EXPECT_EQ(Form1->CheckListBox1->count(), 0);
    EXPECT_EQ(readFile("filelenght.tmp"), "0\n");
}

TEST_F(MainWindowTest, ClearEmptiesThePlanButKeepsTheSeries) {
    importSeries("s.txt", "1\n2\n3\n");
    writeFile("trendexp.tmp", "1\n");
    Form1->ListBox1->addItem("1");
    Form1->Panel3->setCaption("abc");
    Form1->CheckListBox1->setChecked(0, true);
    Form1->Button6Click();
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_EQ(Form1->Panel3->caption(), "New Analysis");
    EXPECT_FALSE(exists("trendexp.tmp"));
    EXPECT_TRUE(Form1->CheckListBox1->checked(0));
    EXPECT_TRUE(exists("filename.tmp"));

    // An analysis opened from the library: nothing but the status panel changes.
    Form1->state.alreadyAnalysed = 1;
    writeFile("trendexp.tmp", "1\n");
    Form1->ListBox1->addItem("1");
    Form1->showError(QStringLiteral("old"));
    Form1->Button6Click();
    EXPECT_EQ(Form1->Panel1->caption(), "");
    EXPECT_EQ(Form1->ListBox1->count(), 1);
    EXPECT_TRUE(exists("trendexp.tmp"));
}

TEST_F(MainWindowTest, LanguageSwitchRoundTrip) {
    Form1->Panel4Click();
    EXPECT_EQ(Form1->caption(), "Велтрана - АНАЛИЗ");
    EXPECT_EQ(Form1->Button1->caption(), "Загрузить  Файл  Данных");
    EXPECT_EQ(Form1->N9->caption(), "АРСС");
    EXPECT_EQ(Form1->Panel4->caption(), "Switch to English version");
    EXPECT_EQ(Form1->N13->caption(), "Open  Analysis"); // the list's menu stays as designed
    EXPECT_EQ(readFile("enru"), "1\n");
    screenshot(Form1, QStringLiteral("main-russian"));
    Form1->FormCreate(); // re-activation keeps the language file current
    EXPECT_EQ(readFile("enru"), "1\n");
    Form1->Panel4Click();
    EXPECT_EQ(Form1->caption(), "Veltrana - ANALYSIS");
    EXPECT_EQ(Form1->Button6->caption(), "Clear  ->");
    EXPECT_EQ(Form1->CheckBox1->caption(), "Exclude Zero Data");
    EXPECT_EQ(Form1->Label5->caption(), "Use Last Numbers:");
    EXPECT_EQ(readFile("enru"), "0\n");
}

TEST_F(MainWindowTest, ActivationReloadsTheAnalysisListAndDropsItsSelection) {
    writeFile("ans", "first\r\nsecond\r\n");
    Form1->FormCreate();
    ASSERT_EQ(Form1->ListBox2->count(), 2);
    Form1->ListBox2->setItemIndex(1);
    writeFile("ans", "first\r\nsecond\r\nthird\r\n");
    forms::TForm other(50, 50);
    other.Show();
    other.Close(); // the main window becomes active again
    EXPECT_EQ(Form1->ListBox2->count(), 3);
    EXPECT_EQ(Form1->ListBox2->itemIndex(), -1);
    EXPECT_EQ(Form1->ListBox2->itemText(2), "third");
}

// Run by ctest under a comma-decimal locale (see tests/CMakeLists.txt).
TEST_F(MainWindowTest, CommaLocaleShowsACommaAndFilesKeepThePoint) {
    if (!std::getenv("VELTRANA_COMMA_LOCALE")) GTEST_SKIP() << "runs under the comma locale only";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the comma locale was not installed";
    importSeries("s.txt", "0.5\n1e-05\n");
    EXPECT_EQ(Form1->CheckListBox1->itemText(0), "0,5");
    EXPECT_EQ(Form1->CheckListBox1->itemText(1), "9,99999974737875E-6");
    EXPECT_EQ(Form1->state.seriesLength, 2);
    EXPECT_EQ(readFile("filelenght.tmp"), "2\n");
}

} // namespace
} // namespace veltrana

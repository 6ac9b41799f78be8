/*
 * Drives the main window through start-up, import, plan clearing, language switching and
 * activation, and compares what it shows with what it leaves on disk. Answers to file dialogs and
 * questions are queued in dialogs before the action that asks, and the requests and errors
 * recorded there are read afterwards. Refusals are checked from both sides: the status panel turns
 * red with a message, while the series and its working state stay as they were. The language is
 * switched by a direct call in some tests and by a mouse click in others.
 */
#include "ui/Startup.h"
#include "ui/forms/Colors.h"
#include "support/WindowsFixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class MainWindowTest : public test::WindowsTest {};

TEST_F(MainWindowTest, StartsInEnglishWithTheDesignedState) {
    EXPECT_EQ(mainWindow->caption(), "Veltrana - ANALYSIS");
    EXPECT_EQ(mainWindow->analysesList->count(), 0); // no "ans": empty list, no error
    EXPECT_TRUE(dialogs.errors.empty());
    // The language file holds 0 for English and 1 for Russian, and it is there after start-up
    // without any switch having been made.
    EXPECT_EQ(readFile("enru"), "0\n");
    EXPECT_EQ(mainWindow->state.freshPlanPending, 1);
    EXPECT_EQ(mainWindow->state.methodsOpen, 1);
    EXPECT_EQ(mainWindow->excludeZeroCheck->caption(), "    Exclude Zero Data");
    EXPECT_FALSE(mainWindow->openAnalysisButton->isVisible());
    EXPECT_FALSE(mainWindow->forecastList->isVisible());
    EXPECT_EQ(mainWindow->quantitySpin->Value(), 31);
    EXPECT_EQ(mainWindow->useLastSpin->Value(), 1);
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "New Analysis");
    screenshot(mainWindow, QStringLiteral("main-english"));
}

TEST_F(MainWindowTest, WindowTitlesGetNoApplicationSuffix) {
    // The window system shows an explicitly set display name after every title; left
    // unset, Qt's display name follows the application name.
    EXPECT_EQ(QGuiApplication::applicationName(), "Veltrana");
    // A changed application name shows through only while no display name is set: had start-up set
    // one, the display name would stay at that text and not become "probe".
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    setApplicationTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Veltrana");
}

TEST_F(MainWindowTest, ImportFillsTheSeriesListAndWritesTheWorkingFiles) {
    // Three values stand on lines of their own and three share the last line, which has no line
    // end, so any white space must separate values: 3 + 3 = 6 items.
    importSeries("s.txt", "0.1\n12.3\n-2\n1 2 3");
    ASSERT_EQ(mainWindow->seriesList->count(), 6);
    // Values pass through single precision and are shown with 15 significant digits. The float
    // nearest to 0.1 is 0.10000000149011612, hence the tail; -2 is exact and shows none.
    EXPECT_EQ(mainWindow->seriesList->itemText(0), "0.100000001490116");
    EXPECT_EQ(mainWindow->seriesList->itemText(1), "12.3000001907349");
    EXPECT_EQ(mainWindow->seriesList->itemText(2), "-2");
    EXPECT_FALSE(mainWindow->seriesList->checked(0));
    EXPECT_EQ(readFile("filelenght.tmp"), "6\n");
    EXPECT_EQ(mainWindow->fileNamePanel->caption(), "s.txt");
    EXPECT_EQ(mainWindow->state.seriesLength, 6);
    EXPECT_EQ(mainWindow->state.freshPlanPending, 0);
    EXPECT_EQ(statusText(), "");
    // ASSERT, because the lines below index requests[0] and must not run on an empty list.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "IMPORT A SERIES");
    EXPECT_EQ(dialogs.requests[0].filter, "Text files, *.txt|*.txt|All files|*.*");
    EXPECT_EQ(dialogs.requests[0].fileName, "");
}

TEST_F(MainWindowTest, CancelledImportKeepsEverything) {
    importSeries("s.txt", "1\n2\n3\n");
    // A tick and a plan item are set first, so that an import that reset either of them would be
    // noticed.
    mainWindow->seriesList->setChecked(1, true);
    mainWindow->planList->addItem("1");
    dialogs.answerFile(std::nullopt);
    mainWindow->openDataFile();
    EXPECT_EQ(statusText(), "Choose a file!");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_TRUE(mainWindow->seriesList->checked(1));
    EXPECT_EQ(mainWindow->planList->count(), 1);
    EXPECT_EQ(mainWindow->state.seriesLength, 3);

    mainWindow->switchLanguage();
    // A name that cannot be opened is answered like a cancelled dialog, here with the Russian text
    // of the same message.
    dialogs.answerFile(QStringLiteral("missing.txt"));
    mainWindow->openDataFile();
    EXPECT_EQ(statusText(), "Файл не выбран");
}

TEST_F(MainWindowTest, ImportRefusesABadTokenAndAsksAboutTheLimit) {
    importSeries("good.txt", "1\n2\n3\n");
    // Two good numbers come before the bad token, yet none of them reaches the list: the file is
    // taken as a whole or not at all.
    importSeries("bad.txt", "1\n2\nthree\n4\n");
    // Refused in red, naming the file, line and token; the series before stays.
    EXPECT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(statusText().toStdString(), "bad.txt, line 3: \"three\" is not a number.");
    EXPECT_EQ(mainWindow->fileNamePanel->caption(), "good.txt");
    // The working file must agree with the panel: both still name the last series that was
    // accepted.
    EXPECT_EQ(readFile("filename.tmp"), "good.txt\n");

    std::string text;
    for (int i = 1; i <= 1200; ++i)
        text += std::to_string(i) + "\n";
    // No to the question: refused, nothing cut.
    dialogs.answerQuestion(forms::Answer::No);
    importSeries("long.txt", text);
    EXPECT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_TRUE(statusText().contains("line 1000")) << statusText().toStdString();
    // Yes: the newest 999, and the note says what was left out.
    dialogs.answerQuestion(forms::Answer::Yes);
    importSeries("long.txt", text);
    ASSERT_EQ(mainWindow->seriesList->count(), 999);
    // 1200 - 999 = 201 values are dropped from the front, so the first one kept is 202.
    EXPECT_EQ(mainWindow->seriesList->itemText(0), "202");
    EXPECT_TRUE(statusText().contains("oldest 201 values")) << statusText().toStdString();

    // An empty file is not refused: it replaces the 999 values by an empty series and writes a
    // length of 0.
    importSeries("empty.txt", "");
    EXPECT_EQ(mainWindow->seriesList->count(), 0);
    EXPECT_EQ(readFile("filelenght.tmp"), "0\n");
}

TEST_F(MainWindowTest, ClearEmptiesThePlanButKeepsTheSeries) {
    importSeries("s.txt", "1\n2\n3\n");
    // Written by hand in place of a real trend step, to show that clearing removes the step's file
    // as well as the list item.
    writeFile("trendexp.tmp", "1\n");
    mainWindow->planList->addItem("1");
    mainWindow->analysisNamePanel->setCaption("abc");
    mainWindow->seriesList->setChecked(0, true);
    mainWindow->clearPlan();
    EXPECT_EQ(mainWindow->planList->count(), 0);
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "New Analysis");
    EXPECT_FALSE(exists("trendexp.tmp"));
    EXPECT_TRUE(mainWindow->seriesList->checked(0));
    EXPECT_TRUE(exists("filename.tmp"));

    // An analysis opened from the library: nothing but the status panel changes.
    mainWindow->state.alreadyAnalysed = 1;
    writeFile("trendexp.tmp", "1\n");
    mainWindow->planList->addItem("1");
    // The old message gives the call something to clear; without it the empty status below would
    // prove nothing.
    mainWindow->showError(QStringLiteral("old"));
    mainWindow->clearPlan();
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->planList->count(), 1);
    EXPECT_TRUE(exists("trendexp.tmp"));
}

TEST_F(MainWindowTest, ALanguageFileThatCannotBeWrittenIsTold) {
    // "enru" is a folder with a file in it: the switch cannot write the language file.
    std::filesystem::remove("enru"); // written at start-up
    // The folder can take this name only after the file written at start-up is gone.
    std::filesystem::create_directory("enru");
    // The file inside keeps the folder from being removed by a plain remove, so a language file
    // cannot simply take its place.
    writeFile("enru/x", "");
    // The window itself still turns Russian when the file cannot be written, and the message
    // already comes in the new language.
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    EXPECT_EQ(mainWindow->caption(), "Велтрана - АНАЛИЗ");
    EXPECT_EQ(statusText(),
              "Не удалось записать файл языка \"enru\": остальные окна останутся на прежнем языке");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
}

TEST_F(MainWindowTest, LanguageSwitchRoundTrip) {
    mainWindow->switchLanguage();
    EXPECT_EQ(mainWindow->caption(), "Велтрана - АНАЛИЗ");
    EXPECT_EQ(mainWindow->openDataFileButton->caption(), "Загрузить  Файл  Данных");
    EXPECT_EQ(mainWindow->arimaPopupItem->caption(), "АРСС");
    EXPECT_EQ(mainWindow->languageSwitch->caption(), "Switch to English version");
    EXPECT_EQ(mainWindow->openAnalysisItem->caption(), "Открыть  анализ");
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "Новый анализ");
    EXPECT_EQ(readFile("enru"), "1\n");
    screenshot(mainWindow, QStringLiteral("main-russian"));
    mainWindow->onActivated(); // re-activation keeps the language file current
    EXPECT_EQ(readFile("enru"), "1\n");
    mainWindow->switchLanguage();
    EXPECT_EQ(mainWindow->caption(), "Veltrana - ANALYSIS");
    EXPECT_EQ(mainWindow->clearPlanButton->caption(), "Clear  ->");
    // The caption at start-up has four leading spaces; the text set by the switch has none, so the
    // way to Russian and back does not return the designed string.
    EXPECT_EQ(mainWindow->excludeZeroCheck->caption(), "Exclude Zero Data");
    EXPECT_EQ(mainWindow->useLastLabel->caption(), "Use Last Numbers:");
    EXPECT_EQ(readFile("enru"), "0\n");
}

// Qt's own texts follow the language too: a file dialog opened after the switch to
// Russian says "Отмена", after the switch back "Cancel".
TEST_F(MainWindowTest, FileDialogTextsFollowTheLanguage) {
    // A new dialog is built at each call because its button texts are fetched when it is created.
    // The native dialog is turned off, as it has no Qt button box to search. With no Cancel button
    // the result is an empty string, so the comparison fails instead of following a null pointer.
    const auto cancelText = [] {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* box = dialog.findChild<QDialogButtonBox*>();
        return box && box->button(QDialogButtonBox::Cancel) ? box->button(QDialogButtonBox::Cancel)->text()
                                                            : QString();
    };
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(MainWindowTest, ActivationReloadsTheAnalysisListAndDropsItsSelection) {
    writeFile("ans", "first\r\nsecond\r\n");
    // Called directly, because the window gets no new activation merely from a changed file.
    mainWindow->onActivated();
    ASSERT_EQ(mainWindow->analysesList->count(), 2);
    // A row is selected so that the -1 expected below shows a dropped selection and not one that
    // was never made.
    mainWindow->analysesList->setItemIndex(1);
    // The list must be read again from disk to reach three rows, and the line ends are CR LF, so
    // "third" also shows that no CR stays in the text.
    writeFile("ans", "first\r\nsecond\r\nthird\r\n");
    forms::Form other(50, 50);
    other.Show();
    other.Close(); // the main window becomes active again
    EXPECT_EQ(mainWindow->analysesList->count(), 3);
    EXPECT_EQ(mainWindow->analysesList->itemIndex(), -1);
    EXPECT_EQ(mainWindow->analysesList->itemText(2), "third");
}

// Run by ctest under a comma-decimal locale (see tests/CMakeLists.txt).
TEST_F(MainWindowTest, CommaLocaleShowsACommaAndFilesKeepThePoint) {
    if (!std::getenv("VELTRANA_COMMA_LOCALE")) GTEST_SKIP() << "runs under the comma locale only";
    // Without this check a run where the locale failed to install would go on and report
    // misleading differences in the texts below.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the comma locale was not installed";
    importSeries("s.txt", "0.5\n1e-05\n");
    // The file has a point and the list a comma: reading must ignore the locale, or "0.5" would
    // stop at the point.
    EXPECT_EQ(mainWindow->seriesList->itemText(0), "0,5");
    // The float nearest to 1e-05 lies slightly below it, so 15 digits give 9,99999974737875E-6.
    EXPECT_EQ(mainWindow->seriesList->itemText(1), "9,99999974737875E-6");
    EXPECT_EQ(mainWindow->state.seriesLength, 2);
    EXPECT_EQ(readFile("filelenght.tmp"), "2\n");
}

} // namespace
} // namespace veltrana

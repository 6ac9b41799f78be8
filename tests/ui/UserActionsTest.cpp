// The main window driven as a user drives it: mouse clicks, keys, focus, pop-up menus
// and window activation through Qt's own events.
#include "ui/forms/Colors.h"
#include "workfiles/LibraryFiles.h"
#include "ui/ArimaWindow.h"
#include "ui/TrendWindow.h"
#include "ui/SmoothingWindow.h"
#include "support/SimulatedSeries.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace veltrana {
namespace {

class UserActionsTest : public test::WindowsTest {
  protected:
    // Every file of the test directory with its content.
    static std::map<std::string, std::string> folder() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            files[entry.path().filename().string()] = readFile(entry.path().filename().string());
        return files;
    }
    // Two saved analyses, "abc" and "xyz", listed as the main window shows them after an
    // activation.
    void twoSavedAnalyses() {
        test::writeSavedAnalysis("abc");
        test::writeSavedAnalysis("xyz");
        writeFile("ans", "abc\r\nxyz\r\n");
        reactivateMainWindow();
        ASSERT_EQ(mainWindow->analysesList->count(), 2);
    }
    // A secondary window opened and closed: the main window becomes active again.
    void reactivateMainWindow() {
        mainWindow->smoothingButton->click();
        ASSERT_TRUE(smoothingWindow->Visible());
        smoothingWindow->Close();
        QApplication::processEvents();
    }
    // A series of n values of an AR(1) around 500, a trend step over it closed with its
    // defaults, and the run.
    void finishedAnalysis(int n) {
        std::string text;
        for (double v : test::simulateArma({0.6}, {}, 500, n, 17, 10))
            text += std::to_string(v) + "\n";
        importSeries("s.txt", text);
        addTrendStep();
        trendWindow->Close();
        QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
        ASSERT_EQ(mainWindow->statusPanel->color(), forms::clLime) << statusText().toStdString();
        ASSERT_EQ(mainWindow->state.resultsReady, 1);
    }
    // Focus comes to a list as with Tab: Qt gives it a current row, selecting nothing.
    static void tabInto(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

// Each way Qt leaves a current row without a selection, then a command that acts on the
// selected analysis: "Choose an analysis !" and no file touched.
TEST_F(UserActionsTest, AnalysisCommandsWithoutASelectionChangeNothing) {
    twoSavedAnalyses();
    forms::ListBox* list = mainWindow->analysesList;
    const std::map<std::string, std::function<void()>> currentRowWithoutSelection = {
        {"focus", [&] { tabInto(list); }},
        {"a secondary window closed",
         [&] {
             clickRow(list, 1);
             reactivateMainWindow();
             tabInto(list);
         }},
        {"a Ctrl+click deselecting",
         [&] {
             clickRow(list, 0);
             clickRow(list, 0, Qt::ControlModifier);
         }},
        {"a pop-up menu dismissed",
         [&] {
             tabInto(list);
             ASSERT_TRUE(popupDismiss(list, QPoint(10, 200)));
         }},
    };
    const std::map<std::string, forms::MenuItem*> commands = {
        {"Open  Analysis", mainWindow->openAnalysisItem},
        {"Delete  Analysis", mainWindow->deleteAnalysisItem}};
    for (const auto& [how, arrange] : currentRowWithoutSelection) {
        for (const auto& [name, item] : commands) {
            SCOPED_TRACE(how + ", then " + name);
            reactivateMainWindow();
            arrange();
            ASSERT_GE(list->currentRow(), 0) << "the case should leave a current row";
            ASSERT_TRUE(list->selectedItems().isEmpty());
            const auto before = folder();
            // A right click on the empty part of the list, below its two rows.
            ASSERT_TRUE(popupClick(list, item, QPoint(10, 200)));
            EXPECT_EQ(statusText(), "Choose an analysis !");
            EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
            EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "New Analysis");
            EXPECT_TRUE(dialogs.questions.empty());
            EXPECT_EQ(folder(), before);
        }
    }
}

TEST_F(UserActionsTest, ForecastWithoutASelectedStartPointIsRefused) {
    finishedAnalysis(100);
    forms::CheckListBox* series = mainWindow->seriesList;
    const std::map<std::string, std::function<void()>> currentRowWithoutSelection = {
        {"focus", [&] { tabInto(series); }},
        {"a Ctrl+click deselecting",
         [&] {
             clickRow(series, 0);
             clickRow(series, 0, Qt::ControlModifier);
         }},
        {"a pop-up menu dismissed",
         [&] {
             tabInto(series);
             ASSERT_TRUE(popupDismiss(mainWindow->client(), QPoint(700, 500)));
         }},
    };
    for (const auto& [how, arrange] : currentRowWithoutSelection) {
        SCOPED_TRACE(how);
        arrange();
        ASSERT_GE(series->currentRow(), 0);
        ASSERT_TRUE(series->selectedItems().isEmpty());
        const auto before = folder();
        ASSERT_TRUE(popupClick(mainWindow->client(), mainWindow->forecastPopupItem, QPoint(700, 500)));
        EXPECT_EQ(statusText(), "Choose a start point of forecast");
        EXPECT_FALSE(mainWindow->forecastList->isVisible());
        EXPECT_EQ(folder(), before);
    }
}

// The first and the last item are start points like any other.
TEST_F(UserActionsTest, ForecastFromTheFirstAndTheLastItem) {
    finishedAnalysis(100);
    for (int row : {0, 99}) {
        SCOPED_TRACE(row);
        forecastFrom(row, 3);
        EXPECT_EQ(statusText(), "");
        EXPECT_EQ(mainWindow->forecastList->count(), 3);
        EXPECT_EQ(mainWindow->forecastList->isVisible(), true);
    }
    // The first item forecasts position 1 from nothing before it; the last forecasts on.
    forecastFrom(0, 1);
    const QString first = forecastValueText(0);
    forecastFrom(99, 1);
    EXPECT_NE(forecastValueText(0), first);
}

// A letter opens the analysis that was selected when it was pressed, not the one the
// list's keyboard search moves to.
TEST_F(UserActionsTest, LetterKeyOpensTheSelectedAnalysis) {
    twoSavedAnalyses();
    forms::ListBox* list = mainWindow->analysesList;
    clickRow(list, 0);
    QTest::keyClick(list, Qt::Key_X);
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "abc");
    EXPECT_EQ(statusText(), "");

    reactivateMainWindow();
    tabInto(list);
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_EQ(statusText(), "Choose an analysis !");
    EXPECT_EQ(mainWindow->analysisNamePanel->caption(), "abc"); // unchanged
}

TEST_F(UserActionsTest, DeleteAsksAndNoChangesNothing) {
    twoSavedAnalyses();
    forms::ListBox* list = mainWindow->analysesList;
    clickRow(list, 1);
    const auto before = folder();
    dialogs.answerQuestion(forms::Answer::No);
    ASSERT_TRUE(popupClick(list, mainWindow->deleteAnalysisItem, QPoint(10, 5)));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], "Veltrana - ANALYSIS|Delete the analysis xyz?|Yes|No");
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(statusText(), "");

    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    clickRow(list, 1);
    dialogs.answerQuestion(forms::Answer::Yes);
    ASSERT_TRUE(popupClick(list, mainWindow->deleteAnalysisItem, QPoint(10, 5)));
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1], "Велтрана - АНАЛИЗ|Удалить анализ xyz?|Да|Нет");
    EXPECT_EQ(readFile("ans"), "abc\r\n");
    EXPECT_FALSE(exists("xyz.fln"));
    EXPECT_TRUE(exists("abc.fln"));
}

// A fresh folder: the windows were made before any series existed, yet the first
// analysis runs with what they offer.
TEST_F(UserActionsTest, FirstAnalysisOfAFreshFolderRunsWithTheOfferedValues) {
    std::string text;
    for (double v : test::simulateArma({0.6}, {}, 500, 100, 17, 10))
        text += std::to_string(v) + "\n";
    importSeries("s.txt", text);
    addTrendStep();
    EXPECT_EQ(trendWindow->fromSpin->text(), "1");
    EXPECT_EQ(trendWindow->toSpin->text(), "100");
    EXPECT_EQ(trendWindow->separationToSpin->text(), "100");
    trendWindow->Close();
    addArimaStep();
    EXPECT_EQ(arimaWindow->countSpin->text(), "100");
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_FALSE(arimaWindow->Visible());
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    // Done: at most a remark about the model, not a refusal.
    EXPECT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();
    EXPECT_EQ(mainWindow->state.resultsReady, 1);
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n100\n1\n100\n100\n1\n100\n314159\n");
    EXPECT_EQ(readFile("arma.tmp"), "100\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
}

// A short message looks as it always did; a longer one wraps in the panel; one that still
// does not fit keeps its whole text in the tooltip and shows it whole on a click.
TEST_F(UserActionsTest, StatusMessagesCanBeReadWhole) {
    forms::Panel* panel = mainWindow->statusPanel;
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n7\n8\n");
    addTrendStep();
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    const QString refusal = "Close the trend or ARIMA window first: its step is not complete yet";
    EXPECT_EQ(statusText(), refusal);
    EXPECT_TRUE(panel->wordWrap());
    EXPECT_FALSE(panel->textCut());
    EXPECT_EQ(panel->toolTip(), refusal);
    trendWindow->Close();

    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    mainWindow->showError(QString(3, QChar(u'Ж')) + QString(" очень длинное сообщение").repeated(8));
    EXPECT_TRUE(panel->textCut());
    EXPECT_EQ(panel->toolTip(), statusText());
    QTest::mouseClick(panel, Qt::LeftButton);
    ASSERT_EQ(dialogs.infos.size(), 1u);
    EXPECT_EQ(dialogs.infos[0], "Велтрана - АНАЛИЗ|" + statusText());

    mainWindow->showError(QStringLiteral("Choose a file!"));
    EXPECT_FALSE(panel->wordWrap());
    EXPECT_FALSE(panel->textCut());
    EXPECT_EQ(panel->toolTip(), "");
    EXPECT_EQ(panel->font().pixelSize(), 11);
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(dialogs.infos.size(), 1u);
}

// Secondary windows open on the main window's screen as windows of their own (not held
// above the main window, so a click on it raises it); a refusal that names one brings it
// back.
TEST_F(UserActionsTest, SecondaryWindowsBelongToTheMainWindow) {
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n7\n8\n");
    addTrendStep();
    ASSERT_TRUE(trendWindow->Visible());
    ASSERT_NE(trendWindow->windowHandle(), nullptr);
    EXPECT_EQ(trendWindow->windowHandle()->transientParent(), nullptr);
    const QRect screen = mainWindow->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(trendWindow->frameGeometry().topLeft()));

    trendWindow->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(trendWindow->isMinimized());
    const std::string before = readFile("trendexp.tmp");
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    EXPECT_EQ(statusText(), "Close the trend or ARIMA window first: its step is not complete yet");
    EXPECT_FALSE(trendWindow->isMinimized());
    EXPECT_TRUE(trendWindow->Visible());
    // So does a second "Trend" while the window is open.
    trendWindow->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(trendWindow->isMinimized());
    addTrendStep();
    EXPECT_EQ(statusText(), "Close the trend window first: its step is still open");
    EXPECT_FALSE(trendWindow->isMinimized());
    EXPECT_EQ(readFile("trendexp.tmp"), before);
}

// Leaving a spin edit shows the value a command takes from it.
TEST_F(UserActionsTest, SpinEditsShowTheValueUsedWhenLeft) {
    struct Typed {
        const char* text;
        const char* shown;
    };
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    for (const Typed& t : {Typed{"abc", "1"}, Typed{"5000", "1000"}, Typed{" 7", "7"}, Typed{"0", "1"}}) {
        SCOPED_TRACE(t.text);
        QLineEdit* field = mainWindow->quantitySpin->editor();
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(t.text));
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(field->text(), t.shown);
        EXPECT_EQ(mainWindow->quantitySpin->Value(), QString::fromUtf8(t.shown).toInt());
    }
}

// A scrolled series list replaced by a short one leaves nothing of it over the button
// below the list.
TEST_F(UserActionsTest, ShortSeriesAfterAScrolledLongOneLeavesTheButtonVisible) {
    std::string text;
    for (int i = 1; i <= 1500; ++i)
        text += std::to_string(i) + "\n";
    importSeries("long.txt", text);
    clickRow(mainWindow->seriesList, 0);
    QTest::keyClick(mainWindow->seriesList, Qt::Key_End);
    QApplication::processEvents();
    importSeries("short.txt", "1\n2\n3\n");
    QApplication::processEvents();
    QWidget* button = mainWindow->smoothingButton;
    const QPoint at = button->mapTo(mainWindow, QPoint(0, 0));
    const QImage shown =
        mainWindow->screen()
            ->grabWindow(mainWindow->winId(), at.x(), at.y(), button->width(), button->height())
            .toImage();
    ASSERT_FALSE(shown.isNull());
    int green = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            green += QColor(shown.pixel(x, y)) == forms::clGreen;
    EXPECT_EQ(green, 0);
}

} // namespace
} // namespace veltrana

// The windows used from the keyboard alone, and the main window's growth: real key and
// focus events through Qt, as a user presses them.
#include "ui/ChartWindow.h"
#include "ui/forms/Colors.h"
#include "ui/SaveAnalysisDialog.h"
#include "ui/FitReportWindow.h"
#include "ui/TrendWindow.h"
#include "ui/SmoothingWindow.h"
#include "ui/HelpWindow.h"
#include "ui/BrowserWindow.h"
#include "ui/EtsWindow.h"
#include "ui/ThetaWindow.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace veltrana {
namespace {

class KeyboardTest : public test::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    }
    // A series 1..n imported and "Trend" chosen: the trend window is open and active.
    void openTrend(int n) {
        std::string series;
        for (int i = 1; i <= n; ++i)
            series += std::to_string(i) + "\n";
        importSeries("s.txt", series);
        addTrendStep();
        ASSERT_TRUE(QTest::qWaitForWindowActive(trendWindow));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static QMenu* openMenu() {
        QTest::qWait(10);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Types `text` into the focused field over what it held.
    static void typeOver(const QString& text) {
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), text);
    }
};

// F10 opens "Service"; Alt and the marked letter open each menu and pick its items, in
// English and in Russian.
TEST_F(KeyboardTest, TheMainMenuOpensFromTheKeyboardInBothLanguages) {
    QTest::keyClick(mainWindow, Qt::Key_F10);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, mainWindow->serviceMenu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(menu, Qt::Key_Escape); // the second leaves the menu bar
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    QTest::keyClick(mainWindow, Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(openMenu(), mainWindow->serviceMenu);
    QTest::keyClick(openMenu(), Qt::Key_C); // "Chart"
    EXPECT_TRUE(QTest::qWaitFor([&] { return chartWindow->Visible(); }));
    chartWindow->Close();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));

    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    EXPECT_EQ(mainWindow->methodsMenu->title(), QString::fromUtf8("&Применить метод"));
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n");
    QTest::sendKeyEvent(QTest::Click, mainWindow, Qt::Key(0x041F), QString::fromUtf8("п"), Qt::AltModifier);
    menu = openMenu();
    ASSERT_EQ(menu, mainWindow->methodsMenu);
    QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(0x0422), QString::fromUtf8("Т"), Qt::NoModifier); // "Тренд"
    EXPECT_TRUE(QTest::qWaitFor([&] { return trendWindow->Visible(); }));
    EXPECT_EQ(mainWindow->planList->count(), 2);
}

// Escape closes each secondary window as its close box does (the trend window's record
// is written) and the main window is active again.
TEST_F(KeyboardTest, EscapeClosesEachSecondaryWindow) {
    openTrend(120);
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(trendWindow->Visible());
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n120\n1\n120\n120\n1\n120\n314159\n");
    EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow));

    // The help and browser windows' pages take every key they are given.
    for (forms::Form* window : std::initializer_list<forms::Form*>{smoothingWindow, saveAnalysisDialog, chartWindow,
                                                                   fitReportWindow, helpWindow, browserWindow,
                                                                   etsWindow, thetaWindow}) {
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << window->caption().toStdString();
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->Visible()) << window->caption().toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow)) << window->caption().toStdString();
    }
    // The main window is not a secondary window: Escape leaves it open.
    QTest::keyClick(mainWindow, Qt::Key_Escape);
    EXPECT_TRUE(mainWindow->Visible());
}

// Tab goes over the trend window's fields only (never its arrows), so typed digits land
// in the next field; Enter anywhere but on another button installs the interval.
TEST_F(KeyboardTest, TabAndEnterInTheTrendWindow) {
    openTrend(120);
    trendWindow->fromSpin->editor()->setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> order{trendWindow->toSpin->editor(), trendWindow->doubleTrendCheck,
                                      trendWindow->separationToSpin->editor(), trendWindow->addIntervalButton,
                                      trendWindow->fromSpin->editor()};
    for (QWidget* next : order) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next) << (focused() ? focused()->metaObject()->className() : "none");
    }
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), trendWindow->separationToSpin->editor());
    typeOver("40");
    EXPECT_EQ(trendWindow->separationToSpin->text(), "40");
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(trendWindow->separationFromPanel->caption(), "41");
    EXPECT_TRUE(trendWindow->Visible());
}

// Enter in "Quantity:" or "Use Last Numbers:" forecasts as "Forecast !" does, with the
// typed value.
TEST_F(KeyboardTest, EnterInTheForecastFieldsForecasts) {
    openTrend(40);
    trendWindow->Close();
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    clickRow(mainWindow->seriesList, 39);
    QTest::mouseClick(mainWindow->quantitySpin->editor(), Qt::LeftButton);
    typeOver("4");
    QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(mainWindow->forecastList->count(), 4) << statusText().toStdString();
    QTest::mouseClick(mainWindow->useLastSpin->editor(), Qt::LeftButton);
    QTest::mouseClick(mainWindow->quantitySpin->editor(), Qt::LeftButton);
    typeOver("6");
    QTest::mouseClick(mainWindow->useLastSpin->editor(), Qt::LeftButton);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(mainWindow->forecastList->count(), 6);
}

// A button that has the focus from Tab carries the dark and light frame.
TEST_F(KeyboardTest, TheFocusedButtonShowsAFrame) {
    openTrend(10);
    auto lightPixels = [&] {
        const QImage image = trendWindow->addIntervalButton->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(255, 255, 0);
        return count;
    };
    EXPECT_EQ(lightPixels(), 0);
    trendWindow->separationToSpin->editor()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), trendWindow->addIntervalButton);
    // The frame runs all round the button, two pixels inside its edge.
    const QSize s = trendWindow->addIntervalButton->size();
    EXPECT_GT(lightPixels(), s.width() + s.height());
}

// Beyond the default size the lists grow and the controls right of and below them move
// with the window; the forecast takes the column's width beside a narrowed series.
TEST_F(KeyboardTest, TheMainWindowGrowsItsLists) {
    const QRect list = mainWindow->seriesList->geometry();
    const QRect button = mainWindow->forecastButton->geometry();
    const QRect smoothing = mainWindow->smoothingButton->geometry();
    const QRect analyses = mainWindow->analysesList->geometry();
    ASSERT_EQ(mainWindow->client()->size(), QSize(804, 560));
    mainWindow->resize(mainWindow->size() + QSize(300, 250));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->client()->width() > 804 + 100; }));
    const QSize growth = mainWindow->client()->size() - QSize(804, 560);
    const int dx = growth.width(), dy = growth.height();
    EXPECT_EQ(mainWindow->seriesList->geometry(), list.adjusted(0, 0, dx, dy));
    EXPECT_EQ(mainWindow->forecastButton->geometry(), button.translated(dx, 0));
    EXPECT_EQ(mainWindow->smoothingButton->geometry(), smoothing.translated(0, dy));
    EXPECT_EQ(mainWindow->analysesList->geometry(), analyses.adjusted(0, 0, 0, dy));

    openTrend(40);
    trendWindow->Close();
    analyse();
    forecastFrom(39, 3);
    ASSERT_TRUE(mainWindow->forecastList->isVisible()) << statusText().toStdString();
    const QRect series = mainWindow->seriesList->geometry();
    const QRect forecast = mainWindow->forecastList->geometry();
    EXPECT_EQ(series.width(), 100 + dx / 2);
    EXPECT_EQ(forecast.left(), series.right() + 1);
    EXPECT_EQ(forecast.right(), list.right() + dx);
    EXPECT_EQ(forecast.height(), list.height() + dy);
}

// On a screen smaller than the default-size window (the offscreen screen here, or a scale
// factor of 2 on a common screen) the window fits and scrolls: Tab brings "Generate
// Smoothing Data" into view.
TEST_F(KeyboardTest, OnASmallScreenTheMainWindowFitsAndScrolls) {
    const QRect screen = mainWindow->screen()->availableGeometry();
    if (screen.width() >= 812 && screen.height() >= 612) GTEST_SKIP() << "the screen holds the default-size window";
    EXPECT_LE(mainWindow->minimumSizeHint().width(), screen.width());
    EXPECT_LE(mainWindow->minimumSizeHint().height(), screen.height());
    mainWindow->resize(screen.size());
    auto* area = mainWindow->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    mainWindow->openDataFileButton->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 20 && focused() != mainWindow->smoothingButton; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), mainWindow->smoothingButton);
    const QRect shown(mainWindow->smoothingButton->mapTo(area->viewport(), QPoint(0, 0)),
                      mainWindow->smoothingButton->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << shown.y();
}

// The size and place the window had when closed are those it opens with; a first start
// opens at the screen's top left.
TEST_F(KeyboardTest, TheMainWindowRemembersItsGeometry) {
    const QRect area = mainWindow->screen()->availableGeometry();
    mainWindow->rememberGeometry(QStringLiteral("window.ini"));
    const QSize size = mainWindow->minimumSizeHint() + QSize(10, 6);
    ASSERT_TRUE(area.size().expandedTo(size) == area.size()) << "the screen is too small for this case";
    mainWindow->resize(size);
    mainWindow->move(area.topLeft() + QPoint(5, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->pos() == area.topLeft() + QPoint(5, 4); }));
    mainWindow->Close();

    MainWindow again;
    EXPECT_NE(again.size(), size);
    again.rememberGeometry(QStringLiteral("window.ini"));
    EXPECT_EQ(again.size(), size);
    again.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.pos() == area.topLeft() + QPoint(5, 4); })) << again.pos().x();

    MainWindow first;
    first.rememberGeometry(QStringLiteral("none.ini"));
    first.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.pos() == area.topLeft(); })) << first.pos().x();
}

// One language at a time: every menu title and item, the dialogs' titles and filters and
// Qt's own buttons are in the chosen language only (ARIMA's Latin name aside).
TEST_F(KeyboardTest, EveryMenuAndDialogTextIsInOneLanguage) {
    const auto texts = [&] {
        QStringList all;
        QList<QMenu*> menus = mainWindow->findChildren<QMenu*>();
        for (QMenu* menu : menus) {
            all << menu->title();
            for (QAction* a : menu->actions())
                all << a->text();
        }
        dialogs.requests.clear();
        mainWindow->openDataFile();
        smoothingWindow->Show();
        smoothingWindow->chooseSourceButton->Click();
        for (const forms::FileDialogRequest& r : dialogs.requests)
            all << r.title << r.filter;
        smoothingWindow->Close();
        all << QCoreApplication::translate("QPlatformTheme", "Cancel")
            << QCoreApplication::translate("QFileDialog", "Look in:");
        all.removeAll(QString());
        return all;
    };
    const QRegularExpression latin("[A-Za-z]{2,}"), cyrillic("[\\x{0400}-\\x{04FF}]");
    for (const QString& text : texts()) {
        QString words = text;
        words.remove(QRegularExpression("\\*\\.\\*|\\*\\.txt|\\*\\.csv|CSV|&"));
        EXPECT_FALSE(words.contains(cyrillic)) << text.toStdString();
    }
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    for (const QString& text : texts()) {
        QString words = text;
        words.remove(QRegularExpression("\\*\\.\\*|\\*\\.txt|\\*\\.csv|CSV|AICc|&"));
        EXPECT_FALSE(words.contains(latin)) << text.toStdString();
    }
}

} // namespace
} // namespace veltrana

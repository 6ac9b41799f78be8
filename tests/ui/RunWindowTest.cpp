#include "session/PlanCommands.h"
#include "ui/ForecastCanvas.h"
#include "ui/forms/Colors.h"
#include "ui/ArimaWindow.h"
#include "ui/TrendWindow.h"
#include "support/WindowsFixture.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace veltrana {
namespace {

class RunWindowTest : public test::WindowsTest {
  protected:
    // A series of 40 values 100 e^(0.05 t), imported, with a one-record trend step over
    // the whole series.
    void trendPlan() {
        std::string text;
        for (int t = 1; t <= 40; ++t)
            text += std::to_string(100 * std::exp(0.05 * t)) + "\n";
        importSeries("growth.txt", text);
        addTrendStep();
        // While the trend window is open its step has no record yet.
        analyse();
        EXPECT_EQ(statusText(), "Close the trend or ARIMA window first: its step is not complete yet");
        EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
        trendWindow->Close(); // the close box: one record over the whole series
        ASSERT_EQ(readFile("trendexp.tmp"), "1\n40\n1\n40\n40\n1\n40\n314159\n");
    }
    void wholeAnalysisAndForecast(Language language);
    QColor pixel(int x, int y) const { return mainWindow->chartImage->picture().pixelColor(x, y); }
    int countColour(const QColor& c) const {
        int n = 0;
        const QImage& p = mainWindow->chartImage->picture();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                n += p.pixelColor(x, y) == c;
        return n;
    }
};

TEST_F(RunWindowTest, TrendPlanRunsAndForecastsTheExtrapolation) {
    trendPlan();
    mainWindow->seriesList->setChecked(3, true);
    analyse();
    // A run that succeeded says what ran and how long it took, in green.
    EXPECT_TRUE(QRegularExpression("^Analysed in [0-9]+\\.[0-9]{2} s: Exponential trend$").match(statusText()).hasMatch())
        << statusText().toStdString();
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clLime);
    EXPECT_EQ(mainWindow->state.resultsReady, 1);
    // The list shows the file's lines again, without ticks.
    ASSERT_EQ(mainWindow->seriesList->count(), 40);
    EXPECT_FALSE(mainWindow->seriesList->checked(3));

    forecastFrom(39, 5);
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(mainWindow->seriesList->width(), 100);
    ASSERT_TRUE(mainWindow->forecastList->isVisible());
    ASSERT_EQ(mainWindow->forecastList->count(), 5);
    // The fit recovers the grid rate 0.05 and amplitude 100 (single precision); step l
    // predicts position 39 + l.
    for (int l = 1; l <= 5; ++l) {
        const double expected = 100 * std::exp(0.05 * (39 + l));
        EXPECT_EQ(itemLabel(mainWindow->forecastList->itemText(l - 1)), QString::number(39 + l));
        EXPECT_NEAR(itemValue(mainWindow->forecastList->itemText(l - 1)), expected, expected * 1e-4) << l;
    }
    // The chart: series in black, forecast in red ending at x = 330, no axis.
    EXPECT_EQ(pixel(322, 20), forms::clBlack); // x_40 is the scale: row 20, x = 330 - 2 * (44 - 40)
    EXPECT_GT(countColour(forms::clRed), 0);
}

TEST_F(RunWindowTest, TheLongestSeriesRunsWithTheTrendWindowsDefaultInterval) {
    // 999 values 200 e^(0.001 t): the offered record 1..999 reaches the rates whose sums
    // leave the float range; those are passed over and the grid rate 0.001 is found.
    std::string text;
    for (int t = 1; t <= 999; ++t)
        text += std::to_string(200 * std::exp(0.001 * t)) + "\n";
    importSeries("long.txt", text);
    addTrendStep();
    EXPECT_EQ(trendWindow->fromSpin->text(), "1");
    EXPECT_EQ(trendWindow->toSpin->text(), "999");
    trendWindow->Close();
    ASSERT_EQ(readFile("trendexp.tmp"), "1\n999\n1\n999\n999\n1\n999\n314159\n");
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clLime) << statusText().toStdString();
    EXPECT_EQ(mainWindow->state.resultsReady, 1);
    EXPECT_EQ(readFile("par-exp.tmp").substr(0, 6), "0.001\n");
}

// The pictures of the README: a whole analysis (trend, then ARIMA "Variant 2") of the
// fixture with a known trend, made in the given language, forecast from the last value.
void RunWindowTest::wholeAnalysisAndForecast(Language language) {
    if (language == Language::Russian) mainWindow->switchLanguage();
    importSeries("trend-arma-200.txt", readFile(test::dataFile("trend-arma-200.txt")));
    addTrendStep();
    trendWindow->rereadSeriesLength();  // "Install a length of the sequence"
    trendWindow->fromSpin->setValue(1); // the start-up limits of the dialog may have left it at 0
    trendWindow->Close();
    addArimaStep();
    arimaWindow->applyVariant2();
    // While the ARIMA window is open its step has no record yet.
    analyse();
    EXPECT_EQ(statusText().toStdString(),
              language == Language::Russian
                  ? "Сначала закройте окно тренда или АРСС: его шаг ещё не завершён"
                  : "Close the trend or ARIMA window first: its step is not complete yet");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    arimaWindow->confirm(); // "O. K."
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    EXPECT_EQ(readFile("analysis.tmp"), "1\n7\n");
    forecastFrom(199);
    ASSERT_EQ(mainWindow->forecastList->count(), 31);
    screenshot(mainWindow, language == Language::Russian ? QStringLiteral("forecast-russian")
                                                         : QStringLiteral("forecast-english"));
}

TEST_F(RunWindowTest, WholeAnalysisInEnglish) {
    wholeAnalysisAndForecast(Language::English);
}
TEST_F(RunWindowTest, WholeAnalysisInRussian) {
    wholeAnalysisAndForecast(Language::Russian);
}

TEST_F(RunWindowTest, RefusalsAndFailuresAreRedMessages) {
    // No plan at all.
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n7\n");
    mainWindow->seriesList->setChecked(2, true);
    analyse();
    EXPECT_EQ(statusText(), "There's no data to analyse");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_TRUE(mainWindow->seriesList->checked(2)); // ticks kept

    // A trend block the fit refuses: the run fails, naming the step; no forecast.
    addPlanStep(mainWindow->state, kMethodTrend);
    writeFile("trendexp.tmp", "1\n0\n5\n4\n7\n1\n7\n314159\n");
    mainWindow->switchLanguage(); // Russian
    analyse();
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Шаг 1 (Экспоненциальный тренд) не выполнен: ")))
        << statusText().toStdString();
    EXPECT_EQ(mainWindow->state.resultsReady, 0);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(mainWindow->seriesList->checked(2)); // the exclusions survive a failed run
    forecastFrom(3);
    EXPECT_EQ(statusText(), "Анализ не завершен");
    EXPECT_FALSE(mainWindow->forecastList->isVisible());
}

TEST_F(RunWindowTest, ForecastNeedsAStartPoint) {
    trendPlan();
    analyse();
    forecastFrom(-1);
    EXPECT_EQ(statusText(), "Choose a start point of forecast");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
}

TEST_F(RunWindowTest, TypedQuantityBeyondTheLimitsIsTakenAtTheLimit) {
    trendPlan();
    analyse();
    mainWindow->seriesList->setItemIndex(39);
    mainWindow->quantitySpin->setText(QStringLiteral("5000"));
    mainWindow->useLastSpin->setText(QStringLiteral("0"));
    mainWindow->forecast();
    EXPECT_EQ(mainWindow->forecastList->count(), 1000);
    EXPECT_EQ(mainWindow->quantitySpin->text(), QStringLiteral("1000"));
    EXPECT_EQ(mainWindow->useLastSpin->text(), QStringLiteral("1"));
    mainWindow->quantitySpin->setText(QStringLiteral("0"));
    mainWindow->forecast();
    EXPECT_EQ(mainWindow->forecastList->count(), 1);
    EXPECT_EQ(mainWindow->quantitySpin->text(), QStringLiteral("1"));
}

TEST_F(RunWindowTest, ChartPixelsOfBothLayouts) {
    for (int x = 0; x < 353; x += 7)
        for (int y = 0; y < 121; y += 5)
            ASSERT_EQ(pixel(x, y), forms::clWhite) << "before any drawing";

    // Without negative values: scale at row 20, zero at row 120. o = 2, c = 3: the series
    // x_3, x_2, x_1 at 326, 324, 322; the forecast at 330, 328, 326.
    ForecastResult r;
    r.series = {40, 40, 40};
    r.forecast = {0, 0, 0};
    r.origin = 2;
    r.steps = 3;
    r.scale = 40;
    drawForecastChart(*mainWindow->chartImage, r);
    EXPECT_EQ(pixel(326, 20), forms::clBlack);
    EXPECT_EQ(pixel(323, 20), forms::clBlack);
    EXPECT_EQ(pixel(322, 20), forms::clWhite); // the end pixel of the last line
    EXPECT_EQ(pixel(330, 120), forms::clRed);
    EXPECT_EQ(pixel(327, 120), forms::clRed);
    EXPECT_EQ(pixel(326, 120), forms::clWhite);
    EXPECT_EQ(countColour(forms::clBlack), 4);

    // With negative values: the axis at row 60 up to x = 351, scale at 10, -scale at 110;
    // the previous chart is gone.
    r.series = {40, -40};
    r.forecast = {40, 40, -40};
    r.origin = 1;
    r.anyNegative = true;
    drawForecastChart(*mainWindow->chartImage, r);
    EXPECT_EQ(pixel(0, 60), forms::clBlack);
    EXPECT_EQ(pixel(351, 60), forms::clBlack);
    EXPECT_EQ(pixel(352, 60), forms::clWhite);
    EXPECT_EQ(pixel(326, 110), forms::clBlack); // x_2 at 330 - 2 * (4 - 2)
    EXPECT_EQ(pixel(330, 110), forms::clRed);   // f_3
    EXPECT_EQ(pixel(326, 10), forms::clWhite);  // end of the red line at f_1
    EXPECT_EQ(pixel(327, 10), forms::clRed);
    EXPECT_EQ(pixel(326, 20), forms::clWhite);

    // One forecast step draws no red line.
    r.forecast = {10};
    r.steps = 1;
    drawForecastChart(*mainWindow->chartImage, r);
    EXPECT_EQ(countColour(forms::clRed), 0);
    EXPECT_GT(countColour(forms::clBlack), 0);

    // x_2 = scale at row 20 (x = 328), x_1 at row 21 (120 - 98.75, x = 326): the line from
    // x_2 back to x_1 passes exactly between rows 20 and 21 at x = 327, and the upper
    // pixel is lit.
    r.series = {39.5f, 40};
    r.origin = 2;
    r.anyNegative = false;
    drawForecastChart(*mainWindow->chartImage, r);
    EXPECT_EQ(pixel(328, 20), forms::clBlack);
    EXPECT_EQ(pixel(327, 20), forms::clBlack);
    EXPECT_EQ(pixel(327, 21), forms::clWhite);
    EXPECT_EQ(pixel(326, 21), forms::clWhite); // the end pixel
    EXPECT_EQ(countColour(forms::clBlack), 2);
}

} // namespace
} // namespace veltrana

#include "ui/ChartWindow.h"
#include "common/NumberFormat.h"
#include "ui/chart/ChartScene.h"
#include "session/ChartTexts.h"
#include "ui/forms/UiText.h"
#include "ui/TrendWindow.h"
#include "support/RunProcess.h"
#include "support/WindowsFixture.h"
#include "ui/forms/Colors.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLegendMarker>
#include <QPainter>
#include <QGraphicsTextItem>
#include <QTabBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <QXYSeries>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>

namespace veltrana {
namespace {

class ChartWindowTest : public test::WindowsTest {
  protected:
    // 40 values of 100 e^(0.05 t) with a small wobble, and a trend step over all of them.
    void trendAnalysis() {
        std::string text;
        for (int t = 1; t <= 40; ++t)
            text += std::to_string(100 * std::exp(0.05 * t) + (t % 3) - 1) + "\n";
        importSeries("growth.txt", text);
        addTrendStep();
        trendWindow->rereadSeriesLength();  // "Install a length of the sequence"
        trendWindow->fromSpin->setValue(1); // the start-up limits may have left it at 0
        trendWindow->Close();               // one record over the whole series
        analyse();
        ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    }
    QChart* chart() const { return chartWindow->forecastView->chart(); }
    // Every series of the chart with this object name, in drawing order.
    QList<QXYSeries*> named(const QString& name) const {
        QList<QXYSeries*> found;
        for (QAbstractSeries* s : chart()->series())
            if (s->objectName() == name)
                if (auto* xy = qobject_cast<QXYSeries*>(s)) found << xy;
        return found;
    }
    QXYSeries* one(const QString& name) const {
        const QList<QXYSeries*> all = named(name);
        return all.size() == 1 ? all.first() : nullptr;
    }
    // The chart window shown at a size, as the user would open it.
    void openChart() {
        QTest::mouseDClick(mainWindow->chartImage, Qt::LeftButton);
        ASSERT_TRUE(chartWindow->isVisible());
        chartWindow->resize(1000, 700);
        QCoreApplication::processEvents();
    }
    QWidget* plot() const { return chartWindow->forecastView->viewport(); }
    QPoint pixelOf(QPointF value, QAbstractSeries* series) const {
        const QPointF scene = chart()->mapToScene(chart()->mapToPosition(value, series));
        return chartWindow->forecastView->mapFromScene(scene);
    }
    void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // An SVG's drawing size and its printed size in pixels of 1/96 inch, as browsers
    // show it.
    static void expectSvgSize(const std::string& name, QSize size) {
        QSvgRenderer svg(QString::fromStdString(name));
        ASSERT_TRUE(svg.isValid()) << name;
        EXPECT_EQ(svg.viewBox().size(), size);
        const std::string text = readFile(name);
        for (auto [attribute, pixels] :
             {std::pair{"width=\"", size.width()}, std::pair{"height=\"", size.height()}}) {
            const size_t at = text.find(attribute);
            ASSERT_NE(at, std::string::npos) << attribute;
            // from_chars: the file has a point whatever the locale.
            const char* from = text.data() + at + std::string(attribute).size();
            double mm = 0;
            std::from_chars(from, text.data() + text.size(), mm);
            EXPECT_NEAR(mm / 25.4 * 96, pixels, 0.01) << attribute;
        }
    }
};

TEST_F(ChartWindowTest, FollowsImportRunForecastAndOpen) {
    // Nothing yet: it says so, without axes.
    EXPECT_TRUE(chart()->axes().isEmpty());
    EXPECT_EQ(chart()->title().toStdString(), kChartNothing.en);

    importSeries("s.txt", "5\n7.5\n0\n6\n");
    QXYSeries* series = one("series");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->points(), (QList<QPointF>{{1, 5}, {2, 7.5}, {3, 0}, {4, 6}}));
    EXPECT_FALSE(one("forecast"));
    EXPECT_FALSE(chart()->axes(Qt::Horizontal).isEmpty());

    trendAnalysis();
    ASSERT_EQ(one("series")->count(), 40);
    ASSERT_EQ(named("trend1").size(), 1);
    EXPECT_EQ(named("trend1").first()->count(), 40);

    forecastFrom(29, 20); // start point position 30: forecast 30 ... 49, origin 29
    QXYSeries* forecast = one("forecast");
    ASSERT_TRUE(forecast);
    ASSERT_EQ(forecast->count(), mainWindow->forecastList->count());
    for (int i = 0; i < forecast->count(); ++i) {
        EXPECT_EQ(forecast->at(i).x(), 30 + i);
        EXPECT_EQ(QString::fromStdString(formatListNumber(forecast->at(i).y(), systemDecimalSeparator())),
                  forecastValueText(i))
            << "step " << i + 1;
    }
    QXYSeries* origin = one("origin");
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->at(0).x(), 29);
    EXPECT_EQ(origin->at(1).x(), 29);
    EXPECT_EQ(named("trend1").first()->points().last().x(), 49); // reaches the forecast's end

    // Saved by the runner, opened here: the forecast is gone, the trend stays.
    const auto saved = test::runCli({"run", "growth.txt", "--trend", "1-40/40", "--save", "abc"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    mainWindow->onActivated(); // the list of saved analyses is reloaded
    mainWindow->analysesList->setItemIndex(0);
    mainWindow->openAnalysis();
    EXPECT_FALSE(one("forecast"));
    EXPECT_EQ(one("series")->count(), 40);
    EXPECT_EQ(named("trend1").first()->points().last().x(), 40);
}

TEST_F(ChartWindowTest, MenuItemOpensItAndExcludedValuesAreMarked) {
    importSeries("s.txt", "5\n7.5\n0\n6\n3\n");
    mainWindow->seriesList->setChecked(1, true);
    mainWindow->excludeZeroCheck->setChecked(true);
    mainWindow->chartMenuItem->Click();
    ASSERT_TRUE(chartWindow->isVisible());
    // The marks follow the next update (the run), not each tick.
    EXPECT_FALSE(one("excluded"));
    analyse();
    QXYSeries* marks = one("excluded");
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->points(), (QList<QPointF>{{2, 7.5}, {3, 0}}));
    // The rebuilt list has no ticks, but a forecast keeps the run's marks.
    forecastFrom(4, 3);
    ASSERT_TRUE(one("excluded"));
    EXPECT_EQ(one("excluded")->count(), 2);
}

TEST_F(ChartWindowTest, ZoomPanAndResetRestoreTheRanges) {
    trendAnalysis();
    forecastFrom(39, 31);
    openChart();
    ChartView* view = chartWindow->forecastView;
    const ChartRanges start = *view->ranges();
    ASSERT_EQ(start, *view->initialRanges());
    const QRectF area = chart()->plotArea();
    const QPoint topLeft = view->mapFromScene(chart()->mapToScene(area.topLeft())) + QPoint(100, 60);
    const QPoint bottomRight = topLeft + QPoint(200, 150);

    // A dragged box becomes the visible area.
    const QPointF boxFrom = chart()->mapToValue(chart()->mapFromScene(view->mapToScene(topLeft)));
    const QPointF boxTo = chart()->mapToValue(chart()->mapFromScene(view->mapToScene(bottomRight)));
    QTest::mousePress(plot(), Qt::LeftButton, {}, topLeft);
    QTest::mouseMove(plot(), topLeft + QPoint(50, 50));
    QTest::mouseMove(plot(), bottomRight);
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, bottomRight);
    ChartRanges boxed = *view->ranges();
    const double pixel = (start.xMax - start.xMin) / area.width();
    EXPECT_NEAR(boxed.xMin, boxFrom.x(), 2 * pixel);
    EXPECT_NEAR(boxed.xMax, boxTo.x(), 2 * pixel);
    EXPECT_NEAR(boxed.yMax, boxFrom.y(), 2 * (start.yMax - start.yMin) / area.height());
    clickOn(chartWindow->resetButton);
    EXPECT_EQ(*view->ranges(), start);

    // The wheel zooms about the cursor: the value under it stays there.
    const QPoint cursor = topLeft + QPoint(80, 40);
    const QPointF under = chart()->mapToValue(chart()->mapFromScene(view->mapToScene(cursor)));
    QWheelEvent wheel(cursor, plot()->mapToGlobal(cursor), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot(), &wheel);
    const ChartRanges wheeled = *view->ranges();
    EXPECT_NEAR(wheeled.xMax - wheeled.xMin, (start.xMax - start.xMin) / 1.5625,
                1e-6 * (start.xMax - start.xMin));
    const QPointF stays = chart()->mapToValue(chart()->mapFromScene(view->mapToScene(cursor)));
    EXPECT_NEAR(stays.x(), under.x(), 2 * pixel);

    // The middle button drags the plot; an arrow key moves it by a tenth.
    QTest::mousePress(plot(), Qt::MiddleButton, {}, cursor);
    QTest::mouseMove(plot(), cursor + QPoint(-100, 0));
    QTest::mouseRelease(plot(), Qt::MiddleButton, {}, cursor + QPoint(-100, 0));
    const ChartRanges panned = *view->ranges();
    EXPECT_NEAR(panned.xMax - panned.xMin, wheeled.xMax - wheeled.xMin, 1e-9 * (start.xMax - start.xMin));
    EXPECT_GT(panned.xMin, wheeled.xMin); // the plot moved left: later positions come in
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_LT(view->ranges()->xMin, panned.xMin);

    clickOn(chartWindow->resetButton);
    EXPECT_EQ(*view->ranges(), start);
    // A new forecast starts afresh too.
    QTest::mousePress(plot(), Qt::LeftButton, {}, topLeft);
    QTest::mouseMove(plot(), bottomRight);
    QTest::mouseRelease(plot(), Qt::LeftButton, {}, bottomRight);
    forecastFrom(39, 31);
    EXPECT_EQ(*chartWindow->forecastView->ranges(), start);
}

// A dated series: the axis is one of dates, ticked at whole positions, and the readout
// names the point's date.
TEST_F(ChartWindowTest, DatesNameTheAxisAndTheReadout) {
    std::string text = "date,value\n";
    for (int m = 1; m <= 24; ++m)
        text += std::to_string(2022 + (m - 1) / 12) + "-" + (((m - 1) % 12) < 9 ? "0" : "") +
                std::to_string((m - 1) % 12 + 1) + "," + std::to_string(m * 2) + "\n";
    importSeries("dated.csv", text);
    openChart();
    auto* x = qobject_cast<QCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->titleText(), "Date");
    ASSERT_FALSE(x->categoriesLabels().isEmpty());
    for (const QString& label : x->categoriesLabels()) {
        // Position p is month p - 1 after 2022-01.
        const int p = static_cast<int>(std::lround(x->endValue(label)));
        const int month = p - 1;
        EXPECT_EQ(label.toStdString(), std::to_string(2022 + month / 12) + "-" + (month % 12 < 9 ? "0" : "") +
                                           std::to_string(month % 12 + 1));
    }
    QXYSeries* series = one("series");
    ASSERT_TRUE(series);
    QTest::mouseMove(plot(), pixelOf(series->at(13), series));
    EXPECT_EQ(chartWindow->readoutLabel->text(), QStringLiteral("Series at 2023-02: 28"));
    screenshot(chartWindow, QStringLiteral("chart-dated"));
}

TEST_F(ChartWindowTest, HoverReadsOutThePointUnderTheCursor) {
    trendAnalysis();
    forecastFrom(39, 10);
    openChart();
    QXYSeries* forecast = one("forecast");
    ASSERT_TRUE(forecast);
    QTest::mouseMove(plot(), pixelOf(forecast->at(3), forecast));
    EXPECT_EQ(chartWindow->readoutLabel->text(),
              QStringLiteral("Forecast at 43: ") + forecastValueText(3));
    QXYSeries* series = one("series");
    QTest::mouseMove(plot(), pixelOf(series->at(9), series) + QPoint(2, 1));
    EXPECT_EQ(chartWindow->readoutLabel->text(),
              QStringLiteral("Series at 10: ") +
                  QString::fromStdString(formatListNumber(series->at(9).y(), systemDecimalSeparator())));
}

// An ARIMA forecast: the readout of a forecast point adds its bands, and the
// autocorrelation tab zooms and resets like the forecast tab.
TEST_F(ChartWindowTest, ArimaForecastReadsOutItsBandsAndTheSecondTabResets) {
    writeFile("m.txt", readFile(test::dataFile("mean500-200.txt")));
    const auto saved = test::runCli({"run", "m.txt", "--arima", "0,1,1", "--save", "m"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    mainWindow->onActivated();
    mainWindow->analysesList->setItemIndex(0);
    mainWindow->openAnalysis();
    forecastFrom(199, 5);
    openChart();
    QXYSeries* forecast = one("forecast");
    ASSERT_TRUE(forecast);
    const ChartData& data = chartWindow->data();
    ASSERT_TRUE(data.forecast);
    ASSERT_EQ(data.forecast->bands.size(), 2u);
    auto n = [](double v) { return QString::fromStdString(formatListNumber(v, systemDecimalSeparator())); };
    QTest::mouseMove(plot(), pixelOf(forecast->at(1), forecast));
    EXPECT_EQ(chartWindow->readoutLabel->text(),
              QStringLiteral("Forecast at 201: ") + forecastValueText(1) +
                  QStringLiteral("; 80%: ") + n(data.forecast->bands[0].lower[1]) + QStringLiteral(" … ") +
                  n(data.forecast->bands[0].upper[1]) + QStringLiteral("; 95%: ") +
                  n(data.forecast->bands[1].lower[1]) + QStringLiteral(" … ") +
                  n(data.forecast->bands[1].upper[1]));

    chartWindow->tabs->setCurrentIndex(1);
    ChartView* acf = chartWindow->autocorrelationView;
    QCoreApplication::processEvents();
    const ChartRanges start = *acf->ranges();
    const QPoint centre = acf->viewport()->rect().center();
    QWheelEvent wheel(centre, acf->viewport()->mapToGlobal(centre), {}, {0, 360}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(acf->viewport(), &wheel);
    EXPECT_LT(acf->ranges()->yMax - acf->ranges()->yMin, start.yMax - start.yMin);
    clickOn(chartWindow->resetButton);
    EXPECT_EQ(*acf->ranges(), start);
}

TEST_F(ChartWindowTest, PicturesLoadBackAtTheirSize) {
    trendAnalysis();
    forecastFrom(39, 31);
    openChart();
    // As shown: the size of the chart on the screen.
    dialogs.answerFile(QStringLiteral("shown.png"));
    clickOn(chartWindow->pngButton);
    const QImage shown(QStringLiteral("shown.png"));
    EXPECT_EQ(shown.size(), chartWindow->forecastView->size());
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().title, QStringLiteral("Save the chart"));
    EXPECT_TRUE(dialogs.requests.back().save);

    // A chosen size, typed into the boxes.
    clickOn(chartWindow->asShownCheck);
    ASSERT_TRUE(chartWindow->widthSpin->isEnabled());
    for (auto [spin, text] :
         {std::pair{chartWindow->widthSpin, "800"}, std::pair{chartWindow->heightSpin, "450"}}) {
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::fromLatin1(text));
        QTest::keyClick(spin, Qt::Key_Return);
    }
    dialogs.answerFile(QStringLiteral("chosen.png"));
    clickOn(chartWindow->pngButton);
    const QImage png(QStringLiteral("chosen.png"));
    ASSERT_EQ(png.size(), QSize(800, 450));
    int red = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c = png.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 100); // the forecast line is in it

    // The status line is a line of its own: the buttons stay where they were clicked, even
    // in a narrow window with a long message.
    chartWindow->resize(chartWindow->minimumSizeHint().width(), 700);
    QApplication::processEvents();
    const QRect svgAt = chartWindow->svgButton->geometry(), copyAt = chartWindow->copyButton->geometry();
    dialogs.answerFile(QStringLiteral("a-picture-with-a-name-long-enough-to-fill-the-whole-bar.svg"));
    clickOn(chartWindow->svgButton);
    QApplication::processEvents();
    EXPECT_EQ(chartWindow->svgButton->geometry(), svgAt);
    EXPECT_EQ(chartWindow->copyButton->geometry(), copyAt);
    chartWindow->resize(1000, 700);
    QApplication::processEvents();
    dialogs.answerFile(QStringLiteral("chosen")); // the extension is added
    clickOn(chartWindow->svgButton);
    expectSvgSize("chosen.svg", QSize(800, 450));
    EXPECT_EQ(chartWindow->statusLabel->text(), QStringLiteral("Saved chosen.svg"));
    EXPECT_EQ(chartWindow->statusLabel->palette().color(QPalette::Window), forms::clLime);

    clickOn(chartWindow->copyButton);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(800, 450));

    // A file that cannot be written says so.
    dialogs.answerFile(QStringLiteral("no-such-folder/x.png"));
    clickOn(chartWindow->pngButton);
    EXPECT_EQ(chartWindow->statusLabel->text(), QStringLiteral("Cannot write no-such-folder/x.png"));
    EXPECT_EQ(chartWindow->statusLabel->palette().color(QPalette::Window), forms::clRed);
}

TEST_F(ChartWindowTest, RussianCaptions) {
    clickOn(mainWindow->languageSwitch);
    ASSERT_EQ(mainWindow->state.UiLanguage, Language::Russian);
    openChart();
    EXPECT_EQ(chartWindow->caption().toStdString(), kChartWindowTitle.ru);
    EXPECT_EQ(chart()->title().toStdString(), kChartNothing.ru);
    trendAnalysis();
    forecastFrom(39, 5);
    EXPECT_EQ(chartWindow->caption().toStdString(), "Велтрана - ГРАФИК");
    EXPECT_EQ(chartWindow->tabs->tabText(0).toStdString(), "Ряд и прогноз");
    EXPECT_EQ(chartWindow->resetButton->text().toStdString(), "Сбросить масштаб");
    // Narrowed as far as it goes, the window keeps the bar's Russian captions whole.
    chartWindow->resize(300, chartWindow->height());
    QTest::qWait(50);
    for (QWidget* w : std::initializer_list<QWidget*>{chartWindow->resetButton, chartWindow->asShownCheck,
                                                      chartWindow->pngButton, chartWindow->svgButton,
                                                      chartWindow->copyButton})
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    EXPECT_EQ(chart()->axes(Qt::Horizontal).first()->titleText().toStdString(), "Позиция");
    EXPECT_EQ(chart()->axes(Qt::Vertical).first()->titleText().toStdString(), "Значение");
    QStringList legend;
    for (QLegendMarker* m : chart()->legend()->markers())
        if (m->isVisible()) legend << m->label();
    EXPECT_EQ(legend.join(QStringLiteral("|")).toStdString(),
              "Ряд|Тренд шага 1|Прогноз|Начало прогноза (39)");
    dialogs.answerFile(QStringLiteral("ru.svg"));
    clickOn(chartWindow->svgButton);
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().title.toStdString(), "Сохранить график");
    EXPECT_EQ(dialogs.requests.back().filter.toStdString(), "Рисунки SVG|*.svg");

    // Back to English: the open window follows the switch at once, with no activation.
    ASSERT_TRUE(chartWindow->isVisible());
    clickOn(mainWindow->languageSwitch);
    EXPECT_EQ(chartWindow->caption().toStdString(), kChartWindowTitle.en);
    EXPECT_EQ(chart()->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Position"));
}

TEST_F(ChartWindowTest, AutocorrelationTabShowsBarsAndBounds) {
    EXPECT_EQ(chartWindow->autocorrelationView->chart()->title().toStdString(), kChartNoAutocorrelation.en);
    ChartData data;
    data.series = {1, 2, 3};
    data.autocorrelation = ChartAutocorrelation{{0.4, -0.2, 0.1, 0.05}, 0.25};
    chartWindow->showData(data);
    QChart* acf = chartWindow->autocorrelationView->chart();
    QAbstractBarSeries* bars = nullptr;
    QList<QXYSeries*> bounds;
    for (QAbstractSeries* s : acf->series()) {
        if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) bars = b;
        if (s->objectName() == QLatin1String("bound")) bounds << qobject_cast<QXYSeries*>(s);
    }
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 1);
    QBarSet* set = bars->barSets().first();
    ASSERT_EQ(set->count(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(set->at(k), data.autocorrelation->values[static_cast<size_t>(k)]);
    ASSERT_EQ(bounds.size(), 2);
    EXPECT_EQ(bounds[0]->at(0).y(), 0.25);
    EXPECT_EQ(bounds[1]->at(0).y(), -0.25);
    // The bounds and the largest bar fit in.
    auto* y = qobject_cast<QValueAxis*>(acf->axes(Qt::Vertical).first());
    EXPECT_GT(y->max(), 0.4);
    EXPECT_LT(y->min(), -0.25);
    // Ticks are labelled from whole multiples of their step: zero reads 0.0.
    auto* ticks = qobject_cast<QCategoryAxis*>(y);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(ticks->categoriesLabels().join(QLatin1Char(' ')),
              QStringLiteral("-0.4 -0.3 -0.2 -0.1 0.0 0.1 0.2 0.3 0.4"));
}

// In a short chart window (as placed below the main window on a 1280x1024 screen) the
// Russian title of the autocorrelation axis is longer than the plot is high: it takes
// smaller letters, and the words drawn are whole, not cut to dots.
TEST_F(ChartWindowTest, AxisTitlesStayWholeInAShortWindow) {
    clickOn(mainWindow->languageSwitch);
    ChartData data;
    data.series = {1, 2, 3};
    data.autocorrelation = ChartAutocorrelation{{0.4, -0.2, 0.1, 0.05}, 0.25};
    chartWindow->Show();
    chartWindow->showData(data);
    chartWindow->resize(676, 380);
    QTabBar* tabs = chartWindow->tabs->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(chartWindow->tabs->currentIndex(), 1);
    const QString title = uiText(kChartAutocorrelationName, Language::Russian);
    QStringList drawn;
    const auto whole = [&] {
        drawn.clear();
        for (QGraphicsItem* item : chartWindow->autocorrelationView->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                if (text->toPlainText().startsWith(title.left(5))) drawn << text->toPlainText();
        return drawn == QStringList{title, title}; // the axis title and the legend's
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 2000)) << drawn.join(QLatin1Char('|')).toStdString();
}

// The lags a zoom shows on the autocorrelation tab are the lags its picture is drawn
// with (a picture draws the chart again at the ranges on the screen).
TEST_F(ChartWindowTest, TheAutocorrelationPictureKeepsTheLagsShown) {
    ChartData data;
    data.series = {1, 2, 3};
    data.autocorrelation = ChartAutocorrelation{{0.4, -0.2, 0.1, 0.05, 0.02, -0.1}, 0.25};
    const auto draw = [&] { return makeChart(data, ChartKind::Autocorrelation, Language::English); };
    const std::unique_ptr<QChart> shown = draw();
    auto* lags = qobject_cast<QBarCategoryAxis*>(shown->axes(Qt::Horizontal).first());
    ASSERT_TRUE(lags);
    lags->setRange(lags->at(1), lags->at(3));
    const ChartRanges zoomed = *chartRanges(*shown);
    EXPECT_EQ(zoomed.xMin, 0.5);
    EXPECT_EQ(zoomed.xMax, 3.5);
    const std::unique_ptr<QChart> picture = draw();
    setChartRanges(*picture, zoomed);
    EXPECT_EQ(*chartRanges(*picture), zoomed);
}

// A zoomed view saved as SVG shows nothing beyond its plot: an SVG drawing does not clip,
// so a line running out of the view would be drawn over the axis labels and the legend.
// The PNG of the same view, which the raster painter clips, is the reference: no red
// pixel (the forecast, its band, the bounds) in the SVG where the PNG has none near.
TEST_F(ChartWindowTest, ZoomedSvgPicturesAreCutToTheirPlot) {
    ChartData data;
    for (int t = 1; t <= 60; ++t)
        data.series.push_back(10 + 5 * std::sin(t / 4.0));
    data.forecast = ChartForecast{60, {}, {ChartBand{95, {}, {}}}};
    for (int l = 1; l <= 20; ++l) {
        data.forecast->values.push_back(10 + l);
        data.forecast->bands[0].lower.push_back(5 + l);
        data.forecast->bands[0].upper.push_back(15 + l);
    }
    data.autocorrelation = ChartAutocorrelation{{0.9, -0.8, 0.7, -0.6, 0.5, -0.4, 0.3, -0.2}, 0.25};
    const QSize size(640, 400);
    const auto redAround = [](const QImage& image, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p(x + dx, y + dy);
                if (!image.rect().contains(p)) continue;
                const QColor c = image.pixelColor(p);
                if (c.red() - c.green() > 40 && c.red() - c.blue() > 40) return true;
            }
        return false;
    };
    // The forecast's origin, line and band run out of the view on every side; the bars and
    // their bounds out of a view of lags 2 to 4 and of a small value range.
    for (auto [kind, view] : {std::pair{ChartKind::Forecast, ChartRanges{55, 70, 14, 24}},
                              std::pair{ChartKind::Autocorrelation, ChartRanges{0.5, 3.5, -0.3, 0.3}}}) {
        const std::optional<QByteArray> bytes =
            chartPictureBytes(QStringLiteral("svg"), data, kind, Language::English, size, view);
        ASSERT_TRUE(bytes);
        QSvgRenderer renderer(*bytes);
        ASSERT_TRUE(renderer.isValid());
        QImage svg(size, QImage::Format_ARGB32);
        svg.fill(Qt::white);
        QPainter painter(&svg);
        renderer.render(&painter);
        painter.end();
        const QImage png = renderChartImage(data, kind, Language::English, size, view);
        int strays = 0, red = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QColor c = svg.pixelColor(x, y);
                if (c.red() - c.green() < 60 || c.red() - c.blue() < 60) continue;
                ++red;
                strays += !redAround(png, x, y);
            }
        EXPECT_GT(red, 200) << "the view shows its red lines";
        EXPECT_LT(strays, 10) << "red drawn beyond the plot, kind " << static_cast<int>(kind);
    }
}

// The texts an SVG picture draws are its labels as shown: at every size down to the
// least the window takes, none is cut to "...", and a zoomed view labels only ticks of
// its own ranges (the labels of the ranges before the zoom once stood at its edges).
TEST_F(ChartWindowTest, PictureLabelsAreWholeAtEverySizeAndFollowTheView) {
    ChartData data;
    for (int t = 1; t <= 60; ++t)
        data.series.push_back(10 + 5 * std::sin(t / 4.0));
    const ChartRanges zoomed{55, 70, 14, 24};
    for (QSize size : {QSize(200, 150), QSize(300, 200), QSize(400, 250), QSize(1200, 700)})
        for (bool zoom : {false, true}) {
            const std::optional<QByteArray> bytes =
                chartPictureBytes(QStringLiteral("svg"), data, ChartKind::Forecast, Language::English, size,
                                  zoom ? std::optional(zoomed) : std::nullopt);
            ASSERT_TRUE(bytes);
            const QRegularExpression text(QStringLiteral(">([^<>]*)</text>"));
            QStringList texts;
            for (auto it = text.globalMatch(QString::fromUtf8(*bytes)); it.hasNext();)
                texts << it.next().captured(1).trimmed();
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (zoom ? " zoomed" : ""));
            EXPECT_TRUE(texts.contains(QStringLiteral("Position")) && texts.contains(QStringLiteral("Value")));
            int numbers = 0;
            for (const QString& t : texts) {
                EXPECT_FALSE(t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026))) << t.toStdString();
                bool isNumber = false;
                const double v = t.toDouble(&isNumber);
                if (!isNumber) continue;
                ++numbers;
                if (zoom) {
                    EXPECT_TRUE((v >= 14 && v <= 24) || (v >= 55 && v <= 70)) << t.toStdString();
                }
            }
            EXPECT_GE(numbers, 6);
        }
}

// Series that give no span or sit far from zero still get finite axes that hold every
// point, with room above and below.
TEST_F(ChartWindowTest, FlatAndSingleSeriesGetAxesAroundThem) {
    const struct {
        const char* text;
        double lo, hi;
    } cases[] = {{"5\n", 5, 5},
                 {"0\n0\n0\n", 0, 0},
                 {"500\n500.5\n499.5\n", 499.5, 500.5},
                 {"-3e+20\n2e+20\n", -3e20, 2e20}};
    for (const auto& c : cases) {
        importSeries("s.txt", c.text);
        ASSERT_TRUE(one("series")) << c.text;
        const ChartRanges r = *chartWindow->forecastView->ranges();
        EXPECT_TRUE(std::isfinite(r.yMin) && std::isfinite(r.yMax)) << c.text;
        EXPECT_LT(r.yMin, c.lo) << c.text;
        EXPECT_GT(r.yMax, c.hi) << c.text;
        EXPECT_LT(r.xMin, 1) << c.text;
        EXPECT_GT(r.xMax, 1) << c.text;
    }
}

TEST_F(ChartWindowTest, CommaLocaleReadsOutWithACommaAndPicturesStillWrite) {
    if (!std::getenv("VELTRANA_COMMA_LOCALE")) GTEST_SKIP() << "runs under the comma locale only";
    importSeries("s.txt", "0.5\n1.25\n0.75\n");
    openChart();
    QXYSeries* series = one("series");
    ASSERT_TRUE(series);
    QTest::mouseMove(plot(), pixelOf(series->at(0), series));
    EXPECT_EQ(chartWindow->readoutLabel->text(), QStringLiteral("Series at 1: 0,5"));
    auto* y = qobject_cast<QCategoryAxis*>(chart()->axes(Qt::Vertical).first());
    ASSERT_TRUE(y);
    EXPECT_TRUE(y->categoriesLabels().contains(QStringLiteral("1,0")))
        << y->categoriesLabels().join(' ').toStdString();
    std::string longer;
    for (int t = 1; t <= 20; ++t)
        longer += std::to_string(t) + ".5\n";
    writeFile("t.txt", longer);
    const auto run =
        test::runCli({"run", "t.txt", "--trend", "1-20/20", "--forecast", "20,2", "--chart", "c.svg"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    expectSvgSize("c.svg", QSize(1200, 700));
}

TEST_F(ChartWindowTest, RunnerWritesTheSamePictureWithoutAWindow) {
    writeFile("s.txt", readFile(test::dataFile("mean500-200.txt")));
    const auto png =
        test::runCli({"run", "s.txt", "--arima", "0,1,1", "--forecast", "150,40", "--chart", "a.png"});
    ASSERT_EQ(png.exitStatus, 0) << png.err;
    EXPECT_EQ(QImage(QStringLiteral("a.png")).size(), QSize(1200, 700));
    const auto svg = test::runCli(
        {"forecast", "none", "--from", "3", "--steps", "4", "--chart", "b.svg", "--chart-size", "640x480"});
    EXPECT_EQ(svg.exitStatus, 1); // no such analysis: no picture either
    EXPECT_FALSE(exists("b.svg"));
    // A run without a forecast draws the series (and trends) alone.
    const auto saved =
        test::runCli({"run", "s.txt", "--arima", "0,1,1", "--save", "m", "--chart", "run.png"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(QImage(QStringLiteral("run.png")).size(), QSize(1200, 700));
    const auto again = test::runCli({"forecast", "m", "--from", "3", "--steps", "4", "--chart", "b.svg",
                                     "--chart-size", "640x480", "--lang", "ru"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    expectSvgSize("b.svg", QSize(640, 480));
    EXPECT_NE(readFile("b.svg").find("Позиция"), std::string::npos);
    EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 4); // the list still goes to the output
}

TEST_F(ChartWindowTest, RunnerPictureNamesTheClosingMethod) {
    writeFile("s.txt", readFile(test::dataFile("nile.txt")));
    // A forecast: the method that made it and its parameters.
    const auto theta = test::runCli({"run", "s.txt", "--theta", "--forecast", "end,4", "--chart", "t.svg"});
    ASSERT_EQ(theta.exitStatus, 0) << theta.err;
    // (The picture writes a Greek letter as its own run of text.)
    const std::string svg = readFile("t.svg");
    EXPECT_NE(svg.find(">Theta: <"), std::string::npos);
    EXPECT_NE(svg.find(">drift "), std::string::npos);
    // A run alone: the step as the plan has it, in the language asked for.
    const auto ets = test::runCli({"run", "s.txt", "--ets", "AAdN", "--lang", "ru", "--chart", "e.svg"});
    ASSERT_EQ(ets.exitStatus, 0) << ets.err;
    EXPECT_NE(readFile("e.svg").find(">Экспоненциальное сглаживание, <"), std::string::npos);
    EXPECT_NE(readFile("e.svg").find(">ETS(AAdN)<"), std::string::npos);
    // An ARIMA plan has no such caption.
    const auto arima = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--forecast", "end,4", "--chart", "a.svg"});
    ASSERT_EQ(arima.exitStatus, 0) << arima.err;
    EXPECT_EQ(readFile("a.svg").find("ETS("), std::string::npos);
    EXPECT_EQ(readFile("a.svg").find("Theta"), std::string::npos);
}

// The runner's outputs by the rule of every user output: "-" is standard output, a
// link's target is replaced and the link stays, a FIFO nobody reads is refused without
// waiting (exit 1, the reason given), and the program's own files are refused.
TEST_F(ChartWindowTest, RunnerOutputsFollowTheOutputRule) {
    writeFile("s.txt", readFile(test::dataFile("mean500-200.txt")));
    const auto piped = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--chart", "-"});
    ASSERT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(piped.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(exists("-"));

    writeFile("old.png", "old picture");
    std::filesystem::create_symlink("old.png", "link.png");
    const auto linked = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--chart", "link.png"});
    ASSERT_EQ(linked.exitStatus, 0) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink("link.png"));
    EXPECT_EQ(QImage(QStringLiteral("old.png")).size(), QSize(1200, 700));

    ASSERT_EQ(::mkfifo("fifo.png", 0600), 0);
    const auto unread = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--chart", "fifo.png"});
    EXPECT_EQ(unread.exitStatus, 1);
    EXPECT_NE(unread.err.find("The chart picture fifo.png was not written: no program reads that FIFO\n"),
              std::string::npos)
        << unread.err;

    const auto own = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--forecast", "200,3", "--export", "par.tmp"});
    EXPECT_EQ(own.exitStatus, 1);
    EXPECT_EQ(own.err, "Could not write the forecast to \"par.tmp\": it is a working file of the program\n");
    const auto csv = test::runCli({"run", "s.txt", "--arima", "0,1,1", "--forecast", "200,1", "--export", "-"});
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, 48), "position,value,lower80,upper80,lower95,upper95\r\n");
}

} // namespace
} // namespace veltrana

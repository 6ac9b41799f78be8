// The forecast list's own commands, driven with mouse and key events: "after the last
// value", the bounds tooltips, "Export forecast..." from both menus and Ctrl+C.
#include "common/NumberFormat.h"
#include "session/ChartData.h"
#include "ui/ChartWindow.h"
#include "session/ForecastExport.h"
#include "numerics/Intervals.h"
#include "ui/forms/Colors.h"
#include "ui/ArimaWindow.h"
#include "session/FitReport.h"
#include "ui/TrendWindow.h"
#include "support/WindowsFixture.h"
#include "session/WorkingIntervals.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include <QStyle>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace veltrana {
namespace {

class ForecastWindowTest : public test::WindowsTest {
  protected:
    // 40 values 100 e^(0.05 t) with one trend step over them, run; dated: monthly from
    // 2021-01 to 2024-04.
    void runTrendPlan(bool dated = false) {
        std::string text = dated ? "date,value\n" : "";
        for (int t = 1; t <= 40; ++t) {
            if (dated) text += std::to_string(2021 + (t - 1) / 12) + "-" + ((t - 1) % 12 + 1 > 9 ? "" : "0") +
                               std::to_string((t - 1) % 12 + 1) + ",";
            text += std::to_string(100 * std::exp(0.05 * t)) + "\n";
        }
        importSeries(dated ? "growth.csv" : "growth.txt", text);
        addTrendStep();
        trendWindow->rereadSeriesLength(); // "Install a length of the sequence"
        trendWindow->fromSpin->setValue(1);
        trendWindow->Close();
        analyse();
        ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Forecast after the last value: tick the box, press "Forecast !".
    void forecastAfterTheEnd(int quantity) {
        mainWindow->seriesList->setItemIndex(-1);
        mainWindow->quantitySpin->setValue(quantity);
        if (!mainWindow->afterLastCheck->Checked()) click(mainWindow->afterLastCheck);
        ASSERT_TRUE(mainWindow->afterLastCheck->Checked());
        click(mainWindow->forecastButton);
    }
    // Picks the item with this caption from an open menu.
    static void pick(QMenu* menu, const QString& caption) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        for (QAction* a : menu->actions())
            if (forms::withoutMnemonic(a->text()) == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        FAIL() << "no item " << caption.toStdString();
    }
    // Right click on the forecast list, then the menu's item.
    void exportFromTheList(const QString& caption) {
        QWidget* area = mainWindow->forecastList->viewport();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 5),
                                    area->mapToGlobal(QPoint(10, 5)));
        QApplication::sendEvent(area, &menuEvent);
        pick(mainWindow->forecastPopup->menu(), caption);
    }
    // "Service" > caption from the menu bar.
    void exportFromTheMainMenu(const QString& caption) {
        QMenuBar* bar = mainWindow->menuBar();
        QAction* service = bar->actions().front();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(service).center());
        pick(service->menu(), caption);
    }
    // What the file of a forecast of `count` trend-only steps after position 40 holds.
    std::string expectedCsv(char sep) const {
        std::string text = "position,value,lower80,upper80,lower95,upper95\r\n";
        for (int l = 0; l < mainWindow->forecastList->count(); ++l)
            text += std::to_string(41 + l) + "," +
                    forecastValueText(l).toStdString() + ",,,,\r\n";
        if (sep != ',')
            for (char& c : text)
                if (c == ',') c = sep;
        return text;
    }
};

TEST_F(ForecastWindowTest, AfterTheLastValueForecastsPastTheSeriesWithoutAStartPoint) {
    runTrendPlan();
    forecastAfterTheEnd(5);
    EXPECT_EQ(statusText(), "");
    ASSERT_EQ(mainWindow->forecastList->count(), 5);
    // Step l is position 40 + l, the trend extrapolated; a plan without ARIMA has no
    // bounds and every item says why.
    for (int l = 1; l <= 5; ++l) {
        const double expected = 100 * std::exp(0.05 * (40 + l));
        EXPECT_EQ(itemLabel(mainWindow->forecastList->itemText(l - 1)), QString::number(40 + l));
        EXPECT_NEAR(itemValue(mainWindow->forecastList->itemText(l - 1)), expected, expected * 1e-4) << l;
        EXPECT_EQ(mainWindow->forecastList->item(l - 1)->toolTip(),
                  "No prediction intervals: the plan has no ARIMA step, so the forecast is the trends alone");
    }
    // Without the tick the highlighted item is the start point again, and none is refused.
    click(mainWindow->afterLastCheck);
    click(mainWindow->forecastButton);
    EXPECT_EQ(statusText(), "Choose a start point of forecast");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);

    click(mainWindow->languageSwitch);
    EXPECT_EQ(mainWindow->afterLastCheck->caption(), "после\nпоследнего");
    EXPECT_EQ(mainWindow->exportPopupItem->caption(), "Экспорт прогноза...");
    EXPECT_EQ(mainWindow->exportMenuItem->caption(), "Экспорт прогноза...");
    forecastAfterTheEnd(2);
    EXPECT_EQ(mainWindow->forecastList->item(0)->toolTip(),
              "Нет интервалов прогноза: в плане нет шага АРСС, прогноз - только сумма трендов");
    click(mainWindow->languageSwitch);
    EXPECT_EQ(mainWindow->afterLastCheck->caption(), "after the last\nvalue");
}

// A dated series: the series list and the forecast list show dates, the forecast's
// continuing the series' months.
TEST_F(ForecastWindowTest, ADatedSeriesListsItsDates) {
    runTrendPlan(true);
    ASSERT_EQ(mainWindow->seriesList->count(), 40);
    EXPECT_EQ(itemLabel(mainWindow->seriesList->itemText(0)), "2021-01");
    EXPECT_EQ(itemLabel(mainWindow->seriesList->itemText(39)), "2024-04");
    EXPECT_NEAR(itemValue(mainWindow->seriesList->itemText(39)), 100 * std::exp(2.0), 1e-3);
    forecastAfterTheEnd(9);
    ASSERT_EQ(mainWindow->forecastList->count(), 9);
    EXPECT_EQ(itemLabel(mainWindow->forecastList->itemText(0)), "2024-05");
    EXPECT_EQ(itemLabel(mainWindow->forecastList->itemText(8)), "2025-01");
    const double expected = 100 * std::exp(0.05 * 49);
    EXPECT_NEAR(itemValue(mainWindow->forecastList->itemText(8)), expected, expected * 1e-4);
    // Every item is wholly visible: neither the list nor its items are cut.
    const QFontMetrics metrics(mainWindow->forecastList->font());
    for (int l = 0; l < 9; ++l)
        EXPECT_LE(metrics.horizontalAdvance(mainWindow->forecastList->itemText(l)),
                  mainWindow->forecastList->viewport()->width())
            << l;
    // The series beside it keeps its dates in view: each row's "date:" lies within the
    // list, right of its tick box.
    const QFontMetrics seriesMetrics(mainWindow->seriesList->font());
    const int tick = mainWindow->seriesList->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    for (int k = 0; k < mainWindow->seriesList->count(); ++k) {
        const QString text = mainWindow->seriesList->itemText(k);
        const QString date = text.left(text.indexOf(QLatin1Char(':')) + 1);
        EXPECT_LE(tick + seriesMetrics.horizontalAdvance(date), mainWindow->seriesList->viewport()->width()) << k;
    }
    screenshot(mainWindow, QStringLiteral("forecast-dated"));
}

TEST_F(ForecastWindowTest, EachItemShowsItsBoundsAndTheExportHoldsThem) {
    importSeries("trend-arma-200.txt", readFile(test::dataFile("trend-arma-200.txt")));
    addArimaStep();
    arimaWindow->applyVariant2();
    arimaWindow->confirm();
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    forecastAfterTheEnd(3);
    ASSERT_EQ(mainWindow->forecastList->count(), 3);
    // The runner's bounds for the same folder are what the tooltips and the file hold.
    ForecastRequest request;
    request.fromEnd = true;
    request.steps = 3;
    const ForecastOutcome outcome = computeForecast(mainWindow->state, request);
    const ForecastIntervals iv = intervalsFromWorkingFiles(outcome);
    ASSERT_EQ(iv.status, IntervalStatus::Available);
    for (int l = 0; l < 3; ++l) {
        const size_t i = static_cast<size_t>(l);
        const ForecastBounds& b = *iv.bounds;
        EXPECT_LT(b.lower95[i], b.lower80[i]);
        EXPECT_EQ(mainWindow->forecastList->item(l)->toolTip().toStdString(),
                  "80%: " + formatListNumber(b.lower80[i]) + " ... " + formatListNumber(b.upper80[i]) +
                      "\n95%: " + formatListNumber(b.lower95[i]) + " ... " + formatListNumber(b.upper95[i]));
    }
    // The chart window gets the same bands, and the residuals' autocorrelations as bars.
    const ChartData& chart = mainWindow->chartWindow->data();
    ASSERT_TRUE(chart.forecast);
    ASSERT_EQ(chart.forecast->bands.size(), 2u);
    for (const ChartBand& band : chart.forecast->bands)
        EXPECT_EQ(band.level == 95 ? band.lower : band.upper,
                  band.level == 95 ? iv.bounds->lower95 : iv.bounds->upper80);
    ASSERT_TRUE(chart.autocorrelation);
    const FitReport report = computeFitReport();
    EXPECT_EQ(chart.autocorrelation->values, residualChecks(report.residuals, 7, 4).acf);
    EXPECT_EQ(chart.autocorrelation->values.size(), 24u); // min(24, 135 / 5)
    dialogs.answerFile(QStringLiteral("bounds.csv"));
    exportFromTheList("Export forecast...");
    EXPECT_EQ(readFile("bounds.csv"),
              forecastTableText(ForecastTable{200, outcome.listValues, iv.bounds, std::nullopt}, ','));
    screenshot(mainWindow, QStringLiteral("forecast-bounds-english"));
}

// Levels typed beside the list: each item's tooltip, the chart's bands and the export
// give the bounds at them, value -+ z se with z of the published normal tables.
TEST_F(ForecastWindowTest, TypedLevelsGiveTheTooltipsTheChartAndTheExport) {
    importSeries("trend-arma-200.txt", readFile(test::dataFile("trend-arma-200.txt")));
    addArimaStep();
    arimaWindow->applyVariant2();
    arimaWindow->confirm();
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    forecastAfterTheEnd(3);
    const ForecastTable plain = mainWindow->shownForecast;
    ASSERT_TRUE(plain.bounds);
    QLineEdit* levels = mainWindow->levelsEdit;
    const auto typeLevels = [&](const char* text) {
        QTest::mouseDClick(levels, Qt::LeftButton);
        QTest::keyClick(levels, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(levels, text);
        QTest::keyClick(levels, Qt::Key_Return); // Enter forecasts
    };
    typeLevels("99.5, 50");
    EXPECT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();
    ASSERT_EQ(mainWindow->forecastList->count(), 3);
    const ChartData& chart = mainWindow->chartWindow->data();
    ASSERT_TRUE(chart.forecast);
    ASSERT_EQ(chart.forecast->bands.size(), 2u);
    EXPECT_EQ(chart.forecast->bands[0].level, 99.5);
    EXPECT_EQ(chart.forecast->bands[1].level, 50);
    std::string csv = "position,value,lower99.5,upper99.5,lower50,upper50\r\n";
    for (int l = 0; l < 3; ++l) {
        const std::size_t i = static_cast<std::size_t>(l);
        const double v = plain.values[i], se = (plain.bounds->upper80[i] - v) / 1.2815515655446004;
        const double z[] = {2.8070337683, 0.6744897502};
        const ChartBand* bands[] = {&chart.forecast->bands[0], &chart.forecast->bands[1]};
        std::string tip, row = std::to_string(201 + l) + "," + formatListNumber(v, '.');
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(bands[k]->lower[i], v - z[k] * se, 1e-8 * se) << l;
            EXPECT_NEAR(bands[k]->upper[i], v + z[k] * se, 1e-8 * se) << l;
            tip += std::string(k ? "\n" : "") + (k ? "50" : "99.5") + "%: " + formatListNumber(bands[k]->lower[i]) +
                   " ... " + formatListNumber(bands[k]->upper[i]);
            row += "," + formatListNumber(bands[k]->lower[i], '.') + "," + formatListNumber(bands[k]->upper[i], '.');
        }
        EXPECT_EQ(mainWindow->forecastList->item(l)->toolTip().toStdString(), tip);
        csv += row + "\r\n";
    }
    dialogs.answerFile(QStringLiteral("levels.csv"));
    exportFromTheList("Export forecast...");
    EXPECT_EQ(readFile("levels.csv"), csv);
    screenshot(mainWindow, QStringLiteral("forecast-levels-english"));

    // A level out of range is refused in red and the list stays; "80, 95" is the plain export again.
    typeLevels("95, 100");
    EXPECT_EQ(statusText(), "The levels are percentages above 0 and below 100, separated by commas (80, 95), not "
                            "\"95, 100\"");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_EQ(mainWindow->shownForecast.levels, (std::vector<double>{99.5, 50}));
    typeLevels("80,95");
    dialogs.answerFile(QStringLiteral("plain.csv"));
    exportFromTheList("Export forecast...");
    EXPECT_EQ(readFile("plain.csv"), forecastTableText(plain, ','));
    EXPECT_EQ(mainWindow->chartWindow->data().forecast->bands.size(), 2u);
    click(mainWindow->languageSwitch);
    EXPECT_EQ(mainWindow->levelsLabel->caption(), QString::fromUtf8("Уровни, %:"));
}

TEST_F(ForecastWindowTest, ExportFromEitherMenuWritesTheListedValues) {
    // Nothing to export before a forecast: no dialog, a red message.
    exportFromTheMainMenu("Export forecast...");
    EXPECT_EQ(statusText(), "Make a forecast first");
    EXPECT_TRUE(dialogs.requests.empty());

    runTrendPlan();
    forecastAfterTheEnd(4);
    dialogs.requests.clear();
    dialogs.answerFile(QStringLiteral("list.csv"));
    exportFromTheList("Export forecast...");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(dialogs.requests[0].save);
    EXPECT_EQ(dialogs.requests[0].title, "Export forecast");
    EXPECT_EQ(readFile("list.csv"), expectedCsv(','));
    EXPECT_EQ(statusText(), "The forecast was exported to list.csv");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clLime);

    dialogs.answerFile(QStringLiteral("menu.csv"));
    exportFromTheMainMenu("Export forecast...");
    EXPECT_EQ(readFile("menu.csv"), expectedCsv(','));

    // A cancelled dialog writes nothing; a folder that is not there is a red message.
    dialogs.answerFile(std::nullopt);
    exportFromTheList("Export forecast...");
    EXPECT_EQ(statusText(), "");
    dialogs.answerFile(QStringLiteral("missing/f.csv"));
    exportFromTheList("Export forecast...");
    EXPECT_EQ(statusText(), "Could not write the forecast to \"missing/f.csv\": No such file or directory");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);

    // A new data file hides the forecast list, and with it what there is to export.
    importSeries("other.txt", "1\n2\n3\n");
    exportFromTheMainMenu("Export forecast...");
    EXPECT_EQ(statusText(), "Make a forecast first");
}

TEST_F(ForecastWindowTest, CtrlCCopiesTheRowsTabSeparated) {
    runTrendPlan();
    forecastAfterTheEnd(3);
    QApplication::clipboard()->clear();
    mainWindow->forecastList->setFocus();
    QTest::keyClick(mainWindow->forecastList, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expectedCsv('\t'));
}

// The forecast list and the small chart follow the current analysis: a cancelled open
// keeps them, a new import or run empties them; the list's items carry no tick box.
TEST_F(ForecastWindowTest, TheForecastFollowsTheCurrentAnalysis) {
    runTrendPlan();
    forecastFrom(39, 4);
    ASSERT_TRUE(mainWindow->forecastList->isVisible());
    EXPECT_FALSE(mainWindow->forecastList->item(0)->data(Qt::CheckStateRole).isValid()); // no tick box drawn
    const auto blank = [&] {
        const QImage& p = mainWindow->chartImage->picture();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.pixelColor(x, y) != Qt::white) return false;
        return true;
    };
    ASSERT_FALSE(blank());

    dialogs.answerFile(std::nullopt); // the open dialog cancelled
    QTest::mouseClick(mainWindow->openDataFileButton, Qt::LeftButton);
    EXPECT_TRUE(mainWindow->forecastList->isVisible());
    EXPECT_FALSE(blank());

    analyse();
    EXPECT_FALSE(mainWindow->forecastList->isVisible());
    EXPECT_TRUE(blank());
    forecastFrom(39, 4);
    ASSERT_FALSE(blank());
    importSeries("other.txt", "1\n2\n3\n4\n5\n");
    EXPECT_FALSE(mainWindow->forecastList->isVisible());
    EXPECT_TRUE(blank());
}

// One press of "Forecast !" after a run of a trend and an ARIMA step opens each working
// file once: the opens are counted by the kernel (inotify on the working folder).
TEST_F(ForecastWindowTest, ForecastOpensEachWorkingFileOnce) {
    importSeries("trend-arma-200.txt", readFile(test::dataFile("trend-arma-200.txt")));
    addTrendStep();
    trendWindow->rereadSeriesLength();
    trendWindow->fromSpin->setValue(1);
    trendWindow->Close();
    addArimaStep();
    arimaWindow->applyVariant2();
    arimaWindow->confirm();
    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();

    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, ".", IN_OPEN), 0);
    forecastAfterTheEnd(5);
    QApplication::processEvents();
    ASSERT_EQ(mainWindow->forecastList->count(), 5);
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) ++opens[event->name];
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    for (const auto& [name, count] : opens)
        EXPECT_EQ(count, 1) << name;
    for (const char* name : {"data0.tmp", "arma.tmp", "par.tmp", "trendexp.tmp", "par-exp.tmp", "analysis.tmp"})
        EXPECT_EQ(opens[name], 1) << name;
}

} // namespace
} // namespace veltrana

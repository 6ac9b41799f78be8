// The smoothing and Theta windows as the plan's closing step: opened from "Apply a
// method" by its Alt letters, set with keys and clicks, run and forecast.
#include "numerics/Ets.h"
#include "session/ClosingTexts.h"
#include "support/ImportCases.h"
#include "support/WindowsFixture.h"
#include "session/FitReportTexts.h"
#include "ui/ChartWindow.h"
#include "ui/EtsWindow.h"
#include "ui/FitReportWindow.h"
#include "ui/ThetaWindow.h"
#include "ui/forms/Colors.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace veltrana {
namespace {

// Takes the smoothing and Theta steps along the user's whole path: import, menu letters, settings
// in the method's window, "O. K.", analysis and forecast. "O. K." leaves the chosen step as text
// in "closing.tmp", and the numbers the main window then lists are checked against fitEts and
// forecastEts called directly on the same values. The order matters: a run is refused while the
// method's window is open, and a plan takes no second closing step until it is cleared, run or
// replaced by an import. The windows live on from plan to plan, so the tests also look at what an
// earlier plan leaves in them.
class ClosingWindowsTest : public test::WindowsTest {
  protected:
    // The first 60 values of the Nile flows.
    std::vector<double> importNile60() {
        std::ifstream in(test::dataFile("nile.txt"));
        std::string text;
        std::vector<double> y;
        // The size is tested before the read, so the loop stops at 60 values without taking
        // another; a shorter file ends it when a read fails.
        for (double v; y.size() < 60 && in >> v;) {
            y.push_back(v);
            // The text gets whole numbers, so the imported series equals the returned one as long
            // as the flows have no fraction. The tests refit the returned values and depend on
            // that.
            text += std::to_string(static_cast<int>(v)) + "\n";
        }
        importSeries("nile60.txt", text);
        return y;
    }
    // Key events with Alt reach the menu bar of an active window, so the menu tests wait for
    // activation first.
    void activateMain() {
        mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    }
    // The short wait lets the event loop show the popup. The result is null when no popup is open
    // or when it is not a menu.
    static QMenu* openMenu() {
        QTest::qWait(10);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Alt + the menu's letter, then the item's letter.
    void pickMethod(Qt::Key menuKey, Qt::Key itemKey, forms::Form* opens) {
        activateMain();
        QTest::keyClick(mainWindow, menuKey, Qt::AltModifier);
        QMenu* menu = openMenu();
        // Also stops on a null menu, before a key is sent to it.
        ASSERT_EQ(menu, mainWindow->methodsMenu);
        QTest::keyClick(menu, itemKey);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opens->Visible(); }));
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // One press moves a combo box on by one entry, so two presses from the first entry reach the
    // third.
    static void pressDown(QWidget* w, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, Qt::Key_Down);
    }
    void forecastAfterTheEnd(int quantity) {
        mainWindow->quantitySpin->setValue(quantity);
        // Clicked when it is off only, since a click on a ticked box would clear it.
        if (!mainWindow->afterLastCheck->Checked()) click(mainWindow->afterLastCheck);
        click(mainWindow->forecastButton);
    }
};

// A new step's season length is the period of the file's dates, as in the ARIMA window.
TEST_F(ClosingWindowsTest, TheSeasonLengthComesFromTheDates) {
    // Monthly dates give 12, quarterly 4 and yearly 1, which means no season.
    const struct {
        const char* file;
        int period;
    } cases[] = {{"monthly.csv", 12}, {"quarterly.csv", 4}, {"yearly.tsv", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.answerFile(QString::fromStdString(test::importCasePath(c.file)));
        click(mainWindow->openDataFileButton);
        // Red marks a failed import; other colours are let through, as the periods are what is
        // tested.
        ASSERT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();
        pickMethod(Qt::Key_A, Qt::Key_E, etsWindow);
        EXPECT_EQ(etsWindow->periodSpin->Value(), c.period);
        click(etsWindow->okButton);
        // The smoothing step closes the plan, so without clearing it the Theta step could not be
        // added next.
        click(mainWindow->clearPlanButton);
        pickMethod(Qt::Key_A, Qt::Key_H, thetaWindow);
        EXPECT_EQ(thetaWindow->periodSpin->Value(), c.period);
        click(thetaWindow->okButton);
        click(mainWindow->clearPlanButton);
    }
}

TEST_F(ClosingWindowsTest, SmoothingStepRecordsTheModelAndForecastsAsTheFitDoes) {
    const std::vector<double> y = importNile60();
    pickMethod(Qt::Key_A, Qt::Key_E, etsWindow);
    EXPECT_EQ(etsWindow->caption(), "Exponential smoothing");
    // The step enters the plan when its window opens, before "O. K.": row 1 is already there with
    // the default model ANN.
    ASSERT_EQ(mainWindow->planList->count(), 2);
    EXPECT_EQ(mainWindow->planList->itemText(1), "Exponential smoothing");
    EXPECT_EQ(etsModelName(etsWindow->model()), "ANN");

    // The run waits for the window.
    click(mainWindow->analyseButton);
    // With the smoothing window still open the press must leave no results and turn the panel red.
    EXPECT_EQ(mainWindow->state.resultsReady, 0);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);

    pressDown(etsWindow->trendCombo, 2); // Damped
    click(etsWindow->okButton);
    EXPECT_FALSE(etsWindow->Visible());
    // The record holds the method, the model and the season length. AAdN is additive error, damped
    // additive trend and no season; the length is 1 because the file has no dates.
    EXPECT_EQ(readFile("closing.tmp"), "ets AAdN 1\n");
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: Exponential smoothing, ETS(AAdN)");

    // The step closed the plan: no Theta after it.
    activateMain();
    QTest::keyClick(mainWindow, Qt::Key_A, Qt::AltModifier);
    // The menu still opens on a closed plan; the refusal comes when the item is picked, and the
    // plan keeps its two rows.
    ASSERT_EQ(openMenu(), mainWindow->methodsMenu);
    QTest::keyClick(openMenu(), Qt::Key_H);
    EXPECT_EQ(statusText(), "Smoothing and Theta close the plan as ARIMA does ...");
    EXPECT_FALSE(thetaWindow->Visible());
    EXPECT_EQ(mainWindow->planList->count(), 2);

    click(mainWindow->analyseButton);
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    forecastAfterTheEnd(3);
    ASSERT_EQ(mainWindow->forecastList->count(), 3);
    // The reference: the same model fitted directly to the same 60 values, used for the forecasts,
    // the bounds, the chart title and the report below.
    const EtsOutcome fit = fitEts(y, {EtsErrorType::Additive, EtsTrendType::Damped, EtsSeasonType::None});
    ASSERT_TRUE(fit.ok());
    const std::vector<double> levels{80, 95};
    const PointForecast f = forecastEts(fit.fit, 3, levels);
    for (int l = 0; l < 3; ++l) {
        // The list holds rounded text, so the tolerance is relative: for a forecast of 900 it is
        // 0.009.
        EXPECT_NEAR(itemValue(mainWindow->forecastList->itemText(l)), f.mean[l], 1e-5 * f.mean[l]) << l;
        EXPECT_NE(mainWindow->forecastList->item(l)->toolTip().indexOf(QStringLiteral("95")), -1)
            << mainWindow->forecastList->item(l)->toolTip().toStdString();
    }
    // Levels typed beside the list: the method's own bounds at them.
    QTest::mouseDClick(mainWindow->levelsEdit, Qt::LeftButton);
    // Selecting all first makes the typed levels replace the old ones; Return then applies them.
    QTest::keyClick(mainWindow->levelsEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(mainWindow->levelsEdit, "50, 99");
    QTest::keyClick(mainWindow->levelsEdit, Qt::Key_Return);
    // The fit stays as it was and just the levels change, so the window must recompute the bounds
    // without another run.
    const PointForecast at = forecastEts(fit.fit, 3, std::vector<double>{50, 99});
    for (int l = 0; l < 3; ++l) {
        // The tooltip has one line for each level in the order typed, 50 first and 99 second, the
        // same order as at.bands.
        const QStringList lines = mainWindow->forecastList->item(l)->toolTip().split('\n');
        ASSERT_EQ(lines.size(), 2);
        for (int k = 0; k < 2; ++k) {
            // Cuts the level off at ": " and parts the bounds at " ... ": from "99%: 700 ... 1100"
            // come "700" and "1100".
            const QStringList parts = lines[k].section(QStringLiteral(": "), 1).split(QStringLiteral(" ... "));
            ASSERT_EQ(parts.size(), 2) << lines[k].toStdString();
            const ForecastBand& band = at.bands[static_cast<std::size_t>(k)];
            EXPECT_NEAR(parts[0].toDouble(), band.lower[l], 1e-5 * f.mean[l]) << l << k;
            EXPECT_NEAR(parts[1].toDouble(), band.upper[l], 1e-5 * f.mean[l]) << l << k;
        }
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("99%: "))) << lines[1].toStdString();
    }

    // The chart names the model and its parameters, three digits each.
    QTest::mouseDClick(mainWindow->chartImage, Qt::LeftButton);
    ASSERT_TRUE(chartWindow->isVisible());
    char caption[120];
    // %.3g gives three significant digits, so 0.12345 would appear as 0.123.
    std::snprintf(caption, sizeof caption, "ETS(AAdN): α %.3g, β %.3g, φ %.3g", fit.fit.parameters.alpha,
                  fit.fit.parameters.beta, fit.fit.parameters.phi);
    EXPECT_EQ(chartWindow->forecastView->chart()->title().toStdString(), caption);
    chartWindow->Close();

    // "Service" > "Fit report" names the model and its parameters.
    QMenuBar* bar = mainWindow->menuBar();
    QAction* service = bar->actions().front();
    // A menu bar entry is an action and not a widget, so the click goes to the centre of its
    // rectangle on the bar; the menu items below are clicked the same way.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(service).center());
    QMenu* menu = service->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    for (QAction* a : menu->actions())
        if (forms::withoutMnemonic(a->text()) == QString::fromStdString(fitReportTexts::title(Language::English)))
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitReportWindow->Visible(); }));
    QTableWidget* t = fitReportWindow->table;
    ASSERT_GE(t->rowCount(), 6);
    EXPECT_EQ(t->item(0, 1)->text(), "ETS(AAdN)");
    // Gathers the values by row label from row 1 on, since row 0 holds the model's name. They come
    // from the tooltips, which keep the full value where the cell is rounded. A missing label
    // would read as 0 and fail the comparison.
    std::map<QString, double> shown;
    for (int r = 1; r < t->rowCount(); ++r)
        shown[t->item(r, 0)->text()] = t->item(r, 1)->toolTip().toDouble();
    EXPECT_DOUBLE_EQ(shown["alpha"], fit.fit.parameters.alpha);
    EXPECT_DOUBLE_EQ(shown["phi"], fit.fit.parameters.phi);
    EXPECT_DOUBLE_EQ(shown["l0"], fit.fit.parameters.level);
}

// The log chosen in the smoothing window: the step fits the logs and the forecast and its
// bounds are their exponentials; a series with a zero is refused at "O. K.".
TEST_F(ClosingWindowsTest, SmoothingOfTheLogsForecastsTheirExponentials) {
    const std::vector<double> y = importNile60();
    pickMethod(Qt::Key_A, Qt::Key_E, etsWindow);
    EXPECT_EQ(etsWindow->transformRow->label->caption(), "Transform:");
    // The list starts without a transform, and one step down is the log.
    QTest::keyClick(etsWindow->transformRow->list, Qt::Key_Down); // log
    ASSERT_EQ(etsWindow->transformRow->list->currentText(), "log");
    click(etsWindow->okButton);
    EXPECT_FALSE(etsWindow->Visible());
    EXPECT_EQ(readFile("transform.tmp"), "log\n");
    EXPECT_EQ(mainWindow->modelLabel->toolTip(), "Model: Exponential smoothing, ETS(ANN), on log values");
    click(mainWindow->analyseButton);
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    forecastAfterTheEnd(3);
    ASSERT_EQ(mainWindow->forecastList->count(), 3);
    std::vector<double> logs;
    // The reference passes through float before and after the logarithm, so the direct fit starts
    // from single-precision logs. With full doubles its optimum could differ slightly from the
    // window's.
    for (double v : y)
        logs.push_back(static_cast<float>(std::log(static_cast<float>(v))));
    const EtsOutcome fit = fitEts(logs, {EtsErrorType::Additive, EtsTrendType::None, EtsSeasonType::None});
    ASSERT_TRUE(fit.ok());
    const PointForecast f = forecastEts(fit.fit, 3, std::vector<double>{80, 95});
    for (int l = 0; l < 3; ++l) {
        // The exponential keeps order, so the centre of a symmetric forecast of the logs becomes
        // the median of the values, not their mean.
        const double median = std::exp(f.mean[l]);
        EXPECT_NEAR(itemValue(mainWindow->forecastList->itemText(l)), median, 1e-5 * median) << l;
        const QString tip = mainWindow->forecastList->item(l)->toolTip();
        // The default levels are 80 and 95, so the tooltip's last line is the 95% one and belongs
        // to f.bands[1].
        const QString at95 = tip.split('\n').last().section(QStringLiteral(": "), 1);
        const QStringList parts = at95.split(QStringLiteral(" ... "));
        ASSERT_EQ(parts.size(), 2) << tip.toStdString();
        // A bound carries over by the exponential alone, again because order is kept; no
        // correction is added.
        EXPECT_NEAR(parts[0].toDouble(), std::exp(f.bands[1].lower[l]), 1e-5 * median) << l;
        EXPECT_NEAR(parts[1].toDouble(), std::exp(f.bands[1].upper[l]), 1e-5 * median) << l;
    }

    // The new import starts a new plan, so a closing step can be chosen again. Its second value is
    // the zero that the log cannot take.
    importSeries("zero.txt", "5\n0\n7\n6\n8\n9\n");
    pickMethod(Qt::Key_A, Qt::Key_H, thetaWindow);
    QTest::keyClick(thetaWindow->transformRow->list, Qt::Key_Down);
    click(thetaWindow->okButton);
    ASSERT_FALSE(dialogs.errors.empty());
    EXPECT_EQ(dialogs.errors.back().toStdString(),
              "The transform log needs positive values: value 0 at position 2 is not positive");
    // After the refusal the window stays open, so the user can pick another transform.
    EXPECT_TRUE(thetaWindow->Visible());
    screenshot(thetaWindow, QStringLiteral("theta-transform"));
}

TEST_F(ClosingWindowsTest, AutoFillsTheLowestAiccAndOkRecordsIt) {
    const std::vector<double> y = importNile60();
    pickMethod(Qt::Key_A, Qt::Key_E, etsWindow);
    click(etsWindow->autoButton);
    // The same automatic choice made directly on the series; the window must arrive at the same
    // model and list as many candidates.
    const EtsOutcome expected = fitEtsAuto(y);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(etsWindow->model(), expected.fit.model);
    ASSERT_EQ(etsWindow->candidatesTable->rowCount(), static_cast<int>(expected.candidates.size()));
    // The chosen model stands in the first row and carries the mark.
    EXPECT_EQ(etsWindow->candidatesTable->item(0, 0)->text().toStdString(),
              etsModelName(expected.fit.model) + " (chosen)");
    screenshot(etsWindow, QStringLiteral("ets-auto"));
    click(etsWindow->okButton);
    EXPECT_EQ(readFile("closing.tmp"), "ets " + etsModelName(expected.fit.model) + " 1\n");

    // The next plan's window shows no earlier "Auto".
    click(mainWindow->analyseButton);
    // After a finished run a new closing step is accepted, which opens the same window object
    // again; its table and summary must have been emptied.
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    pickMethod(Qt::Key_A, Qt::Key_E, etsWindow);
    EXPECT_EQ(etsWindow->candidatesTable->rowCount(), 0);
    EXPECT_TRUE(etsWindow->autoSummaryLabel->caption().isEmpty());
}

TEST_F(ClosingWindowsTest, ThetaWindowInRussianClosesWithTheCombination) {
    importNile60();
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    activateMain();
    // For a Cyrillic letter Qt's key code is the code point of the capital, here 0x041F for П,
    // while the text is the small letter typed. sendKeyEvent takes both.
    QTest::sendKeyEvent(QTest::Click, mainWindow, Qt::Key(0x041F), QString::fromUtf8("п"), Qt::AltModifier);
    QMenu* menu = openMenu();
    ASSERT_EQ(menu, mainWindow->methodsMenu);
    QTest::sendKeyEvent(QTest::Click, menu, Qt::Key(0x0415), QString::fromUtf8("е"), Qt::NoModifier); // "Тета"
    ASSERT_TRUE(QTest::qWaitFor([&] { return thetaWindow->Visible(); }));
    EXPECT_EQ(thetaWindow->caption(), QString::fromUtf8("Тета"));
    EXPECT_EQ(thetaWindow->methodCombo->currentText(), QString::fromUtf8("Тета"));
    // The row has the name of the default method for now; "O. K." renames it once the combination
    // is chosen.
    EXPECT_EQ(mainWindow->planList->itemText(1), QString::fromUtf8("Тета"));

    pressDown(thetaWindow->methodCombo, 2);
    EXPECT_EQ(thetaWindow->methodCombo->currentText(), QString::fromUtf8("Комбинация"));
    thetaWindow->periodSpin->editor()->setFocus();
    // With the old value selected, the typed 4 replaces it and is not added to its digits.
    thetaWindow->periodSpin->editor()->selectAll();
    QTest::keyClicks(thetaWindow->periodSpin->editor(), "4");
    click(thetaWindow->okButton);
    EXPECT_FALSE(thetaWindow->Visible());
    // The combination has no single model, so a dash stands where a smoothing step has its model
    // name; 4 is the season length typed above.
    EXPECT_EQ(readFile("closing.tmp"), "combination - 4\n");
    EXPECT_EQ(mainWindow->planList->itemText(1), QString::fromUtf8("Комбинация"));

    click(mainWindow->analyseButton);
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    forecastAfterTheEnd(2);
    EXPECT_EQ(mainWindow->forecastList->count(), 2);
    screenshot(mainWindow, QStringLiteral("closing-theta-russian"));
    // The chart names the members in the language shown, and follows the switch.
    QTest::mouseDClick(mainWindow->chartImage, Qt::LeftButton);
    ASSERT_TRUE(chartWindow->isVisible());
    const QString russian = chartWindow->forecastView->chart()->title();
    EXPECT_TRUE(russian.startsWith(QString::fromUtf8("Комбинация: "))) << russian.toStdString();
    EXPECT_NE(russian.indexOf(QString::fromUtf8("; Тета: α ")), -1) << russian.toStdString();
    EXPECT_NE(russian.indexOf(QStringLiteral("ETS(")), -1) << russian.toStdString();
    EXPECT_NE(russian.indexOf(QStringLiteral("ARIMA(")), -1) << russian.toStdString();
    // The chart window stays open during the switch, so its title must be rewritten in place.
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    const QString english = chartWindow->forecastView->chart()->title();
    EXPECT_TRUE(english.startsWith(QStringLiteral("Combination: "))) << english.toStdString();
    EXPECT_NE(english.indexOf(QStringLiteral("; Theta: α ")), -1) << english.toStdString();
    screenshot(chartWindow, QStringLiteral("chart-combination"));
    // Back to Russian, because the menu letters used next are Cyrillic.
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    chartWindow->Close();
    // The smoothing window of the next plan, in Russian, after its "Auto".
    activateMain();
    QTest::sendKeyEvent(QTest::Click, mainWindow, Qt::Key(0x041F), QString::fromUtf8("п"), Qt::AltModifier);
    ASSERT_EQ(openMenu(), mainWindow->methodsMenu);
    QTest::sendKeyEvent(QTest::Click, openMenu(), Qt::Key(0x042D), QString::fromUtf8("э"), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return etsWindow->Visible(); }));
    click(etsWindow->autoButton);
    EXPECT_EQ(etsWindow->candidatesTable->horizontalHeaderItem(0)->text(), QString::fromUtf8("Модель"));
    screenshot(etsWindow, QStringLiteral("ets-auto-russian"));
}

TEST_F(ClosingWindowsTest, RussianPlanListNamesTheSmoothingStepWithinItsWidth) {
    importNile60();
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    activateMain();
    QTest::sendKeyEvent(QTest::Click, mainWindow, Qt::Key(0x041F), QString::fromUtf8("п"), Qt::AltModifier);
    ASSERT_EQ(openMenu(), mainWindow->methodsMenu);
    QTest::sendKeyEvent(QTest::Click, openMenu(), Qt::Key(0x042D), QString::fromUtf8("э"), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return etsWindow->Visible(); }));
    click(etsWindow->okButton);
    EXPECT_FALSE(etsWindow->Visible());

    // The untranslated reference for the shortened row, its tooltip and the status message.
    const QString full = QString::fromUtf8("Экспоненциальное сглаживание");
    ASSERT_EQ(mainWindow->planList->count(), 2);
    QListWidgetItem* item = mainWindow->planList->item(1);
    // Measured in the list's own font, so the widths can be compared with its viewport.
    const QFontMetrics metrics(mainWindow->planList->font());
    // Wider than the list whole; shown cut, the whole name on hovering it.
    ASSERT_GT(metrics.horizontalAdvance(full), mainWindow->planList->viewport()->width());
    EXPECT_LE(metrics.horizontalAdvance(item->text()), mainWindow->planList->viewport()->width());
    // 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(item->text().endsWith(QChar(0x2026))) << item->text().toStdString();
    EXPECT_EQ(item->toolTip(), full);
    // A short name stays whole, without a tooltip.
    EXPECT_TRUE(mainWindow->planList->item(0)->toolTip().isEmpty());
    screenshot(mainWindow, QStringLiteral("plan-list-smoothing-russian"));

    // The run's message names the step in full.
    click(mainWindow->analyseButton);
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    // The status message must use the step's full name, not the shortened text of the list row.
    EXPECT_NE(statusText().indexOf(full), -1) << statusText().toStdString();
}

} // namespace
} // namespace veltrana

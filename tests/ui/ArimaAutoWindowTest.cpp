// The ARIMA window's "Auto": real clicks on the button and the check box.
#include "common/NumberFormat.h"
#include "ui/forms/Colors.h"
#include "ui/ArimaWindow.h"
#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "workfiles/FitMode.h"
#include "ui/TrendWindow.h"
#include "support/SimulatedSeries.h"
#include "support/ImportCases.h"
#include "support/WindowsFixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>

namespace veltrana {
namespace {

class ArimaAutoWindowTest : public test::WindowsTest {
  protected:
    // Imports 150 values of an ARMA(1,1) around 500 and returns them as the window reads
    // them (in float, as the working file holds them).
    std::vector<double> importSeries150() {
        std::string s;
        std::vector<double> values;
        for (double v : test::simulateArma({0.7}, {-0.4}, 500, 150, 23, 10)) {
            s += formatReal(v) + "\n";
            values.push_back(std::stof(formatReal(v)));
        }
        importSeries("s.txt", s);
        return values;
    }
    // The ARIMA command on the imported series, the window then made active as a user's
    // first click into it does (its activation sets "Variant 1" again).
    void openArima() {
        arimaWindow->onActivated(); // opened once before, so it knows the length
        addArimaStep();
        arimaWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(arimaWindow));
    }
    void clickAuto() { QTest::mouseClick(arimaWindow->autoButton, Qt::LeftButton); }
    // The search's summary fits its label in the letters it is drawn with, above the table.
    bool summaryShowsWhole() const {
        const QLabel* label = arimaWindow->searchSummaryLabel;
        const QRect need = QFontMetrics(label->font())
                               .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        return need.height() <= label->height() &&
               label->geometry().bottom() < arimaWindow->candidatesTable->geometry().top();
    }
};

TEST_F(ArimaAutoWindowTest, AutoFillsTheWinnerAndOkRecordsIt) {
    const std::vector<double> values = importSeries150();
    openArima();
    ASSERT_TRUE(arimaWindow->Visible());
    EXPECT_EQ(arimaWindow->autoButton->caption(), "Auto");
    EXPECT_EQ(arimaWindow->candidatesTable->rowCount(), 0);

    // The count the search takes is the one in the window.
    arimaWindow->countSpin->setValue(140);
    clickAuto();
    const OrderSearchResult expected =
        chooseAutoModel(std::span<const double>(values).first(140), autoSearchOptions(0, 0, true)).search;
    ASSERT_TRUE(expected.found());
    const CandidateResult& w = expected.winner();
    EXPECT_EQ(arimaWindow->differencingSpin->Value(), expected.d);
    EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), w.order.p);
    EXPECT_EQ(arimaWindow->movingAverageSpin->Value(), w.order.q);
    EXPECT_EQ(arimaWindow->countSpin->Value(), 140);
    QTableWidget* table = arimaWindow->candidatesTable;
    ASSERT_EQ(table->rowCount(), static_cast<int>(expected.ranked.size()));
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), "(" + std::to_string(w.order.p) + "," +
                                                           std::to_string(expected.d) + "," +
                                                           std::to_string(w.order.q) + ")" +
                                                           (w.order.withMean ? " with mean" : ""));
    EXPECT_EQ(table->item(0, 4)->text(), "chosen");
    // Auto fits as it ranked: precisely, from every value, with the constant it chose.
    EXPECT_TRUE(arimaWindow->preciseFitCheck->Checked());
    EXPECT_TRUE(arimaWindow->allValuesCheck->Checked());
    EXPECT_EQ(arimaWindow->constantCheck->checkState(), w.order.withMean ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(readFitMode(),
              (FitMode{true, true, w.order.withMean ? ConstantChoice::Yes : ConstantChoice::No, true}));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "AICc");
    EXPECT_TRUE(arimaWindow->searchSummaryLabel->caption().startsWith("d = "))
        << arimaWindow->searchSummaryLabel->caption().toStdString();
    // AICc to the hundredth, so candidates that far apart read apart, and a word that it
    // is on the common span.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->text().isEmpty()) continue;
        EXPECT_NEAR(table->item(row, 1)->text().toDouble(), expected.ranked[static_cast<size_t>(row)].aicc, 0.0051)
            << row;
    }
    EXPECT_TRUE(arimaWindow->searchSummaryLabel->caption().contains("fitted models. AICc and BIC are on the span"));
    EXPECT_TRUE(summaryShowsWhole());
    screenshot(arimaWindow, QStringLiteral("arima-auto-english"));

    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_FALSE(arimaWindow->Visible());
    EXPECT_EQ(readFile("arma.tmp"), "140\n" + std::to_string(expected.d) + "\n0\n" +
                                        std::to_string(w.order.p) + "\n" + std::to_string(w.order.q) +
                                        "\n0.5\n2.3\n0.0001\n2\n1e+06\n" + std::to_string(w.order.p + 1) +
                                        "\n");
}

// The main window names the model the plan will run before the run, as the ARIMA
// window's fields change, and after "O. K." from what was recorded.
TEST_F(ArimaAutoWindowTest, TheMainWindowNamesTheModelBeforeTheRun) {
    importSeries150();
    EXPECT_EQ(mainWindow->modelLabel->text(), "");
    openArima();
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: ARIMA(7,1,1)"); // "Variant 1"
    const auto type = [](forms::CSpinEdit* spin, const char* text) {
        QLineEdit* edit = spin->editor();
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    type(arimaWindow->autoRegressionSpin, "1");
    type(arimaWindow->periodSpin, "12");
    type(arimaWindow->seasonalDSpin, "1");
    type(arimaWindow->seasonalQSpin, "1");
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: ARIMA(1,1,1)(0,1,1)12");
    QTest::mouseClick(arimaWindow->variant2Panel, Qt::LeftButton);
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: ARIMA(7,0,4)");

    clickAuto();
    const QString chosen = QStringLiteral("ARIMA(%1,%2,%3)")
                               .arg(arimaWindow->autoRegressionSpin->Value())
                               .arg(arimaWindow->differencingSpin->Value())
                               .arg(arimaWindow->movingAverageSpin->Value());
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: " + chosen + ", orders by Auto");
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    ASSERT_FALSE(arimaWindow->Visible());
    EXPECT_EQ(mainWindow->modelLabel->text(), "Model: " + chosen + ", orders by Auto");
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    EXPECT_EQ(mainWindow->modelLabel->text(),
              QString::fromUtf8("Модель: АРСС") + chosen.mid(5) + QString::fromUtf8(", порядки по кнопке Авто"));
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);

    // A trend step before it; orders changed by hand after Auto are no longer its.
    QTest::mouseClick(mainWindow->clearPlanButton, Qt::LeftButton);
    EXPECT_EQ(mainWindow->modelLabel->text(), "");
    addTrendStep();
    trendWindow->Close();
    openArima();
    clickAuto();
    type(arimaWindow->movingAverageSpin, QString::number(arimaWindow->movingAverageSpin->Value() + 1).toLatin1().constData());
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_EQ(mainWindow->modelLabel->text(),
              QStringLiteral("Model: Exponential trend + ARIMA(%1,%2,%3)")
                  .arg(arimaWindow->autoRegressionSpin->Value())
                  .arg(arimaWindow->differencingSpin->Value())
                  .arg(arimaWindow->movingAverageSpin->Value()));
    screenshot(mainWindow, QStringLiteral("planned-model-english"));
}

TEST_F(ArimaAutoWindowTest, RussianCaptionsAndTheWideSearch) {
    importSeries150();
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    openArima();
    EXPECT_EQ(arimaWindow->autoButton->caption(), QString::fromUtf8("Авто"));
    EXPECT_EQ(arimaWindow->wideSearchCheck->caption(), QString::fromUtf8("Порядки до 10"));
    QTest::mouseClick(arimaWindow->wideSearchCheck, Qt::LeftButton, {}, QPoint(6, 8));
    ASSERT_TRUE(arimaWindow->wideSearchCheck->Checked());
    clickAuto();
    // p, q and p + q up to 10: 66 orders, each with and without the mean (d = 0).
    EXPECT_EQ(arimaWindow->candidatesTable->rowCount(), 132);
    EXPECT_EQ(arimaWindow->candidatesTable->item(0, 4)->text(), QString::fromUtf8("выбрана"));
    EXPECT_EQ(arimaWindow->candidatesTable->horizontalHeaderItem(4)->text(), QString::fromUtf8("Состояние"));
    EXPECT_TRUE(summaryShowsWhole()) << "the longer Russian summary too";
    screenshot(arimaWindow, QStringLiteral("arima-auto-russian"));
}

// The next ARIMA step starts clean: the orders are back at "Variant 1", and neither the
// earlier summary nor its candidates stay on the window.
TEST_F(ArimaAutoWindowTest, TheNextStepShowsNoEarlierSearch) {
    importSeries150();
    auto openByPopup = [this] {
        ASSERT_TRUE(popupClick(mainWindow->client(), mainWindow->arimaPopupItem, QPoint(700, 500)));
        arimaWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(arimaWindow));
    };
    openByPopup();
    ASSERT_TRUE(arimaWindow->Visible());
    clickAuto();
    ASSERT_GT(arimaWindow->candidatesTable->rowCount(), 0);
    ASSERT_FALSE(arimaWindow->searchSummaryLabel->caption().isEmpty());
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    ASSERT_FALSE(arimaWindow->Visible());
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);

    openByPopup();
    ASSERT_TRUE(arimaWindow->Visible());
    EXPECT_EQ(arimaWindow->differencingSpin->Value(), 1);
    EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), 7);
    EXPECT_EQ(arimaWindow->movingAverageSpin->Value(), 1);
    EXPECT_EQ(arimaWindow->candidatesTable->rowCount(), 0);
    EXPECT_TRUE(arimaWindow->searchSummaryLabel->caption().isEmpty())
        << arimaWindow->searchSummaryLabel->caption().toStdString();
}

// With a trend step first the search runs on the series the step leaves, and says so;
// without a data file it refuses in red and leaves the orders alone.
TEST_F(ArimaAutoWindowTest, TrendStepsAreRemovedFirstAndNoDataIsRefused) {
    importSeries150();
    addTrendStep();
    trendWindow->Close();
    openArima();
    ASSERT_TRUE(arimaWindow->Visible());
    clickAuto();
    EXPECT_TRUE(arimaWindow->searchSummaryLabel->caption().startsWith(
        "After 1 trend steps (without exclusions): d = "))
        << arimaWindow->searchSummaryLabel->caption().toStdString();
    EXPECT_GT(arimaWindow->candidatesTable->rowCount(), 0);

    QTest::mouseClick(arimaWindow->variant1Panel, Qt::LeftButton);
    std::remove("filename.tmp");
    clickAuto();
    EXPECT_EQ(arimaWindow->searchSummaryLabel->caption(), "Open a data file first");
    EXPECT_EQ(arimaWindow->searchSummaryLabel->palette().color(QPalette::WindowText), forms::clRed);
    EXPECT_EQ(arimaWindow->differencingSpin->Value(), 1);
    EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), 7);
    EXPECT_EQ(arimaWindow->movingAverageSpin->Value(), 1);
}

// Dated values pre-fill the period their spacing suggests; yearly ones leave it empty.
TEST_F(ArimaAutoWindowTest, DatesPrefillThePeriod) {
    const struct {
        const char* file;
        int period;
    } cases[] = {{"monthly.csv", 12}, {"quarterly.csv", 4}, {"yearly.tsv", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        arimaWindow->periodSpin->setValue(0);
        dialogs.answerFile(QString::fromStdString(test::importCasePath(c.file)));
        QTest::mouseClick(mainWindow->openDataFileButton, Qt::LeftButton);
        ASSERT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();
        openArima();
        EXPECT_EQ(arimaWindow->periodSpin->Value(), c.period);
        arimaWindow->Close();
        mainWindow->clearPlan();
    }
}

// A preset is non-seasonal: a period and D typed before it are cleared, so "Variant 2"
// fits (0,7,4) and nothing seasonal is kept.
TEST_F(ArimaAutoWindowTest, PresetClearsTheSeasonalSettings) {
    importSeries150();
    openArima();
    for (forms::CSpinEdit* spin : {arimaWindow->periodSpin, arimaWindow->seasonalDSpin}) {
        QLineEdit* edit = spin->editor();
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, spin == arimaWindow->periodSpin ? "12" : "1");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    ASSERT_EQ(arimaWindow->periodSpin->Value(), 12);
    ASSERT_EQ(arimaWindow->seasonalDSpin->Value(), 1);
    QTest::mouseClick(arimaWindow->variant2Panel, Qt::LeftButton);
    EXPECT_EQ(arimaWindow->periodSpin->Value(), 0);
    EXPECT_EQ(arimaWindow->seasonalDSpin->Value(), 0);
    EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), 7);
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists("seasonal.tmp"));
}

// Typing a period makes Auto search the seasonal candidates too and fill D, P, Q; "O. K."
// keeps them in "seasonal.tmp" beside the ordinary record, and a period of 0 removes it.
TEST_F(ArimaAutoWindowTest, PeriodGivesASeasonalSearchAndTheSeasonalFile) {
    std::string s;
    std::vector<double> values;
    for (int t = 0; t < 120; ++t) {
        const double v = 100 + 10 * std::sin(6.283185307179586 * t / 12) + 0.5 * ((t * 7919) % 13 - 6);
        s += formatReal(v) + "\n";
        values.push_back(std::stod(formatReal(v)));
    }
    importSeries("m.txt", s);
    openArima();
    EXPECT_EQ(arimaWindow->periodLabel->caption(), "Period:");
    QLineEdit* period = arimaWindow->periodSpin->editor();
    QTest::mouseDClick(period, Qt::LeftButton);
    QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(period, "41");
    QTest::keyClick(period, Qt::Key_Return);
    clickAuto();
    // Too long a period for the series: the search leaves it out and says so.
    EXPECT_TRUE(arimaWindow->searchSummaryLabel->caption().contains("leaves out the seasonal part"))
        << arimaWindow->searchSummaryLabel->caption().toStdString();
    EXPECT_EQ(arimaWindow->periodSpin->Value(), 0);
    QTest::mouseDClick(period, Qt::LeftButton);
    QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(period, "12");
    QTest::keyClick(period, Qt::Key_Return);
    clickAuto();
    const OrderSearchResult expected = chooseAutoModel(values, autoSearchOptions(0, 12, true)).search;
    ASSERT_TRUE(expected.found());
    EXPECT_EQ(arimaWindow->seasonalDSpin->Value(), expected.D);
    EXPECT_EQ(arimaWindow->seasonalPSpin->Value(), expected.winner().order.P);
    EXPECT_EQ(arimaWindow->seasonalQSpin->Value(), expected.winner().order.Q);
    EXPECT_TRUE(arimaWindow->candidatesTable->item(0, 0)->text().contains(")12"));
    screenshot(arimaWindow, QStringLiteral("arima-seasonal-english"));
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_EQ(readFile("seasonal.tmp"), "12\n" + std::to_string(expected.D) + "\n" +
                                            std::to_string(expected.winner().order.P) + "\n" +
                                            std::to_string(expected.winner().order.Q) + "\n");
    // The run's message names the model it ran, seasonal orders and period included.
    mainWindow->activateWindow();
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    const CandidateOrder& w = expected.winner().order;
    const std::string model = "ARIMA(" + std::to_string(w.p) + "," + std::to_string(expected.d) + "," +
                              std::to_string(w.q) + ")(" + std::to_string(w.P) + "," + std::to_string(expected.D) +
                              "," + std::to_string(w.Q) + ")12";
    EXPECT_TRUE(statusText().endsWith(QString::fromStdString(model))) << statusText().toStdString() << " " << model;
}

} // namespace
} // namespace veltrana

namespace veltrana {
namespace {

// The plan list keeps the language its step was added in; the run's message names the
// model in the language of the moment all the same.
TEST_F(ArimaAutoWindowTest, TheRunNamesTheModelAfterTheLanguageIsSwitched) {
    importSeries150();
    openArima(); // "Variant 1": ARIMA(7,1,1)
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    ASSERT_FALSE(arimaWindow->Visible());
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    QTest::mouseClick(mainWindow->analyseButton, Qt::LeftButton);
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    EXPECT_TRUE(statusText().endsWith(QString::fromUtf8(": АРСС(7,1,1)"))) << statusText().toStdString();
}

} // namespace
} // namespace veltrana

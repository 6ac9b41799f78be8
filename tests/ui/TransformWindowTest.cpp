// The ARIMA window's transform: the list and the lambda field by real keys and clicks,
// then the run and "Forecast !" of the main window.
#include "common/NumberFormat.h"
#include "ui/ArimaWindow.h"
#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "support/RunProcess.h"
#include "support/SimulatedSeries.h"
#include "support/WindowsFixture.h"

#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

namespace veltrana {
namespace {

class TransformWindowTest : public test::WindowsTest {
  protected:
    void openArima() {
        arimaWindow->onActivated();
        addArimaStep();
        arimaWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(arimaWindow));
    }
    // The list's row by the keys a user presses on it: Home, then Down.
    void chooseRow(int row) {
        QTest::mouseClick(arimaWindow->transformCombo, Qt::LeftButton);
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(arimaWindow->transformCombo, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(arimaWindow->transformCombo, Qt::Key_Down);
    }
    std::string series(const std::string& extra = "") {
        std::string s;
        for (double v : test::simulateArma({0.6}, {}, 400, 120, 7, 30))
            s += formatReal(v) + "\n";
        return s + extra;
    }
};

// Box-Cox with a lambda typed in: "O. K." keeps it, the run fits the transformed series and
// "Forecast !" lists what the runner forecasts with the same transform.
TEST_F(TransformWindowTest, ChosenTransformIsKeptAndForecastAsTheRunnerDoes) {
    importSeries("s.txt", series());
    openArima();
    EXPECT_EQ(arimaWindow->transformLabel->caption(), "Transform:");
    EXPECT_FALSE(arimaWindow->lambdaEdit->isEnabled());
    chooseRow(2);
    ASSERT_EQ(arimaWindow->transformCombo->currentText(), "Box-Cox, lambda:");
    ASSERT_TRUE(arimaWindow->lambdaEdit->isEnabled());
    QTest::mouseClick(arimaWindow->lambdaEdit, Qt::LeftButton);
    arimaWindow->lambdaEdit->selectAll();
    QTest::keyClicks(arimaWindow->lambdaEdit, "0,25");
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_FALSE(arimaWindow->Visible());
    EXPECT_EQ(readFile("transform.tmp"), "boxcox 0.25\n");
    EXPECT_EQ(mainWindow->modelLabel->toolTip(), "Model: ARIMA(7,1,1), on Box-Cox values, lambda 0.25");

    analyse();
    ASSERT_EQ(mainWindow->state.resultsReady, 1) << statusText().toStdString();
    mainWindow->seriesList->setItemIndex(-1);
    mainWindow->quantitySpin->setValue(4);
    if (!mainWindow->afterLastCheck->Checked()) QTest::mouseClick(mainWindow->afterLastCheck, Qt::LeftButton);
    QTest::mouseClick(mainWindow->forecastButton, Qt::LeftButton);
    ASSERT_EQ(mainWindow->forecastList->count(), 4);
    std::vector<double> listed;
    for (int i = 0; i < 4; ++i)
        listed.push_back(forecastValueText(i).replace(',', '.').toDouble());

    const auto cli = test::runCli({"run", "s.txt", "--arima-variant", "1", "--transform", "boxcox,0.25", "--forecast", "end,4"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;
    std::istringstream in(cli.out);
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        in >> v;
        EXPECT_NEAR(listed[static_cast<std::size_t>(i)], v, 1e-9 * v) << i;
    }
    // The next ARIMA command starts a new plan, and it has no transform until chosen.
    openArima();
    EXPECT_EQ(arimaWindow->transformCombo->currentIndex(), 0);
    EXPECT_FALSE(std::filesystem::exists("transform.tmp"));
}

// "Auto" with the log chosen ranks the models of the log series, which the step then fits.
TEST_F(TransformWindowTest, AutoSearchesTheTransformedSeries) {
    const std::string text = series();
    importSeries("s.txt", text);
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        values.push_back(std::stof(line));
    openArima();
    chooseRow(1);
    QTest::mouseClick(arimaWindow->autoButton, Qt::LeftButton);
    std::vector<double> logs;
    for (double v : values)
        logs.push_back(static_cast<float>(std::log(static_cast<float>(v))));
    const OrderSearchResult expected = chooseAutoModel(logs, autoSearchOptions(0, 0, true)).search;
    ASSERT_TRUE(expected.found());
    EXPECT_EQ(arimaWindow->differencingSpin->Value(), expected.d);
    EXPECT_EQ(arimaWindow->autoRegressionSpin->Value(), expected.winner().order.p);
    EXPECT_EQ(arimaWindow->movingAverageSpin->Value(), expected.winner().order.q);
    ASSERT_GT(arimaWindow->candidatesTable->rowCount(), 0);
    EXPECT_EQ(arimaWindow->candidatesTable->item(0, 1)->text().toDouble(),
              QString::number(expected.ranked.front().aicc, 'f', 2).toDouble());
}

// A series the log cannot take: "O. K." says why and the window stays open; a lambda
// outside [-1, 2] likewise. In Russian.
TEST_F(TransformWindowTest, RefusalsKeepTheWindowOpen) {
    importSeries("z.txt", series("0\n"));
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    openArima();
    EXPECT_EQ(arimaWindow->transformLabel->caption(), QString::fromUtf8("Преобразование:"));
    EXPECT_EQ(arimaWindow->transformCombo->itemText(3), QString::fromUtf8("Бокс-Кокс, лямбда Герреро"));
    chooseRow(1);
    screenshot(arimaWindow, QStringLiteral("arima-transform-russian"));
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    ASSERT_FALSE(dialogs.errors.empty());
    EXPECT_EQ(dialogs.errors.back().toStdString(),
              "Преобразованию log нужны положительные значения: значение 0 в позиции 121 не положительно");
    EXPECT_TRUE(arimaWindow->Visible());
    EXPECT_FALSE(std::filesystem::exists("transform.tmp"));

    chooseRow(2);
    QTest::mouseClick(arimaWindow->lambdaEdit, Qt::LeftButton);
    arimaWindow->lambdaEdit->selectAll();
    QTest::keyClicks(arimaWindow->lambdaEdit, "3");
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.errors.back().toStdString(),
              "Лямбда преобразования Бокса-Кокса должна быть числом от -1 до 2: 3");
    EXPECT_TRUE(arimaWindow->Visible());
    // Closed without "O. K.": the transform the series cannot take is not kept.
    QTest::keyClick(arimaWindow, Qt::Key_Escape);
    EXPECT_FALSE(arimaWindow->Visible());
    EXPECT_FALSE(std::filesystem::exists("transform.tmp"));
}

} // namespace
} // namespace veltrana

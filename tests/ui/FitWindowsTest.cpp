// The fit's options in the ARIMA window, the health warning on the status panel and the
// fit report window, with real clicks.
#include "ui/forms/Colors.h"
#include "ui/ArimaWindow.h"
#include "ui/FitReportWindow.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace veltrana {
namespace {

// Follows an ARIMA fit from the options in its window through the run to the status panel and the
// fit report. Most tests import the Nile flows, open the ARIMA window, set the orders, press its
// button and analyse; the outcome is then read from the panel's text and colour and from the
// report table. The two fit options are kept in "fitmode.tmp", apart from the step's own record in
// "arma.tmp". Report rows are found by the label shown, so a test has to ask in the language
// currently switched on.
class FitWindowsTest : public test::WindowsTest {
  protected:
    void importNile() {
        std::ifstream in(test::dataFile("nile.txt"));
        std::stringstream text;
        text << in.rdbuf();
        importSeries("nile.txt", text.str());
    }
    void openArima() {
        arimaWindow->onActivated(); // opened once before, so it knows the length
        addArimaStep();
        arimaWindow->activateWindow();
        // The clicks that follow are meant for an active window, so the helper waits until it is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(arimaWindow));
    }
    // The Nile's ARIMA(1,1,1) by the float fit: theta = 1.28.
    void runNileArima111() {
        importNile();
        openArima();
        // The orders are set between opening the window and pressing its button, which records
        // them for the run.
        setOrders(1, 1, 1);
        QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
        analyse();
    }
    // The arguments come as d, p, q, not in the usual p, d, q of ARIMA: setOrders(0, 2, 1) means
    // ARIMA(2,0,1).
    void setOrders(int d, int p, int q) {
        arimaWindow->differencingSpin->setValue(d);
        arimaWindow->autoRegressionSpin->setValue(p);
        arimaWindow->movingAverageSpin->setValue(q);
    }
    // Clicks near the left edge, where a check box has its mark, instead of the centre that
    // mouseClick takes by default.
    static void click(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8)); }
    // The captions of "Service", opened with a click on the menu bar.
    QStringList serviceItems() {
        QMenuBar* bar = mainWindow->menuBar();
        QAction* service = bar->actions().front();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(service).center());
        QMenu* menu = service->menu();
        // An EXPECT, since googletest's ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QStringList items;
        for (QAction* a : menu->actions())
            items << forms::withoutMnemonic(a->text());
        return items;
    }
    // Clicks the item of the open "Service" menu with this caption.
    void pickService(const QString& caption) {
        // Relies on the menu being open already; serviceItems() opens it and leaves it so.
        QMenu* menu = mainWindow->menuBar()->actions().front()->menu();
        for (QAction* a : menu->actions())
            if (forms::withoutMnemonic(a->text()) == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // Leaves at once, since the click triggers the item and may close the menu; the
                // loop must not go on to the failure below.
                return;
            }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    // The report window's value of the row labelled `label`.
    QString reportValue(const QString& label) const {
        QTableWidget* t = fitReportWindow->table;
        // The first row with the label wins. A label that is not there gives an empty string,
        // which fails the comparisons made with it.
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == label) return t->item(r, 1)->text();
        return {};
    }
};

TEST_F(FitWindowsTest, TheOptionsAreKeptAndEveryValueGoesIntoTheRecord) {
    importNile();
    openArima();
    EXPECT_EQ(arimaWindow->preciseFitCheck->caption(), "Precise fit");
    EXPECT_EQ(arimaWindow->allValuesCheck->caption(), "Use every value");
    EXPECT_FALSE(arimaWindow->preciseFitCheck->Checked());
    EXPECT_FALSE(arimaWindow->allValuesCheck->Checked());
    // Opening the window writes nothing; the file appears once an option is clicked.
    EXPECT_FALSE(exists("fitmode.tmp"));
    click(arimaWindow->preciseFitCheck);
    click(arimaWindow->allValuesCheck);
    ASSERT_TRUE(arimaWindow->allValuesCheck->Checked());
    // The file holds both options, so a click on one must write the other's state again unchanged.
    EXPECT_EQ(readFile("fitmode.tmp"), "precise 1\nall-values 1\n");
    setOrders(0, 2, 1);
    screenshot(arimaWindow, QStringLiteral("arima-fit-options"));
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    // p = 2: the first residual at position 3.
    EXPECT_EQ(readFile("arma.tmp"), "100\n0\n0\n2\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n3\n");
    analyse();
    EXPECT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();

    mainWindow->fitReportMenuItem->Click();
    ASSERT_TRUE(fitReportWindow->Visible());
    EXPECT_EQ(fitReportWindow->caption(), "Veltrana - FIT REPORT");
    EXPECT_EQ(reportValue("Fit"), "precise");
    // With 100 values, d = 0 and p = 2 the residuals run from position 3 to 100, which makes 98.
    EXPECT_EQ(reportValue("Residuals m"), "98");
    EXPECT_EQ(reportValue("First residual"), "3");

    // The choice outlives the window's activations (and the session: it is in the file).
    mainWindow->activateWindow();
    openArima();
    EXPECT_TRUE(arimaWindow->preciseFitCheck->Checked());
    EXPECT_TRUE(arimaWindow->allValuesCheck->Checked());
    click(arimaWindow->preciseFitCheck);
    // Switching the precise fit off writes a 0 and keeps the line, and the other option keeps its
    // 1.
    EXPECT_EQ(readFile("fitmode.tmp"), "precise 0\nall-values 1\n");
}

// The Nile's flows dated by year from 1871: the first residual of d = 1, p = 2 with every
// value, K = 3, lies at value K + d = 4, the year 1874.
TEST_F(FitWindowsTest, TheReportNamesTheFirstResidualByItsDate) {
    std::ifstream in(test::dataFile("nile.txt"));
    std::string text = "year,flow\n";
    int year = 1871;
    // The year moves on for non-empty lines alone, so a blank line at the end of the file adds no
    // row and shifts no date.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) text += std::to_string(year++) + "," + line + "\n";
    importSeries("nile.csv", text);
    openArima();
    click(arimaWindow->allValuesCheck);
    setOrders(1, 2, 0);
    QTest::mouseClick(arimaWindow->okButton, Qt::LeftButton);
    analyse();
    mainWindow->fitReportMenuItem->Click();
    ASSERT_TRUE(fitReportWindow->Visible());
    // The report shows the date in place of the position: value 1 is 1871, so value 4 is 1874.
    EXPECT_EQ(reportValue("First residual"), "1874");
}

TEST_F(FitWindowsTest, AnExplosiveModelWarnsAfterTheRunAndAgainAtTheForecast) {
    runNileArima111();
    // A modulus above 1 is what makes the model diverge; the text shows it with three significant
    // digits.
    const QString warning = "the MA part is not invertible (root modulus 1.28): forecasts will diverge";
    EXPECT_EQ(statusText(), warning);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clYellow);
    // The forecast sets the status anew, so the warning has to be given again and not just be left
    // over from the run.
    forecastFrom(98);
    EXPECT_EQ(statusText(), warning);
    // The warning does not hold back the forecast; the list is still shown.
    EXPECT_TRUE(mainWindow->forecastList->isVisible());

    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    // Forecasting again after the switch brings the warning in the new language.
    forecastFrom(98);
    EXPECT_EQ(statusText(),
              QString::fromUtf8("часть СС не обратима (модуль корня 1.28): прогноз будет расходиться"));
    EXPECT_FALSE(mainWindow->statusPanel->textCut()) << "the warning is whole in the panel";
    mainWindow->fitReportMenuItem->Click();
    EXPECT_EQ(fitReportWindow->caption(), QString::fromUtf8("Велтрана - ОТЧЁТ О ПОДГОНКЕ"));
    // The same modulus as in the warning, here with six significant digits: 1.28068 against 1.28.
    EXPECT_EQ(reportValue(QString::fromUtf8("Наибольший модуль корня СС")), "1.28068");
    EXPECT_EQ(reportValue(QString::fromUtf8("Подгонка")), QString::fromUtf8("обычная"));
    EXPECT_TRUE(fitReportWindow->noteLabel->text().contains("ma_j = -theta_j"));
    screenshot(fitReportWindow, QStringLiteral("fit-report-russian"));
}

// Every item of "Service" follows the language switch, as does the report's reason for
// stopping.
TEST_F(FitWindowsTest, TheNewServiceItemsAndTheStopReasonFollowTheLanguage) {
    runNileArima111();
    // The run leaves another window in front, and the menu bar can be clicked once the main window
    // is active again.
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));

    QStringList items = serviceItems();
    EXPECT_TRUE(items.contains("Chart")) << items.join('|').toStdString();
    EXPECT_TRUE(items.contains("Fit report")) << items.join('|').toStdString();
    pickService("Fit report");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitReportWindow->Visible(); }));
    // Kept from the English report to be matched with the Russian wording below.
    const QString stop = reportValue("Stopped");
    EXPECT_FALSE(stop.isEmpty());

    // Closed here so that the later wait for Visible() proves a new opening; with the report still
    // open it would succeed at once.
    fitReportWindow->Close();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    items = serviceItems();
    for (const char* caption : {"Справка", "Бродилка", "График", "Отчёт о подгонке"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(caption)))
            << caption << ": " << items.join('|').toStdString();
    pickService(QString::fromUtf8("Отчёт о подгонке"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fitReportWindow->Visible(); }));
    // Which reason the fit stops for is not fixed here, so the table gives the Russian wording for
    // every code the test accepts.
    const struct {
        const char* code;
        const char* russian;
    } stops[] = {{"converged", "сошлась"},
                 {"pass-limit", "предел числа проходов"},
                 {"damping-overflow", "переполнение демпфирования"}};
    const QString russianStop = reportValue(QString::fromUtf8("Остановка"));
    // Stays false for a code outside the table, so that a new stop reason fails the test and is
    // printed instead of passing unchecked.
    bool known = false;
    for (const auto& s : stops)
        if (stop == s.code) {
            EXPECT_EQ(russianStop, QString::fromUtf8(s.russian));
            known = true;
        }
    EXPECT_TRUE(known) << stop.toStdString();
}

TEST_F(FitWindowsTest, WithoutAFittedModelTheReportSaysSo) {
    // Nothing has been imported or run at this point, so the report must open empty and explain
    // itself in the note.
    mainWindow->fitReportMenuItem->Click();
    ASSERT_TRUE(fitReportWindow->Visible());
    EXPECT_EQ(fitReportWindow->table->rowCount(), 0);
    EXPECT_TRUE(fitReportWindow->noteLabel->text().startsWith("no fitted model"));
}

// The report's rows are one line each, alike in height and digits; it opens scrolled to
// the top; "Copy" gives the rows as shown and "Save as..." the runner's "key: value"
// lines, each saying so in green.
TEST_F(FitWindowsTest, TheReportCopiesSavesAndOpensAtTheTop) {
    runNileArima111();
    mainWindow->fitReportMenuItem->Click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fitReportWindow));
    QTableWidget* t = fitReportWindow->table;
    // Makes sure the table is filled before its rows are compared with one another.
    ASSERT_GT(t->rowCount(), 20);
    for (int r = 1; r < t->rowCount(); ++r)
        EXPECT_EQ(t->rowHeight(r), t->rowHeight(0)) << t->item(r, 0)->text().toStdString();
    // Every real shows six significant digits at most, and its full value in the tooltip.
    int reals = 0;
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString full = t->item(r, 1)->toolTip();
        bool isNumber = false;
        const double v = full.toDouble(&isNumber);
        // Skips words and whole numbers: "98" has no point and is not a rounded real.
        if (!isNumber || !full.contains('.')) continue;
        ++reals;
        QString digits = t->item(r, 1)->text();
        // Leaves the significant digits: the exponent goes first, then sign and point, then
        // leading zeros. "0.00123457" becomes "000123457" and then "123457", six digits.
        digits.remove(QRegularExpression("[eE].*$")).remove(QRegularExpression("[^0-9]"));
        while (digits.startsWith('0'))
            digits.remove(0, 1);
        EXPECT_LE(digits.size(), 6) << t->item(r, 1)->text().toStdString();
        // Rounding to six significant digits is off by at most half a unit in the last place,
        // which relative to the value is never more than 5e-6.
        EXPECT_NEAR(t->item(r, 1)->text().toDouble(), v, std::abs(v) * 5e-6) << full.toStdString();
    }
    // Without this count the loop could skip all rows and still pass.
    EXPECT_GT(reals, 8);

    QTest::mouseClick(fitReportWindow->copyButton, Qt::LeftButton);
    // Dropping empty parts keeps a final newline from counting as one more row.
    const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(copied.size(), t->rowCount());
    // A copied row is the label, a tab and the value as displayed, not the full value of the
    // tooltip.
    EXPECT_EQ(copied[0], t->item(0, 0)->text() + '\t' + t->item(0, 1)->text());
    EXPECT_EQ(fitReportWindow->statusLabel->palette().color(QPalette::Window), forms::clLime);

    dialogs.answerFile(QStringLiteral("report.txt"));
    QTest::mouseClick(fitReportWindow->saveButton, Qt::LeftButton);
    const std::string saved = readFile("report.txt");
    // Three lines of five characters each, newline included, make the 15 compared; the file uses
    // the runner's keys, not the labels of the table.
    EXPECT_EQ(saved.substr(0, 15), "p: 1\nd: 1\nq: 1\n");
    // One line is saved for each table row.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), t->rowCount());
    EXPECT_EQ(fitReportWindow->statusLabel->text(), "Saved to report.txt");

    t->scrollToBottom();
    // Proves that the table can scroll and has left the top; otherwise the check for 0 after
    // reopening would mean nothing.
    ASSERT_GT(t->verticalScrollBar()->value(), 0);
    fitReportWindow->Close();
    mainWindow->fitReportMenuItem->Click();
    EXPECT_EQ(t->verticalScrollBar()->value(), 0);
    // Reopening also clears the message of the last save.
    EXPECT_EQ(fitReportWindow->statusLabel->text(), "");
}

} // namespace
} // namespace veltrana

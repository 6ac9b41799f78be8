// "Forecast a table of series...": driven with real clicks and keys, its summary against
// the runner's on the same table, Cancel by click, Escape and Space while the series run,
// and a double click that opens a series in the main window.
#include "ui/BatchWindow.h"
#include "ui/forms/Progress.h"
#include "support/RunProcess.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace veltrana {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string dataText(const std::string& name) {
    std::ifstream in(std::string(VELTRANA_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

class BatchWindowTest : public test::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        mainWindow->batchMenuItem->Click();
        window = mainWindow->batchWindow;
    }
    void TearDown() override {
        forms::setProgressDialogHook(nullptr);
        WindowsTest::TearDown();
    }
    void chooseTable(const std::string& name) {
        dialogs.answerFile(QString::fromStdString(name));
        click(window->chooseTableButton);
    }
    // The method list moved down `times` by the arrow key.
    void pickMethod(int times) {
        window->methodCombo->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window->methodCombo, Qt::Key_Down);
    }
    void typeSteps(const char* steps) {
        QLineEdit* e = window->stepsSpin->editor();
        click(e);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, steps);
    }
    // The summary's rows as shown, cells joined by commas without the time column.
    std::vector<std::vector<std::string>> shownRows() const {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < window->summaryTable->rowCount(); ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < 10; ++c) {
                const QTableWidgetItem* item = window->summaryTable->item(r, c);
                cells.push_back(item ? item->text().toStdString() : std::string());
            }
            rows.push_back(cells);
        }
        return rows;
    }
    // The summary shown equals the runner's summary.csv for `options`, but for the time.
    void expectRunnersSummary(std::vector<std::string> options) {
        std::vector<std::string> call{"batch", "table.csv", "--output", "f.csv", "--summary", "s.csv"};
        call.insert(call.end(), options.begin(), options.end());
        const test::ProcessResult cli = test::runCli(call);
        ASSERT_EQ(cli.exitStatus, 1) << cli.err; // the word fails
        const std::vector<std::string> summary = lines(readFile("s.csv"));
        const auto rows = shownRows();
        ASSERT_EQ(summary.size(), rows.size() + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string joined;
            for (const std::string& cell : rows[r]) {
                const bool quote = cell.find_first_of(",\"") != std::string::npos;
                std::string quoted;
                for (char ch : cell)
                    quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                joined += (joined.empty() ? "" : ",") + (quote ? "\"" + quoted + "\"" : cell);
            }
            const std::string& line = summary[r + 1];
            EXPECT_EQ(joined, line.substr(0, line.rfind(','))) << r;
        }
    }
    BatchWindow* window = nullptr;
};

TEST_F(BatchWindowTest, ItsSummaryIsTheRunnersAndADoubleClickOpensASeries) {
    ASSERT_TRUE(window->Visible());
    EXPECT_EQ(window->caption(), "Veltrana - TABLE OF SERIES");
    std::string table = "id,value\n";
    for (const char* source : {"nile.txt", "trend-arma-200.txt"})
        for (const std::string& v : lines(dataText(source)))
            if (!v.empty()) table += std::string(source) + "," + v + "\n";
    table += "word,1\nword,x\n";
    writeFile("table.csv", table);

    // Without a table the run is refused in red.
    click(window->runButton);
    EXPECT_EQ(window->statusPanel->color(), forms::clRed);

    chooseTable("table.csv");
    pickMethod(1); // the orders chosen by the search
    typeSteps("5");
    click(window->runButton);
    ASSERT_EQ(window->summaryTable->rowCount(), 3);
    screenshot(window, QStringLiteral("batch-summary"));

    expectRunnersSummary({"--arima", "auto", "--forecast", "end,5", "--intervals"});
    EXPECT_EQ(window->outcomes()[1].rows.size(), 5u);
    EXPECT_EQ(window->statusPanel->color(), forms::clRed); // one failed

    // A double click on the second row makes that series the main window's.
    QTableWidget* t = window->summaryTable;
    const QRect cell = t->visualItemRect(t->item(1, 0));
    // A double click as the window system sends it: a click, then the second press.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(mainWindow->seriesList->count(), 200);
    EXPECT_TRUE(mainWindow->fileNamePanel->caption().endsWith("table-series-trend-arma-200.txt.txt"));
    const std::vector<std::string> opened = lines(readFile("table-series-trend-arma-200.txt.txt"));
    const std::vector<std::string> source = lines(dataText("trend-arma-200.txt"));
    ASSERT_EQ(opened.size(), 200u);
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_FLOAT_EQ(std::stof(opened[i]), std::stof(source[i])) << i;

    // The refused series opens nothing and says why.
    window->Show();
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Down); // row 3 by the keyboard, Enter opens it
    QTest::keyClick(t, Qt::Key_Down);
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_NE(window->statusPanel->caption().indexOf("word"), -1) << window->statusPanel->caption().toStdString();
    EXPECT_EQ(mainWindow->seriesList->count(), 200);
}

// Tab from the table's button goes through every control that takes input, in the order
// they are laid out, and comes round again: with the search's method the season of the
// dates, with given orders the orders and the fit's choices in its place.
TEST_F(BatchWindowTest, TabReachesEveryControlInItsOrder) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto cycle = [&] {
        std::vector<QWidget*> seen;
        click(window->wideCheck);
        click(window->wideCheck); // focus on the check, its tick as it was
        for (int k = 0; k < 16; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (w == window->wideCheck) break;
            seen.push_back(w);
        }
        return seen;
    };
    pickMethod(1); // the orders chosen by the search
    const std::vector<QWidget*> chosen{window->methodCombo, window->seasonCheck, window->stepsSpin->editor(),
                                       window->intervalsCheck, window->runButton, window->summaryTable,
                                       window->chooseTableButton};
    EXPECT_EQ(cycle(), chosen);
    window->methodCombo->setFocus();
    QTest::keyClick(window->methodCombo, Qt::Key_Up); // the orders given
    const std::vector<QWidget*> given{window->methodCombo, window->dSpin->editor(), window->pSpin->editor(),
                                      window->qSpin->editor(), window->preciseCheck, window->allValuesCheck,
                                      window->stepsSpin->editor(), window->intervalsCheck, window->runButton,
                                      window->summaryTable, window->chooseTableButton};
    EXPECT_EQ(cycle(), given);
}

// In Russian: the window's captions, and a summary whose refusals are the runner's Russian ones.
TEST_F(BatchWindowTest, InRussianTheSummaryIsTheRunnersInRussian) {
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    click(mainWindow->languageSwitch);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->caption(), "Велтрана - ТАБЛИЦА РЯДОВ");
    EXPECT_EQ(window->methodCombo->itemText(2), "Экспоненциальное сглаживание");
    std::string table = "id,value\n";
    for (const std::string& v : lines(dataText("nile.txt")))
        if (!v.empty()) table += "nile," + v + "\n";
    table += "word,1\nword,x\n";
    writeFile("table.csv", table);
    chooseTable("table.csv");
    pickMethod(2); // the first closing method of the list
    typeSteps("3");
    click(window->runButton);
    ASSERT_EQ(window->summaryTable->rowCount(), 2);
    EXPECT_NE(window->summaryTable->item(1, 2)->text().indexOf(QString::fromUtf8("не число")), -1)
        << window->summaryTable->item(1, 2)->text().toStdString();
    expectRunnersSummary({"--ets", "auto", "--forecast", "end,3", "--intervals", "--lang", "ru"});
    screenshot(window, QStringLiteral("batch-summary-ru"));
}

TEST_F(BatchWindowTest, CancelByClickEscapeOrSpaceStopsTheSeriesStillToCome) {
    // Four hundred monthly series with a seasonal search each: seconds of work on every core,
    // well past the half second before the progress dialog shows.
    std::string table = "id,date,value\n";
    for (int s = 0; s < 400; ++s)
        for (int i = 0; i < 120; ++i)
            table += "s" + std::to_string(s) + "," + std::to_string(2000 + i / 12) + "-" +
                     (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "," +
                     std::to_string(100 + 10 * std::sin(i * 0.5236 + s) + 0.3 * i + (i * 7919 + s * 104729) % 13) + "\n";
    writeFile("months.csv", table);
    chooseTable("months.csv");
    pickMethod(1);
    click(window->seasonCheck);
    ASSERT_TRUE(window->seasonCheck->isChecked());

    const struct {
        const char* input;
        std::function<void(forms::ProgressDialog&)> send;
    } cases[] = {
        {"click", [](forms::ProgressDialog& d) {
             QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {},
                               d.cancelButton()->mapTo(&d, d.cancelButton()->rect().center()));
         }},
        {"Escape", [](forms::ProgressDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); }},
        {"Space", [](forms::ProgressDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Space); }},
    };
    for (const auto& c : cases) {
        QString label;
        forms::setProgressDialogHook([&](forms::ProgressDialog& d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            label = d.label();
            c.send(d);
        });
        click(window->runButton);
        EXPECT_TRUE(label.contains(" of 400 series")) << c.input << label.toStdString();
        const std::size_t done = window->outcomes().size();
        EXPECT_LT(done, 400u) << c.input;
        EXPECT_EQ(window->summaryTable->rowCount(), static_cast<int>(done)) << c.input;
        EXPECT_TRUE(window->statusPanel->caption().startsWith("Cancelled: ")) << c.input;
        for (const auto& o : window->outcomes())
            EXPECT_EQ(o.status, batch::SeriesStatus::Ok) << c.input << o.id; // every row shown is a whole fit
    }
}

} // namespace
} // namespace veltrana

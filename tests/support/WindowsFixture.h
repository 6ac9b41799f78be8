#pragma once
// Window tests: a fresh temporary directory, every window of the program created as at
// start-up, the main window shown, and the dialogs answered by a fake. The helpers are
// named after what the user does, so a test reads as the user's story.
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "support/FakeDialogs.h"
#include "support/TempDir.h"

#include <QString>
#include <memory>
#include <optional>

namespace veltrana::test {

class WindowsTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_windows = std::make_unique<ProgramWindows>();
        mainWindow = m_windows->mainWindow;
        helpWindow = m_windows->helpWindow;
        trendWindow = m_windows->trendWindow;
        arimaWindow = m_windows->arimaWindow;
        saveAnalysisDialog = m_windows->saveAnalysisDialog;
        browserWindow = m_windows->browserWindow;
        smoothingWindow = m_windows->smoothingWindow;
        chartWindow = m_windows->chartWindow;
        fitReportWindow = m_windows->fitReportWindow;
        etsWindow = m_windows->etsWindow;
        thetaWindow = m_windows->thetaWindow;
        mainWindow->Show();
    }
    void TearDown() override {
        m_windows.reset();
        TempDirTest::TearDown();
    }
    // A list item "label: value": the label (a date or a position) and the value after it.
    static QString itemLabel(const QString& item) { return item.section(QStringLiteral(": "), 0, 0); }
    static double itemValue(const QString& item) { return item.section(QStringLiteral(": "), 1).toDouble(); }
    QString forecastValueText(int i) const { return mainWindow->forecastList->itemText(i).section(QStringLiteral(": "), 1); }
    // Imports a series file written into the test directory ("Open  Data  File").
    void importSeries(const std::string& name, const std::string& content) {
        writeFile(name, content);
        dialogs.answerFile(QString::fromStdString(name));
        mainWindow->openDataFile();
    }
    // "Apply a method" > "Trend" / "ARIMA": the step's window opens.
    void addTrendStep() { mainWindow->addTrendStep(); }
    void addArimaStep() { mainWindow->addArimaStep(); }
    // "Analyse !".
    void analyse() { mainWindow->analyse(); }
    // Clicks the series list row `row` (0-based; -1: no row, the selection dropped), sets
    // "Quantity:" when given, and presses "Forecast !".
    void forecastFrom(int row, std::optional<int> quantity = std::nullopt) {
        if (row >= 0)
            clickRow(mainWindow->seriesList, row);
        else
            mainWindow->seriesList->setItemIndex(-1);
        if (quantity) mainWindow->quantitySpin->setValue(*quantity);
        mainWindow->forecast();
    }
    // A left click on row `row` of a list, scrolled into view first, as the user clicks
    // (with Ctrl a click on the selected row deselects it).
    static void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A right click on `target` at `at`: its context menu opens; then a click on `item`
    // in it. Returns false when no menu opened.
    static bool popupClick(QWidget* target, forms::MenuItem* item, QPoint at = QPoint(5, 5));
    // A right click on `target` opens its context menu, and Escape closes it.
    static bool popupDismiss(QWidget* target, QPoint at = QPoint(5, 5));
    // What the main window's status panel says.
    QString statusText() const { return mainWindow->statusPanel->caption(); }

    // Grabs a window to build/screenshots/<name>.png for looking at.
    static void screenshot(QWidget* w, const QString& name);

    FakeDialogs dialogs;
    MainWindow* mainWindow = nullptr;
    HelpWindow* helpWindow = nullptr;
    TrendWindow* trendWindow = nullptr;
    ArimaWindow* arimaWindow = nullptr;
    SaveAnalysisDialog* saveAnalysisDialog = nullptr;
    BrowserWindow* browserWindow = nullptr;
    SmoothingWindow* smoothingWindow = nullptr;
    ChartWindow* chartWindow = nullptr;
    FitReportWindow* fitReportWindow = nullptr;
    EtsWindow* etsWindow = nullptr;
    ThetaWindow* thetaWindow = nullptr;

  private:
    std::unique_ptr<ProgramWindows> m_windows;
};

} // namespace veltrana::test

#pragma once
// The main window: saved analyses, the plan, the series with its exclusion ticks, the
// status panel, the forecast controls and the chart. Its handlers gather what the user
// set, call the core and show the outcome; the rules live in the core.
#include "session/ForecastExport.h"
#include "ui/forms/Controls.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "numerics/MethodChoice.h"
#include "numerics/ModelHealth.h"
#include "workfiles/AnalysisState.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class TrendWindow;
class ArimaWindow;
class EtsWindow;
class ThetaWindow;
class SaveAnalysisDialog;
class SmoothingWindow;
class BatchWindow;
class HelpWindow;
class BrowserWindow;
namespace veltrana {
class ChartWindow;
class FitReportWindow;
struct LoadedAnalysis;
struct MethodRun;
struct ForecastOutcome;
} // namespace veltrana

class MainWindow : public forms::Form {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    veltrana::AnalysisState state;

    forms::Panel* statusPanel;
    forms::Panel* fileNamePanel;
    forms::Panel* analysisNamePanel;
    forms::Panel* languageSwitch;
    forms::Label* fileLabel;
    forms::Label* currentAnalysisLabel;
    forms::Label* allAnalysesLabel;
    forms::Label* quantityLabel;
    forms::Label* useLastLabel;
    forms::ListBox* planList;
    QLabel* modelLabel; // under the plan list: the model the plan will run
    forms::ListBox* analysesList; // saved analyses
    forms::CheckListBox* seriesList;
    forms::ListBox* forecastList;
    forms::Button* openDataFileButton;
    forms::Button* forecastButton;
    forms::Button* saveAnalysisButton;
    forms::Button* analyseButton;
    forms::Button* openAnalysisButton;
    forms::Button* clearPlanButton;
    forms::Button* smoothingButton;
    forms::CheckBox* excludeZeroCheck;
    forms::CheckBox* afterLastCheck; // forecast from the position after the last value
    forms::Label* levelsLabel;       // "Levels, %:"
    forms::Edit* levelsEdit;         // the bounds' levels, "80, 95"
    forms::CSpinEdit* quantitySpin;
    forms::CSpinEdit* useLastSpin;
    forms::Image* chartImage;
    forms::OpenDialog openDataDialog;

    // Main menu: "Service" > "Help", "Rambler"; "Apply a method" > "Trend", "ARIMA".
    std::unique_ptr<forms::MainMenu> mainMenu;
    QMenu* serviceMenu;
    QMenu* methodsMenu;
    forms::MenuItem* trendMenuItem;
    forms::MenuItem* arimaMenuItem;
    forms::MenuItem* helpMenuItem;
    forms::MenuItem* browserMenuItem;
    forms::MenuItem* chartMenuItem;     // "Service" > "Chart", beside the fixed items
    forms::MenuItem* exportMenuItem;    // "Service" > "Export forecast..."
    forms::MenuItem* fitReportMenuItem; // "Service" > "Fit report"
    forms::MenuItem* batchMenuItem;     // "Service" > "Forecast a table of series..."
    // The window's context menu.
    std::unique_ptr<forms::PopupMenu> windowPopup;
    forms::MenuItem* openDataFilePopupItem;
    forms::MenuItem* trendPopupItem;
    forms::MenuItem* arimaPopupItem;
    forms::MenuItem* analysePopupItem;
    forms::MenuItem* saveAnalysisPopupItem;
    forms::MenuItem* forecastPopupItem;
    // The context menu of the analysis list.
    std::unique_ptr<forms::PopupMenu> analysesPopup;
    forms::MenuItem* openAnalysisItem;
    forms::MenuItem* saveAnalysisItem;
    forms::MenuItem* deleteAnalysisItem;
    // The context menu of the forecast list.
    std::unique_ptr<forms::PopupMenu> forecastPopup;
    forms::MenuItem* exportPopupItem;
    forms::SaveDialog exportDialog;
    // What the forecast list shows, for the export and the clipboard.
    veltrana::ForecastTable shownForecast;

    // The windows this one opens, handed in at start-up.
    TrendWindow* trendWindow = nullptr;
    ArimaWindow* arimaWindow = nullptr;
    EtsWindow* etsWindow = nullptr;     // the smoothing step
    ThetaWindow* thetaWindow = nullptr; // the Theta, choice or combination step
    SaveAnalysisDialog* saveAnalysisDialog = nullptr;
    SmoothingWindow* smoothingWindow = nullptr;
    HelpWindow* helpWindow = nullptr;
    BrowserWindow* browserWindow = nullptr;
    BatchWindow* batchWindow = nullptr;

    // Create-or-activate: reload "ans", write "enru".
    void onActivated() override;
    void onClosed() override;
    // The lists grow with the window; the controls right of and below them move with it.
    void onClientResized(const QSize& size) override;
    // The window's size, position and maximised state are read from `file` now and
    // written there when the window closes.
    void rememberGeometry(const QString& file);

    // Spine commands.
    void openDataFile();
    // The import of the file at `path`, as after its choice in the open dialog.
    void importDataPath(const QString& path);
    void showBatch();
    // The import's column choice over the file's first rows; false when cancelled.
    bool chooseImportColumn(const std::string& path, veltrana::TableOptions& options);
    void clearPlan();
    void switchLanguage();

    // Method commands (MainWindowTrend.cpp, MainWindowArima.cpp).
    void addTrendStep();
    void addArimaStep();
    // "Apply a method" > "Exponential smoothing" / "Theta": the closing step's window opens.
    void addEtsStep();
    void addThetaStep();
    // The model under the plan list, from the plan's steps and the ARIMA settings as they
    // stand (the ARIMA window's fields while it is open).
    void updatePlannedModel();
    // The Theta window closed with `method`: the plan list names it.
    void closingMethodChosen(veltrana::ClosingMethod method);
    forms::MenuItem* etsMenuItem = nullptr;
    forms::MenuItem* thetaMenuItem = nullptr;
    // Run and forecast (MainWindowRun.cpp).
    void analyse();
    void forecast();
    // The forecast list's export, clipboard and captions (MainWindowForecast.cpp).
    void exportForecast();
    void copyForecast();
    // Library (MainWindowLibrary.cpp).
    void saveAnalysis();
    // Also a double click or any character key in the analysis list.
    void openAnalysis();
    void deleteAnalysis();
    // Loads the saved analyses' names from "ans"; one that cannot be read is said so.
    void reloadAnalysesList();
    // Secondary windows (MainWindowWindows.cpp).
    void showSmoothing();
    void showHelp();
    void showBrowser();
    // The chart window (MainWindowChart.cpp): shown by "Chart" and a double click on the
    // small chart; given the analysis after every import, open, run and forecast.
    void showChart();
    // "Service" > "Fit report": the fitted model of the working files.
    void showFitReport();
    void updateChart(const veltrana::ForecastOutcome* forecast = nullptr,
                     const veltrana::ForecastIntervals* intervals = nullptr,
                     const veltrana::LoadedAnalysis* analysis = nullptr,
                     const veltrana::MethodRun* closing = nullptr);
    // A new series (import, open): no exclusion marks until a run.
    void restartChart();
    veltrana::ChartWindow* chartWindow = nullptr;
    veltrana::FitReportWindow* fitReportWindow = nullptr;
    // The exclusions of the last run, which its rebuilt series list no longer shows.
    std::vector<bool> chartTicks;
    bool chartExcludeZeros = false;

    // Status panel: empty and aqua; a message in aqua; a refusal in red.
    void clearStatus();
    void showStatus(const QString& text);
    void showStatus(const veltrana::Text& text) { showStatus(tr(text)); }
    void showError(const QString& text);
    void showWarning(const QString& text);
    // A command that succeeded says what it did, in green.
    void showSuccess(const QString& text);
    // The save dialog saved the analysis as `name`: it is the current analysis now.
    void analysisSaved(const QString& name);
    void showError(const veltrana::Text& text) { showError(tr(text)); }
    // The text of a pair in the current language.
    QString tr(const veltrana::Text& text) const;

  private:
    // What a run that succeeded did: its steps (ARIMA with its orders) and its time.
    QString runDoneText(qint64 milliseconds) const;
    // The fitted model's health warning after `before` (yellow), when the model in the
    // working files is not stationary or not invertible.
    void showHealthWarning(QStringList before);
    void showHealthWarning(QStringList before, const std::optional<veltrana::ModelHealth>& health);
    // The series list back to its full width, the forecast list hidden.
    void restoreSeriesList();
    // The series changed or was fitted anew: the forecast list and the small chart are
    // emptied.
    void forgetForecast();
    // The series and forecast lists placed for the client size and whether the forecast
    // is shown.
    void layOutLists();
    // Fills the series list with values in the list number format.
    void showSeries(const std::vector<float>& values);
    // The series list's items: each text after its date when the data file has dates.
    void showSeriesItems(const std::vector<std::string>& texts);
    // Applies the caption table of a language (0 English, 1 Russian).
    void applyCaptions(veltrana::Language language);
    // The forecast's own controls: the check box, the export items, the list's copy key.
    void createForecastControls(QMenu* service);
    void applyForecastCaptions(veltrana::Language language);
    void createClosingControls(QMenu* methods);
    void applyClosingCaptions(veltrana::Language language);
    // Fills the forecast list, each item with its bounds (or why there are none) as tooltip.
    void showForecastList(const std::vector<std::string>& items, const veltrana::ForecastTable& table,
                          const std::string& noBounds);
    // Appends a plan step's two items to the plan list.
    void addPlanListItems(int step, const veltrana::Text& methodName);
    // A method's name in the plan list: cut with "…" to the list's width, the whole name
    // then in the item's tooltip.
    void setPlanItemText(int row, const QString& name);
    // The whole name of the plan list's row.
    QString planItemName(int row) const;
    // The plan list emptied and the current analysis shown as a new one.
    void showNewPlan();
    // The shared body of "Trend" and "ARIMA": guards, a fresh plan when one is pending,
    // the method's dialog shown, the step recorded and listed.
    void addMethodStep(forms::Form* dialog, int methodCode, const veltrana::Text& closeDialogFirst,
                       const veltrana::Text& methodName);

    // How a control follows the window's growth beyond the default client size.
    struct Anchor {
        QWidget* control;
        QRect base;
        bool right, down, wider, taller;
    };
    std::vector<Anchor> anchors;
    QSize growth; // the client size beyond the default one
    int forecastItemsWidth = 0; // the widest forecast item with the list's frame and scroll bar
    int seriesDatesWidth = 0;   // the widest "date:" of a dated series' items; 0: no dates
    QString geometryFile;
    bool analysisIsNew = true; // "Current Analysis" shows the new-analysis caption
    std::optional<QPoint> placeFrameAt; // where the frame goes once the window is first shown

  protected:
    void showEvent(QShowEvent* e) override;
};

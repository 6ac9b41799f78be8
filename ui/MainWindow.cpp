#include "ui/MainWindow.h"

#include "workfiles/DataImport.h"
#include "session/MainWindowTexts.h"
#include "common/NumberFormat.h"
#include "session/ChartTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Dispatch.h"
#include "ui/forms/UiText.h"
#include "session/FitReportTexts.h"
#include "workfiles/LanguageFile.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>

using namespace forms;
using namespace veltrana;

namespace {
// The designed window is 812 x 612 with its frame, caption and main menu.
constexpr int kClientWidth = 804;
constexpr int kClientHeight = 560;
constexpr int kSeriesListWidth = 257;

ListBox* greenList(ListBox* list, int itemHeight) {
    setBackground(list, clGreen);
    list->setItemHeight(itemHeight);
    return list;
}

Panel* aquaPanel(QWidget* parent, int x, int y, int w, int h, const char* caption) {
    auto* p = new Panel(parent, x, y, w, h, QString::fromUtf8(caption));
    p->setColor(clAqua);
    p->setLowered(true);
    return p;
}
} // namespace

MainWindow::MainWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCaption(QStringLiteral("Veltrana - ANALYSIS"));

    languageSwitch = new Panel(c, 616, 0, 161, 17, QStringLiteral("Switch to Russian version"));
    languageSwitch->setColor(clOlive);
    setFontLook(languageSwitch, clNavy, true, false, true);
    languageSwitch->setCursor(Qt::PointingHandCursor);
    languageSwitch->onClick = [this] { switchLanguage(); };

    allAnalysesLabel = navyLabel(c, 8, 32, 77, 13, QStringLiteral("All  Analyses:"));
    currentAnalysisLabel = navyLabel(c, 184, 32, 100, 13, QStringLiteral("Current  Analysis:"));
    fileLabel = navyLabel(c, 424, 32, 25, 13, QStringLiteral("File:"));

    analysesList = greenList(new ListBox(c, 8, 56, 105, 297), 16);
    setFontLook(analysesList, clWhite, true, true, false, 13);
    analysisNamePanel = aquaPanel(c, 184, 56, 169, 25, "New Analysis");
    fileNamePanel = aquaPanel(c, 424, 56, 353, 25, "");
    saveAnalysisButton = new Button(c, 192, 88, 153, 17, QStringLiteral("Save  New  Analysis"));
    openDataFileButton = new Button(c, 432, 88, 241, 17, QStringLiteral("Open  Data  File"));
    clearPlanButton = new Button(c, 120, 120, 57, 25, QStringLiteral("Clear  ->"));
    openAnalysisButton = new Button(c, 120, 168, 59, 65, QStringLiteral("=Open=>"));
    openAnalysisButton->setVisible(false);
    planList = greenList(new ListBox(c, 184, 112, 169, 209), 13);
    seriesList = static_cast<CheckListBox*>(greenList(new CheckListBox(c, 424, 112, 257, 417), 13));
    forecastList = static_cast<CheckListBox*>(greenList(new CheckListBox(c, 584, 112, 100, 417), 13));
    forecastList->setVisible(false);
    forecastButton = new Button(c, 704, 208, 75, 25, QStringLiteral("Forecast !"));
    quantityLabel = navyLabel(c, 688, 264, 52, 13, QStringLiteral("Quantity:"));
    quantitySpin = new CSpinEdit(c, 720, 296, 49, 22, 1, 1000, 31);
    analyseButton = new Button(c, 192, 328, 153, 25, QStringLiteral("Analyse !"));
    useLastLabel = navyLabel(c, 688, 352, 108, 13, QStringLiteral("Use Last Numbers:"));
    excludeZeroCheck = new CheckBox(c, 184, 360, 169, 25, QStringLiteral("    Exclude Zero Data"));
    setFontLook(excludeZeroCheck, clWhite, true);
    useLastSpin = new CSpinEdit(c, 720, 384, 49, 22, 1, 1000, 1);
    // The forecast takes both within their limits; leaving the field shows what it takes.
    for (CSpinEdit* spin : {quantitySpin, useLastSpin})
        spin->onExit = [spin] { spin->setValue(spin->Value()); };
    statusPanel = aquaPanel(c, 8, 392, 345, 25, "");
    statusPanel->setMessagePanel(true);
    chartImage = new Image(c, 8, 432, 353, 121);
    smoothingButton = new Button(c, 432, 536, 241, 17, QStringLiteral("Generate  Smoothing  Data"));

    openDataDialog.setTitle(QStringLiteral("ИМПОРТ РЯДА"));
    openDataDialog.setFilter(QStringLiteral("Текстовые файлы, *.txt|*.txt|Все файлы|*.*"));
    openDataDialog.setDefaultExt(QStringLiteral("*.txt"));

    openDataFileButton->onClick = [this] { openDataFile(); };
    forecastButton->onClick = [this] { forecast(); };
    saveAnalysisButton->onClick = [this] { saveAnalysis(); };
    analyseButton->onClick = [this] { analyse(); };
    openAnalysisButton->onClick = [this] { openAnalysis(); };
    clearPlanButton->onClick = [this] { clearPlan(); };
    smoothingButton->onClick = [this] { showSmoothing(); };
    analysesList->onDblClick = [this] { openAnalysis(); };
    // Any character key opens; which key it was does not matter.
    analysesList->onKeyPress = [this](QChar) { openAnalysis(); };

    mainMenu = std::make_unique<MainMenu>(this);
    QMenu* service = mainMenu->addMenu(QStringLiteral("Service"));
    helpMenuItem = mainMenu->addItem(service, QStringLiteral("Help"));
    browserMenuItem = mainMenu->addItem(service, QStringLiteral("Rambler"));
    createForecastControls(service);
    QMenu* methods = mainMenu->addMenu(QStringLiteral("Apply a method"));
    trendMenuItem = mainMenu->addItem(methods, QStringLiteral("Trend"));
    arimaMenuItem = mainMenu->addItem(methods, QStringLiteral("ARIMA"));
    trendMenuItem->onClick = [this] { addTrendStep(); };
    arimaMenuItem->onClick = [this] { addArimaStep(); };
    helpMenuItem->onClick = [this] { showHelp(); };
    browserMenuItem->onClick = [this] { showBrowser(); };
    chartMenuItem = mainMenu->addItem(service, tr(kChartMenuItem));
    chartMenuItem->onClick = [this] { showChart(); };
    fitReportMenuItem =
        mainMenu->addItem(service, QString::fromStdString(fitReportTexts::title(state.UiLanguage)));
    fitReportMenuItem->onClick = [this] { showFitReport(); };
    chartImage->onDblClick = [this] { showChart(); };

    windowPopup = std::make_unique<PopupMenu>(this);
    openDataFilePopupItem = windowPopup->addItem(QStringLiteral("Open Data File"));
    trendPopupItem = windowPopup->addItem(QStringLiteral("Trend"));
    arimaPopupItem = windowPopup->addItem(QStringLiteral("ARIMA"));
    analysePopupItem = windowPopup->addItem(QStringLiteral("Analyse"));
    saveAnalysisPopupItem = windowPopup->addItem(QStringLiteral("Save New Analysis"));
    forecastPopupItem = windowPopup->addItem(QStringLiteral("Forecast"));
    openDataFilePopupItem->onClick = [this] { openDataFile(); };
    trendPopupItem->onClick = [this] { addTrendStep(); };
    arimaPopupItem->onClick = [this] { addArimaStep(); };
    analysePopupItem->onClick = [this] { analyse(); };
    saveAnalysisPopupItem->onClick = [this] { saveAnalysis(); };
    forecastPopupItem->onClick = [this] { forecast(); };
    windowPopup->attachTo(c);

    analysesPopup = std::make_unique<PopupMenu>(this);
    openAnalysisItem = analysesPopup->addItem(QStringLiteral("Open  Analysis"));
    saveAnalysisItem = analysesPopup->addItem(QStringLiteral("Save  New  Analysis"));
    deleteAnalysisItem = analysesPopup->addItem(QStringLiteral("Delete  Analysis"));
    openAnalysisItem->onClick = [this] { openAnalysis(); };
    saveAnalysisItem->onClick = [this] { saveAnalysis(); };
    deleteAnalysisItem->onClick = [this] { deleteAnalysis(); };
    analysesPopup->attachTo(analysesList);

    // Creation: the state's defaults, English, the saved analyses, then create-or-activate.
    state.setCreationDefaults();
    state.UiLanguage = Language::English;
    languageSwitch->setCaption(QStringLiteral("Switch to Russian version"));
    reloadAnalysesList();
}

MainWindow::~MainWindow() = default;

void MainWindow::onActivated() {
    reloadAnalysesList();
    if (!writeLanguageFile(state.UiLanguage)) showError(msg::kLanguageFileNotWritten);
}

void MainWindow::onClosed() {
    QApplication::quit();
}

QString MainWindow::tr(const Text& text) const {
    return QString::fromUtf8(text.pick(state.UiLanguage));
}

void MainWindow::clearStatus() {
    statusPanel->setCaption(QString());
    statusPanel->setColor(clAqua);
}

void MainWindow::showStatus(const QString& text) {
    statusPanel->setCaption(text);
    statusPanel->setColor(clAqua);
}

void MainWindow::showWarning(const QString& text) {
    statusPanel->setCaption(text);
    statusPanel->setColor(clYellow);
}

void MainWindow::showError(const QString& text) {
    statusPanel->setCaption(text);
    statusPanel->setColor(clRed);
}

void MainWindow::restoreSeriesList() {
    seriesList->setWidth(kSeriesListWidth);
    forecastList->setVisible(false);
}

void MainWindow::showSeries(const std::vector<float>& values) {
    const char sep = systemDecimalSeparator();
    QStringList items;
    for (float v : values)
        items << QString::fromStdString(formatListNumber(static_cast<double>(v), sep));
    seriesList->replaceItems(items);
}

void MainWindow::addPlanListItems(int step, const Text& methodName) {
    planList->addItem(QString::number(step));
    planList->addItem(tr(methodName));
}

void MainWindow::showNewPlan() {
    planList->clear();
    analysisNamePanel->setCaption(QString::fromUtf8(msg::kNewAnalysis.en));
}

void MainWindow::addMethodStep(Form* dialog, int methodCode, const Text& closeDialogFirst,
                               const Text& methodName) {
    clearStatus();
    // A second step while the dialog is open would get no record of its own.
    const AddStepRefusal refusal = checkAddStep(state, dialog && dialog->Visible());
    if (refusal != AddStepRefusal::None) {
        showError(addStepRefusalText(refusal, closeDialogFirst));
        // The message names the open window: bring it where the user sees it.
        if (refusal == AddStepRefusal::DialogOpen) dialog->bringToFront();
        return;
    }
    restoreSeriesList();
    if (startFreshPlanIfPending(state)) showNewPlan();
    if (dialog) dialog->Show(); // its activation initialises it before the step is counted
    addPlanListItems(addPlanStep(state, methodCode), methodName);
}

void MainWindow::applyCaptions(Language language) {
    forms::useQtRussianTexts(language == Language::Russian);
    const MainWindowCaptions& t = kMainWindowCaptions;
    const auto in = [language](const Text& text) { return uiText(text, language); };
    openDataFileButton->setCaption(in(t.openDataFileButton));
    forecastButton->setCaption(in(t.forecastButton));
    saveAnalysisButton->setCaption(in(t.saveAnalysisButton));
    analyseButton->setCaption(in(t.analyseButton));
    openAnalysisButton->setCaption(in(t.openAnalysisButton));
    clearPlanButton->setCaption(in(t.clearPlanButton));
    smoothingButton->setCaption(in(t.smoothingButton));
    fileLabel->setCaption(in(t.fileLabel));
    currentAnalysisLabel->setCaption(in(t.currentAnalysisLabel));
    allAnalysesLabel->setCaption(in(t.allAnalysesLabel));
    quantityLabel->setCaption(in(t.quantityLabel));
    useLastLabel->setCaption(in(t.useLastLabel));
    openDataFilePopupItem->setCaption(in(t.openDataFilePopupItem));
    trendPopupItem->setCaption(in(t.trendPopupItem));
    arimaPopupItem->setCaption(in(t.arimaPopupItem));
    analysePopupItem->setCaption(in(t.analysePopupItem));
    saveAnalysisPopupItem->setCaption(in(t.saveAnalysisPopupItem));
    forecastPopupItem->setCaption(in(t.forecastPopupItem));
    excludeZeroCheck->setCaption(in(t.excludeZeroCheck));
    setCaption(in(t.window));
    languageSwitch->setCaption(in(t.languageSwitch));
    // The new items of "Service" follow the language; the designed ones stay as they are.
    chartMenuItem->setCaption(in(kChartMenuItem));
    fitReportMenuItem->setCaption(QString::fromStdString(fitReportTexts::title(language)));
    applyForecastCaptions(language);
}

void MainWindow::openDataFile() {
    clearStatus();
    restoreSeriesList();
    openDataDialog.setFileName(QString());
    const QString chosen = openDataDialog.Execute() ? openDataDialog.fileName() : QString();
    ImportResult r = importDataFile(state, chosen.toStdString());
    if (r.status == ImportStatus::NoFile) {
        showError(msg::kChooseFile);
        return;
    }
    if (r.status != ImportStatus::Imported) {
        showError(QString::fromStdString(importStatusText(r, state.UiLanguage).text));
        return;
    }
    showNewPlan();
    fileNamePanel->setCaption(chosen);
    showSeries(r.series.values);
    restartChart();
    StatusText note = importStatusText(r, state.UiLanguage);
    if (!note.text.empty()) showStatus(QString::fromStdString(note.text));
}

void MainWindow::clearPlan() {
    clearStatus();
    if (!veltrana::clearPlan(state)) return;
    showNewPlan();
}

void MainWindow::switchLanguage() {
    const Language next = state.UiLanguage == Language::English ? Language::Russian : Language::English;
    applyCaptions(next);
    state.UiLanguage = next;
    if (!writeLanguageFile(state.UiLanguage)) showError(msg::kLanguageFileNotWritten);
}

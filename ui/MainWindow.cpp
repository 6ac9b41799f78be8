/*
 * Builds the main analysis window and keeps its controls in step with the session state. Importing
 * a data file drops the shown forecast, empties the plan list and fills the series list; method
 * steps are then added to the plan as pairs of rows, and the planned model label is recomputed
 * from those rows. User actions report to one status panel, whose colour tells the kind of
 * message. Resizing works from control rectangles recorded at the end of construction, not from
 * the current ones.
 */
#include "ui/MainWindow.h"
#include "workfiles/TransformFile.h"
#include "session/PlannedModel.h"
#include "ui/ArimaWindow.h"

#include "session/BatchTexts.h"
#include "workfiles/DataImport.h"
#include "session/MainWindowTexts.h"
#include "session/LibraryTexts.h"
#include "session/TableTexts.h"
#include "common/NumberFormat.h"
#include "session/ChartTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Dispatch.h"
#include "ui/forms/UiText.h"
#include "session/FitReportTexts.h"
#include "workfiles/LanguageFile.h"
#include "numerics/ForecastLimits.h"

#include <QApplication>
#include <QLocale>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>

using namespace forms;
using namespace veltrana;

namespace {
// The window is 812 x 612 with its frame, caption and main menu.
constexpr int kClientWidth = 804;
constexpr int kClientHeight = 560;
// The series column is 257 pixels wide at the default size. While a forecast shares it, the series
// list gets up to 100 of them, and no fewer than 48 however wide the forecast items are; dates can
// raise its share.
constexpr int kSeriesListWidth = 257;
constexpr int kForecastSeriesListWidth = 100;
constexpr int kNarrowestSeriesList = 48;
// onClosed writes these three keys and rememberGeometry reads them, so a renamed key makes the
// window forget what was saved under the old one.
const QString kPositionKey = QStringLiteral("main/position");
const QString kSizeKey = QStringLiteral("main/size");
const QString kMaximisedKey = QStringLiteral("main/maximised");

// Returns the list it was given, so a creation can be wrapped in the call.
ListBox* greenList(ListBox* list, int itemHeight) {
    setBackground(list, clGreen);
    list->setItemHeight(itemHeight);
    return list;
}

// A menu item's text with its first letter marked for Alt.
QString withMnemonic(const QString& text) {
    return QLatin1Char('&') + text;
}

Panel* aquaPanel(QWidget* parent, int x, int y, int w, int h, const char* caption) {
    auto* p = new Panel(parent, x, y, w, h, QString::fromUtf8(caption));
    p->setColor(clAqua);
    p->setLowered(true);
    return p;
}
} // namespace

// Controls are created first, at fixed coordinates for the default size, then the handlers, menus
// and anchors that refer to them. A control used by a later block must exist before that block
// runs.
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
    planList = greenList(new ListBox(c, 184, 112, 169, 181), 13);
    modelLabel = new QLabel(c);
    place(modelLabel, 184, 294, 169, 30);
    modelLabel->setWordWrap(true);
    modelLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFontLook(modelLabel, clNavy, true);
    // greenList returns the very pointer it was given, typed as ListBox, so casting back to
    // CheckListBox is valid.
    seriesList = static_cast<CheckListBox*>(greenList(new CheckListBox(c, 424, 112, 257, 417), 13));
    // At x = 584 this list lies over the right part of the series column, which runs from 424 to
    // 681. It stays hidden until there is a forecast to show, and layOutLists then divides the
    // column between the two.
    forecastList = greenList(new ListBox(c, 584, 112, 100, 417), 13);
    forecastList->setVisible(false);
    forecastButton = new Button(c, 704, 208, 75, 25, QStringLiteral("Forecast !"));
    quantityLabel = navyLabel(c, 688, 264, 52, 13, QStringLiteral("Quantity:"));
    quantitySpin = new CSpinEdit(c, 720, 296, 49, 22, 1, kMaxForecastSteps, 31);
    analyseButton = new Button(c, 192, 328, 153, 25, QStringLiteral("Analyse !"));
    useLastLabel = navyLabel(c, 688, 352, 108, 13, QStringLiteral("Use Last Numbers:"));
    excludeZeroCheck = new CheckBox(c, 184, 360, 169, 25, QStringLiteral("    Exclude Zero Data"));
    setFontLook(excludeZeroCheck, clWhite, true);
    useLastSpin = new CSpinEdit(c, 720, 384, 49, 22, 1, kMaxLastNumbers, 1);
    // The forecast takes both within their limits; leaving the field shows what it takes.
    for (CSpinEdit* spin : {quantitySpin, useLastSpin}) {
        spin->onExit = [spin] { spin->setValue(spin->Value()); };
        // Enter goes through the button's click instead of calling forecast(), so the field and
        // the button share one route.
        spin->onEnter = [this] { forecastButton->click(); };
    }
    statusPanel = aquaPanel(c, 8, 392, 345, 25, "");
    statusPanel->setMessagePanel(true);
    chartImage = new Image(c, 8, 432, 353, 121);
    smoothingButton = new Button(c, 432, 536, 241, 17, QStringLiteral("Generate  Smoothing  Data"));

    openDataDialog.setTitle(uiText(kMainWindowCaptions.openDataTitle, Language::English));
    openDataDialog.setFilter(uiText(kMainWindowCaptions.openDataFilter, Language::English));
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
    const MainWindowCaptions& t = kMainWindowCaptions;
    QMenu* service = serviceMenu = mainMenu->addMenu(tr(t.serviceMenu));
    helpMenuItem = mainMenu->addItem(service, tr(t.helpMenuItem));
    browserMenuItem = mainMenu->addItem(service, tr(t.browserMenuItem));
    // Menu items appear in the order they are added, so the place of this call decides where
    // anything it adds to the menu stands.
    createForecastControls(service);
    QMenu* methods = methodsMenu = mainMenu->addMenu(tr(t.methodsMenu));
    trendMenuItem = mainMenu->addItem(methods, tr(t.trendMenuItem));
    arimaMenuItem = mainMenu->addItem(methods, tr(t.arimaMenuItem));
    trendMenuItem->onClick = [this] { addTrendStep(); };
    arimaMenuItem->onClick = [this] { addArimaStep(); };
    createClosingControls(methods);
    helpMenuItem->onClick = [this] { showHelp(); };
    browserMenuItem->onClick = [this] { showBrowser(); };
    chartMenuItem = mainMenu->addItem(service, withMnemonic(tr(kChartMenuItem)));
    chartMenuItem->onClick = [this] { showChart(); };
    fitReportMenuItem =
        mainMenu->addItem(service, withMnemonic(QString::fromStdString(fitReportTexts::title(state.UiLanguage))));
    // F10 opens the main menu's first menu, as Alt and a marked letter open each one.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(serviceMenu->menuAction()); });
    fitReportMenuItem->onClick = [this] { showFitReport(); };
    batchMenuItem = mainMenu->addItem(service, tr(batchTexts::kMenuItem));
    batchMenuItem->onClick = [this] { showBatch(); };
    chartImage->onDblClick = [this] { showChart(); };

    // The popup items call the same methods as the buttons and the main menu. A new condition
    // therefore belongs in the method, or one of the routes would miss it.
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

    // Beyond the default size the lists grow; what lies right of or below them moves.
    const auto anchor = [this](QWidget* w, bool right, bool down, bool wider, bool taller) {
        // The flags mean, in order: move right, move down, grow wider, grow taller. The geometry
        // is copied now and is the base for each later resize, so a control must already stand in
        // its default place. The series and forecast lists are left out because layOutLists sets
        // them.
        anchors.push_back({w, w->geometry(), right, down, wider, taller});
    };
    for (QWidget* w : std::initializer_list<QWidget*>{languageSwitch, forecastButton, afterLastCheck, quantityLabel,
                                                      quantitySpin, useLastLabel, useLastSpin, levelsLabel, levelsEdit})
        anchor(w, true, false, false, false);
    for (QWidget* w : std::initializer_list<QWidget*>{analyseButton, excludeZeroCheck, statusPanel, chartImage,
                                                      smoothingButton})
        anchor(w, false, true, false, false);
    anchor(modelLabel, false, true, false, false);
    anchor(analysesList, false, false, false, true);
    anchor(planList, false, false, false, true);
    anchor(fileNamePanel, false, false, true, false);
    makeResizable();

    // Creation: the state's defaults, English, the saved analyses, then create-or-activate.
    state.setCreationDefaults();
    // Set after the defaults, so the window starts in English whatever setCreationDefaults chose.
    state.UiLanguage = Language::English;
    interfaceLanguage().reset();
    languageSwitch->setCaption(QStringLiteral("Switch to Russian version"));
    reloadAnalysesList();
}

MainWindow::~MainWindow() = default;

void MainWindow::onActivated() {
    reloadAnalysesList();
    // Other windows, such as the help window, take their language from interfaceLanguage() when
    // activated, so it is brought back in line with the state here. A failed write only reports an
    // error; this window keeps its language.
    if (!interfaceLanguage().set(state.UiLanguage)) showError(msg::kLanguageFileNotWritten);
}

void MainWindow::onClosed() {
    // The file name is empty until rememberGeometry has been called; in that case nothing is
    // stored and closing just quits the application.
    if (!geometryFile.isEmpty()) {
        QSettings saved(geometryFile, QSettings::IniFormat);
        // A maximised window stores its normal geometry, so that leaving the maximised state after
        // a restart gives back the earlier place. Otherwise the frame's corner is stored with the
        // size without the frame, because showEvent places the frame while resize() takes a size
        // without it.
        saved.setValue(kPositionKey, (isMaximized() ? normalGeometry() : frameGeometry()).topLeft());
        saved.setValue(kSizeKey, isMaximized() ? normalGeometry().size() : size());
        saved.setValue(kMaximisedKey, isMaximized());
    }
    QApplication::quit();
}

// Has to run before the first showing: it sets the size at once but only notes the position, which
// showEvent applies. It also names the file that onClosed writes.
void MainWindow::rememberGeometry(const QString& file) {
    geometryFile = file;
    const QSettings saved(file, QSettings::IniFormat);
    const QScreen* s = screen();
    const QRect area = s ? s->availableGeometry() : QRect();
    // The first time at the screen's top left, so the rest of the screen is free for the
    // windows it opens; a saved place only while it is still on the screen.
    QPoint at = area.topLeft();
    // The saved size is cut to the screen first and raised to the minimum hint second, so the hint
    // wins on a very small screen. A saved 1200 x 900 on a free area of 1024 x 728 becomes 1024 x
    // 728, given a smaller hint. With no screen the area is empty and the result is the hint
    // itself.
    if (saved.contains(kSizeKey)) resize(saved.value(kSizeKey).toSize().boundedTo(area.size()).expandedTo(minimumSizeHint()));
    // The test covers only the top left corner. An empty area contains no point, so without a
    // screen a saved position is ignored.
    if (saved.contains(kPositionKey) && area.contains(saved.value(kPositionKey).toPoint()))
        at = saved.value(kPositionKey).toPoint();
    placeFrameAt = at;
    if (saved.value(kMaximisedKey).toBool()) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::showEvent(QShowEvent* e) {
    Form::showEvent(e);
    // Before the first showing the frame is not known and move() would place the client
    // area; once shown, move() places the frame.
    if (!placeFrameAt) return;
    moveFrameOnceKnown(*placeFrameAt);
    // Cleared after one use, so hiding and showing the window later leaves it where the user moved
    // it.
    placeFrameAt.reset();
}

void MainWindow::onClientResized(const QSize& size) {
    // Growth is never negative: below the default size the controls keep their default places. A
    // client area of 904 x 600 gives a growth of 100 x 40, which moves the forecast button from x
    // = 704 to 804, the status panel from y = 392 to 432, and widens the file name panel from 353
    // to 453.
    growth = (size - QSize(kClientWidth, kClientHeight)).expandedTo(QSize(0, 0));
    for (const Anchor& a : anchors)
        a.control->setGeometry(a.base.translated(a.right ? growth.width() : 0, a.down ? growth.height() : 0)
                                   .adjusted(0, 0, a.wider ? growth.width() : 0, a.taller ? growth.height() : 0));
    // Comes after growth is updated, since the column's width and height are computed from it.
    layOutLists();
}

void MainWindow::layOutLists() {
    const int top = 112;
    const int height = 417 + growth.height();
    const int width = kSeriesListWidth + growth.width();
    // isHidden() asks whether the list itself was hidden. isVisible() would also be false while
    // the whole window is not on the screen, and a forecast would then lose its place in the
    // layout.
    if (forecastList->isHidden()) {
        seriesList->setGeometry(424, top, width, height);
        return;
    }
    // The series keeps its default 100 pixels (more as the window grows); the forecast
    // takes the rest of the column, or what its widest item needs, leaving the series
    // its tick boxes and, when it has dates, its dates (at most half the column).
    int narrowest = kNarrowestSeriesList;
    if (seriesDatesWidth > 0) {
        // Where an item's text starts after its tick box, as the style lays it out.
        QStyleOptionViewItem item;
        item.initFrom(seriesList);
        item.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        // The 400 pixel width is only a trial rectangle: just the left edge of the text is read
        // from the result, and that depends on the tick box, not on the width.
        item.rect = QRect(0, 0, 400, seriesList->fontMetrics().height() + 4);
        item.font = seriesList->font();
        const QStyle* style = seriesList->style();
        const int textLeft = style->subElementRect(QStyle::SE_ItemViewItemText, &item, seriesList).left();
        // The width at which no date is cut: the tick box, the widest date, the text margin on
        // both sides, the list's frame on both sides and a vertical scroll bar.
        const int dates = textLeft + seriesDatesWidth + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                          2 * seriesList->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent);
        narrowest = std::max(narrowest, std::min(width / 2, dates));
    }
    // At the default width of 257, forecast items needing 120 pixels leave the series its 100 and
    // the forecast gets 157. Items needing 190 cut the series to 67. If the dates need 120, the
    // series is held at 120 and the forecast gets 137 even when its items are wider.
    const int seriesWidth =
        std::max(narrowest, std::min(kForecastSeriesListWidth + growth.width() / 2, width - forecastItemsWidth));
    seriesList->setGeometry(424, top, seriesWidth, height);
    forecastList->setGeometry(424 + seriesWidth, top, width - seriesWidth, height);
}

// This hides QObject::tr and picks by state.UiLanguage. While switchLanguage is setting captions
// the state still holds the old language, so applyCaptions must use its own parameter instead.
QString MainWindow::tr(const Text& text) const {
    return QString::fromUtf8(text.pick(state.UiLanguage));
}

// The panel's colour carries the kind of message: aqua for neutral or empty, yellow for a warning,
// lime for success and red for an error. Text and colour are set together so no colour outlives
// its message.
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

void MainWindow::showSuccess(const QString& text) {
    statusPanel->setCaption(text);
    statusPanel->setColor(clLime);
}

void MainWindow::analysisSaved(const QString& name) {
    // Without this the next language switch would replace the saved name with the caption for a
    // new analysis.
    analysisIsNew = false;
    analysisNamePanel->setCaption(name);
    showSuccess(QString::fromStdString(fillText(msg::kSavedAs, state.UiLanguage, {name.toStdString()})));
}

void MainWindow::showError(const QString& text) {
    statusPanel->setCaption(text);
    statusPanel->setColor(clRed);
}

// Drops the forecast altogether: its list, its stored result and its picture. restoreSeriesList
// alone only hides the list, which is what adding a method step does.
void MainWindow::forgetForecast() {
    restoreSeriesList();
    shownForecast = {};
    chartImage->clear();
}

void MainWindow::restoreSeriesList() {
    // Hidden first, because layOutLists gives the series the full column only when it finds the
    // forecast list hidden.
    forecastList->setVisible(false);
    layOutLists();
}

// Values are formatted with the system's decimal separator, read once for the whole list.
void MainWindow::showSeries(const std::vector<float>& values) {
    const char sep = systemDecimalSeparator();
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (float v : values) texts.push_back(formatListNumber(static_cast<double>(v), sep));
    showSeriesItems(texts);
}

void MainWindow::showSeriesItems(const std::vector<std::string>& texts) {
    // Without dates the row is the position, as a plain file always showed it.
    const std::optional<DateAxis> dates = dataFileDates(state.currentDataFile);
    QStringList items;
    const QFontMetrics metrics(seriesList->font());
    // Reset so that the dates of the series before do not keep the list wide. Only the date with
    // its colon is measured, so layOutLists reserves room for dates and not for the values after
    // them.
    seriesDatesWidth = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!dates) {
            items << QString::fromStdString(texts[k]);
            continue;
        }
        // k counts from zero, matching the row in the list.
        const QString label = QString::fromStdString(valueLabel(dates, static_cast<long>(k)) + ":");
        seriesDatesWidth = std::max(seriesDatesWidth, metrics.horizontalAdvance(label));
        items << label + QStringLiteral(" ") + QString::fromStdString(texts[k]);
    }
    seriesList->replaceItems(items);
    // Needed after each fill, since seriesDatesWidth may have changed how the column is divided.
    layOutLists();
}

// A step takes two rows, its number and its name: step 1 fills rows 0 and 1, step 2 rows 2 and 3.
// updatePlannedModel relies on names standing in the odd rows. The name row is added empty first,
// so that setPlanItemText counts it when it works out whether the list overflows.
void MainWindow::addPlanListItems(int step, const Text& methodName) {
    planList->addItem(QString::number(step));
    planList->addItem(QString());
    setPlanItemText(planList->count() - 1, tr(methodName));
}

void MainWindow::setPlanItemText(int row, const QString& name) {
    QListWidgetItem* item = planList->item(row);
    if (!item) return;
    // The room an item has: the list's inside less the item's own margins, and less the
    // scroll bar once the items overflow the height (the bar may not show yet).
    const int inside = planList->height() - 2 * planList->frameWidth();
    // The first row's height stands for all of them, so the estimate holds as long as the rows are
    // equally high.
    const bool overflows = planList->count() * planList->sizeHintForRow(0) > inside;
    const int room = planList->width() - 2 * planList->frameWidth() -
                     (overflows ? planList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0) -
                     2 * planList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 2;
    const QFontMetrics metrics(planList->font());
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    item->setText(shown);
    // The tooltip carries the full name only when the text was cut. planItemName depends on this
    // to give back the whole name, so other text must not be put in it.
    item->setToolTip(shown == name ? QString() : name);
    updatePlannedModel();
}

// Rebuilds the model label from the plan rows, the ARIMA orders, the closing step and the
// transform. It must run after each change to one of these, as nothing is cached.
void MainWindow::updatePlannedModel() {
    std::vector<std::string> steps;
    for (int i = 1; i < planList->count(); i += 2)
        steps.push_back(planItemName(i).toStdString());
    std::optional<PlannedArima> arima = plannedArimaOfWorkingFiles();
    // While the ARIMA window is open its fields take precedence over the working files, so the
    // label follows what the user has entered there.
    if (arimaWindow && arimaWindow->Visible()) {
        arima = arimaWindow->plannedArima();
    } else if (arima && arimaWindow) {
        // "Auto" chose the recorded orders when the window still holds what it filled in.
        PlannedArima fields = arimaWindow->plannedArima();
        const bool automatic = fields.automatic;
        // The flag is set aside before comparing, so that a window on automatic still matches
        // recorded orders equal to its fields. If the fields differ from the record, the model is
        // shown as not automatic.
        fields.automatic = false;
        arima->automatic = automatic && fields == *arima;
    }
    const QString text = QString::fromStdString(plannedModelText(steps, arima, readClosingStep(), state.UiLanguage, readTransform()));
    // The label has room for two lines: a longer model is cut with an ellipsis, whole in
    // the tooltip.
    const QFontMetrics metrics(modelLabel->font());
    const QRect room = modelLabel->contentsRect();
    const auto fits = [&](const QString& t) {
        // The height of 100000 leaves the text free to wrap as far as it needs; only the width
        // limits it, and the resulting height is compared with the label's room.
        return metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, t).height() <= room.height();
    };
    QString shown = text;
    if (!fits(text)) {
        // Binary search for the longest beginning that fits with its ellipsis. lo is the best
        // length so far and hi the largest still possible. mid is rounded up so the loop ends:
        // with lo = 4 and hi = 5 it tries 5, whereas rounding down would try 4 and, on a fit,
        // repeat forever. If nothing fits, lo stays 0 and only the ellipsis is shown.
        int lo = 0, hi = static_cast<int>(text.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fits(text.left(mid) + QChar(0x2026)))
                lo = mid;
            else
                hi = mid - 1;
        }
        // Trimming removes a space left at the cut, so the ellipsis follows the last word
        // directly.
        shown = text.left(lo).trimmed() + QChar(0x2026);
    }
    modelLabel->setText(shown);
    modelLabel->setToolTip(text);
}

// Gives the full name even when the row shows a shortened one, and an empty string for a row that
// does not exist.
QString MainWindow::planItemName(int row) const {
    const QListWidgetItem* item = planList->item(row);
    if (!item) return {};
    return item->toolTip().isEmpty() ? item->text() : item->toolTip();
}

// Resets only what is on the screen; the callers have the session state changed first. The label
// is updated explicitly because clearing the list does not pass through setPlanItemText.
void MainWindow::showNewPlan() {
    planList->clear();
    updatePlannedModel();
    analysisIsNew = true;
    analysisNamePanel->setCaption(tr(msg::kNewAnalysis));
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
    // Emptying the list has to come before the new rows are added, or it would remove them too.
    if (startFreshPlanIfPending(state)) showNewPlan();
    if (dialog) dialog->Show(); // its activation initialises it before the step is counted
    // addPlanStep records the step and returns the number shown in its first row. Since the dialog
    // is already open, the label update that follows can take the ARIMA orders from its fields.
    addPlanListItems(addPlanStep(state, methodCode), methodName);
}

// Sets the captions in the language passed in, which may differ from state.UiLanguage during a
// switch. New captions should go through `in` and not through tr().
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
    openAnalysisItem->setCaption(in(t.openAnalysisItem));
    saveAnalysisItem->setCaption(in(t.saveAnalysisItem));
    deleteAnalysisItem->setCaption(in(t.deleteAnalysisItem));
    openDataDialog.setTitle(in(t.openDataTitle));
    openDataDialog.setFilter(in(t.openDataFilter));
    // The name shown for an analysis not saved yet.
    if (analysisIsNew) analysisNamePanel->setCaption(in(msg::kNewAnalysis));
    serviceMenu->setTitle(in(t.serviceMenu));
    methodsMenu->setTitle(in(t.methodsMenu));
    helpMenuItem->setCaption(in(t.helpMenuItem));
    browserMenuItem->setCaption(in(t.browserMenuItem));
    trendMenuItem->setCaption(in(t.trendMenuItem));
    arimaMenuItem->setCaption(in(t.arimaMenuItem));
    chartMenuItem->setCaption(withMnemonic(in(kChartMenuItem)));
    fitReportMenuItem->setCaption(withMnemonic(QString::fromStdString(fitReportTexts::title(language))));
    batchMenuItem->setCaption(in(batchTexts::kMenuItem));
    applyForecastCaptions(language);
    applyClosingCaptions(language);
}

void MainWindow::openDataFile() {
    clearStatus();
    openDataDialog.setFileName(QString());
    // A cancelled dialog hands on an empty path, so that case is answered by the import's status
    // like the others.
    const QString chosen = openDataDialog.Execute() ? openDataDialog.fileName() : QString();
    importDataPath(chosen);
}

void MainWindow::importDataPath(const QString& chosen) {
    TableOptions options;
    ImportResult r = importDataFile(state, chosen.toStdString(), options);
    // A refusal the user can lift is a question; Yes reads the file again so.
    while (r.status == ImportStatus::Refused) {
        // Each round settles one fault, stores the answer in options and reads the file again with
        // all answers so far. A file with several faults therefore leads to several questions in
        // turn. Leaving the loop early keeps the refused status, which is reported below.
        const TableFault fault = r.refusal->fault;
        // Asked only while neither outcome of the column dialog is set, a column number or the
        // decimal comma. If the fault persists after that choice, it goes on to the general
        // question instead of opening the same dialog again.
        if (fault == TableFault::SeveralColumns && !options.column.chosen() &&
            options.decimal != DecimalMark::Comma) {
            if (!chooseImportColumn(chosen.toStdString(), options)) break;
            r = importDataFile(state, chosen.toStdString(), options);
            continue;
        }
        const std::string question = tableQuestionText(*r.refusal, state.UiLanguage);
        // An empty question means that no answer could lift this refusal.
        if (question.empty()) break;
        const bool yes = forms::dialogs().ask(caption(), QString::fromStdString(question), tr(libraryTexts::kYes),
                                              tr(libraryTexts::kNo)) == forms::Answer::Yes;
        // Here both answers continue: for 03/04, Yes reads the third of April and No the fourth of
        // March. For the other faults No ends the import.
        if (fault == TableFault::AmbiguousDates)
            options.dateOrder = yes ? DateOrder::DayFirst : DateOrder::MonthFirst;
        else if (!yes)
            break;
        else if (fault == TableFault::TooManyValues)
            options.lastValues = kMaxSeriesLength;
        else
            options.fill = MissingFill::Linear;
        r = importDataFile(state, chosen.toStdString(), options);
    }
    if (r.status == ImportStatus::NoFile) {
        showError(msg::kChooseFile);
        return;
    }
    if (r.status != ImportStatus::Imported) {
        showError(QString::fromStdString(importStatusText(r, state.UiLanguage).text));
        return;
    }
    // The forecast shown belonged to the series before; a cancelled or refused import
    // keeps it.
    forgetForecast();
    // The plan, file name and series on the screen are replaced only from here on, so a failed
    // import leaves them as they were.
    showNewPlan();
    fileNamePanel->setCaption(chosen);
    showSeries(r.series.values);
    restartChart();
    StatusText note = importStatusText(r, state.UiLanguage);
    if (!note.text.empty()) showStatus(QString::fromStdString(note.text));
}

bool MainWindow::chooseImportColumn(const std::string& path, TableOptions& options) {
    // The first rows as the file has them, then the columns that are no date column.
    const TablePreview preview = previewTable(path, options, 5);
    QString text = QString::fromStdString(tableColumnQuestion(path, state.UiLanguage)) + QStringLiteral("\n");
    QStringList header;
    for (const std::string& c : preview.layout.columns) header << QString::fromStdString(c);
    text += QStringLiteral("\n") + header.join(QStringLiteral(" | "));
    for (const std::vector<std::string>& row : preview.rows) {
        QStringList cells;
        for (const std::string& c : row) cells << QString::fromStdString(c);
        text += QStringLiteral("\n") + cells.join(QStringLiteral(" | "));
    }
    QStringList items;
    // Maps a position in the dialog to a column of the file, because the date column is left out
    // and the two numberings differ. With the date in column 0 and values in 1 and 2, the vector
    // is {1, 2}; picking the second item gives column 2, stored as number 3. The item after the
    // last column stands for a decimal comma.
    std::vector<int> columns;
    for (int j = 0; j < static_cast<int>(preview.layout.columns.size()); ++j) {
        if (j == preview.layout.dateColumn) continue;
        items << QString::fromStdString(preview.layout.columns[static_cast<std::size_t>(j)]);
        columns.push_back(j);
    }
    items << QString::fromStdString(tableDecimalCommaItem(state.UiLanguage));
    // The choice made for this file before is selected at first.
    int current = 0;
    if (const std::optional<int> before = rememberedColumn(path)) {
        // Remembered numbers count from one, with 0 for the decimal comma, hence the subtraction.
        // A column that is no longer offered leaves the first item selected.
        const auto at = std::find(columns.begin(), columns.end(), *before - 1);
        if (*before == 0) current = static_cast<int>(columns.size());
        else if (at != columns.end()) current = static_cast<int>(at - columns.begin());
    }
    const std::optional<int> pick = forms::dialogs().chooseItem(caption(), text, items, current);
    // Cancelling leaves options untouched and makes the import loop stop with the refusal it had.
    if (!pick) return false;
    if (*pick >= static_cast<int>(columns.size()))
        options.decimal = DecimalMark::Comma;
    else
        options.column.number = columns[static_cast<std::size_t>(*pick)] + 1;
    // Not remembered is no fault: the dialog merely opens on its first item next time.
    rememberColumn(path, options.decimal == DecimalMark::Comma ? 0 : options.column.number);
    return true;
}

void MainWindow::clearPlan() {
    clearStatus();
    // The qualification is needed because the member of the same name hides the free function.
    // When that returns false, the plan on the screen is kept.
    if (!veltrana::clearPlan(state)) return;
    showNewPlan();
}

void MainWindow::switchLanguage() {
    const Language next = state.UiLanguage == Language::English ? Language::Russian : Language::English;
    // The captions are set before the state changes, whereas the model label below reads
    // state.UiLanguage and so has to wait until it holds the new language.
    applyCaptions(next);
    state.UiLanguage = next;
    updatePlannedModel();
    // If the write fails the window stays in the new language and only the error is shown.
    if (!interfaceLanguage().set(state.UiLanguage)) showError(msg::kLanguageFileNotWritten);
}

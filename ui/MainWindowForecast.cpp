// The forecast list's own commands: "after the last value", the bounds in each item's
// tooltip, "Export forecast..." and Ctrl+C.
#include "ui/MainWindow.h"
#include "common/NumberFormat.h"
#include "session/ForecastTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "workfiles/DataImport.h"
#include "workfiles/UserOutput.h"

#include <iostream>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QStyle>
#include <QMenu>

using namespace forms;
using namespace veltrana;

// Call this once mainMenu, useLastSpin and forecastList exist, since the tab order, the menu item
// and the popup attach to them here. applyForecastCaptions uses the controls made here without a
// null check, so it has to come later.
void MainWindow::createForecastControls(QMenu* service) {
    QWidget* c = client();
    // Right under "Forecast !", in the column the forecast list leaves free.
    afterLastCheck = new CheckBox(c, 686, 235, 118, 28, tr(forecastTexts::kAfterLastValue));
    setFontLook(afterLastCheck, clWhite);
    // Under "Use Last Numbers": the levels of the bounds the list, the chart and the export give.
    levelsLabel = navyLabel(c, 688, 424, 108, 13, tr(forecastTexts::kLevelsLabel));
    levelsEdit = new Edit(c, 688, 442, 100, 22);
    levelsEdit->setTextValue(QStringLiteral("80, 95"));
    // Enter goes through the button's click, so it starts the same forecast as the mouse does.
    connect(levelsEdit, &QLineEdit::returnPressed, this, [this] { forecastButton->click(); });
    setTabOrder(useLastSpin->editor(), levelsEdit);

    exportDialog.setFilter(QStringLiteral("CSV, *.csv|*.csv|*.*|*.*"));
    exportDialog.setDefaultExt(QStringLiteral("*.csv"));

    exportMenuItem = mainMenu->addItem(service, QLatin1Char('&') + tr(forecastTexts::kExportMenu));
    exportMenuItem->onClick = [this] { exportForecast(); };

    forecastPopup = std::make_unique<PopupMenu>(this);
    exportPopupItem = forecastPopup->addItem(tr(forecastTexts::kExportMenu));
    exportPopupItem->onClick = [this] { exportForecast(); };
    forecastPopup->attachTo(forecastList);
    forecastList->onCopy = [this] { copyForecast(); };
}

// The ampersand is added again for the menu bar item because a new caption replaces the whole
// text, keyboard mnemonic included.
void MainWindow::applyForecastCaptions(Language language) {
    afterLastCheck->setCaption(QString::fromUtf8(forecastTexts::kAfterLastValue.pick(language)));
    levelsLabel->setCaption(QString::fromUtf8(forecastTexts::kLevelsLabel.pick(language)));
    exportMenuItem->setCaption(QLatin1Char('&') + QString::fromUtf8(forecastTexts::kExportMenu.pick(language)));
    exportPopupItem->setCaption(QString::fromUtf8(forecastTexts::kExportMenu.pick(language)));
}

// `items` and `table` describe the same steps in the same order; `noBounds` becomes the tooltip of
// an item whose bounds are missing.
void MainWindow::showForecastList(const std::vector<std::string>& items, const ForecastTable& table,
                                  const std::string& noBounds) {
    // Kept before anything is drawn: export and copy read this table rather than the list's text,
    // and updateChart takes its levels from it, so forecast() fills the list first and the chart
    // second.
    shownForecast = table;
    const char sep = systemDecimalSeparator();
    forecastList->clear();
    forecastList->setUpdatesEnabled(false);
    const QFontMetrics metrics(forecastList->font());
    int widest = 0;
    // One band for each asked level, worked out once before the loop. It stays empty when there
    // are no bounds or when `levels` is empty, which is how forecast() passes on the usual 80 and
    // 95.
    std::vector<ForecastBand> bands;
    if (table.bounds)
        for (double level : table.levels)
            bands.push_back(boundsAtLevel(table.values, *table.bounds, level));
    // Positions count on from the origin: with origin 24 the first item is labelled for position
    // 24 and the third for 26.
    for (std::size_t l = 0; l < items.size(); ++l) {
        // Each step's date, or its position past the series' start.
        const QString item = QString::fromStdString(
            valueLabel(table.dates, static_cast<long>(table.origin) + static_cast<long>(l)) + ": " + items[l]);
        widest = std::max(widest, metrics.horizontalAdvance(item));
        forecastList->addItem(item);
        std::string tip = noBounds;
        // Empty levels mean the usual pair, read from the ready 80 and 95 fields. The size check
        // leaves `noBounds` in place for a step beyond the bounds.
        if (const std::optional<ForecastBounds>& b = table.bounds; b && table.levels.empty() && l < b->lower95.size())
            tip = fillText(forecastTexts::kBoundsTip, state.UiLanguage,
                           {formatListNumber(b->lower80[l], sep), formatListNumber(b->upper80[l], sep),
                            formatListNumber(b->lower95[l], sep), formatListNumber(b->upper95[l], sep)});
        else if (b && !bands.empty() && l < bands.front().lower.size()) {
            // Drops the `noBounds` text, then adds one line per level: 80, 90 and 99 give three
            // lines. Only the first band's lower length is tested, so all bands must be equally
            // long.
            tip.clear();
            for (const ForecastBand& band : bands)
                tip += (tip.empty() ? "" : "\n") +
                       fillText(forecastTexts::kLevelTip, state.UiLanguage,
                                {levelsText({band.level}), formatListNumber(band.lower[l], sep),
                                 formatListNumber(band.upper[l], sep)});
        }
        forecastList->item(static_cast<int>(l))->setToolTip(QString::fromStdString(tip));
    }
    forecastList->setUpdatesEnabled(true);
    // Room for the item's margins, the frame and a vertical scroll bar.
    forecastItemsWidth = widest + 8 + 2 * forecastList->frameWidth() +
                         forecastList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The layout depends on the list being shown and on forecastItemsWidth, so both are set before
    // layOutLists runs.
    forecastList->setVisible(true);
    layOutLists();
}

// A hidden list counts as no forecast, even if shownForecast still holds values. Cancelling the
// dialog writes nothing and leaves the status panel cleared.
void MainWindow::exportForecast() {
    clearStatus();
    if (!forecastList->isVisible() || shownForecast.values.empty()) {
        showError(forecastTexts::kNoForecastToExport);
        return;
    }
    exportDialog.setTitle(tr(forecastTexts::kExportTitle));
    exportDialog.setFileName(QString());
    if (!exportDialog.Execute()) return;
    const std::string path = exportDialog.fileName().toStdString();
    const OutputResult written = exportForecastCsv(path, shownForecast, std::cout);
    if (!written.written())
        showError(QString::fromStdString(fillText(forecastTexts::kExportRefused, state.UiLanguage,
                                                  {path, outputRefusalReason(written, state.UiLanguage)})));
    else
        showSuccess(QString::fromStdString(fillText(forecastTexts::kExported, state.UiLanguage, {path})));
}

// With no values the clipboard keeps what it had. Tabs between the fields let a spreadsheet paste
// them into separate cells.
void MainWindow::copyForecast() {
    if (shownForecast.values.empty()) return;
    QApplication::clipboard()->setText(QString::fromStdString(forecastTableText(shownForecast, '\t')));
}

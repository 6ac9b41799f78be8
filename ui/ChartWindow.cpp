/*
 * Draws the forecast and the autocorrelation charts on two tabs that can be zoomed, panned, read
 * by hovering and exported as pictures. The window keeps one copy of the data and one language; a
 * rebuild makes both charts from them and hands each to its view, which remembers the ranges it
 * arrived with so a reset can go back to them. Mouse and key events change only the view's ranges,
 * and a view reports the point under the cursor through a signal that fills the shared readout
 * label. Export draws the picture again from the stored data with the current view's ranges, so it
 * keeps the zoom on screen.
 */
#include "ui/ChartWindow.h"

#include "common/NumberFormat.h"
#include "session/ChartTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/UiText.h"
#include "workfiles/LanguageFile.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QXYSeries>
#include <cmath>

namespace veltrana {
namespace {

// The other windows have a fixed size; this one starts at this size and may be resized.
constexpr int kStartWidth = 960;
constexpr int kStartHeight = 640;
// How near (in pixels) the cursor must be to a point for the readout to name it.
constexpr double kReadoutReach = 12.0;

// Numbers in the readout carry the system's decimal separator, whatever language the window is in.
QString listNumber(double v) {
    return QString::fromStdString(formatListNumber(v, systemDecimalSeparator()));
}

} // namespace

// Mouse tracking makes move events arrive with no button held, which the hover readout depends on.
// Strong focus lets the view take the keyboard by a click or by Tab, so the arrow and zoom keys
// reach it.
ChartView::ChartView(QWidget* parent) : QChartView(parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Takes ownership of the new chart. The view does not delete the chart it gives up, so the old one
// is deleted here, and only after the new one is in place. The starting ranges are read from the
// new chart, and the empty readout clears text that belonged to the old points.
void ChartView::setContent(std::unique_ptr<QChart> content) {
    QChart* old = chart();
    content->setAnimationOptions(QChart::NoAnimation);
    setChart(content.release());
    delete old;
    m_initial = chartRanges(*chart());
    emit readout(QString());
}

// Reads the axes as they stand now, after any zoom or pan, unlike the stored starting ranges.
std::optional<ChartRanges> ChartView::ranges() const {
    return chartRanges(*chart());
}

// zoomReset does nothing when no zoom came first, so a plot that was only dragged or moved by keys
// would stay where it is. Setting the stored ranges afterwards brings it back in that case too.
void ChartView::resetZoom() {
    chart()->zoomReset();
    if (m_initial) setChartRanges(*chart(), *m_initial);
}

// One wheel notch is 120 units and zooms by 1.25; a notch the other way gives 0.8, which undoes
// it. A purely horizontal wheel movement, or a chart that came without ranges, changes nothing.
void ChartView::wheelEvent(QWheelEvent* e) {
    if (!m_initial || e->angleDelta().y() == 0) return;
    const double factor = std::pow(1.25, e->angleDelta().y() / 120.0);
    const QRectF area = chart()->plotArea();
    QPointF c = chart()->mapFromScene(mapToScene(e->position().toPoint()));
    // Over the legend or the axis labels there is no plot point to hold still, so the zoom goes
    // about the middle. Inside the plot, with left edge 100, width 500, cursor at 300 and factor
    // 1.25, the new left edge is 300 - 200 / 1.25 = 140 and the width 400; the cursor is 40% of
    // the way across both before and after. A factor below 1 gives a rectangle larger than the
    // plot, which zooms out.
    if (!area.contains(c)) c = area.center();
    // The point under the cursor stays where it is.
    chart()->zoomIn(QRectF(c.x() - (c.x() - area.left()) / factor, c.y() - (c.y() - area.top()) / factor,
                           area.width() / factor, area.height() / factor));
    e->accept();
}

// The middle button starts a pan and is kept from the base class; the other buttons go on to it,
// since it draws the rubber band for the box zoom. A chart without ranges cannot be panned.
void ChartView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && m_initial) {
        m_panning = true;
        m_panFrom = e->position();
        e->accept();
        return;
    }
    QChartView::mousePressEvent(e);
}

void ChartView::mouseMoveEvent(QMouseEvent* e) {
    if (m_panning) {
        const QPointF delta = e->position() - m_panFrom;
        // The visible range moves against the drag so that the plot follows the hand: 10 pixels to
        // the right scroll by -10. The vertical sign is not turned, because screen y grows
        // downwards while the chart's values grow upwards.
        chart()->scroll(-delta.x(), delta.y());
        // Each move scrolls only by the distance since the last one, so the starting point has to
        // advance with the cursor; otherwise earlier distances would be added again.
        m_panFrom = e->position();
        e->accept();
        return;
    }
    // The readout is sent on every move outside a pan, with empty text when no point is near, so a
    // stale reading does not linger.
    emit readout(pointNear(e->position()));
    QChartView::mouseMoveEvent(e);
}

void ChartView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
        e->accept();
        return;
    }
    QChartView::mouseReleaseEvent(e);
}

// Arrow keys move the visible range by a tenth of the plot, and plus and minus zoom by 1.25 and
// 0.8, which cancel each other. Keys not handled here go to the base class and return before the
// accept at the end.
void ChartView::keyPressEvent(QKeyEvent* e) {
    if (!m_initial) return QChartView::keyPressEvent(e);
    const QRectF area = chart()->plotArea();
    switch (e->key()) {
    case Qt::Key_Left: chart()->scroll(-area.width() / 10, 0); break;
    case Qt::Key_Right: chart()->scroll(area.width() / 10, 0); break;
    case Qt::Key_Up: chart()->scroll(0, area.height() / 10); break;
    case Qt::Key_Down: chart()->scroll(0, -area.height() / 10); break;
    case Qt::Key_Plus:
    // The equals key counts as plus, as the two share a key on many keyboards and this spares the
    // user Shift.
    case Qt::Key_Equal: chart()->zoom(1.25); break;
    case Qt::Key_Minus: chart()->zoom(0.8); break;
    case Qt::Key_Home:
    case Qt::Key_0: resetZoom(); break;
    default: return QChartView::keyPressEvent(e);
    }
    e->accept();
}

// Collects the bounds for one forecast position, the 80% band before the 95% one. Bands are found
// by the object names "band80" and "band95", which the code that makes the chart has to set. A
// missing band adds nothing, so the result may be empty.
QString ChartView::bandsAt(double position) const {
    QString text;
    for (int level : {80, 95}) {
        const QString name = QStringLiteral("band%1").arg(level);
        for (QAbstractSeries* s : chart()->series()) {
            auto* band = qobject_cast<QAreaSeries*>(s);
            if (!band || band->objectName() != name || !band->upperSeries() || !band->lowerSeries()) continue;
            const QList<QPointF> upper = band->upperSeries()->points();
            const QList<QPointF> lower = band->lowerSeries()->points();
            // The two edges are read by the same index and only the upper edge's x is checked, so
            // both must list their points in the same order. The comparison is exact: a band point
            // has to carry the very x of its forecast point.
            for (qsizetype i = 0; i < upper.size() && i < lower.size(); ++i)
                if (upper[i].x() == position)
                    text += QString::fromStdString(
                        fillText(kChartBandReadout, m_language,
                                 {std::to_string(level), listNumber(lower[i].y()).toStdString(),
                                  listNumber(upper[i].y()).toStdString()}));
        }
    }
    return text;
}

// Gives the text for the bar or point at the cursor, or an empty string outside the plot. For
// points, the distance is measured in pixels, so the reach is the same at any zoom. A bar under
// the cursor is answered at once, while points compete for the smallest distance across all
// visible series.
QString ChartView::pointNear(QPointF viewPos) const {
    const QPointF at = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    if (!chart()->plotArea().contains(at)) return {};
    double best = kReadoutReach;
    QString text;
    for (QAbstractSeries* s : chart()->series()) {
        if (!s->isVisible()) continue;
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            const QPointF v = chart()->mapToValue(at, bars);
            // Bars sit at 0, 1, 2 and so on, but are named from 1. An x of 2.2 rounds to 2, lies
            // 0.2 from the bar's middle and is read out as 3; an x of 2.4 is 0.4 away and falls in
            // the gap between bars. The cursor's height plays no part.
            const int lag = static_cast<int>(std::lround(v.x()));
            // The count is tested first because taking the first set of an empty list is not
            // allowed.
            if (bars->count() == 0 || lag < 0 || lag >= bars->barSets().first()->count()) continue;
            if (std::fabs(v.x() - lag) > 0.3) continue;
            QBarSet* set = bars->barSets().first();
            return QString::fromStdString(fillText(kChartReadout, m_language,
                                                   {set->label().toStdString(), std::to_string(lag + 1),
                                                    listNumber(set->at(lag)).toStdString()}));
        }
        // Area series are not point series, so the cast gives null and the bands are passed over
        // here; their bounds come in only through the forecast point.
        auto* xy = qobject_cast<QXYSeries*>(s);
        if (!xy || xy->objectName() == QLatin1String("origin") || xy->objectName() == QLatin1String("bound"))
            continue;
        for (const QPointF& p : xy->points()) {
            const QPointF px = chart()->mapToPosition(p, xy);
            const double d = std::hypot(px.x() - at.x(), px.y() - at.y());
            // The best distance starts at the 12 pixel reach, so a point exactly 12 away is not
            // named. Between equally near points the earlier one wins.
            if (d >= best) continue;
            best = d;
            // Positions count from 1 and the date axis from 0, so the point at x = 5 asks for date
            // index 4. Without dates the position itself is shown.
            text =
                QString::fromStdString(fillText(m_dates ? kChartDateReadout : kChartReadout, m_language,
                                                {xy->name().toStdString(),
                                                 m_dates ? formatAxisDate(*m_dates, std::lround(p.x()) - 1)
                                                         : std::to_string(std::lround(p.x())),
                                                 listNumber(p.y()).toStdString()}));
            // The bounds are added to the text just set, so a nearer point found later replaces
            // both together.
            if (xy->objectName() == QLatin1String("forecast")) text += bandsAt(p.x());
        }
    }
    return text;
}

// Builds the controls, connects them, then fills in captions and charts. The last two steps use
// the tabs, views and labels, so they have to follow the creation of all of them.
ChartWindow::ChartWindow() : forms::Form(kStartWidth, kStartHeight) {
    // Unlike the fixed-size windows, this one grows with its frame.
    // No least size of its own: the layout's follows the bottom bar's captions, longer in Russian.
    client()->setMinimumSize(0, 0);
    // Lifting the maximum and relaxing the layout's constraint lets the client area grow when the
    // user enlarges the frame.
    client()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    resize(kStartWidth, kStartHeight);
    setObjectName(QStringLiteral("chartWindow"));

    auto* column = new QVBoxLayout(client());
    column->setContentsMargins(6, 6, 6, 6);
    tabs = new QTabWidget(client());
    tabs->setMinimumSize(548, 260);
    forecastView = new ChartView;
    autocorrelationView = new ChartView;
    tabs->addTab(forecastView, QString());
    tabs->addTab(autocorrelationView, QString());
    column->addWidget(tabs, 1);

    hintLabel = new QLabel(client());
    readoutLabel = new QLabel(client());
    readoutLabel->setObjectName(QStringLiteral("readout"));
    // The readout has a line of its own and wraps, so a forecast point's bounds are read
    // whole at any width; two lines are kept for it so the bar below never moves.
    readoutLabel->setWordWrap(true);
    readoutLabel->setMinimumHeight(2 * readoutLabel->fontMetrics().lineSpacing() + 4);
    readoutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With its width ignored, a long readout wraps instead of forcing the window wider.
    readoutLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(readoutLabel);

    auto* row = new QHBoxLayout;
    resetButton = new QPushButton(client());
    sizeLabel = new QLabel(client());
    asShownCheck = new QCheckBox(client());
    asShownCheck->setChecked(true);
    widthSpin = new QSpinBox(client());
    heightSpin = new QSpinBox(client());
    widthSpin->setRange(200, 8000);
    heightSpin->setRange(150, 8000);
    widthSpin->setValue(kChartPictureWidth);
    heightSpin->setValue(kChartPictureHeight);
    // The check box was ticked before its signal is connected below, so the size boxes have to be
    // disabled by hand to agree with it.
    widthSpin->setEnabled(false);
    heightSpin->setEnabled(false);
    pngButton = new QPushButton(client());
    svgButton = new QPushButton(client());
    copyButton = new QPushButton(client());
    statusLabel = new QLabel(client());
    row->addWidget(resetButton);
    row->addSpacing(12);
    row->addWidget(sizeLabel);
    row->addWidget(asShownCheck);
    row->addWidget(widthSpin);
    row->addWidget(new QLabel(QStringLiteral("×"), client()));
    row->addWidget(heightSpin);
    row->addWidget(pngButton);
    row->addWidget(svgButton);
    row->addWidget(copyButton);
    row->addSpacing(12);
    // The hint gives way rather than push the buttons; its tooltip holds it whole.
    hintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(hintLabel, 1);
    column->addLayout(row);
    // What a save or a copy did, on its own line: green, or red when it failed.
    statusLabel->setAutoFillBackground(true);
    statusLabel->setMinimumHeight(statusLabel->fontMetrics().lineSpacing() + 4);
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(statusLabel);

    for (ChartView* view : {forecastView, autocorrelationView})
        connect(view, &ChartView::readout, readoutLabel, &QLabel::setText);
    // The readout belongs to a point on the tab just left, so it is emptied on a switch.
    connect(tabs, &QTabWidget::currentChanged, readoutLabel, [this] { readoutLabel->clear(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { currentView()->resetZoom(); });
    connect(asShownCheck, &QCheckBox::toggled, this, [this](bool asShown) {
        widthSpin->setEnabled(!asShown);
        heightSpin->setEnabled(!asShown);
    });
    connect(pngButton, &QPushButton::clicked, this, [this] { savePng(); });
    connect(svgButton, &QPushButton::clicked, this, [this] { saveSvg(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyPicture(); });
    // An open chart follows a switch of language at once; a hidden one at its activation.
    m_languageChanges = interfaceLanguage().subscribe([this](Language) {
        if (isVisible()) onActivated();
    });

    applyCaptions();
    rebuild();
}

// Passing the language to the views affects only later readouts. Text drawn inside the charts
// changes when they are made again, which is why callers follow this with a rebuild.
void ChartWindow::applyCaptions() {
    setCaption(uiText(kChartWindowTitle, m_language));
    tabs->setTabText(0, uiText(kChartForecastTab, m_language));
    tabs->setTabText(1, uiText(kChartAutocorrelationTab, m_language));
    resetButton->setText(uiText(kChartResetButton, m_language));
    sizeLabel->setText(uiText(kChartSizeLabel, m_language));
    asShownCheck->setText(uiText(kChartAsShownCheck, m_language));
    pngButton->setText(uiText(kChartPngButton, m_language));
    svgButton->setText(uiText(kChartSvgButton, m_language));
    copyButton->setText(uiText(kChartCopyButton, m_language));
    hintLabel->setText(uiText(kChartHint, m_language));
    hintLabel->setToolTip(hintLabel->text());
    forecastView->setLanguage(m_language);
    autocorrelationView->setLanguage(m_language);
}

// Replaces both charts, which drops any zoom or pan. The status line loses its text and its
// colour, since a message about the previous picture no longer applies.
void ChartWindow::rebuild() {
    forecastView->setContent(makeChart(m_data, ChartKind::Forecast, m_language));
    autocorrelationView->setContent(makeChart(m_data, ChartKind::Autocorrelation, m_language));
    statusLabel->clear();
    statusLabel->setPalette(QPalette());
}

// The data brings its own language, which has to be stored before the captions and charts are made
// from it. Only the forecast view gets the dates, as positions on the autocorrelation chart are
// lags.
void ChartWindow::showData(const ChartData& data) {
    m_data = data;
    m_language = data.language;
    forecastView->setDates(data.dates);
    applyCaptions();
    rebuild();
}

void ChartWindow::onActivated() {
    const Language language = interfaceLanguage().current();
    // Leaving early when the language is unchanged keeps the user's zoom and the last status
    // message through a mere activation.
    if (language == m_language) return;
    m_language = language;
    applyCaptions();
    rebuild();
}

QSize ChartWindow::pictureSize() const {
    if (asShownCheck->isChecked()) return currentView()->size();
    return {widthSpin->value(), heightSpin->value()};
}

// Anything but the second tab counts as the forecast.
ChartKind ChartWindow::currentKind() const {
    return tabs->currentIndex() == 1 ? ChartKind::Autocorrelation : ChartKind::Forecast;
}

ChartView* ChartWindow::currentView() const {
    return currentKind() == ChartKind::Autocorrelation ? autocorrelationView : forecastView;
}

// Draws the current tab's chart again from the stored data at the chosen size. A true result from
// saveChartPicture means failure, hence the negation.
bool ChartWindow::savePicture(const QString& path) {
    const bool saved =
        !saveChartPicture(path, m_data, currentKind(), m_language, pictureSize(), currentView()->ranges());
    const Text& message = saved ? kChartSaved : kChartCannotWrite;
    showStatus(QString::fromStdString(fillText(message, m_language, {path.toStdString()})), saved);
    return saved;
}

void ChartWindow::saveWithDialog(const Text& filter, const QString& extension) {
    forms::SaveDialog dialog;
    dialog.setTitle(uiText(kChartSaveTitle, m_language));
    dialog.setFilter(uiText(filter, m_language));
    dialog.setDefaultExt(extension);
    dialog.setFileName(QStringLiteral("chart.") + extension);
    if (!dialog.Execute()) return;
    QString path = dialog.fileName();
    // The picture's format follows the extension, so the name must end in the one belonging to the
    // button. For PNG, "plot" becomes "plot.png" and "plot.svg" becomes "plot.svg.png", while
    // "plot.PNG" stays as it is.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    savePicture(path);
}

void ChartWindow::savePng() {
    saveWithDialog(kChartPngFilter, QStringLiteral("png"));
}
void ChartWindow::saveSvg() {
    saveWithDialog(kChartSvgFilter, QStringLiteral("svg"));
}

// Uses the same size and ranges as a saved picture, so the two match.
void ChartWindow::copyPicture() {
    QApplication::clipboard()->setImage(
        renderChartImage(m_data, currentKind(), m_language, pictureSize(), currentView()->ranges()));
    showStatus(uiText(kChartCopied, m_language), true);
}

void ChartWindow::showStatus(const QString& text, bool success) {
    statusLabel->setText(text);
    QPalette p = statusLabel->palette();
    p.setColor(QPalette::Window, success ? forms::clLime : forms::clRed);
    statusLabel->setPalette(p);
}

} // namespace veltrana

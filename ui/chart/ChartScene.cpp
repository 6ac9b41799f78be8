#include "ui/chart/ChartScene.h"

#include "session/ChartTexts.h"
#include "ui/forms/UiText.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QTimer>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <utility>
#include <cerrno>
#include <iostream>
#include <cmath>
#include <limits>

namespace veltrana {
namespace {

const QColor kSeriesColor(20, 20, 20);
const QColor kExcludedColor(230, 120, 0);
const QColor kForecastColor(200, 0, 0);
const QColor kOriginColor(110, 110, 110);
const QColor kTrendColors[] = {QColor(0, 90, 200), QColor(0, 140, 70), QColor(130, 50, 170),
                               QColor(160, 110, 0)};

QString arg(const Text& text, Language language, const QString& a) {
    return QString::fromStdString(fillText(text, language, {a.toStdString()}));
}

// The smallest and largest value drawn, growing as values are added.
struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
};

QFont chartFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// 1, 2 or 5 times a power of ten, giving about `ticks` intervals over the span.
double niceStep(double span, double ticks) {
    if (!(span > 0) || !std::isfinite(span)) return 1.0;
    const double raw = span / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    return (norm < 1.5 ? 1.0 : norm < 3.5 ? 2.0 : norm < 7.5 ? 5.0 : 10.0) * magnitude;
}

// The text of a tick at v, a multiple of step, with the decimals the step needs and the
// system's decimal separator.
QString tickText(double v, double step) {
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    QString text = QString::number(v, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + 1 + (decimals > 0) == text.size())
        text.remove(0, 1); // "-0.0"
    const QString point = QLocale::system().decimalPoint();
    if (!point.isEmpty() && point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

// Ticks on round values that follow every zoom and pan, labelled from whole multiples of
// the step (a running sum of steps would label zero as -2.8e-17); positions tick on whole
// numbers. Their number also follows the plot's length in pixels ("pixels", set by
// followPlotSize): Qt cuts a label to "..." that has less room than its text.
// With dates ("dateForm", "dateFirst", "dateStep"), a position's tick is its date, and
// fewer ticks leave room for the longer labels.
void relabel(QCategoryAxis* axis) {
    const bool wholeNumbers = axis->property("wholeNumbers").toBool();
    const double pixels = axis->property("pixels").toDouble();
    std::optional<DateAxis> dates;
    if (axis->property("dateForm").isValid())
        dates = DateAxis{static_cast<DateForm>(axis->property("dateForm").toInt()),
                         axis->property("dateFirst").toLongLong(), axis->property("dateStep").toLongLong()};
    double ticks = dates ? 6 : wholeNumbers ? 10 : 7;
    if (pixels > 0) ticks = std::clamp(pixels / (dates ? 110.0 : wholeNumbers ? 70.0 : 35.0), 2.0, ticks);
    const double lo = axis->min(), hi = axis->max();
    double step = niceStep(hi - lo, ticks);
    if (wholeNumbers) step = std::max(step, 1.0);
    const QStringList old = axis->categoriesLabels();
    QStringList labels;
    QList<double> values;
    const double first = std::ceil(lo / step), last = std::floor(hi / step);
    for (double k = first; k <= last && k - first < 100; ++k) {
        labels << (dates ? QString::fromStdString(formatAxisDate(*dates, std::llround(k * step) - 1))
                         : tickText(k * step, step));
        values << k * step;
    }
    if (labels == old && axis->startValue() == lo) return;
    for (const QString& label : old)
        axis->remove(label);
    axis->setStartValue(lo);
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], values[i]);
}

QValueAxis* valueAxis(const QString& title, bool wholeNumbers = false, std::optional<DateAxis> dates = std::nullopt) {
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setTitleFont(chartFont(13, true));
    axis->setLabelsFont(chartFont(12));
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setProperty("wholeNumbers", wholeNumbers);
    if (dates) {
        axis->setProperty("dateForm", static_cast<int>(dates->form));
        axis->setProperty("dateFirst", static_cast<qlonglong>(dates->first));
        axis->setProperty("dateStep", static_cast<qlonglong>(dates->step));
    }
    QObject::connect(axis, &QValueAxis::rangeChanged, axis, [axis] { relabel(axis); });
    return axis;
}

// The value axes' ticks follow the plot's size (see relabel), and an axis title longer
// than its side of the plot takes smaller letters, down to 9 pixels, before Qt would cut
// it to "...".
void followPlotSize(QChart& chart) {
    QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [&chart](const QRectF& area) {
        for (QAbstractAxis* a : chart.axes()) {
            const double side = a->orientation() == Qt::Horizontal ? area.width() : area.height();
            QFont title = chartFont(13, true);
            while (title.pixelSize() > 9 && QFontMetrics(title).horizontalAdvance(a->titleText()) > side - 20)
                title.setPixelSize(title.pixelSize() - 1);
            if (a->titleFont() != title) {
                a->setTitleFont(title);
                // The axis cuts its title only when laid out again.
                QTimer::singleShot(0, &chart, [&chart] {
                    if (chart.layout()) chart.layout()->invalidate();
                });
            }
            auto* axis = qobject_cast<QCategoryAxis*>(a);
            if (!axis) continue;
            axis->setProperty("pixels", side);
            relabel(axis);
        }
    });
}

void attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

void hideFromLegend(QChart& chart, QAbstractSeries* series) {
    for (QLegendMarker* m : chart.legend()->markers(series))
        m->setVisible(false);
}

// x of both ends and y with a margin, so no point sits on the frame.
ChartRanges paddedRanges(double x0, double x1, const Extent& y) {
    ChartRanges r;
    const double xPad = std::max((x1 - x0) * 0.02, 0.5);
    r.xMin = x0 - xPad;
    r.xMax = x1 + xPad;
    double span = y.hi - y.lo;
    if (span <= 0) span = std::max(std::fabs(y.hi) * 0.1, 1.0);
    r.yMin = y.lo - span * 0.06;
    r.yMax = y.hi + span * 0.06;
    return r;
}

void makeForecastChart(QChart& chart, const ChartData& data, Language language) {
    QValueAxis* x = valueAxis(uiText(data.dates ? kChartDateAxis : kChartPositionAxis, language), true, data.dates);
    QValueAxis* y = valueAxis(uiText(kChartValueAxis, language));
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    // The closing method and its parameters, as the fit report names them.
    if (const std::string& method = data.methodIn(language); !method.empty()) {
        chart.setTitleFont(chartFont(13, true));
        chart.setTitle(QString::fromStdString(method));
    }
    Extent extent;

    // Bands first, so the lines lie on top of them.
    if (data.forecast) {
        std::vector<ChartBand> bands = data.forecast->bands;
        std::sort(bands.begin(), bands.end(),
                  [](const ChartBand& a, const ChartBand& b) { return a.level > b.level; });
        for (const ChartBand& b : bands) {
            auto* upper = new QLineSeries;
            auto* lower = new QLineSeries;
            for (size_t l = 0; l < b.upper.size() && l < b.lower.size(); ++l) {
                const double t = data.forecast->origin + static_cast<double>(l) + 1;
                upper->append(t, b.upper[l]);
                lower->append(t, b.lower[l]);
                extent.add(b.upper[l]);
                extent.add(b.lower[l]);
            }
            auto* area = new QAreaSeries(upper, lower);
            area->setObjectName(QStringLiteral("band%1").arg(b.level));
            area->setName(arg(kChartBandName, language, QString::number(b.level)));
            QColor fill = kForecastColor;
            fill.setAlpha(b.level >= 90 ? 45 : 80);
            area->setBrush(fill);
            area->setPen(Qt::NoPen);
            attach(chart, area, x, y);
        }
    }

    auto* series = new QLineSeries;
    series->setObjectName(QStringLiteral("series"));
    series->setName(uiText(kChartSeriesName, language));
    series->setPen(QPen(kSeriesColor, 1.5));
    for (size_t i = 0; i < data.series.size(); ++i) {
        series->append(static_cast<double>(i) + 1, data.series[i]);
        extent.add(data.series[i]);
    }
    attach(chart, series, x, y);

    for (const ChartTrend& trend : data.trends) {
        const QColor color = kTrendColors[static_cast<size_t>(trend.step - 1) % std::size(kTrendColors)];
        const QString name = trend.step == 1 ? uiText(kChartTrendName, language)
                                             : arg(kChartTrendsName, language, QString::number(trend.step));
        bool first = true;
        for (const ChartSegment& segment : trend.segments) {
            auto* line = new QLineSeries;
            line->setObjectName(QStringLiteral("trend%1").arg(trend.step));
            line->setName(name);
            line->setPen(QPen(color, 2, Qt::DashLine));
            for (size_t i = 0; i < segment.values.size(); ++i) {
                line->append(segment.first + static_cast<double>(i), segment.values[i]);
                extent.add(segment.values[i]);
            }
            attach(chart, line, x, y);
            if (!first) hideFromLegend(chart, line);
            first = false;
        }
    }

    if (std::find(data.excluded.begin(), data.excluded.end(), true) != data.excluded.end()) {
        auto* marks = new QScatterSeries;
        marks->setObjectName(QStringLiteral("excluded"));
        marks->setName(uiText(kChartExcludedName, language));
        marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        marks->setMarkerSize(10);
        marks->setColor(Qt::transparent);
        marks->setBorderColor(kExcludedColor);
        marks->setPen(QPen(kExcludedColor, 2));
        for (size_t i = 0; i < data.series.size() && i < data.excluded.size(); ++i)
            if (data.excluded[i]) marks->append(static_cast<double>(i) + 1, data.series[i]);
        attach(chart, marks, x, y);
    }

    if (data.forecast) {
        auto* forecast = new QLineSeries;
        forecast->setObjectName(QStringLiteral("forecast"));
        forecast->setName(uiText(kChartForecastName, language));
        forecast->setPen(QPen(kForecastColor, 2));
        forecast->setPointsVisible(data.forecast->values.size() <= 60);
        for (size_t l = 0; l < data.forecast->values.size(); ++l) {
            forecast->append(data.forecast->origin + static_cast<double>(l) + 1, data.forecast->values[l]);
            extent.add(data.forecast->values[l]);
        }
        attach(chart, forecast, x, y);
    }

    if (data.forecast) {
        auto* origin = new QLineSeries;
        origin->setObjectName(QStringLiteral("origin"));
        origin->setName(arg(kChartOriginName, language, QString::number(data.forecast->origin)));
        origin->setPen(QPen(kOriginColor, 1.5, Qt::DotLine));
        const double o = data.forecast->origin;
        // From the bottom to the top of the plot whatever the zoom: a longer line would
        // stick out of an SVG, which does not clip it.
        QObject::connect(y, &QValueAxis::rangeChanged, origin, [origin, o](qreal lo, qreal hi) {
            origin->replace(QList<QPointF>{{o, lo}, {o, hi}});
        });
        origin->append(o, extent.empty() ? 0 : extent.lo);
        origin->append(o, extent.empty() ? 0 : extent.hi);
        attach(chart, origin, x, y);
    }
    setChartRanges(chart, paddedRanges(1, std::max(data.lastPosition(), 2), extent));
    followPlotSize(chart);
}

void makeAutocorrelationChart(QChart& chart, const ChartAutocorrelation& acf, Language language) {
    auto* set = new QBarSet(uiText(kChartAutocorrelationName, language));
    set->setColor(QColor(0, 90, 200));
    set->setBorderColor(QColor(0, 60, 140));
    QStringList lags;
    Extent extent;
    extent.add(acf.bound);
    extent.add(-acf.bound);
    for (size_t k = 0; k < acf.values.size(); ++k) {
        *set << acf.values[k];
        extent.add(acf.values[k]);
        lags << QString::number(k + 1);
    }
    auto* bars = new QBarSeries;
    bars->setObjectName(QStringLiteral("autocorrelation"));
    bars->append(set);
    bars->setBarWidth(0.5);
    auto* x = new QBarCategoryAxis;
    x->setTitleText(uiText(kChartLagAxis, language));
    x->setTitleFont(chartFont(13, true));
    // Two-digit lags at the usual size do not fit across their bars, and Qt would cut
    // them to "...".
    x->setLabelsFont(chartFont(lags.size() >= 10 ? 9 : 12));
    x->append(lags);
    QValueAxis* y = valueAxis(uiText(kChartAutocorrelationName, language));
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    attach(chart, bars, x, y);
    // The bounds as lines over the category axis, whose units are bar indices.
    const double left = -0.5, right = static_cast<double>(acf.values.size()) - 0.5;
    const QString boundName = arg(kChartBoundName, language, QString::number(acf.bound, 'g', 3));
    for (double level : {acf.bound, -acf.bound}) {
        auto* line = new QLineSeries;
        line->setObjectName(QStringLiteral("bound"));
        line->setName(boundName);
        line->setPen(QPen(kForecastColor, 1.5, Qt::DashLine));
        line->append(left, level);
        line->append(right, level);
        attach(chart, line, x, y);
        if (level < 0) hideFromLegend(chart, line);
    }
    const double top = std::max(std::fabs(extent.lo), std::fabs(extent.hi)) * 1.15;
    y->setRange(-top, top);
    followPlotSize(chart);
}

// The size a picture is laid out at: a small picture is laid out larger and drawn
// scaled down, as Qt would otherwise cut its labels and titles to "...".
QSizeF layoutSize(QSize size) {
    const double scale = std::min({1.0, size.width() / 420.0, size.height() / 280.0});
    return QSizeF(size) / scale;
}

void render(QChart& chart, QPainter& painter, QSize size) {
    const QSizeF laidOut = layoutSize(size);
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), laidOut));
    scene.setSceneRect(QRectF(QPointF(0, 0), laidOut));
    // The axes lay out their labels on posted events; unsent, the picture would show the
    // labels of the ranges before the last change. New ticks for the size lay out again.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scene.render(&painter, QRectF(0, 0, size.width(), size.height()), scene.sceneRect());
    scene.removeItem(&chart);
}

// The plot's rectangle in the axes' units.
struct PlotBox {
    double x0, x1, y0, y1;
    bool contains(QPointF p) const { return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1; }
};

// A run of a line inside the plot; `cut` marks the points made at its edge.
struct Piece {
    QList<QPointF> points;
    std::vector<bool> cut;
};

// The parts of a polyline inside the box (Liang-Barsky on each segment).
std::vector<Piece> clipPolyline(const QList<QPointF>& points, const PlotBox& box) {
    std::vector<Piece> pieces;
    if (points.size() == 1 && box.contains(points[0])) pieces.push_back({points, {false}});
    bool open = false;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i], d = points[i + 1] - points[i];
        double t0 = 0, t1 = 1;
        bool visible = true;
        for (const auto& [p, q] : {std::pair{-d.x(), a.x() - box.x0}, std::pair{d.x(), box.x1 - a.x()},
                                   std::pair{-d.y(), a.y() - box.y0}, std::pair{d.y(), box.y1 - a.y()}}) {
            if (p == 0) {
                if (q < 0) visible = false;
                continue;
            }
            const double t = q / p;
            if (p < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
        if (!visible || t0 > t1) {
            open = false;
            continue;
        }
        if (!open || t0 > 0) {
            pieces.push_back({});
            pieces.back().points.append(a + t0 * d);
            pieces.back().cut.push_back(t0 > 0);
        }
        pieces.back().points.append(a + t1 * d);
        pieces.back().cut.push_back(t1 < 1);
        open = t1 == 1;
    }
    return pieces;
}

// A band's edge kept within the box: cut at its left and right and held at its top and
// bottom, with a point where it crosses them, so the band between two edges so held is
// exactly the part of it inside the box.
QList<QPointF> holdInBox(const QList<QPointF>& points, const PlotBox& box) {
    QList<QPointF> inside;
    const auto crossings = [](QPointF a, QPointF b, double level, bool onX, QList<std::pair<double, QPointF>>& out) {
        const double va = onX ? a.x() : a.y(), vb = onX ? b.x() : b.y();
        if ((va < level) == (vb < level) || va == vb) return;
        const double t = (level - va) / (vb - va);
        if (t > 0 && t < 1) out.append({t, a + t * (b - a)});
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0) {
            QList<std::pair<double, QPointF>> cuts;
            for (double level : {box.x0, box.x1})
                crossings(points[i - 1], points[i], level, true, cuts);
            for (double level : {box.y0, box.y1})
                crossings(points[i - 1], points[i], level, false, cuts);
            std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& c : cuts)
                inside.append(c.second);
        }
        inside.append(points[i]);
    }
    QList<QPointF> held;
    for (const QPointF& p : inside)
        if (p.x() >= box.x0 && p.x() <= box.x1) held.append({p.x(), std::clamp(p.y(), box.y0, box.y1)});
    return held;
}

// The chart's series cut to its plot. An SVG drawing does not clip, so whatever lies
// beyond the axes' ranges (a zoomed view) would be drawn over the axes and the legend.
void clipToPlot(QChart& chart) {
    const std::optional<ChartRanges> r = chartRanges(chart);
    if (!r) return;
    const PlotBox box{r->xMin, r->xMax, r->yMin, r->yMax};
    const QList<QAbstractSeries*> all = chart.series();
    for (QAbstractSeries* series : all) {
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            for (QLineSeries* edge : {area->upperSeries(), area->lowerSeries()})
                if (edge) edge->replace(holdInBox(edge->points(), box));
        } else if (auto* scatter = qobject_cast<QScatterSeries*>(series)) {
            QList<QPointF> kept;
            for (const QPointF& p : scatter->points())
                if (box.contains(p)) kept.append(p);
            scatter->replace(kept);
        } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            const std::vector<Piece> pieces = clipPolyline(line->points(), box);
            // The origin line follows the value axis; once cut it must stay as cut.
            QObject::disconnect(chart.axes(Qt::Vertical).value(0), nullptr, line, nullptr);
            line->replace(pieces.empty() ? QList<QPointF>{} : pieces[0].points);
            for (size_t k = 0; k < pieces.size(); ++k) {
                QLineSeries* target = line;
                if (k > 0) {
                    target = new QLineSeries;
                    target->setObjectName(line->objectName());
                    target->setName(line->name());
                    target->setPen(line->pen());
                    target->setPointsVisible(line->pointsVisible());
                    target->replace(pieces[k].points);
                    chart.addSeries(target);
                    for (QAbstractAxis* axis : line->attachedAxes())
                        target->attachAxis(axis);
                    hideFromLegend(chart, target);
                }
                // A point made at the edge is no value: no mark there.
                for (size_t i = 0; i < pieces[k].cut.size(); ++i)
                    if (pieces[k].cut[i])
                        target->setPointConfiguration(static_cast<int>(i), QXYSeries::PointConfiguration::Visibility,
                                                      false);
            }
        } else if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets())
                for (qsizetype i = 0; i < set->count(); ++i) {
                    const bool shown = i >= std::ceil(box.x0) && i <= std::floor(box.x1);
                    set->replace(i, shown ? std::clamp(set->at(i), box.y0, box.y1) : 0.0);
                }
        }
    }
}

std::unique_ptr<QChart> chartAt(const ChartData& data, ChartKind kind, Language language, QSize size,
                                const std::optional<ChartRanges>& ranges) {
    std::unique_ptr<QChart> chart = makeChart(data, kind, language);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->resize(layoutSize(size));
    if (ranges) setChartRanges(*chart, *ranges);
    return chart;
}

} // namespace

std::unique_ptr<QChart> makeChart(const ChartData& data, ChartKind kind, Language language) {
    auto chart = std::make_unique<QChart>();
    chart->setBackgroundBrush(Qt::white);
    chart->setTitleFont(chartFont(15, true));
    chart->legend()->setFont(chartFont(12));
    chart->legend()->setAlignment(Qt::AlignBottom);
    const bool nothing = kind == ChartKind::Forecast
                             ? data.empty()
                             : !data.autocorrelation || data.autocorrelation->values.empty();
    if (nothing) {
        chart->setTitle(
            uiText(kind == ChartKind::Forecast ? kChartNothing : kChartNoAutocorrelation, language));
        chart->legend()->hide();
        return chart;
    }
    if (kind == ChartKind::Forecast)
        makeForecastChart(*chart, data, language);
    else
        makeAutocorrelationChart(*chart, *data.autocorrelation, language);
    return chart;
}

std::optional<ChartRanges> chartRanges(const QChart& chart) {
    const auto x = chart.axes(Qt::Horizontal);
    const auto y = chart.axes(Qt::Vertical);
    if (x.isEmpty() || y.isEmpty()) return std::nullopt;
    ChartRanges r;
    if (auto* vx = qobject_cast<QValueAxis*>(x.first())) {
        r.xMin = vx->min();
        r.xMax = vx->max();
    } else if (auto* cx = qobject_cast<QBarCategoryAxis*>(x.first())) {
        r.xMin = cx->categories().indexOf(cx->min()) - 0.5;
        r.xMax = cx->categories().indexOf(cx->max()) + 0.5;
    }
    if (auto* vy = qobject_cast<QValueAxis*>(y.first())) {
        r.yMin = vy->min();
        r.yMax = vy->max();
    }
    return r;
}

void setChartRanges(QChart& chart, const ChartRanges& ranges) {
    const auto x = chart.axes(Qt::Horizontal);
    const auto y = chart.axes(Qt::Vertical);
    if (x.isEmpty() || y.isEmpty()) return;
    if (auto* vx = qobject_cast<QValueAxis*>(x.first())) {
        vx->setRange(ranges.xMin, ranges.xMax);
    } else if (auto* cx = qobject_cast<QBarCategoryAxis*>(x.first()); cx && cx->count() > 0) {
        // The lags shown, as chartRanges gives them: from half a bar before the first.
        const QStringList lags = cx->categories();
        const auto lag = [&](double at) {
            return lags.at(std::clamp(static_cast<int>(std::lround(at)), 0, static_cast<int>(lags.size()) - 1));
        };
        cx->setRange(lag(ranges.xMin + 0.5), lag(ranges.xMax - 0.5));
    }
    if (auto* vy = qobject_cast<QValueAxis*>(y.first())) vy->setRange(ranges.yMin, ranges.yMax);
}

QImage renderChartImage(const ChartData& data, ChartKind kind, Language language, QSize size,
                        const std::optional<ChartRanges>& ranges) {
    std::unique_ptr<QChart> chart = chartAt(data, kind, language, size, ranges);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    render(*chart, painter, size);
    return image;
}

std::optional<QByteArray> chartPictureBytes(const QString& format, const ChartData& data, ChartKind kind,
                                            Language language, QSize size,
                                            const std::optional<ChartRanges>& ranges) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == QLatin1String("png")) {
        if (!renderChartImage(data, kind, language, size, ranges).save(&buffer, "PNG")) return std::nullopt;
        return bytes;
    }
    if (format != QLatin1String("svg")) return std::nullopt;
    std::unique_ptr<QChart> chart = chartAt(data, kind, language, size, ranges);
    clipToPlot(*chart);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96); // so viewers show it at its size in pixels
    svg.setTitle(uiText(kChartWindowTitle, language));
    QPainter painter;
    if (!painter.begin(&svg)) return std::nullopt;
    render(*chart, painter, size);
    if (!painter.end() || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

std::optional<OutputResult> saveChartPicture(const QString& path, const ChartData& data, ChartKind kind,
                                             Language language, QSize size,
                                             const std::optional<ChartRanges>& ranges) {
    const std::optional<QByteArray> bytes =
        chartPictureBytes(QFileInfo(path).suffix().toLower(), data, kind, language, size, ranges);
    OutputResult result;
    result.refusal = OutputRefusal::WriteFailed;
    result.fault = {path.toStdString(), EINVAL};
    if (bytes) result = writeUserOutput(path.toStdString(), bytes->toStdString(), std::cout);
    if (result.written()) return std::nullopt;
    return result;
}

} // namespace veltrana

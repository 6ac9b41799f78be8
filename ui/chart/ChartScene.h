#pragma once
// The chart window's pictures as Qt Charts: the series-and-forecast chart and the
// residual autocorrelation chart, and their export to PNG, SVG and images. Shared by the
// window and the chart tool, so both draw the same picture.
#include "session/ChartData.h"
#include "workfiles/UserOutput.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace veltrana {

enum class ChartKind { Forecast, Autocorrelation };

// The visible ranges of both axes.
struct ChartRanges {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool operator==(const ChartRanges&) const = default;
};

// A chart of the data in the language: axes with titles, ticks and grid, a legend, the
// series. With nothing to show, a chart without axes whose title says so. Object names:
// "series", "excluded", "trend<step>" (every segment of a step), "forecast",
// "band<level>", "origin", "autocorrelation", "bound".
std::unique_ptr<QChart> makeChart(const ChartData& data, ChartKind kind, Language language);

// The ranges the chart shows when it is made (nothing zoomed): every value with a
// margin; nothing when the chart has no axes.
std::optional<ChartRanges> chartRanges(const QChart& chart);
void setChartRanges(QChart& chart, const ChartRanges& ranges);

// The chart drawn at a size, with the given ranges (the chart's own when none).
QImage renderChartImage(const ChartData& data, ChartKind kind, Language language, QSize size,
                        const std::optional<ChartRanges>& ranges = {});
// The picture's bytes, PNG or SVG by format ("png" or "svg"); nothing when it could not
// be drawn or the format is neither.
std::optional<QByteArray> chartPictureBytes(const QString& format, const ChartData& data, ChartKind kind,
                                            Language language, QSize size,
                                            const std::optional<ChartRanges>& ranges = {});
// PNG or SVG by the file's extension (".png" or ".svg", any case), drawn whole first and
// then written by the rule of every user output (state/UserOutput.h), so a failed draw
// or write keeps an old picture. Nothing when written; otherwise why not (an extension
// that is neither: WriteFailed with EINVAL).
std::optional<OutputResult> saveChartPicture(const QString& path, const ChartData& data, ChartKind kind,
                                             Language language, QSize size,
                                             const std::optional<ChartRanges>& ranges = {});

} // namespace veltrana

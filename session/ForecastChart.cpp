/*
 * Maps a forecast result to pixel points, with chartColumn giving x and chartRow giving y.
 * chartDrawing walks the series and the forecast from the newest position back to the first. The
 * anyNegative flag moves both curves to the layout with an axis in the middle.
 */
#include "session/ForecastChart.h"

#include <algorithm>
#include <cmath>

namespace veltrana {
namespace {
constexpr int kRightEnd = 330;
constexpr int kStepWidth = 2;
constexpr int kAxisRow = 60;
constexpr int kHalfHeight = 50;
constexpr int kBaseRow = 120;
constexpr int kFullHeight = 100;
constexpr int kAxisEnd = 352;
constexpr int kClearCorner = -1000;
// Far outside the 121-pixel picture, so the visible part of a steep line does not change,
// yet a line to it stays cheap to rasterise (the 16-bit range of the classic canvas).
constexpr double kRowLimit = 32767.0;
} // namespace

int chartRow(float value, float scale, bool withAxis) {
    const double divisor = scale == 0.0f ? 1.0 : static_cast<double>(scale);
    const double q = static_cast<double>(value) / divisor;
    const double row = withAxis ? kAxisRow - q * kHalfHeight : kBaseRow - q * kFullHeight;
    // Clamped before the cast, since converting a double beyond the range of int is undefined. A
    // value of 5 at scale 10 gives row 35 with the axis and 70 without.
    return static_cast<int>(std::trunc(std::clamp(row, -kRowLimit, kRowLimit)));
}

int chartColumn(int position, int origin, int steps) {
    // The last forecast step lands on column 330; with 10 steps the start point lies at 310.
    return kRightEnd - kStepWidth * (origin + steps - position);
}

ChartDrawing chartDrawing(const ForecastResult& result, int width, int height) {
    ChartDrawing d;
    d.clearFrom = {kClearCorner, kClearCorner};
    d.clearTo = {3 * width, 3 * height};
    const bool withAxis = result.anyNegative;
    if (withAxis) d.axis = ChartLine{{0, kAxisRow}, {kAxisEnd, kAxisRow}};
    const int o = result.origin;
    const int c = result.steps;
    const int n = static_cast<int>(result.series.size());
    for (int t = n; t >= 1; --t)
        d.series.push_back({chartColumn(t, o, c),
                            chartRow(result.series[static_cast<size_t>(t - 1)], result.scale, withAxis)});
    // A forecast shorter than steps is drawn as far as it goes, at columns still counted from the
    // full c.
    const int shown = std::min(c, static_cast<int>(result.forecast.size()));
    for (int l = shown; l >= 1; --l)
        d.forecast.push_back({chartColumn(o + l, o, c),
                              chartRow(result.forecast[static_cast<size_t>(l - 1)], result.scale, withAxis)});
    return d;
}

} // namespace veltrana

#pragma once
// The forecast chart as geometry: what to draw on the 353 x 121 picture, in drawing
// order, without any drawing library. The window replays it on its canvas.
#include "session/Forecast.h"

#include <optional>
#include <vector>

namespace veltrana {

constexpr int kChartWidth = 353;
constexpr int kChartHeight = 121;

struct ChartPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartLine {
    ChartPoint from;
    ChartPoint to;
};

// Replayed in this order: fill the clearing ellipse with the (white) brush; black pen;
// the axis line when there is one; move to the first series point and draw lines to the
// others; red pen; move to the first forecast point and draw lines to the others. A line
// leaves its end pixel unset.
struct ChartDrawing {
    ChartPoint clearFrom; // bounding box of the clearing ellipse
    ChartPoint clearTo;
    std::optional<ChartLine> axis;    // only when negative values occur
    std::vector<ChartPoint> series;   // x_N, x_(N-1), ..., x_1
    std::vector<ChartPoint> forecast; // f_c, f_(c-1), ..., f_1
};

// Row of a value: trunc(60 - v / scale * 50) with an axis, trunc(120 - v / scale * 100)
// without. A scale of 0 divides by 1. Rows far outside the picture are clamped (the
// picture cuts them off anyway).
int chartRow(float value, float scale, bool withAxis);

// Column of position t (t = o + l for forecast step l): 330 - 2 (o + c - t).
int chartColumn(int position, int origin, int steps);

ChartDrawing chartDrawing(const ForecastResult& result, int width = kChartWidth, int height = kChartHeight);

} // namespace veltrana

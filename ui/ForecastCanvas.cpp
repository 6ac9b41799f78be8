/*
 * Replays the shapes that chartDrawing computes for the picture's current size as pen strokes on
 * its canvas. Their order is fixed, so later strokes lie over earlier ones.
 */
#include "ui/ForecastCanvas.h"

namespace veltrana {
namespace {
void polyline(forms::Canvas& canvas, const std::vector<ChartPoint>& points) {
    // front() of an empty vector is undefined, so an empty series or forecast draws nothing.
    if (points.empty()) return;
    canvas.MoveTo(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
        canvas.LineTo(points[i].x, points[i].y);
}
} // namespace

void drawForecastChart(forms::Image& image, const ForecastResult& result) {
    const ChartDrawing d = chartDrawing(result, image.picture().width(), image.picture().height());
    forms::Canvas& canvas = image.canvas();
    // One refresh for the whole chart rather than one per line.
    std::function<void()> refresh = std::move(canvas.changed);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly to keep
    // the strokes below from refreshing.
    canvas.changed = nullptr;
    canvas.Ellipse(d.clearFrom.x, d.clearFrom.y, d.clearTo.x, d.clearTo.y);
    canvas.setPenColor(forms::clBlack);
    if (d.axis) {
        canvas.MoveTo(d.axis->from.x, d.axis->from.y);
        canvas.LineTo(d.axis->to.x, d.axis->to.y);
    }
    polyline(canvas, d.series);
    canvas.setPenColor(forms::clRed);
    polyline(canvas, d.forecast);
    canvas.changed = std::move(refresh);
    if (canvas.changed) canvas.changed();
}

} // namespace veltrana

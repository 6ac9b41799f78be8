#pragma once
// Draws the forecast chart on a picture's canvas.
#include "session/ForecastChart.h"
#include "ui/forms/Controls.h"

namespace veltrana {

// Replays chartDrawing(result) on the image: white clearing ellipse, black axis and
// series, red forecast. The picture is refreshed once, at the end.
void drawForecastChart(forms::Image& image, const ForecastResult& result);

} // namespace veltrana

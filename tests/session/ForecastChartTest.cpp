#include "session/ForecastChart.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(ForecastChartTest, RowsOfBothLayouts) {
    struct Case {
        float value, scale;
        bool axis;
        int row;
    };
    const Case cases[] = {
        {40, 40, true, 10},
        {0, 40, true, 60},
        {-40, 40, true, 110},
        {20, 40, true, 35},
        {40, 40, false, 20},
        {0, 40, false, 120},
        {241, 200, false, 0},           // -0.5 truncates to 0
        {-1, 200, false, 120},          // 120.5 truncates toward zero
        {0.5f, 0, false, 70},           // a scale of 0 divides by 1
        {1e30f, 1e-30f, false, -32767}, // far off the picture, clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(chartRow(c.value, c.scale, c.axis), c.row)
            << c.value << "/" << c.scale << (c.axis ? " axis" : "");
}

TEST(ForecastChartTest, GeometryOfAForecastInsideTheSeries) {
    ForecastResult r;
    r.series = {0, 10, 20, 30, 40};
    r.forecast = {15, 25, 35};
    r.origin = 2; // the start point is position 3
    r.steps = 3;
    r.scale = 40;
    ChartDrawing d = chartDrawing(r);
    EXPECT_EQ(d.clearFrom, (ChartPoint{-1000, -1000}));
    EXPECT_EQ(d.clearTo, (ChartPoint{1059, 363}));
    EXPECT_FALSE(d.axis);
    // Series from x_5 back to x_1; position t at 330 - 2 (o + c - t).
    EXPECT_EQ(d.series, (std::vector<ChartPoint>{{330, 20}, {328, 45}, {326, 70}, {324, 95}, {322, 120}}));
    // Forecast from f_3 (position 5, x = 330) back to f_1.
    EXPECT_EQ(d.forecast, (std::vector<ChartPoint>{{330, 32}, {328, 57}, {326, 82}}));

    r.anyNegative = true;
    d = chartDrawing(r);
    ASSERT_TRUE(d.axis);
    EXPECT_EQ(d.axis->from, (ChartPoint{0, 60}));
    EXPECT_EQ(d.axis->to, (ChartPoint{352, 60}));
    EXPECT_EQ(d.series.front(), (ChartPoint{330, 10}));
}

TEST(ForecastChartTest, OneStepAndOneValueDrawNoLine) {
    ForecastResult r;
    r.series = {5};
    r.forecast = {5};
    r.origin = 1;
    r.steps = 1;
    r.scale = 5;
    ChartDrawing d = chartDrawing(r);
    EXPECT_EQ(d.forecast, (std::vector<ChartPoint>{{330, 20}}));
    EXPECT_EQ(d.series, (std::vector<ChartPoint>{{328, 20}}));
}

} // namespace
} // namespace veltrana

#pragma once
// The limits of a forecast: "Quantity:" (steps) and "Use Last Numbers:" offer
// 1 .. 1000 in the window and on the command line, and the forecast holds at most
// kMaxForecastSteps steps.
namespace veltrana {

constexpr int kMaxForecastSteps = 1000;
constexpr int kMaxLastNumbers = 1000;

} // namespace veltrana

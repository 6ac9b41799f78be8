#pragma once
// The plan's method codes and the limits of a plan and a series.
namespace veltrana {

// Method codes: the only codes in plans (the run records them, a saved analysis keeps them).
constexpr int kMethodTrend = 1;
constexpr int kMethodArima = 7;
// Exponential smoothing, Theta, the method choice or the combination (workfiles/ClosingStep.h).
// It closes the plan like ARIMA but is never written to "analysis.tmp", which a copy that
// knows only the eight members checks code by code.
constexpr int kMethodClosing = 8;

// A plan holds steps 1..kMaxPlanSteps (entry 0 of methodSteps is never used).
constexpr int kMaxPlanSteps = 9;

// The largest series the program takes.
constexpr int kMaxSeriesLength = 999;

} // namespace veltrana

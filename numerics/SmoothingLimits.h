#pragma once
// The limits of the smoothing sums: the window length k and the step s are 1 .. 10000
// in the window and on the command line; the source file gives at most
// kMaxTotaliserValues numbers.
namespace veltrana {

constexpr int kMaxSmoothingWindow = 10000;
constexpr int kMaxTotaliserValues = 1999;

} // namespace veltrana

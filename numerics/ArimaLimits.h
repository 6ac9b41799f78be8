#pragma once
// The limits of an ARIMA step, shared by the dialog, the command line, the fit and the
// check of a saved record.
namespace veltrana {

// p and q 0 .. kMaxArimaOrder (the fit takes no more), d 0 .. kMaxDifferencing.
constexpr int kMaxArimaOrder = 20;
constexpr int kMaxDifferencing = 100;
// The dialog's "Count" (values the fit takes) 1 .. kMaxArimaCount.
constexpr int kMaxArimaCount = 10000;
// The automatic search: p, q <= kDefaultSearchOrder unless widened to kMaxSearchOrder.
constexpr int kDefaultSearchOrder = 5;
constexpr int kMaxSearchOrder = 10;
constexpr int kMaxSearchDifferencing = 2;

} // namespace veltrana

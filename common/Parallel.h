#pragma once
// Spreading independent evaluations over threads. Each index is computed exactly as the
// serial loop would compute it, so results never depend on the thread count.
#include <functional>

namespace veltrana {

// Runs body(i) for every i in [0, count), spread over up to workerThreadCount()
// threads, or maxThreads when that is positive (serially when count < minParallel or
// only one thread is allowed). Indices are handed out one at a time in increasing order
// as threads become free. When bodies throw, the exception of the lowest index is
// rethrown after all have ended.
void parallelFor(int count, const std::function<void(int)>& body, int minParallel = 2, int maxThreads = 0);

} // namespace veltrana

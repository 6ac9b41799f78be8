#pragma once
// How many threads a parallel computation may use.

namespace veltrana {

// The environment variable VELTRANA_THREADS when it holds a positive integer (1 forces
// one thread), otherwise the number of hardware threads (at least 1).
int workerThreadCount();

} // namespace veltrana

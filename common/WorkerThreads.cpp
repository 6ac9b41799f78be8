#include "common/WorkerThreads.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace veltrana {

int workerThreadCount() {
    if (const char* env = std::getenv("VELTRANA_THREADS")) {
        int n = 0;
        const char* end = env + std::strlen(env);
        auto [p, ec] = std::from_chars(env, end, n);
        if (ec == std::errc() && p == end && n > 0) return n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

} // namespace veltrana

#pragma once
// Times a computation of the program and its plain transcription turn about in each
// iteration, so both see the same machine; the program's time is the iteration's.
// Counters: "x_plain", the plain one's time over the program's, and "plain_ms".
#include <benchmark/benchmark.h>

#include <chrono>

namespace veltrana::bench {

template <class Program, class Plain>
void timeSideBySide(benchmark::State& state, Program program, Plain plain) {
    using Clock = std::chrono::steady_clock;
    double programTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(program());
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(elapsed);
        programTime += elapsed;
        t0 = Clock::now();
        benchmark::DoNotOptimize(plain());
        plainTime += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.counters["x_plain"] = plainTime / programTime;
    state.counters["plain_ms"] = 1000 * plainTime / static_cast<double>(state.iterations());
}

} // namespace veltrana::bench

#pragma once
// Times a computation of the program and its plain transcription turn about in each
// iteration, so both see the same machine; the program's time is the iteration's.
// Counters: "x_plain", the plain one's time over the program's, and "plain_ms".
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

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

// CPU time of the whole process so far (all its threads), in seconds.
inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// As timeSideBySide, in process CPU time, with the other one's counters named
// "x_" + name (its time over the program's) and name + "_cpu_ms".
template <class Program, class Other>
void timeSideBySideCpu(benchmark::State& state, Program program, Other other, const std::string& name) {
    double programTime = 0, otherTime = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        benchmark::DoNotOptimize(program());
        const double elapsed = cpuSeconds() - t0;
        state.SetIterationTime(elapsed);
        programTime += elapsed;
        t0 = cpuSeconds();
        benchmark::DoNotOptimize(other());
        otherTime += cpuSeconds() - t0;
    }
    state.counters["x_" + name] = otherTime / programTime;
    state.counters[name + "_cpu_ms"] = 1000 * otherTime / static_cast<double>(state.iterations());
}

} // namespace veltrana::bench

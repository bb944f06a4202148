#pragma once
// A benchmark's figure beside its goal and its floor, as counters on its line of the output:
// goal_ms (the time the work is to take, in milliseconds, on this machine) and floor_ms (the
// least the same work costs here: the plain SQL of it, timed in the same run after the
// figure's own runs, median of three), with floor_cpu_ms, its processor time, beside the
// line's CPU column on a loaded machine. The figure itself is the line's time.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>

#include <time.h>

#include <algorithm>
#include <array>
#include <functional>

namespace orvanta::bench {

// The medians of three runs of `work`, in milliseconds: wall time and this thread's processor
// time.
struct Timed {
    double wallMs = 0;
    double cpuMs = 0;
};

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline Timed medianMs(const std::function<void()>& work) {
    std::array<double, 3> wall{}, cpu{};
    for (size_t i = 0; i < wall.size(); ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        work();
        cpu[i] = threadCpuMs() - cpuStart;
        wall[i] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[1], cpu[1]};
}

inline void goal(benchmark::State& state, double goalMs) { state.counters["goal_ms"] = goalMs; }

inline void goalAndFloor(benchmark::State& state, double goalMs,
                         const std::function<void()>& floor) {
    goal(state, goalMs);
    const Timed t = medianMs(floor);
    state.counters["floor_ms"] = t.wallMs;
    state.counters["floor_cpu_ms"] = t.cpuMs;
}

}  // namespace orvanta::bench

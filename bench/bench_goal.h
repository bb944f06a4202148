#pragma once
// A benchmark's figure beside its goal and its floor, as counters on its line of the output:
// goal_ms (the time the work is to take, in milliseconds, on this machine) and floor_ms (the
// least the same work costs here: the plain SQL of it, timed in the same run after the
// figure's own runs, median of three). The figure itself is the line's time.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <array>
#include <functional>

namespace orvanta::bench {

// The median wall time of three runs of `work`, in milliseconds.
inline double medianMs(const std::function<void()>& work) {
    std::array<double, 3> ms{};
    for (double& m : ms) {
        QElapsedTimer timer;
        timer.start();
        work();
        m = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

inline void goal(benchmark::State& state, double goalMs) { state.counters["goal_ms"] = goalMs; }

inline void goalAndFloor(benchmark::State& state, double goalMs,
                         const std::function<void()>& floor) {
    goal(state, goalMs);
    state.counters["floor_ms"] = medianMs(floor);
}

}  // namespace orvanta::bench

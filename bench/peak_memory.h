#pragma once
// The process's peak resident memory so far (VmHWM), in MiB; 0 where the system does not say.
// peakMemory puts it on a benchmark's line as peak_rss_mb.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace orvanta::bench {

inline double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts this process's peak (VmHWM) again from the memory it holds now, so that the peak read
// after a stretch is that stretch's own and not a stretch's before it; false where the system
// cannot.
inline bool resetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return bool(refs);
}

// This process's peak memory as the line's peak_rss_mb.
inline void peakMemory(benchmark::State& state) { state.counters["peak_rss_mb"] = peakMiB(); }

// The page faults this process has taken so far that the system served without reading a file
// (first touches of fresh memory among them).
inline double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// A child's peak memory (its usage as wait4 gives it) as the line's peak_rss_mb.
inline void peakMemory(benchmark::State& state, const rusage& child) {
    state.counters["peak_rss_mb"] = static_cast<double>(child.ru_maxrss) / 1024.0;
}

}  // namespace orvanta::bench

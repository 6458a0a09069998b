#pragma once

// Timing helpers the benchmarks share. CPU time rather than wall time: it does not swing with the
// load of the (shared) machine the way wall time does.

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

inline double ClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double CpuSeconds() {
    return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Thread CPU time of f: painting into a memory bitmap is all on this thread.
inline double Seconds(const std::function<void()>& f) {
    const double start = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    f();
    return ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
}

inline double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Best round of each timed benchmark, in seconds, for the ratios.
inline std::map<std::string, double>& Best() {
    static std::map<std::string, double> best;
    return best;
}

// Times every round of body (process CPU time) and keeps the best under name.
template <class F> void Timed(benchmark::State& state, const char* name, F&& body) {
    for (auto _ : state) {
        const double start = CpuSeconds();
        body();
        const double s = CpuSeconds() - start;
        auto [it, fresh] = Best().emplace(name, s);
        if (!fresh) it->second = std::min(it->second, s);
    }
}

inline void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

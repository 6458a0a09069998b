#pragma once

// Downloaded-looking samples for the benchmarks: a slowly changing flow with noise, pressure that
// follows it. The same seed gives the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/Storage.h"

inline void AddDownloadedSamples(Storage& s, int record, int count, uint32_t& seed) {
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24) - 128;
    };
    for (int k = 0; k < count; ++k) {
        const double phase = k * 0.001 + record;
        const int flow = 4000 + static_cast<int>(3000 * std::sin(phase)) + noise();
        const int pressure = 400 + static_cast<int>(300 * std::cos(phase)) + noise() / 8;
        s.AddRawSample(std::clamp(flow, 0, 16383), std::clamp(pressure, 0, 1023));
    }
}

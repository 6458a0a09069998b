#pragma once

// A generated home as the program holds a recording: volume summed from the flow, times from the
// first sample. Header-only so the simulated meter's library does not take in the record type.

#include <cmath>

#include "HomeSignal.h"
#include "data/Storage.h"

namespace sim {

inline Storage HomeToStorage(const HomeRecording& g) {
    Storage r(g.start, static_cast<int>(std::lround(g.intervalSeconds * 1000)), g.gallons ? 0 : 1,
              false);
    r.SetPressureUnit(g.pressureUnit);
    float volume = 0;
    const auto dt = static_cast<float>(g.intervalSeconds);
    for (std::size_t i = 0; i < g.flow.size(); ++i) {
        volume += g.flow[i] * dt / 60;
        r.AddSample(static_cast<float>(i + 1) * dt, g.flow[i], g.pressure[i], volume);
    }
    return r;
}

} // namespace sim

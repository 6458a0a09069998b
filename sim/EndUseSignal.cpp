#include "EndUseSignal.h"

#include <algorithm>
#include <cmath>

#include "SimSignal.h"

namespace sim {

const char* const kEndUseKinds[6] = {"toilet",          "tap",       "shower", "bath",
                                     "washing-machine", "irrigation"};

namespace {

// A value between lo and hi picked by key.
double Pick(uint64_t key, double lo, double hi) {
    return lo + (hi - lo) * (Noise(key) + 1.0) / 2.0;
}

struct Signature {
    double level;    // litres per minute while fully open
    double duration; // seconds
    double ramp;     // seconds to open and to close
    double tail;     // share of the event spent tailing off to a fifth of the level
};

// Within the published signatures of each use, so the rules must cover their full spread.
Signature Draw(const std::string& use, uint64_t key) {
    const auto pick = [&](int n, double lo, double hi) { return Pick(key * 31 + n, lo, hi); };
    if (use == "toilet") {
        // A cistern of 4.5-12 L refilled at 7-13 L/min in 30-100 s, the float valve closing
        // over the last 40 %.
        const double level = pick(1, 7, 13);
        const double litres = pick(2, 4.5, 12);
        const double duration = std::clamp(litres * 60 / (0.84 * level), 30.0, 100.0);
        return {level, duration, 1, 0.4};
    }
    if (use == "tap") {
        // 3-50 s at 2-8 L/min, never more than about 4 L.
        const double level = pick(1, 2, 8);
        return {level, std::min(pick(2, 3, 50), 3.8 * 60 / level), 1, 0};
    }
    if (use == "shower") return {pick(1, 6, 12), pick(2, 240, 900), 4, 0};
    if (use == "bath") return {pick(1, 13, 20), pick(2, 300, 600), 3, 0};
    if (use == "washing-machine") return {pick(1, 8, 11), pick(2, 120, 210), 2, 0};
    if (use == "irrigation") return {pick(1, 12.5, 20), pick(2, 900, 2400), 10, 0};
    return {5, 60, 1, 0};
}

} // namespace

std::vector<double> DrawUse(const std::string& use, uint64_t key, double sampleSeconds) {
    const Signature s = Draw(use, key);
    const auto n = static_cast<std::size_t>(std::max(1.0, std::round(s.duration / sampleSeconds)));
    std::vector<double> flow(n);
    const double tailFrom = s.duration * (1 - s.tail);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = (static_cast<double>(i) + 0.5) * sampleSeconds;
        double envelope = std::min({1.0, t / s.ramp, (s.duration - t) / s.ramp});
        if (s.tail > 0 && t > tailFrom)
            envelope = std::min(envelope, 1 - 0.8 * (t - tailFrom) / (s.duration - tailFrom));
        const double wander = 0.3 * std::sin(t / 20.0) + 0.2 * Noise(key ^ (i * 7919));
        flow[i] = std::max(0.0, (s.level + wander) * std::max(envelope, 0.0));
    }
    return flow;
}

float MeterReading(double flow, uint64_t key) {
    if (!(flow > 0)) return 0;
    return static_cast<float>(std::max(0.0, std::round(flow + Noise(key))));
}

EndUseRecording MakeEndUseRecording(const std::vector<std::string>& uses, uint64_t seed,
                                    int intervalMs, double leakRate) {
    EndUseRecording r;
    r.intervalMs = intervalMs;
    const double dt = intervalMs / 1000.0;
    std::vector<double> truth;
    const auto idle = [&](uint64_t key) {
        const auto n = static_cast<std::size_t>(Pick(key, 30, 300) / dt);
        truth.insert(truth.end(), n, 0.0);
    };
    idle(seed);
    for (std::size_t u = 0; u < uses.size(); ++u) {
        const uint64_t key = seed * 1000003 + u;
        const std::vector<double> flow = DrawUse(uses[u], key, dt);
        double volume = 0;
        for (double q : flow)
            volume += q * dt / 60;
        r.uses.push_back({uses[u], static_cast<double>(truth.size()) * dt,
                          static_cast<double>(flow.size()) * dt, volume});
        truth.insert(truth.end(), flow.begin(), flow.end());
        idle(key ^ 0xABCDEFull);
    }
    r.flow.reserve(truth.size());
    r.pressure.reserve(truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const double q = truth[i] + leakRate;
        r.flow.push_back(MeterReading(q, seed ^ (i * 2654435761u)));
        r.pressure.push_back(static_cast<float>(4.2 - 0.008 * q * q + 0.02 * Noise(seed + i)));
    }
    return r;
}

} // namespace sim

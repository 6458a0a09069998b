#pragma once

// Synthetic household water use with known answers: events drawn within the published
// signatures of each end use, idle stretches between them, optionally a leak under it all, as
// the meter reports them (whole units per minute with a jitter of one either way).

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The uses this draws: "toilet", "tap", "shower", "bath", "washing-machine", "irrigation".
extern const char* const kEndUseKinds[6];

struct DrawnUse {
    std::string use;
    double start = 0;    // seconds from the recording's start
    double duration = 0; // seconds
    double volume = 0;   // litres, before the meter's rounding
};

struct EndUseRecording {
    int intervalMs = 1000;
    std::vector<float> flow;     // litres per minute, as the meter reads it
    std::vector<float> pressure; // bar
    std::vector<DrawnUse> uses;
};

// One event of a use, true flow per sample; key picks its length, level and shape.
std::vector<double> DrawUse(const std::string& use, uint64_t key, double sampleSeconds);

// What the meter reads of a true flow: rounded to whole units after a jitter of up to one,
// never below zero, and zero when nothing flows.
float MeterReading(double flow, uint64_t key);

// The uses in order, 30 s to 5 min apart, under a steady leak of leakRate litres per minute
// (none at 0). The same arguments give the same recording.
EndUseRecording MakeEndUseRecording(const std::vector<std::string>& uses, uint64_t seed,
                                    int intervalMs = 1000, double leakRate = 0);

} // namespace sim

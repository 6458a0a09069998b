#pragma once

// Recordings of whole homes with known answers, as messy as real ones: uses that overlap,
// appliance cycles (washing-machine loads of either kind, dishwasher cycles), irrigation zones
// back to back, a hose left running, a toilet's flapper refilling through the night, a slow
// leak read as 0 and 1, in litres or US gallons, bar or psi, at sample periods from 0.1 to
// 15.9 s, read as the meter reads (whole units after a jitter of one either way).

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct TrueUse {
    std::string use;     // the analysis's name: "toilet", "tap", ..., "toilet-leak"
    double start = 0;    // seconds from the record's start
    double duration = 0; // seconds
    double volume = 0;   // litres
    int group = 0;       // the load, cycle or night of refills it belongs to (0 none)
    bool onTop = false;  // drawn over another use
};

struct HomeRecording {
    double intervalSeconds = 1;
    bool gallons = false;
    char pressureUnit = 'b';
    std::string start = "01/03/2026 00:00:00"; // D/M/YYYY H:MM:SS
    std::vector<float> flow;                   // per minute in the record's unit, as read
    std::vector<float> pressure;
    std::vector<TrueUse> uses;
    double leakRate = 0; // litres per minute flowing under it all (0: none)
    // Flow tests: the supply's static pressure and its flow at residualPressure (per minute in
    // the record's unit).
    double staticPressure = 0, residualPressure = 0, flowAtResidual = 0;
};

// How a recording is read: sample period, units, the hour it starts at.
struct HomeFormat {
    double intervalSeconds = 1;
    bool gallons = false;
    char pressureUnit = 'b';
    int startHour = 0;
};

// A format drawn from the seed: periods from 0.1 to 15.9 s (mostly short), either unit.
HomeFormat DrawFormat(uint64_t seed);

// A day of a busy family: toilets, taps (some of 4-8 L), hand-washes, showers, a bath, a
// washing-machine load, a dishwasher cycle, sometimes irrigation; uses may overlap.
HomeRecording BusyDay(uint64_t seed, const HomeFormat& format);

// A few minutes holding one use over another: 0 a toilet refill during a shower, 1 a tap
// during a washing-machine fill, 2 two taps, 3 a hand-wash during a toilet refill.
inline constexpr int kOverlapKinds = 4;
HomeRecording Overlap(int kind, uint64_t seed, const HomeFormat& format);

// 22:00 to 08:00 with a flapper letting a toilet refill 1-3 L every 15-40 min from about
// 23:00 to 06:40, and a few uses of the night.
HomeRecording FlapperNight(uint64_t seed, const HomeFormat& format);

// A day of ordinary use over a slow leak of rate litres per minute.
HomeRecording LeakyDay(uint64_t seed, const HomeFormat& format, double rate);

// Garden watering: 0 three to five zones back to back (0 to 60 s apart, 25-45 L/min), 1 a hose
// left running 2 h at 12-18 L/min, 2 one long watering; with a few uses of the house.
HomeRecording Watering(int kind, uint64_t seed, const HomeFormat& format);

// A flow test: static pressure held, then flow raised in held steps until the pressure fell
// 25-45 %, each step held 20-60 s; the residual at 20 psi or 1.4 bar.
HomeRecording SupplyTest(uint64_t seed, const HomeFormat& format);

} // namespace sim

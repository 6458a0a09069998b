#pragma once

// What the simulated meter measures: flow events shaped like real water use, the line pressure
// that sags while water flows, and the raw 14-bit flow / 10-bit pressure counts they become.
// Also the calendar and BCD helpers the meter's clock and directory need.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "SimMeter.h"

namespace sim {

uint8_t ToBcd(int value);              // 0..99
std::optional<int> FromBcd(uint8_t b); // none when a nibble is above 9

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// Seconds since 1970 of a calendar date and time, and back (proleptic Gregorian, no zones).
int64_t ToEpoch(const DateTime& t);
DateTime FromEpoch(int64_t seconds);
int DaysInMonth(int year, int month);
int Weekday(const DateTime& t); // 1 = Monday .. 7 = Sunday

// The meter's pressure calibration and volume unit, as its settings block holds them.
struct Calibration {
    uint8_t zero = 102;
    uint8_t scaleWhole = 12;
    uint8_t scaleHundredths = 50;
    bool litres = true;
};

struct FlowShape {
    double level = 8;         // steady flow, litres per minute
    double rampSeconds = 3;   // opening and closing
    double ripple = 0.3;      // slow wander of the steady flow, litres per minute
    double ripplePeriod = 40; // seconds
    double staticBar = 4.2;   // line pressure with no flow
};

// Known event kinds: "tap", "shower", "irrigation".
std::optional<FlowShape> ShapeByName(const std::string& kind);

// Flow in litres per minute t seconds into an event of the given length; key seeds the noise.
double EventFlow(const FlowShape& shape, double t, double duration, uint64_t key);
// Line pressure in bar at a flow: the static pressure less the pipe loss, with a little noise.
double LinePressure(const FlowShape& shape, double flow, uint64_t key);
// Raw counts as the meter stores them.
std::pair<uint16_t, uint16_t> ToRaw(double flowLitresPerMinute, double bar, const Calibration& c);

// A whole recorded event, sampled at periodMs.
Recording MakeEvent(const FlowShape& shape, const DateTime& start, int seconds, int periodMs,
                    const Calibration& c);

// What live logging sees t seconds after it was switched on: water drawn now and then.
std::pair<uint16_t, uint16_t> LiveSample(double t, uint64_t n, const Calibration& c);

// Deterministic noise in [-1, 1).
double Noise(uint64_t key);

} // namespace sim

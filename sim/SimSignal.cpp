/*
 * Turns a described water draw into the raw counts a meter would store. A FlowShape and a time
 * give a flow, the flow gives a line pressure, and ToRaw scales both by the calibration. MakeEvent
 * runs that chain over one recording, LiveSample over an endless cycle of draws. No state is kept:
 * noise is hashed from the caller's key, so equal inputs give equal samples.
 */
#include "SimSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kPsiPerBar = 14.504;
constexpr double kLitresPerGallon = 3.78541;

// Scrambles the whole key, so that neighbours such as seed + 1 and seed + 2 give unrelated noise.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Days since 1970-01-01 of a civil date (valid for every year the meter can hold).
int64_t DaysFromCivil(int y, int m, int d) {
    // The year starts in March here, which puts the leap day last: 2024-02-29 becomes day 365 of
    // year 2023.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

uint8_t ToBcd(int value) {
    value = std::clamp(value, 0, 99);
    // Each full ten skips the six unused codes of a nibble: 47 + 6 * 4 is 71, or 0x47.
    return static_cast<uint8_t>(value + 6 * (value / 10));
}

std::optional<int> FromBcd(uint8_t b) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

int64_t ToEpoch(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime FromEpoch(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so -1 first gives day 0 and rest -1; this makes it day -1 at
    // 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Leap days come out before the division by 365: the last day of an era, 146096, gives 145999
    // / 365, so year 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    DateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int Weekday(const DateTime& t) {
    const int64_t days = DaysFromCivil(t.year, t.month, t.day); // 1970-01-01 was a Thursday
    // The inner + 7 keeps the remainder positive for days before 1970; day 0 gives 3 + 1 = 4,
    // Thursday.
    return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}

double Noise(uint64_t key) {
    return static_cast<double>(Mix(key) >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

std::optional<FlowShape> ShapeByName(const std::string& kind) {
    if (kind == "tap") return FlowShape{7.5, 1.5, 0.4, 25, 4.2};
    if (kind == "shower") return FlowShape{9.5, 6, 0.8, 55, 4.2};
    if (kind == "irrigation") return FlowShape{16, 15, 0.5, 300, 4.0};
    return std::nullopt;
}

double EventFlow(const FlowShape& shape, double t, double duration, uint64_t key) {
    if (t < 0 || t > duration) return 0;
    double envelope = 1;
    if (shape.rampSeconds > 0) {
        // Ramp up, plateau, ramp down: a shower ramps for 6 seconds, so 3 seconds in it runs at
        // half flow. A draw shorter than two ramps never reaches full flow.
        envelope = std::min({1.0, t / shape.rampSeconds, (duration - t) / shape.rampSeconds});
    }
    const double wander = shape.ripple * std::sin(2 * std::numbers::pi * t / shape.ripplePeriod);
    const double flow = (shape.level + wander + 0.15 * Noise(key)) * envelope;
    return std::max(0.0, flow);
}

double LinePressure(const FlowShape& shape, double flow, uint64_t key) {
    // Pipe loss grows with the square of the flow: about 0.8 bar at 10 L/min.
    const double loss = 0.008 * flow * flow;
    // The altered key keeps the pressure noise apart from the flow noise, which uses the same key
    // unaltered.
    return std::max(0.0, shape.staticBar - loss + 0.03 * Noise(key ^ 0x5A5A5A5Aull));
}

std::pair<uint16_t, uint16_t> ToRaw(double flowLitresPerMinute, double bar, const Calibration& c) {
    const double flow = c.litres ? flowLitresPerMinute : flowLitresPerMinute / kLitresPerGallon;
    const double scale = c.scaleWhole + c.scaleHundredths / 100.0;
    // With the default calibration, 4.2 bar gives 102 + 4.2 * 14.504 * 12.5, stored as 863.
    const double pressure = c.zero + bar * kPsiPerBar * scale;
    return {static_cast<uint16_t>(std::clamp<long>(std::lround(flow), 0, 0x3FFF)),
            static_cast<uint16_t>(std::clamp<long>(std::lround(pressure), 0, 0x3FF))};
}

Recording MakeEvent(const FlowShape& shape, const DateTime& start, int seconds, int periodMs,
                    const Calibration& c) {
    Recording r;
    r.year = start.year;
    r.month = start.month;
    r.day = start.day;
    r.hour = start.hour;
    r.minute = start.minute;
    r.second = start.second;
    periodMs = std::max(periodMs, 1);
    const int count = static_cast<int>(int64_t{seconds} * 1000 / periodMs);
    // The shift leaves 20 bits for the sample index, so events that start in different seconds
    // share no noise keys below 1048576 samples.
    const uint64_t seed = static_cast<uint64_t>(ToEpoch(start)) << 20;
    r.samples.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const double t = i * periodMs / 1000.0;
        const double flow = EventFlow(shape, t, seconds, seed + i);
        r.samples.push_back(ToRaw(flow, LinePressure(shape, flow, seed + i), c));
    }
    return r;
}

std::pair<uint16_t, uint16_t> LiveSample(double t, uint64_t n, const Calibration& c) {
    // Every three minutes: a few quiet seconds, two minutes of water at a level that varies
    // from one draw to the next, then quiet again.
    constexpr double kCycle = 180, kQuiet = 5, kDraw = 120;
    const int64_t cycle = static_cast<int64_t>(std::floor(t / kCycle));
    FlowShape shape{8 + 4 * Noise(static_cast<uint64_t>(cycle) * 7919), 4, 0.6, 30, 4.2};
    // The offset is negative in the quiet seconds and above kDraw after the draw, and EventFlow
    // returns 0 for both. At t = 365 the third cycle's draw begins.
    const double flow = EventFlow(shape, t - cycle * kCycle - kQuiet, kDraw, n);
    return ToRaw(flow, LinePressure(shape, flow, n), c);
}

} // namespace sim

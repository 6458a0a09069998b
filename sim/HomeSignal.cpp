/*
 * Builds recordings of whole homes whose true uses are known. Most generators here create a Home,
 * which lays each use's flow onto a shared array of true flow in litres per minute, notes the use,
 * and at the end turns the array into meter readings and pressures through Read. A leak is added
 * in that last step, as is the change to gallons or psi. Draws come one after another from the
 * Home's random engine, so adding, removing or reordering a draw changes what follows for the same
 * seed. SupplyTest works without a Home and writes flow and pressure directly, in the record's
 * units.
 */
#include "HomeSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "EndUseSignal.h"
#include "SimSignal.h"

namespace sim {

namespace {

constexpr double kLitresPerGallon = 3.785411784;

class Random {
  public:
    // The wrapping multiplication spreads neighbouring seeds far apart before they reach the
    // engine; seed 0 starts it at 12345.
    explicit Random(uint64_t seed) : m_engine(seed * 0x9E3779B97F4A7C15ull + 12345) {}
    // Keeps the top 53 bits of a draw, as many as a double holds exactly, and divides by 2^53 for
    // a fraction from 0 up to but not including 1. A standard distribution could give other values
    // under another library.
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(m_engine() >> 11) / 9007199254740992.0;
    }
    // Both ends are included: Int(0, 2) draws below 3 and cuts off the fraction, giving 0, 1 or 2.
    // The tiny subtraction keeps rounding from ever reaching hi + 1, which matters where the
    // result is an array index.
    int Int(int lo, int hi) { return lo + static_cast<int>(Uniform(0, hi - lo + 1 - 1e-9)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    uint64_t Key() { return m_engine(); }

  private:
    std::mt19937_64 m_engine;
};

// How a use's valve opens, holds and closes: the flow at t seconds from its start.
struct Shape {
    double level = 5; // litres per minute, fully open
    double duration = 30;
    double ramp = 1;     // seconds to open and to close
    double tail = 0;     // share of the use spent tailing off (a cistern's float valve)
    double tailTo = 0.2; // the share of the level the tail ends at
    double wander = 0.3; // slow drift of a hand-set tap, litres per minute
    // The envelope is the lowest of full flow, the opening ramp, the closing ramp and the tail.
    // With a ramp of 4 s the flow is at half after 2 s. ramp must be above zero, since it divides.
    double Flow(double t, uint64_t key) const {
        if (t < 0 || t > duration) return 0;
        double envelope = std::min({1.0, t / ramp, (duration - t) / ramp});
        const double tailFrom = duration * (1 - tail);
        // The tail falls in a straight line from full flow to tailTo. For a 50 s use with tail 0.4
        // and tailTo 0.2 it begins at 30 s, and at 40 s the envelope is 1 - 0.8 * 10 / 20 = 0.6.
        if (tail > 0 && t > tailFrom)
            envelope =
                std::min(envelope, 1 - (1 - tailTo) * (t - tailFrom) / (duration - tailFrom));
        // The key shifts the phase of the drift, so two uses of the same shape need not wander
        // alike.
        const double drift = wander * std::sin(t / 23.0 + static_cast<double>(key % 97));
        return std::max(0.0, (level + drift) * std::max(envelope, 0.0));
    }
    double Volume() const {
        double v = 0;
        for (double t = 0.05; t < duration; t += 0.1)
            v += Flow(t, 0) * 0.1 / 60;
        return v;
    }
};

// Holds one home while its uses are laid down. Add may be called in any order of time and uses may
// overlap; Read is called once they are all in.
class Home {
  public:
    Home(uint64_t seed, const HomeFormat& format, double hours)
        : m_random(seed), m_format(format), m_seed(seed) {
        // The length is fixed here and a part sample is dropped: 24 hours at 15.9 s gives 5433
        // samples.
        m_truth.assign(static_cast<std::size_t>(hours * 3600 / format.intervalSeconds), 0.0);
    }
    Random& R() { return m_random; }
    double Seconds() const {
        return static_cast<double>(m_truth.size()) * m_format.intervalSeconds;
    }

    // Adds the use onto whatever already flows, so overlapping uses sum. Flow is taken at the
    // middle of each sample. The noted volume covers this use alone, in litres before any
    // rounding, and counts just the samples inside the record. Each call takes one draw for the
    // key.
    void Add(const std::string& use, double start, const Shape& shape, int group = 0,
             bool onTop = false) {
        const double dt = m_format.intervalSeconds;
        const uint64_t key = m_random.Key();
        double volume = 0;
        // Rounding down can pick a sample whose middle lies before the start, where Flow gives 0:
        // with 10 s samples and a start at 17 s, sample 1 has its middle at 15 s, so t is -2.
        const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(start / dt)));
        for (std::size_t i = first; i < m_truth.size(); ++i) {
            const double t = (static_cast<double>(i) + 0.5) * dt - start;
            if (t > shape.duration) break;
            const double q = shape.Flow(t, key);
            m_truth[i] += q;
            volume += q * dt / 60;
        }
        // A use starting past the end of the record left no flow, so it is not listed among the
        // true uses.
        if (start < Seconds()) m_uses.push_back({use, start, shape.duration, volume, group, onTop});
    }

    Shape Toilet() {
        Shape s;
        s.level = m_random.Uniform(7, 13);
        const double litres = m_random.Uniform(4.5, 12);
        s.tail = m_random.Uniform(0.3, 0.45);
        s.tailTo = m_random.Uniform(0.15, 0.3);
        // The tail averages (1 + tailTo) / 2 of the level, which the divisor allows for. With tail
        // 0.4 and tailTo 0.2 the mean is 0.84 of the level, so 9 L at 10 L/min takes about 64 s.
        // The clamp wins over the drawn litres: 12 L at 7 L/min would need 122 s and is cut to 100
        // s.
        s.duration =
            std::clamp(litres * 60 / ((1 - s.tail * (1 - s.tailTo) / 2) * s.level), 30.0, 100.0);
        return s;
    }
    Shape Tap(bool big = false) {
        Shape s;
        if (big) {
            // Filling a pot or a kettle in the sink: slow and long.
            s.level = m_random.Uniform(3, 6);
            // Litres are drawn and turned into time: 6 L at 4 L/min runs 90 s. The nominal 4.5 to
            // 8 L stays above the 3.8 L limit of an ordinary tap use.
            s.duration = m_random.Uniform(4.5, 8) * 60 / s.level;
        } else {
            s.level = m_random.Uniform(2, 8);
            // Caps the nominal volume at 3.8 L, so at 8 L/min the tap runs at most 28.5 s.
            s.duration = std::min(m_random.Uniform(3, 50), 3.8 * 60 / s.level);
        }
        return s;
    }
    Shape HandWash() {
        Shape s;
        s.level = m_random.Uniform(3.5, 6);
        s.duration = m_random.Uniform(10, 25);
        return s;
    }
    Shape Shower() {
        Shape s;
        s.level = m_random.Uniform(6, 12);
        s.duration = m_random.Uniform(240, 900);
        s.ramp = 4;
        s.wander = 0.4;
        return s;
    }
    Shape Bath() {
        Shape s;
        s.level = m_random.Uniform(13, 20);
        s.duration = m_random.Uniform(300, 600);
        s.ramp = 3;
        return s;
    }
    // Draws a level and a volume and derives the duration from them. Callers that pass 0 for both
    // litre bounds get a duration of 0 and must set their own before adding the shape.
    Shape Fill(double lo, double hi, double litresLo, double litresHi) {
        Shape s;
        s.level = m_random.Uniform(lo, hi);
        s.duration = m_random.Uniform(litresLo, litresHi) * 60 / s.level;
        s.ramp = 1.5;
        s.wander = 0.15;
        return s;
    }

    // A washing-machine load from start: a front-loader's short fills (wash, then rinses), a
    // top-loader's two big fills, or a classic machine's two or three fills of minutes.
    double WasherLoad(double start, int group) {
        const int kind = m_random.Int(0, 2);
        std::vector<double> at;
        // Points at the fill of the chosen machine and is called once per entry in at, so each
        // fill of a load draws its own level and volume.
        Shape (Home::*fill)() = nullptr;
        if (kind == 0) {
            at = {0, m_random.Uniform(100, 200), m_random.Uniform(1500, 2100),
                  m_random.Uniform(2700, 3300)};
            if (m_random.Chance(0.5)) at.push_back(at[3] + m_random.Uniform(90, 180));
            fill = &Home::FrontFill;
        } else if (kind == 1) {
            at = {0, m_random.Uniform(1800, 2600)};
            fill = &Home::TopFill;
        } else {
            at = {0, m_random.Uniform(900, 1500)};
            if (m_random.Chance(0.5)) at.push_back(at[1] + m_random.Uniform(900, 1500));
            fill = &Home::ClassicFill;
        }
        for (double t : at)
            Add("washing-machine", start + t, (this->*fill)(), group);
        // Seconds counted from the load's start, not from the record's: five minutes after the
        // last fill begins.
        return at.back() + 300;
    }
    Shape FrontFill() { return Fill(6, 10, 5, 14); }
    Shape TopFill() { return Fill(12, 18, 35, 80); }
    Shape ClassicFill() { return Fill(8, 11, 17, 38); }

    void Dishwasher(double start, int group) {
        const int fills = m_random.Int(4, 6);
        double t = start;
        for (int i = 0; i < fills; ++i) {
            Add("dishwasher", t, Fill(2, 4.5, 2, 3.5), group);
            // The gap runs from start to start. A fill lasts at most 3.5 * 60 / 2 = 105 s, well
            // under the shortest gap of 300 s, so fills of one cycle do not overlap.
            t += m_random.Uniform(5, 13) * 60;
        }
    }

    HomeRecording Read() {
        HomeRecording r;
        r.intervalSeconds = m_format.intervalSeconds;
        r.gallons = m_format.gallons;
        r.pressureUnit = m_format.pressureUnit;
        char start[32];
        std::snprintf(start, sizeof start, "01/03/2026 %02d:00:00", m_format.startHour);
        r.start = start;
        r.uses = m_uses;
        // Uses were added by kind rather than by time, so they are put in order of start here.
        std::sort(r.uses.begin(), r.uses.end(),
                  [](const TrueUse& a, const TrueUse& b) { return a.start < b.start; });
        // Stays in litres per minute even when the flow is recorded in gallons.
        r.leakRate = m_leak;
        const double toUnit = m_format.gallons ? 1 / kLitresPerGallon : 1.0;
        const bool psi = m_format.pressureUnit == 'p';
        r.flow.reserve(m_truth.size());
        r.pressure.reserve(m_truth.size());
        for (std::size_t i = 0; i < m_truth.size(); ++i) {
            const double q = m_truth[i] + m_leak;
            // Units are changed before the meter rounds, so readings are whole gallons or whole
            // litres. The jitter is keyed by seed and sample index and takes nothing from
            // m_random.
            r.flow.push_back(MeterReading(q * toUnit, m_seed * 7919 + i * 2654435761u));
            // Pressure follows the true flow in litres per minute, leak included, not the rounded
            // reading: 50 L/min lowers it by 1 bar.
            const double bar = 4.2 - 0.004 * q * q / 10 + 0.02 * Noise(m_seed + i * 31);
            r.pressure.push_back(static_cast<float>(psi ? bar * 14.5038 : bar));
        }
        return r;
    }
    // Takes effect in Read, so the leak never enters the volumes noted by Add.
    void Leak(double rate) { m_leak = rate; }

  private:
    Random m_random;
    HomeFormat m_format;
    uint64_t m_seed;
    // True flow in litres per minute, one entry per sample, without the leak.
    std::vector<double> m_truth;
    std::vector<TrueUse> m_uses;
    double m_leak = 0;
};

// Times of day as seconds from the record's start (which is at format.startHour).
double At(const HomeFormat& f, double hour) {
    // Adding 48 keeps the argument positive, and the remainder carries hours before the start into
    // the next day. From a 22:00 start, 6.6 becomes 32.6, then 8.6 hours, or 30960 s.
    return std::fmod(hour - f.startHour + 48, 24) * 3600;
}

// Scattered uses of a house between two hours, none within a minute of another.
void HouseUses(Home& h, const HomeFormat& f, double fromHour, double toHour, int toilets,
               int taps) {
    for (int i = 0; i < toilets; ++i)
        h.Add("toilet", At(f, h.R().Uniform(fromHour, toHour)), h.Toilet());
    for (int i = 0; i < taps; ++i)
        h.Add("tap", At(f, h.R().Uniform(fromHour, toHour)), h.Tap());
}

} // namespace

HomeFormat DrawFormat(uint64_t seed) {
    // Altering the seed gives the format a stream of its own, apart from that of a Home made with
    // the same seed.
    Random r(seed ^ 0xF00Dull);
    HomeFormat f;
    // Repeated entries are weights: 1 s comes up three times in ten and 2 s twice.
    const double periods[] = {0.1, 0.5, 1, 1, 1, 2, 2, 5, 10, 15.9};
    f.intervalSeconds = periods[r.Int(0, 9)];
    f.gallons = r.Chance(0.35);
    f.pressureUnit = r.Chance(0.4) ? 'p' : 'b';
    return f;
}

HomeRecording BusyDay(uint64_t seed, const HomeFormat& format) {
    HomeFormat f = format;
    f.startHour = 0;
    Home h(seed, f, 24);
    Random& r = h.R();
    // The day's uses at their usual hours, placed apart so the counts stay known; overlaps
    // come from the appliances running while the house goes on.
    std::vector<std::pair<double, int>> slots; // hour, kind
    auto add = [&](int kind, int n, double from, double to) {
        for (int i = 0; i < n; ++i)
            slots.push_back({r.Uniform(from, to), kind});
    };
    add(0, r.Int(8, 12), 6, 23);  // toilets
    add(1, r.Int(18, 28), 6, 23); // taps
    add(2, r.Int(2, 4), 6, 23);   // big taps
    add(3, r.Int(3, 5), 6, 23);   // hand-washes
    add(4, r.Int(2, 3), 6, 9);    // showers
    add(4, r.Int(0, 1), 19, 22);
    add(5, r.Int(0, 1), 18, 21); // bath
    // The loop below pushes each use past the one before it, which works only in order of time.
    std::sort(slots.begin(), slots.end());
    double busyUntil = 0;
    for (auto [hour, kind] : slots) {
        // A use starts at its hour or 40 to 200 s after the previous one ends, whichever is later.
        // A tap wanted at 8:05 during a shower that ends at 8:10 starts between 8:10:40 and
        // 8:13:20.
        double t = std::max(At(f, hour), busyUntil + r.Uniform(40, 200));
        Shape s = kind == 0   ? h.Toilet()
                  : kind == 1 ? h.Tap()
                  : kind == 2 ? h.Tap(true)
                  : kind == 3 ? h.HandWash()
                  : kind == 4 ? h.Shower()
                              : h.Bath();
        const char* name = kind == 0 ? "toilet" : kind <= 3 ? "tap" : kind == 4 ? "shower" : "bath";
        h.Add(name, t, s);
        busyUntil = t + s.duration;
    }
    // The appliances ignore busyUntil, so they may run under the uses above. The load and the
    // dishwasher cycle both carry group 1; the use name tells them apart.
    h.WasherLoad(At(f, r.Uniform(9, 11)), 1);
    h.Dishwasher(At(f, r.Uniform(20, 21.5)), 1);
    if (r.Chance(0.5)) {
        double t = At(f, r.Uniform(5, 5.5));
        for (int z = r.Int(2, 4); z > 0; --z) {
            Shape s = h.Fill(25, 45, 0, 0);
            s.duration = r.Uniform(300, 900);
            s.ramp = 5;
            h.Add("irrigation", t, s);
            t += s.duration + r.Uniform(20, 60);
        }
    }
    return h.Read();
}

HomeRecording Overlap(int kind, uint64_t seed, const HomeFormat& format) {
    Home h(seed, format, 0.5);
    Random& r = h.R();
    const double t0 = r.Uniform(60, 180);
    Shape base, top;
    const char *baseName = "", *topName = "";
    switch (kind) {
    case 0:
        base = h.Shower(), baseName = "shower";
        // Long enough for the longest refill: 360 s less 100 s and the 15 s margin still leaves
        // 245 s of room.
        base.duration = std::max(base.duration, 360.0);
        top = h.Toilet(), topName = "toilet";
        break;
    case 1:
        base = h.ClassicFill(), baseName = "washing-machine";
        base.duration = std::max(base.duration, 150.0);
        top = h.Tap(), topName = "tap";
        // Raised after the draw, so a very short or weak tap is not lost in the fill beneath it.
        top.duration = std::max(top.duration, 12.0);
        top.level = std::max(top.level, 3.5);
        break;
    case 2:
        base = h.Tap(), baseName = "tap";
        base.duration = r.Uniform(30, 60), base.level = r.Uniform(3, 6);
        top = h.Tap(), topName = "tap";
        top.duration = r.Uniform(10, 20), top.level = r.Uniform(3, 6);
        break;
    default:
        base = h.Toilet(), baseName = "toilet";
        base.duration = std::max(base.duration, 50.0);
        top = h.HandWash(), topName = "tap";
        top.duration = std::min(top.duration, base.duration * 0.45);
        break;
    }
    h.Add(baseName, t0, base);
    // On top within the base use, clear of its opening and of a cistern's fall-off.
    const double room = base.duration * (1 - base.tail) - top.duration - 15;
    // A 100 s refill over a 360 s shower has 245 s of room and starts 12 to 257 s in. Without
    // room, the top use starts exactly 12 s in.
    h.Add(topName, t0 + 12 + r.Uniform(0, std::max(0.0, room)), top, 0, true);
    return h.Read();
}

HomeRecording FlapperNight(uint64_t seed, const HomeFormat& format) {
    HomeFormat f = format;
    f.startHour = 22;
    Home h(seed, f, 10);
    Random& r = h.R();
    double t = At(f, 23) + r.Uniform(0, 1200);
    const double until = At(f, 6.6);
    Shape refill;
    // Drawn once and shared by all refills of the night, so they differ in length but not in
    // level.
    refill.level = r.Uniform(7, 12);
    while (t < until) {
        Shape s = refill;
        // Sized by volume: 2 L at 10 L/min gives 12 s.
        s.duration = r.Uniform(1, 3) * 60 / s.level;
        h.Add("toilet-leak", t, s, 1);
        t += r.Uniform(15, 40) * 60;
    }
    h.Add("toilet", At(f, r.Uniform(22.2, 22.9)), h.Toilet());
    h.Add("tap", At(f, r.Uniform(22.2, 22.9)), h.Tap());
    h.Add("toilet", At(f, r.Uniform(2, 4)), h.Toilet());
    h.Add("shower", At(f, 7.2), h.Shower());
    return h.Read();
}

HomeRecording LeakyDay(uint64_t seed, const HomeFormat& format, double rate) {
    HomeFormat f = format;
    f.startHour = 0;
    Home h(seed, f, 24);
    h.Leak(rate);
    Random& r = h.R();
    // Showers follow one another from 6:30 and, even at their longest, are over before the house
    // uses begin at 9:00.
    double t = At(f, 6.5);
    for (int i = r.Int(2, 3); i > 0; --i) {
        Shape s = h.Shower();
        h.Add("shower", t, s);
        t += s.duration + r.Uniform(300, 1200);
    }
    HouseUses(h, f, 9, 22, r.Int(6, 9), r.Int(10, 16));
    return h.Read();
}

HomeRecording Watering(int kind, uint64_t seed, const HomeFormat& format) {
    HomeFormat f = format;
    f.startHour = 4;
    Home h(seed, f, 6);
    Random& r = h.R();
    // Whichever kind is chosen, watering ends by 7:10, before the house uses that start from 7:30.
    double t = At(f, 5) + r.Uniform(0, 600);
    if (kind == 0) {
        for (int z = r.Int(3, 5); z > 0; --z) {
            Shape s = h.Fill(25, 45, 0, 0);
            s.duration = r.Uniform(300, 1200);
            s.ramp = 5;
            h.Add("irrigation", t, s);
            t += s.duration + r.Uniform(0, 60);
        }
    } else {
        Shape s = h.Fill(12, 18, 0, 0);
        s.duration = kind == 1 ? 7200 : r.Uniform(1200, 3000);
        s.wander = 0.5;
        h.Add("irrigation", t, s);
    }
    HouseUses(h, f, 7.5, 9.9, 2, 4);
    return h.Read();
}

HomeRecording SupplyTest(uint64_t seed, const HomeFormat& format) {
    Random r(seed);
    HomeRecording out;
    out.intervalSeconds = format.intervalSeconds;
    out.gallons = format.gallons;
    out.pressureUnit = format.pressureUnit;
    const bool psi = format.pressureUnit == 'p';
    const double toUnit = format.gallons ? 1 / kLitresPerGallon : 1.0;
    // In the record's units: static pressure and the top flow's drop.
    const double s = psi ? r.Uniform(45, 90) : r.Uniform(3, 6);
    const double topFlow = r.Uniform(40, 120) * toUnit;
    const double drop = r.Uniform(0.25, 0.45);
    // Scales the curve so that the top flow costs exactly the drawn share of the static pressure.
    // With 4 bar, a share of 0.3 and 100 L/min, the pressure at the top step is 2.8 bar.
    const double k = drop * s / std::pow(topFlow, 1.85);
    out.staticPressure = s;
    out.residualPressure = psi ? 20 : 1.4;
    // Solves the same curve for the flow at the residual pressure: in that example 100 * (2.6 /
    // 1.2)^(1 / 1.85), about 152 L/min. The test keeps a negative base out of pow.
    out.flowAtResidual =
        s > out.residualPressure ? std::pow((s - out.residualPressure) / k, 1 / 1.85) : 0;
    const double dt = format.intervalSeconds;
    auto hold = [&](double flow, double seconds) {
        // At least three samples per step, so at 15.9 s a step drawn as 20 s lasts 47.7 s.
        const auto n = static_cast<std::size_t>(std::max(3.0, seconds / dt));
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = out.flow.size();
            const float reading = MeterReading(flow, seed * 131 + at);
            out.flow.push_back(reading);
            // The gauge settles on the flow as it is, not as read.
            const double p =
                s - k * std::pow(std::max(flow, 0.0), 1.85) + 0.004 * s * Noise(seed * 17 + at);
            out.pressure.push_back(static_cast<float>(p));
        }
    };
    hold(0, r.Uniform(30, 90));
    const int steps = r.Int(3, 6);
    // Equal steps up to the top flow: four steps hold 25, 50, 75 and 100 % of it.
    for (int i = 1; i <= steps; ++i)
        hold(topFlow * i / steps, r.Uniform(20, 60));
    hold(0, r.Uniform(20, 60));
    return out;
}

} // namespace sim

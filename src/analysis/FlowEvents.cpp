#include "analysis/FlowEvents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>

#include "analysis/EventStatistics.h"
#include "data/AllRecordsCsv.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Within a leak, a use on top must rise more than this above the leak's level: the meter
// rounds to whole units after a jitter of one, so the leak alone reads up to 1.5 above its
// true level, and the level found may sit a little under it.
constexpr double kAboveLeak = 2.0;
// In gallons the same jitter is a coarser unit: a reading more than one and a half above the
// level is already more than the leak.
constexpr double kAboveLeakGallons = 1.5;
// The leak's level is the median of its held minutes' mean flows: the jitter averages out
// within a minute, and uses on top raise only the minutes they run in (most of which are not
// held minutes at all).
constexpr double kLeakPercentile = 0.5;
// A minute holds a leak's level when at least this share of its samples read a low flow
// (above zero, up to the leak bound and the jitter) and most of its flowing samples are low:
// a slow leak read as 0 and 1 still reads 1 a third of the time or more.
constexpr double kHeldShare = 0.15;
constexpr double kLowOfFlowing = 0.6;
// Most of a leak's minutes hold its level; the rest carry uses on top.
constexpr double kHeldMinutesShare = 0.5;

// The seconds one sample stands for.
double SampleSeconds(const Storage& record) {
    if (record.GetSampleInterval() > 0) return record.GetSampleInterval() / 1000.0;
    const Series& t = record.Time();
    if (t.size() > 1 && t[1] > t[0]) return t[1] - t[0];
    return 1.0;
}

struct Columns {
    const float* time;
    const float* flow;
    const float* pressure;
    double dt;
    bool Valid(std::size_t i) const { return std::isfinite(time[i]) && std::isfinite(flow[i]); }
};

// Events of flow above base + margin among samples [begin, end), measured by the flow over
// base; runs closer than gap seconds are one. Calls close(event, firstSample, lastSample).
template <typename Close>
void Split(const Columns& c, std::size_t begin, std::size_t end, double gap, double base,
           double margin, Close&& close) {
    FlowEvent e;
    bool open = false;
    std::size_t first = 0, last = 0;
    double lastTime = 0;
    // What the samples since the last flowing one add, should the event go on.
    double pendingVolume = 0, pendingMin = kNaN, pendingMax = kNaN;
    const double perMinute = c.dt / 60.0;
    auto finish = [&] {
        e.duration = lastTime - c.time[first] + c.dt;
        e.meanFlow = e.duration > 0 ? e.volume / (e.duration / 60.0) : 0.0;
        close(e, first, last);
    };
    for (std::size_t i = begin; i < end; ++i) {
        const float t = c.time[i];
        const float q = c.flow[i];
        if (!std::isfinite(t) || !std::isfinite(q)) continue;
        const double excess = q - base;
        const double p = c.pressure[i];
        if (excess > margin) {
            if (open && t >= lastTime && (t - c.dt) - lastTime < gap) {
                e.volume += pendingVolume;
                if (pendingMin < e.minPressure || std::isnan(e.minPressure))
                    e.minPressure = pendingMin;
                if (pendingMax > e.maxPressure || std::isnan(e.maxPressure))
                    e.maxPressure = pendingMax;
            } else {
                if (open) finish();
                open = true;
                first = i;
                e.start = std::max(0.0, t - c.dt);
                e.volume = 0;
                e.peakFlow = excess;
                e.minPressure = kNaN;
                e.maxPressure = kNaN;
            }
            last = i;
            lastTime = t;
            pendingVolume = 0;
            pendingMin = pendingMax = kNaN;
            e.volume += excess * perMinute;
            e.peakFlow = std::max(e.peakFlow, excess);
            if (std::isfinite(p)) {
                if (!(p >= e.minPressure)) e.minPressure = p;
                if (!(p <= e.maxPressure)) e.maxPressure = p;
            }
        } else if (open) {
            if (excess > 0) pendingVolume += excess * perMinute;
            if (std::isfinite(p)) {
                if (!(p >= pendingMin)) pendingMin = p;
                if (!(p <= pendingMax)) pendingMax = p;
            }
        }
    }
    if (open) finish();
}

// A held leak: samples [first, last] and the level the flow held.
struct HeldSpan {
    std::size_t first = 0, last = 0;
    double level = 0;
};

double LowPercentile(std::vector<double>& values) {
    const auto k =
        static_cast<std::ptrdiff_t>(kLeakPercentile * static_cast<double>(values.size()));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[static_cast<std::size_t>(k)];
}

// The flow whose readings average to mean. The meter reads whole units after a jitter of one
// either way and never below zero, which lifts the mean of a flow under half a unit: such a
// flow q averages (q + 0.5) / 2.
double Unclipped(double mean) {
    return mean >= 0.5 ? mean : std::max(2 * mean - 0.5, mean / 3);
}

// Flow that does not return to zero for leakSeconds while most of its minutes hold a low level
// (bound per minute in the record's unit). Minutes here are windows of at least twenty samples,
// so a long sample period still has enough readings to tell a flicker from a stop. A window
// with no flow at all ends a stretch; a stretch is a leak from its first held window to its
// last when that is long enough and held enough.
std::vector<HeldSpan> FindHeldLeaks(const Columns& c, std::size_t n, double leakSeconds,
                                    double bound) {
    std::vector<HeldSpan> spans;
    if (!(leakSeconds > 0) || n == 0) return spans;
    const std::size_t window = std::max<std::size_t>(
        20, static_cast<std::size_t>(std::llround(60.0 / std::max(c.dt, 1e-3))));
    const double lowCap = bound + 1.5;

    std::vector<double> heldMeans;
    std::size_t firstHeldWindow = kNone, lastHeldWindow = 0, heldWindows = 0;
    std::size_t firstSample = 0, lastSample = 0;
    auto closeStretch = [&] {
        if (firstHeldWindow != kNone) {
            const std::size_t windows = lastHeldWindow - firstHeldWindow + 1;
            const double seconds = c.time[lastSample] - c.time[firstSample] + c.dt;
            if (seconds >= leakSeconds && static_cast<double>(heldWindows) >=
                                              kHeldMinutesShare * static_cast<double>(windows)) {
                const double level = Unclipped(LowPercentile(heldMeans));
                if (level <= bound && level > 0) spans.push_back({firstSample, lastSample, level});
            }
        }
        heldMeans.clear();
        firstHeldWindow = kNone;
        heldWindows = 0;
    };

    std::size_t windowIndex = 0, quiet = 0;
    for (std::size_t from = 0; from < n; from += window, ++windowIndex) {
        const std::size_t to = std::min(n, from + window);
        std::size_t valid = 0, flowing = 0, low = 0;
        std::size_t firstFlowing = kNone, lastFlowing = 0;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (!c.Valid(i)) continue;
            const float q = c.flow[i];
            ++valid;
            if (q > 0) {
                ++flowing;
                sum += q;
                low += q <= lowCap;
                if (firstFlowing == kNone) firstFlowing = i;
                lastFlowing = i;
            }
        }
        if (flowing == 0) {
            // One quiet window may be a slow leak's flicker reading zero throughout; two are
            // a stop.
            if (quiet++ > 0) closeStretch();
            continue;
        }
        quiet = 0;
        // A short last window says only whether the flow went on.
        const bool whole = (to - from) * 2 >= window;
        const bool held = whole &&
                          static_cast<double>(low) >= kHeldShare * static_cast<double>(valid) &&
                          static_cast<double>(low) >= kLowOfFlowing * static_cast<double>(flowing);
        if (!held) continue;
        if (firstHeldWindow == kNone) {
            firstHeldWindow = windowIndex;
            firstSample = firstFlowing;
        }
        lastHeldWindow = windowIndex;
        lastSample = lastFlowing;
        ++heldWindows;
        heldMeans.push_back(sum / static_cast<double>(valid));
    }
    closeStretch();
    return spans;
}

// The time scales of the level-shift search, in samples: a use on top must lift the flow by
// step for about three seconds, seen through a four-second mean against the mean a little
// earlier. Gallons read coarser, so their means run longer.
struct Scales {
    std::size_t mean = 1, lag = 2, hold = 2, warm = 4;
    double step = 1.6;
};

Scales ScalesFor(double dt, int flowUnit) {
    const double stretch = flowUnit == 1 ? 1.0 : 1.5;
    auto samples = [&](double seconds) {
        return std::max<std::size_t>(
            1, static_cast<std::size_t>(std::llround(seconds * stretch / std::max(dt, 1e-3))));
    };
    Scales s;
    s.mean = samples(4);
    s.lag = s.mean + samples(2);
    s.hold = std::max<std::size_t>(2, samples(3));
    s.warm = s.lag + s.mean + samples(4);
    // The jitter of one either way averages down over the mean, never below what the flow's
    // own wander leaves.
    s.step = std::max(flowUnit == 1 ? 1.6 : 0.75, 2.5 / std::sqrt(static_cast<double>(s.mean)));
    return s;
}

// One use within an event: its samples and the level of the flow below it when it began.
struct Piece {
    std::size_t first = 0, last = 0;
    double floor = 0;
    double excess = 0; // how far it lifted the flow when it began
    int below = -1;    // the piece it ran on top of
    bool dropped = false;
    std::size_t lastAbove = 0;
};

Piece WholePiece(std::size_t first, std::size_t last) {
    Piece p;
    p.first = first;
    p.last = last;
    p.lastAbove = first;
    return p;
}

struct Change {
    std::size_t at = 0;
    enum Kind { Open, Close, Alone } kind = Open;
    int piece = 0;
};

// Whether the flow of [first, last] rises anywhere by most of a step, seen in means over
// blocks of the mean's length against the block before the last: a quick look that spares the
// full search the events of one use, nearly all of them.
bool MayStepUp(const Columns& c, std::size_t first, std::size_t last, double base,
               const Scales& s) {
    const std::size_t block = s.mean;
    if (last - first + 1 < s.warm + s.hold) return false;
    double older = 0, previous = 0;
    std::size_t blocks = 0;
    const std::size_t from = first + s.warm - s.lag;
    for (std::size_t b = from; b + block <= last + 1; b += block) {
        double sum = 0;
        for (std::size_t i = b; i < b + block; ++i)
            sum += c.flow[i];
        const double mean = sum / static_cast<double>(block) - base;
        if (!std::isfinite(mean)) return true; // gaps in the data: look closely
        if (blocks >= 2 && mean - older > s.step) return true;
        older = previous;
        previous = mean;
        ++blocks;
    }
    return false;
}

// The uses of the event [first, last] (flow measured above base): the first use, and those a
// sustained step up started and the step back down ended. A use still on top when the event
// ends, the first one having ended under it, goes on alone; a step up that never came back
// down is no use of its own unless both sides ran two minutes (a sequence, such as irrigation
// zones back to back). Two passes over the samples: where the uses begin and end, then each
// sample's flow shared out by level, the highest use taking what is above the level it began
// on.
void Decompose(const Columns& c, std::size_t first, std::size_t last, double base, const Scales& s,
               std::vector<Piece>& pieces, std::vector<Change>& changes) {
    pieces.assign(1, WholePiece(first, last));
    changes.clear();
    std::vector<int> stack{0};
    // Recent means (for the lag) and recent samples (to find where a step began).
    std::vector<double> means(2 * s.lag + 1, 0.0);
    const std::size_t rawSize = s.mean + s.hold + 4;
    std::vector<std::pair<std::size_t, double>> raw(rawSize);
    std::vector<double> window(s.mean, 0.0);
    double sum = 0;
    std::size_t k = 0, quietUntil = 0;
    std::size_t upRun = 0, downRun = 0, goneRun = 0, upStart = 0, goneStart = 0;
    double upRef = 0, goneRef = 0;
    const double perWindow = 1.0 / static_cast<double>(s.mean);
    // Ring positions kept by hand: a division per sample would cost more than the rest.
    const std::size_t ring = means.size();
    std::size_t at = 0, atLag = ring - s.lag, atEarlier = ring - 2 * s.lag, atWindow = 0, atRaw = 0;
    auto step = [](std::size_t& index, std::size_t size) {
        if (++index == size) index = 0;
    };
    for (std::size_t i = first; i <= last; ++i) {
        if (!c.Valid(i)) continue;
        const double q = std::max(0.0, c.flow[i] - base);
        sum += q - window[atWindow];
        window[atWindow] = q;
        step(atWindow, s.mean);
        const double mean = k + 1 >= s.mean ? sum * perWindow : sum / static_cast<double>(k + 1);
        means[at] = mean;
        raw[atRaw] = {i, q};
        step(atRaw, rawSize);
        const double before = means[atLag];
        // The level under a step must have held before it: a valve still opening is no step.
        const double earlier = k >= 2 * s.lag ? means[atEarlier] : 0.0;
        step(at, ring);
        step(atLag, ring);
        step(atEarlier, ring);
        ++k;
        if (k <= s.warm) continue;
        if (stack.size() > 1) {
            Piece& top = pieces[static_cast<std::size_t>(stack.back())];
            if (q > top.floor + s.step) top.lastAbove = i;
            // Back to the level below (a cistern tailing off under it may have fallen since),
            // not falling through it as everything stops.
            const double low = std::min(top.floor - s.step, top.floor / 2);
            downRun = mean <= top.floor + s.step / 2 && mean >= low ? downRun + 1 : 0;
            // A step down the size of one of the two uses: which one ended is told by its
            // size, the one below going on under the other or the other alone.
            const double drop = std::max(s.step, 0.6 * std::min(top.excess, top.floor));
            if (goneRun == 0) {
                if (before - mean > drop) {
                    goneRun = 1;
                    goneRef = before;
                    goneStart = i;
                }
            } else {
                goneRun = goneRef - mean > drop ? goneRun + 1 : 0;
            }
            const double fell = goneRef - mean;
            const bool belowEnded = goneRun >= s.hold && stack.size() == 2 && mean >= s.step &&
                                    std::abs(fell - top.floor) < std::abs(fell - top.excess);
            if (belowEnded) {
                // The use below ended first: the one on top goes on alone.
                const std::size_t at =
                    std::max(top.first + 1, goneStart - std::min(goneStart, s.mean / 2));
                pieces[static_cast<std::size_t>(stack.front())].last = at - 1;
                changes.push_back({at, Change::Alone, stack.back()});
                stack.erase(stack.begin());
                goneRun = downRun = upRun = 0;
                quietUntil = k + s.lag;
            } else if (downRun >= s.hold || (goneRun >= s.hold && mean >= s.step)) {
                top.last = std::max(top.first, top.lastAbove);
                changes.push_back({top.last + 1, Change::Close, stack.back()});
                stack.pop_back();
                goneRun = downRun = upRun = 0;
                quietUntil = k + s.lag;
            }
        }
        if (upRun == 0) {
            if (k > quietUntil && before >= s.step && mean - before > s.step &&
                std::abs(before - earlier) <= s.step / 2) {
                upRun = 1;
                upRef = before;
                upStart = i;
            }
        } else {
            upRun = mean - upRef > s.step ? upRun + 1 : 0;
        }
        if (upRun >= s.hold && stack.size() < 4) {
            // The step began after the last sample still near the level below.
            std::size_t at = upStart;
            for (std::size_t back = 0; back < std::min(k, rawSize); ++back) {
                const auto& [index, value] = raw[(k - 1 - back) % rawSize];
                if (index >= upStart) continue;
                if (value <= upRef + s.step / 2) break;
                at = index;
            }
            Piece p;
            p.first = at;
            p.last = last;
            p.floor = upRef;
            p.excess = mean - upRef;
            p.below = stack.back();
            p.lastAbove = i;
            pieces.push_back(p);
            stack.push_back(static_cast<int>(pieces.size() - 1));
            changes.push_back({at, Change::Open, stack.back()});
            upRun = downRun = goneRun = 0;
            quietUntil = k + s.lag;
        }
    }
    // Uses still on top at the end never stepped back down.
    const double twoMinutes = 120;
    while (stack.size() > 1) {
        Piece& p = pieces[static_cast<std::size_t>(stack.back())];
        Piece& under = pieces[static_cast<std::size_t>(stack.front())];
        const bool sequence = stack.size() == 2 && c.time[last] - c.time[p.first] >= twoMinutes &&
                              c.time[p.first] - c.time[under.first] >= twoMinutes;
        // One that fell back before the end but had no time to show it did.
        const bool fellBack = c.time[last] - c.time[p.lastAbove] >= 2 && p.lastAbove < last;
        if (sequence) {
            under.last = p.first - 1;
            for (Change& ch : changes)
                if (ch.kind == Change::Open && ch.piece == stack.back()) ch.kind = Change::Alone;
        } else if (fellBack) {
            p.last = p.lastAbove;
            changes.push_back({p.last + 1, Change::Close, stack.back()});
        } else {
            p.dropped = true;
        }
        stack.pop_back();
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.at < b.at; });
}

// Where the flow of a piece fell off: the share of its second half under three quarters of
// its first half's mean (a cistern's float valve closing), counted as it is shared out.
struct PieceSums {
    double volume = 0, peak = 0, minP = kNaN, maxP = kNaN;
    double firstHalf = 0;
    std::size_t firstHalfCount = 0, secondHalfCount = 0, secondHalfLow = 0;
};

FlowEvent EventOf(const Columns& c, const Piece& p, const PieceSums& sums) {
    FlowEvent e;
    e.start = std::max(0.0, static_cast<double>(c.time[p.first]) - c.dt);
    e.duration = c.time[p.last] - c.time[p.first] + c.dt;
    e.volume = sums.volume;
    e.peakFlow = sums.peak;
    e.meanFlow = e.duration > 0 ? e.volume / (e.duration / 60.0) : 0.0;
    e.minPressure = sums.minP;
    e.maxPressure = sums.maxP;
    // Too few samples show no shape.
    e.tailShare =
        sums.firstHalfCount + sums.secondHalfCount >= 8
            ? static_cast<double>(sums.secondHalfLow) / static_cast<double>(sums.secondHalfCount)
            : kNaN;
    return e;
}

// The share of the second half of [first, last] flowing under three quarters of the first
// half's mean (see FlowEvent::tailShare).
double TailShare(const Columns& c, std::size_t first, std::size_t last, double base) {
    const std::size_t half = first + (last - first + 1) / 2;
    double firstHalf = 0;
    std::size_t firstCount = 0, secondCount = 0, low = 0;
    for (std::size_t i = first; i < half; ++i)
        if (c.Valid(i)) {
            firstHalf += std::max(0.0, c.flow[i] - base);
            ++firstCount;
        }
    const double fallOff = firstCount > 0 ? 0.75 * firstHalf / static_cast<double>(firstCount) : 0;
    for (std::size_t i = half; i <= last; ++i)
        if (c.Valid(i)) {
            ++secondCount;
            low += std::max(0.0, c.flow[i] - base) < fallOff;
        }
    if (firstCount + secondCount < 8 || secondCount == 0) return kNaN;
    return static_cast<double>(low) / static_cast<double>(secondCount);
}

// Only what might be an appliance's fill needs its shape (GroupWashingMachine).
bool MayBeAFill(const FlowEvent& e, int unit) {
    const double toLitres = unit == 1 ? 1.0 : kLitresPerUsGallon;
    return e.volume * toLitres >= 4 && e.duration <= 480 && e.meanFlow * toLitres >= 6 &&
           e.meanFlow * toLitres <= 20;
}

// The events of [first, last] into out (overIndex: the position in out of what they ran on
// top of, or -1), shared out by Decompose.
void AddUses(const Columns& c, std::size_t first, std::size_t last, double base, bool separate,
             const Scales& s, int overIndex, std::vector<FlowEvent>& out,
             std::vector<Piece>& pieces, std::vector<Change>& changes) {
    if (separate)
        Decompose(c, first, last, base, s, pieces, changes);
    else
        pieces.assign(1, WholePiece(first, last)), changes.clear();
    std::vector<PieceSums> sums(pieces.size());
    const double perMinute = c.dt / 60.0;
    if (changes.empty()) {
        // One use, the common case: every sample is its own.
        PieceSums& t = sums[0];
        const std::size_t half = first + (last - first + 1) / 2;
        double volume = 0, firstHalf = 0, fallOff = 0;
        std::size_t firstCount = 0;
        for (std::size_t i = first; i <= last; ++i) {
            if (!c.Valid(i)) continue;
            const double share = std::max(0.0, c.flow[i] - base);
            volume += share;
            t.peak = std::max(t.peak, share);
            const float pressure = c.pressure[i];
            if (std::isfinite(pressure)) {
                if (!(pressure >= t.minP)) t.minP = pressure;
                if (!(pressure <= t.maxP)) t.maxP = pressure;
            }
            if (i < half) {
                firstHalf += share;
                ++firstCount;
            } else {
                if (t.secondHalfCount++ == 0)
                    fallOff =
                        0.75 * (firstCount > 0 ? firstHalf / static_cast<double>(firstCount) : 0);
                t.secondHalfLow += share < fallOff;
            }
        }
        t.volume = volume * perMinute;
        t.firstHalfCount = firstCount;
        t.firstHalf = firstHalf;
        FlowEvent e = EventOf(c, pieces[0], t);
        e.over = overIndex + 1;
        out.push_back(e);
        return;
    }
    std::vector<int> stack{0};
    std::size_t next = 0;
    for (std::size_t i = first; i <= last; ++i) {
        for (; next < changes.size() && changes[next].at <= i; ++next) {
            const Change& ch = changes[next];
            if (pieces[static_cast<std::size_t>(ch.piece)].dropped) continue;
            if (ch.kind == Change::Open) {
                stack.push_back(ch.piece);
            } else if (ch.kind == Change::Close) {
                const auto at = std::find(stack.begin(), stack.end(), ch.piece);
                if (at != stack.end()) stack.erase(at);
            } else {
                stack.assign(1, ch.piece);
                pieces[static_cast<std::size_t>(ch.piece)].floor = 0;
            }
        }
        if (!c.Valid(i)) continue;
        double left = std::max(0.0, c.flow[i] - base);
        const float pressure = c.pressure[i];
        for (std::size_t j = stack.size(); j-- > 0;) {
            const auto id = static_cast<std::size_t>(stack[j]);
            const Piece& p = pieces[id];
            const double floor = j == 0 ? 0.0 : p.floor;
            const double share = std::max(0.0, left - floor);
            left = std::min(left, floor);
            PieceSums& t = sums[id];
            t.volume += share * perMinute;
            t.peak = std::max(t.peak, share);
            if (std::isfinite(pressure)) {
                if (!(pressure >= t.minP)) t.minP = pressure;
                if (!(pressure <= t.maxP)) t.maxP = pressure;
            }
            if (2 * (i - p.first) < p.last - p.first) {
                t.firstHalf += share;
                ++t.firstHalfCount;
            } else {
                ++t.secondHalfCount;
                const double level =
                    t.firstHalfCount > 0 ? t.firstHalf / static_cast<double>(t.firstHalfCount) : 0;
                t.secondHalfLow += share < 0.75 * level;
            }
        }
    }
    std::vector<int> at(pieces.size(), -1);
    for (std::size_t id = 0; id < pieces.size(); ++id) {
        const Piece& p = pieces[id];
        if (p.dropped) continue;
        FlowEvent e = EventOf(c, p, sums[id]);
        if (id == 0)
            e.over = overIndex + 1;
        else if (p.below >= 0 && at[static_cast<std::size_t>(p.below)] >= 0)
            e.over = at[static_cast<std::size_t>(p.below)] + 1;
        at[id] = static_cast<int>(out.size());
        out.push_back(e);
    }
}

std::string DurationText(double seconds) {
    const long long minutes = std::llround(seconds / 60.0);
    if (minutes < 60) return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

double InLitres(const FlowEvent& e, double v) {
    return e.flowUnit == 1 ? v : v * kLitresPerUsGallon;
}

EventShape ShapeOf(const FlowEvent& e) {
    return {e.duration, e.volume, e.peakFlow, e.meanFlow, e.flowUnit};
}

// Hours 22:00 to 07:00, when nobody uses water and a toilet's refills stand out; any time for
// a record with no clock.
bool QuietHour(const FlowEvent& e) {
    if (!std::isfinite(e.clock)) return true;
    const double hour = std::fmod(e.clock, 86400.0) / 3600.0;
    return hour >= 22 || hour < 7;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid),
                     values.end());
    return values[mid];
}

bool Free(const FlowEvent& e) {
    return !e.handSet && !e.leak && e.load == 0;
}

// Zones watered one after another: long runs at a garden's flow, each starting within 75 s
// of the one before ending, one of them faster than a bath fills. Zones all at a bath's flow
// stay baths: a bath's length and flow are a zone's too, and baths a minute apart are no rarer
// in recordings than zones.
void GroupIrrigation(std::vector<FlowEvent>& events) {
    auto zone = [](const FlowEvent& e) {
        return Free(e) && e.duration >= 120 && InLitres(e, e.meanFlow) >= 12;
    };
    std::size_t from = kNone;
    double end = 0;
    auto close = [&](std::size_t to) {
        std::size_t zones = 0, fast = 0;
        for (std::size_t i = from; i < to; ++i)
            if (zone(events[i])) {
                ++zones;
                fast += InLitres(events[i], events[i].meanFlow) > 22;
            }
        if (zones >= 2 && fast > 0)
            for (std::size_t i = from; i < to; ++i)
                if (zone(events[i])) events[i].category = EndUse::Irrigation;
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const FlowEvent& e = events[i];
        if (!zone(e)) continue;
        if (from == kNone || e.start - end > 75) {
            if (from != kNone) close(i);
            from = i;
        }
        end = e.start + e.duration;
    }
    if (from != kNone) close(events.size());
}

// A toilet's refills through the night: six or more top-ups of a like size in quiet hours,
// 4 to 90 minutes apart, over two hours or more.
void GroupToiletRefills(std::vector<FlowEvent>& events, const EndUseRules& rules, int& group) {
    std::vector<std::size_t> chain;
    auto close = [&] {
        if (chain.size() >= 6) {
            std::vector<double> sizes;
            sizes.reserve(chain.size());
            for (std::size_t i : chain)
                sizes.push_back(events[i].volume);
            const double typical = Median(sizes);
            std::vector<std::size_t> like;
            for (std::size_t i : chain)
                if (events[i].volume >= typical / 2 && events[i].volume <= typical * 2)
                    like.push_back(i);
            const double span =
                like.size() < 2 ? 0 : events[like.back()].start - events[like.front()].start;
            if (like.size() >= 6 && span >= 7200) {
                ++group;
                for (std::size_t i : like) {
                    events[i].category = EndUse::ToiletLeak;
                    events[i].load = group;
                }
            }
        }
        chain.clear();
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        FlowEvent& e = events[i];
        if (!Free(e) || !QuietHour(e) || !FitsRuleOf(rules, EndUse::ToiletLeak, ShapeOf(e)))
            continue;
        if (!chain.empty()) {
            const double apart = e.start - events[chain.back()].start;
            if (apart > 90 * 60)
                close();
            else if (apart < 4 * 60)
                continue;
        }
        chain.push_back(i);
    }
    close();
}

// Events that are neither fills of the group nor ran on top of another, between two events.
std::size_t OthersBetween(const std::vector<FlowEvent>& events, std::size_t from, std::size_t to,
                          const std::vector<bool>& member) {
    std::size_t others = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        others += !member[i] && events[i].over == 0;
    return others;
}

// A dishwasher's cycle: four to seven fills of its rule within 70 minutes, none more than
// 25 minutes after the one before, with at most one other use among them for two fills (a
// kitchen busy with the tap is no cycle).
void GroupDishwasher(std::vector<FlowEvent>& events, const EndUseRules& rules, int& group) {
    std::vector<std::size_t> fills;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (Free(events[i]) && events[i].over == 0 && events[i].category != EndUse::Irrigation &&
            FitsRuleOf(rules, EndUse::Dishwasher, ShapeOf(events[i])))
            fills.push_back(i);
    std::size_t a = 0;
    while (a < fills.size()) {
        // A machine's fills come minutes apart: one sooner is some other use.
        std::vector<std::size_t> cycle{fills[a]};
        std::size_t b = a + 1;
        for (; b < fills.size(); ++b) {
            const double start = events[fills[b]].start;
            if (start - events[fills[a]].start > 70 * 60 ||
                start - events[cycle.back()].start > 25 * 60)
                break;
            if (start - events[cycle.back()].start >= 4 * 60) cycle.push_back(fills[b]);
        }
        std::vector<bool> in(events.size(), false);
        for (std::size_t i : cycle)
            in[i] = true;
        const std::size_t count = cycle.size();
        if (count >= 4 && count <= 7 &&
            2 * OthersBetween(events, cycle.front(), cycle.back(), in) <= count) {
            ++group;
            for (std::size_t i : cycle) {
                events[i].category = EndUse::Dishwasher;
                events[i].load = group;
            }
            a = b;
        } else {
            ++a;
        }
    }
}

// A washing machine's load: fills with a valve fully open (no cistern's fall-off, when there
// are samples enough to see one) of 4 L or more at 6-20 L/min, each within 40 minutes of the
// one before, over at most 2.5 hours. It takes three fills, or two when the rules named one a
// washing machine or both are long and fast (a top-loader's); a long fill at a shower's flow
// is a shower.
void GroupWashingMachine(std::vector<FlowEvent>& events, int& group) {
    auto fill = [](const FlowEvent& e) {
        if (!Free(e) || e.over != 0 || e.category == EndUse::Irrigation) return false;
        const double mean = InLitres(e, e.meanFlow), volume = InLitres(e, e.volume);
        if (mean < 6 || mean > 20 || volume < 4 || e.duration > 480) return false;
        if (e.duration > 300 && mean < 12.5) return false;
        return e.category == EndUse::WashingMachine || e.tailShare <= 0.3;
    };
    std::vector<std::size_t> load;
    auto close = [&] {
        std::size_t named = 0, fast = 0;
        for (std::size_t i : load) {
            named += events[i].category == EndUse::WashingMachine;
            fast += InLitres(events[i], events[i].meanFlow) >= 12.5 && events[i].duration >= 120;
        }
        const bool isLoad = load.size() >= 3 || (load.size() == 2 && (named > 0 || fast == 2)) ||
                            (load.size() == 1 && named == 1);
        if (isLoad) {
            ++group;
            for (std::size_t i : load) {
                events[i].category = EndUse::WashingMachine;
                events[i].load = group;
            }
        }
        load.clear();
    };
    // A top-loader's big fills are a wash apart; big runs in a row are baths or watering.
    auto big = [](const FlowEvent& e) {
        return InLitres(e, e.meanFlow) >= 12.5 && e.duration >= 120 && e.over == 0;
    };
    double bigEnd = -1e300;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const FlowEvent& e = events[i];
        const bool isBig = big(e);
        const double afterBig = e.start - bigEnd;
        if (isBig) bigEnd = e.start + e.duration;
        if (!fill(e)) continue;
        if (isBig && (afterBig < 10 * 60 || InLitres(e, e.volume) > 100)) {
            if (!load.empty()) close();
            continue;
        }
        if (!load.empty()) {
            const FlowEvent& prev = events[load.back()];
            const FlowEvent& head = events[load.front()];
            if (e.start - (prev.start + prev.duration) > 40 * 60 || e.start - head.start > 9000)
                close();
        }
        load.push_back(i);
    }
    if (!load.empty()) close();
}

std::string Trimmed(double v, int decimals) {
    std::string text = FixedText(v, decimals);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Two significant figures: an estimate should not look more exact than it is.
std::string Rounded(double v) {
    if (!(v > 0)) return "0";
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 1);
    const double r = std::round(v / scale) * scale;
    return Trimmed(r, r < 10 ? 1 : 0);
}

std::string HourMinute(double clock) {
    const auto seconds = static_cast<long long>(std::floor(clock));
    const long long ofDay = ((seconds % 86400) + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:%02lld", ofDay / 3600, ofDay / 60 % 60);
    return text;
}

} // namespace

std::vector<FlowEvent> SplitEvents(const Storage& record, int recordIndex,
                                   const EventSettings& settings) {
    std::vector<FlowEvent> events;
    const std::size_t n = record.GetSampleCount();
    if (n == 0) return events;
    // What was measured: a record shown smoothed still splits where the water stopped.
    const Columns c{record.Time().data(), record.MeasuredFlow().data(),
                    record.MeasuredPressure().data(), SampleSeconds(record)};
    const int unit = record.GetFlowUnit();
    const double gap = settings.gapSeconds;
    const double bound =
        unit == 1 ? settings.leakFlowMax : settings.leakFlowMax / kLitresPerUsGallon;
    const Scales scales = ScalesFor(c.dt, unit);
    const bool separate = settings.separateOverlaps;
    std::vector<Piece> pieces;
    std::vector<Change> changes;
    auto usesIn = [&](std::size_t begin, std::size_t end, double base, double margin, int over) {
        // Over a leak a use may read down to the leak's jitter for a sample or two; a slow
        // use in gallons for several.
        const double within = over < 0    ? gap
                              : unit == 1 ? std::max(gap, 2.5 * c.dt)
                                          : std::max(2 * gap, 5 * c.dt);
        Split(c, begin, end, within, base, margin,
              [&](const FlowEvent& whole, std::size_t first, std::size_t last) {
                  if (separate && MayStepUp(c, first, last, base, scales)) {
                      AddUses(c, first, last, base, true, scales, over, events, pieces, changes);
                      return;
                  }
                  FlowEvent e = whole;
                  e.over = over + 1;
                  if (MayBeAFill(e, unit)) e.tailShare = TailShare(c, first, last, base);
                  events.push_back(e);
              });
    };
    std::size_t from = 0;
    for (const HeldSpan& held : FindHeldLeaks(c, n, settings.leakMinutes * 60.0, bound)) {
        usesIn(from, held.first, 0, 0, -1);
        // The leak: everything that flowed over its span, less the uses on top.
        const std::size_t leakAt = events.size();
        AddUses(c, held.first, held.last, 0, false, scales, -1, events, pieces, changes);
        double usesVolume = 0;
        usesIn(held.first, held.last + 1, held.level, unit == 1 ? kAboveLeak : kAboveLeakGallons,
               static_cast<int>(leakAt));
        // A sample or two just over the margin is the leak's own jitter or a use too small
        // to tell: it stays with the leak.
        const double smallest = unit == 1 ? 0.25 : 0.25 / kLitresPerUsGallon;
        events.erase(std::remove_if(events.begin() + static_cast<std::ptrdiff_t>(leakAt) + 1,
                                    events.end(),
                                    [&](const FlowEvent& e) {
                                        return e.duration <= 2.5 * c.dt && e.volume < smallest;
                                    }),
                     events.end());
        for (std::size_t i = leakAt + 1; i < events.size(); ++i)
            usesVolume += events[i].volume;
        FlowEvent& leak = events[leakAt];
        leak.leak = true;
        leak.leakRate = held.level;
        leak.volume = std::max(0.0, leak.volume - usesVolume);
        leak.meanFlow = leak.volume / (leak.duration / 60.0);
        leak.tailShare = kNaN;
        from = held.last + 1;
    }
    usesIn(from, n, 0, 0, -1);

    // In order of start, each pointing at the event it ran on top of by number.
    std::vector<std::size_t> order(events.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return events[a].start < events[b].start;
    });
    std::vector<int> numberOf(events.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        numberOf[order[k]] = static_cast<int>(k) + 1;
    const std::optional<long long> clock = StartSeconds(record.GetStartDateTime());
    std::vector<FlowEvent> sorted;
    sorted.reserve(events.size());
    for (std::size_t k : order) {
        FlowEvent e = events[k];
        e.record = recordIndex;
        e.number = numberOf[k];
        e.over = e.over > 0 ? numberOf[static_cast<std::size_t>(e.over - 1)] : 0;
        e.flowUnit = unit;
        e.clock = clock ? static_cast<double>(*clock) + e.start : kNaN;
        sorted.push_back(e);
    }
    return sorted;
}

void ClassifyEvents(std::vector<FlowEvent>& events, const EndUseRules& rules) {
    for (FlowEvent& e : events) {
        if (!e.handSet) e.category = e.leak ? EndUse::Leak : Classify(rules, ShapeOf(e));
        e.load = 0;
    }
    int refills = 0, cycles = 0, loads = 0;
    GroupIrrigation(events);
    GroupToiletRefills(events, rules, refills);
    GroupDishwasher(events, rules, cycles);
    GroupWashingMachine(events, loads);
}

std::vector<FlowEvent> FindEndUses(const Storage& record, int recordIndex,
                                   const EventSettings& settings, const EndUseRules& rules) {
    EventSettings withBound = settings;
    withBound.leakFlowMax = LeakFlowBound(rules);
    std::vector<FlowEvent> events = SplitEvents(record, recordIndex, withBound);
    ClassifyEvents(events, rules);
    return events;
}

std::vector<FlowEvent> FindEndUses(const std::vector<Storage>& records,
                                   const EventSettings& settings, const EndUseRules& rules) {
    std::vector<FlowEvent> all;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::vector<FlowEvent> events =
            FindEndUses(records[i], static_cast<int>(i), settings, rules);
        all.insert(all.end(), events.begin(), events.end());
    }
    return all;
}

std::string LeakText(const FlowEvent& event, int flowUnit) {
    if (!event.leak) return {};
    const double perDay = event.leakRate * 24 * 60;
    const std::string daily = flowUnit == 1 ? FixedText(perDay / 1000.0, 1) + " m\u00b3 a day"
                                            : FixedText(perDay, 0) + " G a day";
    return "Flow never stopped for " + DurationText(event.duration) +
           ": a possible leak of about " + FixedText(event.leakRate, 1) + " " +
           StatisticsFlowUnit(flowUnit) + " (" + daily + ")";
}

std::vector<std::string> IntermittentLeakTexts(const std::vector<FlowEvent>& events) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const FlowEvent& head = events[i];
        if (head.category != EndUse::ToiletLeak || head.load == 0) continue;
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = events[j].category == EndUse::ToiletLeak && events[j].record == head.record &&
                   events[j].load == head.load;
        if (seen) continue;
        std::vector<double> sizes;
        double total = 0, end = head.start + head.duration;
        const FlowEvent* lastOne = &head;
        for (std::size_t j = i; j < events.size(); ++j) {
            const FlowEvent& e = events[j];
            if (e.category != EndUse::ToiletLeak || e.record != head.record || e.load != head.load)
                continue;
            sizes.push_back(e.volume);
            total += e.volume;
            end = std::max(end, e.start + e.duration);
            lastOne = &e;
        }
        const std::string unit = head.flowUnit == 1 ? "L" : "G";
        std::string text = "A toilet may be leaking: " + std::to_string(sizes.size()) +
                           " refills of about " + Rounded(Median(sizes)) + " " + unit;
        if (std::isfinite(head.clock) && std::isfinite(lastOne->clock))
            text += " between " + HourMinute(head.clock) + " and " + HourMinute(lastOne->clock);
        const double span = end - head.start;
        if (span > 0) text += ", about " + Rounded(total / span * 86400.0) + " " + unit + " a day";
        texts.push_back(text);
    }
    return texts;
}

std::string EventClockText(const FlowEvent& event) {
    return std::isfinite(event.clock) ? HourMinute(event.clock) : std::string();
}

std::string EventIsoTime(const FlowEvent& event) {
    if (!std::isfinite(event.clock)) return {};
    const long long ms = std::llround(event.clock * 1000);
    const long long seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return IsoDateTime(seconds, static_cast<int>(ms - seconds * 1000));
}

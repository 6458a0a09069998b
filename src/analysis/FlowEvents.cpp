#include "analysis/FlowEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/EventStatistics.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Within a leak, a use on top must rise more than this above the leak's level: the meter
// rounds to whole units after a jitter of one, so the leak alone reads up to 1.5 above its
// true level, and the level found may sit a little under it.
constexpr double kAboveLeak = 2.0;
// The leak's level is this low percentile of its one-minute mean flows: the jitter averages
// out within a minute, and uses on top raise only the minutes they run in.
constexpr double kLeakPercentile = 0.2;
constexpr double kLeakWindowSeconds = 60;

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

// The level a long stretch of flow held: a low percentile of its one-minute means.
double HeldLevel(const Columns& c, std::size_t first, std::size_t last) {
    const std::size_t window =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kLeakWindowSeconds / c.dt)));
    std::vector<double> means;
    means.reserve((last - first) / window + 1);
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (!std::isfinite(c.flow[i]) || !std::isfinite(c.time[i])) continue;
        sum += std::max(0.0f, c.flow[i]);
        if (++n == window) {
            means.push_back(sum / static_cast<double>(n));
            sum = 0;
            n = 0;
        }
    }
    if (n > 0 && (means.empty() || n * 2 >= window)) means.push_back(sum / static_cast<double>(n));
    const auto k = static_cast<std::ptrdiff_t>(kLeakPercentile * static_cast<double>(means.size()));
    std::nth_element(means.begin(), means.begin() + k, means.end());
    return means[static_cast<std::size_t>(k)];
}

std::string DurationText(double seconds) {
    const long long minutes = std::llround(seconds / 60.0);
    if (minutes < 60) return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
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
    const double gap = settings.gapSeconds;
    const double leakSeconds = settings.leakMinutes * 60.0;
    Split(c, 0, n, gap, 0.0, 0.0, [&](const FlowEvent& e, std::size_t first, std::size_t last) {
        events.push_back(e);
        if (leakSeconds <= 0 || e.duration < leakSeconds) return;
        // A leak: the uses on top of it are events of their own, measured above its level.
        const double level = HeldLevel(c, first, last);
        const std::size_t leakAt = events.size() - 1;
        double usesVolume = 0;
        Split(c, first, last + 1, gap, level, kAboveLeak,
              [&](const FlowEvent& use, std::size_t, std::size_t) {
                  events.push_back(use);
                  usesVolume += use.volume;
              });
        FlowEvent& leak = events[leakAt];
        leak.leak = true;
        leak.leakRate = level;
        leak.volume = std::max(0.0, leak.volume - usesVolume);
        leak.meanFlow = leak.volume / (leak.duration / 60.0);
    });
    int number = 0;
    for (FlowEvent& e : events) {
        e.record = recordIndex;
        e.number = ++number;
    }
    return events;
}

std::vector<FlowEvent> FindEndUses(const Storage& record, int recordIndex,
                                   const EventSettings& settings, const EndUseRules& rules) {
    std::vector<FlowEvent> events = SplitEvents(record, recordIndex, settings);
    for (FlowEvent& e : events) {
        e.category = e.leak ? EndUse::Leak
                            : Classify(rules, {e.duration, e.volume, e.peakFlow, e.meanFlow,
                                               record.GetFlowUnit()});
    }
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

/*
 * Reduces a record's time, flow, pressure and volume series to counts, sums and extremes in a
 * single walk. Both overloads of Summarise run the same loop, compiled once with the range test
 * and once without. The result for the whole record is kept on the record and handed back on later
 * calls, while a ranged one is computed afresh each time.
 */
#include "analysis/SampleSummary.h"

#include <cmath>
#include <memory>

namespace {

template <bool Ranged> SampleSummary Pass(const Storage& record, double low, double high) {
    SampleSummary s;
    const std::size_t n = record.GetSampleCount();
    const float* time = record.Time().data();
    const float* flow = record.MeasuredFlow().data();
    const float* pressure = record.MeasuredPressure().data();
    const float* volume = record.MeasuredVolume().data();
    double lastVolume = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = time[k], f = flow[k], p = pressure[k], v = volume[k];
        const bool finiteTime = std::isfinite(t);
        if (finiteTime) {
            // Plain comparisons: the values are finite here, and fmin/fmax are calls.
            if (t < s.firstTime) s.firstTime = t;
            if (t > s.lastTime) s.lastTime = t;
        }
        const bool finiteVolume = std::isfinite(v);
        // Taken before the range test, so samples outside the range still move lastVolume on. With
        // volumes 1.0, 1.5 and 1.8 and a range holding only the third, the volume added is 0.3,
        // not 1.8.
        const double added = finiteVolume ? v - lastVolume : 0.0;
        if (finiteVolume) lastVolume = v;
        if constexpr (Ranged) {
            // A NaN time fails both comparisons and would slip into the range without the finite
            // test.
            if (!finiteTime || t < low || t > high) continue;
        }
        ++s.samples;
        const bool finiteFlow = std::isfinite(f), finitePressure = std::isfinite(p);
        if (!(finiteTime && finiteFlow && finitePressure && finiteVolume)) ++s.skipped;
        if (finiteVolume) {
            s.volume += added;
            s.anyVolume = true;
        }
        if (finiteFlow && finiteTime) {
            ++s.flowCount;
            s.flowSum += f;
            // Strictly greater, so of equal peaks the earliest time is kept.
            if (f > s.peakFlow) {
                s.peakFlow = f;
                s.peakFlowTime = t;
            }
            if (f > 0.0 && f < s.minFlowing) s.minFlowing = f;
        }
        if (finitePressure && finiteTime) {
            ++s.pressureCount;
            s.pressureSum += p;
            if (p < s.minPressure) s.minPressure = p;
            if (p > s.maxPressure) s.maxPressure = p;
        }
    }
    // The whole record: its last finite volume, without the rounding of summed differences.
    if constexpr (!Ranged) s.volume = lastVolume;
    return s;
}

} // namespace

SampleSummary Summarise(const Storage& record) {
    if (const std::shared_ptr<const SampleSummary> kept = record.KeptSummary()) return *kept;
    auto summary = std::make_shared<const SampleSummary>(Pass<false>(record, 0.0, 0.0));
    record.KeepSummary(summary);
    return *summary;
}

SampleSummary Summarise(const Storage& record, double low, double high) {
    return Pass<true>(record, low, high);
}

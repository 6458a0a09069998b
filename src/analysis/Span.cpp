/*
 * Holds the two cursors of a span and turns the interval between them into statistics and a line
 * of text. The cursors stay in click order; ComputeSpanStatistics sorts them, has Summarise walk
 * the samples in that range and fills a value only if some sample supplied it. SpanReadout prints
 * a dash for what stayed empty.
 */
#include "analysis/Span.h"

#include <algorithm>
#include <cmath>

#include "analysis/EventStatistics.h"
#include "analysis/SampleSummary.h"

void SpanCursors::Click(double x) {
    // Clicks at 5, 2 and 9 give start 5, then end 2, then a new start 9 without an end.
    if (!m_start || m_end) {
        m_start = x;
        m_end.reset();
    } else {
        m_end = x;
    }
}

void SpanCursors::DragTo(double x) {
    if (m_start) m_end = x;
}

SpanStatistics ComputeSpanStatistics(const Storage& record, double a, double b) {
    SpanStatistics s;
    s.flowUnit = record.GetFlowUnit();
    s.pressureUnit = record.GetPressureUnit();
    s.filtered = record.IsFiltered();
    const double low = std::min(a, b), high = std::max(a, b);
    const SampleSummary sum = Summarise(record, low, high);
    s.start = low;
    s.end = high;
    // Cut only when span and data overlap. With data from 0 to 10, cursors 8 and 14 become 8 to
    // 10, but 12 and 14 stay, as cutting them would put the end before the start. Without finite
    // times the infinite defaults fail this test too.
    if (sum.firstTime <= high && sum.lastTime >= low) {
        s.start = std::max(low, sum.firstTime);
        s.end = std::min(high, sum.lastTime);
    }
    s.duration = s.end - s.start;
    s.samples = sum.samples;
    s.skippedSamples = sum.skipped;
    if (sum.anyVolume) s.volume = sum.volume;
    if (sum.flowCount > 0) {
        s.meanFlow = sum.flowSum / static_cast<double>(sum.flowCount);
        s.peakFlow = sum.peakFlow;
    }
    if (sum.pressureCount > 0) {
        s.minPressure = sum.minPressure;
        s.maxPressure = sum.maxPressure;
    }
    return s;
}

namespace {
std::string Value(const std::optional<double>& v, const char* unit) {
    return v ? FixedText(*v, 2) + " " + unit : std::string("-");
}
} // namespace

std::string SpanReadout(const SpanStatistics& s) {
    const char* flowUnit = StatisticsFlowUnit(s.flowUnit);
    const char* pressureUnit = StatisticsPressureUnit(s.pressureUnit);
    std::string text = "Span " + FixedText(s.start, 2) + " s to " + FixedText(s.end, 2) +
                       " s: " + FixedText(s.duration, 2) + " s, " +
                       Value(s.volume, StatisticsVolumeUnit(s.flowUnit)) + ", mean " +
                       Value(s.meanFlow, flowUnit) + ", peak " + Value(s.peakFlow, flowUnit) +
                       ", pressure ";
    // Both pressures are set together, so testing one covers the other.
    text += s.minPressure ? FixedText(*s.minPressure, 2) + " to " + FixedText(*s.maxPressure, 2) +
                                " " + pressureUnit
                          : std::string("-");
    if (s.filtered) text += " (measured samples)";
    return text;
}

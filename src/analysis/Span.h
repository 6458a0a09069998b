#pragma once

// A measured span of a record: two cursors on the time axis and what lies between them.

#include <cstddef>
#include <optional>
#include <string>

#include "data/Storage.h"

// The span's two cursors in seconds from the start of the record. A click sets the start, the
// next the end, and a click on a complete span starts a new one; a drag moves the end.
class SpanCursors {
  public:
    void Click(double x);
    void DragTo(double x);
    void Clear() { m_start.reset(), m_end.reset(); }

    bool HasStart() const { return m_start.has_value(); }
    bool IsComplete() const { return m_start && m_end; }
    std::optional<double> Start() const { return m_start; }
    std::optional<double> End() const { return m_end; }

  private:
    std::optional<double> m_start, m_end;
};

// What lies between two cursors, in the record's units. The cursors may come in either
// order; a span reaching past the data is cut to the data's times. Values that do not exist
// (no sample in the span) are empty.
struct SpanStatistics {
    double start = 0.0, end = 0.0; // start <= end
    double duration = 0.0;
    std::size_t samples = 0;
    std::size_t skippedSamples = 0;
    std::optional<double> volume; // what the samples in the span added
    std::optional<double> meanFlow;
    std::optional<double> peakFlow;
    std::optional<double> minPressure;
    std::optional<double> maxPressure;
    int flowUnit = 1;
    char pressureUnit = 'p';
    bool filtered = false; // the values are of the measured samples
};

SpanStatistics ComputeSpanStatistics(const Storage& record, double a, double b);

// One line for the status bar: "Span 1.50 s to 4.00 s: 2.50 s, 0.75 L, mean 18.00 L/min,
// peak 20.00 L/min, pressure 1.20 to 1.40 Bar".
std::string SpanReadout(const SpanStatistics& s);

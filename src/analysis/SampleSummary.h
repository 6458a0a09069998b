#pragma once

// The one pass over a record's samples that the event and span statistics share.

#include <cstddef>
#include <limits>

#include "data/Storage.h"

struct SampleSummary {
    std::size_t samples = 0; // samples in the range
    std::size_t skipped = 0; // of those, with any non-finite value

    double volume = 0.0; // volume added by the samples in the range
    bool anyVolume = false;

    std::size_t flowCount = 0;
    double flowSum = 0.0;
    double peakFlow = -std::numeric_limits<double>::infinity();
    double peakFlowTime = 0.0;
    double minFlowing = std::numeric_limits<double>::infinity();

    std::size_t pressureCount = 0;
    double pressureSum = 0.0;
    double minPressure = std::numeric_limits<double>::infinity();
    double maxPressure = -std::numeric_limits<double>::infinity();

    // Finite times of all samples, in or out of the range.
    double firstTime = std::numeric_limits<double>::infinity();
    double lastTime = -std::numeric_limits<double>::infinity();
};

// Samples whose time lies in [low, high]; every sample when the range is not given (so that
// samples with a non-finite time count as well). A sample's volume is what its cumulative
// volume added to the last finite one before it. Filtered records are read as measured. The
// whole record's summary is kept with it until its samples or filter change.
SampleSummary Summarise(const Storage& record);
SampleSummary Summarise(const Storage& record, double low, double high);

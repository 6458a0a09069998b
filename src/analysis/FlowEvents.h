#pragma once

// The flow events of a record: runs of samples with flow above zero, runs closer than a gap
// counted as one. A run that never stops for long enough is flagged as a possible leak.
// Window-free and linear in the samples.

#include <string>
#include <vector>

#include "analysis/EndUseRules.h"
#include "data/Storage.h"

struct EventSettings {
    double gapSeconds = 10;  // runs closer than this are one event
    double leakMinutes = 60; // an event flowing this long without a stop is a possible leak;
                             // 0 looks for none
};

// One event, in its record's units (volume in litres or US gallons, flow per minute, pressure
// in psi or bar). Times in seconds from the record's start.
struct FlowEvent {
    int record = 0; // index in the workspace
    int number = 0; // 1-based in its record
    double start = 0;
    double duration = 0;
    double volume = 0;
    double peakFlow = 0;
    double meanFlow = 0;    // volume over duration, per minute
    double minPressure = 0; // NaN when the event has no finite pressure
    double maxPressure = 0;
    EndUse category = EndUse::Other;
    bool handSet = false; // category chosen by hand, kept over the rules
    bool leak = false;    // flowed for leakMinutes or more without a stop
    // Leaks only: the level the flow held (a low percentile, so uses on top do not raise it),
    // per minute in the record's unit.
    double leakRate = 0;
};

// The events of one record, numbered from 1, not yet classified (category Other). Samples
// with a non-finite time or flow are skipped; a record that starts or ends while flowing
// gives an event cut at that end. Each sample stands for one sample interval, so one sample
// of flow is an event of one interval.
std::vector<FlowEvent> SplitEvents(const Storage& record, int recordIndex,
                                   const EventSettings& settings);

// Splits and classifies: leaks become EndUse::Leak, the rest by the rules.
std::vector<FlowEvent> FindEndUses(const Storage& record, int recordIndex,
                                   const EventSettings& settings, const EndUseRules& rules);
// The same over every record of a workspace, in record order.
std::vector<FlowEvent> FindEndUses(const std::vector<Storage>& records,
                                   const EventSettings& settings, const EndUseRules& rules);

// "Flow never stopped for 1 h 30 min: a possible leak of about 1.6 L/min (2.3 m³ a day)";
// gallons: "... 0.4 G/min (576 G a day)". Empty for an event that is not a leak.
std::string LeakText(const FlowEvent& event, int flowUnit);

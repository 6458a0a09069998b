#pragma once

// The flow events of a record: runs of samples with flow above zero, runs closer than a gap
// counted as one. Flow held at a low level for long enough is a possible leak, the uses on top
// of it events of their own; within an event a sustained step up in flow that later steps back
// down is a second use on top of the first. Then the end uses by the rules, appliance cycles
// (washing-machine loads, dishwasher cycles, irrigation zones) and a toilet's refills through
// quiet hours grouped. Window-free and linear in the samples.

#include <limits>
#include <string>
#include <vector>

#include "analysis/EndUseRules.h"
#include "data/Storage.h"

struct EventSettings {
    double gapSeconds = 10;       // runs closer than this are one event
    double leakMinutes = 60;      // flow held at a leak's level this long without a stop is a
                                  // possible leak; 0 looks for none
    bool separateOverlaps = true; // a use on top of another is an event of its own
    // The highest level a leak holds, litres per minute (FindEndUses takes it from the Leak
    // rule).
    double leakFlowMax = 4.0;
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
    bool leak = false;    // flow held at a leak's level for leakMinutes or more
    // Leaks only: the level the flow held (the median of its held minutes, so uses on top do
    // not raise it), per minute in the record's unit.
    double leakRate = 0;
    int flowUnit = 1; // the record's: 1 litres, anything else US gallons
    // The start as seconds since 1970-01-01 00:00 of the record's own clock; NaN when the
    // record's start text is no date and time.
    double clock = std::numeric_limits<double>::quiet_NaN();
    // The washing-machine load, dishwasher cycle or run of toilet refills the event belongs
    // to, numbered from 1 in its record per category; 0 for none.
    int load = 0;
    // The number of the event this one ran on top of (a leak, or a use it overlapped); 0 none.
    int over = 0;
    // The share of the event's second half flowing under three quarters of its first half's
    // level: high for a cistern's float valve closing, low for a valve fully open to the end;
    // NaN when too few samples show it.
    double tailShare = std::numeric_limits<double>::quiet_NaN();
};

// The events of one record, numbered from 1, not yet classified (category Other). Samples
// with a non-finite time or flow are skipped; a record that starts or ends while flowing
// gives an event cut at that end. Each sample stands for one sample interval, so one sample
// of flow is an event of one interval.
std::vector<FlowEvent> SplitEvents(const Storage& record, int recordIndex,
                                   const EventSettings& settings);

// Splits and classifies: leaks become EndUse::Leak, the rest by the rules, then the appliance
// cycles and toilet refills grouped (ClassifyEvents).
std::vector<FlowEvent> FindEndUses(const Storage& record, int recordIndex,
                                   const EventSettings& settings, const EndUseRules& rules);
// The same over every record of a workspace, in record order.
std::vector<FlowEvent> FindEndUses(const std::vector<Storage>& records,
                                   const EventSettings& settings, const EndUseRules& rules);

// Names the events of one record in order of start: leaks EndUse::Leak, the rest by the rules
// one by one (rules of grouped uses left out), then by the groups they form: irrigation zones
// back to back, a toilet's refills through the night (EndUse::ToiletLeak), dishwasher cycles
// and washing-machine loads, each group numbered in FlowEvent::load. Events set by hand keep
// their category and join no group.
void ClassifyEvents(std::vector<FlowEvent>& events, const EndUseRules& rules);

// "Flow never stopped for 1 h 30 min: a possible leak of about 1.6 L/min (2.3 m³ a day)";
// gallons: "... 0.4 G/min (576 G a day)". Empty for an event that is not a leak.
std::string LeakText(const FlowEvent& event, int flowUnit);

// A toilet's refills through quiet hours, one group of EndUse::ToiletLeak events: "A toilet may
// be leaking: 16 refills of about 2 L between 23:10 and 06:40, about 100 L a day" (gallons:
// "about 0.5 G ... about 26 G a day"; clock times left out when the record has none). One
// text per group in the order of the events.
std::vector<std::string> IntermittentLeakTexts(const std::vector<FlowEvent>& events);

// "08:05", or "" when the event has no clock; "2026-03-01T08:05:12" for the ISO form.
std::string EventClockText(const FlowEvent& event);
std::string EventIsoTime(const FlowEvent& event);

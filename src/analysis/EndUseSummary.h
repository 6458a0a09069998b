#pragma once

// The end uses of a set of events totalled by category, and the events as a CSV table.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FlowEvents.h"
#include "data/FastFormat.h"
#include "data/Storage.h"

struct EndUseTotal {
    EndUse category = EndUse::Other;
    std::size_t count = 0;
    double volume = 0;            // in the summary's unit
    double share = 0;             // of the total volume, 0..1 (0 when nothing flowed)
    std::optional<double> perDay; // volume a day, when the recordings span a day or more
};

struct EndUseSummary {
    // Every category in kAllEndUses order, those without events included (count 0).
    std::vector<EndUseTotal> rows;
    std::size_t events = 0;
    double volume = 0;
    int flowUnit = 1; // the volumes' unit: the records' own, litres when they mix units
    // Days the recordings cover (first start to last end, by their start texts when all
    // read, else the sum of their durations); per-day figures only from one day on.
    double days = 0;
};

// records are the workspace the events' record indices point into.
EndUseSummary SummariseEndUses(const std::vector<FlowEvent>& events,
                               const std::vector<Storage>& records);

// The events as CSV: the header "record,event,start,duration_s,volume,peak_flow,mean_flow,
// category", then one row per event with the record 1-based, numbers with a full stop, lines
// ending in CR LF. The file form starts with the byte-order mark every CSV file of the program
// has; the text form (the command line's output) does not, so its header reads exactly so.
inline constexpr const char* kEndUseCsvHeader =
    "record,event,start,duration_s,volume,peak_flow,mean_flow,category";
void WriteEndUsesCsv(OutBuffer& out, const std::vector<FlowEvent>& events);
std::string FormatEndUsesCsv(const std::vector<FlowEvent>& events);
// Written through a temporary file; false and *error (when given) on failure.
bool WriteEndUsesCsvFile(const std::string& path, const std::vector<FlowEvent>& events,
                         std::string* error);

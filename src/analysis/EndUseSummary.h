#pragma once

// The end uses of a set of events totalled by category, and the events as a CSV table.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FlowEvents.h"
#include "data/FastFormat.h"
#include "data/Storage.h"

struct EndUseTotal {
    EndUse category = EndUse::Other;
    std::size_t count = 0;
    std::size_t loads = 0;        // washing-machine loads, dishwasher cycles, runs of refills
    double volume = 0;            // in the summary's unit
    double share = 0;             // of the total volume, 0..1 (0 when nothing flowed)
    std::optional<double> perDay; // volume a day over the time recorded (an hour or more)
};

// A published figure of water use per person and day to set a home's own beside.
struct WaterBenchmark {
    const char* name;
    double litresPerPersonPerDay;
};
// The indoor use per person of the 2016 residential end-use study, a building-code target.
inline constexpr WaterBenchmark kWaterBenchmarks[] = {
    {"Residential end-use study 2016, indoor", 222},
    {"Building-code target", 125},
};

inline constexpr std::size_t kEndUseCount = std::size(kAllEndUses);

struct EndUseSummary {
    // Every category in kAllEndUses order, those without events included (count 0).
    std::vector<EndUseTotal> rows;
    std::size_t events = 0;
    double volume = 0;
    int flowUnit = 1; // the volumes' unit: the records' own, litres when they mix units
    // The time recorded, in days: the record's own span for one record, the sum of the
    // records' spans for many (the hours recorded, not the calendar between them).
    double days = 0;
    // The period covered, seconds since 1970 of the records' clock (NaN when no record has
    // a readable start): the first start and the last end.
    double from = std::numeric_limits<double>::quiet_NaN();
    double to = std::numeric_limits<double>::quiet_NaN();
    std::optional<double> perDay;          // all uses, as the rows' perDay
    int occupants = 0;                     // 0: not known
    std::optional<double> perPersonPerDay; // in the summary's unit
    // Volume by hour of the day (0-23, the records' clock) and category, in the summary's
    // unit; events spanning an hour's end are shared by time. Empty without a clock.
    bool hourly = false;
    std::array<std::array<double, kEndUseCount>, 24> byHour{};
};

struct EndUseSummaryOptions {
    int record = -1;   // the events are those of this record alone (-1: of every record)
    int occupants = 0; // people in the home; 0 gives no per-person figure
};

// records are the workspace the events' record indices point into.
EndUseSummary SummariseEndUses(const std::vector<FlowEvent>& events,
                               const std::vector<Storage>& records,
                               const EndUseSummaryOptions& options = {});

// The events as CSV: the header "record,event,start,duration_s,volume,peak_flow,mean_flow,
// category,unit,start_time", then one row per event with the record 1-based, numbers with a
// full stop, its volume unit ("L" or "gal"; flows are that unit per minute) and its start as
// local ISO 8601 time (empty when the record has no clock), lines ending in CR LF. The file
// form starts with the byte-order mark every CSV file of the program has; the text form (the
// command line's output) does not, so its header reads exactly so.
inline constexpr const char* kEndUseCsvHeader =
    "record,event,start,duration_s,volume,peak_flow,mean_flow,category,unit,start_time";
void WriteEndUsesCsv(OutBuffer& out, const std::vector<FlowEvent>& events);
std::string FormatEndUsesCsv(const std::vector<FlowEvent>& events);
// Written through a temporary file; false and *error (when given) on failure.
bool WriteEndUsesCsvFile(const std::string& path, const std::vector<FlowEvent>& events,
                         std::string* error);

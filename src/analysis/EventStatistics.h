#pragma once

// Statistics of flow events: one record, every record of a workspace with totals, and the
// spreadsheet export of that table. Window-free; the views, the report and the command line
// show what these return.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/FastFormat.h"
#include "data/Storage.h"

// The statistics of one record, in its own units (flow per minute and volume in litres for
// flow unit 1, US gallons otherwise; pressure in bar for 'b', psi otherwise). A value that
// does not exist (an empty record, no pressure, never flowing) is empty, never zero.
struct EventStatistics {
    std::string title;
    std::string startDateTime;
    int flowUnit = 1;
    char pressureUnit = 'p';
    // A record shown filtered: the values are of its measured samples, not the smoothed ones.
    bool filtered = false;
    std::size_t sampleCount = 0;
    // Samples with a non-finite time, flow, pressure or volume; each quantity skips only the
    // samples where it (or the time) is not finite.
    std::size_t skippedSamples = 0;

    std::optional<double> duration; // seconds: sample count x interval
    std::optional<double> volume;   // the last finite cumulative volume
    std::optional<double> peakFlow;
    std::optional<double> peakFlowTime;        // seconds from the start of the record
    std::optional<double> meanFlow;            // volume over duration, per minute
    std::optional<double> minFlowWhileFlowing; // the smallest flow above zero
    std::optional<double> minPressure;
    std::optional<double> maxPressure;
    std::optional<double> meanPressure;
};

EventStatistics ComputeStatistics(const Storage& record);
// One entry per record, in the records' order.
std::vector<EventStatistics> ComputeStatisticsTable(const std::vector<Storage>& records);

// The statistics the views list, in their order.
enum class Statistic {
    Duration,
    Samples,
    Volume,
    PeakFlow,
    PeakFlowTime,
    MeanFlow,
    MinFlowWhileFlowing,
    MinPressure,
    MaxPressure,
    MeanPressure,
};
inline constexpr Statistic kAllStatistics[] = {
    Statistic::Duration,
    Statistic::Samples,
    Statistic::Volume,
    Statistic::PeakFlow,
    Statistic::PeakFlowTime,
    Statistic::MeanFlow,
    Statistic::MinFlowWhileFlowing,
    Statistic::MinPressure,
    Statistic::MaxPressure,
    Statistic::MeanPressure,
};

// Fixed decimals with a full stop whatever the locale; "-" for what does not fit.
std::string FixedText(double value, int decimals);

// "Duration", "Peak flow", ...
const char* StatisticName(Statistic which);
// The number behind a statistic (the sample count as a number); empty when there is none.
std::optional<double> StatisticValue(const EventStatistics& s, Statistic which);
// The value as shown, with its unit: "12.50 L/min", "3.25 Bar", "75.0 s", "1200"; "-" when
// there is none.
std::string FormatStatistic(const EventStatistics& s, Statistic which);

// The unit texts the statistics are given in (the spreadsheet export's).
const char* StatisticsFlowUnit(int flowUnit);   // "L/min" or "G/min"
const char* StatisticsVolumeUnit(int flowUnit); // "L" or "G"
const char* StatisticsPressureUnit(char pressureUnit);

// Sums over a table: how many events, their total duration and volume. Volumes in one unit
// add up in it; a table mixing litres and gallons is totalled in litres.
struct StatisticsTotals {
    std::size_t events = 0;
    double duration = 0.0;
    double volume = 0.0;
    int flowUnit = 1;
};
StatisticsTotals ComputeTotals(const std::vector<EventStatistics>& table);
// "3 events, 1234.50 L, 456.0 s".
std::string FormatTotals(const StatisticsTotals& totals);

// Row order for a table sorted by one statistic (or by title for an empty choice), rows
// without a value last whichever the direction; equal rows keep their order.
std::vector<std::size_t> SortedRows(const std::vector<EventStatistics>& table,
                                    std::optional<Statistic> by, bool ascending);

// The table as CSV: a header row, then one row per record. Same encoding, line ends and
// formula guard as the record export; numbers with a full stop, empty fields for no value.
void WriteStatisticsCsv(OutBuffer& out, const std::vector<EventStatistics>& table);
std::string FormatStatisticsCsv(const std::vector<EventStatistics>& table);
// Writes it to path through a temporary file; false and *error (when given) on failure.
bool WriteStatisticsCsvFile(const std::string& path, const std::vector<EventStatistics>& table,
                            std::string* error);

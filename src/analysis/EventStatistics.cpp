/*
 * Turns each record's sample summary into a row of optional figures, and turns rows into display
 * texts, totals, sort orders and CSV. Data runs one way: ComputeStatistics fills an
 * EventStatistics from a Storage, and the later functions read only those rows, never the record
 * again. A missing figure stays an empty optional all the way, and the last step decides how it
 * looks: a dash on screen, an empty field in the CSV. No state is kept between calls.
 */
#include "analysis/EventStatistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "analysis/SampleSummary.h"
#include "data/AtomicFile.h"
#include "data/CsvExport.h"
#include "data/UnitTexts.h"

namespace {

// Both arguments are evaluated before the call, so a caller's division by zero still runs; in
// floating point it gives an infinity or NaN, which is dropped here because present is false.
std::optional<double> If(bool present, double value) {
    return present ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// The 64-character buffer sets the limit: 1e70 with 2 decimals needs over 70 characters, so
// to_chars reports an error and the dash is returned. NaN and infinity do fit and come out as
// words, so callers filter them first.
std::string FixedText(double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "-";
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

EventStatistics ComputeStatistics(const Storage& record) {
    EventStatistics s;
    s.title = record.GetTitle();
    s.startDateTime = record.GetStartDateTime();
    s.flowUnit = record.GetFlowUnit();
    s.pressureUnit = record.GetPressureUnit();
    s.filtered = record.IsFiltered();
    s.sampleCount = record.GetSampleCount();
    // Title, units and the filtered flag are already set, so an empty record still makes a
    // labelled row; its figures, duration included, stay empty.
    if (s.sampleCount == 0) return s;

    const SampleSummary sum = Summarise(record);
    s.skippedSamples = sum.skipped;
    // The interval is in milliseconds: 750 samples at 100 ms make 75 s. Skipped samples count too,
    // as the time they stand for still passed.
    const double duration =
        static_cast<double>(s.sampleCount) * record.GetSampleInterval() / 1000.0;
    s.duration = duration;
    s.volume = If(sum.anyVolume, sum.volume);
    s.peakFlow = If(sum.flowCount > 0, sum.peakFlow);
    s.peakFlowTime = If(sum.flowCount > 0, sum.peakFlowTime);
    // Seconds become minutes to match the flow unit: 12.5 L over 75 s is 12.5 / 1.25 = 10 L/min.
    s.meanFlow = If(sum.anyVolume && duration > 0.0, sum.volume / (duration / 60.0));
    s.minFlowWhileFlowing = If(std::isfinite(sum.minFlowing), sum.minFlowing);
    s.minPressure = If(sum.pressureCount > 0, sum.minPressure);
    s.maxPressure = If(sum.pressureCount > 0, sum.maxPressure);
    s.meanPressure =
        If(sum.pressureCount > 0, sum.pressureSum / static_cast<double>(sum.pressureCount));
    return s;
}

// Entry i belongs to records[i], so the indices from SortedRows can be used on either vector.
std::vector<EventStatistics> ComputeStatisticsTable(const std::vector<Storage>& records) {
    std::vector<EventStatistics> table;
    table.reserve(records.size());
    for (const Storage& record : records)
        table.push_back(ComputeStatistics(record));
    return table;
}

const char* StatisticName(Statistic which) {
    switch (which) {
    case Statistic::Duration:
        return "Duration";
    case Statistic::Samples:
        return "Samples";
    case Statistic::Volume:
        return "Volume";
    case Statistic::PeakFlow:
        return "Peak flow";
    case Statistic::PeakFlowTime:
        return "Time of peak flow";
    case Statistic::MeanFlow:
        return "Mean flow";
    case Statistic::MinFlowWhileFlowing:
        return "Minimum flow while flowing";
    case Statistic::MinPressure:
        return "Minimum pressure";
    case Statistic::MaxPressure:
        return "Maximum pressure";
    case Statistic::MeanPressure:
        return "Mean pressure";
    }
    // Reached only by a value outside the enumeration. With no default case above, compilers can
    // warn when a new Statistic lacks a name.
    return "";
}

// Samples has a value even for an empty record (0), so sorting by it treats no row as missing.
std::optional<double> StatisticValue(const EventStatistics& s, Statistic which) {
    switch (which) {
    case Statistic::Duration:
        return s.duration;
    case Statistic::Samples:
        return static_cast<double>(s.sampleCount);
    case Statistic::Volume:
        return s.volume;
    case Statistic::PeakFlow:
        return s.peakFlow;
    case Statistic::PeakFlowTime:
        return s.peakFlowTime;
    case Statistic::MeanFlow:
        return s.meanFlow;
    case Statistic::MinFlowWhileFlowing:
        return s.minFlowWhileFlowing;
    case Statistic::MinPressure:
        return s.minPressure;
    case Statistic::MaxPressure:
        return s.maxPressure;
    case Statistic::MeanPressure:
        return s.meanPressure;
    }
    return std::nullopt;
}

const char* StatisticsFlowUnit(int flowUnit) {
    return FlowTexts(flowUnit).csvFlowUnit;
}

const char* StatisticsVolumeUnit(int flowUnit) {
    return FlowTexts(flowUnit).csvVolumeUnit;
}

const char* StatisticsPressureUnit(char pressureUnit) {
    // The stored values are bar only for 'b' (the conversion tests for it).
    return CsvPressureUnit(pressureUnit);
}

namespace {

const char* UnitOf(const EventStatistics& s, Statistic which) {
    switch (which) {
    case Statistic::Duration:
    case Statistic::PeakFlowTime:
        return "s";
    case Statistic::Samples:
        return "";
    case Statistic::Volume:
        return StatisticsVolumeUnit(s.flowUnit);
    case Statistic::PeakFlow:
    case Statistic::MeanFlow:
    case Statistic::MinFlowWhileFlowing:
        return StatisticsFlowUnit(s.flowUnit);
    case Statistic::MinPressure:
    case Statistic::MaxPressure:
    case Statistic::MeanPressure:
        return StatisticsPressureUnit(s.pressureUnit);
    }
    return "";
}

// Used for display only. WriteStatisticsCsv passes its own decimals, so a change here must be made
// there too if both are to agree.
int DecimalsOf(Statistic which) {
    switch (which) {
    case Statistic::Samples:
        return 0;
    case Statistic::Duration:
        return 1;
    default:
        return 2;
    }
}

} // namespace

std::string FormatStatistic(const EventStatistics& s, Statistic which) {
    const std::optional<double> value = StatisticValue(s, which);
    if (!value) return "-";
    std::string text = FixedText(*value, DecimalsOf(which));
    const char* unit = UnitOf(s, which);
    // Samples has an empty unit, and the test keeps a trailing space off the count.
    if (*unit) text.append(" ").append(unit);
    return text;
}

StatisticsTotals ComputeTotals(const std::vector<EventStatistics>& table) {
    StatisticsTotals totals;
    totals.events = table.size();
    // Only flow unit 1 is litres and other values count as gallons, so two different values that
    // are both not 1 do not make a mix. front() is read only inside the predicate, which never
    // runs for an empty table.
    const bool mixed = std::any_of(table.begin(), table.end(), [&](const EventStatistics& s) {
        return (s.flowUnit == 1) != (table.front().flowUnit == 1);
    });
    totals.flowUnit = table.empty() || mixed ? 1 : table.front().flowUnit;
    for (const EventStatistics& s : table) {
        totals.duration += s.duration.value_or(0.0);
        const double volume = s.volume.value_or(0.0);
        // Gallons are converted only in a mixed table: 10 L and 2 G give 10 + 2 x
        // kLitresPerGallon, while a table all in gallons is summed as it stands. A record without
        // a volume adds 0 but is still counted as an event.
        totals.volume += mixed && s.flowUnit != 1 ? volume * kLitresPerGallon : volume;
    }
    return totals;
}

// An empty table reads "0 events, 0.00 L, 0.0 s".
std::string FormatTotals(const StatisticsTotals& totals) {
    return std::to_string(totals.events) + (totals.events == 1 ? " event, " : " events, ") +
           FixedText(totals.volume, 2) + " " + StatisticsVolumeUnit(totals.flowUnit) + ", " +
           FixedText(totals.duration, 1) + " s";
}

// Returns indices into table, which itself is not reordered.
std::vector<std::size_t> SortedRows(const std::vector<EventStatistics>& table,
                                    std::optional<Statistic> by, bool ascending) {
    std::vector<std::size_t> rows(table.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    if (!by) {
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
            // Descending swaps the operands instead of reversing the result, which would also
            // reverse rows with equal titles. The comparison is by bytes, so "Z" comes before "a".
            return ascending ? table[a].title < table[b].title : table[b].title < table[a].title;
        });
        return rows;
    }
    std::vector<std::optional<double>> keys(table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        keys[i] = StatisticValue(table[i], *by);
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        // Decided before the direction is looked at, so it holds for both: values 3, none, 1 give
        // rows 2, 0, 1 ascending and 0, 2, 1 descending. Two missing values compare as equal, as a
        // strict ordering requires.
        if (!keys[a] || !keys[b]) return keys[a].has_value() && !keys[b].has_value();
        return ascending ? *keys[a] < *keys[b] : *keys[b] < *keys[a];
    });
    return rows;
}

namespace {

// Writes the text as it is, so free text must go through CsvField first.
void PutField(OutBuffer& out, const std::string& text, bool last = false) {
    out.Put(text);
    out.Put(last ? std::string_view("\r\n") : std::string_view(","));
}

// A missing value still writes its separator, which keeps later columns in place.
void PutValue(OutBuffer& out, const std::optional<double>& value, int decimals, bool last = false) {
    PutField(out, value ? FixedText(*value, decimals) : std::string(), last);
}

} // namespace

void WriteStatisticsCsv(OutBuffer& out, const std::vector<EventStatistics>& table) {
    out.Put(kUtf8Bom);
    out.Put("Title,Start,Duration (s),Samples,Skipped Samples,Volume,Volume Unit,Peak Flow,"
            "Time of Peak Flow (s),Mean Flow,Minimum Flow while Flowing,Flow Unit,"
            "Minimum Pressure,Maximum Pressure,Mean Pressure,Pressure Unit,Filtered\r\n");
    // The fields must follow the header's 17 columns in order. Units have columns of their own
    // because records in one table may differ in them.
    for (const EventStatistics& s : table) {
        PutField(out, CsvField(s.title));
        PutField(out, CsvField(s.startDateTime));
        PutValue(out, s.duration, 1);
        PutField(out, std::to_string(s.sampleCount));
        PutField(out, std::to_string(s.skippedSamples));
        PutValue(out, s.volume, 2);
        PutField(out, StatisticsVolumeUnit(s.flowUnit));
        PutValue(out, s.peakFlow, 2);
        PutValue(out, s.peakFlowTime, 2);
        PutValue(out, s.meanFlow, 2);
        PutValue(out, s.minFlowWhileFlowing, 2);
        PutField(out, StatisticsFlowUnit(s.flowUnit));
        PutValue(out, s.minPressure, 2);
        PutValue(out, s.maxPressure, 2);
        PutValue(out, s.meanPressure, 2);
        PutField(out, StatisticsPressureUnit(s.pressureUnit));
        PutField(out, s.filtered ? "yes" : "no", true);
    }
}

// Shares the writer with the file form, so the text also begins with the byte-order mark.
std::string FormatStatisticsCsv(const std::vector<EventStatistics>& table) {
    return FormatToString([&](OutBuffer& out) { WriteStatisticsCsv(out, table); });
}

bool WriteStatisticsCsvFile(const std::string& path, const std::vector<EventStatistics>& table,
                            std::string* error) {
    return WriteFileAtomically(
        path, [&](OutBuffer& out) { WriteStatisticsCsv(out, table); }, error);
}

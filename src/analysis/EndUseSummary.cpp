/*
 * Totals classified flow events per end use, with shares, daily rates and a split by hour of day,
 * and writes events as CSV. SummariseEndUses first settles the volume unit and the recorded time
 * from the covered records, then goes through the events once to fill the rows, load counts and
 * hourly table. Shares and rates come last because they need the finished sums. The CSV functions
 * leave each event in its own unit, and the string and file forms both go through WriteEndUsesCsv.
 */
#include "analysis/EndUseSummary.h"

#include <algorithm>
#include <cmath>

#include "analysis/EventStatistics.h"
#include "data/AllRecordsCsv.h"
#include "data/AtomicFile.h"
#include "data/CsvExport.h"
#include "data/UnitTexts.h"

namespace {

constexpr double kSecondsPerDay = 86400;

// The interval is in milliseconds: 7200 samples 500 apart make 3600 seconds.
double RecordSeconds(const Storage& r) {
    return static_cast<double>(r.GetSampleCount()) * r.GetSampleInterval() / 1000.0;
}

// Writes the separator too, so it suits any column but the last.
void PutNumber(OutBuffer& out, double v, int decimals) {
    out.Put(FixedText(v, decimals));
    out.Put(',');
}

// Shares an event's volume out over the hours of the day it ran in, by time.
void AddByHour(EndUseSummary& s, const FlowEvent& e, double volume) {
    auto& byHour = s.byHour;
    const auto column = static_cast<std::size_t>(e.category);
    // A zero or NaN duration cannot be divided by, so the whole volume goes to the starting hour.
    if (!(e.duration > 0)) {
        const auto hour = static_cast<std::size_t>(std::fmod(e.clock, kSecondsPerDay) / 3600.0);
        byHour[std::min<std::size_t>(hour, 23)][column] += volume;
        return;
    }
    double t = e.clock;
    const double end = e.clock + e.duration;
    // At most a day of hours: a longer event adds its mean to each hour it passed.
    for (int step = 0; t < end && step < 48; ++step) {
        // 60 litres over 20 minutes from 07:50 are cut at 08:00: 30 go to hour 7 and 30 to hour 8.
        const double hourEnd = (std::floor(t / 3600.0) + 1) * 3600.0;
        const double until = std::min(end, hourEnd);
        const auto hour = static_cast<std::size_t>(std::fmod(t, kSecondsPerDay) / 3600.0);
        byHour[std::min<std::size_t>(hour, 23)][column] += volume * (until - t) / e.duration;
        t = until;
    }
    if (t < end) {
        // Longer than two days: the rest evenly over the day.
        const double rest = volume * (end - t) / e.duration;
        for (auto& hour : byHour)
            hour[column] += rest / 24;
    }
}

} // namespace

// Counts every event passed in; options.record narrows only the records that give the unit and the
// recorded time, so the events should come from those same records.
EndUseSummary SummariseEndUses(const std::vector<FlowEvent>& events,
                               const std::vector<Storage>& records,
                               const EndUseSummaryOptions& options) {
    EndUseSummary s;
    std::vector<const Storage*> covered;
    if (options.record >= 0) {
        if (static_cast<std::size_t>(options.record) < records.size())
            covered.push_back(&records[static_cast<std::size_t>(options.record)]);
    } else {
        for (const Storage& r : records)
            covered.push_back(&r);
    }
    bool mixed = false;
    for (const Storage* r : covered)
        mixed = mixed || (r->GetFlowUnit() == 1) != (covered.front()->GetFlowUnit() == 1);
    // Gallons are kept only when all covered records use them; a mixture, or no record at all, is
    // totalled in litres.
    s.flowUnit = covered.empty() || mixed ? 1 : covered.front()->GetFlowUnit();
    double recorded = 0;
    for (const Storage* r : covered) {
        recorded += RecordSeconds(*r);
        const std::optional<long long> start = StartSeconds(r->GetStartDateTime());
        // A record without a readable start still adds to the recorded time but cannot widen the
        // from-to span.
        if (!start) continue;
        const double from = static_cast<double>(*start), to = from + RecordSeconds(*r);
        // The negated comparisons also hold when the stored bound is NaN, which a plain less-than
        // would never replace.
        if (!(from >= s.from)) s.from = from;
        if (!(to <= s.to)) s.to = to;
    }
    s.days = recorded / kSecondsPerDay;
    // kAllEndUses follows the enum's order, so a category's value is its row index below; the two
    // must stay in step.
    for (EndUse use : kAllEndUses)
        s.rows.push_back({use, 0, 0, 0, 0, std::nullopt});
    std::vector<std::vector<int>> loads(kEndUseCount);
    for (const FlowEvent& e : events) {
        double volume = e.volume;
        const bool known = e.record >= 0 && static_cast<std::size_t>(e.record) < records.size();
        const int unit =
            known ? records[static_cast<std::size_t>(e.record)].GetFlowUnit() : e.flowUnit;
        if (mixed && unit != 1) volume *= kLitresPerUsGallon;
        const auto column = static_cast<std::size_t>(e.category);
        EndUseTotal& row = s.rows[column];
        ++row.count;
        row.volume += volume;
        ++s.events;
        s.volume += volume;
        // Several events can share a load, which counts once per use: record 2 with load 7 gives
        // key 200007, and a second event with that key adds nothing.
        if (e.load > 0) {
            // Loads are numbered per record: record and number together name one.
            const int key = e.record * 100000 + e.load;
            if (std::find(loads[column].begin(), loads[column].end(), key) == loads[column].end()) {
                loads[column].push_back(key);
                ++row.loads;
            }
        }
        if (std::isfinite(e.clock)) {
            s.hourly = true;
            AddByHour(s, e, volume);
        }
    }
    // Under an hour of recording gives no daily rates, which also keeps zero days out of the
    // divisions. Six hours with 50 litres are 0.25 days, so 200 litres per day.
    const bool daily = recorded >= 3600;
    for (EndUseTotal& row : s.rows) {
        row.share = s.volume > 0 ? row.volume / s.volume : 0.0;
        if (daily) row.perDay = row.volume / s.days;
    }
    if (daily) s.perDay = s.volume / s.days;
    s.occupants = std::max(0, options.occupants);
    if (daily && s.occupants > 0) s.perPersonPerDay = *s.perDay / s.occupants;
    return s;
}

void WriteEndUsesCsv(OutBuffer& out, const std::vector<FlowEvent>& events) {
    out.Put(kEndUseCsvHeader);
    out.Put("\r\n");
    for (const FlowEvent& e : events) {
        // Records are indexed from zero but numbered from one in the file.
        out.Put(std::to_string(e.record + 1));
        out.Put(',');
        out.Put(std::to_string(e.number));
        out.Put(',');
        PutNumber(out, e.start, 1);
        PutNumber(out, e.duration, 1);
        PutNumber(out, e.volume, 2);
        PutNumber(out, e.peakFlow, 2);
        PutNumber(out, e.meanFlow, 2);
        out.Put(EndUseName(e.category));
        out.Put(',');
        out.Put(FlowTexts(e.flowUnit).csvVolumeUnit);
        out.Put(',');
        out.Put(EventIsoTime(e));
        out.Put("\r\n");
    }
}

// Unlike the file form, the string carries no byte order mark.
std::string FormatEndUsesCsv(const std::vector<FlowEvent>& events) {
    return FormatToString([&](OutBuffer& out) { WriteEndUsesCsv(out, events); });
}

bool WriteEndUsesCsvFile(const std::string& path, const std::vector<FlowEvent>& events,
                         std::string* error) {
    return WriteFileAtomically(
        path,
        [&](OutBuffer& out) {
            out.Put(kUtf8Bom); // as every CSV file the program writes, for spreadsheets
            WriteEndUsesCsv(out, events);
        },
        error);
}

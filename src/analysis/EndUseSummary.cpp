#include "analysis/EndUseSummary.h"

#include <algorithm>

#include "analysis/EventStatistics.h"
#include "data/AllRecordsCsv.h"
#include "data/AtomicFile.h"
#include "data/CsvExport.h"

namespace {

constexpr double kSecondsPerDay = 86400;

double RecordSeconds(const Storage& r) {
    return static_cast<double>(r.GetSampleCount()) * r.GetSampleInterval() / 1000.0;
}

// First start to last end when every record's start reads as a date; else the time recorded.
double CoveredDays(const std::vector<Storage>& records) {
    double recorded = 0;
    long long first = 0, last = 0;
    bool dated = !records.empty();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Storage& r = records[i];
        recorded += RecordSeconds(r);
        const std::optional<long long> start = StartSeconds(r.GetStartDateTime());
        if (!start) {
            dated = false;
            continue;
        }
        const long long end = *start + static_cast<long long>(RecordSeconds(r));
        first = i == 0 ? *start : std::min(first, *start);
        last = i == 0 ? end : std::max(last, end);
    }
    return (dated ? static_cast<double>(last - first) : recorded) / kSecondsPerDay;
}

void PutNumber(OutBuffer& out, double v, int decimals) {
    out.Put(FixedText(v, decimals));
    out.Put(',');
}

} // namespace

EndUseSummary SummariseEndUses(const std::vector<FlowEvent>& events,
                               const std::vector<Storage>& records) {
    EndUseSummary s;
    bool mixed = false;
    for (const Storage& r : records)
        mixed = mixed || (r.GetFlowUnit() == 1) != (records.front().GetFlowUnit() == 1);
    s.flowUnit = records.empty() || mixed ? 1 : records.front().GetFlowUnit();
    for (EndUse use : kAllEndUses)
        s.rows.push_back({use, 0, 0, 0, std::nullopt});
    for (const FlowEvent& e : events) {
        double volume = e.volume;
        if (mixed && e.record >= 0 && static_cast<std::size_t>(e.record) < records.size() &&
            records[static_cast<std::size_t>(e.record)].GetFlowUnit() != 1)
            volume *= kLitresPerUsGallon;
        EndUseTotal& row = s.rows[static_cast<std::size_t>(e.category)];
        ++row.count;
        row.volume += volume;
        ++s.events;
        s.volume += volume;
    }
    s.days = CoveredDays(records);
    for (EndUseTotal& row : s.rows) {
        row.share = s.volume > 0 ? row.volume / s.volume : 0.0;
        if (s.days >= 1.0) row.perDay = row.volume / s.days;
    }
    return s;
}

void WriteEndUsesCsv(OutBuffer& out, const std::vector<FlowEvent>& events) {
    out.Put(kEndUseCsvHeader);
    out.Put("\r\n");
    for (const FlowEvent& e : events) {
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
        out.Put("\r\n");
    }
}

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

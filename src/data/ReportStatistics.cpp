/*
 * Builds the labelled values of a record's report and a plain text table over many records.
 * ReportStatistics gives the measured figures and ReportDetails the facts about the meter.
 * FormatSummary makes its columns from ReportStatistics, header included, and so depends on
 * getting the same items in the same order for each record.
 */
#include "data/ReportStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/TextEncoding.h"
#include "data/TimeText.h"
#include "data/UnitTexts.h"

namespace {

// The comma is replaced in the whole text, unit included, so a unit containing a comma would be
// changed as well.
std::string Number(double v, int decimals, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, v, unit);
    // Reports read the same in every locale.
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// Smallest and largest finite value; none when there is no finite value.
bool Range(const Series& s, float& lo, float& hi) {
    // The first finite value sets both ends, so what the caller left in lo and hi plays no part.
    // With no finite value they stay untouched.
    bool any = false;
    for (float v : s) {
        if (!std::isfinite(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    return any;
}

// Columns measured in characters, not bytes.
std::size_t Width(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte "é" adds
    // 1.
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

std::vector<ReportItem> ReportStatistics(const Storage& record) {
    const FlowUnitTexts& flow = FlowTexts(record.GetFlowUnit());
    const char* pressureUnit = CsvPressureUnit(record.GetPressureUnit());
    std::vector<ReportItem> items;
    items.push_back({"Duration", ClockText(record.GetDurationSeconds())});
    const Series& volume = record.Volume();
    // The last sample stands for the whole record's volume; an empty series shows as 0.00.
    items.push_back(
        {"Volume", Number(volume.empty() ? 0.0 : volume.back(), 2, flow.csvVolumeUnit)});
    float lo = 0, hi = 0;
    // The peak has to be turned into text before the pressure scan below, which reuses lo and hi.
    items.push_back({"Peak flow", Range(record.Flow(), lo, hi) ? Number(hi, 2, flow.csvFlowUnit)
                                                               : std::string("-")});
    const bool pressure = Range(record.Pressure(), lo, hi);
    items.push_back({"Minimum pressure", pressure ? Number(lo, 2, pressureUnit) : "-"});
    items.push_back({"Maximum pressure", pressure ? Number(hi, 2, pressureUnit) : "-"});
    return items;
}

std::vector<ReportItem> ReportDetails(const Storage& record) {
    std::vector<ReportItem> items;
    items.push_back({"Start", TextAsUtf8(record.GetStartDateTime())});
    const int serial = record.GetSerialNumber();
    // A serial number of 0 means that none is known.
    items.push_back({"Meter serial number", serial ? std::to_string(serial) : "Not reported"});
    // Records read from a workspace file keep no calibration beyond the unit.
    const int gainHundredths =
        record.GetPressureGainWhole() * 100 + record.GetPressureGainHundredths();
    std::string calibration = "Not recorded";
    // Whole and hundredths are joined into one number so that a single test covers both; a gain of
    // 0 also hides the offset. 12 and 5 make 1205, printed as "12.05", where %02d keeps the zero.
    if (gainHundredths != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "zero %u counts, %d.%02d counts per psi",
                      record.GetPressureOffset(), gainHundredths / 100, gainHundredths % 100);
        calibration = text;
    }
    items.push_back({"Pressure calibration", calibration});
    return items;
}

std::string FormatSummary(const std::vector<Storage>& records) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"#", "Title", "Start"};
    // An empty record is enough to get the labels, so the header follows any change in
    // ReportStatistics.
    for (const ReportItem& item : ReportStatistics(Storage("", 0, 1, false)))
        header.push_back(item.label);
    rows.push_back(header);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::vector<std::string> row = {std::to_string(i + 1), TextAsUtf8(records[i].GetTitle()),
                                        TextAsUtf8(records[i].GetStartDateTime())};
        for (ReportItem& item : ReportStatistics(records[i]))
            row.push_back(std::move(item.value));
        rows.push_back(std::move(row));
    }
    // Sized by the header and indexed by each row's columns, so no row may have more cells than
    // the header.
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Pads to the widest cell plus two blanks: in a column 8 wide, "Pump" gets 6. The last
            // column gets none, so padding adds no blanks at a line's end.
            if (c + 1 < row.size()) line.append(widths[c] - Width(row[c]) + 2, ' ');
        }
        text += line + "\n";
    }
    return text;
}

#include "data/CsvExport.h"

#include "data/FastFormat.h"
#include "data/UnitTexts.h"
#include "data/Workspace.h"

namespace {

// The in-memory writers only stage pieces before appending them to the string.

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The texts the program itself writes into the measurement fields ("%.0f", "%.2f").
bool IsPlainNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false;
    while (i < t.size() && IsDigit(t[i]))
        ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i]))
            ++i, digits = true;
    }
    return digits && i == t.size();
}

void PutLine(OutBuffer& out, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    out.Put(a);
    out.Put(b);
    out.Put(c);
    out.Put("\r\n");
}

} // namespace

void WriteCsv(OutBuffer& out, const std::string& path, const Storage& record) {
    const FlowUnitTexts& flowTexts = FlowTexts(record.GetFlowUnit());
    const std::string pressureUnit = CsvPressureUnit(record.GetPressureUnit());
    PutLine(out, "File Name,", CsvField(path));
    PutLine(out, "Title,", CsvField(record.GetTitle() + " " + record.GetStartDateTime()));
    PutLine(out, "Information,", CsvField(record.GetInfo()));
    PutLine(out, "Flow Measurement,", CsvField(record.GetFlowMeasurement()),
            std::string(",") + flowTexts.csvFlowUnit);
    PutLine(out, "Pressure Measurement,", CsvField(record.GetPressureMeasurement()),
            "," + pressureUnit);
    PutLine(out, std::string("Time (s),Flow (") + flowTexts.csvFlowUnit + "),Volume (" +
                     flowTexts.csvVolumeUnit + "),Pressure (" + pressureUnit + ")");

    const std::size_t n = record.GetSampleCount();
    const float* time = record.Time().data();
    const float* flow = record.Flow().data();
    const float* pressure = record.Pressure().data();
    const float* volume = record.Volume().data();
    for (std::size_t k = 0; k < n; ++k) {
        char* p = out.Room(4 * kMaxNumberChars + 8);
        p = FormatFixed(p, time[k], 2);
        *p++ = ',';
        p = FormatFixed(p, flow[k], 0);
        *p++ = ',';
        p = FormatFixed(p, volume[k], 0);
        *p++ = ',';
        p = FormatFixed(p, pressure[k], 2);
        *p++ = '\r';
        *p++ = '\n';
        out.Commit(p);
    }
}

std::string CsvDefaultFileName(const std::string& startDateTime) {
    std::string name = startDateTime;
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '.' || c == ',' || c == '\'') c = '_';
    }
    return name;
}

std::string CsvCompletePath(const std::string& chosen) {
    return chosen.find(".csv") == std::string::npos ? chosen + ".csv" : chosen;
}

std::string CsvField(std::string_view text) {
    std::string field;
    field.reserve(text.size() + 3);
    const bool formulaLike =
        !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
    if (formulaLike && !IsPlainNumber(text)) field += '\'';
    field.append(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string FormatCsv(const std::string& path, const Storage& record) {
    return FormatToString([&](OutBuffer& out) { WriteCsv(out, path, record); });
}

bool WriteCsvFile(const std::string& path, const Storage& record, std::string* error) {
    return WriteFileAtomically(
        path, [&](OutBuffer& out) { WriteCsv(out, path, record); }, error);
}

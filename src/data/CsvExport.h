#pragma once

#include <string>
#include <string_view>

#include "data/FastFormat.h"
#include "data/Storage.h"

// Spreadsheet export of one record: six header lines, then "%.2f,%.0f,%.0f,%.2f" per sample
// (time, flow, volume, pressure), CR LF line ends, full stops whatever the locale.

// The proposed file name: the start text with ':' '/' '.' ',' '\'' replaced by '_'.
std::string CsvDefaultFileName(const std::string& startDateTime);
// Appends ".csv" unless the chosen path contains ".csv" anywhere (case-sensitive).
std::string CsvCompletePath(const std::string& chosen);
// A CSV file starts with the UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// One CSV field from user or file text, in UTF-8: a text that is a plain decimal number stays
// as it is; otherwise a leading = + - @, tab or carriage return, or a full-width = + - @, gets
// an apostrophe in front (so no spreadsheet runs it as a formula), and a text holding a comma,
// a double quote or a line break is quoted (RFC 4180).
std::string CsvField(std::string_view text);

// One sample line, exactly printf("%.2f,%.0f,%.0f,%.2f\r\n", time, flow, volume, pressure) in
// the "C" locale. Needs room for 4 * kMaxNumberChars + 8 bytes at out (may write past the text);
// returns the end of the line.
char* FormatCsvSample(char* out, float time, float flow, float volume, float pressure);

// Streams the export into out; path is the completed path written on line 1.
void WriteCsv(OutBuffer& out, const std::string& path, const Storage& record);
// The whole export text; path is the completed path written on line 1.
std::string FormatCsv(const std::string& path, const Storage& record);
// Writes FormatCsv(path, record) to path (through a temporary file, like the workspace).
// On failure returns false and sets *error (when given).
bool WriteCsvFile(const std::string& path, const Storage& record, std::string* error);

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/FastFormat.h"
#include "data/Storage.h"

// Every record of a workspace in one spreadsheet: a header row, then one row per sample with the
// record's title and start, the sample time in seconds, its clock time, flow, pressure and
// volume. UTF-8 with a byte-order mark, CR LF, RFC 4180 quoting and the formula guard of the
// single-record export. Values are in the units of the first record; records in other units are
// converted, so every column holds one unit.

// A record's start text ("D/M/YYYY H:MM:SS", as the meter and live capture write it) as seconds
// since 1970-01-01 00:00 of the same clock; none when the text is not such a date and time.
std::optional<long long> StartSeconds(const std::string& startDateTime);
// "YYYY-MM-DDTHH:MM:SS", with ".mmm" when milliseconds is not a whole second.
std::string IsoDateTime(long long seconds, int milliseconds = 0);

void WriteAllRecordsCsv(OutBuffer& out, const std::vector<Storage>& records);
std::string FormatAllRecordsCsv(const std::vector<Storage>& records);
// Written atomically: on failure false, *error set (when given), and nothing at path changes.
bool WriteAllRecordsCsvFile(const std::string& path, const std::vector<Storage>& records,
                            std::string* error);

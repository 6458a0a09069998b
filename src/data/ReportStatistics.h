#pragma once

#include <string>
#include <vector>

#include "data/Storage.h"

// A labelled value of a report, e.g. {"Peak flow", "12.40 L/min"}.
struct ReportItem {
    std::string label;
    std::string value;
};

// The statistics a report shows for a record: duration, volume, peak flow, minimum and maximum
// pressure, with their units. The one place reports and the summary take them from.
std::vector<ReportItem> ReportStatistics(const Storage& record);

// What a report tells about a record besides its title and notes: start, meter serial number
// and pressure calibration.
std::vector<ReportItem> ReportDetails(const Storage& record);

// The statistics of every record as a text table, one row per record with a header row,
// columns padded with blanks, lines ending in a line feed.
std::string FormatSummary(const std::vector<Storage>& records);

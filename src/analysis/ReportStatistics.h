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
// pressure, with their units. Taken from the event statistics, so the report, the summary and
// the statistics window show the same numbers (of the measured samples of a filtered record).
std::vector<ReportItem> ReportStatistics(const Storage& record);

// What a report tells about a record besides its title and notes: start, meter serial number
// and pressure calibration.
std::vector<ReportItem> ReportDetails(const Storage& record);

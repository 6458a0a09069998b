#include "analysis/ReportStatistics.h"

#include <cstdio>

#include "analysis/EventStatistics.h"
#include "data/RecordListText.h"
#include "data/TextEncoding.h"

std::vector<ReportItem> ReportStatistics(const Storage& record) {
    const EventStatistics s = ComputeStatistics(record);
    std::vector<ReportItem> items;
    // Whole seconds as the record list shows them, hours counting on past a day.
    items.push_back({"Duration", DurationText(record.GetDurationSeconds())});
    // A record without samples holds no volume at all.
    items.push_back({"Volume", s.sampleCount == 0
                                   ? FixedText(0.0, 2) + " " + StatisticsVolumeUnit(s.flowUnit)
                                   : FormatStatistic(s, Statistic::Volume)});
    items.push_back({"Peak flow", FormatStatistic(s, Statistic::PeakFlow)});
    items.push_back({"Minimum pressure", FormatStatistic(s, Statistic::MinPressure)});
    items.push_back({"Maximum pressure", FormatStatistic(s, Statistic::MaxPressure)});
    return items;
}

std::vector<ReportItem> ReportDetails(const Storage& record) {
    std::vector<ReportItem> items;
    items.push_back({"Start", TextAsUtf8(record.GetStartDateTime())});
    const int serial = record.GetSerialNumber();
    items.push_back({"Meter serial number", serial ? std::to_string(serial) : "Not reported"});
    // Records read from a workspace file keep no calibration beyond the unit.
    const int gainHundredths =
        record.GetPressureGainWhole() * 100 + record.GetPressureGainHundredths();
    std::string calibration = "Not recorded";
    if (gainHundredths != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "zero %u counts, %d.%02d counts per psi",
                      record.GetPressureOffset(), gainHundredths / 100, gainHundredths % 100);
        calibration = text;
    }
    items.push_back({"Pressure calibration", calibration});
    return items;
}

/*
 * Turns a record into the texts of one list row and picks the title of the volume column.
 * RecordRow converts the start text once with DisplayText, then cuts date and time from that same
 * result at its first blank.
 */
#include "data/RecordListText.h"

#include <cstdio>

#include "data/Storage.h"
#include "data/TextEncoding.h"
#include "data/TimeText.h"

std::string ListDateText(const std::string& startDateTime) {
    // Without a blank, find gives npos, which as a length means the whole text.
    return startDateTime.substr(0, startDateTime.find(' '));
}

std::string ListTimeText(const std::string& startDateTime) {
    const auto blank = startDateTime.find(' ');
    return blank == std::string::npos ? std::string() : startDateTime.substr(blank + 1);
}

std::string DurationText(long long seconds) {
    // A damaged interval can make the product negative; show it as no time at all.
    if (seconds < 0) seconds = 0;
    // From a day on, the hours count on instead of dropping whole days.
    if (seconds >= 86400) {
        char text[40];
        // 90061 seconds give "25:01:01".
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        return text;
    }
    return ClockText(seconds);
}

std::string VolumeColumnTitle(const std::vector<Storage>& records, int currentFlowUnit) {
    // Unit 1 is litres and any other value counts as gallons, so records with different units
    // other than 1 are not mixed.
    const auto litres = [](int unit) { return unit == 1; };
    const bool first = records.empty() ? litres(currentFlowUnit) : litres(records[0].GetFlowUnit());
    for (const Storage& record : records)
        if (litres(record.GetFlowUnit()) != first) return "Volume";
    return first ? "Volume (L)" : "Volume (G)";
}

RecordRowTexts RecordRow(const Storage& record) {
    const std::string start = DisplayText(record.StartDateTimeView());
    return {DisplayText(record.TitleView()), ListDateText(start), ListTimeText(start),
            DurationText(record.GetDurationSeconds()), std::to_string(record.GetFinalVolume())};
}

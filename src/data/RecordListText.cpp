#include "data/RecordListText.h"

#include <cstdio>

#include "data/Storage.h"

std::string ListDateText(const std::string& startDateTime) {
    return startDateTime.substr(0, startDateTime.find(' '));
}

std::string ListTimeText(const std::string& startDateTime) {
    const auto blank = startDateTime.find(' ');
    return blank == std::string::npos ? std::string() : startDateTime.substr(blank + 1);
}

std::string DurationText(long long seconds) {
    // A damaged interval can make the product negative; show it as no time at all.
    if (seconds < 0) seconds = 0;
    const int hours = static_cast<int>((seconds / 3600) % 24);
    const int minutes = static_cast<int>((seconds / 60) % 60);
    const int secs = static_cast<int>(seconds % 60);
    char text[16];
    if (hours != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", minutes, secs);
    return text;
}

RecordRowTexts RecordRow(const Storage& record) {
    const std::string start = record.GetStartDateTime();
    return {record.GetTitle(), ListDateText(start), ListTimeText(start),
            DurationText(record.GetDurationSeconds()), std::to_string(record.GetFinalVolume())};
}

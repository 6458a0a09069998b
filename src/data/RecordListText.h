#pragma once

#include <string>
#include <vector>

class Storage;

// The texts of one row of the record list, as drawn: UTF-8, long texts cut (DisplayText).
struct RecordRowTexts {
    std::string title;
    std::string date;
    std::string time;
    std::string duration;
    std::string volume;
};

// The part of a start text before its first blank; all of it when there is no blank.
std::string ListDateText(const std::string& startDateTime);
// The part after the first blank; "" when there is no blank.
std::string ListTimeText(const std::string& startDateTime);
// "%H:%M:%S", or "%M:%S" when the hour is 0; hours are taken modulo 24 (days are dropped).
std::string DurationText(long long seconds);
RecordRowTexts RecordRow(const Storage& record);
// The volume column's title names the unit of the records shown: "Volume (L)" or "Volume (G)",
// "Volume" when they are mixed, the program's current unit (1 litres) when there are none.
std::string VolumeColumnTitle(const std::vector<Storage>& records, int currentFlowUnit);

#include "device/SettingsRules.h"

#include <charconv>

void MeterSettingsEdit::SetPeriod(int tenths) {
    rateTenths = tenths;
    reload = ReloadFromTenths(tenths);
    settingsChanged = true;
}

bool MeterSettingsEdit::SpinPeriod(int delta) {
    if (delta > 0 && !(0 < rateTenths && rateTenths < 159)) return false;
    if (delta < 0 && !(1 < rateTenths && rateTenths < 160)) return false;
    SetPeriod(rateTenths + (delta > 0 ? 1 : -1));
    return true;
}

void MeterSettingsEdit::StepClock(ClockField field, int delta) {
    uint8_t& reg = timeRegs[static_cast<size_t>(field)];
    reg = StepBcd(reg, delta, field == ClockField::Hours ? 24 : 60);
    timeChanged = true;
}

void MeterSettingsEdit::SetDate(const CalendarDate& date) {
    const std::array<uint8_t, 3> bcd = DateToBcd(date);
    dateRegs[0] = bcd[0];
    dateRegs[1] = bcd[1];
    dateRegs[2] = bcd[2];
    dateChanged = true;
}

std::optional<long long> ParseWholeNumber(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto [p, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

AutoLoggingCheck CheckAutoLogging(const AutoLoggingTexts& texts, int rateTenths) {
    AutoLoggingCheck check;
    auto say = [&check](std::string text, bool stops = false, std::string caption = "Message") {
        check.messages.push_back({std::move(text), std::move(caption), stops});
        return check;
    };
    // Read in this order; the first that is no number stops, with itself as the caption.
    uint16_t values[4] = {};
    const std::string* fields[] = {&texts.flowOn, &texts.flowOff, &texts.delayOn, &texts.delayOff};
    for (int i = 0; i < 4; ++i) {
        const auto n = ParseWholeNumber(*fields[i]);
        if (!n) return say("Re-Enter value", true, *fields[i]);
        values[i] = static_cast<uint16_t>(static_cast<unsigned long long>(*n) & 0xFFFF);
    }
    const uint16_t flowOn = values[0], flowOff = values[1];
    const uint16_t delayOn = values[2], delayOff = values[3];
    check.flowOn = flowOn;
    check.flowOff = flowOff;
    if (flowOn > 2000) say("Warning very large values for thresholds");
    if (flowOff > 2000) say("Warning very large values for thresholds");
    if (flowOff > flowOn) return say("Auto ON level must be greater than OFF level!", true);
    const int wholeSeconds = rateTenths / 10;
    if (delayOff < wholeSeconds || delayOn < wholeSeconds)
        return say("Sample rate needs to be decreased to acheive this delay setting", true);
    check.delayOnSamples = DelaySamples(delayOn, rateTenths);
    check.delayOffSamples = DelaySamples(delayOff, rateTenths);
    if (check.delayOnSamples > 4000) say("Warning very large values for delay thresholds");
    if (check.delayOffSamples > 4000) say("Warning very large values for delay thresholds");
    check.delayOnShown = DelaySeconds(rateTenths, check.delayOnSamples);
    check.delayOffShown = DelaySeconds(rateTenths, check.delayOffSamples);
    check.ok = true;
    return check;
}

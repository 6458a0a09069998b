/*
 * Holds the rules between the settings a user edits and the commands that write them to the meter.
 * The edit keeps period, clock and date in the meter's register form, with changed flags for the
 * groups. WriteSettings checks the typed thresholds and delays, then sends the groups one after
 * another and leaves a flag set where a write failed, so that the next call repeats it. The
 * outcomes go into a report that words the result for the user. Further functions word what a new
 * period or pressure unit means for recordings the meter already holds.
 */
#include "device/SettingsRules.h"

#include <algorithm>
#include <charconv>

#include "device/VornUSB.h"

// Keeps rateTenths and reload in step: 10 tenths give 0xF000. Delays are stored as counts of
// sample periods, so a new period must also mark the settings changed, or the old counts would
// stand for other times.
void MeterSettingsEdit::SetPeriod(int tenths) {
    rateTenths = tenths;
    reload = ReloadFromTenths(tenths);
    settingsChanged = true;
}

// Keeps the period within 1..159 tenths: 158 still steps up and 2 still steps down. A period
// outside that range is refused in both directions. The size of delta does not matter, as one call
// moves a single tenth.
bool MeterSettingsEdit::SpinPeriod(int delta) {
    if (delta > 0 && !(0 < rateTenths && rateTenths < 159)) return false;
    if (delta < 0 && !(1 < rateTenths && rateTenths < 160)) return false;
    SetPeriod(rateTenths + (delta > 0 ? 1 : -1));
    return true;
}

// The field's value is the register index, so ClockField has to follow the register order:
// seconds, minutes, hours.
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

// Adds one second and carries into minutes and hours, as long as a register wraps to 0. True means
// that midnight was passed; the date is left to the caller. timeChanged stays as it is, since a
// running clock is no edit to be written.
bool MeterSettingsEdit::TickClock() {
    // The digits lie below bit 7 in the seconds and minutes, below bit 6 in the hours.
    constexpr uint8_t kDigits[3] = {0x7F, 0x7F, 0x3F};
    constexpr int kModulus[3] = {60, 60, 24};
    for (size_t i = 0; i < 3; ++i) {
        uint8_t& reg = timeRegs[i];
        // The bits above the digits are masked off for the sum and put back afterwards: 0x89 reads
        // as 9 and becomes 0x90. A register beyond its range stops the carry and keeps its value.
        const int value = BcdValue(static_cast<uint8_t>(reg & kDigits[i]));
        if (value >= kModulus[i]) return false;
        const int next = (value + 1) % kModulus[i];
        reg = static_cast<uint8_t>((reg & ~kDigits[i]) | ToBcd(next));
        if (next != 0) return false;
    }
    return true;
}

// The date is tested before any register is touched, so a refusal changes nothing. The year
// register holds two digits, hence 2000..2099. Hour and minute are not tested here: the caller
// must pass 0..23 and 0..59. The bits above the digits are kept.
bool MeterSettingsEdit::SetClock(const CalendarDate& date, int hour, int minute, int second) {
    if (date.year < 2000 || date.year > 2099 || !IsValidDate(date)) return false;
    // A leap second would be no valid time for the meter's clock.
    timeRegs[0] = static_cast<uint8_t>((timeRegs[0] & 0x80) | ToBcd(std::min(second, 59)));
    timeRegs[1] = static_cast<uint8_t>((timeRegs[1] & 0x80) | ToBcd(minute));
    timeRegs[2] = static_cast<uint8_t>((timeRegs[2] & 0xC0) | ToBcd(hour));
    timeChanged = true;
    SetDate(date);
    return true;
}

// Accepts one whole number with spaces or tabs around it: " +250 " gives 250. Empty text, "12.5"
// and a number too large for long long give none. Negative numbers are returned, so callers must
// reject them themselves.
std::optional<long long> ParseWholeNumber(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars does not accept a leading plus sign.
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto [p, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

namespace {

// A delay the meter can count: at most 65535 sample periods.
bool DelayFits(long long seconds, int rateTenths) {
    // Without a positive period the rounded count is 0 for any delay, which would pass the test
    // below.
    if (rateTenths <= 0) return false;
    // Bounded first, so the sample count below cannot overflow.
    if (seconds > 0xFFFFLL * 160) return false;
    return RoundedDelaySamples(seconds, rateTenths) <= 0xFFFF;
}

// Same order as the fields and values in CheckAutoLogging, which share one index.
constexpr const char* kEntryNames[] = {"flow-on level", "flow-off level", "delay-on time",
                                       "delay-off time"};

} // namespace

// Turns the four typed texts into the numbers the meter takes. Warnings are collected and let the
// check go on; the first stopping error ends it. That error is therefore the last message, which
// Summary relies on, and ok is set only when the end is reached.
AutoLoggingCheck CheckAutoLogging(const AutoLoggingTexts& texts, int rateTenths) {
    AutoLoggingCheck check;
    const std::string* fields[] = {&texts.flowOn, &texts.flowOff, &texts.delayOn, &texts.delayOff};
    auto say = [&check](std::string text, bool stops = false, std::string caption = "Message") {
        check.messages.push_back({std::move(text), std::move(caption), stops});
        return check;
    };
    // Also records which entry is at fault and its text, for the report's summary.
    auto stop = [&](int entry, std::string text, std::string caption = "Message") {
        check.stoppedBy = kEntryNames[entry];
        check.stoppedText = *fields[entry];
        return say(std::move(text), true, std::move(caption));
    };
    // Read in this order; the first that is no number, or one the meter cannot hold, stops with
    // itself as the caption: a value cut to 16 bits would write what the user never typed.
    long long values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto n = ParseWholeNumber(*fields[i]);
        const bool threshold = i < 2;
        if (!n || *n < 0 || (threshold ? *n > 0xFFFF : !DelayFits(*n, rateTenths)))
            return stop(i, "Re-Enter value", *fields[i]);
        values[i] = *n;
    }
    const auto flowOn = static_cast<uint16_t>(values[0]);
    const auto flowOff = static_cast<uint16_t>(values[1]);
    const long long delayOn = values[2], delayOff = values[3];
    check.flowOn = flowOn;
    check.flowOff = flowOff;
    if (flowOn > 2000) say("Warning very large values for thresholds");
    if (flowOff > 2000) say("Warning very large values for thresholds");
    if (flowOff > flowOn) return stop(1, "Auto ON level must be greater than OFF level!");
    // The limit is the period cut to whole seconds: at 25 tenths a delay of 2 s passes and 1 s
    // stops. Below 10 tenths the limit is 0, so a delay of 0 passes as well. When both delays are
    // too short, the delay-off entry is named.
    const int wholeSeconds = rateTenths / 10;
    if (delayOff < wholeSeconds || delayOn < wholeSeconds)
        return stop(delayOff < wholeSeconds ? 3 : 2,
                    "Sample rate needs to be decreased to acheive this delay setting");
    // DelayFits has limited the delays, so neither the cast to int nor the 16-bit count cuts
    // anything off.
    check.delayOnSamples = DelaySamples(static_cast<int>(delayOn), rateTenths);
    check.delayOffSamples = DelaySamples(static_cast<int>(delayOff), rateTenths);
    if (check.delayOnSamples > 4000) say("Warning very large values for delay thresholds");
    if (check.delayOffSamples > 4000) say("Warning very large values for delay thresholds");
    // The shown delay is worked back from the count, so it can differ from the entry: 10 s at 30
    // tenths becomes 3 samples and shows as 9 s.
    check.delayOnShown = DelaySeconds(rateTenths, check.delayOnSamples);
    check.delayOffShown = DelaySeconds(rateTenths, check.delayOffSamples);
    check.ok = true;
    return check;
}

// Empty when the entry is not usable or is met exactly. Both sides are compared in tenths to avoid
// fractions: 10 s at 30 tenths gives 3 * 30 = 90 against 100, so the note says 9.0 s.
std::string MeterDelayNote(const std::string& delayText, int rateTenths) {
    const auto seconds = ParseWholeNumber(delayText);
    if (!seconds || *seconds < 0 || !DelayFits(*seconds, rateTenths)) return {};
    const long long tenths = RoundedDelaySamples(*seconds, rateTenths) * rateTenths;
    if (tenths == *seconds * 10) return {};
    return "the meter uses " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           " s";
}

namespace {

std::string PeriodText(int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

const char* UnitText(char unit) {
    return unit == 'b' ? "Bar" : "PSI";
}

// "at 1.0 s", "in PSI" or "at 1.0 s in PSI": what of the two differs.
std::string ReadAs(int tenths, char unit, bool period, bool pressure) {
    std::string text;
    if (period) text += "at " + PeriodText(tenths);
    if (period && pressure) text += " ";
    if (pressure) text += std::string("in ") + UnitText(unit);
    return text;
}

} // namespace

// A download labels recordings with the period and unit the settings block holds at that time, so
// changing them before the download changes how older recordings read. Two recordings logged at
// 1.0 s with a new period of 0.5 s give "logged at 1.0 s" and "read at 0.5 s". Empty when nothing
// is held or neither value differs.
std::string HeldRecordingsQuestion(const SettingsBlock& held, const MeterSettingsEdit& edit) {
    const bool period = edit.rateTenths != held.PeriodTenths();
    const bool pressure = edit.unit != held.pressureUnit;
    if (held.fileCount == 0 || (!period && !pressure)) return {};
    const std::string count =
        std::to_string(held.fileCount) + (held.fileCount == 1 ? " recording" : " recordings");
    const char* what = period && pressure ? "the period and the pressure unit"
                       : period           ? "the period"
                                          : "the pressure unit";
    const std::string them = held.fileCount == 1 ? "it" : "them";
    return "The meter holds " + count + " logged " +
           ReadAs(held.PeriodTenths(), held.pressureUnit, period, pressure) + ". Changing " + what +
           " now makes " + them + " read " + ReadAs(edit.rateTenths, edit.unit, period, pressure) +
           ". Download " + them + " first?";
}

// Uses the same test as the question. held must be the block from before the change; otherwise the
// two sides agree and the note is empty.
std::string HeldRecordingsNote(const SettingsBlock& held, const MeterSettingsEdit& edit) {
    const bool period = edit.rateTenths != held.PeriodTenths();
    const bool pressure = edit.unit != held.pressureUnit;
    if (held.fileCount == 0 || (!period && !pressure)) return {};
    return "They were read " + ReadAs(edit.rateTenths, edit.unit, period, pressure) +
           "; the meter logged them " +
           ReadAs(held.PeriodTenths(), held.pressureUnit, period, pressure) + ".";
}

namespace {

WriteOutcome Outcome(bool ok) {
    return ok ? WriteOutcome::Written : WriteOutcome::Failed;
}

} // namespace

bool SettingsWriteReport::AnyWritten() const {
    const WriteOutcome all[] = {periodAndUnit, time, date, flowOn, flowOff, autoLogging};
    return std::find(std::begin(all), std::end(all), WriteOutcome::Written) != std::end(all);
}

// Groups that were not sent do not count against success, but at least one must have been written.
// A new group has to be added here, in AnyWritten and in Summary.
bool SettingsWriteReport::AllWritten() const {
    const WriteOutcome all[] = {periodAndUnit, time, date, flowOn, flowOff, autoLogging};
    return AnyWritten() && std::none_of(std::begin(all), std::end(all), [](WriteOutcome o) {
               return o == WriteOutcome::Failed || o == WriteOutcome::Refused;
           });
}

std::string SettingsWriteReport::Summary() const {
    if (Refused()) {
        // Needs a check with at least one message. The last one is the error that stopped it;
        // warnings stand before it.
        const AutoLoggingCheck::Message& why = check->messages.back();
        return "Nothing was sent to the meter: correct the " + check->stoppedBy + " \"" +
               check->stoppedText + "\" (" + why.text + ")";
    }
    const std::pair<WriteOutcome, const char*> parts[] = {
        {periodAndUnit, "sample period and pressure unit"},
        {time, "clock time"},
        {date, "clock date"},
        {flowOn, "flow-on threshold"},
        {flowOff, "flow-off threshold"},
        {autoLogging, "automatic logging on/off"},
    };
    auto list = [&parts](WriteOutcome wanted) {
        std::string names;
        for (const auto& [outcome, name] : parts)
            if (outcome == wanted) names += (names.empty() ? "" : ", ") + std::string(name);
        return names;
    };
    std::string notWritten = list(WriteOutcome::Failed);
    if (!notWritten.empty()) notWritten += " (the meter did not answer)";
    const std::string written = list(WriteOutcome::Written);
    std::string out;
    if (!written.empty()) out = "Written: " + written;
    if (!notWritten.empty()) out += (out.empty() ? "" : "\n") + ("Not written: " + notWritten);
    return out;
}

// Sends the groups independently: a failed write is reported and the next group is still tried.
// The edit is updated along the way, so the same object must be passed to the next call for failed
// groups to be sent again.
SettingsWriteReport WriteSettings(VornUSB& link, MeterSettingsEdit& edit, bool clockKnown,
                                  bool autoLog, const AutoLoggingTexts& texts,
                                  const SettingsWriteIo& io) {
    SettingsWriteReport report;
    // An entry the meter cannot hold stops the whole Download before anything is sent: the
    // meter never gets half of what the user asked for.
    if (edit.settingsChanged) {
        report.check = CheckAutoLogging(texts, edit.rateTenths);
        for (const AutoLoggingCheck::Message& m : report.check->messages)
            io.message(m);
        if (!report.check->ok) {
            report.flowOn = report.flowOff = report.autoLogging = WriteOutcome::Refused;
            return report;
        }
    }
    // Sent on every call that passes the check, whatever the flags say, so a failure here needs no
    // flag to be repeated.
    report.periodAndUnit = Outcome(link.SetSampleRateAndUnit(edit.reload, edit.unit));
    if (report.periodAndUnit == WriteOutcome::Failed)
        io.error("Download Settings failed: Unplug USB and Re-insert");
    // Never from a clock that did not answer: its registers are not known. A clock write that
    // failed stays changed: the next Download sends it.
    if (edit.timeChanged && clockKnown) {
        const auto& t = edit.timeRegs;
        // The edits above never touch t[3] and keep the upper bits of the others, so these must
        // hold what the clock reported. The date below does not depend on clockKnown, because
        // SetDate fills all its registers.
        report.time = Outcome(link.SetTime(t[0], t[1], t[2], t[3]));
        if (report.time == WriteOutcome::Failed) io.error("Clock Time Change failed");
    }
    // Only a failed write keeps the flag set.
    edit.timeChanged = report.time == WriteOutcome::Failed;
    if (edit.dateChanged) {
        const auto& d = edit.dateRegs;
        report.date = Outcome(link.SetDate(d[0], d[1], d[2]));
        if (report.date == WriteOutcome::Failed) io.error("Clock Time Change failed");
    }
    edit.dateChanged = report.date == WriteOutcome::Failed;
    if (!edit.settingsChanged) return report;

    // settingsChanged is still true here, so the check was made above and passed.
    const AutoLoggingCheck& check = *report.check;
    // The edit takes over the checked values before they are sent, so it holds them even when a
    // write fails.
    edit.flowOn = check.flowOn;
    edit.flowOff = check.flowOff;
    edit.delayOnSamples = check.delayOnSamples;
    edit.delayOffSamples = check.delayOffSamples;
    report.flowOn = Outcome(link.SetFlowOnThreshold(edit.flowOn, edit.delayOnSamples));
    if (report.flowOn == WriteOutcome::Failed) io.error("Flow Threshold Change failed");
    report.flowOff = Outcome(link.SetFlowOffThreshold(edit.flowOff, edit.delayOffSamples));
    if (report.flowOff == WriteOutcome::Failed) io.error("Flow Threshold Change failed");
    report.autoLogging = Outcome(link.SetAutoLogging(autoLog ? 1 : 0));
    if (report.autoLogging == WriteOutcome::Failed) io.error("Auto Logging Function failed");
    // A group that did not all arrive is sent again by the next Download.
    edit.settingsChanged = report.flowOn == WriteOutcome::Failed ||
                           report.flowOff == WriteOutcome::Failed ||
                           report.autoLogging == WriteOutcome::Failed;
    return report;
}

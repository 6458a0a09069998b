/*
 * Turns the meter's raw byte blocks into typed values and display texts, and values such as dates,
 * periods and samples back into the form the meter uses. The functions keep no state between
 * calls; block decoders build on the little-endian readers, and dates and clock texts on the BCD
 * helpers. For stored recordings the steps follow one another: DirectoryAddress finds where the
 * directory begins, DecodeDirectory splits it into entries, and PlanRecordings derives each
 * recording's place and length from the end addresses. Input that is too short or names an
 * impossible date mostly yields an empty optional.
 */
#include "device/MeterLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Format(const char* format, auto... args) {
    char buffer[128];
    // snprintf returns the length the full text would have had, so the result is cut to the 127
    // characters that fit. The arguments must match the format's specifiers, a string going in as
    // c_str().
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0) return {};
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// Neither reader checks the length: the caller must have made sure that the bytes from at onwards
// exist.
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t Le24(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16));
}

// Reads leading decimal digits, as reading a text as a decimal number does.
int LeadingDecimal(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// ---- calendar ----

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    // A month outside 1 to 12 has 0 days, which keeps the table index in range.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const CalendarDate& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

CalendarDate AddMonths(const CalendarDate& d, int months) {
    // Months are counted from year 0, so the year carries by itself. The day is cut to the new
    // month's length: 31 January 2023 plus 1 month gives index 24277, hence 28 February 2023. The
    // index must not be negative, or the remainder would give a month below 1.
    int index = d.year * 12 + (d.month - 1) + months;
    CalendarDate r;
    r.year = index / 12;
    r.month = index % 12 + 1;
    r.day = std::min(d.day, DaysInMonth(r.year, r.month));
    return r;
}

// ---- BCD ----

std::string BcdText(uint8_t bcd) {
    return Format("%x", bcd);
}

int BcdValue(uint8_t bcd) {
    // The hex digits of a BCD byte are its decimal digits, so 0x42 gives 42. Reading stops at the
    // first digit above 9: 0x1A gives 1.
    return LeadingDecimal(BcdText(bcd));
}

uint8_t ToBcd(int value) {
    value = std::clamp(value, 0, 99);
    // Each ten is worth 16 in BCD, 6 more than in binary: 42 + 6 * 4 = 66, which is 0x42. The
    // clamp keeps the result at two digits.
    return static_cast<uint8_t>(value + 6 * (value / 10));
}

std::string BcdYearText(uint8_t bcd) {
    // A year below 10 needs its zero written out: 0x09 gives "2009", 0x12 gives "2012".
    return Format(bcd > 0x0F ? "20%x" : "200%x", bcd);
}

int BcdYearValue(uint8_t bcd) {
    return LeadingDecimal(BcdYearText(bcd));
}

uint8_t StepBcd(uint8_t bcd, int delta, int modulus) {
    int v = BcdValue(bcd);
    if (modulus <= 0 || v >= modulus) return bcd;
    // The second remainder brings a negative step back into range: 0x00 stepped by -1 with modulus
    // 60 gives 59, so 0x59. A value already outside the modulus was returned unchanged above.
    return ToBcd(((v + delta) % modulus + modulus) % modulus);
}

// ---- samples ----

RawSample DecodeSample(std::span<const uint8_t, kSampleSize> b) {
    RawSample s;
    // Flow has 14 bits and pressure 10; the middle byte holds flow's upper six bits and, on top,
    // pressure's upper two. The bytes 34 92 56 (hex) give flow 0x1234 and pressure 0x256.
    s.flow = static_cast<uint16_t>(((b[1] & 0x3F) << 8) | b[0]);
    s.pressure = static_cast<uint16_t>(((b[1] >> 6) << 8) | b[2]);
    return s;
}

// The reverse of DecodeSample; flow bits above the 14th and pressure bits above the 10th are
// dropped.
std::array<uint8_t, kSampleSize> EncodeSample(RawSample s) {
    return {static_cast<uint8_t>(s.flow & 0xFF),
            static_cast<uint8_t>(((s.flow >> 8) & 0x3F) | (((s.pressure >> 8) & 0x03) << 6)),
            static_cast<uint8_t>(s.pressure & 0xFF)};
}

std::vector<RawSample> DecodeSamples(std::span<const uint8_t> bytes) {
    std::vector<RawSample> out;
    out.reserve(bytes.size() / kSampleSize);
    // Bytes at the end that do not fill a whole sample are left out.
    for (size_t at = 0; at + kSampleSize <= bytes.size(); at += kSampleSize)
        out.push_back(DecodeSample(bytes.subspan(at).first<kSampleSize>()));
    return out;
}

std::vector<RawSample> DecodeLiveBlock(std::span<const uint8_t> block) {
    if (block.empty()) return {};
    // The first byte tells how many bytes of samples follow. That claim is limited both by
    // kMaxLiveSamples and by the data really there, so a short transfer cannot cause a read past
    // its end.
    size_t claimed = std::min<size_t>(block[0] / kSampleSize, kMaxLiveSamples);
    std::span<const uint8_t> data = block.subspan(1);
    size_t n = std::min(claimed, data.size() / kSampleSize);
    return DecodeSamples(data.first(n * kSampleSize));
}

// ---- sample period and delays ----

int PeriodMs(uint16_t reload) {
    // The period grows as the reload value falls. The product stays within int even for reload 0,
    // and the division drops the fraction: 61850 gives 1 + 899 = 900 ms.
    return 1 + (65535 - reload) * 8000 / 32768;
}

int PeriodTenths(uint16_t reload) {
    return 1 + (65535 - reload) * 80 / 32768;
}

// The negative result wraps into 16 bits: 9 tenths give -3686, stored as 61850, which PeriodTenths
// turns back into 9.
uint16_t ReloadFromTenths(int tenths) {
    // Integer division truncates toward zero like the real-valued formula, without its
    // rounding error (0.9 * -4096 must give -3686).
    return static_cast<uint16_t>(static_cast<long long>(tenths) * -4096 / 10);
}

int DelaySeconds(int periodTenths, int delaySamples) {
    return static_cast<int>(static_cast<long long>(periodTenths) * delaySamples / 10);
}

long long RoundedDelaySamples(long long seconds, int periodTenths) {
    if (periodTenths <= 0 || seconds <= 0) return 0;
    // Rounds seconds * 10 / periodTenths to the nearest whole sample, halves upwards, in integers:
    // 5 s at 9 tenths is 109 / 18 = 6. A delay above zero never becomes 0 samples.
    return std::max(1LL, (seconds * 20 + periodTenths) / (2LL * periodTenths));
}

uint16_t DelaySamples(int seconds, int periodTenths) {
    // Only the low 16 bits are kept, so the count must not exceed 65535; RoundedDelaySamples gives
    // it uncut for checking.
    return static_cast<uint16_t>(RoundedDelaySamples(seconds, periodTenths));
}

// ---- settings block ----

std::optional<SettingsBlock> DecodeSettings(std::span<const uint8_t> b) {
    // Every fixed offset below relies on this length check. A block of only the basic size is
    // still accepted, with extended left unset and the serial number and dates not filled in.
    if (b.size() < kBasicSettingsSize) return std::nullopt;
    SettingsBlock s;
    s.reload = Le16(b, 0);
    s.fileCount = Le16(b, 2);
    s.state = b[4];
    s.flowOn = Le16(b, 5);
    s.delayOn = Le16(b, 7);
    s.flowOff = Le16(b, 9);
    s.delayOff = Le16(b, 11);
    s.pressureScale = b[13];
    s.pressureZero = b[14];
    s.pressureScaleHundredths = b[15];
    s.pressureUnit = static_cast<char>(b[19]);
    if (b.size() >= kExtendedSettingsSize) {
        s.extended = true;
        s.serialNumber = Le16(b, 21);
        s.manufactureDay = b[23];
        s.manufactureMonth = b[24];
        s.manufactureYear = b[25];
        s.calibrationDay = b[29];
        s.calibrationMonth = b[30];
        s.calibrationYear = b[31];
        s.calibrationMonths = b[32];
    }
    return s;
}

std::string SerialText(const SettingsBlock& s) {
    // Years go through the year rule: a plain "20%x" would show 2009 as 209.
    return Format("Corvane Serial No: \t %d \n", s.serialNumber) +
           Format("Manufacture Date: \t %x:%x:", s.manufactureDay, s.manufactureMonth) +
           BcdYearText(s.manufactureYear);
}

// The date bytes are BCD and print as hex, while the duration is a plain binary number and prints
// as decimal.
std::string CalibrationText(const SettingsBlock& s) {
    return Format("Calibration Date: \t %x:%x:", s.calibrationDay, s.calibrationMonth) +
           BcdYearText(s.calibrationYear) +
           Format(" \nCalibration Duration: \t %d Months", s.calibrationMonths);
}

std::optional<CalendarDate> CalibrationDue(const SettingsBlock& s) {
    if (!s.extended) return std::nullopt;
    CalendarDate date{2000 + BcdValue(s.calibrationYear), BcdValue(s.calibrationMonth),
                      BcdValue(s.calibrationDay)};
    if (!IsValidDate(date)) return std::nullopt;
    // The due date lies one month past the stated duration: calibrated on 15 January 2023 for 12
    // months, it is 15 February 2024.
    return AddMonths(date, s.calibrationMonths + 1);
}

bool CalibrationExpired(const SettingsBlock& s, std::time_t now) {
    std::optional<CalendarDate> due = CalibrationDue(s);
    if (!due) return false;
    std::tm tm{};
    tm.tm_year = due->year - 1900;
    tm.tm_mon = due->month - 1;
    tm.tm_mday = due->day;
    // A negative flag lets mktime work out daylight saving for that date. The due moment is local
    // midnight at the start of the due day; a missing date or a failed conversion counts as not
    // expired.
    tm.tm_isdst = -1;
    std::time_t dueTime = std::mktime(&tm);
    return dueTime != static_cast<std::time_t>(-1) && dueTime < now;
}

// ---- status block ----

std::optional<StatusBlock> DecodeStatus(std::span<const uint8_t> b) {
    if (b.size() < 7) return std::nullopt;
    return StatusBlock{Le24(b, 0), Le16(b, 3), Le16(b, 5)};
}

Rgb BatteryColour(int level) {
    // Both limits belong to the lower colour: 175 is still red and 350 still amber.
    if (level <= 175) return {255, 0, 0};
    if (level <= 350) return {240, 160, 0};
    return {0, 255, 0};
}

int MemoryGauge(uint32_t memoryCount, int range) {
    // memoryCount is what remains free, so the gauge rises as it falls. Signed arithmetic lets a
    // count above the top go negative, which the clamp turns into 0; range itself must not be
    // negative.
    long long used = static_cast<long long>(kMeterMemoryTop) - memoryCount;
    long long value = range * used / static_cast<long long>(kMeterMemoryTop);
    return static_cast<int>(std::clamp<long long>(value, 0, range));
}

std::string RemainingLoggingText(uint32_t memoryCount, uint16_t reload) {
    double perSampleMs = (65535 - reload) * 8000.0 / 32768.0;
    // Three bytes make one sample, and the period keeps its fraction here, unlike in PeriodMs.
    // With reload 61439 a sample takes 1001 ms, so 300000 free bytes last 100100 s, shown as "1
    // Days, 03:48 Mins".
    auto span = static_cast<long long>((memoryCount / 3.0) * (perSampleMs + 1) / 1000.0);
    long long days = span / 86400;
    long long rest = span % 86400;
    int hours = static_cast<int>(rest / 3600);
    int minutes = static_cast<int>(rest % 3600 / 60);
    std::string hhmm = Format("%02d:%02d", hours, minutes);
    if (days >= 1) return Format("%lld Days, ", days) + hhmm + " Mins Logging Memory Available";
    if (hours > 0) return hhmm + " Hours Logging Memory Available";
    return hhmm + " Mins Logging Memory Available";
}

// ---- clock ----

std::optional<ClockRegisters> DecodeClock(std::span<const uint8_t> b) {
    ClockRegisters c;
    if (b.size() < c.bytes.size()) return std::nullopt;
    std::copy_n(b.begin(), c.bytes.size(), c.bytes.begin());
    return c;
}

std::string ClockHourText(const ClockRegisters& c) {
    // The mask drops the two upper bits, leaving the hour's BCD digits.
    return BcdText(c.Hours() & 0x3F);
}

std::string ClockMinuteText(const ClockRegisters& c) {
    uint8_t m = c.Minutes() & 0x7F;
    // Minutes are padded to two digits; hours and seconds are not, so second 0x05 gives "5".
    return Format(m < 0x10 ? "0%x" : "%x", m);
}

std::string ClockSecondText(const ClockRegisters& c) {
    return BcdText(c.Seconds() & 0x7F);
}

std::optional<CalendarDate> ClockDate(const ClockRegisters& c) {
    CalendarDate d{BcdYearValue(c.Year()), BcdValue(c.Month()), BcdValue(c.Day())};
    if (!IsValidDate(d)) return std::nullopt;
    return d;
}

std::array<uint8_t, 3> DateToBcd(const CalendarDate& d) {
    // ToBcd clamps, so a year before 2000 becomes 00 and one after 2099 becomes 99.
    return {ToBcd(d.day), ToBcd(d.month), ToBcd(d.year - 2000)};
}

// ---- directory of recordings ----

DirectoryEntry DecodeDirectoryEntry(std::span<const uint8_t, kDirectoryEntrySize> b) {
    DirectoryEntry e;
    e.second = b[0];
    e.minute = b[1];
    e.hour = b[2];
    e.day = b[3];
    e.month = b[4];
    e.year = b[5];
    e.endAddress = Le24(b, 6);
    return e;
}

std::vector<DirectoryEntry> DecodeDirectory(std::span<const uint8_t> block) {
    std::vector<DirectoryEntry> out;
    for (size_t at = 0; at + kDirectoryEntrySize <= block.size(); at += kDirectoryEntrySize)
        out.push_back(DecodeDirectoryEntry(block.subspan(at).first<kDirectoryEntrySize>()));
    return out;
}

std::optional<uint32_t> DirectoryAddress(uint16_t fileCount, size_t settingsSize) {
    size_t bytes = kDirectoryEntrySize * fileCount;
    // The directory ends at the top of the memory and grows downwards with each file; one that
    // would reach into the settings block is refused. settingsSize must not exceed
    // kMeterMemoryTop, since the subtraction is unsigned.
    if (bytes > kMeterMemoryTop - settingsSize) return std::nullopt;
    return static_cast<uint32_t>(kMeterMemoryTop - bytes);
}

std::string DirectoryStartText(const DirectoryEntry& e) {
    // Splitting a byte into its two digits keeps a leading zero; day and hour are printed whole
    // and lose theirs, as in "5/03/2024 9:05:07".
    return Format("%x/%x%x/20%x%x %x:%x%x:%x%x", e.day, e.month >> 4, e.month & 0x0F, e.year >> 4,
                  e.year & 0x0F, e.hour, e.minute >> 4, e.minute & 0x0F, e.second >> 4,
                  e.second & 0x0F);
}

DirectoryPlan PlanRecordings(std::span<const DirectoryEntry> entries, size_t settingsSize,
                             uint32_t dataLimit) {
    DirectoryPlan plan;
    size_t start = settingsSize;
    // Entries store only end addresses, and the last entry lies lowest in memory. Walking
    // backwards, each recording starts where the last accepted one ended, the first right after
    // the settings. With 33 settings bytes and ends 633 and 333, entry 1 gets offset 0 and entry 0
    // offset 300, 100 samples each.
    for (size_t i = entries.size(); i-- > 0;) {
        const DirectoryEntry& e = entries[i];
        const std::string which = Format("Recording %zu of %zu (started %s)", i + 1, entries.size(),
                                         DirectoryStartText(e).c_str());
        // start is never below settingsSize, so the next test would catch this too; testing it
        // first gives the more exact message.
        if (e.endAddress < settingsSize) {
            plan.problems.push_back(
                which +
                Format(": its end address 0x%05X lies inside the settings block.", e.endAddress));
        } else if (e.endAddress < start) {
            plan.problems.push_back(
                which + Format(": its end address 0x%05X lies below the end of the recording "
                               "before it (0x%05zX).",
                               e.endAddress, start));
        } else if (e.endAddress > dataLimit) {
            plan.problems.push_back(
                which + Format(": its end address 0x%05X lies beyond the memory that holds "
                               "recordings (up to 0x%05X).",
                               e.endAddress, dataLimit));
        } else {
            plan.recordings.push_back(
                {i, start - settingsSize, (e.endAddress - start) / kSampleSize});
            // A refused entry does not move start, so the next accepted recording begins at the
            // same place and also covers the bytes in between.
            start = e.endAddress;
        }
    }
    // The walk ran from the last entry to the first; reversing restores the directory's order.
    std::reverse(plan.recordings.begin(), plan.recordings.end());
    std::reverse(plan.problems.begin(), plan.problems.end());
    plan.dataLength = start - settingsSize;
    return plan;
}

// ---- start texts ----

std::string LiveStartText(std::time_t now) {
    std::tm tm{};
    // The time is broken down as UTC, with no time zone applied; one that cannot be converted
    // gives an empty text.
    if (!gmtime_r(&now, &tm)) return {};
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &tm);
    return std::string(buffer, n);
}

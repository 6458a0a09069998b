#pragma once

// What the meter sends and receives, and the conversions of its raw numbers. Pure functions
// and value types: nothing here touches USB or a window. Every decoder takes the bytes that
// actually arrived and never reads past them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

// ---- memory map and firmware version ----

inline constexpr uint32_t kMeterMemoryTop = 0x1FFFF; // also the memory size for the gauge
inline constexpr uint16_t kExtendedFirmware = 0x0403;
inline constexpr size_t kBasicSettingsSize = 21;
inline constexpr size_t kExtendedSettingsSize = 41;
inline constexpr size_t kDirectoryEntrySize = 9;
inline constexpr size_t kSampleSize = 3;
inline constexpr size_t kLiveBlockSize = 223;
inline constexpr size_t kMaxLiveSamples = 74;

inline constexpr uint16_t FirmwareVersion(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>(low | (high << 8));
}
// 41 bytes for the extended block, 21 for every other version, 0 included.
inline constexpr size_t SettingsSize(int firmwareVersion) {
    return firmwareVersion == kExtendedFirmware ? kExtendedSettingsSize : kBasicSettingsSize;
}

// ---- calendar ----

struct CalendarDate {
    int year = 2000;
    int month = 1; // 1..12
    int day = 1;
    auto operator<=>(const CalendarDate&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(const CalendarDate& d);
// Calendar month arithmetic: a day beyond the target month's end becomes its last day.
CalendarDate AddMonths(const CalendarDate& d, int months);

// ---- BCD ----

// The meter's BCD bytes are shown in hexadecimal, which yields their decimal digits.
std::string BcdText(uint8_t bcd);
// Reads the hexadecimal text of a BCD byte back as a decimal number. Like any decimal reading
// it stops at the first non-digit, so invalid BCD (0x1A) reads as 1 and (0xA1) as 0.
int BcdValue(uint8_t bcd);
// Decimal 0..99 to BCD as v + 6 * (v / 10); values outside are clamped into that range.
uint8_t ToBcd(int value);
// A year byte within 2000..2099: "20%x" above 0x0F, "200%x" otherwise.
std::string BcdYearText(uint8_t bcd);
int BcdYearValue(uint8_t bcd);
// One clock editing step of a BCD register counting 0..modulus-1 with wrap-around; a value
// out of that range is left unchanged.
uint8_t StepBcd(uint8_t bcd, int delta, int modulus);

// ---- samples ----

struct RawSample {
    uint16_t flow = 0;     // 14 bits
    uint16_t pressure = 0; // 10 bits
    bool operator==(const RawSample&) const = default;
};

RawSample DecodeSample(std::span<const uint8_t, kSampleSize> bytes);
// Values wider than 14 and 10 bits are cut to them.
std::array<uint8_t, kSampleSize> EncodeSample(RawSample s);
// Every whole sample in bytes, in order; a partial trailing sample is ignored.
std::vector<RawSample> DecodeSamples(std::span<const uint8_t> bytes);
// A live block: count byte, then count / 3 samples. Samples come only from the bytes that
// arrived and number at most 74, whatever the count byte claims.
std::vector<RawSample> DecodeLiveBlock(std::span<const uint8_t> block);

// ---- sample period and delays ----

// 1 + floor((65535 - r) * 8000 / 32768): 1 ms for 0xFFFF, 16000 ms for 0.
int PeriodMs(uint16_t reload);
// 1 + floor((65535 - r) * 80 / 32768).
int PeriodTenths(uint16_t reload);
// Low 16 bits of trunc(tenths / 10 * -4096): 10 tenths give 0xF000.
uint16_t ReloadFromTenths(int tenths);
// Delay shown in whole seconds: trunc(tenths * samples / 10).
int DelaySeconds(int periodTenths, int delaySamples);
// Entered seconds back to sample periods, to the nearest period but never 0 for a delay above 0
// (the meter would then not wait at all); 0 when the period is not positive.
long long RoundedDelaySamples(long long seconds, int periodTenths);
// The same kept to 16 bits.
uint16_t DelaySamples(int seconds, int periodTenths);

// ---- settings block ----

struct SettingsBlock {
    bool extended = false; // the 41-byte block
    uint16_t reload = 0;
    uint16_t fileCount = 0;
    uint8_t state = 0;
    uint16_t flowOn = 0;
    uint16_t delayOn = 0;
    uint16_t flowOff = 0;
    uint16_t delayOff = 0;
    uint8_t pressureScale = 0; // whole counts per psi
    uint8_t pressureZero = 0;  // count at zero pressure
    uint8_t pressureScaleHundredths = 0;
    char pressureUnit = 'p';
    // Extended block only; zero otherwise.
    uint16_t serialNumber = 0;
    uint8_t manufactureDay = 0; // BCD
    uint8_t manufactureMonth = 0;
    uint8_t manufactureYear = 0;
    uint8_t calibrationDay = 0; // BCD
    uint8_t calibrationMonth = 0;
    uint8_t calibrationYear = 0;
    uint8_t calibrationMonths = 0; // validity, plain number

    bool Litres() const { return (state & 0x01) != 0; }
    bool AutoLogging() const { return (state & 0x02) != 0; }
    int PeriodMs() const { return ::PeriodMs(reload); }
    int PeriodTenths() const { return ::PeriodTenths(reload); }
};

// 41 or more bytes give the extended block, 21 to 40 the basic one; fewer is no block.
std::optional<SettingsBlock> DecodeSettings(std::span<const uint8_t> bytes);

// "Corvane Serial No: \t %d \nManufacture Date: \t %x:%x:" and the year (BcdYearText)
std::string SerialText(const SettingsBlock& s);
// "Calibration Date: \t %x:%x:" year " \nCalibration Duration: \t %d Months"
std::string CalibrationText(const SettingsBlock& s);
// The calibration date plus (duration + 1) months; none for the basic block or a date that
// is not a calendar date.
std::optional<CalendarDate> CalibrationDue(const SettingsBlock& s);
// Due at 00:00 local time on that date, expired once that moment is past.
bool CalibrationExpired(const SettingsBlock& s, std::time_t now);

// ---- status block ----

struct StatusBlock {
    uint32_t memoryCount = 0; // free logging memory in bytes
    uint16_t battery = 0;     // raw
    uint16_t reload = 0;
};

std::optional<StatusBlock> DecodeStatus(std::span<const uint8_t> bytes);

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline constexpr int kGaugeRange = 700;
inline constexpr Rgb kGaugeBackground{236, 233, 216};

inline int BatteryLevel(uint16_t raw) {
    return 3 * raw;
}
// Green above 350, orange down to 176, red at 175 and below.
Rgb BatteryColour(int level);
// trunc(range * (131071 - M) / 131071), kept within 0..range for counts beyond the memory.
int MemoryGauge(uint32_t memoryCount, int range = kGaugeRange);
// "[%d Days, ]hh:mm Hours|Mins Logging Memory Available"
std::string RemainingLoggingText(uint32_t memoryCount, uint16_t reload);

// ---- clock ----

struct ClockRegisters {
    std::array<uint8_t, 8> bytes{}; // BCD: s, min, h, reg 3, day, month, year, reg 7

    uint8_t Seconds() const { return bytes[0]; }
    uint8_t Minutes() const { return bytes[1]; }
    uint8_t Hours() const { return bytes[2]; }
    uint8_t Day() const { return bytes[4]; }
    uint8_t Month() const { return bytes[5]; }
    uint8_t Year() const { return bytes[6]; }
};

std::optional<ClockRegisters> DecodeClock(std::span<const uint8_t> bytes);

std::string ClockHourText(const ClockRegisters& c);   // "%x" of hours & 0x3F
std::string ClockMinuteText(const ClockRegisters& c); // two digits, of minutes & 0x7F
std::string ClockSecondText(const ClockRegisters& c); // "%x" of seconds & 0x7F
// The meter's date; none when the registers hold no calendar date (day 0, month 13, ...).
std::optional<CalendarDate> ClockDate(const ClockRegisters& c);
// The three date bytes SetDate sends: BCD day, month, year - 2000.
std::array<uint8_t, 3> DateToBcd(const CalendarDate& d);

// ---- directory of recordings ----

struct DirectoryEntry {
    uint8_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0; // BCD
    uint32_t endAddress = 0; // first address after the recording's last sample
};

DirectoryEntry DecodeDirectoryEntry(std::span<const uint8_t, kDirectoryEntrySize> bytes);
// Every whole entry of a directory block, in block order (newest first).
std::vector<DirectoryEntry> DecodeDirectory(std::span<const uint8_t> block);
// Where the directory of fileCount entries starts; none when it would reach into the
// settings block.
std::optional<uint32_t> DirectoryAddress(uint16_t fileCount, size_t settingsSize);
// "%x/%x%x/20%x%x %x:%x%x:%x%x", e.g. 5/03/2012 9:07:30
std::string DirectoryStartText(const DirectoryEntry& e);

// Which recordings a directory supports and where their samples lie in the sample data read
// from the end of the settings block.
struct RecordingPlan {
    size_t entry = 0;  // index in the directory block (0 = newest)
    size_t offset = 0; // into the sample data
    size_t count = 0;  // whole samples
    bool operator==(const RecordingPlan&) const = default;
};
struct DirectoryPlan {
    std::vector<RecordingPlan> recordings; // block order, newest first
    size_t dataLength = 0;                 // sample data bytes to read
    std::vector<std::string> problems;     // one line per entry that was left out
};
// Walks from the oldest entry (the last) to the newest. A recording runs from the previous
// taken end (the end of the settings block for the oldest) to its own end and gets
// (end - start) / 3 samples. An entry whose end lies below that start, or beyond dataLimit
// (where the directory begins), contradicts the others: it is left out and named in problems.
DirectoryPlan PlanRecordings(std::span<const DirectoryEntry> entries, size_t settingsSize,
                             uint32_t dataLimit);

// ---- start texts ----

// A live record's start: the time in UTC as "%d/%m/%Y %H:%M:%S".
std::string LiveStartText(std::time_t now);

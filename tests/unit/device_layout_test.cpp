/*
 * Checks how raw bytes from a meter become periods, samples, dates, settings, status texts and
 * recording plans, and how some of them are turned back into bytes. The cases are mostly tables of
 * input bytes and expected results, including damaged or cut-off input, which has to give no
 * value, a shortened number or a visible odd text instead of a made-up reading. ExtendedSettings
 * builds the settings block whose leading part also serves as the basic one, and LocalTime builds
 * times for the expiry check. The start-time test with a time zone changes the process environment
 * and has to restore it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <ctime>

#include "device/MeterLayout.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The reload value counts up to 65536 at 4096 steps a second: 0xF000 leaves 4096 steps, or 1000
// ms, and 0 leaves 65536, or 16 s. Both results round up: 0xFBFF leaves 1025 steps, 250.2 ms,
// which gives 251 ms and 3 tenths.
TEST(MeterPeriod, ReloadToPeriod) {
    struct Case {
        uint16_t reload;
        int ms;
        int tenths;
    } cases[] = {
        {0xFFFF, 1, 1}, {0, 16000, 160}, {0xF000, 1000, 10}, {0xFBFF, 251, 3}, {0xDFFF, 2001, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodMs(c.reload), c.ms) << std::hex << c.reload;
        EXPECT_EQ(PeriodTenths(c.reload), c.tenths) << std::hex << c.reload;
    }
}

TEST(MeterPeriod, TenthsToReloadAndBack) {
    EXPECT_EQ(ReloadFromTenths(10), 0xF000);
    EXPECT_EQ(ReloadFromTenths(9), 0xF19A); // trunc(0.9 * -4096) = -3686, not -3687
    EXPECT_EQ(ReloadFromTenths(1), 0xFE67);
    // Cutting the step count makes the period slightly short, and rounding up on the way back
    // repairs it: 9 tenths give 3686 steps, 0.8999 s, which reads as 9 again.
    for (int t = 1; t <= 159; ++t)
        EXPECT_EQ(PeriodTenths(ReloadFromTenths(t)), t) << t;
}

// 25 tenths times 7 is 17.5 s, cut to 17. The other direction rounds to the nearest, but a delay
// that is not zero stays at least one sample: 2 s at 2.5 s is 0.8. A period of 0 gives 0 instead
// of a division by zero.
TEST(MeterPeriod, Delays) {
    EXPECT_EQ(DelaySeconds(25, 7), 17);
    EXPECT_EQ(DelaySamples(2, 25), 1); // 2 s at 2.5 s per sample: never 0
    EXPECT_EQ(DelaySamples(3, 12), 3); // 2.5 periods, to the nearest
    EXPECT_EQ(DelaySamples(5, 12), 4); // 4.17 periods
    EXPECT_EQ(DelaySamples(0, 12), 0);
    EXPECT_EQ(DelaySamples(20, 10), 20);
    EXPECT_EQ(DelaySamples(10000, 1), 34464); // 100000 kept to 16 bits
    EXPECT_EQ(DelaySamples(5, 0), 0);
}

// A sample packs 14 and 10 bits into three bytes. In 34 52 78 the middle byte 0x52 lends its low
// six bits, 0x12, to the first value, making 0x1234, and its top two bits, 01, to the second,
// making 0x178.
TEST(MeterSample, DecodeAndEncode) {
    struct Case {
        Bytes bytes;
        RawSample sample;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF}, {16383, 1023}},
        {{0x00, 0xC0, 0x00}, {0, 768}},
        {{0x34, 0x52, 0x78}, {0x1234, 0x178}},
        {{0x00, 0x00, 0x00}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeSample(std::span<const uint8_t, 3>(c.bytes.data(), 3)), c.sample);
        auto encoded = EncodeSample(c.sample);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), c.bytes);
    }
    // Wider values are cut, never spilled into the neighbouring field.
    EXPECT_EQ(DecodeSample(EncodeSample({0xFFFF, 0xFFFF})), (RawSample{16383, 1023}));
}

// Eight bytes hold two samples of three; the two left over are dropped.
TEST(MeterSample, RecordedDataIgnoresPartialSample) {
    Bytes data = {1, 0, 2, 3, 0, 4, 9, 9};
    EXPECT_EQ(DecodeSamples(data), (std::vector<RawSample>{{1, 2}, {3, 4}}));
}

// The first byte says how many data bytes follow. What gets decoded is the smaller of that count
// and the bytes that arrived after it, divided by three: count 222 with 10 bytes received leaves
// 9, so 3 samples.
TEST(MeterSample, LiveBlockTakesOnlyReceivedBytes) {
    Bytes full(kLiveBlockSize, 0);
    // Bytes numbered by position make a sample read from the wrong offset visible.
    for (size_t i = 1; i < full.size(); ++i)
        full[i] = static_cast<uint8_t>(i);
    auto block = [&](uint8_t count, size_t received) {
        Bytes b(full.begin(), full.begin() + received);
        // With nothing received there is no count byte to set.
        if (!b.empty()) b[0] = count;
        return b;
    };
    struct Case {
        uint8_t count;
        size_t received;
        size_t samples;
    } cases[] = {
        {7, 10, 2},                                               // seventh byte ignored
        {0, 223, 0},    {1, 223, 0}, {2, 223, 0}, {222, 223, 74}, // full block
        {255, 223, 74},                                           // count beyond the block
        {222, 10, 3},                                             // short reply: only what arrived
        {6, 5, 1},                                                // second sample cut off
        {0, 0, 0},                                                // nothing at all
    };
    for (const Case& c : cases) {
        auto samples = DecodeLiveBlock(block(c.count, c.received));
        ASSERT_EQ(samples.size(), c.samples) << int(c.count) << " of " << c.received;
        if (c.samples > 0) {
            // The first sample starts right after the count byte.
            EXPECT_EQ(samples[0], DecodeSample(std::span<const uint8_t, 3>(full.data() + 1, 3)));
        }
    }
}

// The text shows the two hex digits without a leading zero, and the value reads that text as a
// decimal number up to the first character that is no digit, so 0x1A gives 1 and 0xA1 gives 0.
// ToBcd limits its input to 0 to 99.
TEST(MeterBcd, ShowReadAndMake) {
    struct Case {
        uint8_t bcd;
        const char* text;
        int value;
    } cases[] = {
        {0x59, "59", 59}, {0x05, "5", 5},
        {0x00, "0", 0},   {0x1A, "1a", 1}, // invalid low digit: reading stops there
        {0xA1, "a1", 0},                   // invalid high digit: nothing to read
        {0xFF, "ff", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BcdText(c.bcd), c.text);
        EXPECT_EQ(BcdValue(c.bcd), c.value);
    }
    for (int v = 0; v <= 99; ++v)
        EXPECT_EQ(BcdValue(ToBcd(v)), v);
    EXPECT_EQ(ToBcd(100), 0x99);
    EXPECT_EQ(ToBcd(-3), 0x00);
}

// The year is read from the text with "20" in front, so a bad digit shortens it instead of
// failing: "200f" gives 200 and "20a5" gives 20.
TEST(MeterBcd, Years) {
    struct Case {
        uint8_t bcd;
        const char* text;
        int value;
    } cases[] = {
        {0x09, "2009", 2009}, {0x10, "2010", 2010}, {0x00, "2000", 2000},
        {0x99, "2099", 2099}, {0x0F, "200f", 200},  {0xA5, "20a5", 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BcdYearText(c.bcd), c.text);
        EXPECT_EQ(BcdYearValue(c.bcd), c.value);
    }
}

// Steps wrap at the modulus and carry in decimal, so 0x09 is followed by 0x10 and not 0x0A. A byte
// already outside the range, such as 0x60 for 60, is left unchanged.
TEST(MeterBcd, ClockSteps) {
    struct Case {
        uint8_t bcd;
        int delta;
        int modulus;
        uint8_t expected;
    } cases[] = {
        {0x59, 1, 60, 0x00}, {0x00, -1, 60, 0x59}, {0x09, 1, 60, 0x10}, {0x10, -1, 60, 0x09},
        {0x23, 1, 24, 0x00}, {0x00, -1, 24, 0x23}, {0x60, 1, 60, 0x60}, {0x75, -1, 24, 0x75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepBcd(c.bcd, c.delta, c.modulus), c.expected)
            << std::hex << int(c.bcd) << " " << std::dec << c.delta;
}

TEST(MeterClock, DisplayMasksAndDate) {
    // The upper bits of some registers are not part of the time: seconds 0x87 show as 7 and hours
    // 0xD5 as 15. Day, month and year are bytes 4 to 6.
    auto clock = DecodeClock(Bytes{0x87, 0x05, 0xD5, 0x42, 0x29, 0x02, 0x12, 0x00});
    ASSERT_TRUE(clock);
    EXPECT_EQ(ClockHourText(*clock), "15");
    EXPECT_EQ(ClockMinuteText(*clock), "05");
    EXPECT_EQ(ClockSecondText(*clock), "7");
    EXPECT_EQ(ClockDate(*clock), (CalendarDate{2012, 2, 29}));
    clock->bytes[1] = 0x45;
    EXPECT_EQ(ClockMinuteText(*clock), "45");
    // One byte short of the eight registers gives no clock at all.
    EXPECT_FALSE(DecodeClock(Bytes(7, 0)));

    struct Hostile {
        uint8_t day, month, year;
    } hostile[] = {{0x00, 0x03, 0x12}, {0x05, 0x13, 0x12}, {0x29, 0x02, 0x13},
                   {0x31, 0x04, 0x12}, {0xFF, 0xFF, 0xFF}, {0x05, 0x00, 0x12}};
    // Dates are checked against the calendar, not just digit by digit: 29 February 2013 and 31
    // April are refused like day 0 and month 13.
    for (const Hostile& h : hostile) {
        ClockRegisters c;
        c.bytes[4] = h.day;
        c.bytes[5] = h.month;
        c.bytes[6] = h.year;
        EXPECT_FALSE(ClockDate(c)) << std::hex << int(h.day) << "/" << int(h.month);
    }
    EXPECT_EQ(DateToBcd({2012, 3, 5}), (std::array<uint8_t, 3>{0x05, 0x03, 0x12}));
}

// Words are stored low byte first: 00 F0 is the reload 0xF000 and 39 30 the serial number 12345.
// The flag byte 3 switches on both litres and automatic logging. The bytes after the listed ones
// stay zero. Reordering them breaks the expectations of the decoding test.
Bytes ExtendedSettings() {
    Bytes b(kExtendedSettingsSize, 0);
    Bytes head = {0x00, 0xF0, 0x02, 0x00, 0x03, 0x64, 0x00, 0x05, 0x00, 0x32, 0x00,
                  0x0A, 0x00, 12,   20,   50,   1,    2,    3,    'b',  4,    0x39,
                  0x30, 0x15, 0x06, 0x11, 9,    9,    9,    0x31, 0x01, 0x12, 0};
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

TEST(MeterSettings, DecodeBothSizes) {
    Bytes bytes = ExtendedSettings();
    auto s = DecodeSettings(bytes);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->extended);
    EXPECT_EQ(s->reload, 0xF000);
    EXPECT_EQ(s->PeriodMs(), 1000);
    EXPECT_EQ(s->fileCount, 2);
    EXPECT_TRUE(s->Litres());
    EXPECT_TRUE(s->AutoLogging());
    EXPECT_EQ(s->flowOn, 100);
    EXPECT_EQ(s->delayOn, 5);
    EXPECT_EQ(s->flowOff, 50);
    EXPECT_EQ(s->delayOff, 10);
    EXPECT_EQ(s->pressureScale, 12);
    EXPECT_EQ(s->pressureZero, 20);
    EXPECT_EQ(s->pressureScaleHundredths, 50);
    EXPECT_EQ(s->pressureUnit, 'b');
    EXPECT_EQ(s->serialNumber, 12345);
    EXPECT_EQ(SerialText(*s), "Corvane Serial No: \t 12345 \nManufacture Date: \t 15:6:2011");
    EXPECT_EQ(CalibrationText(*s),
              "Calibration Date: \t 31:1:2012 \nCalibration Duration: \t 0 Months");
    // The texts are built from the fields at the time of the call, so changing the decoded block
    // is enough to get a new one.
    s->calibrationYear = 0x09;
    s->calibrationMonths = 24;
    EXPECT_EQ(CalibrationText(*s),
              "Calibration Date: \t 31:1:2009 \nCalibration Duration: \t 24 Months");

    // The first 21 bytes are a complete basic block. It ends just before the serial number, which
    // therefore stays 0, but it still includes the pressure unit.
    auto basic = DecodeSettings(std::span(bytes).first(kBasicSettingsSize));
    ASSERT_TRUE(basic);
    EXPECT_FALSE(basic->extended);
    EXPECT_EQ(basic->serialNumber, 0);
    EXPECT_EQ(basic->pressureUnit, 'b');
    // One byte less than the basic size is refused.
    EXPECT_FALSE(DecodeSettings(std::span(bytes).first(20)));
    EXPECT_EQ(SettingsSize(0x0403), 41u);
    EXPECT_EQ(SettingsSize(0x0402), 21u);
    EXPECT_EQ(SettingsSize(0), 21u);
}

// The due date lies one month beyond the stored duration: 15 November 2011 with 12 months gives 15
// December 2012, and 0 months still gives one. A day missing from the target month becomes its
// last day, so 31 January 2012 leads to 29 February.
TEST(MeterSettings, CalibrationDueWithCalendarMonths) {
    struct Case {
        uint8_t day, month, year, months;
        std::optional<CalendarDate> due;
    } cases[] = {
        {0x31, 0x01, 0x12, 0, CalendarDate{2012, 2, 29}}, // clamped to a leap February
        {0x31, 0x01, 0x13, 0, CalendarDate{2013, 2, 28}},
        {0x15, 0x11, 0x11, 12, CalendarDate{2012, 12, 15}},
        {0x31, 0x03, 0x12, 0, CalendarDate{2012, 4, 30}},
        {0x10, 0x12, 0x12, 0, CalendarDate{2013, 1, 10}},
        {0x00, 0x03, 0x12, 6, std::nullopt},              // day 0
        {0x05, 0x13, 0x12, 6, std::nullopt},              // month 13
        {0x5A, 0x03, 0x12, 6, CalendarDate{2012, 10, 5}}, // invalid BCD "5a" reads as 5
    };
    for (const Case& c : cases) {
        SettingsBlock s;
        s.extended = true;
        s.calibrationDay = c.day;
        s.calibrationMonth = c.month;
        s.calibrationYear = c.year;
        s.calibrationMonths = c.months;
        EXPECT_EQ(CalibrationDue(s), c.due) << std::hex << int(c.day) << "/" << int(c.month);
    }
    // Day and month are set, yet there is no due date, because the block is not marked as
    // extended.
    SettingsBlock basic;
    basic.calibrationDay = 1;
    basic.calibrationMonth = 1;
    EXPECT_FALSE(CalibrationDue(basic));
}

// Takes the calendar month from 1 to 12 and a local time of day; -1 leaves it to mktime to find
// out whether daylight saving applies.
std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Expiry begins with the due day itself in local time: one minute before midnight is still valid,
// one minute after is not. A calibration date that cannot be read has no due date and so never
// expires, however late it is.
TEST(MeterSettings, CalibrationExpiresAtMidnightOfDueDate) {
    SettingsBlock s;
    s.extended = true;
    s.calibrationDay = 0x31;
    s.calibrationMonth = 0x01;
    s.calibrationYear = 0x12; // due 29/02/2012
    EXPECT_FALSE(CalibrationExpired(s, LocalTime(2012, 2, 28, 23, 59)));
    EXPECT_TRUE(CalibrationExpired(s, LocalTime(2012, 2, 29, 0, 1)));
    s.calibrationMonth = 0x13;
    EXPECT_FALSE(CalibrationExpired(s, LocalTime(2030, 1, 1, 0, 0)));
}

// Seven bytes, low byte first: three for the memory count, two for the battery and two for the
// reload value. Six bytes give no status.
TEST(MeterStatus, DecodeGaugesAndText) {
    auto status = DecodeStatus(Bytes{0x01, 0x02, 0x03, 0x75, 0x00, 0x00, 0xF0});
    ASSERT_TRUE(status);
    EXPECT_EQ(status->memoryCount, 0x030201u);
    EXPECT_EQ(status->battery, 117);
    EXPECT_EQ(status->reload, 0xF000);
    EXPECT_FALSE(DecodeStatus(Bytes(6, 0)));

    struct Colour {
        uint16_t raw;
        Rgb rgb;
    } colours[] = {{117, {0, 255, 0}},
                   {116, {240, 160, 0}},
                   {59, {240, 160, 0}},
                   {58, {255, 0, 0}},
                   {0, {255, 0, 0}}};
    for (const Colour& c : colours)
        EXPECT_EQ(BatteryColour(BatteryLevel(c.raw)), c.rgb) << c.raw;
    // Levels on a boundary belong to the lower colour: 350 is still amber and 175 already red.
    EXPECT_EQ(BatteryColour(350), (Rgb{240, 160, 0}));
    EXPECT_EQ(BatteryColour(175), (Rgb{255, 0, 0}));

    // The gauge runs backwards from 700 at an empty memory to 0 at 131071, and half-way gives 350.
    // Larger counts stay at 0 instead of going negative.
    struct Gauge {
        uint32_t m;
        int value;
    } gauges[] = {{131071, 0}, {0, 700}, {65535, 350}, {0xFFFFFF, 0}};
    for (const Gauge& g : gauges)
        EXPECT_EQ(MemoryGauge(g.m), g.value) << g.m;
}

// At three bytes a sample, 3000 bytes are 1000 samples of one second, 16 min 40 s; the seconds are
// cut, which leaves 00:16. In the row with 699078 s, 8 days leave 7878 s, or 02:11.
TEST(MeterStatus, RemainingLoggingText) {
    struct Case {
        uint32_t m;
        uint16_t reload;
        const char* text;
    } cases[] = {
        {0, 0xF000, "00:00 Mins Logging Memory Available"},
        {3000, 0xF000, "00:16 Mins Logging Memory Available"},      // 1000 s
        {11100000, 0xFFFF, "01:01 Hours Logging Memory Available"}, // 3700 s
        {131071, 0, "8 Days, 02:11 Mins Logging Memory Available"}, // 699 078 s
        {0xFFFFFF, 0, "1035 Days, 16:18 Mins Logging Memory Available"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingLoggingText(c.m, c.reload), c.text) << c.m;
}

TEST(MeterDirectory, EntriesAndStartText) {
    // An entry takes nine bytes: second, minute, hour, day, month and year in BCD, then a
    // three-byte end address with the low byte first, so 00 02 00 is 0x200.
    Bytes block = {0x30, 0x07, 0x09, 0x05, 0x03, 0x12, 0x00, 0x02, 0x00, 0x59,
                   0x59, 0x23, 0x31, 0x12, 0x09, 0x00, 0x01, 0x01, 0xEE};
    auto entries = DecodeDirectory(block);
    ASSERT_EQ(entries.size(), 2u); // the trailing partial entry is not one
    EXPECT_EQ(DirectoryStartText(entries[0]), "5/03/2012 9:07:30");
    EXPECT_EQ(entries[0].endAddress, 0x200u);
    EXPECT_EQ(DirectoryStartText(entries[1]), "31/12/2009 23:59:59");
    EXPECT_EQ(entries[1].endAddress, 0x10100u);

    DirectoryEntry hostile;
    hostile.day = 0xFF;
    hostile.month = 0xAB;
    // Bad digits are shown as they are, so a damaged entry can still be listed.
    EXPECT_EQ(DirectoryStartText(hostile), "ff/ab/2000 0:00:00");

    // The directory grows downwards from the end of memory at nine bytes an entry, so entry 2 lies
    // 18 bytes below 0x1FFFF. An index that would run past the available memory gives no address.
    EXPECT_EQ(DirectoryAddress(2, 21), 0x1FFFFu - 18);
    EXPECT_EQ(DirectoryAddress(0, 41), 0x1FFFFu);
    EXPECT_FALSE(DirectoryAddress(0xFFFF, 21));
}

// Recordings lie one after the other behind the 21 settings bytes, and each starts where the older
// one ended. With ends 0x200 and 0x100 the older has 256 - 21 = 235 bytes, 78 whole samples; the
// newer starts at offset 235 and has 256 bytes, 85 samples. An entry whose end does not fit is
// reported and left out, while the others are still planned.
TEST(MeterDirectory, PlanTakesWhatTheDataSupports) {
    auto entry = [](uint32_t end) {
        DirectoryEntry e;
        e.endAddress = end;
        return e;
    };
    // The end of memory less two directory entries of nine bytes; 0x1FFF0 lies above it and would
    // reach into the directory.
    const uint32_t limit = 0x1FFFF - 18;
    struct Case {
        const char* name;
        std::vector<DirectoryEntry> entries; // newest first
        std::vector<RecordingPlan> recordings;
        size_t dataLength;
        size_t problems;
    } cases[] = {
        {"two recordings", {entry(0x200), entry(0x100)}, {{0, 235, 85}, {1, 0, 78}}, 491, 0},
        {"end below predecessor", {entry(0x100), entry(0x200)}, {{1, 0, 163}}, 0x200 - 21, 1},
        {"end inside settings", {entry(10)}, {}, 0, 1},
        {"end beyond the directory", {entry(0x1FFF0), entry(0x100)}, {{1, 0, 78}}, 0x100 - 21, 1},
        {"empty recording kept", {entry(0x100), entry(0x100)}, {{0, 235, 0}, {1, 0, 78}}, 235, 0},
        {"no entries", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const DirectoryPlan plan = PlanRecordings(c.entries, 21, limit);
        EXPECT_EQ(plan.recordings, c.recordings) << c.name;
        EXPECT_EQ(plan.dataLength, c.dataLength) << c.name;
        EXPECT_EQ(plan.problems.size(), c.problems) << c.name;
        // Whatever the entries claim, no planned sample may lie beyond the data that will be read.
        for (const RecordingPlan& r : plan.recordings)
            EXPECT_LE(r.offset + 3 * r.count, plan.dataLength) << c.name;
    }
    EXPECT_EQ(PlanRecordings(std::vector{entry(10)}, 21, limit).problems[0],
              "Recording 1 of 1 (started 0/00/2000 0:00:00): its end address 0x0000A lies inside "
              "the settings block.");
}

TEST(MeterStartText, LiveStartIsUtcInAZoneWithDaylightSaving) {
    // 14:05:09 on 3 July 2012 in Berlin is summer time (UTC+2): 12:05:09 UTC.
    const char* saved = std::getenv("TZ");
    // Copied before setenv, since changing the variable can invalidate the pointer that getenv
    // returned.
    const std::string before = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::tm local{};
    local.tm_year = 2012 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 3;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    const std::string text = LiveStartText(t);
    // An unset variable must be unset again: an empty TZ means UTC, not the system's own zone.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the restored zone take effect for the tests that run later in this process.
    tzset();
    EXPECT_EQ(text, "03/07/2012 12:05:09");
}

TEST(MeterStartText, LiveStartIsUtc) {
    std::tm tm{};
    tm.tm_year = 2012 - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 3;
    tm.tm_hour = 13;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    // timegm reads the fields as UTC, so this check does not depend on the zone of the machine.
    EXPECT_EQ(LiveStartText(timegm(&tm)), "03/07/2012 13:05:09");
}

} // namespace

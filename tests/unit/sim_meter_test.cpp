// The simulated meter and the libusb stand-in on their own: what the device tests rely on.
#include <gtest/gtest.h>

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>

#include "SimMeter.h"
#include "device/VornUSB.h"
#include "SimSignal.h"

namespace {

using sim::Bus;

// These are the USB request type bytes for vendor requests to the device as a whole: bit 7 set
// means device to host, clear means host to device.
constexpr uint8_t kIn = 0xC0, kOut = 0x40;

// A bus with one meter, a clock the test moves by hand, and one open handle to the meter.
class SimMeterTest : public ::testing::Test {
  protected:
    // The bus is one shared object for the whole process, so it is emptied before the meter is
    // added. The time source reads `now` through the fixture: adding to `now` inside a test moves
    // the meter's clock and its sampling.
    void SetUp() override {
        bus.Reset();
        bus.SetTimeSource([this] { return now; });
        bus.AddMeter(0x0403);
        ASSERT_EQ(libusb_init(&ctx), 0);
        handle = OpenFirst();
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        // The handle is still null when SetUp stopped early, because TearDown runs even then. It
        // has to be closed before the context goes, and the handle count below catches a test that
        // opened one of its own and forgot to close it.
        if (handle) libusb_close(handle);
        libusb_exit(ctx);
        EXPECT_EQ(bus.OpenHandles(), 0);
        bus.Reset();
    }

    // Returns null when the bus is empty or the open fails, which tests use to observe a refused
    // open. Freeing the list with 1 drops its device references; an open handle holds its own, so
    // it outlives the list.
    libusb_device_handle* OpenFirst() {
        libusb_device** list = nullptr;
        libusb_device_handle* h = nullptr;
        if (libusb_get_device_list(ctx, &list) > 0) libusb_open(list[0], &h);
        libusb_free_device_list(list, 1);
        return h;
    }

    int In(uint8_t request, uint16_t value, uint16_t index, uint16_t length) {
        // The filler 0xEE marks bytes the meter did not write. The buffer keeps the requested
        // length even when the reply is shorter, so callers must go by the returned count.
        reply.assign(length, 0xEE);
        return libusb_control_transfer(handle, kIn, request, value, index, reply.data(), length,
                                       500);
    }
    int Out(uint8_t request, uint16_t value, uint16_t index = 0, uint16_t length = 1) {
        // The payload is all zeros, since these requests carry their arguments in value and index.
        // A test that cares about the payload has to call libusb itself.
        std::vector<uint8_t> data(length);
        return libusb_control_transfer(handle, kOut, request, value, index, data.data(), length,
                                       500);
    }
    // The samples of one live block, checked against its count byte.
    size_t LiveSamples() {
        // 223 bytes hold one count byte and 74 samples of 3 bytes. The checks are EXPECT because
        // ASSERT needs a function that returns void.
        const int n = In(21, 0, 0, 223);
        EXPECT_GE(n, 1);
        // The count byte counts bytes, not samples: an empty block is the single byte 0, and three
        // samples give a count of 9 and a reply of 10 bytes.
        EXPECT_EQ(reply[0] % 3, 0);
        EXPECT_EQ(n, 1 + reply[0]);
        return reply[0] / 3;
    }

    Bus& bus = Bus::Instance();
    sim::Meter& meter() { return bus.meter(0); }
    double now = 1.7e9;
    libusb_context* ctx = nullptr;
    libusb_device_handle* handle = nullptr;
    std::vector<uint8_t> reply;
};

TEST_F(SimMeterTest, RecordingsFollowTheDirectoryRules) {
    for (uint16_t firmware : {0x0403, 0x0301}) {
        meter().SetFirmwareVersion(firmware);
        const size_t settings = firmware == 0x0403 ? 41 : 21;
        ASSERT_EQ(meter().SettingsSize(), settings);
        // The second sample holds the largest values the encoding can carry, 14 bits of flow and
        // 10 bits of pressure, so a bit lost in packing shows up.
        sim::Recording older{2012, 3, 5, 9, 7, 30, {{1, 2}, {16383, 1023}}};
        sim::Recording newer{2024, 12, 31, 23, 59, 58, {{0, 768}}};
        meter().SetRecordings({older, newer});
        ASSERT_EQ(meter().FileCount(), 2);

        const auto& mem = meter().Memory();
        // Each end address is the offset just past a recording's last sample. With 41 settings
        // bytes, two samples end at 47 and the third at 50.
        const size_t end1 = settings + 6, end2 = end1 + 3;
        // Samples back to back after the settings block, 3-byte encoding.
        const std::vector<uint8_t> samples(mem.begin() + settings, mem.begin() + end2);
        // A sample is the low flow byte, then the high 6 flow bits with the top 2 pressure bits
        // above them, then the low pressure byte. So {0, 768}, with pressure 0x300, becomes 0,
        // 0xC0, 0.
        EXPECT_EQ(samples, (std::vector<uint8_t>{1, 0, 2, 0xFF, 0xFF, 0xFF, 0, 0xC0, 0}));
        // The directory block read from 0x1FFFF - 9n: newest entry first.
        ASSERT_EQ(In(23, 0xFFFF - 18, (18 << 8) | 1, 18), 18);
        const std::vector<uint8_t> newest(reply.begin(), reply.begin() + 9);
        const std::vector<uint8_t> oldest(reply.begin() + 9, reply.end());
        // An entry is second, minute, hour, day, month and two-digit year in BCD, then the end
        // address in three bytes, lowest first. Here the end fits in one byte, so the upper two
        // are 0.
        EXPECT_EQ(newest, (std::vector<uint8_t>{0x58, 0x59, 0x23, 0x31, 0x12, 0x24,
                                                static_cast<uint8_t>(end2), 0, 0}));
        EXPECT_EQ(oldest, (std::vector<uint8_t>{0x30, 0x07, 0x09, 0x05, 0x03, 0x12,
                                                static_cast<uint8_t>(end1), 0, 0}));
        // Free memory lies between the data and the directory.
        EXPECT_EQ(meter().FreeMemory(), 0x1FFFFu - 18 - end2);
    }
}

TEST_F(SimMeterTest, FullMemoryStopsBesideTheDirectory) {
    sim::Recording huge;
    // One such recording needs 150000 bytes, more than the whole memory, so the first must be cut
    // short and the second finds no room for even a directory entry.
    huge.samples.assign(50000, {5, 500});
    meter().SetRecordings({huge, huge});
    EXPECT_EQ(meter().FileCount(), 1);
    // Fewer than 3 bytes left means no further sample would fit. From 41 up to the entry at
    // 0x1FFFF - 9 there are 131021 bytes, which take 43673 samples and leave 2.
    EXPECT_LT(meter().FreeMemory(), 3u);
    const auto& mem = meter().Memory();
    const uint32_t end =
        mem[0x1FFFF - 9 + 6] | mem[0x1FFFF - 9 + 7] << 8 | mem[0x1FFFF - 9 + 8] << 16;
    EXPECT_LE(end, 0x1FFFFu - 9);
    // The cut must fall between samples, or a reader stepping by 3 bytes would end on a partial
    // one.
    EXPECT_EQ((end - 41) % 3, 0u);
}

TEST_F(SimMeterTest, MemoryReadTakesLengthAndHighAddressFromIndex) {
    // This is a reference to the meter's own memory, so the bytes written here are what the next
    // request reads.
    auto& mem = meter().Memory();
    for (int i = 0; i < 4; ++i)
        mem[0x10100 + i] = static_cast<uint8_t>(0xA0 + i);
    // wIndex high byte: how many bytes; low byte: address bits 16 to 23.
    ASSERT_EQ(In(23, 0x0100, (4 << 8) | 1, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 4),
              (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
    // wLength caps the reply; beyond the chip reads as erased.
    EXPECT_EQ(In(23, 0x0100, (4 << 8) | 1, 2), 2);
    // The read starts at 0x1FFFE, so its third and fourth bytes come from 0x20000 and 0x20001.
    // They must be 0xFF rather than the 0xEE filler, which shows that the meter supplied them.
    EXPECT_EQ(In(23, 0xFFFE, (4 << 8) | 1, 4), 4);
    EXPECT_EQ(reply[2], 0xFF);
    EXPECT_EQ(reply[3], 0xFF);
}

TEST_F(SimMeterTest, StatusFirmwareAndErrorCode) {
    meter().SetBattery(117);
    meter().SetReload(0xFBFF);
    meter().SetErrorCode(7);
    ASSERT_EQ(In(34, 0, 0, 7), 7);
    const uint32_t m = 0x1FFFF - 41;
    // The status starts with the free memory in three bytes, lowest first: 131030 is 0x01FFD6, so
    // D6 FF 01. The battery value is at offset 3, and the reload value fills the last two bytes,
    // low byte first.
    EXPECT_EQ(reply, (std::vector<uint8_t>{static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8),
                                           static_cast<uint8_t>(m >> 16), 117, 0, 0xFF, 0xFB}));
    ASSERT_EQ(In(41, 0, 0, 2), 2);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0x03, 0x04}));
    ASSERT_EQ(In(1, 0, 0, 1), 1);
    EXPECT_EQ(reply[0], 7);
}

TEST_F(SimMeterTest, LiveBlocksFollowTheSamplePeriod) {
    // The times sit close to a boundary so that a period off by a millisecond changes the count.
    // One second at 251 ms is 3.98 periods, hence 3 samples where 250 ms would give 4; six seconds
    // at 2001 ms gives 2 where 2000 ms would give 3.
    struct Case {
        uint16_t reload;
        double after; // seconds since logging began
        size_t samples;
    } cases[] = {
        {0xF000, 0.999, 0},                                      // period 1000 ms
        {0xF000, 1.0, 1},    {0xF000, 4.5, 4}, {0xFBFF, 1.0, 3}, // period 251 ms
        {0xFBFF, 100.0, 74},                                     // a full block keeps the newest 74
        {0xDFFF, 6.0, 2},                                        // period 2001 ms
    };
    for (const Case& c : cases) {
        meter().SetReload(c.reload);
        ASSERT_EQ(Out(5, 1), 1);
        ASSERT_TRUE(meter().LiveLogging());
        now += c.after;
        EXPECT_EQ(LiveSamples(), c.samples) << std::hex << c.reload << " after " << c.after;
        EXPECT_EQ(LiveSamples(), 0u) << "a block hands out each sample once";
        // Stopping here makes the next case begin its logging anew, so its samples are counted
        // from its own start and not from time left over in this one.
        ASSERT_EQ(Out(5, 0), 1);
    }
}

TEST_F(SimMeterTest, LiveSamplesAreOldestFirstAndSurviveTheStop) {
    meter().SetReload(0xF000);
    Out(5, 1);
    now += 3.5;
    Out(5, 0); // three samples were taken before logging stopped
    // These ten seconds must add nothing: the block below still holds only the three samples taken
    // up to the stop.
    now += 10;
    EXPECT_FALSE(meter().LiveLogging());
    ASSERT_EQ(LiveSamples(), 3u);
    EXPECT_EQ(LiveSamples(), 0u);

    // Water starts flowing a few seconds into logging; the pressure sags while it flows.
    Out(5, 1);
    // Sixty samples stay under the 74 that fit in a block, so index 0 is truly the first one taken
    // since logging began.
    now += 60;
    ASSERT_EQ(LiveSamples(), 60u);
    // Both helpers skip the count byte and read the current `reply`, so they are valid only until
    // the next In call. The bytes 0x05 0x41 0x2C would decode to flow 261 and pressure 300.
    auto flowAt = [&](size_t i) { return reply[1 + 3 * i] | (reply[2 + 3 * i] & 0x3F) << 8; };
    auto pressureAt = [&](size_t i) { return (reply[2 + 3 * i] >> 6) << 8 | reply[3 + 3 * i]; };
    EXPECT_EQ(flowAt(0), 0);
    EXPECT_GT(flowAt(59), 1);
    EXPECT_LT(flowAt(59), 20);
    EXPECT_LT(pressureAt(59), pressureAt(0));
    EXPECT_GT(pressureAt(59), 300);
}

TEST_F(SimMeterTest, WritesReachTheSettingsAndClock) {
    // The starting date differs from the one written below, so the clock read back can only match
    // if the two clock requests took effect.
    meter().SetClock(2012, 3, 5, 9, 7, 30);
    ASSERT_EQ(Out(4, 0xF19A), 1);
    ASSERT_EQ(Out(12, 'p'), 1);
    // Value and index are each stored as two bytes, low byte first: this request fills offsets 5
    // to 8 and the next one offsets 9 to 12.
    ASSERT_EQ(Out(30, 150, 40, 4), 4);
    ASSERT_EQ(Out(31, 100, 80, 4), 4);
    ASSERT_EQ(Out(3, 0), 1);
    ASSERT_EQ(Out(29, 0xAB00, 0, 2), 2);
    // Day is the low byte of value, month and year are the high and low bytes of index, all in
    // BCD. The high byte of value is stored last, as a plain 12. The four bytes land at offsets 29
    // to 32.
    ASSERT_EQ(Out(43, (12 << 8) | 0x28, (0x02 << 8) | 0x24, 2), 2);
    // Seconds and minutes travel in value, hours in the low byte of index. The 0x01 in the high
    // byte of index does not come back: byte 3 of the clock reply is the weekday that belongs to
    // the date set next.
    ASSERT_EQ(Out(27, (0x45 << 8) | 0x10, (0x01 << 8) | 0x23, 4), 4);
    ASSERT_EQ(Out(28, (0x02 << 8) | 0x29, 0x24, 4), 4);

    EXPECT_EQ(meter().Reload(), 0xF19A);
    EXPECT_EQ(meter().PressureUnit(), 'p');
    EXPECT_FALSE(meter().AutoLogging());
    EXPECT_EQ(meter().ClockConfiguration(), 0xAB00);
    const auto& mem = meter().Memory();
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + 5, mem.begin() + 13),
              (std::vector<uint8_t>{150, 0, 40, 0, 100, 0, 80, 0}));
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + 29, mem.begin() + 33),
              (std::vector<uint8_t>{0x28, 0x02, 0x24, 12}));
    // 29 Feb 2024 was a Thursday (register 3 = 4).
    ASSERT_EQ(In(26, 0, 0, 8), 8);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 7),
              (std::vector<uint8_t>{0x10, 0x45, 0x23, 0x04, 0x29, 0x02, 0x24}));
    now += 15 * 60; // the clock runs on the time source, across midnight
    ASSERT_EQ(In(26, 0, 0, 8), 8);
    // From 23:45:10, fifteen minutes lead to 00:00:10. 2024 is a leap year and the 29th is the
    // last day of February, so the date becomes 1 March and the weekday goes from 4 to 5.
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 7),
              (std::vector<uint8_t>{0x10, 0x00, 0x00, 0x05, 0x01, 0x03, 0x24}));

    ASSERT_EQ(Out(3, 2), 1);
    EXPECT_TRUE(meter().AutoLogging());
    // A recording is put in first so that the erase has both samples and a directory entry to
    // remove.
    meter().SetRecordings({sim::Recording{2012, 3, 5, 9, 7, 30, {{1, 2}}}});
    ASSERT_EQ(Out(13, 0), 1);
    EXPECT_EQ(meter().FileCount(), 0);
    // `mem` refers to the live memory, so this sees the state after the erase: the place of the
    // single entry reads 0xFF again. The free space is then everything above the 41 settings
    // bytes, which the erase keeps.
    EXPECT_EQ(mem[0x1FFFF - 9], 0xFF);
    EXPECT_EQ(meter().FreeMemory(), 0x1FFFFu - 41);
}

TEST_F(SimMeterTest, RequestsTheFirmwareDoesNotKnowStall) {
    struct Case {
        uint8_t type, request;
        uint16_t value, index;
        const char* why;
    } cases[] = {
        {kIn, 99, 0, 0, "unknown request"},
        {kOut, 34, 0, 0, "status asked with the wrong direction"},
        {kIn, 4, 0, 0, "a write asked as a read"},
        {0xC1, 34, 0, 0, "interface recipient"},
        {kOut, 12, 'x', 0, "no such pressure unit"},
        {kOut, 27, 0x0060, 0x0000, "minutes 60"},
        {kOut, 27, 0x001A, 0x0000, "seconds not BCD"},
        {kOut, 28, 0x0230, 0x0024, "30 February"},
        {kOut, 28, 0x1301, 0x0024, "month 13"},
        {kOut, 5, 2, 0, "logging switch other than 0 or 1"},
    };
    for (const Case& c : cases) {
        uint8_t data[8] = {};
        // A stall reaches the caller as LIBUSB_ERROR_PIPE, whether the request is unknown, has the
        // wrong direction or recipient, or carries an argument the meter refuses.
        EXPECT_EQ(
            libusb_control_transfer(handle, c.type, c.request, c.value, c.index, data, 8, 100),
            LIBUSB_ERROR_PIPE)
            << c.why;
    }
    meter().SetFirmwareVersion(0x0301); // the calibration date needs the extended block
    // This firmware has a settings block of 21 bytes, so offsets 29 to 32, where the date would
    // go, belong to the samples.
    EXPECT_EQ(Out(43, 0, 0, 2), LIBUSB_ERROR_PIPE);
}

TEST_F(SimMeterTest, FaultsFireAsOftenAsAsked) {
    // `arm` runs once and `act` once for each expected result, so a list one longer than the fault
    // count also proves that the fault wears off. Count -1 does not wear off. The live request
    // recovers with 1 because nothing is being logged and the reply is just its count byte.
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<int()> act;
        std::vector<int> results;
    } cases[] = {
        {"fail twice",
         [&] { bus.FailRequest(41, 2); },
         [&] { return In(41, 0, 0, 2); },
         {LIBUSB_ERROR_PIPE, LIBUSB_ERROR_PIPE, 2}},
        {"fail always",
         [&] { bus.FailRequest(41, -1); },
         [&] { return In(41, 0, 0, 2); },
         {LIBUSB_ERROR_PIPE, LIBUSB_ERROR_PIPE, LIBUSB_ERROR_PIPE}},
        {"timeout",
         [&] { bus.TimeoutRequest(21); },
         [&] { return In(21, 0, 0, 223); },
         {LIBUSB_ERROR_TIMEOUT, 1}},
        {"short status", [&] { bus.ShortReply(34, 3); }, [&] { return In(34, 0, 0, 7); }, {3, 7}},
        {"set configuration",
         [&] { bus.FailSetConfiguration(1); },
         [&] { return libusb_set_configuration(handle, 1); },
         {LIBUSB_ERROR_OTHER, 0}},
        {"open",
         [&] { bus.FailOpen(1); },
         [&] {
             libusb_device_handle* h = OpenFirst();
             // The handle must be closed here, or the count of open handles in TearDown would not
             // be 0.
             if (h) libusb_close(h);
             return h ? 0 : -1;
         },
         {-1, 0}},
    };
    for (const Case& c : cases) {
        c.arm();
        std::vector<int> results;
        for (size_t i = 0; i < c.results.size(); ++i)
            results.push_back(c.act());
        EXPECT_EQ(results, c.results) << c.name;
        bus.FailRequest(41, 0); // disarm what is left
    }
}

TEST_F(SimMeterTest, ShortReplyLeavesTheRestOfTheBufferAlone) {
    bus.ShortReply(34, 3);
    ASSERT_EQ(In(34, 0, 0, 7), 3);
    // The first byte past the short reply and the last byte of the buffer are both still filler,
    // so only the returned length tells which bytes are valid.
    EXPECT_EQ(reply[3], 0xEE);
    EXPECT_EQ(reply[6], 0xEE);
}

TEST_F(SimMeterTest, PacketsRecordEverySetupThatReachedTheMeter) {
    // Clearing the log makes the indexes below count from this test's first transfer.
    bus.ClearPackets();
    libusb_set_configuration(handle, 1);
    In(23, 0x0010, (4 << 8), 4);
    bus.FailRequest(4);
    uint8_t out[1] = {0x5A};
    // Sent directly rather than through Out, whose payload is zeros: the 0x5A shows that the log
    // keeps the data of a write even when the request is made to fail.
    libusb_control_transfer(handle, kOut, 4, 0xF000, 0, out, 1, 500);
    bus.Unplug();
    In(41, 0, 0, 2); // never reaches a device

    const auto& p = bus.Packets();
    // Three entries for four calls: the failed write is logged with its error, while the read
    // after the unplug is not logged at all.
    ASSERT_EQ(p.size(), 3u);
    // The first entry is the standard SET_CONFIGURATION request, type 0x00 and number 9, with the
    // configuration number as its value.
    EXPECT_EQ((std::vector<int>{p[0].requestType, p[0].request, p[0].value, p[0].index, p[0].length,
                                p[0].result}),
              (std::vector<int>{0x00, 9, 1, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{p[1].requestType, p[1].request, p[1].value, p[1].index, p[1].length,
                                static_cast<int>(p[1].timeout), p[1].result}),
              (std::vector<int>{0xC0, 23, 0x10, 0x400, 4, 500, 4}));
    EXPECT_EQ(p[1].data,
              std::vector<uint8_t>(meter().Memory().begin() + 16, meter().Memory().begin() + 20));
    EXPECT_EQ(p[2].data, std::vector<uint8_t>{0x5A});
    EXPECT_EQ(p[2].result, LIBUSB_ERROR_PIPE);
    EXPECT_EQ(p[2].meter, 0);
}

TEST_F(SimMeterTest, UnplugAndPlugAgain) {
    libusb_device** list = nullptr;
    ASSERT_EQ(libusb_get_device_list(ctx, &list), 1);
    // The extra reference keeps the device object valid after the list is freed, so it can be
    // tried again once the meter is back. It is given back further down.
    libusb_device* before = libusb_ref_device(list[0]);
    const uint8_t address = libusb_get_device_address(before);
    libusb_free_device_list(list, 1);

    bus.Unplug();
    EXPECT_EQ(In(41, 0, 0, 2), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_set_configuration(handle, 1), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_get_device_list(ctx, &list), 0);
    libusb_free_device_list(list, 1);

    bus.Plug();
    libusb_device_handle* stale = nullptr;
    EXPECT_EQ(libusb_open(before, &stale), LIBUSB_ERROR_NO_DEVICE) << "enumerated afresh";
    // Plugging in again does not revive the old handle; the caller has to enumerate and open
    // afresh.
    EXPECT_EQ(In(41, 0, 0, 2), LIBUSB_ERROR_NO_DEVICE);
    libusb_unref_device(before);
    // The dead handle still counts as open, so it is closed before the member is overwritten.
    libusb_close(handle);
    handle = OpenFirst();
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(libusb_get_device_address(libusb_get_device(handle)), address);
    EXPECT_EQ(In(41, 0, 0, 2), 2);
}

TEST_F(SimMeterTest, DevicesAreListedInTheOrderAdded) {
    bus.AddOtherDevice(0x1234, 0x5678);
    bus.AddMeter(0x0301).SetSerialNumber(1);
    libusb_device** list = nullptr;
    ASSERT_EQ(libusb_get_device_list(ctx, &list), 3);
    std::vector<std::pair<int, int>> ids;
    for (int i = 0; i < 3; ++i) {
        libusb_device_descriptor d{};
        ASSERT_EQ(libusb_get_device_descriptor(list[i], &d), 0);
        // The vendor id together with the device release, which holds the firmware version for a
        // meter, tells the three apart.
        ids.emplace_back(d.idVendor, d.bcdDevice);
    }
    EXPECT_EQ(ids, (std::vector<std::pair<int, int>>{
                       {0x04D8, 0x0403}, {0x1234, 0x0100}, {0x04D8, 0x0301}}));
    libusb_device_handle* other = nullptr;
    ASSERT_EQ(libusb_open(list[1], &other), 0);
    uint8_t b[2];
    // A device that is not a meter stalls the firmware request. The transfer is still logged, with
    // -1 in place of a meter index.
    EXPECT_EQ(libusb_control_transfer(other, kIn, 41, 0, 0, b, 2, 500), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(bus.Packets().back().meter, -1);
    libusb_close(other);
    libusb_free_device_list(list, 1);
}

TEST_F(SimMeterTest, HostileContentsAreRepeatableFromTheSeed) {
    bus.Hostile(42);
    // A copy, not a reference: the later Hostile calls rewrite the memory, and a reference would
    // compare it with itself.
    const auto first = meter().Memory();
    std::vector<size_t> counts;
    for (int i = 0; i < 20; ++i) {
        const int n = In(21, 0, 0, 223);
        ASSERT_EQ(n, 223);
        counts.push_back(reply[0]);
    }
    // A block has room for 222 bytes of samples, so a larger count claims data beyond the reply.
    // The seed is fixed, so these twenty draws are the same on every run.
    EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 222u) << "lies about its count";
    // Seeding again after twenty reads must bring back the same memory, so the contents depend on
    // the seed and not on what was done in between.
    bus.Hostile(42);
    EXPECT_EQ(meter().Memory(), first);
    bus.Hostile(43);
    EXPECT_NE(meter().Memory(), first);
}

// Logging on top of a directory that contradicts itself stays inside the memory: refused for
// every way the file count or the newest end address can lie, with the memory left as it was.
TEST_F(SimMeterTest, AppendingToAHostileDirectoryStaysInMemory) {
    sim::Recording r;
    r.samples.assign(5, {100, 200});
    // Whether a given seed's directory accepts the recording is left open; what must hold is that
    // the memory keeps its size.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        bus.Hostile(seed);
        (void)meter().AppendRecording(r);
        EXPECT_EQ(meter().Memory().size(), sim::kMemorySize);
    }
    // A count of 0xFFFF needs a directory larger than the memory. With one file, 0xFFFFF0 ends
    // past the memory and 3 ends inside the settings. A count of 14562 needs 131058 bytes, so its
    // directory would begin at offset 13, also inside the settings.
    struct Case {
        uint16_t count;
        uint32_t newestEnd;
    } cases[] = {{0xFFFF, 0}, {1, 0xFFFFF0}, {1, 3}, {14562, 100}};
    for (const Case& c : cases) {
        auto& mem = meter().Memory();
        // Samples and directory are erased for each case, while the settings keep what the last
        // seed left there, apart from the file count in bytes 2 and 3.
        std::fill(mem.begin() + 41, mem.end(), 0xFF);
        mem[2] = static_cast<uint8_t>(c.count);
        mem[3] = static_cast<uint8_t>(c.count >> 8);
        // The end address is written only when the directory stays clear of the settings block.
        // Otherwise the entry's position would fall in the settings or, for 0xFFFF, wrap below
        // zero.
        if (9u * c.count < 0x1FFFF - 41) {
            // The newest entry is the lowest in the directory, and its end address starts 6 bytes
            // in. For one file that is 0x1FFFC.
            const uint32_t at = 0x1FFFF - 9u * c.count + 6;
            mem[at] = static_cast<uint8_t>(c.newestEnd);
            mem[at + 1] = static_cast<uint8_t>(c.newestEnd >> 8);
            mem[at + 2] = static_cast<uint8_t>(c.newestEnd >> 16);
        }
        const std::vector<uint8_t> before = mem;
        EXPECT_FALSE(meter().AppendRecording(r)) << c.count << " " << c.newestEnd;
        EXPECT_EQ(meter().Memory(), before) << c.count << " " << c.newestEnd;
    }
}

TEST(SimScenario, DemoHoldsRealisticRecordings) {
    Bus& bus = Bus::Instance();
    ASSERT_TRUE(bus.LoadScenario("demo"));
    ASSERT_EQ(bus.MeterCount(), 1u);
    sim::Meter& m = bus.meter(0);
    ASSERT_EQ(m.FileCount(), 3);
    const auto& mem = m.Memory();
    // Directory, oldest entry at the top: 40, 8 and 2 minutes at one sample a second.
    uint32_t start = 41;
    std::vector<uint32_t> lengths;
    for (int k = 0; k < 3; ++k) {
        // Entries are read from the top down, so recordings come oldest first. Each begins where
        // the one before it ended, which is why `start` is carried along from 41.
        const size_t at = 0x1FFFF - 9 * (k + 1) + 6;
        const uint32_t end = mem[at] | mem[at + 1] << 8 | mem[at + 2] << 16;
        lengths.push_back((end - start) / 3);
        // Mid-event the water flows and the pressure sags below its resting level.
        auto pressure = [&](size_t at) { return (mem[at + 1] >> 6) << 8 | mem[at + 2]; };
        // Dividing by 6 before multiplying by 3 keeps the offset on a sample boundary: 7200 bytes
        // give 3600, the start of sample 1200.
        const size_t mid = start + (end - start) / 6 * 3;
        // Only the low byte of the flow is looked at, while the pressure below is put together
        // from its two parts and compared with the recording's first sample.
        EXPECT_GT(mem[mid], 4);
        EXPECT_LT(mem[mid], 25);
        EXPECT_LT(pressure(mid) + 20, pressure(start));
        start = end;
    }
    EXPECT_EQ(lengths, (std::vector<uint32_t>{2400, 480, 120}));
    EXPECT_TRUE(bus.LoadScenario("none"));
    EXPECT_EQ(bus.MeterCount(), 0u);
    EXPECT_FALSE(bus.LoadScenario("no such scenario"));
    bus.Reset();
}

TEST(SimScenario, FileDescribesTheBus) {
    const std::string path = testing::TempDir() + "sim_scenario.txt";
    {
        // The inner scope closes the stream, so the whole text is on disk before the scenario is
        // loaded.
        std::ofstream f(path);
        // Each setting or recording line applies to the device named last before it, so `place`
        // moves only the second meter.
        f << "other 0x1234 0x0001   # a keyboard\n"
             "meter 0x0301\n"
             "reload 0xFBFF\nunit p\nlitres 0\nbattery 58\nerror 3\n"
             "recording 2012-03-05 09:07:30 tap 10\n"
             "recording 2012-03-06 18:00:00 shower 5\n"
             "meter 0x0300\nplace 2 5   # a twin on another bus at the same address\n";
    }
    Bus& bus = Bus::Instance();
    ASSERT_TRUE(bus.LoadScenario(path));
    libusb_device** list = nullptr;
    ASSERT_EQ(libusb_get_device_list(nullptr, &list), 3);
    EXPECT_EQ(libusb_get_bus_number(list[2]), 2);
    EXPECT_EQ(libusb_get_device_address(list[2]), 5);
    EXPECT_EQ(libusb_get_bus_number(list[1]), 1);
    libusb_free_device_list(list, 1);
    // Meter indexes skip other devices: meter 0 is the second entry in the device list.
    sim::Meter& m = bus.meter(0);
    EXPECT_EQ(m.FirmwareVersion(), 0x0301);
    EXPECT_EQ(m.Reload(), 0xFBFF);
    EXPECT_EQ(m.PressureUnit(), 'p');
    EXPECT_FALSE(m.Litres());
    EXPECT_EQ(m.Battery(), 58);
    EXPECT_EQ(m.ErrorCode(), 3);
    EXPECT_EQ(m.FileCount(), 2);
    EXPECT_EQ(m.Memory()[0x1FFFF - 9 + 3], 0x05); // oldest event's day

    // The temporary stream is closed at the end of this statement, which leaves the file replaced
    // and complete for the load that follows.
    std::ofstream(path) << "meter\nrecording 2012-03-05 tap 10\n";
    EXPECT_FALSE(bus.LoadScenario(path)) << "a time is missing";
    std::remove(path.c_str());
    bus.Reset();
}

// Between a download and its erase: a recording logged, or a twin meter swapped in, once the
// directory has been read so many times.
TEST(SimScenario, TheMeterChangesAfterItsDirectoryIsRead) {
    const std::string path = testing::TempDir() + "sim_after_reads.txt";
    Bus& bus = Bus::Instance();
    VornUSB link, twinLink;
    // Reads exactly the directory block for the given number of files, 9 bytes each, ending just
    // below 0x1FFFF.
    auto readDirectory = [](VornUSB& l, uint16_t files) {
        return l.ReadMemory(0x1FFFF - 9u * files, 9u * files).has_value();
    };
    std::ofstream(path) << "meter\nserial 77\nrecording 2012-03-05 09:07:30 tap 10\n"
                           "log-after-reads 2 2012-03-06 10:00:00 tap 5\n";
    ASSERT_TRUE(bus.LoadScenario(path));
    ASSERT_TRUE(readDirectory(link, 1));
    EXPECT_EQ(bus.meter(0).FileCount(), 1);
    // Reading the settings must not count towards the two directory reads; it is the read after it
    // that brings the new recording.
    ASSERT_TRUE(link.ReadMemory(0, 41)); // not the directory
    ASSERT_TRUE(readDirectory(link, 1));
    EXPECT_EQ(bus.meter(0).FileCount(), 2);
    EXPECT_EQ(bus.meter(0).Memory()[0x1FFFF - 18 + 3], 0x06); // the new one's day

    std::ofstream(path) << "meter\nserial 77\nrecording 2012-03-05 09:07:30 tap 10\n"
                           "meter\nserial 77\nswap-in-after-reads 1\n";
    ASSERT_TRUE(bus.LoadScenario(path));
    // One directory read triggers the swap. A fresh link is used so that nothing from the first
    // scenario's connection plays a part.
    ASSERT_TRUE(readDirectory(twinLink, 1));
    // The first meter is gone: the failed open forgets it, the next search finds the twin.
    EXPECT_FALSE(twinLink.ReadMemory(0, 41));
    ASSERT_TRUE(twinLink.ReadMemory(0, 41));
    // Both meters carry serial 77, so the serial cannot tell them apart. The packet log shows that
    // the second one answered, and it holds no recordings.
    EXPECT_EQ(bus.Packets().back().meter, 1);
    EXPECT_EQ(bus.meter(1).FileCount(), 0);
    std::remove(path.c_str());
    bus.Reset();
}

} // namespace

/*
 * Drives VornUSB against the simulated bus and checks the control requests that reach it, field by
 * field, along with the results the link reports. The bus is one shared instance, so the fixture
 * resets it and attaches a meter before each test, and expects no open handle afterwards. Tests
 * mostly let Found() do the search and drop its packets, run link calls, then compare Seen() with
 * a list of Wire values. Faults are armed after the search, so that they hit the command under
 * test and not the search.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SimMeter.h"
#include "device/VornUSB.h"

namespace {

// The setup packet as the bus saw it, data stage aside.
struct Wire {
    // The values follow the USB layout of this byte: 0xC0 is a vendor request that reads from the
    // device, 0x40 a vendor request that writes to it, and 0x00 a standard request.
    uint8_t requestType;
    uint8_t request;
    uint16_t value;
    uint16_t index;
    uint16_t length;
    // Takes part in the comparison, so a command whose timeout changes fails its test.
    unsigned timeout;
    bool operator==(const Wire&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a mismatch. The uint8_t
// fields go through int because a stream would show them as characters. kSetConfiguration prints
// as {0x0, 9, 0x1, 0x0, 0, 0}, and the stream is left in decimal.
std::ostream& operator<<(std::ostream& os, const Wire& s) {
    return os << std::hex << "{0x" << int(s.requestType) << ", " << std::dec << int(s.request)
              << ", 0x" << std::hex << s.value << ", 0x" << s.index << ", " << std::dec << s.length
              << ", " << s.timeout << "}";
}

// Standard request 9 selecting configuration 1. Its timeout is 0 to match what Seen() puts there.
constexpr Wire kSetConfiguration{0x00, 9, 1, 0, 0, 0};

// SET_CONFIGURATION carries no timeout of the program's choosing: compared without it.
std::vector<Wire> Seen() {
    std::vector<Wire> out;
    for (const sim::Packet& p : sim::Bus::Instance().Packets()) {
        Wire s{p.requestType, p.request, p.value, p.index, p.length, p.timeout};
        // Both fields are tested, so a vendor request that happened to be number 9 would keep its
        // timeout.
        if (s.requestType == 0x00 && s.request == 9) s.timeout = 0;
        out.push_back(s);
    }
    return out;
}

class UsbLink : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bus outlives each test, so meters and armed faults from an earlier one would
        // otherwise still be there.
        bus().Reset();
        bus().AddMeter(0x0403);
    }
    // Runs once the test body's links are destroyed, so a handle leaked by a command or left over
    // by a link shows up here.
    void TearDown() override { EXPECT_EQ(bus().OpenHandles(), 0); }
    static sim::Bus& bus() { return sim::Bus::Instance(); }
    sim::Meter& meter(size_t i = 0) { return bus().meter(i); }
    // A link that has already found the meter, with the search's packets cleared.
    void Found(VornUSB& link) {
        // ASSERT_TRUE returns from Found() alone: after a failed search the calling test still
        // runs its remaining steps, with the failure already recorded.
        ASSERT_TRUE(link.FindDevice());
        bus().ClearPackets();
    }
};

TEST_F(UsbLink, EveryCommandSendsItsSetupPacket) {
    using Op = std::function<bool(VornUSB&)>;
    struct Case {
        const char* name;
        Op op;
        // The exact packets in order. They pin how arguments are packed: SetTime(0x30, 0x07, 0x09,
        // 0x42) puts the first of each pair in the low byte, giving 0x0730 and 0x4209, while
        // SetCalibrationDate(12, 0x31, 1, 0x12) puts it in the high byte, giving 0x0C31 and
        // 0x0112.
        std::vector<Wire> packets;
    } cases[] = {
        {"ReadErrorCode",
         [](VornUSB& l) { return l.ReadErrorCode() == 0; },
         {{0xC0, 1, 0, 0, 1, 500}}},
        {"SetAutoLogging(1)",
         [](VornUSB& l) { return l.SetAutoLogging(1); },
         {{0x40, 3, 2, 0, 1, 500}}},
        {"SetAutoLogging(2)",
         [](VornUSB& l) { return l.SetAutoLogging(2); },
         {{0x40, 3, 0, 0, 1, 500}}},
        {"SetSampleRateAndUnit",
         [](VornUSB& l) { return l.SetSampleRateAndUnit(0xF19A, 'b'); },
         {{0x40, 4, 0xF19A, 0, 1, 500}, {0x40, 12, 0x62, 0, 1, 500}}},
        {"SetLogging(5)", [](VornUSB& l) { return l.SetLogging(5); }, {{0x40, 5, 1, 0, 1, 500}}},
        {"SetLogging(0)", [](VornUSB& l) { return l.SetLogging(0); }, {{0x40, 5, 0, 0, 1, 500}}},
        {"EraseMemory", [](VornUSB& l) { return l.EraseMemory(); }, {{0x40, 13, 0, 0, 1, 500}}},
        {"ReadLiveSamples",
         [](VornUSB& l) { return l.ReadLiveSamples().has_value(); },
         {{0xC0, 21, 0, 0, 223, 100}}},
        {"ReadMemory",
         [](VornUSB& l) { return l.ReadMemory(0x1234, 10).has_value(); },
         {{0xC0, 23, 0x1234, 0x0A00, 10, 1000}}},
        {"ReadClock",
         [](VornUSB& l) { return l.ReadClock().has_value(); },
         {{0xC0, 26, 0, 0, 8, 500}}},
        {"SetTime",
         [](VornUSB& l) { return l.SetTime(0x30, 0x07, 0x09, 0x42); },
         {{0x40, 27, 0x0730, 0x4209, 4, 500}}},
        {"SetDate",
         [](VornUSB& l) { return l.SetDate(0x05, 0x03, 0x12); },
         {{0x40, 28, 0x0305, 0x0012, 4, 500}}},
        {"ConfigureClock",
         [](VornUSB& l) { return l.ConfigureClock(0x00, 0xAB); },
         {{0x40, 29, 0xAB00, 0, 2, 100}}},
        {"SetFlowOnThreshold",
         [](VornUSB& l) { return l.SetFlowOnThreshold(100, 5); },
         {{0x40, 30, 100, 5, 4, 500}}},
        {"SetFlowOffThreshold",
         [](VornUSB& l) { return l.SetFlowOffThreshold(50, 10); },
         {{0x40, 31, 50, 10, 4, 500}}},
        {"ReadStatus",
         [](VornUSB& l) { return l.ReadStatus().has_value(); },
         {{0xC0, 34, 0, 0, 7, 500}}},
        {"ReadFirmwareVersion",
         [](VornUSB& l) { return l.ReadFirmwareVersion() == 0x0403; },
         {{0xC0, 41, 0, 0, 2, 500}}},
        {"SetCalibrationDate",
         [](VornUSB& l) { return l.SetCalibrationDate(12, 0x31, 1, 0x12); },
         {{0x40, 43, 0x0C31, 0x0112, 2, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornUSB link;
        Found(link);
        EXPECT_TRUE(c.op(link));
        // Compares the whole list, so an extra, missing or reordered packet fails as well as a
        // wrong field.
        EXPECT_EQ(Seen(), c.packets);
        for (const sim::Packet& p : bus().Packets()) {
            // Vendor writes carry their arguments in value and index; the data stage must be
            // zeros, as many as the length field says.
            if (p.requestType == 0x40) {
                EXPECT_EQ(p.data, std::vector<uint8_t>(p.length, 0));
            }
        }
        // The link is still alive here, so this shows that it closes its handle after a command
        // and does not wait for its destructor.
        EXPECT_EQ(bus().OpenHandles(), 0);
    }
}

TEST_F(UsbLink, MemoryReadIsChunked) {
    auto& memory = meter().Memory();
    // Adding i >> 8 shifts the pattern by one in each 256-byte page, so a chunk from a wrong page
    // differs: offset 0 holds 0 and offset 256 holds 1. The pattern repeats after 65536 bytes, so
    // the bank is checked through the packets' index.
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    // A chunk is at most 128 bytes. Its value is the low 16 bits of the address, its index the
    // length in the high byte and the bank in the low one. 300 bytes at 0x100 split into 128, 128
    // and 44, the last with index 0x2C00. From 0xFFC0 the first chunk runs past the bank's end
    // unsplit; the second starts at 0x10040, so value 0x0040 and index 0x1001.
    struct Case {
        uint32_t address;
        size_t length;
        std::vector<Wire> packets;
    } cases[] = {
        {0x100,
         300,
         {{0xC0, 23, 0x0100, 0x8000, 128, 1000},
          {0xC0, 23, 0x0180, 0x8000, 128, 1000},
          {0xC0, 23, 0x0200, 0x2C00, 44, 1000}}},
        {0x10100,
         240,
         {{0xC0, 23, 0x0100, 0x8001, 128, 1000}, {0xC0, 23, 0x0180, 0x7001, 112, 1000}}},
        {0xFFC0,
         144, // crosses into bank 1
         {{0xC0, 23, 0xFFC0, 0x8000, 128, 1000}, {0xC0, 23, 0x0040, 0x1001, 16, 1000}}},
        {0x1FFFF - 18, 18, {{0xC0, 23, 0xFFED, 0x1201, 18, 1000}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        VornUSB link;
        Found(link);
        auto bytes = link.ReadMemory(c.address, c.length);
        // The zero-length row must also give a value, an empty vector, without sending a packet.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, std::vector<uint8_t>(memory.begin() + c.address,
                                               memory.begin() + c.address + c.length));
        EXPECT_EQ(Seen(), c.packets);
    }
}

// A failed transfer is answered by setting the configuration again and sending the request once
// more; the result tells which of these steps failed last.
TEST_F(UsbLink, TransactionRetriesOnce) {
    constexpr Wire kStatus{0xC0, 34, 0, 0, 7, 500};
    struct Case {
        const char* name;
        int failures;    // of the status request
        int configFails; // of SET_CONFIGURATION
        UsbResult result;
        std::vector<Wire> packets;
    } cases[] = {
        {"clean", 0, 0, UsbOk, {kStatus}},
        {"retry succeeds", 1, 0, UsbOk, {kStatus, kSetConfiguration, kStatus}},
        {"reconfigure fails", 1, 1, UsbReconfigureFailed, {kStatus, kSetConfiguration}},
        {"retry fails", 2, 0, UsbRetryFailed, {kStatus, kSetConfiguration, kStatus}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornUSB link;
        Found(link);
        if (c.failures) bus().FailRequest(34, c.failures);
        // Armed only after Found(), since the search sends a SET_CONFIGURATION of its own that
        // would use up the failure.
        if (c.configFails) bus().FailSetConfiguration(c.configFails);
        EXPECT_EQ(link.ReadCommand(34, 0, 0, 7, 500), c.result);
        EXPECT_EQ(Seen(), c.packets);
        // Unlike a failed open, a failed transfer does not make the link forget the meter, even
        // when the retry fails too.
        EXPECT_TRUE(link.HasDevice());
        EXPECT_EQ(bus().OpenHandles(), 0);
    }
}

TEST_F(UsbLink, FailedOpenForgetsTheMeterAndNextCommandSearches) {
    VornUSB link;
    Found(link);
    bus().FailOpen(1);
    // The open failure is returned at once: this command does not search again itself, it only
    // drops the meter so that the next one will.
    EXPECT_EQ(link.WriteCommand(13, 0, 0, 1, 500), UsbOpenFailed);
    EXPECT_FALSE(link.HasDevice());
    bus().ClearPackets();
    EXPECT_EQ(link.WriteCommand(13, 0, 0, 1, 500), UsbOk);
    // The search configures the meter before the command.
    EXPECT_EQ(Seen(), (std::vector<Wire>{kSetConfiguration, {0x40, 13, 0, 0, 1, 500}}));
    EXPECT_TRUE(link.HasDevice());

    // The same path with a real disconnection: the read fails and forgets the meter, and after
    // Plug() the same link finds it again without a call to FindDevice().
    bus().Unplug();
    EXPECT_FALSE(link.ReadStatus());
    EXPECT_FALSE(link.HasDevice());
    bus().Plug();
    EXPECT_TRUE(link.ReadStatus());
}

TEST_F(UsbLink, NoMeterOnTheBus) {
    bus().Reset();
    // Something else is on the bus, so the search has to pass over a device and not merely meet an
    // empty list.
    bus().AddOtherDevice(0x04D8, 0x0001);
    VornUSB link;
    EXPECT_EQ(link.ReadCommand(34, 0, 0, 7, 500), UsbNoDevice);
    EXPECT_EQ(link.WriteCommand(5, 1, 0, 1, 500), UsbNoDevice);
    EXPECT_FALSE(link.HasDevice());
    EXPECT_FALSE(link.ReadMemory(0, 0)); // even an empty read needs the meter
    EXPECT_FALSE(link.ReadLiveSamples());
    EXPECT_FALSE(link.SetTime(0, 0, 0, 0));
    EXPECT_FALSE(link.SetDate(1, 1, 0x12));
    EXPECT_FALSE(link.ReadFirmwareVersion());
    // ReadErrorCode() has no separate failure value: 0 comes back without a meter just as it does
    // from a meter with no error.
    EXPECT_EQ(link.ReadErrorCode(), 0);
    EXPECT_TRUE(Seen().empty());

    // The link that failed so far is used again: having no meter, it searches at its next command.
    bus().AddMeter(0x0402);
    EXPECT_EQ(link.ReadFirmwareVersion(), 0x0402);
    EXPECT_TRUE(link.HasDevice());
}

TEST_F(UsbLink, FirstMeterInListOrderWins) {
    bus().Reset();
    bus().AddOtherDevice(0x1234, 0xFFFD);
    bus().AddMeter(0x0401);
    bus().AddMeter(0x0403);
    VornUSB link;
    // The version doubles as a mark of which meter answered.
    EXPECT_EQ(link.ReadFirmwareVersion(), 0x0401);
    // The search's packets are still in the list here, so the second meter must not even have been
    // configured.
    for (const sim::Packet& p : bus().Packets())
        EXPECT_EQ(p.meter, 0);
}

TEST_F(UsbLink, ShortRepliesAreFailedReads) {
    using Read = std::function<bool(VornUSB&)>;
    struct Case {
        const char* name;
        uint8_t request;
        // Length of the cut reply, below what the read asks for: 6 of 7 for the status, 20 of 41
        // for the settings. One short chunk must fail the whole 300-byte memory read.
        uint16_t bytes;
        Read read; // true when the read was (wrongly) accepted
    } cases[] = {
        {"version", 41, 1, [](VornUSB& l) { return l.ReadFirmwareVersion().has_value(); }},
        {"status", 34, 6, [](VornUSB& l) { return l.ReadStatus().has_value(); }},
        {"clock", 26, 7, [](VornUSB& l) { return l.ReadClock().has_value(); }},
        {"error code", 1, 0, [](VornUSB& l) { return l.ReadErrorCode() != 0; }},
        {"settings", 23, 20, [](VornUSB& l) { return l.ReadSettings(0x0403).has_value(); }},
        {"memory chunk", 23, 127, [](VornUSB& l) { return l.ReadMemory(0, 300).has_value(); }},
    };
    // A nonzero code is needed to tell a good read from a failed one, which gives 0.
    meter().SetErrorCode(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornUSB link;
        Found(link);
        ASSERT_TRUE(c.read(link)); // a whole reply first, so stale bytes are there to misuse
        // The cut must not outlast its row: the memory row begins with a whole read of request 23
        // straight after the settings row has shortened that request, with no reset between.
        bus().ShortReply(c.request, c.bytes);
        EXPECT_FALSE(c.read(link));
        EXPECT_EQ(bus().OpenHandles(), 0);
    }
}

TEST_F(UsbLink, WriteFailuresAreReported) {
    using Write = std::function<bool(VornUSB&)>;
    struct Case {
        const char* name;
        uint8_t request;
        Write write;
    } cases[] = {
        {"SetLogging", 5, [](VornUSB& l) { return l.SetLogging(1); }},
        {"SetAutoLogging", 3, [](VornUSB& l) { return l.SetAutoLogging(1); }},
        {"SetDate", 28, [](VornUSB& l) { return l.SetDate(5, 3, 0x12); }},
        {"SetTime", 27, [](VornUSB& l) { return l.SetTime(0, 0, 0, 0); }},
        {"EraseMemory", 13, [](VornUSB& l) { return l.EraseMemory(); }},
        {"SetSampleRateAndUnit", 4, [](VornUSB& l) { return l.SetSampleRateAndUnit(1, 'p'); }},
        {"SetSampleRateAndUnit unit", 12,
         [](VornUSB& l) { return l.SetSampleRateAndUnit(1, 'p'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornUSB link;
        Found(link);
        // The link retries once, so a single failure would be made good; -1 keeps the request
        // failing through the retry.
        bus().FailRequest(c.request, -1);
        EXPECT_FALSE(c.write(link));
        EXPECT_EQ(bus().OpenHandles(), 0);
        // Lifts the standing failure before the next row. Reset() also removes the meter, so a new
        // one has to follow.
        bus().Reset();
        bus().AddMeter();
    }
    // Request 12 never follows a failed request 4.
    VornUSB link;
    Found(link);
    bus().FailRequest(4, -1);
    EXPECT_FALSE(link.SetSampleRateAndUnit(0xF000, 'b'));
    for (const Wire& s : Seen())
        EXPECT_NE(s.request, 12);
}

TEST_F(UsbLink, LiveSamplesOnlyFromBytesReceived) {
    VornUSB link;
    Found(link);
    ASSERT_TRUE(link.SetLogging(1));
    // Unlike the fixed-size reads, a live read accepts a short reply, here 7 of the 223 bytes
    // asked for.
    bus().ShortReply(21, 7);
    auto samples = link.ReadLiveSamples();
    ASSERT_TRUE(samples);
    EXPECT_LE(samples->size(), 2u);
    // Reply() must shrink to what arrived, or bytes of an earlier reply could pass for samples.
    EXPECT_LE(link.Reply().size(), 7u);
}

TEST_F(UsbLink, SettingsBlockFollowsFirmwareVersion) {
    struct Case {
        uint16_t version;
        // Size of the block to read, which also appears in the high byte of the index: 41 gives
        // 0x2900 and 21 gives 0x1500.
        uint16_t length;
        bool extended;
    } cases[] = {{0x0403, 41, true}, {0x0402, 21, false}};
    for (const Case& c : cases) {
        bus().Reset();
        sim::Meter& m = bus().AddMeter(c.version);
        m.SetReload(0xF000);
        m.SetPressureUnit('b');
        m.SetLitres(true);
        m.SetSerialNumber(4242);
        VornUSB link;
        auto version = link.ReadFirmwareVersion();
        ASSERT_EQ(version, c.version);
        // Drops the search and the version request, leaving the settings read as the one packet to
        // compare.
        bus().ClearPackets();
        auto settings = link.ReadSettings(*version);
        ASSERT_TRUE(settings);
        EXPECT_EQ(Seen(),
                  (std::vector<Wire>{{0xC0, 23, 0, uint16_t(c.length << 8), c.length, 1000}}));
        EXPECT_EQ(settings->extended, c.extended);
        EXPECT_EQ(settings->PeriodMs(), 1000);
        EXPECT_EQ(settings->pressureUnit, 'b');
        EXPECT_TRUE(settings->Litres());
        // The serial number is set on both meters, but the shorter block yields 0 for it.
        EXPECT_EQ(settings->serialNumber, c.extended ? 4242 : 0);
    }
}

} // namespace

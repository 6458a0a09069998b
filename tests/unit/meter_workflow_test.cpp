// The meter workflows against the simulated meter, without a window.
#include <gtest/gtest.h>

#include "SimMeter.h"
#include "device/MeterWorkflow.h"

namespace {

// The bus is one instance for the whole process, so it is reset before and after each test and no
// meter or planned failure carries over. link is declared before meter because members are built
// in that order and meter is built from it.
class MeterWorkflowTest : public ::testing::Test {
  protected:
    void SetUp() override { bus.Reset(); }
    void TearDown() override { bus.Reset(); }

    // Counts the packets that match both the request and its type, so commands and status polls on
    // the same bus do not add to it.
    size_t MemoryReads() const {
        size_t n = 0;
        for (const sim::Packet& p : bus.Packets())
            n += p.request == 23 && p.requestType == 0xC0;
        return n;
    }
    // Writes a directory entry k (0 = oldest) with this end address.
    static void PutEntry(sim::Meter& m, unsigned k, uint32_t end) {
        // Nine bytes an entry: six that are the same for each, then the end address with its low
        // byte first, so 0x1FFF8 is stored as F8 FF 01.
        const uint8_t bytes[] = {0x30,
                                 0x07,
                                 0x09,
                                 0x05,
                                 0x03,
                                 0x12,
                                 static_cast<uint8_t>(end),
                                 static_cast<uint8_t>(end >> 8),
                                 static_cast<uint8_t>(end >> 16)};
        // The directory grows down from the top of the memory: entry 0 starts at 0x1FFF6 and entry
        // 1 at 0x1FFED. Read upwards, the block therefore gives the newest first.
        std::copy(std::begin(bytes), std::end(bytes), m.Memory().begin() + 0x1FFFF - 9 * (k + 1));
    }
    // The count lies in bytes 2 and 3, low byte first, inside the settings at the start of the
    // memory.
    static void PutFileCount(sim::Meter& m, uint16_t n) {
        m.Memory()[2] = static_cast<uint8_t>(n);
        m.Memory()[3] = static_cast<uint8_t>(n >> 8);
    }

    sim::Bus& bus = sim::Bus::Instance();
    VornUSB link;
    MeterWorkflow meter{link};
};

TEST_F(MeterWorkflowTest, DownloadsEveryRecordingNewestFirst) {
    sim::Meter& m = bus.AddMeter(0x0403);
    m.SetSerialNumber(4711);
    m.SetReload(0xF000);
    std::vector<sim::Recording> recordings(2);
    for (int k = 0; k < 78; ++k)
        recordings[0].samples.emplace_back(100 + k, 200);
    // The largest values that 14 and 10 bits hold, together the 24 bits of a three-byte sample.
    for (int k = 0; k < 85; ++k)
        recordings[1].samples.emplace_back(16383, 1023);
    // The only difference between the two start times, so the texts below show which recording
    // came first.
    recordings[1].day = 6;
    m.SetRecordings(recordings);

    int version = 0;
    const auto settings = meter.ReadSettings(version);
    ASSERT_TRUE(settings);
    EXPECT_EQ(version, 0x0403);
    // Forgets the packets of ReadSettings, so that the count at the end covers the download alone.
    bus.ClearPackets();
    int pulses = 0;
    const DownloadResult r = meter.DownloadRecordings(*settings, [&pulses] { ++pulses; });
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.problems.empty());
    ASSERT_EQ(r.records.size(), 2u);
    // The recordings were added oldest first, so records[0] is recordings[1] with its 85 samples.
    EXPECT_EQ(r.records[0].GetSampleCount(), 85u);
    EXPECT_EQ(r.records[1].GetSampleCount(), 78u);
    EXPECT_EQ(r.records[0].GetStartDateTime(), "6/03/2012 9:07:30");
    EXPECT_EQ(r.records[1].GetStartDateTime(), "5/03/2012 9:07:30");
    for (const Storage& s : r.records) {
        EXPECT_EQ(s.GetTitle(), "Memory");
        EXPECT_EQ(s.GetSerialNumber(), 4711);
        EXPECT_EQ(s.GetSampleInterval(), 1000);
    }
    // Data starts at 41 and a sample takes 3 bytes, so the older recording ends at 41 + 234 = 275
    // and the newer at 41 + 489 = 530.
    EXPECT_EQ(r.records[1].GetMemoryEnd(), 41u + 78 * 3);
    EXPECT_EQ(r.records[0].GetMemoryEnd(), 41u + 163 * 3);
    EXPECT_EQ(r.records[1].Flow()[77], 177.0f);
    EXPECT_EQ(r.records[0].Flow()[0], 16383.0f);
    EXPECT_GE(pulses, 6);
    // Exactly the transfers needed: one for the directory, ceil(489 / 128) for the data.
    EXPECT_EQ(MemoryReads(), 1u + 4u);
}

// A meter of this version has 21 bytes of settings, so its data starts at 21. The oldest recording
// begins there, and each later one begins where its predecessor ends.
TEST_F(MeterWorkflowTest, TheDirectoryWalkOfTheBasicBlock) {
    sim::Meter& m = bus.AddMeter(0x0300);
    PutFileCount(m, 2);
    PutEntry(m, 1, 0x200); // newest first in the block
    PutEntry(m, 0, 0x100);
    int version = 0;
    const auto settings = meter.ReadSettings(version);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Size(), 21u);
    bus.ClearPackets();
    const DownloadResult r = meter.DownloadRecordings(*settings);
    ASSERT_EQ(r.records.size(), 2u);
    // From 21 to 0x100 are 235 bytes, which make 78 whole samples with one byte over. From 0x100
    // to 0x200 are 256 bytes, which make 85, again with one over.
    EXPECT_EQ(r.records[1].GetSampleCount(), 78u);
    EXPECT_EQ(r.records[0].GetSampleCount(), 85u);
    EXPECT_EQ(r.records[0].GetSerialNumber(), 0);
    // The directory at 0x1FFFF - 18, then 491 bytes of data from address 21.
    const auto& p = bus.Packets();
    ASSERT_GE(p.size(), 2u);
    // The address 0x1FFED needs 17 bits: value carries the low 16, the low byte of index the rest,
    // and the high byte of index the length of 18.
    EXPECT_EQ(p[0].value, 0xFFEDu);
    EXPECT_EQ(p[0].index, (18 << 8) | 1);
    EXPECT_EQ(p[1].value, 21u);
    // Sums the lengths rather than counting packets, so the check does not depend on how the data
    // is cut into transfers.
    size_t data = 0;
    for (size_t i = 1; i < p.size(); ++i)
        data += p[i].length;
    EXPECT_EQ(data, 491u);
}

// An entry is taken only if its end lies above the start of its data and below the directory. With
// two entries the directory starts at 0x1FFED, so an end of 0x1FFF8 is dropped and the recording
// before it kept.
TEST_F(MeterWorkflowTest, ContradictoryDirectoriesNeverReachBeyondTheData) {
    struct Case {
        const char* name;
        uint16_t count;
        std::vector<uint32_t> ends; // oldest first
        size_t records;
    } cases[] = {
        {"end below predecessor", 2, {0x200, 0x100}, 1},
        {"end inside the settings", 1, {10}, 0},
        {"end inside the directory", 2, {0x100, 0x1FFF8}, 1},
        {"count the memory cannot hold", 0xFFFF, {0x100}, 1},
    };
    for (const Case& c : cases) {
        bus.Reset();
        sim::Meter& m = bus.AddMeter(0x0300);
        // Has to come before PutEntry, whose entries it would erase. It starts at 21 to leave the
        // settings as they are.
        std::fill(m.Memory().begin() + 21, m.Memory().end(), 0);
        PutFileCount(m, c.count);
        for (unsigned k = 0; k < c.ends.size(); ++k)
            PutEntry(m, k, c.ends[k]);
        int version = 0;
        const auto settings = meter.ReadSettings(version);
        ASSERT_TRUE(settings) << c.name;
        const DownloadResult r = meter.DownloadRecordings(*settings);
        // A contradictory entry is no failed download: the result is Ok, the sound recordings are
        // there, and problems tells the rest.
        ASSERT_TRUE(r.Ok()) << c.name;
        EXPECT_FALSE(r.problems.empty()) << c.name;
        // Zeroed directory entries of a count too large end at 0: they are reported, not taken.
        EXPECT_EQ(r.records.size(), c.records) << c.name;
    }
}

// Odd seeds take the one meter version and even seeds the other. Failing to read the settings is a
// valid outcome here; what does come back may not hold more samples than the memory has room for
// at 3 bytes each.
TEST_F(MeterWorkflowTest, HostileMetersDownloadWithoutHarm) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        bus.Reset();
        bus.AddMeter(seed % 2 ? 0x0403 : 0x0300);
        bus.Hostile(seed);
        int version = 0;
        if (auto settings = meter.ReadSettings(version)) {
            const DownloadResult r = meter.DownloadRecordings(*settings);
            for (const Storage& s : r.records)
                EXPECT_LE(s.GetSampleCount(), sim::kMemorySize / 3) << seed;
        }
    }
}

TEST_F(MeterWorkflowTest, FailuresAndTheMeterAttached) {
    // The fixed text, and in one more line what to check.
    EXPECT_EQ(meter.FailureText(), "USB Connection Failed\nCheck the USB cable, that the meter is "
                                   "switched on, and your access rights to it.");
    EXPECT_EQ(meter.PollStatus().link, StatusReport::Link::NoMeter);

    sim::Meter& first = bus.AddMeter(0x0403);
    first.SetSerialNumber(11);
    int version = 0;
    const auto settings = meter.ReadSettings(version);
    ASSERT_TRUE(settings);
    EXPECT_EQ(meter.PollStatus().link, StatusReport::Link::Connected);
    // Checked against the settings read a moment ago from the same meter, which is the one state
    // that counts as unchanged.
    EXPECT_EQ(meter.CheckBeforeErase(*settings, {}), MeterCheck::Unchanged);

    first.SetErrorCode(7);
    EXPECT_EQ(meter.FailureText(), "Read Failed Error code: 7");
    bus.FailRequest(34, -1);
    // The meter is still plugged in but a request fails, which has to read differently from no
    // meter at all.
    EXPECT_EQ(meter.PollStatus().link, StatusReport::Link::NotAnswering);
    EXPECT_TRUE(link.Reply().empty() || link.Reply().size() == 1);

    // The first meter goes, another one comes: a different serial number.
    bus.Unplug(0);
    EXPECT_EQ(meter.CheckBeforeErase(*settings, {}), MeterCheck::Unreachable);
    EXPECT_TRUE(link.Reply().empty()); // no stale reply of an earlier command
    // Same version as the first meter, so the serial number, 12 against 11, is what tells them
    // apart.
    bus.AddMeter(0x0403).SetSerialNumber(12);
    EXPECT_EQ(meter.CheckBeforeErase(*settings, {}), MeterCheck::OtherMeter);
}

} // namespace

// The download command's decisions, on the simulated meter: whether the erase is offered, and
// whether the meter is erased, for every way its data can fail to be safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdlib.h>

#include "SimMeter.h"
#include "data/WorkspaceFile.h"
#include "device/DownloadFlow.h"

namespace fs = std::filesystem;

namespace {

// What happens to the bus while the erase question is up.
enum class Meanwhile {
    Nothing,
    NewRecording,
    // Another meter with the same serial number but different recordings, so a check of the serial
    // alone would let the erase through.
    SameSerialSwap,
    OtherMeter,
    Unplugged,
    Twin,            // the downloaded meter goes; its twin (same serial, same data) answers
    TwinSameAddress, // the same, the twin at the same device address on another bus
    // Refused even though it is the same meter with the same data: a re-attached meter is treated
    // as one that may have been exchanged.
    Reattached,      // the downloaded meter is unplugged and plugged in again
    FileReplaced,    // the saved workspace is replaced while the question is up
};

struct Case {
    const char* name;
    bool saveAnswer = true; // Yes to the save question, and the file dialog answered
    bool fileHoldsDownload = true;
    bool partial = false; // the directory claims more than memory holds
    bool eraseAnswer = true;
    Meanwhile meanwhile = Meanwhile::Nothing;
    DownloadEnd end;
    // False where the run must stop before the question: nothing saved, a file that differs, or a
    // partial download.
    bool asked;                 // the erase question came up
    // Null leaves the wording unchecked.
    const char* said = nullptr; // the refusal's message starts so
    // The twin rows use 0x0300, where the serial stays 0 and so cannot tell two meters apart.
    uint16_t firmware = 0x0403;
};

// Sample k holds flow + k, so recordings with different flows differ in content: Recording(3, 40,
// 100) has 40 samples from 100 to 139, each paired with 300.
sim::Recording Recording(int day, int samples, uint16_t flow) {
    sim::Recording r;
    r.day = day;
    for (int k = 0; k < samples; ++k)
        r.samples.emplace_back(static_cast<uint16_t>(flow + k), 300);
    return r;
}

class DownloadFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bus.Reset();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/dls_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        meter = AddMeter(0x0403);
    }
    sim::Meter* AddMeter(uint16_t firmware) {
        sim::Meter* m = &bus.AddMeter(firmware);
        m->SetSerialNumber(321); // stays 0 on the basic firmware
        // Three recordings, the number that the progress and record-count checks below rely on.
        m->SetRecordings({Recording(3, 40, 100), Recording(4, 30, 200), Recording(5, 20, 300)});
        return m;
    }
    void TearDown() override {
        bus.Reset();
        fs::remove_all(dir);
    }
    // Looks at packets to every meter on the bus, so an erase sent to a replacement counts as
    // well.
    bool EraseSent() const {
        for (const sim::Packet& p : bus.Packets())
            if (p.request == 13) return true;
        return false;
    }

    sim::Bus& bus = sim::Bus::Instance();
    // Belongs to the bus and is taken again from AddMeter() after a Reset(). It has to stay valid
    // when the meter is unplugged or others are added, since its file count is read after the run.
    sim::Meter* meter = nullptr;
    fs::path dir;
};

// Each row runs the whole download with callbacks that play the user. The bus or the file changes
// inside the erase question, so a check made only before the question would miss it.
TEST_F(DownloadFlowTest, EraseOnlyWhatIsSafeOnDisk) {
    const Case cases[] = {
        {"all safe", true, true, false, true, Meanwhile::Nothing, DownloadEnd::Erased, true},
        {"not saved", false, true, false, true, Meanwhile::Nothing, DownloadEnd::NotSaved, false},
        {"file differs", true, false, false, true, Meanwhile::Nothing, DownloadEnd::FileDiffers,
         false},
        {"partial", true, true, true, true, Meanwhile::Nothing, DownloadEnd::Partial, false},
        {"declined", true, true, false, false, Meanwhile::Nothing, DownloadEnd::EraseDeclined,
         true},
        {"new recording", true, true, false, true, Meanwhile::NewRecording,
         DownloadEnd::MeterChanged, true},
        {"same serial", true, true, false, true, Meanwhile::SameSerialSwap,
         DownloadEnd::MeterChanged, true},
        {"other meter", true, true, false, true, Meanwhile::OtherMeter, DownloadEnd::MeterChanged,
         true},
        {"no meter", true, true, false, true, Meanwhile::Unplugged, DownloadEnd::NoMeter, true},
        {"twin", true, true, false, true, Meanwhile::Twin, DownloadEnd::MeterChanged, true,
         kReattachedText, 0x0300},
        {"twin at the same address", true, true, false, true, Meanwhile::TwinSameAddress,
         DownloadEnd::MeterChanged, true, kReattachedText, 0x0300},
        {"re-attached", true, true, false, true, Meanwhile::Reattached, DownloadEnd::MeterChanged,
         true, kReattachedText},
        {"file replaced", true, true, false, true, Meanwhile::FileReplaced,
         DownloadEnd::FileDiffers, true, "The file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls these once per test, not per row. This first call also clears the
        // folder made by the automatic SetUp(), and the last row's folder is left to the automatic
        // TearDown().
        TearDown(); // each case on a fresh meter and folder
        SetUp();
        if (c.firmware != 0x0403) {
            // SetUp() has already attached a meter with the default firmware; it has to go, or the
            // search would find it first.
            bus.Reset();
            meter = AddMeter(c.firmware);
        }
        sim::Meter* twin = nullptr;
        if (c.meanwhile == Meanwhile::Twin || c.meanwhile == Meanwhile::TwinSameAddress) {
            // Attached before the run but second in the list, so the download still comes from the
            // first meter.
            twin = AddMeter(c.firmware);
            if (c.meanwhile == Meanwhile::TwinSameAddress) {
                // Both meters get address 7, on buses 1 and 2, so comparing the address without
                // the bus would take one for the other.
                bus.Place(0, 1, 7);
                bus.Place(1, 2, 7);
            }
        }
        const fs::path file = dir / "job.kvo";
        if (c.partial) {
            meter->Memory()[2] = 0xFF; // file count 65535
            meter->Memory()[3] = 0xFF;
        }
        // Read after the directory is altered, so the partial row compares against 65535 and not
        // 3.
        const uint16_t filesBefore = meter->FileCount();
        std::vector<Storage> taken;
        std::vector<std::string> messages, errors;
        bool asked = false;
        DownloadCallbacks cb;
        cb.takeRecords = [&](std::vector<Storage> records) { taken = std::move(records); };
        cb.askSave = [&] { return c.saveAnswer; };
        cb.save = [&]() -> std::optional<std::string> {
            // A copy, so that the extra sample reaches the file but not the records taken from the
            // meter.
            std::vector<Storage> written = taken;
            if (!c.fileHoldsDownload) written.back().AddRawSample(1, 1);
            const std::string path = file.string();
            if (!WriteWorkspaceFile(path, written, nullptr)) return std::nullopt;
            return path;
        };
        // Runs inside RunDownload(), after the save and before any erase: whatever changes here
        // has to be noticed after the user has said yes.
        cb.askErase = [&](const std::string& text) {
            asked = true;
            EXPECT_EQ(text, kEraseQuestion);
            switch (c.meanwhile) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::NewRecording:
                meter->AppendRecording(Recording(6, 10, 400));
                break;
            // The braces are needed because later case labels may not jump over an initialised
            // variable. This twin hides the outer pointer, which stays null in this row, so the
            // twin check at the end is skipped.
            case Meanwhile::SameSerialSwap: {
                bus.Unplug(0);
                sim::Meter& twin = bus.AddMeter(0x0403);
                twin.SetSerialNumber(321);
                // The first recording matches the downloaded one and the rest do not, so comparing
                // only the first would not reveal the swap.
                twin.SetRecordings({Recording(3, 40, 100), Recording(9, 5, 10)});
                break;
            }
            case Meanwhile::OtherMeter:
                bus.Unplug(0);
                bus.AddMeter(0x0403).SetSerialNumber(999);
                break;
            case Meanwhile::Unplugged:
                bus.Unplug(0);
                break;
            case Meanwhile::Twin:
            case Meanwhile::TwinSameAddress:
                bus.Unplug(0);
                // Shows that memory contents cannot tell the two meters apart, which leaves the
                // attachment itself as the difference.
                EXPECT_EQ(twin->Memory(), meter->Memory());
                break;
            case Meanwhile::Reattached:
                bus.Unplug(0);
                bus.Plug(0);
                break;
            case Meanwhile::FileReplaced:
                // Writes a valid workspace with no records, so the file can still be read but no
                // longer holds the download.
                EXPECT_TRUE(WriteWorkspaceFile(file.string(), {}, nullptr));
                break;
            }
            return c.eraseAnswer;
        };
        cb.message = [&](const std::string& text) { messages.push_back(text); };
        cb.error = [&](const std::string& text, const std::string&) { errors.push_back(text); };
        VornUSB link;
        const DownloadReport report = RunDownload(link, cb);

        EXPECT_EQ(report.end, c.end);
        EXPECT_EQ(asked, c.asked);
        // Checked on the bus as well as in the report: a refusal must not have sent the erase at
        // all.
        EXPECT_EQ(EraseSent(), c.end == DownloadEnd::Erased);
        // Refusals, even for a meter that is gone, go through message; error is kept for failed
        // reads.
        EXPECT_TRUE(errors.empty());
        if (!c.partial) {
            EXPECT_EQ(taken.size(), 3u);
        }
        const uint16_t filesAfter = meter->FileCount();
        const int logged = c.meanwhile == Meanwhile::NewRecording ? 1 : 0;
        // In the new recording row the count goes from 3 to 4, which shows that the late recording
        // survived.
        EXPECT_EQ(filesAfter, c.end == DownloadEnd::Erased ? 0 : filesBefore + logged);
        if (twin) {
            EXPECT_EQ(twin->FileCount(), filesBefore) << "the twin was erased";
        }
        // The guard keeps back() off an empty vector; a missing message is caught by the count
        // check below.
        if (c.said && !messages.empty()) {
            EXPECT_EQ(messages.back().rfind(c.said, 0), 0u) << messages.back();
        }
        // Every refusal says why; the new recording in the fixed words.
        const bool refused = c.end != DownloadEnd::Erased && c.end != DownloadEnd::NotSaved &&
                             c.end != DownloadEnd::EraseDeclined;
        // The partial row expects two messages, one about the incomplete data and one for the
        // refusal; other refusals expect one.
        EXPECT_EQ(messages.size(), (refused ? 1u : 0u) + (c.partial ? 1u : 0u));
        if (c.meanwhile == Meanwhile::NewRecording && !messages.empty()) {
            EXPECT_EQ(messages.back(), kNewDataText);
        }
        if (c.meanwhile == Meanwhile::OtherMeter && !messages.empty()) {
            EXPECT_NE(messages.back().find("different meter"), std::string::npos);
        }
    }
}

TEST_F(DownloadFlowTest, TheProgressEndsBeforeAnyQuestion) {
    std::vector<std::string> events;
    DownloadCallbacks cb;
    cb.progressStart = [&](unsigned files) { events.push_back("start " + std::to_string(files)); };
    cb.pulse = [&] {
        // Runs of pulses are folded into one, so the expected list does not depend on how many the
        // download makes. back() needs an earlier event, here the one from progressStart.
        if (events.back() != "pulse") events.push_back("pulse");
    };
    cb.takeRecords = [&](std::vector<Storage>) { events.push_back("take"); };
    cb.progressEnd = [&] { events.push_back("end"); };
    cb.askSave = [&] {
        events.push_back("save?");
        // Answering No ends the run here, so no save callback is needed.
        return false;
    };
    VornUSB link;
    EXPECT_EQ(RunDownload(link, cb).end, DownloadEnd::NotSaved);
    // Taking the records may end a live capture, which says so: the progress is gone by then.
    const std::vector<std::string> expected{"start 3", "pulse", "end", "take", "save?"};
    EXPECT_EQ(events, expected);

    // A meter lost halfway: the progress closes before the failure is reported, nothing taken.
    events.clear();
    std::vector<std::string> errors;
    cb.error = [&](const std::string& text, const std::string&) {
        events.push_back("error");
        errors.push_back(text);
    };
    // A standing failure, because the link's single retry would recover from one lost transfer.
    bus.FailRequest(23, -1);
    bus.ClearPackets();
    RunDownload(link, cb);
    EXPECT_EQ(events.back(), "error");
    // Records must not be handed over after a failed read, not even those already received.
    EXPECT_EQ(std::count(events.begin(), events.end(), "take"), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], kUsbFailedText);
}

TEST_F(DownloadFlowTest, AFailureNamesItsStepAndTheRequest) {
    struct Case {
        // With 1, the version read is lost and the link forgets the meter, so the settings step
        // searches and finds none. With 3 or 4 the link still knows the meter, and the next step
        // fails on opening it.
        size_t packets; // the meter is unplugged once this many have crossed the bus
        const char* detail;
    } cases[] = {
        // The search's SET_CONFIGURATION, then the version, the settings, the directory.
        {1, "reading the settings block: no meter found"},
        {3, "reading the directory of recordings: opening the meter on bus 1, address "},
        {4, "reading the recorded samples: opening the meter on bus 1, address "},
    };
    for (const Case& c : cases) {
        // Brings back the meter that the previous row unplugged.
        bus.Plug(0);
        bus.ClearPackets();
        bus.UnplugAfterPackets(c.packets);
        std::vector<std::string> details;
        DownloadCallbacks cb;
        cb.error = [&](const std::string&, const std::string& detail) {
            details.push_back(detail);
        };
        VornUSB link;
        const DownloadReport report = RunDownload(link, cb);
        EXPECT_EQ(report.end, DownloadEnd::ReadFailed);
        ASSERT_EQ(details.size(), 1u) << c.detail;
        // rfind with position 0 tests for a prefix; the rest of the text, starting with the device
        // address, is left open.
        EXPECT_EQ(details[0].rfind(c.detail, 0), 0u) << details[0];
    }
    // A transfer the meter refuses: the request with its value, index and length.
    bus.Plug(0);
    bus.FailRequest(23, -1);
    VornUSB link;
    // No callbacks are set, so RunDownload() has to cope with empty ones, and the error is read
    // from the report.
    const DownloadReport report = RunDownload(link, {});
    // The index 0x2900 is the length 41 in the high byte and bank 0 in the low one.
    EXPECT_EQ(report.error,
              "reading the settings block: request 23 (read memory), value 0x0000, index 0x2900, "
              "length 41, type 0xc0: LIBUSB_ERROR_PIPE (Pipe error)");
}

} // namespace

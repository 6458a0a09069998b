/*
 * Runs the exchanges with the meter over one USB link and turns the replies into records, texts
 * and verdicts. The settings block comes first: its size depends on the firmware version, and its
 * file count gives the length of the directory. A download reads the directory, lets
 * PlanRecordings place the recordings, then reads the sample data in one block and cuts it into
 * records. Before an erase the settings and directory are read again and compared with the
 * download, so the caller must keep both.
 */
#include "device/MeterWorkflow.h"

#include <algorithm>
#include <cstdio>

// The switch has no default, so a compiler can warn about a new Link value without a text. NoMeter
// and values outside the enum reach the last return.
const char* LinkText(StatusReport::Link link) {
    switch (link) {
    case StatusReport::Link::Connected:
        return "Meter connected";
    case StatusReport::Link::NotAnswering:
        return "Meter not answering";
    case StatusReport::Link::NoMeter:
        break;
    }
    return "No meter found";
}

// A directory entry holds just a start time and an end address, so period, units and calibration
// come from the settings block as it stands at the read. A reload of 0xF000, for example, gives 1
// + floor(4095 * 8000 / 32768) = 1000 ms.
Storage MeterRecord(const SettingsBlock& settings, const std::string& startText) {
    Storage record(startText, settings.PeriodMs(), settings.Litres() ? 1 : 0, false);
    record.SetCalibration(settings.pressureZero, settings.pressureScale,
                          settings.pressureScaleHundredths, settings.pressureUnit);
    record.SetSerialNumber(settings.extended ? settings.serialNumber : 0);
    return record;
}

std::optional<MeterSettings> MeterWorkflow::ReadSettings(int& firmwareVersion) {
    MeterSettings s;
    std::optional<uint16_t> version = m_link.ReadFirmwareVersion();
    // A meter attached again since the last command is found by a new search: the version must
    // come from it, or its settings block would be read at the wrong size.
    if (!version && m_link.LastResult() == UsbOpenFailed) version = m_link.ReadFirmwareVersion();
    // Size() depends on this value, so it is set before the block is read. The caller gets the
    // version even when the block read then fails.
    s.firmwareVersion = firmwareVersion = version.value_or(0);
    auto bytes = m_link.ReadMemory(0, s.Size());
    if (!bytes) return std::nullopt;
    auto block = DecodeSettings(*bytes);
    if (!block) return std::nullopt;
    s.bytes = std::move(*bytes);
    s.block = *block;
    s.device = m_link.DeviceId();
    return s;
}

DownloadResult MeterWorkflow::DownloadRecordings(const MeterSettings& settings,
                                                 const std::function<void()>& pulse) {
    auto step = [&pulse] {
        if (pulse) pulse();
    };
    DownloadResult result;
    const size_t settingsSize = settings.Size();
    size_t count = settings.block.fileCount;
    // An empty meter is a complete download: no command is sent and pulse is not called.
    if (count == 0) return result;

    // The count is the meter's word; the directory can never reach into the settings block.
    const size_t capacity = (kMeterMemoryTop - settingsSize) / kDirectoryEntrySize;
    // With the 21-byte block the capacity is (131071 - 21) / 9 = 14561 entries.
    if (count > capacity) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The meter reports %zu recordings, more than its memory can hold; only "
                      "the %zu directory entries that fit were read.",
                      count, capacity);
        result.problems.emplace_back(text);
        count = capacity;
    }
    // The directory ends at the top of memory and grows downwards, so its start follows from the
    // count: 3 entries start at 131071 - 27 = 131044.
    const auto directoryAddress =
        static_cast<uint32_t>(kMeterMemoryTop - kDirectoryEntrySize * count);
    auto directory = m_link.ReadMemory(directoryAddress, kDirectoryEntrySize * count);
    if (!directory) {
        result.outcome = DownloadResult::Outcome::DirectoryUnreadable;
        return result;
    }
    result.directory = *directory;
    step();

    std::vector<DirectoryEntry> entries = DecodeDirectory(*directory);
    uint32_t dataLimit = directoryAddress;
    if (count < settings.block.fileCount) {
        // The true directory is as long as its entries agree, counted from the oldest.
        size_t agreeing = 0;
        uint32_t previous = static_cast<uint32_t>(settingsSize);
        // Entry k from the oldest lies at top - 9 * (k + 1), which is 131062 for k = 0. Its end
        // may not lie below the previous end and must stay at least one entry size under its own
        // address, here at 131053 or lower. The first entry that breaks this ends the directory.
        for (size_t k = 0; k < entries.size(); ++k) {
            const uint32_t end = entries[entries.size() - 1 - k].endAddress;
            const uint32_t entryAddress = kMeterMemoryTop - kDirectoryEntrySize * (k + 1);
            if (end < previous || end > entryAddress - kDirectoryEntrySize) break;
            previous = end;
            agreeing = k + 1;
        }
        // The newest entries stand at the front of the block, so those beyond the agreeing run are
        // cut there. From here on, plan indexes refer to this shortened vector, not to
        // result.directory.
        entries.erase(entries.begin(), entries.end() - static_cast<long>(agreeing));
        dataLimit = static_cast<uint32_t>(kMeterMemoryTop - kDirectoryEntrySize * agreeing);
    }
    DirectoryPlan plan = PlanRecordings(entries, settingsSize, dataLimit);
    // The read starts where the settings block ends, which is the point the plan's offsets count
    // from.
    auto data = m_link.ReadMemory(static_cast<uint32_t>(settingsSize), plan.dataLength);
    if (!data) {
        result.outcome = DownloadResult::Outcome::DataUnreadable;
        result.problems.clear();
        return result;
    }
    step();

    result.problems.insert(result.problems.end(), plan.problems.begin(), plan.problems.end());
    result.records.reserve(plan.recordings.size());
    // Records are added in plan order, so records[i] belongs to plan.recordings[i]; the sample
    // loop below relies on that.
    for (const RecordingPlan& r : plan.recordings) {
        Storage record = MeterRecord(settings.block, DirectoryStartText(entries[r.entry]));
        record.SetTitle("Memory");
        record.SetMemoryEnd(entries[r.entry].endAddress);
        result.records.push_back(std::move(record));
        step();
    }
    // Samples from the oldest recording on, as the meter wrote them.
    for (size_t i = plan.recordings.size(); i-- > 0;) {
        const RecordingPlan& r = plan.recordings[i];
        Storage& record = result.records[i];
        record.Reserve(r.count);
        const uint8_t* p = data->data() + r.offset;
        for (size_t k = 0; k < r.count; ++k, p += kSampleSize) {
            const RawSample s = DecodeSample(std::span<const uint8_t, kSampleSize>(p, kSampleSize));
            record.AddRawSample(s.flow, s.pressure);
        }
        step();
    }
    return result;
}

std::string MeterWorkflow::FailureText() {
    const uint8_t code = m_link.ReadErrorCode();
    if (code == 0) return kUsbFailedText;
    return "Read Failed Error code: " + std::to_string(code);
}

MeterCheck MeterWorkflow::CheckBeforeErase(const MeterSettings& downloaded,
                                           std::span<const uint8_t> directory) {
    int version = 0;
    std::optional<MeterSettings> now = ReadSettings(version);
    // A meter that was unplugged is forgotten by the failed open; whatever is attached now is
    // found by the next search.
    if (!now && m_link.LastResult() == UsbOpenFailed) now = ReadSettings(version);
    if (!now) return MeterCheck::Unreachable;
    // A basic block decodes with serial number 0, so two such meters pass this test and can be
    // told apart only by the device further down.
    if (now->block.extended != downloaded.block.extended ||
        now->block.serialNumber != downloaded.block.serialNumber)
        return MeterCheck::OtherMeter;
    // New entries go below the old ones, so the downloaded directory stays at the same address
    // however many were added since.
    const auto place = static_cast<uint32_t>(kMeterMemoryTop - directory.size());
    const auto entries = m_link.ReadMemory(place, directory.size());
    if (!entries) return MeterCheck::Unreachable;
    const bool sameEntries =
        std::equal(entries->begin(), entries->end(), directory.begin(), directory.end());
    if (now->bytes == downloaded.bytes) {
        if (!sameEntries) return MeterCheck::Changed;
        // Twin meters (the same serial, or none) can hold the same settings and directory;
        // only the device the download read may be erased.
        if (!now->device || now->device != downloaded.device) return MeterCheck::Reattached;
        return MeterCheck::Unchanged;
    }
    // Logging adds entries below the old ones and raises the file count; nothing else moves.
    std::vector<uint8_t> withOldCount = now->bytes;
    // Bytes 2 and 3 get their downloaded values back, so the comparison ignores the file count and
    // nothing else. A count that went from 5 to 7 with the rest equal gives NewData; from 7 to 5
    // gives Changed.
    std::copy_n(downloaded.bytes.begin() + 2, 2, withOldCount.begin() + 2);
    if (sameEntries && withOldCount == downloaded.bytes &&
        now->block.fileCount > downloaded.block.fileCount)
        return MeterCheck::NewData;
    return MeterCheck::Changed;
}

// LastResult must be asked straight after the failed ReadStatus, as it describes the latest
// command. No device and a failed open both count as no meter; other failures count as a meter
// that gives no answer.
StatusReport MeterWorkflow::PollStatus() {
    StatusReport report;
    report.status = m_link.ReadStatus();
    if (report.status)
        report.link = StatusReport::Link::Connected;
    else if (m_link.LastResult() == UsbNoDevice || m_link.LastResult() == UsbOpenFailed)
        report.link = StatusReport::Link::NoMeter;
    else
        report.link = StatusReport::Link::NotAnswering;
    return report;
}

Storage LiveRecord(const SettingsBlock& settings, std::time_t now) {
    Storage record = MeterRecord(settings, LiveStartText(now));
    record.SetTitle("Live");
    return record;
}

// A 100 ms period gives a 1000 ms timer, so one tick collects about ten samples; 2500 ms stays as
// it is.
int LiveTimerMs(const SettingsBlock& settings) {
    return std::max(settings.PeriodMs(), 1000);
}

// Logging goes off before the last read, so that samples gathered up to the stop are in that
// block. With stopped true, an empty last can mean an empty block or a failed read.
MeterWorkflow::LoggingStop MeterWorkflow::StopLogging() {
    LoggingStop stop;
    if (!m_link.SetLogging(0)) return stop;
    stop.stopped = true;
    if (auto block = m_link.ReadLiveSamples()) stop.last = std::move(*block);
    return stop;
}

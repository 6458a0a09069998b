// Any bytes the meter might send: the settings, status, clock and live decoders and the
// directory planning must not crash, must read only what arrived, and the plan must stay
// inside the data it describes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "device/MeterLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (const auto settings = DecodeSettings(bytes)) {
        (void)SerialText(*settings);
        (void)CalibrationText(*settings);
        (void)CalibrationDue(*settings);
        (void)RemainingLoggingText(0x10000, settings->reload);
    }
    if (const auto status = DecodeStatus(bytes)) {
        (void)MemoryGauge(status->memoryCount);
        (void)RemainingLoggingText(status->memoryCount, status->reload);
    }
    if (const auto clock = DecodeClock(bytes)) {
        (void)ClockHourText(*clock);
        if (const auto date = ClockDate(*clock)) (void)DateToBcd(*date);
    }
    if (DecodeLiveBlock(bytes).size() > kMaxLiveSamples) std::abort();

    // The first bytes choose the layout and where the directory begins; the rest is the
    // directory block.
    if (size < 4) return 0;
    const size_t settingsSize = data[0] & 1 ? kExtendedSettingsSize : kBasicSettingsSize;
    const uint32_t dataLimit =
        (uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3] & 1) << 16);
    const auto entries = DecodeDirectory(bytes.subspan(4));
    for (const DirectoryEntry& e : entries)
        (void)DirectoryStartText(e);
    const DirectoryPlan plan = PlanRecordings(entries, settingsSize, dataLimit);
    if (plan.recordings.size() + plan.problems.size() != entries.size()) std::abort();
    if (!plan.recordings.empty() && settingsSize + plan.dataLength > dataLimit) std::abort();
    for (const RecordingPlan& r : plan.recordings)
        if (r.entry >= entries.size() || r.offset + r.count * kSampleSize > plan.dataLength)
            std::abort();
    return 0;
}

#pragma once

// The meter's workflows as the main window runs them (download, erase, status poll, live
// capture), without a window: each takes the link, talks to the meter, and returns what the
// window shows. Messages are the program's fixed texts; the window only displays them.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Storage.h"
#include "device/MeterLayout.h"
#include "device/VornUSB.h"

// The firmware version and the settings block as one command sequence read them.
struct MeterSettings {
    int firmwareVersion = 0; // 0 when the version could not be read
    std::vector<uint8_t> bytes;
    SettingsBlock block;

    size_t Size() const { return SettingsSize(firmwareVersion); }
};

struct DownloadResult {
    enum class Outcome { Done, DirectoryUnreadable, DataUnreadable };
    Outcome outcome = Outcome::Done;
    std::vector<Storage> records;      // newest first
    std::vector<std::string> problems; // what was wrong with the directory
    bool Ok() const { return outcome == Outcome::Done; }
};

// What a status poll shows.
struct StatusReport {
    enum class Link { Connected, NoMeter, NotAnswering };
    Link link = Link::NoMeter;
    std::optional<StatusBlock> status;
};
const char* LinkText(StatusReport::Link link);

enum class MeterMatch { Same, Different, Unreachable };

// A new record with the settings block's period, units, calibration and serial number.
Storage MeterRecord(const SettingsBlock& settings, const std::string& startText);

// The "Live" record of a capture started at now: its start in UTC.
Storage LiveRecord(const SettingsBlock& settings, std::time_t now);
// The live timer's interval: the sample period, but at least a second.
int LiveTimerMs(const SettingsBlock& settings);

class MeterWorkflow {
  public:
    explicit MeterWorkflow(VornUSB& link) : m_link(link) {}

    // Firmware version (into firmwareVersion, 0 when unreadable), then the settings block at
    // address 0 (21 or 41 bytes); none when the block cannot be read.
    std::optional<MeterSettings> ReadSettings(int& firmwareVersion);

    // The directory and the sample data (two reads), then the records, newest first. pulse is
    // called after each step; nothing is read outside the memory the directory describes.
    DownloadResult DownloadRecordings(const MeterSettings& settings,
                                      const std::function<void()>& pulse = {});

    // The failure text of a download or an erase: "Read Failed Error code: %d" when the meter
    // reports an error code, "USB Connection Failed" otherwise.
    std::string FailureText();

    bool Erase() { return m_link.EraseMemory(); }

    // Whether the meter attached now is the one the settings were read from: the serial number
    // of an extended block, the whole block otherwise.
    MeterMatch CompareMeter(const MeterSettings& downloaded);

    StatusReport PollStatus();

    // ---- live capture ----

    // Live logging on (SetLogging(1)); false when the meter refused.
    bool StartLogging() { return m_link.SetLogging(1); }
    // The samples of one live block, oldest first; none when the meter is lost.
    std::optional<std::vector<RawSample>> ReadLiveBlock() { return m_link.ReadLiveSamples(); }
    // Live logging off, then one more block read and dropped (it belongs to no tick); false
    // when logging could not be switched off (no block is read then).
    bool StopLogging();

  private:
    VornUSB& m_link;
};

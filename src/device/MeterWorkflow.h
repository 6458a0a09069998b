#pragma once

// The meter's workflows as the main window runs them (download, erase, status poll, live
// capture), without a window: each takes the link, talks to the meter, and returns what the
// window shows. Messages are the program's fixed texts; the window only displays them.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/Storage.h"
#include "device/MeterLayout.h"
#include "device/VornUSB.h"

// A meter that does not answer at all: what the user can check is said with it.
inline constexpr const char* kUsbFailedText =
    "USB Connection Failed\nCheck the USB cable, that the meter is switched on, and your access "
    "rights to it.";

// The firmware version and the settings block as one command sequence read them.
struct MeterSettings {
    int firmwareVersion = 0; // 0 when the version could not be read
    std::vector<uint8_t> bytes;
    SettingsBlock block;
    std::optional<UsbDeviceId> device; // where the meter that answered sits on the USB

    size_t Size() const { return SettingsSize(firmwareVersion); }
};

struct DownloadResult {
    enum class Outcome { Done, DirectoryUnreadable, DataUnreadable };
    Outcome outcome = Outcome::Done;
    std::vector<Storage> records;      // newest first
    std::vector<std::string> problems; // what was wrong with the directory: left out
    std::vector<uint8_t> directory;    // the directory block as read (newest entry first)
    bool Ok() const { return outcome == Outcome::Done; }
    // Nothing the meter holds was left out.
    bool Complete() const { return Ok() && problems.empty(); }
};

// What a status poll shows.
struct StatusReport {
    enum class Link { Connected, NoMeter, NotAnswering };
    Link link = Link::NoMeter;
    std::optional<StatusBlock> status;
};
const char* LinkText(StatusReport::Link link);

// What the meter attached now holds compared with a download.
enum class MeterCheck {
    Unchanged,   // the same settings block and directory
    NewData,     // the same meter, with recordings logged after the download
    OtherMeter,  // another serial number
    Changed,     // the same serial (or none), but other settings or recordings
    Reattached,  // the same contents, but another USB device: re-attached, or a twin meter
    Unreachable, // no meter answers
};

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
    // reports an error code, kUsbFailedText otherwise.
    std::string FailureText();

    bool Erase() { return m_link.EraseMemory(); }

    // Reads the settings block and the directory's place again and compares them with what a
    // download read (its settings and its directory block), then whether the same USB device
    // (bus number and device address) answered.
    MeterCheck CheckBeforeErase(const MeterSettings& downloaded,
                                std::span<const uint8_t> directory);

    StatusReport PollStatus();

    // ---- live capture ----

    // Live logging on (SetLogging(1)); false when the meter refused.
    bool StartLogging() { return m_link.SetLogging(1); }
    // The samples of one live block, oldest first; none when the meter is lost.
    std::optional<std::vector<RawSample>> ReadLiveBlock() { return m_link.ReadLiveSamples(); }
    // Live logging off, then the block the meter gathered since the last read (it belongs to
    // the capture); stopped false when logging could not be switched off (no block is read then).
    struct LoggingStop {
        bool stopped = false;
        std::vector<RawSample> last;
    };
    LoggingStop StopLogging();

  private:
    VornUSB& m_link;
};

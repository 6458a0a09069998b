#pragma once

// The program's whole link to the meter: finds it, opens it for each command and closes it
// again, and carries every command's parameters in the setup packet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/MeterLayout.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// Outcome of one transaction (codes 1 and 2 are never produced).
enum UsbResult : int {
    UsbOpenFailed = 0,        // opening the remembered meter failed; it is forgotten
    UsbNoDevice = 3,          // nothing remembered and the search found no meter
    UsbOk = 4,                // done, possibly after one retry
    UsbReconfigureFailed = 5, // transfer failed, and selecting configuration 1 too
    UsbRetryFailed = 6,       // transfer failed, configuration re-selected, retry failed
};

// Where a device sits on the USB: both change whenever a device is attached again.
struct UsbDeviceId {
    uint8_t bus = 0;
    uint8_t address = 0;
    bool operator==(const UsbDeviceId&) const = default;
};

class VornUSB {
  public:
    static constexpr uint16_t kVendorId = 0x04D8;
    static constexpr uint16_t kProductId = 0xFFFD;
    static constexpr size_t kMemoryChunk = 128;

    // Both stay inline: the libusb objects are released by the deleters the search installs.
    VornUSB() = default;
    virtual ~VornUSB() = default;
    VornUSB(const VornUSB&) = delete;
    VornUSB& operator=(const VornUSB&) = delete;

    // ---- low level ----

    // Searches the buses; true when a meter was found and remembered.
    bool FindDevice();
    // SET_CONFIGURATION(1) on the handle of the command in progress.
    bool Reconfigure();
    // One vendor transaction with one re-selection of the configuration and one retry.
    // An IN reply is kept until the next command (Reply()); an OUT data stage is length zeros.
    UsbResult ReadCommand(uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                          unsigned timeoutMs);
    UsbResult WriteCommand(uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                           unsigned timeoutMs);
    // The bytes the last IN transfer actually received.
    std::span<const uint8_t> Reply() const { return m_reply; }
    bool HasDevice() const { return m_device != nullptr; }
    // How the last command ended: UsbOk, UsbNoDevice or UsbOpenFailed when no meter could be
    // reached, a failure code when the meter did not answer.
    UsbResult LastResult() const { return m_lastResult; }
    // The last failure in words, for the log: the request with its value, index and length and
    // libusb's error, or why no meter could be opened.
    const std::string& LastError() const { return m_lastError; }
    // The meter the link remembers (the one the last command reached); none when it has none.
    std::optional<UsbDeviceId> DeviceId() const;

    // ---- the meter's commands ----

    // The meter's own error byte; 0 when it cannot be read.
    uint8_t ReadErrorCode();
    // Automatic logging: wValue 2 when on == 1, else 0. True only for UsbOk.
    bool SetAutoLogging(int on);
    // Request 4 (reload), then request 12 (unit); 12 is not sent when 4 fails.
    bool SetSampleRateAndUnit(uint16_t reload, char unit);
    // Live logging: wValue 1 when on > 0, else 0. True only for UsbOk.
    bool SetLogging(int on);
    bool EraseMemory();
    // The samples of one live block; none when the meter cannot be reached or the transfer
    // fails. The raw block stays in Reply().
    std::optional<std::vector<RawSample>> ReadLiveSamples();
    // Chunks of at most 128 bytes; true when every chunk arrived whole. Length 0 still opens
    // and closes the meter.
    bool ReadMemory(uint32_t address, size_t length, uint8_t* dest);
    std::optional<std::vector<uint8_t>> ReadMemory(uint32_t address, size_t length);
    std::optional<ClockRegisters> ReadClock();
    // Seconds, minutes, hours and clock register 3, BCD.
    bool SetTime(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    // Day, month, year within the century, BCD.
    bool SetDate(uint8_t b0, uint8_t b1, uint8_t b2);
    bool ConfigureClock(uint8_t low, uint8_t high);
    bool SetFlowOnThreshold(uint16_t level, uint16_t delay);
    bool SetFlowOffThreshold(uint16_t level, uint16_t delay);
    std::optional<StatusBlock> ReadStatus();
    std::optional<uint16_t> ReadFirmwareVersion();
    // Duration in months as a plain number; day, month, year within the century in BCD.
    bool SetCalibrationDate(uint8_t months, uint8_t day, uint8_t month, uint8_t year);

    // ---- conveniences ----

    // The settings block at address 0, 41 bytes for the extended firmware, else 21.
    std::optional<SettingsBlock> ReadSettings(int firmwareVersion);

  private:
    class OpenHandle;
    UsbResult Transaction(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                          uint16_t length, unsigned timeoutMs);
    // Search when needed and open; false (device forgotten after a failed open) otherwise.
    bool Open();
    void Close();
    int Noted(int transferResult, const char* what);
    int Transfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                 uint16_t length, unsigned timeoutMs);
    // The reply of a read transaction, only when it is UsbOk and exactly length bytes long.
    std::optional<std::span<const uint8_t>> ReadExactly(uint8_t request, uint16_t length,
                                                        unsigned timeoutMs);

    // Declared before the device: the device must be released before its context.
    std::shared_ptr<libusb_context> m_context;
    std::shared_ptr<libusb_device> m_device;
    libusb_device_handle* m_handle = nullptr; // only while a command runs
    std::vector<uint8_t> m_reply;
    UsbResult m_lastResult = UsbOk;
    std::string m_lastError;
};

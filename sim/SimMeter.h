#pragma once

// The simulated meter and the USB bus it sits on. The libusb-1.0 stand-in (SimUsb.cpp)
// answers the program's libusb calls from this model, so tests and the demo see exactly the
// setup packets real hardware would.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One control transfer as it crossed the bus.
struct Packet {
    uint8_t requestType = 0;   // bmRequestType
    uint8_t request = 0;       // bRequest
    uint16_t value = 0;        // wValue
    uint16_t index = 0;        // wIndex
    uint16_t length = 0;       // wLength
    unsigned timeout = 0;      // ms; 0 for what the system sends itself (SET_CONFIGURATION)
    std::vector<uint8_t> data; // OUT: bytes sent; IN: bytes returned
    int result = 0;            // what the transfer returned (bytes, or a libusb error code)
    int meter = -1;            // Bus::meter index of the receiver; -1 for another device
};

inline constexpr uint32_t kMemorySize = 0x20000; // 128 KiB

// A recording to put in the meter's memory.
struct Recording {
    // Start date and time as plain numbers; stored as BCD in the directory entry.
    int year = 2012, month = 3, day = 5, hour = 9, minute = 7, second = 30;
    std::vector<std::pair<uint16_t, uint16_t>> samples; // raw flow (14 bit), pressure (10 bit)
};

class Meter {
  public:
    explicit Meter(uint16_t firmwareVersion = 0x0403);

    uint16_t FirmwareVersion() const;
    void SetFirmwareVersion(uint16_t version);
    size_t SettingsSize() const; // 41 for 0x0403, else 21

    // Raw memory, 128 KiB: settings block at 0, samples after it, directory at the top.
    std::vector<uint8_t>& Memory();
    const std::vector<uint8_t>& Memory() const;

    // Settings block fields (little-endian where they are 16-bit).
    void SetReload(uint16_t reload);
    uint16_t Reload() const;
    void SetPressureUnit(char unit);
    char PressureUnit() const;
    void SetLitres(bool litres);
    void SetAutoLogging(bool on);
    void SetSerialNumber(uint16_t serial);
    void SetCalibration(uint8_t zero, uint8_t scaleWhole, uint8_t scaleHundredths);

    // Rewrites sample data and directory from these recordings (oldest first).
    void SetRecordings(const std::vector<Recording>& recordings);
    // Logs one more recording after the others, as automatic logging does; false when the
    // memory is full.
    bool AppendRecording(const Recording& recording);
    uint16_t FileCount() const;

    // Status block inputs.
    void SetBattery(uint16_t raw);

    // The clock runs on the injected time source (seconds); registers are BCD.
    void SetClock(int year, int month, int day, int hour, int minute, int second);
    std::vector<uint8_t> ClockRegisters() const; // 8 bytes

    void SetErrorCode(uint8_t code);
    uint8_t ErrorCode() const;

    bool LiveLogging() const;

    // Further state, for tests and scenarios.
    bool Litres() const;
    bool AutoLogging() const;
    uint16_t SerialNumber() const;
    uint16_t Battery() const;
    uint32_t FreeMemory() const;         // the status block's memory count
    uint16_t ClockConfiguration() const; // last word written by the clock configuration request
    uint8_t Configuration() const;       // 0 = unconfigured; Linux selects 1 at enumeration
    void SetConfiguration(uint8_t value);
    // Random settings block, directory and sample data now, and random live blocks from now on.
    void MakeHostile(uint32_t seed);
    // The clock and live sampling run on this; a meter on the bus uses the bus's time source.
    void SetTimeSource(std::function<double()> now);

    // Handles one control transfer addressed to this meter. Returns the byte count or a
    // libusb error code (LIBUSB_ERROR_PIPE for an unknown request: the device stalls).
    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);

    struct Impl;

  private:
    std::shared_ptr<Impl> m_impl;
};

// The bus the libusb stand-in serves. One per process.
class Bus {
  public:
    static Bus& Instance();

    // Back to an empty bus with no faults, no packets, and the real clock.
    void Reset();

    // Adds a meter (vendor 0x04D8, product 0xFFFD) at the end of the device list.
    Meter& AddMeter(uint16_t firmwareVersion = 0x0403);
    // Another device on the bus that is not a meter.
    void AddOtherDevice(uint16_t vendor, uint16_t product);
    Meter& meter(size_t i = 0);
    size_t MeterCount() const;

    // Unplug: the device disappears from the list and open handles fail with NO_DEVICE.
    void Unplug(size_t meterIndex = 0);
    // Plugged in again, a meter gets a new device address on its bus.
    void Plug(size_t meterIndex = 0);
    // Moves a meter to this bus number and device address: meters on two buses can share an
    // address. Every meter starts on bus 1.
    void Place(size_t meterIndex, uint8_t busNumber, uint8_t address);

    // Faults. times < 0 means always.
    void FailRequest(uint8_t request, int times = 1);
    void FailSetConfiguration(int times = 1);
    void FailOpen(int times = 1);
    // The next replies to request carry only this many bytes.
    void ShortReply(uint8_t request, uint16_t bytes, int times = 1);
    // The meter never answers request: the transfer times out.
    void TimeoutRequest(uint8_t request, int times = 1);
    // Unplugs the meter once this many packets have crossed the bus.
    void UnplugAfterPackets(size_t count, size_t meterIndex = 0);
    // Unplugs the meter once the time source reaches this moment.
    void UnplugAt(double when, size_t meterIndex = 0);
    // Hostile contents: random settings block, directory and live blocks from this seed.
    void Hostile(uint32_t seed);
    // Runs action once a meter's directory (the memory just below the top) has been read this
    // many times: what a meter does between a download and the erase that follows it.
    void AfterDirectoryReads(size_t reads, std::function<void(Bus&, size_t meterIndex)> action);

    // Seconds since the epoch, as the meter's clock and live sampling see it.
    void SetTimeSource(std::function<double()> now);
    double Now() const;

    // Every setup packet that reached a device, SET_CONFIGURATION included.
    const std::vector<Packet>& Packets() const;
    void ClearPackets();
    // How many handles are open now (every path must close what it opened).
    int OpenHandles() const;

    // Loads a scenario by name ("demo", "empty", "none", "unplugged", "hostile") or from a
    // scenario file, as the shared stand-in does from DLS_SIM_SCENARIO. False when unknown.
    bool LoadScenario(const std::string& nameOrFile);

    struct Impl;
    Impl& impl();

  private:
    Bus();
    std::unique_ptr<Impl> m_impl;
};

} // namespace sim

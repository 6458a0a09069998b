#pragma once

// Inside of the simulated bus: what the libusb stand-in and the umockdev harness call.
// Devices are named by an id that changes when they are plugged in again, so anything the
// program still holds from before an unplug fails with LIBUSB_ERROR_NO_DEVICE.

#include <map>
#include <memory>
#include <optional>

#include "SimMeter.h"

namespace sim {

struct Bus::Impl {
    struct Device {
        uint16_t vendor = 0;
        uint16_t product = 0;
        std::unique_ptr<Meter> meter; // null for a device that is not a meter
        int meterIndex = -1;
        bool plugged = true;
        uint32_t id = 0;
        uint8_t bus = 1;
        uint8_t address = 0;
    };

    struct Setup {
        uint8_t requestType = 0;
        uint8_t request = 0;
        uint16_t value = 0;
        uint16_t index = 0;
        uint16_t length = 0;
    };

    std::vector<Device> devices;
    std::vector<Packet> packets;
    std::function<double()> now;
    uint32_t nextId = 1;
    uint8_t nextAddress = 2;
    uint64_t epoch = 1; // bumped by Reset: handles from before it no longer count
    int openHandles = 0;

    std::map<uint8_t, int> failRequest;
    std::map<uint8_t, int> timeoutRequest;
    std::map<uint8_t, std::pair<uint16_t, int>> shortReply;
    int failSetConfiguration = 0;
    int failOpen = 0;
    std::optional<std::pair<double, size_t>> unplugAt;
    std::optional<std::pair<size_t, size_t>> unplugAfter; // packet count, meter index
    struct DirectoryTrigger {
        size_t reads = 0; // left before the action
        std::function<void(Bus&, size_t)> action;
    };
    std::vector<DirectoryTrigger> directoryTriggers;
    void CountDirectoryRead(size_t meterIndex);

    double Now() const;
    void Clear();
    void CheckScheduledUnplug();

    // Plugged-in devices in list order.
    std::vector<const Device*> List();
    Device* Find(uint32_t id);

    // libusb-style results: 0 or bytes on success, a LIBUSB_ERROR_* code otherwise.
    int Open(uint32_t id);
    void Close(uint64_t handleEpoch);
    int Transfer(uint32_t id, const Setup& setup, uint8_t* data, unsigned timeout);
    int SetConfiguration(uint32_t id, int configuration);
    int GetConfiguration(uint32_t id, int* configuration);
};

// Descriptors as the meter reports them (also the sysfs "descriptors" file for umockdev).
std::vector<uint8_t> DeviceDescriptorBytes(uint16_t vendor, uint16_t product, uint16_t release);
std::vector<uint8_t> ConfigDescriptorBytes();

// Consumes one firing of a fault counter (negative = always).
bool TakeFault(int& times);

} // namespace sim

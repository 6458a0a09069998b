#pragma once

// The single road of every control transfer to the meter, so the bytes on the wire can be
// checked in one place.

#include <cstdint>

struct libusb_device_handle;

inline constexpr uint8_t kRequestTypeIn = 0xC0;  // vendor, device recipient, device to host
inline constexpr uint8_t kRequestTypeOut = 0x40; // vendor, device recipient, host to device

struct SetupPacket {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;  // wLength: data must hold this many bytes
    unsigned timeout = 0; // milliseconds
};

// The number of bytes moved, or a negative libusb error code.
int ControlTransfer(libusb_device_handle* handle, const SetupPacket& setup, uint8_t* data);

/*
 * Turns each meter command into vendor control transfers on a handle that is opened for that
 * command and closed when it ends. Most commands go through Transaction, which re-selects the
 * configuration and retries once; live samples, memory reads and the time and date writes call
 * Transfer directly and get a single attempt. Transfer keeps an IN reply in m_reply, from which
 * the read commands decode, and Noted records the outcome. Open clears the previous reply and
 * error, so a caller must use Reply() and LastError() before starting another command.
 */
#include "device/VornUSB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <libusb-1.0/libusb.h>

#include "device/UsbTransfer.h"

namespace {

enum Request : uint8_t {
    kReadErrorCode = 1,
    kSetAutoLogging = 3,
    kSetSampleRate = 4,
    kSetLogging = 5,
    kSetPressureUnit = 12,
    kEraseMemory = 13,
    kReadLive = 21,
    kReadMemory = 23,
    kReadClock = 26,
    kSetTime = 27,
    kSetDate = 28,
    kConfigureClock = 29,
    kSetFlowOn = 30,
    kSetFlowOff = 31,
    kReadStatus = 34,
    kReadVersion = 41,
    kSetCalibration = 43,
};

// Milliseconds for a single transfer, so a command that is retried can wait twice this long.
constexpr unsigned kTimeout = 500;
constexpr unsigned kShortTimeout = 100;
constexpr unsigned kMemoryTimeout = 1000;
constexpr int kConfiguration = 1;

// USB sends the 16-bit setup fields low byte first, so the first argument also comes first on the
// wire: Word(0x30, 0x15) is 0x1530 and travels as 30 15.
uint16_t Word(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>(low | (high << 8));
}

const char* RequestName(uint8_t request) {
    switch (request) {
    case kReadErrorCode:
        return "read error code";
    case kSetAutoLogging:
        return "set automatic logging";
    case kSetSampleRate:
        return "set sample rate";
    case kSetLogging:
        return "set logging";
    case kSetPressureUnit:
        return "set pressure unit";
    case kEraseMemory:
        return "erase memory";
    case kReadLive:
        return "read live samples";
    case kReadMemory:
        return "read memory";
    case kReadClock:
        return "read clock";
    case kSetTime:
        return "set time";
    case kSetDate:
        return "set date";
    case kConfigureClock:
        return "configure clock";
    case kSetFlowOn:
        return "set flow-on threshold";
    case kSetFlowOff:
        return "set flow-off threshold";
    case kReadStatus:
        return "read status";
    case kReadVersion:
        return "read firmware version";
    case kSetCalibration:
        return "set calibration date";
    }
    return "unknown";
}

// SetFlowOnThreshold(300, 2), for example, reads "request 30 (set flow-on threshold), value
// 0x012c, index 0x0002, length 4, type 0x40".
std::string DescribeRequest(const SetupPacket& s) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "request %u (%s), value 0x%04x, index 0x%04x, length %u, type 0x%02x",
                  unsigned{s.request}, RequestName(s.request), unsigned{s.value}, unsigned{s.index},
                  unsigned{s.length}, unsigned{s.requestType});
    return text;
}

std::string LibusbError(int code) {
    return std::string(libusb_error_name(code)) + " (" + libusb_strerror(code) + ")";
}

} // namespace

// Closes, on every way out of a command, the handle that command opened.
class VornUSB::OpenHandle {
  public:
    // The meter is opened while m_open is initialised. Test the object before any transfer: when
    // it is false, m_handle is null.
    explicit OpenHandle(VornUSB& link) : m_link(link), m_open(link.Open()) {}
    // Runs after a failed open too, as Close accepts a null handle. It leaves the reply, result
    // and error text for the caller to read.
    ~OpenHandle() { m_link.Close(); }
    // A copy going out of scope would close the handle while the command still uses it.
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    explicit operator bool() const { return m_open; }

  private:
    VornUSB& m_link;
    bool m_open;
};

// Forgets the remembered meter first, so a failed search leaves none. The first device with
// matching ids is taken. Calling this in the middle of a command would close that command's
// handle.
bool VornUSB::FindDevice() {
    Close();
    m_device.reset();
    // The context is kept for later searches and stored only once libusb_init succeeds, so a
    // failed start is tried again by the next search.
    if (!m_context) {
        libusb_context* context = nullptr;
        if (libusb_init(&context) != LIBUSB_SUCCESS) return false;
        m_context.reset(context, libusb_exit);
    }
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(m_context.get(), &list);
    if (count < 0) return false;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
        if (descriptor.idVendor != kVendorId || descriptor.idProduct != kProductId) continue;
        // Takes a reference of its own, because freeing the list below drops the list's reference
        // to each device.
        m_device.reset(libusb_ref_device(list[i]), libusb_unref_device);
        // Remembered whether or not this first open and configuration succeed: the next
        // command's open tells.
        libusb_device_handle* handle = nullptr;
        if (libusb_open(list[i], &handle) == LIBUSB_SUCCESS) {
            libusb_set_configuration(handle, kConfiguration);
            libusb_close(handle);
        }
        break;
    }
    libusb_free_device_list(list, 1);
    return m_device != nullptr;
}

std::optional<UsbDeviceId> VornUSB::DeviceId() const {
    if (!m_device) return std::nullopt;
    return UsbDeviceId{libusb_get_bus_number(m_device.get()),
                       libusb_get_device_address(m_device.get())};
}

bool VornUSB::Reconfigure() {
    return m_handle && libusb_set_configuration(m_handle, kConfiguration) == LIBUSB_SUCCESS;
}

// Searches only when no meter is remembered. The result is UsbNoDevice also when libusb cannot
// start or list devices, since FindDevice reports just false.
bool VornUSB::Open() {
    // A command that reaches no meter leaves no reply of an earlier one behind.
    m_reply.clear();
    m_lastError.clear();
    if (!m_device && !FindDevice()) {
        m_lastResult = UsbNoDevice;
        m_lastError = "no meter found";
        return false;
    }
    const int r = libusb_open(m_device.get(), &m_handle);
    if (r != LIBUSB_SUCCESS) {
        // Read before m_device is released, because DeviceId() has nothing to report afterwards.
        const UsbDeviceId id = *DeviceId();
        m_handle = nullptr;
        // Forgetting the device makes the next command search again, which can find a meter that
        // was re-attached under a new address.
        m_device.reset();
        m_lastResult = UsbOpenFailed;
        m_lastError = "opening the meter on bus " + std::to_string(id.bus) + ", address " +
                      std::to_string(id.address) + ": " + LibusbError(r);
        return false;
    }
    m_lastResult = UsbOk;
    return true;
}

void VornUSB::Close() {
    if (m_handle) libusb_close(m_handle);
    m_handle = nullptr;
}

int VornUSB::Transfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint16_t length, unsigned timeoutMs) {
    SetupPacket setup{requestType, request, value, index, length, timeoutMs};
    if (requestType == kRequestTypeIn) {
        // Sized afresh each time so nothing of an earlier reply can pass for this one.
        m_reply.assign(length, 0);
        int received = ControlTransfer(m_handle, setup, m_reply.data());
        // A failed transfer leaves an empty reply and a short one keeps only what arrived: 5 bytes
        // of 7 give a size of 5, which is how ReadExactly and ReadMemory notice it.
        m_reply.resize(received > 0 ? std::min<size_t>(static_cast<size_t>(received), length) : 0);
        return Noted(received, DescribeRequest(setup).c_str());
    }
    // Every parameter travels in wValue and wIndex; the data stage carries nothing.
    std::vector<uint8_t> zeros(length, 0);
    return Noted(ControlTransfer(m_handle, setup, zeros.data()), DescribeRequest(setup).c_str());
}

// Returns the transfer's result unchanged so callers can test its sign. A failure is recorded as
// UsbRetryFailed even for commands that make no retry; Transaction replaces that code when the
// configuration cannot be selected. A successful retry wipes the first attempt's error.
int VornUSB::Noted(int transferResult, const char* what) {
    if (transferResult < 0) {
        m_lastResult = UsbRetryFailed;
        m_lastError = std::string(what) + ": " + LibusbError(transferResult);
    } else {
        m_lastResult = UsbOk;
        m_lastError.clear();
    }
    return transferResult;
}

UsbResult VornUSB::Transaction(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                               uint16_t length, unsigned timeoutMs) {
    OpenHandle open(*this);
    if (!open) return m_lastResult;
    if (Transfer(requestType, request, value, index, length, timeoutMs) < 0) {
        if (!Reconfigure()) {
            // Appended so that the text still names the transfer that failed first.
            m_lastError += "; selecting configuration 1 again failed too";
            return m_lastResult = UsbReconfigureFailed;
        }
        // The same packet goes out again, so a meter that acted on the first one without answering
        // in time receives the command twice.
        if (Transfer(requestType, request, value, index, length, timeoutMs) < 0)
            return m_lastResult = UsbRetryFailed;
    }
    return UsbOk;
}

UsbResult VornUSB::ReadCommand(uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                               unsigned timeoutMs) {
    return Transaction(kRequestTypeIn, request, value, index, length, timeoutMs);
}

UsbResult VornUSB::WriteCommand(uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                                unsigned timeoutMs) {
    return Transaction(kRequestTypeOut, request, value, index, length, timeoutMs);
}

std::optional<std::span<const uint8_t>> VornUSB::ReadExactly(uint8_t request, uint16_t length,
                                                             unsigned timeoutMs) {
    // Transaction counts a short reply as success, hence the size check. The returned span views
    // m_reply and must be decoded before the next command clears it.
    if (ReadCommand(request, 0, 0, length, timeoutMs) != UsbOk || m_reply.size() != length)
        return std::nullopt;
    return std::span<const uint8_t>(m_reply);
}

// ---- the meter's commands ----

uint8_t VornUSB::ReadErrorCode() {
    auto reply = ReadExactly(kReadErrorCode, 1, kTimeout);
    return reply ? (*reply)[0] : 0;
}

bool VornUSB::SetAutoLogging(int on) {
    // Only exactly 1 switches this on; 2 or -1 sends 0, whereas SetLogging takes any positive
    // number as on.
    return WriteCommand(kSetAutoLogging, on == 1 ? 2 : 0, 0, 1, kTimeout) == UsbOk;
}

bool VornUSB::SetSampleRateAndUnit(uint16_t reload, char unit) {
    // These are two separate transactions: when the second fails the result is false although the
    // meter has already accepted the new rate.
    if (WriteCommand(kSetSampleRate, reload, 0, 1, kTimeout) != UsbOk) return false;
    // The cast keeps a char with its top bit set from being sign-extended into the high byte of
    // wValue.
    return WriteCommand(kSetPressureUnit, static_cast<uint8_t>(unit), 0, 1, kTimeout) == UsbOk;
}

bool VornUSB::SetLogging(int on) {
    return WriteCommand(kSetLogging, on > 0 ? 1 : 0, 0, 1, kTimeout) == UsbOk;
}

bool VornUSB::EraseMemory() {
    return WriteCommand(kEraseMemory, 0, 0, 1, kTimeout) == UsbOk;
}

std::optional<std::vector<RawSample>> VornUSB::ReadLiveSamples() {
    OpenHandle open(*this);
    if (!open) return std::nullopt;
    if (Transfer(kRequestTypeIn, kReadLive, 0, 0, kLiveBlockSize, kShortTimeout) < 0)
        return std::nullopt;
    // No length check here: however many bytes arrived go to DecodeLiveBlock.
    return DecodeLiveBlock(m_reply);
}

// One open handle serves all chunks. dest must hold length bytes, and after a failure part way it
// already contains the earlier chunks, so use it only when the result is true.
bool VornUSB::ReadMemory(uint32_t address, size_t length, uint8_t* dest) {
    OpenHandle open(*this);
    if (!open) return false;
    size_t offset = 0;
    while (offset < length) {
        auto chunk = static_cast<uint16_t>(std::min(length - offset, kMemoryChunk));
        // The low 16 address bits go in wValue, bits 16 to 23 in the low byte of wIndex and the
        // chunk size in its high byte: 128 bytes at 0x012345 give value 0x2345 and index 0x8001.
        // The size must therefore stay below 256.
        auto index = static_cast<uint16_t>((chunk << 8) + ((address >> 16) & 0xFF));
        int received = Transfer(kRequestTypeIn, kReadMemory, static_cast<uint16_t>(address), index,
                                chunk, kMemoryTimeout);
        if (received < 0) return false;
        // Address and offset advance by the requested size, so accepting a short chunk would leave
        // a gap in dest.
        if (m_reply.size() != chunk) {
            m_lastError = "request 23 (read memory) at address " + std::to_string(address) + ": " +
                          std::to_string(m_reply.size()) + " of " + std::to_string(chunk) +
                          " bytes arrived";
            return false;
        }
        std::memcpy(dest + offset, m_reply.data(), chunk);
        address += chunk;
        offset += chunk;
    }
    return true;
}

std::optional<std::vector<uint8_t>> VornUSB::ReadMemory(uint32_t address, size_t length) {
    std::vector<uint8_t> bytes(length);
    if (!ReadMemory(address, length, bytes.data())) return std::nullopt;
    return bytes;
}

std::optional<ClockRegisters> VornUSB::ReadClock() {
    auto reply = ReadExactly(kReadClock, 8, kTimeout);
    return reply ? DecodeClock(*reply) : std::nullopt;
}

bool VornUSB::SetTime(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    OpenHandle open(*this);
    // Packed this way the four registers travel in the order b0, b1, b2, b3. The length of 4 only
    // adds zero bytes as the data stage.
    return open &&
           Transfer(kRequestTypeOut, kSetTime, Word(b0, b1), Word(b2, b3), 4, kTimeout) >= 0;
}

bool VornUSB::SetDate(uint8_t b0, uint8_t b1, uint8_t b2) {
    OpenHandle open(*this);
    // The year stands alone in wIndex, whose high byte is therefore 0.
    return open && Transfer(kRequestTypeOut, kSetDate, Word(b0, b1), b2, 4, kTimeout) >= 0;
}

bool VornUSB::ConfigureClock(uint8_t low, uint8_t high) {
    return WriteCommand(kConfigureClock, Word(low, high), 0, 2, kShortTimeout) == UsbOk;
}

bool VornUSB::SetFlowOnThreshold(uint16_t level, uint16_t delay) {
    return WriteCommand(kSetFlowOn, level, delay, 4, kTimeout) == UsbOk;
}

bool VornUSB::SetFlowOffThreshold(uint16_t level, uint16_t delay) {
    return WriteCommand(kSetFlowOff, level, delay, 4, kTimeout) == UsbOk;
}

std::optional<StatusBlock> VornUSB::ReadStatus() {
    auto reply = ReadExactly(kReadStatus, 7, kTimeout);
    return reply ? DecodeStatus(*reply) : std::nullopt;
}

std::optional<uint16_t> VornUSB::ReadFirmwareVersion() {
    auto reply = ReadExactly(kReadVersion, 2, kTimeout);
    if (!reply) return std::nullopt;
    return FirmwareVersion((*reply)[0], (*reply)[1]);
}

bool VornUSB::SetCalibrationDate(uint8_t months, uint8_t day, uint8_t month, uint8_t year) {
    // Day and year take the low bytes, months and month the high ones: 12 months from day 0x05,
    // month 0x09, year 0x24 give value 0x0C05 and index 0x0924.
    return WriteCommand(kSetCalibration, Word(day, months), Word(year, month), 2, kTimeout) ==
           UsbOk;
}

std::optional<SettingsBlock> VornUSB::ReadSettings(int firmwareVersion) {
    // The firmware version decides how many bytes are read, so it must be that of the connected
    // meter.
    auto bytes = ReadMemory(0, SettingsSize(firmwareVersion));
    return bytes ? DecodeSettings(*bytes) : std::nullopt;
}

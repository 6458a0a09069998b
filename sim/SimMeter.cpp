// The meter itself: memory, settings, clock, status and live logging, answering vendor
// control requests the way the firmware does.
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>

#include "SimBusImpl.h"
#include "SimSignal.h"

namespace sim {

namespace {

// Byte 0x1FFFF itself stays unused: the first 9-byte entry starts at 0x1FFFF - 9 = 0x1FFF6 and
// ends one byte below this address.
constexpr uint32_t kTop = 0x1FFFF; // the directory grows down from here
// A full live block is one count byte plus 74 samples of 3 bytes, 223 bytes in all, so the count
// byte (at most 222) still fits in 8 bits.
constexpr size_t kLiveMax = 74;
constexpr uint16_t kExtendedFirmware = 0x0403;

enum Request : uint8_t {
    kErrorCode = 1,
    kAutoLogging = 3,
    kSampleRate = 4,
    kLogging = 5,
    kPressureUnit = 12,
    kErase = 13,
    kLive = 21,
    kMemory = 23,
    kClock = 26,
    kSetTime = 27,
    kSetDate = 28,
    kConfigureClock = 29,
    kFlowOn = 30,
    kFlowOff = 31,
    kStatus = 34,
    kFirmware = 41,
    kCalibrationDate = 43,
};

// Control uses this list and the next to tie each request to one direction; a known request sent
// the wrong way stalls like an unknown one.
bool IsInRequest(uint8_t r) {
    return r == kErrorCode || r == kLive || r == kMemory || r == kClock || r == kStatus ||
           r == kFirmware;
}

bool IsOutRequest(uint8_t r) {
    switch (r) {
    case kAutoLogging:
    case kSampleRate:
    case kLogging:
    case kPressureUnit:
    case kErase:
    case kSetTime:
    case kSetDate:
    case kConfigureClock:
    case kFlowOn:
    case kFlowOff:
    case kCalibrationDate:
        return true;
    default:
        return false;
    }
}

// A reply is cut to what the host asked for and the shorter count is returned, as in a real
// control transfer.
int Reply(uint8_t* data, uint16_t length, const uint8_t* bytes, size_t count) {
    const size_t n = std::min<size_t>(length, count);
    if (n > 0) std::memcpy(data, bytes, n);
    return static_cast<int>(n);
}

// USB strings are UTF-16LE, so each character gets a zero high byte, which is only right for ASCII
// text. The first byte is the total length: 13 characters give 2 + 26 = 28, and text beyond 126
// characters would overflow it.
std::vector<uint8_t> StringDescriptor(const std::string& text) {
    std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * text.size()), LIBUSB_DT_STRING};
    for (char c : text) {
        d.push_back(static_cast<uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

uint8_t Low(uint16_t v) {
    return static_cast<uint8_t>(v);
}
uint8_t High(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}

} // namespace

std::vector<uint8_t> DeviceDescriptorBytes(uint16_t vendor, uint16_t product, uint16_t release) {
    // USB 2.0, vendor class, 8-byte endpoint 0, strings 1 to 3, one configuration.
    std::vector<uint8_t> d{18, LIBUSB_DT_DEVICE, 0x00, 0x02, LIBUSB_CLASS_VENDOR_SPEC, 0, 0, 8};
    for (uint16_t word : {vendor, product, release}) {
        d.push_back(Low(word));
        d.push_back(High(word));
    }
    d.insert(d.end(), {1, 2, 3, 1});
    return d;
}

std::vector<uint8_t> ConfigDescriptorBytes() {
    // One configuration, one interface without endpoints: everything goes over endpoint 0.
    std::vector<uint8_t> d{9, LIBUSB_DT_CONFIG, 18, 0, 1, 1, 0, 0x80, 50};
    const uint8_t interface[] = {9, LIBUSB_DT_INTERFACE, 0, 0, 0, LIBUSB_CLASS_VENDOR_SPEC, 0, 0,
                                 0};
    d.insert(d.end(), std::begin(interface), std::end(interface));
    return d;
}

struct Meter::Impl {
    uint16_t firmware = kExtendedFirmware;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kMemorySize, 0xFF);
    uint16_t battery = 200;
    uint8_t errorCode = 0;
    int64_t clockOffset = 0; // meter clock minus time source, seconds
    uint16_t clockConfiguration = 0;
    uint8_t configuration = 1;
    std::function<double()> now;

    bool logging = false;
    // Stays fixed for the whole session, so the simulated signal runs on smoothly when a change of
    // rate moves the origin below.
    int64_t liveStartMs = 0;  // when logging was switched on
    int64_t liveOriginMs = 0; // when the current sample period began counting
    // Sample k falls at origin + k * period, with k from 1, so the first sample comes one full
    // period after the start.
    int64_t liveProduced = 0; // samples produced since the origin
    // Samples not yet read, oldest in front, already packed in their 3-byte form; Produce fills it
    // and LiveBlock drains it.
    std::deque<std::array<uint8_t, 3>> pending;
    // Once set, LiveBlock answers from this generator and ignores the logging state.
    std::optional<std::mt19937> hostile;

    double Now() const { return now ? now() : Bus::Instance().Now(); }
    int64_t NowMs() const { return std::llround(Now() * 1000.0); }
    // Rounds down so that the clock changes only when a whole second has passed; NowMs rounds to
    // the nearest millisecond instead.
    int64_t NowSeconds() const { return static_cast<int64_t>(std::floor(Now())); }

    // Every layout decision hangs on this: samples start right after the settings block, and bytes
    // 21 to 40 are settings only on the extended version.
    size_t SettingsSize() const { return firmware == kExtendedFirmware ? 41 : 21; }
    uint16_t Get16(size_t at) const { return memory[at] | memory[at + 1] << 8; }
    void Put16(size_t at, uint16_t v) {
        memory[at] = static_cast<uint8_t>(v);
        memory[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint16_t Reload() const { return Get16(0); }
    // The reload value counts up to 65535 in ticks of 8/32768 s. 0xF000 leaves 4095 ticks, 4095 *
    // 8000 / 32768 = 999, plus 1 gives 1000 ms. The range is 1 ms (65535) to 16000 ms (0), so
    // Produce never divides by zero.
    int PeriodMs() const { return 1 + (65535 - Reload()) * 8000 / 32768; }
    Calibration Cal() const {
        // The zero in byte 14 goes first, then the whole and hundredths parts of the scale from
        // bytes 13 and 15, which is not their order in memory.
        return Calibration{memory[14], memory[13], memory[15], (memory[4] & 1) != 0};
    }

    void WriteDefaults() {
        // Clears 41 bytes whatever the version. The sample area beyond is left alone, but the zero
        // file count below makes old recordings unreachable.
        std::fill(memory.begin(), memory.begin() + 41, 0xFF);
        Put16(0, 0xF000); // one second
        Put16(2, 0);
        memory[4] = 0x03; // litres, automatic logging on
        Put16(5, 3);      // start logging above 3 L/min for 3 samples
        Put16(7, 3);
        Put16(9, 1); // stop below 1 L/min after 5 samples
        Put16(11, 5);
        memory[13] = 12; // 12.50 counts per psi above a zero of 102
        memory[14] = 102;
        memory[15] = 50;
        memory[16] = 5;
        memory[17] = 0x40;
        memory[18] = 3;
        memory[19] = 'b';
        memory[20] = 1;
        if (SettingsSize() == 41) {
            Put16(21, 4711);
            const uint8_t extended[] = {0x14, 0x03, 0x11, 0, 0, 0, 0x15, 0x01, 0x24, 36};
            std::copy(std::begin(extended), std::end(extended), memory.begin() + 23);
            std::fill(memory.begin() + 33, memory.begin() + 41, 0);
        }
    }

    // Counts the bytes between the end of the last recording and the lowest directory entry. Empty
    // extended memory gives 131071 - 41 = 131030; one recording of 100 samples ends at 341 below
    // an entry at 131062, leaving 130721.
    uint32_t FreeMemory() const {
        const uint32_t n = Get16(2);
        const size_t settings = SettingsSize();
        // The count can be any 16-bit value, as after MakeHostile. Without this test a count of
        // 65535 would make the subtraction below wrap and index far outside memory.
        if (uint64_t{9} * n > kTop - settings) return 0;
        const uint32_t directory = kTop - 9 * n;
        uint32_t end = static_cast<uint32_t>(settings);
        if (n > 0) {
            const uint32_t at = directory + 6; // the newest entry comes first
            end = memory[at] | memory[at + 1] << 8 | memory[at + 2] << 16;
        }
        // An end address at or above the directory, such as 0xFFFFFF from erased bytes, counts as
        // no room instead of wrapping to a huge number.
        return end < directory ? directory - end : 0;
    }

    // Nothing runs in the background: samples are worked out on demand from the time passed.
    // Whoever reads pending, changes the period or stops logging must call this first.
    void Produce() {
        if (!logging) return;
        const int64_t nowMs = NowMs();
        const int period = PeriodMs();
        // The time source can be set back; then nothing is produced until it passes the origin,
        // and the test on due below keeps samples from being made twice.
        if (nowMs <= liveOriginMs) return;
        const int64_t due = (nowMs - liveOriginMs) / period;
        if (due <= liveProduced) return;
        // Only the newest block's worth survives, so skip straight to it after a long gap.
        const int64_t first = std::max<int64_t>(liveProduced + 1, due - (kLiveMax - 1));
        // Settings are read when samples are produced, so a changed calibration also applies to
        // samples that were due earlier but not yet asked for.
        const Calibration cal = Cal();
        for (int64_t k = first; k <= due; ++k) {
            const int64_t atMs = liveOriginMs + k * period;
            const auto [flow, pressure] =
                LiveSample((atMs - liveStartMs) / 1000.0, static_cast<uint64_t>(atMs), cal);
            // Flow has 14 bits and pressure 10, packed in 3 bytes with the top two pressure bits
            // above the flow's high bits. Flow 0x1234 with pressure 0x2AB becomes 0x34, 0x92,
            // 0xAB.
            pending.push_back({static_cast<uint8_t>(flow),
                               static_cast<uint8_t>(((flow >> 8) & 0x3F) | ((pressure >> 8) << 6)),
                               static_cast<uint8_t>(pressure)});
        }
        // Skipped samples count as produced too, so the numbering stays tied to time. With 1000
        // due after a long gap, only 927 to 1000 are made and the count still becomes 1000.
        liveProduced = due;
        while (pending.size() > kLiveMax)
            pending.pop_front();
    }

    // Also restarts a session that is already running: unread samples are dropped and the signal
    // begins again at time zero.
    void StartLogging() {
        logging = true;
        pending.clear();
        liveStartMs = liveOriginMs = NowMs();
        liveProduced = 0;
    }

    void StopLogging() {
        // Must come before the flag is cleared, since Produce does nothing once logging is off.
        Produce(); // samples taken up to now stay readable
        logging = false;
    }

    // A new period counts from the last sample taken at the old one.
    void SetReload(uint16_t reload) {
        // Samples already due are made at the old period; after the write below they would be
        // counted at the new one.
        Produce();
        // Has to be computed before the register is written, because PeriodMs reads it. With
        // origin 0, a 1000 ms period and the time at 2500, two samples exist and the new origin is
        // 2000; at 500 ms the next sample is due at 2500.
        const int64_t lastMs = liveOriginMs + liveProduced * PeriodMs();
        Put16(0, reload);
        liveOriginMs = lastMs;
        liveProduced = 0;
    }

    int LiveBlock(uint8_t* data, uint16_t length) {
        // Also keeps length - 1 below from wrapping around.
        if (length == 0) return 0;
        if (hostile) {
            // The count byte is random as well, so it need not match the number of bytes returned.
            const size_t n = std::min<size_t>(length, 223);
            for (size_t i = 0; i < n; ++i)
                data[i] = static_cast<uint8_t>((*hostile)());
            return static_cast<int>(n);
        }
        Produce();
        // Only whole samples are sent, and the rest stay queued for the next read. A length of 64
        // leaves 63 bytes, so 21 samples; with nothing pending the reply is a single zero byte.
        const size_t n = std::min({pending.size(), kLiveMax, size_t{(length - 1u) / 3u}});
        data[0] = static_cast<uint8_t>(3 * n);
        for (size_t i = 0; i < n; ++i) {
            std::copy(pending.front().begin(), pending.front().end(), data + 1 + 3 * i);
            pending.pop_front();
        }
        return static_cast<int>(1 + 3 * n);
    }

    // Order is second, minute, hour, weekday, day, month, two-digit year, then the high byte of
    // the configuration word. The century is lost, so 2012 and 2112 read the same.
    std::vector<uint8_t> ClockRegisters() const {
        const DateTime t = FromEpoch(NowSeconds() + clockOffset);
        return {ToBcd(t.second),     ToBcd(t.minute),
                ToBcd(t.hour),       ToBcd(Weekday(t)),
                ToBcd(t.day),        ToBcd(t.month),
                ToBcd(t.year % 100), static_cast<uint8_t>(clockConfiguration >> 8)};
    }

    // Only the distance to the time source is stored, so the clock keeps running without being
    // updated.
    void SetClockTo(const DateTime& t) { clockOffset = ToEpoch(t) - NowSeconds(); }
    DateTime ClockNow() const { return FromEpoch(NowSeconds() + clockOffset); }

    // Time and date arrive in BCD; the clock chip refuses what is not a valid time.
    int SetTime(uint16_t value, uint16_t index) {
        // Value holds minutes over seconds and the low byte of index the hour: value 0x3015 with
        // index 0x0009 sets 09:30:15.
        const auto s = FromBcd(value & 0xFF), m = FromBcd(value >> 8), h = FromBcd(index & 0xFF);
        if (!s || !m || !h || *s > 59 || *m > 59 || *h > 23) return LIBUSB_ERROR_PIPE;
        // The date is taken from the running clock, so setting the time leaves the day as it is. A
        // refused value has returned before this and changes nothing.
        DateTime t = ClockNow();
        t.hour = *h;
        t.minute = *m;
        t.second = *s;
        SetClockTo(t);
        return 0;
    }

    int SetDate(uint16_t value, uint16_t index) {
        const auto d = FromBcd(value & 0xFF), m = FromBcd(value >> 8), y = FromBcd(index & 0xFF);
        // The order matters: the month is known to be 1 to 12 before DaysInMonth is asked. Two BCD
        // digits limit the year to 2000 to 2099.
        if (!d || !m || !y || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(2000 + *y, *m))
            return LIBUSB_ERROR_PIPE;
        DateTime t = ClockNow();
        t.year = 2000 + *y;
        t.month = *m;
        t.day = *d;
        SetClockTo(t);
        return 0;
    }

    void Erase() {
        // The count lives inside the settings block, which the fill below spares, so it has to be
        // cleared separately. Everything else in the block survives an erase.
        Put16(2, 0);
        std::fill(memory.begin() + static_cast<long>(SettingsSize()), memory.end(), 0xFF);
    }

    int StandardRequest(uint8_t requestType, uint8_t request, uint16_t value, uint8_t* data,
                        uint16_t length) {
        if (requestType == 0x00 && request == LIBUSB_REQUEST_SET_CONFIGURATION) {
            // There is only configuration 1; 0 is accepted too and puts the device back to
            // unconfigured.
            if (value > 1) return LIBUSB_ERROR_PIPE;
            configuration = static_cast<uint8_t>(value);
            return 0;
        }
        if (requestType == 0x80 && request == LIBUSB_REQUEST_GET_CONFIGURATION)
            return Reply(data, length, &configuration, 1);
        if (requestType == 0x80 && request == LIBUSB_REQUEST_GET_DESCRIPTOR) {
            std::vector<uint8_t> d;
            switch (value >> 8) {
            case LIBUSB_DT_DEVICE:
                // The firmware version doubles as the device release number, so a host can read it
                // without a vendor request.
                d = DeviceDescriptorBytes(0x04D8, 0xFFFD, firmware);
                break;
            case LIBUSB_DT_CONFIG:
                d = ConfigDescriptorBytes();
                break;
            case LIBUSB_DT_STRING:
                switch (value & 0xFF) {
                case 0:
                    // String 0 is the list of language codes, here the single entry 0x0409, US
                    // English.
                    d = {4, LIBUSB_DT_STRING, 0x09, 0x04};
                    break;
                case 1:
                    d = StringDescriptor("DLS simulator");
                    break;
                case 2:
                    d = StringDescriptor("Flow and pressure meter (simulated)");
                    break;
                case 3:
                    d = StringDescriptor(std::to_string(Get16(21)));
                    break;
                default:
                    return LIBUSB_ERROR_PIPE;
                }
                break;
            default:
                return LIBUSB_ERROR_PIPE;
            }
            // Hosts often ask for the first 9 bytes of a configuration descriptor to learn its
            // total length, then ask again; cutting the reply makes both reads work.
            return Reply(data, length, d.data(), d.size());
        }
        return LIBUSB_ERROR_PIPE;
    }

    int VendorIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length) {
        switch (request) {
        case kErrorCode:
            return Reply(data, length, &errorCode, 1);
        case kLive:
            return LiveBlock(data, length);
        case kMemory: {
            // The low byte of index is the top of the address and its high byte the number of
            // bytes, at most 255. Value 0xFFF6 with index 0x0901 reads 9 bytes at 0x1FFF6, the
            // first directory entry.
            const uint32_t address = (uint32_t{index & 0xFFu} << 16) | value;
            const size_t n = std::min<size_t>(index >> 8, length);
            for (size_t i = 0; i < n; ++i) // beyond the chip reads as erased flash
                data[i] = address + i < kMemorySize ? memory[address + i] : 0xFF;
            return static_cast<int>(n);
        }
        case kClock: {
            const auto regs = ClockRegisters();
            return Reply(data, length, regs.data(), regs.size());
        }
        case kStatus: {
            // Up to 131050 bytes can be free, more than 16 bits hold, hence three bytes in the
            // reply, low byte first like the other fields.
            const uint32_t m = FreeMemory();
            const uint16_t r = Reload();
            const uint8_t status[] = {static_cast<uint8_t>(m),
                                      static_cast<uint8_t>(m >> 8),
                                      static_cast<uint8_t>(m >> 16),
                                      static_cast<uint8_t>(battery),
                                      static_cast<uint8_t>(battery >> 8),
                                      static_cast<uint8_t>(r),
                                      static_cast<uint8_t>(r >> 8)};
            return Reply(data, length, status, sizeof status);
        }
        case kFirmware: {
            const uint8_t version[] = {static_cast<uint8_t>(firmware),
                                       static_cast<uint8_t>(firmware >> 8)};
            return Reply(data, length, version, sizeof version);
        }
        default:
            return LIBUSB_ERROR_PIPE;
        }
    }

    int VendorOut(uint8_t request, uint16_t value, uint16_t index) {
        switch (request) {
        case kSampleRate:
            // Goes through SetReload instead of writing bytes 0 and 1 directly, so that a running
            // live session keeps its sample times.
            SetReload(value);
            return 0;
        case kPressureUnit:
            if ((value & 0xFF) != 'p' && (value & 0xFF) != 'b') return LIBUSB_ERROR_PIPE;
            memory[19] = static_cast<uint8_t>(value);
            return 0;
        case kFlowOn:
        case kFlowOff: {
            // Each threshold is a pair of words: the flow limit from value and, right after it,
            // the number of samples from index. On uses bytes 5 to 8, off bytes 9 to 12.
            const size_t at = request == kFlowOn ? 5 : 9;
            Put16(at, value);
            Put16(at + 2, index);
            return 0;
        }
        case kAutoLogging:
            // The switch is bit 1 of value, the same bit as in the settings byte: 2 turns
            // automatic logging on, while 0 and 1 both turn it off. The litres bit next to it is
            // kept.
            memory[4] = static_cast<uint8_t>((memory[4] & ~2u) | (value & 2u));
            return 0;
        case kLogging:
            if (value > 1) return LIBUSB_ERROR_PIPE;
            if (value == 1)
                StartLogging();
            else
                StopLogging();
            return 0;
        case kErase:
            Erase();
            return 0;
        case kSetTime:
            return SetTime(value, index);
        case kSetDate:
            return SetDate(value, index);
        case kConfigureClock:
            // The whole word is kept for tests, but only its high byte shows up in the clock
            // registers.
            clockConfiguration = value;
            return 0;
        case kCalibrationDate:
            if (SettingsSize() != 41) return LIBUSB_ERROR_PIPE; // older firmware lacks it
            // The four bytes are not in the order of the words: value 0x2415 with index 0x0124
            // stores 0x15, 0x01, 0x24, 0x24, the same as the defaults.
            memory[29] = static_cast<uint8_t>(value);
            memory[30] = static_cast<uint8_t>(index >> 8);
            memory[31] = static_cast<uint8_t>(index);
            memory[32] = static_cast<uint8_t>(value >> 8);
            return 0;
        default:
            return LIBUSB_ERROR_PIPE;
        }
    }
};

// The state sits behind a shared pointer, so a copied Meter is another handle to the same device.
// The version must be set before the defaults are written, as it decides whether the extended
// block is filled in.
Meter::Meter(uint16_t firmwareVersion) : m_impl(std::make_shared<Impl>()) {
    m_impl->firmware = firmwareVersion;
    m_impl->WriteDefaults();
}

uint16_t Meter::FirmwareVersion() const {
    return m_impl->firmware;
}

void Meter::SetFirmwareVersion(uint16_t version) {
    const bool wasExtended = m_impl->SettingsSize() == 41;
    m_impl->firmware = version;
    if (m_impl->SettingsSize() == 41 && !wasExtended) {
        // The extended block takes over what was the start of the sample area.
        const std::vector<uint8_t> basic(m_impl->memory.begin(), m_impl->memory.begin() + 21);
        // This also zeroes the file count; copying the basic block back restores it along with the
        // other basic settings. Recordings already stored lose their bytes 21 to 40, so pick the
        // version before loading any.
        m_impl->WriteDefaults();
        std::copy(basic.begin(), basic.end(), m_impl->memory.begin());
    }
}

size_t Meter::SettingsSize() const {
    return m_impl->SettingsSize();
}
// Direct access skips the checks and bookkeeping of the setters. The vector must keep its size of
// kMemorySize, because memory reads test against that constant.
std::vector<uint8_t>& Meter::Memory() {
    return m_impl->memory;
}
const std::vector<uint8_t>& Meter::Memory() const {
    return m_impl->memory;
}
void Meter::SetReload(uint16_t reload) {
    m_impl->SetReload(reload);
}
uint16_t Meter::Reload() const {
    return m_impl->Reload();
}
void Meter::SetPressureUnit(char unit) {
    // Takes any character, while the control request accepts only 'p' and 'b'.
    m_impl->memory[19] = static_cast<uint8_t>(unit);
}
char Meter::PressureUnit() const {
    return static_cast<char>(m_impl->memory[19]);
}

void Meter::SetLitres(bool litres) {
    m_impl->memory[4] = static_cast<uint8_t>((m_impl->memory[4] & ~1u) | (litres ? 1u : 0u));
}

void Meter::SetAutoLogging(bool on) {
    m_impl->memory[4] = static_cast<uint8_t>((m_impl->memory[4] & ~2u) | (on ? 2u : 0u));
}

void Meter::SetSerialNumber(uint16_t serial) {
    // On older firmware bytes 21 and 22 belong to the first sample, so the call does nothing
    // there.
    if (SettingsSize() == 41) m_impl->Put16(21, serial);
}

void Meter::SetCalibration(uint8_t zero, uint8_t scaleWhole, uint8_t scaleHundredths) {
    m_impl->memory[14] = zero;
    m_impl->memory[13] = scaleWhole;
    m_impl->memory[15] = scaleHundredths;
}

void Meter::SetRecordings(const std::vector<Recording>& recordings) {
    auto& mem = m_impl->memory;
    std::fill(mem.begin() + static_cast<long>(SettingsSize()), mem.end(), 0xFF);
    // AppendRecording finds its place through this count; a stale one would point it at an erased
    // entry and it would refuse the first recording.
    m_impl->Put16(2, 0);
    for (const Recording& r : recordings)
        if (!AppendRecording(r)) break;
}

// Samples grow up from the settings block while 9-byte entries grow down from the top. A recording
// has no stored start: it begins where the previous one ends.
bool Meter::AppendRecording(const Recording& r) {
    auto& mem = m_impl->memory;
    const uint16_t n = m_impl->Get16(2);
    const auto settings = static_cast<uint32_t>(SettingsSize());
    // A file count whose directory would reach into the settings block leaves no room.
    if (9u * (n + 1u) > kTop - settings) return false;
    uint32_t address = settings;
    if (n > 0) {
        // The end address follows six bytes of date and time. With one recording the entry is at
        // 131062 and its end address at 131068.
        const uint32_t newest = kTop - 9u * n + 6; // the newest entry's end address
        address = mem[newest] | mem[newest + 1] << 8 | mem[newest + 2] << 16;
    }
    // A full memory ends logging: what does not fit beside its directory entry is lost. So
    // does a directory whose last end address lies outside the sample area.
    const uint32_t entry = kTop - 9u * (n + 1u);
    // The comparison comes before the subtraction, which would wrap if the samples had already
    // passed the new entry. At least one 3-byte sample must fit, even for a recording without
    // samples.
    if (address < settings || entry < address || (entry - address) / 3 == 0) return false;
    // A recording that fits only in part is cut and still counts as logged: 10 free bytes hold 3
    // samples. True therefore does not mean that all samples were stored.
    const size_t take = std::min<size_t>(r.samples.size(), (entry - address) / 3);
    for (size_t i = 0; i < take; ++i) {
        const auto [flow, pressure] = r.samples[i];
        mem[address++] = static_cast<uint8_t>(flow);
        mem[address++] = static_cast<uint8_t>(((flow >> 8) & 0x3F) | (((pressure >> 8) & 3) << 6));
        mem[address++] = static_cast<uint8_t>(pressure);
    }
    // Address now points just past the last sample, which is where the next recording will start.
    // 100 samples after a 41-byte block end at 341, stored as 0x55, 0x01, 0x00.
    const uint8_t bytes[] = {ToBcd(r.second),
                             ToBcd(r.minute),
                             ToBcd(r.hour),
                             ToBcd(r.day),
                             ToBcd(r.month),
                             ToBcd(r.year - 2000),
                             static_cast<uint8_t>(address),
                             static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address >> 16)};
    std::copy(std::begin(bytes), std::end(bytes), mem.begin() + entry);
    // Makes the new entry count: FreeMemory and the next append locate the newest entry from this
    // number. The room check above keeps it under 15000, so the cast loses nothing.
    m_impl->Put16(2, static_cast<uint16_t>(n + 1));
    return true;
}

uint16_t Meter::FileCount() const {
    return m_impl->Get16(2);
}
void Meter::SetBattery(uint16_t raw) {
    m_impl->battery = raw;
}

void Meter::SetClock(int year, int month, int day, int hour, int minute, int second) {
    // The values are not checked here; only the control requests refuse an impossible time or
    // date.
    m_impl->SetClockTo(DateTime{year, month, day, hour, minute, second});
}

std::vector<uint8_t> Meter::ClockRegisters() const {
    return m_impl->ClockRegisters();
}
void Meter::SetErrorCode(uint8_t code) {
    m_impl->errorCode = code;
}
uint8_t Meter::ErrorCode() const {
    return m_impl->errorCode;
}
bool Meter::LiveLogging() const {
    return m_impl->logging;
}
bool Meter::Litres() const {
    return (m_impl->memory[4] & 1) != 0;
}
bool Meter::AutoLogging() const {
    return (m_impl->memory[4] & 2) != 0;
}
uint16_t Meter::SerialNumber() const {
    return SettingsSize() == 41 ? m_impl->Get16(21) : 0;
}
uint16_t Meter::Battery() const {
    return m_impl->battery;
}
uint32_t Meter::FreeMemory() const {
    return m_impl->FreeMemory();
}
uint16_t Meter::ClockConfiguration() const {
    return m_impl->clockConfiguration;
}
uint8_t Meter::Configuration() const {
    return m_impl->configuration;
}
void Meter::SetConfiguration(uint8_t value) {
    m_impl->configuration = value;
}

// The same seed gives the same contents. File count, reload value and end addresses become
// arbitrary too, which is why the code that reads them checks ranges first.
void Meter::MakeHostile(uint32_t seed) {
    std::mt19937 random(seed);
    for (auto& b : m_impl->memory)
        b = static_cast<uint8_t>(random());
    // A second seed keeps the live bytes from repeating the sequence just written to memory.
    m_impl->hostile.emplace(seed ^ 0xA5A5A5A5u);
}

void Meter::SetTimeSource(std::function<double()> now) {
    // An empty function returns the meter to the bus's time source. The clock offset is kept, so
    // the meter's clock jumps by the difference between the two sources.
    m_impl->now = std::move(now);
}

// For a request that returns data, the buffer must hold length bytes. Vendor requests to the meter
// carry all they need in value and index, so data is not used for them.
int Meter::Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                   uint8_t* data, uint16_t length) {
    // Bits 5 and 6 of the request type give its class, and zero means a standard USB request.
    if ((requestType & 0x60) == 0x00)
        return m_impl->StandardRequest(requestType, request, value, data, length);
    // Vendor requests addressed to the device only, in the direction the firmware expects.
    if (requestType == 0xC0 && IsInRequest(request))
        return m_impl->VendorIn(request, value, index, data, length);
    // 0x40 is a vendor request to the device going out, 0xC0 above the same coming in; any other
    // recipient or type falls through to the stall.
    if (requestType == 0x40 && IsOutRequest(request))
        return m_impl->VendorOut(request, value, index);
    return LIBUSB_ERROR_PIPE;
}

} // namespace sim

// The bus: which devices are plugged in, the faults a test has asked for, and the log of every
// setup packet that reached a device.
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "SimBusImpl.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

// A count of 0 means no fault, a positive count is used up one call at a time, and a negative one
// never runs out. With 2, two calls report the fault and the third does not.
bool TakeFault(int& times) {
    if (times == 0) return false;
    if (times > 0) --times;
    return true;
}

namespace {

// Looks up without inserting, so requests without a fault leave the map alone. A used-up entry
// stays at 0 and reports nothing.
bool TakeRequestFault(std::map<uint8_t, int>& faults, uint8_t request) {
    auto it = faults.find(request);
    return it != faults.end() && TakeFault(it->second);
}

} // namespace

// Seconds from the test's clock if one is set, otherwise from the system clock since its epoch.
double Bus::Impl::Now() const {
    if (now) return now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {

// Under LD_PRELOAD, DLS_SIM_LOG names a file that gets one line per packet as it crosses the
// bus ("bmRequestType bRequest wValue wIndex wLength result", hex), flushed at once so that
// a run killed halfway leaves its traffic behind.
void LogPacket([[maybe_unused]] const Packet& p) {
#if defined(DLS_SIM_SHARED)
    // Runs once, at the first packet, so later changes to the variable have no effect. An unset or
    // empty name turns logging off.
    static FILE* log = [] {
        const char* path = std::getenv("DLS_SIM_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (!log) return;
    std::fprintf(log, "%02x %02x %04x %04x %04x %d\n", p.requestType, p.request, p.value, p.index,
                 p.length, p.result);
    std::fflush(log);
#endif
}

} // namespace

// Destroys the meters, so references from AddMeter or meter end here. nextId is left running on
// purpose of identity: an id held from before must not match a device added later.
void Bus::Impl::Clear() {
    devices.clear();
    packets.clear();
    now = nullptr;
    // Marks handles opened earlier as stale, so closing one afterwards does not lower the new
    // count of open handles.
    ++epoch;
    openHandles = 0;
    failRequest.clear();
    timeoutRequest.clear();
    shortReply.clear();
    failSetConfiguration = 0;
    failOpen = 0;
    unplugAt.reset();
    unplugAfter.reset();
    directoryTriggers.clear();
    nextAddress = 2;
}

void Bus::Impl::CountDirectoryRead(size_t meterIndex) {
    // Taken out first: an action may add triggers or devices.
    std::vector<DirectoryTrigger> due;
    for (auto it = directoryTriggers.begin(); it != directoryTriggers.end();) {
        // Each trigger counts reads of whichever meter made them, and is removed when its count
        // reaches 0, so it fires once.
        if (--it->reads == 0) {
            due.push_back(std::move(*it));
            it = directoryTriggers.erase(it);
        } else {
            ++it;
        }
    }
    for (DirectoryTrigger& t : due)
        t.action(Bus::Instance(), meterIndex);
}

// Called from List and Find, so a due unplug takes effect at the next access to the bus rather
// than at its exact moment. Each schedule is cleared once carried out, which lets Plug bring the
// meter back for good.
void Bus::Impl::CheckScheduledUnplug() {
    if (unplugAfter && packets.size() >= unplugAfter->first) {
        for (Device& d : devices)
            if (d.meterIndex == static_cast<int>(unplugAfter->second)) d.plugged = false;
        unplugAfter.reset();
    }
    if (!unplugAt || Now() < unplugAt->first) return;
    const size_t meterIndex = unplugAt->second;
    unplugAt.reset();
    for (Device& d : devices)
        if (d.meterIndex == static_cast<int>(meterIndex)) d.plugged = false;
}

std::vector<const Bus::Impl::Device*> Bus::Impl::List() {
    CheckScheduledUnplug();
    std::vector<const Device*> list;
    for (const Device& d : devices)
        if (d.plugged) list.push_back(&d);
    return list;
}

// Matches the identity given at plugging in. Plug hands out a new one, so a handle from before a
// replug finds nothing and its calls report no device.
Bus::Impl::Device* Bus::Impl::Find(uint32_t id) {
    CheckScheduledUnplug();
    for (Device& d : devices)
        if (d.id == id && d.plugged) return &d;
    return nullptr;
}

int Bus::Impl::Open(uint32_t id) {
    Device* d = Find(id);
    if (!d) return LIBUSB_ERROR_NO_DEVICE;
    // Other devices are tested first and skip the fault, so opening them does not use up its
    // count.
    if (d->meter && TakeFault(failOpen)) return LIBUSB_ERROR_ACCESS;
    ++openHandles;
    return 0;
}

// Handles from before a Reset carry an older epoch and are ignored.
void Bus::Impl::Close(uint64_t handleEpoch) {
    if (handleEpoch == epoch && openHandles > 0) --openHandles;
}

// Runs one control transfer: planned faults are tried first, then the meter answers, and the
// outcome is logged and kept. A missing device returns before a packet is made, so it leaves no
// trace in Packets.
int Bus::Impl::Transfer(uint32_t id, const Setup& s, uint8_t* data, unsigned timeout) {
    Device* d = Find(id);
    if (!d) return LIBUSB_ERROR_NO_DEVICE;
    const bool in = (s.requestType & LIBUSB_ENDPOINT_IN) != 0;
    Packet p{s.requestType, s.request, s.value, s.index, s.length, timeout, {}, 0, d->meterIndex};
    if (!in && data) p.data.assign(data, data + s.length);

    // The device answers into a buffer of its own; only what it sends reaches the caller.
    std::vector<uint8_t> reply(s.length);
    int result;
    if (!d->meter) {
        // A device without a meter refuses every control request.
        result = LIBUSB_ERROR_PIPE;
    } else if (TakeRequestFault(timeoutRequest, s.request)) {
        // Timeouts are checked before failures, and neither reaches the meter, so its state stays
        // as it was. A request with both planned uses up its timeouts first.
        result = LIBUSB_ERROR_TIMEOUT;
    } else if (TakeRequestFault(failRequest, s.request)) {
        result = LIBUSB_ERROR_PIPE;
    } else {
        if (!in && data) std::copy(data, data + s.length, reply.begin());
        result =
            d->meter->Control(s.requestType, s.request, s.value, s.index, reply.data(), s.length);
        auto shortIt = shortReply.find(s.request);
        // The meter has already handled the whole request; just the count passed back is cut. The
        // fault is spent only on reads that returned data.
        if (in && result > 0 && shortIt != shortReply.end() && TakeFault(shortIt->second.second))
            result = std::min<int>(result, shortIt->second.first);
    }
    if (in && result > 0) {
        if (data) std::copy(reply.begin(), reply.begin() + result, data);
        p.data.assign(reply.begin(), reply.begin() + result);
    }
    if (!in && result >= 0) result = s.length; // the whole data stage went out
    p.result = result;
    LogPacket(p);
    packets.push_back(std::move(p));
    // A read that reaches the top of memory has read (the end of) the directory.
    constexpr uint32_t kTop = 0x1FFFF;
    // The low byte of the index supplies the bits above the 16-bit value. Index 1 with value
    // 0xFFC0 is 0x1FFC0, and 63 bytes from there end at kTop.
    const uint32_t address = (uint32_t{s.index & 0xFFu} << 16) | s.value;
    // Uses the result after any shortening, so a cut-off read does not count. The actions may
    // change the devices, so d must not be used after this call.
    if (in && d->meter && s.request == 23 && result > 0 &&
        address + static_cast<uint32_t>(result) == kTop && !directoryTriggers.empty())
        CountDirectoryRead(static_cast<size_t>(d->meterIndex));
    return result;
}

int Bus::Impl::SetConfiguration(uint32_t id, int configuration) {
    Device* d = Find(id);
    if (!d) return LIBUSB_ERROR_NO_DEVICE;
    // libusb takes -1 for unconfigured, which goes on the bus as 0.
    const uint16_t value = configuration < 0 ? 0 : static_cast<uint16_t>(configuration);
    Packet p{0x00, LIBUSB_REQUEST_SET_CONFIGURATION, value, 0, 0, 0, {}, 0, d->meterIndex};
    if (configuration > 1) {
        p.result = LIBUSB_ERROR_NOT_FOUND; // the kernel knows there is only configuration 1
        return p.result;                   // and never sends the request
    }
    // A planned failure leaves the meter's configuration unchanged, yet the packet is still logged
    // with its error.
    if (d->meter && TakeFault(failSetConfiguration)) {
        // The Linux backend turns the kernel's EPIPE into LIBUSB_ERROR_OTHER.
        p.result = LIBUSB_ERROR_OTHER;
    } else if (d->meter) {
        d->meter->SetConfiguration(static_cast<uint8_t>(value));
    }
    LogPacket(p);
    packets.push_back(p);
    return p.result;
}

int Bus::Impl::GetConfiguration(uint32_t id, int* configuration) {
    Device* d = Find(id);
    if (!d) return LIBUSB_ERROR_NO_DEVICE;
    // Read from the kernel's cached state, as sysfs gives it: no packet on the bus.
    *configuration = d->meter ? d->meter->Configuration() : 1;
    return 0;
}

Bus::Bus() : m_impl(std::make_unique<Impl>()) {}

// One bus serves the whole process, so devices, faults and packets last until Reset.
Bus& Bus::Instance() {
    static Bus bus;
    return bus;
}

Bus::Impl& Bus::impl() {
    return *m_impl;
}

void Bus::Reset() {
    m_impl->Clear();
}

Meter& Bus::AddMeter(uint16_t firmwareVersion) {
    Impl::Device d;
    d.vendor = 0x04D8;
    d.product = 0xFFFD;
    d.meter = std::make_unique<Meter>(firmwareVersion);
    Impl* impl = m_impl.get();
    // The meter asks the bus for the time at each call, so a clock set later reaches meters
    // already added. The raw pointer holds because Impl owns the meter.
    d.meter->SetTimeSource([impl] { return impl->Now(); });
    // Counted before the device is added, so meters are numbered from 0 and other devices take no
    // number.
    d.meterIndex = static_cast<int>(MeterCount());
    d.id = m_impl->nextId++;
    d.address = m_impl->nextAddress++;
    m_impl->devices.push_back(std::move(d));
    return *m_impl->devices.back().meter;
}

void Bus::AddOtherDevice(uint16_t vendor, uint16_t product) {
    Impl::Device d;
    d.vendor = vendor;
    d.product = product;
    d.id = m_impl->nextId++;
    d.address = m_impl->nextAddress++;
    m_impl->devices.push_back(std::move(d));
}

// Finds unplugged meters too, so a test can still inspect one that is off the bus.
Meter& Bus::meter(size_t i) {
    for (Impl::Device& d : m_impl->devices)
        if (d.meterIndex == static_cast<int>(i)) return *d.meter;
    throw std::out_of_range("no such simulated meter");
}

size_t Bus::MeterCount() const {
    return static_cast<size_t>(
        std::count_if(m_impl->devices.begin(), m_impl->devices.end(),
                      [](const Impl::Device& d) { return d.meter != nullptr; }));
}

// The entry and its meter are kept, so Plug brings back the same meter object.
void Bus::Unplug(size_t meterIndex) {
    for (Impl::Device& d : m_impl->devices)
        if (d.meterIndex == static_cast<int>(meterIndex)) d.plugged = false;
}

void Bus::Plug(size_t meterIndex) {
    // Plugged in again, the meter is enumerated afresh: new address, new identity.
    for (Impl::Device& d : m_impl->devices) {
        // A meter that is already plugged in keeps its identity, and handles to it stay good.
        if (d.meterIndex != static_cast<int>(meterIndex) || d.plugged) continue;
        d.plugged = true;
        d.id = m_impl->nextId++;
        d.address = m_impl->nextAddress++;
        d.meter->SetConfiguration(1);
    }
}

// Changes where the device appears but not its id, so open handles keep working.
void Bus::Place(size_t meterIndex, uint8_t busNumber, uint8_t address) {
    for (Impl::Device& d : m_impl->devices)
        if (d.meterIndex == static_cast<int>(meterIndex)) {
            d.bus = busNumber;
            d.address = address;
        }
}

// Replaces any earlier count for this request rather than adding to it; a negative count lasts
// until it is replaced or the bus is reset.
void Bus::FailRequest(uint8_t request, int times) {
    m_impl->failRequest[request] = times;
}
void Bus::FailSetConfiguration(int times) {
    m_impl->failSetConfiguration = times;
}
void Bus::FailOpen(int times) {
    m_impl->failOpen = times;
}

void Bus::ShortReply(uint8_t request, uint16_t bytes, int times) {
    m_impl->shortReply[request] = {bytes, times};
}

void Bus::TimeoutRequest(uint8_t request, int times) {
    m_impl->timeoutRequest[request] = times;
}

// Compared with the whole packet list, not counted from this call: with 10 packets kept, a count
// of 12 lets two more through. ClearPackets starts the list again from 0.
void Bus::UnplugAfterPackets(size_t count, size_t meterIndex) {
    m_impl->unplugAfter = std::make_pair(count, meterIndex);
}

void Bus::UnplugAt(double when, size_t meterIndex) {
    m_impl->unplugAt = std::make_pair(when, meterIndex);
}

// Gives each meter present now its own seed: from 5, three meters get 5, 6 and 7.
void Bus::Hostile(uint32_t seed) {
    uint32_t n = 0;
    for (Impl::Device& d : m_impl->devices)
        if (d.meter) d.meter->MakeHostile(seed + n++);
}

void Bus::AfterDirectoryReads(size_t reads, std::function<void(Bus&, size_t)> action) {
    // A count of 0 is raised to 1, because a trigger fires when its lowered count is exactly 0.
    m_impl->directoryTriggers.push_back({reads == 0 ? 1 : reads, std::move(action)});
}

// An empty function returns the bus to the system clock.
void Bus::SetTimeSource(std::function<double()> now) {
    m_impl->now = std::move(now);
}
double Bus::Now() const {
    return m_impl->Now();
}
const std::vector<Packet>& Bus::Packets() const {
    return m_impl->packets;
}
void Bus::ClearPackets() {
    m_impl->packets.clear();
}
int Bus::OpenHandles() const {
    return m_impl->openHandles;
}

} // namespace sim

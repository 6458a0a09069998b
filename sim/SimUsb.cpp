// A stand-in for libusb-1.0 that serves the simulated bus. Linked statically into the tests;
// built as a shared library (DLS_SIM_SHARED) it replaces the real one under LD_PRELOAD.
// Everything sits in one extern "C" block so a signature that drifts from the header is an
// error instead of a C++ overload that silently replaces nothing.
#include <libusb-1.0/libusb.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SimBusImpl.h"

// Carries no data, because all contexts share the one simulated bus. It only gives the caller a
// pointer to hold and pass to libusb_exit.
struct libusb_context {
    int unused = 0;
};

// A snapshot of one simulated device, taken at enumeration. Calls that need the live device look
// it up on the bus by id, so this object can outlive an unplug without pointing at anything stale.
struct libusb_device {
    int refs = 1;
    uint32_t id = 0;
    uint8_t bus = 1;
    uint8_t address = 0;
    libusb_device_descriptor descriptor{};
};

// Owns one reference on its device. The epoch is the bus's value at the time of opening and is
// handed back to the bus on close.
struct libusb_device_handle {
    libusb_device* device = nullptr;
    uint64_t epoch = 0;
};

namespace {

// The way from the C functions to the simulated bus. The loader inside uses sim::Bus::Instance()
// directly, because calling this function again while its static is being initialised would
// re-enter that initialisation.
sim::Bus::Impl& Bus() {
#if defined(DLS_SIM_SHARED)
    // The program under LD_PRELOAD knows nothing of the simulator: the scenario comes from our
    // own environment variable, loaded on first use.
    static const bool loaded = [] {
        const char* env = std::getenv("DLS_SIM_SCENARIO");
        // An unset and an empty variable both select the demo.
        const std::string scenario = env && *env ? env : "demo";
        if (!sim::Bus::Instance().LoadScenario(scenario)) {
            std::fprintf(stderr, "dlssim: unknown scenario \"%s\", the bus stays empty\n",
                         scenario.c_str());
        }
        // The value carries no result: it is true even after a failed load, so the load is tried
        // once and the program goes on.
        return true;
    }();
    (void)loaded;
#endif
    return sim::Bus::Instance().impl();
}

// Returns a new object with one reference, which belongs to the caller. Two enumerations therefore
// give different pointers for the same device, and only the id ties them together.
libusb_device* MakeDevice(const sim::Bus::Impl::Device& d) {
    auto* dev = new libusb_device;
    dev->id = d.id;
    dev->bus = d.bus;
    dev->address = d.address;
    // A meter reports its firmware version as the USB release number, so a program can read it
    // without opening the device; other devices report 1.00.
    const uint16_t release = d.meter ? d.meter->FirmwareVersion() : 0x0100;
    const auto bytes = sim::DeviceDescriptorBytes(d.vendor, d.product, release);
    // The copy below relies on the struct having exactly the 18 bytes of the wire format, with no
    // padding.
    static_assert(sizeof(libusb_device_descriptor) == 18);
    std::memcpy(&dev->descriptor, bytes.data(), sizeof dev->descriptor);
    // Multi-byte fields arrive in host order from libusb.
    dev->descriptor.bcdUSB = 0x0200;
    dev->descriptor.idVendor = d.vendor;
    dev->descriptor.idProduct = d.product;
    dev->descriptor.bcdDevice = release;
    return dev;
}

constexpr int kNotFound = LIBUSB_ERROR_NOT_FOUND;

} // namespace

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    // Touching the bus here makes the shared build load its scenario at init and not at some later
    // call.
    Bus();
    if (ctx) *ctx = new (std::nothrow) libusb_context;
    // A null ctx asks for the default context, which needs no allocation and so cannot run out of
    // memory.
    return ctx && !*ctx ? LIBUSB_ERROR_NO_MEM : LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx) {
    delete ctx;
}

void LIBUSB_CALL libusb_set_debug(libusb_context*, int) {}

void LIBUSB_CALL libusb_set_log_cb(libusb_context*, libusb_log_cb, int) {}

// The variable arguments are never read, so any option with any value is accepted and has no
// effect.
int LIBUSB_CALL libusb_set_option(libusb_context*, enum libusb_option, ...) {
    return LIBUSB_SUCCESS;
}

const struct libusb_version* LIBUSB_CALL libusb_get_version(void) {
    // Static, because the caller keeps the pointer and never frees it.
    static const libusb_version version{1, 0, 26, 0, "-sim", "simulated meter"};
    return &version;
}

// Only the capability query itself is supported. Hotplug gets 0, so a program that asks first
// knows that it has to poll the device list.
int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
    return capability == LIBUSB_CAP_HAS_CAPABILITY ? 1 : 0;
}

const char* LIBUSB_CALL libusb_error_name(int code) {
    switch (code) {
    case LIBUSB_SUCCESS:
        return "LIBUSB_SUCCESS";
    case LIBUSB_ERROR_IO:
        return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_INVALID_PARAM:
        return "LIBUSB_ERROR_INVALID_PARAM";
    case LIBUSB_ERROR_ACCESS:
        return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE:
        return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_NOT_FOUND:
        return "LIBUSB_ERROR_NOT_FOUND";
    case LIBUSB_ERROR_BUSY:
        return "LIBUSB_ERROR_BUSY";
    case LIBUSB_ERROR_TIMEOUT:
        return "LIBUSB_ERROR_TIMEOUT";
    case LIBUSB_ERROR_OVERFLOW:
        return "LIBUSB_ERROR_OVERFLOW";
    case LIBUSB_ERROR_PIPE:
        return "LIBUSB_ERROR_PIPE";
    case LIBUSB_ERROR_INTERRUPTED:
        return "LIBUSB_ERROR_INTERRUPTED";
    case LIBUSB_ERROR_NO_MEM:
        return "LIBUSB_ERROR_NO_MEM";
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return "LIBUSB_ERROR_NOT_SUPPORTED";
    case LIBUSB_ERROR_OTHER:
        return "LIBUSB_ERROR_OTHER";
    default:
        return "**UNKNOWN**";
    }
}

// The texts are English whatever libusb_setlocale was given, since that call ignores its argument.
const char* LIBUSB_CALL libusb_strerror(int code) {
    switch (code) {
    case LIBUSB_SUCCESS:
        return "Success";
    case LIBUSB_ERROR_IO:
        return "Input/Output Error";
    case LIBUSB_ERROR_INVALID_PARAM:
        return "Invalid parameter";
    case LIBUSB_ERROR_ACCESS:
        return "Access denied (insufficient permissions)";
    case LIBUSB_ERROR_NO_DEVICE:
        return "No such device (it may have been disconnected)";
    case LIBUSB_ERROR_NOT_FOUND:
        return "Entity not found";
    case LIBUSB_ERROR_BUSY:
        return "Resource busy";
    case LIBUSB_ERROR_TIMEOUT:
        return "Operation timed out";
    case LIBUSB_ERROR_OVERFLOW:
        return "Overflow";
    case LIBUSB_ERROR_PIPE:
        return "Pipe error";
    case LIBUSB_ERROR_INTERRUPTED:
        return "System call interrupted (perhaps due to signal)";
    case LIBUSB_ERROR_NO_MEM:
        return "Insufficient memory";
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return "Operation not supported or unimplemented on this platform";
    case LIBUSB_ERROR_OTHER:
        return "Other error";
    default:
        return "Unknown error";
    }
}

int LIBUSB_CALL libusb_setlocale(const char*) {
    return LIBUSB_SUCCESS;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
    if (!list) return LIBUSB_ERROR_INVALID_PARAM;
    const auto devices = Bus().List();
    // The extra zeroed slot is the null terminator on which the loops over the list stop. An empty
    // bus thus still yields a valid list. The memory comes from calloc because
    // libusb_free_device_list releases it with free.
    auto** out = static_cast<libusb_device**>(std::calloc(devices.size() + 1, sizeof(void*)));
    if (!out) return LIBUSB_ERROR_NO_MEM;
    for (size_t i = 0; i < devices.size(); ++i)
        out[i] = MakeDevice(*devices[i]);
    *list = out;
    // The count leaves out the terminator.
    return static_cast<ssize_t>(devices.size());
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev) {
    // The object goes with its last reference, whether a list, a handle or the program held it.
    if (dev && --dev->refs == 0) delete dev;
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev) {
    if (dev) ++dev->refs;
    return dev;
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices) {
    if (!list) return;
    // Drops only the list's own references; a device that was opened lives on through its handle.
    // With 0 the caller keeps those references and must release them itself.
    if (unref_devices)
        for (libusb_device** d = list; *d; ++d)
            libusb_unref_device(*d);
    std::free(list);
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev,
                                             struct libusb_device_descriptor* desc) {
    if (!dev || !desc) return LIBUSB_ERROR_INVALID_PARAM;
    *desc = dev->descriptor; // cached at enumeration: still there after an unplug
    return LIBUSB_SUCCESS;
}

// Builds the same descriptor for each device: one configuration with value 1 and one
// vendor-specific interface without endpoints. Its total length of 18 is 9 bytes of configuration
// plus 9 of interface. The caller releases it with libusb_free_config_descriptor.
static int MakeConfigDescriptor(libusb_device* dev, struct libusb_config_descriptor** config) {
    if (!dev || !config) return LIBUSB_ERROR_INVALID_PARAM;
    auto* c = new (std::nothrow) libusb_config_descriptor{};
    auto* iface = new (std::nothrow) libusb_interface{};
    auto* alt = new (std::nothrow) libusb_interface_descriptor{};
    // If one allocation fails the other two are released; deleting a null pointer does nothing.
    if (!c || !iface || !alt) {
        delete c;
        delete iface;
        delete alt;
        return LIBUSB_ERROR_NO_MEM;
    }
    *alt = {9, LIBUSB_DT_INTERFACE, 0, 0, 0, LIBUSB_CLASS_VENDOR_SPEC, 0, 0, 0, nullptr, nullptr,
            0};
    iface->altsetting = alt;
    iface->num_altsetting = 1;
    *c = {9, LIBUSB_DT_CONFIG, 18, 1, 1, 0, 0x80, 50, iface, nullptr, 0};
    *config = c;
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device* dev,
                                                    struct libusb_config_descriptor** config) {
    // The bus is not asked, so the answer stays the same after an unplug or a
    // libusb_set_configuration.
    return MakeConfigDescriptor(dev, config);
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* dev, uint8_t config_index,
                                             struct libusb_config_descriptor** config) {
    // Indexes count from 0, while the configuration value used by the next function is 1 for this
    // same configuration.
    return config_index == 0 ? MakeConfigDescriptor(dev, config) : kNotFound;
}

int LIBUSB_CALL libusb_get_config_descriptor_by_value(libusb_device* dev,
                                                      uint8_t bConfigurationValue,
                                                      struct libusb_config_descriptor** config) {
    return bConfigurationValue == 1 ? MakeConfigDescriptor(dev, config) : kNotFound;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config) {
    if (!config) return;
    // Frees from the inside out, since each pointer is read through the object that holds it. The
    // plain deletes match the single objects that MakeConfigDescriptor allocates.
    delete config->interface->altsetting;
    delete config->interface;
    delete config;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev) {
    return dev ? dev->bus : 0;
}

uint8_t LIBUSB_CALL libusb_get_port_number(libusb_device* dev) {
    // There is no hub layout to report, so the device address doubles as the port number.
    return dev ? dev->address : 0;
}

int LIBUSB_CALL libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers,
                                        int port_numbers_len) {
    // Null arguments get the same overflow code as a buffer that is too short.
    if (!dev || !port_numbers || port_numbers_len < 1) return LIBUSB_ERROR_OVERFLOW;
    port_numbers[0] = dev->address;
    return 1;
}

libusb_device* LIBUSB_CALL libusb_get_parent(libusb_device*) {
    return nullptr;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) {
    return dev ? dev->address : 0;
}

int LIBUSB_CALL libusb_get_device_speed(libusb_device*) {
    return LIBUSB_SPEED_FULL;
}

int LIBUSB_CALL libusb_get_max_packet_size(libusb_device*, unsigned char) {
    return LIBUSB_ERROR_NOT_FOUND; // no endpoints besides endpoint 0
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** dev_handle) {
    if (!dev || !dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    // The bus decides whether the device can be opened. On an error its code goes straight to the
    // caller and *dev_handle stays untouched.
    const int r = Bus().Open(dev->id);
    if (r != 0) return r;
    auto* h = new libusb_device_handle;
    // This reference keeps the device alive after the program frees the list it came from.
    h->device = libusb_ref_device(dev);
    h->epoch = Bus().epoch;
    *dev_handle = h;
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle) {
    if (!dev_handle) return;
    // The bus is told first and the handle deleted last, because both earlier steps still read
    // from it.
    Bus().Close(dev_handle->epoch);
    libusb_unref_device(dev_handle->device);
    delete dev_handle;
}

libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* dev_handle) {
    // The pointer is borrowed: no reference is added, so a caller that keeps it beyond the close
    // must take its own.
    return dev_handle ? dev_handle->device : nullptr;
}

libusb_device_handle* LIBUSB_CALL libusb_open_device_with_vid_pid(libusb_context*,
                                                                  uint16_t vendor_id,
                                                                  uint16_t product_id) {
    libusb_device** list = nullptr;
    if (libusb_get_device_list(nullptr, &list) < 0) return nullptr;
    libusb_device_handle* handle = nullptr;
    // Takes the first match that opens. If opening fails, handle stays null and the search goes on
    // to the next device with the same ids.
    for (libusb_device** d = list; *d && !handle; ++d) {
        if ((*d)->descriptor.idVendor == vendor_id && (*d)->descriptor.idProduct == product_id)
            if (libusb_open(*d, &handle) != 0) handle = nullptr;
    }
    // Releases the list and its references; the opened device survives through the one that
    // libusb_open took.
    libusb_free_device_list(list, 1);
    return handle;
}

int LIBUSB_CALL libusb_get_configuration(libusb_device_handle* dev_handle, int* config) {
    if (!dev_handle || !config) return LIBUSB_ERROR_INVALID_PARAM;
    return Bus().GetConfiguration(dev_handle->device->id, config);
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* dev_handle, int configuration) {
    if (!dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    return Bus().SetConfiguration(dev_handle->device->id, configuration);
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* dev_handle, int interface_number) {
    if (!dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    // The lookup comes first, so a device that is gone gives NO_DEVICE even for a wrong interface
    // number. No claim is recorded, so claiming twice succeeds.
    if (!Bus().Find(dev_handle->device->id)) return LIBUSB_ERROR_NO_DEVICE;
    return interface_number == 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* dev_handle, int interface_number) {
    // With no claim recorded there is nothing to undo. Releasing makes the same checks and
    // succeeds even without an earlier claim.
    return libusb_claim_interface(dev_handle, interface_number);
}

int LIBUSB_CALL libusb_set_interface_alt_setting(libusb_device_handle* dev_handle,
                                                 int interface_number, int alternate_setting) {
    // The descriptor offers only alternate setting 0, so other settings are refused before the
    // device is looked up.
    if (alternate_setting != 0) return LIBUSB_ERROR_NOT_FOUND;
    return libusb_claim_interface(dev_handle, interface_number);
}

int LIBUSB_CALL libusb_clear_halt(libusb_device_handle* dev_handle, unsigned char) {
    if (!dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    return Bus().Find(dev_handle->device->id) ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_reset_device(libusb_device_handle* dev_handle) {
    // A reset changes nothing on the bus; it only reports whether the device is still there.
    return libusb_clear_halt(dev_handle, 0);
}

int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle* dev_handle, int) {
    if (!dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    // 0 means that no kernel driver holds the interface, so a program that checks first has
    // nothing to detach.
    return Bus().Find(dev_handle->device->id) ? 0 : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle*, int) {
    // The code libusb uses when no kernel driver was attached, in keeping with the 0 from
    // libusb_kernel_driver_active.
    return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle*, int) {
    return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int) {
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type,
                                        uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                                        unsigned char* data, uint16_t wLength,
                                        unsigned int timeout) {
    // A null data pointer is fine only for a transfer without a data stage.
    if (!dev_handle || (wLength > 0 && !data)) return LIBUSB_ERROR_INVALID_PARAM;
    const sim::Bus::Impl::Setup setup{request_type, bRequest, wValue, wIndex, wLength};
    // The bus does the work and its result is returned unchanged. It gets the device id and not
    // the handle, so the lookup is made afresh for each transfer.
    return Bus().Transfer(dev_handle->device->id, setup, data, timeout);
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle*, unsigned char, unsigned char*, int,
                                     int*, unsigned int) {
    return LIBUSB_ERROR_NOT_FOUND; // the meter has no bulk endpoints
}

int LIBUSB_CALL libusb_interrupt_transfer(libusb_device_handle*, unsigned char, unsigned char*, int,
                                          int*, unsigned int) {
    return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle,
                                                   uint8_t desc_index, unsigned char* data,
                                                   int length) {
    if (!dev_handle || !data || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    // A descriptor states its length in one byte, so 255 bytes hold the longest one.
    unsigned char raw[255];
    // A standard device-to-host request, with the descriptor type in the high byte of wValue and
    // the string index in the low byte. The language is fixed to US English, without first asking
    // the device which ones it has.
    const sim::Bus::Impl::Setup setup{0x80, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                      static_cast<uint16_t>(LIBUSB_DT_STRING << 8 | desc_index),
                                      0x0409, sizeof raw};
    const int r = Bus().Transfer(dev_handle->device->id, setup, raw, 1000);
    if (r < 0) return r;
    // The first two bytes are length and type; a reply without them, or of another type, is an I/O
    // error.
    if (r < 2 || raw[1] != LIBUSB_DT_STRING) return LIBUSB_ERROR_IO;
    int n = 0;
    // Characters arrive as UTF-16, low byte first, and those outside ASCII become a question mark.
    // A 10-byte reply holds 4 characters, of which a buffer of length 4 gets 3, since one place is
    // kept for the terminator. An odd last byte is ignored.
    for (int i = 2; i + 1 < r && n < length - 1; i += 2)
        data[n++] = raw[i + 1] == 0 && raw[i] < 0x80 ? raw[i] : '?';
    data[n] = 0;
    // The count leaves out the terminator, so a buffer of length 1 gives an empty string and 0.
    return n;
}

} // extern "C"

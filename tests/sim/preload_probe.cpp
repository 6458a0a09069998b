// Linked against the real libusb-1.0 and run with the stand-in preloaded (DLS_SIM_SCENARIO=demo):
// finds the meter and reads what a download starts with. Exit status 0 when all is as expected.
#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <cstring>

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "preload probe: %s\n", what);
    return 1;
}

} // namespace

int main() {
    const libusb_version* version = libusb_get_version();
    // Checked before the bus is touched: the description string is how the probe tells which
    // library the loader bound.
    if (!version || !version->describe || std::strcmp(version->describe, "simulated meter") != 0)
        return Fail("the stand-in is not the one answering");

    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return Fail("init");
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    libusb_device_handle* handle = nullptr;
    // Stops at the first handle that opens. A negative count, which is how libusb reports an
    // error, skips the loop and ends in the "no meter" failure.
    for (ssize_t i = 0; i < n && !handle; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == 0x04D8 &&
            d.idProduct == 0xFFFD && libusb_open(list[i], &handle) != 0)
            handle = nullptr;
    }
    // The open handle holds its own reference to the device, so the list can go.
    libusb_free_device_list(list, 1);
    if (!handle) return Fail("no meter on the bus");

    int status = 0;
    unsigned char buffer[41] = {};
    // From here a failure is kept in status instead of returned, so that the handle and context
    // are still released.
    if (libusb_set_configuration(handle, 1) != 0) status = Fail("set configuration");
    if (libusb_control_transfer(handle, 0xC0, 41, 0, 0, buffer, 2, 500) != 2 ||
        (buffer[0] | buffer[1] << 8) != 0x0403)
        status = Fail("firmware version");
    // Bytes 2 and 3 hold the recording count, low byte first.
    if (libusb_control_transfer(handle, 0xC0, 23, 0, 41 << 8, buffer, 41, 1000) != 41 ||
        (buffer[2] | buffer[3] << 8) != 3)
        status = Fail("the demo meter should hold three recordings");
    libusb_close(handle);
    libusb_exit(ctx);
    return status;
}

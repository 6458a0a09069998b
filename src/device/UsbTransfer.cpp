/*
 * Performs one blocking libusb control transfer from a setup packet's fields; a null handle yields
 * LIBUSB_ERROR_NO_DEVICE before libusb is called.
 */
#include "device/UsbTransfer.h"

#include <libusb-1.0/libusb.h>

int ControlTransfer(libusb_device_handle* handle, const SetupPacket& setup, uint8_t* data) {
    if (!handle) return LIBUSB_ERROR_NO_DEVICE;
    return libusb_control_transfer(handle, setup.requestType, setup.request, setup.value,
                                   setup.index, data, setup.length, setup.timeout);
}

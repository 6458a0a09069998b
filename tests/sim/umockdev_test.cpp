// The program's link to the meter over the real libusb-1.0 Linux backend. umockdev stands in
// for the kernel: a usb_device node whose usbfs ioctls are answered by the simulated meter.
// Run under umockdev-wrapper.
#include <gtest/gtest.h>

#include <libusb-1.0/libusb.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "SimBusImpl.h"
#include "device/VornUSB.h"

namespace {

// Has to agree with the N:, DEVNAME, BUSNUM and DEVNUM entries of the device description below, or
// the ioctl handler would be attached to a node libusb does not open.
constexpr const char* kNode = "/dev/bus/usb/001/007";

// Lower-case, two digits a byte and no separators, as the H: attribute of a umockdev description
// wants it: {0x04, 0xD8} becomes "04d8".
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// What the kernel's usbfs would do with the meter behind it: control URBs go to the model, a
// URB the meter does not answer waits until it is discarded.
class UsbfsMeter {
  public:
    // One logged ioctl. Requests without a value of interest are logged with 0, and requestType is
    // filled for well-formed control URBs.
    struct Ioctl {
        unsigned long request;
        unsigned value; // SETCONFIGURATION: the configuration; SUBMITURB: bRequest
        uint8_t requestType = 0;
    };

    // Describes the meter to umockdev and attaches the handler. The descriptors attribute holds
    // the device descriptor followed directly by the configuration descriptor, the layout of the
    // sysfs file that libusb parses. The node must be in the testbed before a handler can be
    // attached to it.
    UsbfsMeter() : m_testbed(umockdev_testbed_new()) {
        auto descriptors = sim::DeviceDescriptorBytes(0x04D8, 0xFFFD, 0x0403);
        const auto config = sim::ConfigDescriptorBytes();
        descriptors.insert(descriptors.end(), config.begin(), config.end());
        const std::string device = "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
                                   "N: bus/usb/001/007\n"
                                   "E: DEVNAME=/dev/bus/usb/001/007\n"
                                   "E: DEVTYPE=usb_device\n"
                                   "E: SUBSYSTEM=usb\n"
                                   "E: PRODUCT=4d8/fffd/403\n"
                                   "E: BUSNUM=001\n"
                                   "E: DEVNUM=007\n"
                                   "A: busnum=1\\n\n"
                                   "A: devnum=7\\n\n"
                                   "A: speed=12\\n\n"
                                   "A: bConfigurationValue=1\\n\n"
                                   "A: idVendor=04d8\\n\n"
                                   "A: idProduct=fffd\\n\n"
                                   "H: descriptors=" +
                                   Hex(descriptors) + "\n";
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(m_testbed, device.c_str(), &error)) Fail(error);
        m_handler = umockdev_ioctl_base_new();
        // The handler keeps a raw pointer to this object, so the object must stay at its address
        // until it is destroyed; the fixture holds it through a unique_ptr.
        g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&UsbfsMeter::OnIoctl), this);
        if (!umockdev_testbed_attach_ioctl(m_testbed, kNode, m_handler, &error)) Fail(error);
    }

    ~UsbfsMeter() {
        // Detached before the queues are emptied, so that no ioctl is handled while the URBs in
        // them are being released.
        umockdev_testbed_detach_ioctl(m_testbed, kNode, nullptr);
        for (auto* urb : m_ready)
            g_object_unref(urb);
        for (auto* urb : m_waiting)
            g_object_unref(urb);
        g_object_unref(m_handler);
        g_object_unref(m_testbed);
    }

    // Returns a copy taken under the lock, so a test can walk it while further ioctls are being
    // logged.
    std::vector<Ioctl> Log() {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    std::vector<unsigned> Configurations() {
        std::vector<unsigned> values;
        for (const Ioctl& i : Log())
            if (i.request == USBDEVFS_SETCONFIGURATION) values.push_back(i.value);
        return values;
    }
    // Takes the lock through Log(). The mutex is not recursive, so this and Configurations() must
    // not be called from within Handle().
    size_t Count(unsigned long request) {
        const auto log = Log();
        return static_cast<size_t>(std::count_if(
            log.begin(), log.end(), [&](const Ioctl& i) { return i.request == request; }));
    }

  private:
    static void Fail(GError* error) {
        ADD_FAILURE() << "umockdev: " << (error ? error->message : "?");
        if (error) g_error_free(error);
    }

    // Looked up anew for each request. at() throws on an empty device list, so a meter must be on
    // the bus before the first ioctl that needs it.
    static uint32_t MeterId() { return sim::Bus::Instance().impl().devices.at(0).id; }

    // TRUE tells umockdev that the request has been dealt with, which holds because each path
    // through Handle() completes the client.
    static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        static_cast<UsbfsMeter*>(self)->Handle(client);
        return TRUE;
    }

    // Answers one ioctl from the model. The lock is held throughout, also during Submit(), and
    // guards the log and both URB queues. Each path must call complete exactly once, since the
    // caller is blocked in its ioctl until then.
    void Handle(UMockdevIoctlClient* client) {
        std::lock_guard lock(m_mutex);
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        auto& bus = sim::Bus::Instance().impl();
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            m_log.push_back({request, 0});
            UMockdevIoctlData* caps =
                umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
            if (caps) {
                // No capability bits are set, so libusb uses none of the optional usbfs features.
                std::memset(caps->data, 0, sizeof(uint32_t));
                g_object_unref(caps);
            }
            umockdev_ioctl_client_complete(client, caps ? 0 : -1, caps ? 0 : EFAULT);
            return;
        }
        case USBDEVFS_SETCONFIGURATION: {
            unsigned value = 0;
            UMockdevIoctlData* in = umockdev_ioctl_data_resolve(arg, 0, sizeof value, nullptr);
            if (!in) {
                umockdev_ioctl_client_complete(client, -1, EFAULT);
                return;
            }
            std::memcpy(&value, in->data, sizeof value);
            g_object_unref(in);
            // Logged after the argument has been read, so that Configurations() lists values that
            // really arrived.
            m_log.push_back({request, value});
            const int r = bus.SetConfiguration(MeterId(), static_cast<int>(value));
            // ENODEV comes back from libusb as LIBUSB_ERROR_NO_DEVICE. Other refusals become
            // EPIPE, which libusb does not single out for this ioctl and reports as
            // LIBUSB_ERROR_OTHER; the stall test checks that.
            if (r == LIBUSB_ERROR_NO_DEVICE)
                umockdev_ioctl_client_complete(client, -1, ENODEV);
            else if (r < 0)
                umockdev_ioctl_client_complete(client, -1, EPIPE);
            else
                umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
        case USBDEVFS_SUBMITURB:
            Submit(client, arg);
            return;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            // EAGAIN is how usbfs says that nothing has finished yet. Such an empty reap is not
            // logged.
            if (m_ready.empty()) {
                umockdev_ioctl_client_complete(client, -1, EAGAIN);
                return;
            }
            {
                // The argument is the address of the caller's pointer that receives the URB.
                m_log.push_back({request, 0});
                UMockdevIoctlData* out =
                    umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
                if (!out) {
                    umockdev_ioctl_client_complete(client, -1, EFAULT);
                    return;
                }
                // The caller gets back the address of the URB it submitted, by which libusb finds
                // its transfer again. The queue's reference is given up after the pointer has been
                // stored.
                umockdev_ioctl_data_set_ptr(out, 0, m_ready.front());
                g_object_unref(out);
                g_object_unref(m_ready.front());
                m_ready.pop_front();
                umockdev_ioctl_client_complete(client, 0, 0);
                return;
            }
        case USBDEVFS_DISCARDURB:
            m_log.push_back({request, 0});
            // With nothing waiting there is nothing to cancel, and EINVAL is the kernel's answer
            // for a URB that is no longer pending.
            if (m_waiting.empty()) {
                umockdev_ioctl_client_complete(client, -1, EINVAL);
                return;
            }
            // A discarded URB is not dropped: it ends with -ENOENT, as in the kernel, and moves to
            // the ready queue together with its reference. The next reap delivers it, and libusb
            // can then finish the transfer as timed out. The URB that has waited longest is the
            // one taken.
            reinterpret_cast<usbdevfs_urb*>(m_waiting.front()->data)->status = -ENOENT;
            m_ready.push_back(m_waiting.front());
            m_waiting.pop_front();
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        // ENOTTY is the usual reply to an ioctl a driver does not know. The request is logged, so
        // a test can still find it.
        default:
            m_log.push_back({request, 0});
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
        }
    }

    // The ioctl's argument is the URB's address; the URB holds the buffer's address.
    void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
        // Runs one control URB against the model at once and queues the result for a later reap.
        // The reference to urbData passes to one of the queues or is released before returning.
        GError* error = nullptr;
        UMockdevIoctlData* urbData =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
        if (!urbData) {
            Fail(error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        UMockdevIoctlData* buffer = nullptr;
        // A control buffer has to hold at least the 8-byte setup packet. Shorter URBs and other
        // transfer types leave buffer null and are refused below with EINVAL.
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->buffer_length >= 8) {
            // Follows the pointer stored in the URB's buffer field and brings in buffer_length
            // bytes from the caller's memory.
            buffer = umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                                 static_cast<gsize>(urb->buffer_length), &error);
            if (!buffer) Fail(error);
        }
        if (!buffer) {
            // 0xFFFF cannot be mistaken for a request, because bRequest is a single byte.
            m_log.push_back({USBDEVFS_SUBMITURB, 0xFFFF});
            g_object_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        // The buffer starts with the setup packet, little-endian, then the data stage.
        const uint8_t* b = buffer->data;
        // For example C0 29 00 00 00 00 02 00 is request type 0xC0, request 41, value 0, index 0
        // and length 2, the firmware version read.
        const sim::Bus::Impl::Setup setup{b[0], b[1], static_cast<uint16_t>(b[2] | b[3] << 8),
                                          static_cast<uint16_t>(b[4] | b[5] << 8),
                                          static_cast<uint16_t>(b[6] | b[7] << 8)};
        m_log.push_back({USBDEVFS_SUBMITURB, setup.request, setup.requestType});
        // The reply is written behind the setup packet, in the same buffer, which is where libusb
        // looks for the data stage.
        const int r = sim::Bus::Instance().impl().Transfer(MeterId(), setup, buffer->data + 8, 0);
        g_object_unref(buffer);
        // A missing meter fails the submission itself, so no URB is queued and none will be
        // reaped.
        if (r == LIBUSB_ERROR_NO_DEVICE) {
            g_object_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        // The submission succeeds although no answer will come. The URB stays here until libusb's
        // own timeout makes it send DISCARDURB.
        if (r == LIBUSB_ERROR_TIMEOUT) {
            m_waiting.push_back(urbData);
        } else {
            // A stall is reported in the URB's status while the ioctl succeeds, and libusb turns
            // -EPIPE into LIBUSB_ERROR_PIPE. actual_length counts the data stage without the 8
            // setup bytes.
            urb->status = r < 0 ? -EPIPE : 0;
            urb->actual_length = r < 0 ? 0 : r;
            m_ready.push_back(urbData);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
    }

    UMockdevTestbed* m_testbed;
    UMockdevIoctlBase* m_handler = nullptr;
    std::mutex m_mutex;
    std::vector<Ioctl> m_log;
    // Each entry owns one reference. Finished URBs wait in m_ready to be reaped, unanswered ones
    // in m_waiting to be discarded.
    std::deque<UMockdevIoctlData*> m_ready, m_waiting;
};

class UmockdevTest : public ::testing::Test {
  protected:
    // The bus is a singleton that outlives each test, so it is reset first. The meter is added
    // before the node exists, because the ioctl handler looks up the first device.
    void SetUp() override {
        bus.Reset();
        bus.AddMeter(0x0403);
        usbfs = std::make_unique<UsbfsMeter>();
    }
    void TearDown() override {
        // The handler goes before the bus is emptied, as it reads the bus's device list.
        usbfs.reset();
        bus.Reset();
    }

    sim::Bus& bus = sim::Bus::Instance();
    std::unique_ptr<UsbfsMeter> usbfs;
};

TEST_F(UmockdevTest, GoodExchangeSelectsConfigurationTheSystemsWay) {
    VornUSB link;
    EXPECT_EQ(link.ReadFirmwareVersion(), std::optional<uint16_t>(0x0403));
    const auto settings = link.ReadMemory(0, 300); // three chunks
    ASSERT_TRUE(settings.has_value());
    const auto& memory = bus.meter(0).Memory();
    EXPECT_EQ(*settings, std::vector<uint8_t>(memory.begin(), memory.begin() + 300));
    // Written through the link and read back from the model, which shows that the rate and the
    // unit both arrived.
    EXPECT_TRUE(link.SetSampleRateAndUnit(0xF19A, 'p'));
    EXPECT_EQ(bus.meter(0).Reload(), 0xF19A);
    EXPECT_EQ(bus.meter(0).PressureUnit(), 'p');

    // Configuration 1 through the SETCONFIGURATION ioctl at the search, never as a control
    // request of the program's own.
    EXPECT_EQ(usbfs->Configurations(), std::vector<unsigned>{1});
    for (const auto& i : usbfs->Log()) {
        if (i.request == USBDEVFS_SUBMITURB) {
            EXPECT_NE(i.value, 9u) << "hand-made request 9";
        }
    }
    std::vector<int> requests;
    for (const auto& p : bus.Packets())
        requests.push_back(p.request);
    // The leading 9 is the model's record of the SETCONFIGURATION ioctl, as the loop above found
    // no such URB. Then come the version (41), three memory chunks (23) and the two requests that
    // set rate and unit (4 and 12).
    EXPECT_EQ(requests, (std::vector<int>{9, 41, 23, 23, 23, 4, 12}));
}

// With 1 failure the retry succeeds; with -1 the request keeps failing until it is set back to 0,
// so the retry fails too. Both cases must configure exactly twice, which shows that the link does
// not go on retrying.
TEST_F(UmockdevTest, StallGetsOneReconfigurationAndOneRetry) {
    struct Case {
        int failures;
        UsbResult result;
        size_t configurations; // the search's and the retry's
    } cases[] = {
        {1, UsbOk, 2},
        {-1, UsbRetryFailed, 2},
    };
    for (const Case& c : cases) {
        VornUSB link;
        // Counted after the link is built, yet the expected 2 includes the search's configuration:
        // the link looks for the meter at its first command, not in its constructor.
        const size_t before = usbfs->Count(USBDEVFS_SETCONFIGURATION);
        bus.FailRequest(34, c.failures);
        EXPECT_EQ(link.ReadCommand(34, 0, 0, 7, 500), c.result) << c.failures;
        EXPECT_EQ(usbfs->Count(USBDEVFS_SETCONFIGURATION) - before, c.configurations);
        // Ends the endless failure of the second case, which would otherwise reach into what
        // follows.
        bus.FailRequest(34, 0);
    }
    // What the real backend makes of a stall and of a refused configuration, which the
    // stand-in must match.
    bus.FailRequest(34, 1);
    bus.FailSetConfiguration(1);
    libusb_context* ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), 0);
    libusb_device_handle* h = libusb_open_device_with_vid_pid(ctx, 0x04D8, 0xFFFD);
    ASSERT_NE(h, nullptr);
    uint8_t status[7];
    // One failure is armed, so the first read stalls and the same read then returns its 7 bytes
    // without any reconfiguration between them.
    EXPECT_EQ(libusb_control_transfer(h, 0xC0, 34, 0, 0, status, 7, 500), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(libusb_control_transfer(h, 0xC0, 34, 0, 0, status, 7, 500), 7);
    EXPECT_EQ(libusb_set_configuration(h, 1), LIBUSB_ERROR_OTHER);
    libusb_close(h);
    libusb_exit(ctx);
}

TEST_F(UmockdevTest, UnansweredLiveReadTimesOut) {
    bus.TimeoutRequest(21, 1);
    VornUSB link;
    EXPECT_FALSE(link.ReadLiveSamples().has_value());
    // A discard shows that the timeout went through the real backend: the URB was submitted,
    // waited and was cancelled.
    EXPECT_EQ(usbfs->Count(USBDEVFS_DISCARDURB), 1u);
    const auto block = link.ReadLiveSamples(); // the meter answers again
    ASSERT_TRUE(block.has_value());
    // A reply without samples is an empty block, which differs from the missing value of a failed
    // read.
    EXPECT_TRUE(block->empty());

    bus.TimeoutRequest(41, 1);
    libusb_context* ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), 0);
    libusb_device_handle* h = libusb_open_device_with_vid_pid(ctx, 0x04D8, 0xFFFD);
    ASSERT_NE(h, nullptr);
    uint8_t version[2];
    // 20 ms is enough, since the model never answers this request and the whole timeout is waited
    // out.
    EXPECT_EQ(libusb_control_transfer(h, 0xC0, 41, 0, 0, version, 2, 20), LIBUSB_ERROR_TIMEOUT);
    libusb_close(h);
    libusb_exit(ctx);
}

TEST_F(UmockdevTest, UnpluggedMeterAnswersNoDevice) {
    VornUSB link;
    // Makes the link find and open the meter while it is still there, so that the unplugging hits
    // an open handle.
    ASSERT_TRUE(link.ReadStatus().has_value());
    bus.Unplug();
    // The node lingers a moment after the meter is gone: usbfs says ENODEV to everything.
    EXPECT_EQ(link.ReadCommand(34, 0, 0, 7, 500), UsbReconfigureFailed);
    EXPECT_FALSE(link.ReadLiveSamples().has_value());

    libusb_context* ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), 0);
    // Opening still works, because the node remains in the testbed and the capabilities ioctl is
    // answered without asking the model. The transfer and the configuration are what report the
    // loss.
    libusb_device_handle* h = libusb_open_device_with_vid_pid(ctx, 0x04D8, 0xFFFD);
    ASSERT_NE(h, nullptr);
    uint8_t status[7];
    EXPECT_EQ(libusb_control_transfer(h, 0xC0, 34, 0, 0, status, 7, 500), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_set_configuration(h, 1), LIBUSB_ERROR_NO_DEVICE);
    libusb_close(h);
    libusb_exit(ctx);
}

} // namespace

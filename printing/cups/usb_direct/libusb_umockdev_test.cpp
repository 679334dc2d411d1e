// The real libusb calls of the direct writer against an emulated USB receipt
// printer: umockdev supplies the sysfs device and its descriptors, and a small
// usbdevfs ioctl handler answers capabilities, string descriptors (control
// URBs), claim and release, halt clearing and bulk OUT URBs.
// Runs under umockdev-wrapper.
#include <sys/ioctl.h>
#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "printing/cups/usb_direct/direct_writer.h"
#include "printing/cups/usb_direct/libusb_bus.h"

namespace kuvari::printing::cups::usb_direct {
namespace {

struct EmulatedPrinter {
  std::vector<std::uint8_t> received;
  std::deque<UMockdevIoctlData*> completed;  // URBs waiting to be reaped
  int claimed = 0;
  int string_reads = 0;
};

std::vector<std::uint8_t> string_descriptor(int index) {
  if (index == 0) return {4, USB_DT_STRING, 0x09, 0x04};  // language: en-US
  const std::string text = index == 1 ? "GEZHI" : index == 2 ? "micro-printer" : "0123";
  std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), USB_DT_STRING};
  for (char c : text) d.insert(d.end(), {static_cast<std::uint8_t>(c), 0});
  return d;
}

void complete(UMockdevIoctlClient* client, long result, int error = 0) {
  umockdev_ioctl_client_complete(client, result, error);
}

void submit_urb(EmulatedPrinter& printer, UMockdevIoctlData* arg, UMockdevIoctlClient* client) {
  GError* error = nullptr;
  UMockdevIoctlData* urb_data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
  auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
  UMockdevIoctlData* buffer =
      umockdev_ioctl_data_resolve(urb_data, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), &error);
  urb->actual_length = 0;
  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    const auto* setup = reinterpret_cast<const usb_ctrlrequest*>(buffer->data);
    if (setup->bRequest == USB_REQ_GET_DESCRIPTOR && (setup->wValue >> 8) == USB_DT_STRING) {
      ++printer.string_reads;
      auto d = string_descriptor(setup->wValue & 0xff);
      const int n = std::min<int>(static_cast<int>(d.size()), setup->wLength);
      umockdev_ioctl_data_update(buffer, sizeof(usb_ctrlrequest), d.data(), n);
      urb->actual_length = n;
    }
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK && (urb->endpoint & 0x80) == 0) {
    printer.received.insert(printer.received.end(), buffer->data, buffer->data + urb->buffer_length);
    urb->actual_length = urb->buffer_length;
  }
  urb->status = 0;
  umockdev_ioctl_data_update(urb_data, 0, urb_data->data, urb_data->data_len);
  printer.completed.push_back(umockdev_ioctl_data_ref(urb_data));
  complete(client, 0);
}

gboolean handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  auto& printer = *static_cast<EmulatedPrinter*>(user);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  GError* error = nullptr;
  switch (umockdev_ioctl_client_get_request(client)) {
    case USBDEVFS_GET_CAPABILITIES: {
      guint32 caps = 0;
      UMockdevIoctlData* out = umockdev_ioctl_data_resolve(arg, 0, sizeof caps, &error);
      umockdev_ioctl_data_update(out, 0, reinterpret_cast<guint8*>(&caps), sizeof caps);
      complete(client, 0);
      return TRUE;
    }
    case USBDEVFS_DISCONNECT_CLAIM:
    case USBDEVFS_CLAIMINTERFACE:
      ++printer.claimed;
      complete(client, 0);
      return TRUE;
    case USBDEVFS_RELEASEINTERFACE:
      --printer.claimed;
      complete(client, 0);
      return TRUE;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_SETINTERFACE:
      complete(client, 0);
      return TRUE;
    case USBDEVFS_GETDRIVER:
      complete(client, -1, ENODATA);
      return TRUE;
    case USBDEVFS_SUBMITURB:
      submit_urb(printer, arg, client);
      return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
      if (printer.completed.empty()) {
        complete(client, -1, EAGAIN);
        return TRUE;
      }
      UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &error);
      umockdev_ioctl_data_set_ptr(slot, 0, printer.completed.front());
      umockdev_ioctl_data_unref(printer.completed.front());
      printer.completed.pop_front();
      complete(client, 0);
      return TRUE;
    }
    default:
      complete(client, -1, ENOTTY);
      return TRUE;
  }
}

TEST(LibusbUnderUmockdev, WritesTicketToEmulatedPrinterClassDevice) {
  UMockdevTestbed* testbed = umockdev_testbed_new();
  const char* attributes[] = {"busnum", "1",    "devnum",    "2",    "speed", "480", "bConfigurationValue", "1",
                              "idVendor", "28e9", "idProduct", "0289", "dev",   "189:1", nullptr};
  const char* properties[] = {"DEVNAME", "/dev/bus/usb/001/002", "DEVTYPE", "usb_device", "BUSNUM", "001",
                              "DEVNUM",  "002",                  nullptr};
  gchar* syspath = umockdev_testbed_add_devicev(testbed, "usb", "1-1", nullptr, const_cast<gchar**>(attributes),
                                                const_cast<gchar**>(properties));
  ASSERT_NE(syspath, nullptr);
  // Device descriptor, then one configuration: a Printer-class interface with
  // bulk OUT 0x01 and bulk IN 0x82 of 64 bytes.
  std::vector<guint8> descriptors{0x12, 1, 0, 2, 0, 0, 0, 0x40, 0xe9, 0x28, 0x89, 0x02, 0, 1, 1, 2, 3, 1,
                                  9, 2, 0x20, 0, 1, 1, 0, 0x80, 0x32,
                                  9, 4, 0, 0, 2, 7, 1, 2, 0,
                                  7, 5, 0x01, 2, 0x40, 0, 0,
                                  7, 5, 0x82, 2, 0x40, 0, 0};
  umockdev_testbed_set_attribute_binary(testbed, syspath, "descriptors", descriptors.data(), descriptors.size());
  // The node the ioctl handler answers on.
  const std::filesystem::path node = std::filesystem::path(umockdev_testbed_get_root_dir(testbed)) / "dev/bus/usb/001/002";
  std::filesystem::create_directories(node.parent_path());
  std::ofstream{node};

  EmulatedPrinter printer;
  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  g_signal_connect(handler, "handle-ioctl", G_CALLBACK(handle_ioctl), &printer);
  GError* error = nullptr;
  ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed, "/dev/bus/usb/001/002", handler, &error))
      << (error ? error->message : "");

  std::vector<std::uint8_t> ticket(150);
  for (std::size_t i = 0; i < ticket.size(); ++i) ticket[i] = static_cast<std::uint8_t>(i * 13 + 1);
  {
    auto bus = open_libusb_bus();
    ASSERT_TRUE(bus) << usb_error_text(bus.error());
    auto written = write_direct(**bus, "usb://GEZHI/micro-printer?serial=0123", ticket, [](auto) {});
    ASSERT_TRUE(written) << written.error();
  }
  EXPECT_EQ(printer.received, ticket);
  EXPECT_GE(printer.string_reads, 3);  // manufacturer, product and serial were read from the device
  EXPECT_EQ(printer.claimed, 0);       // released before closing

  umockdev_testbed_detach_ioctl(testbed, "/dev/bus/usb/001/002", &error);
  g_object_unref(handler);
  g_free(syspath);
  g_object_unref(testbed);
}

}  // namespace
}  // namespace kuvari::printing::cups::usb_direct

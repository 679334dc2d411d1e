/*
 * Emulates the printer. A umockdev testbed holds the sysfs device and its binary descriptors, and
 * an empty file at the device node gives libusb something to open, whose usbdevfs ioctls reach
 * handle_ioctl. Submitted URBs are served at once and queued in State::completed until a reap
 * hands them back. A bulk OUT write is either DLE EOT requests, which queue answer bytes in
 * to_read, or ticket bytes appended to received. One mutex guards all State, because the handler
 * runs on umockdev's thread while tests read the counters on their own. unplug removes the device
 * and node, and plug adds them again through add_device.
 */
#include "printing/cups/usb_direct/testing/emulated_printer.h"

#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace kuvari::printing::cups::usb_direct::testing {

// Bus 1, device 2, the same numbers add_device gives as busnum and devnum.
constexpr const char* kNode = "/dev/bus/usb/001/002";

struct EmulatedPrinter::State {
  mutable std::mutex mutex;
  std::vector<std::uint8_t> received;
  std::chrono::steady_clock::time_point last_byte_at{};
  // Each entry holds a reference taken in submit_urb, dropped when the URB is reaped or in the
  // destructor.
  std::deque<UMockdevIoctlData*> completed;  // URBs waiting to be reaped
  int claimed = 0;
  int string_reads = 0;
  // Used only when it holds exactly four bytes; any other size leaves requests counted but
  // unanswered.
  std::vector<std::uint8_t> status_answers;  // for n = 1…4
  // Answer bytes not yet taken by a bulk IN URB, drained in order by read_answers.
  std::deque<std::uint8_t> to_read;
  int status_requests = 0;

  UMockdevTestbed* testbed = nullptr;
  UMockdevIoctlBase* handler = nullptr;
  gchar* syspath = nullptr;
  std::string setup_error;
};

namespace {

using State = EmulatedPrinter::State;

// Index 0 is the language list, 1 and 2 manufacturer and product, any other index the serial, as
// UTF-16LE with length 2 + 2 per character: five letters give 12.
std::vector<std::uint8_t> string_descriptor(int index) {
  if (index == 0) return {4, USB_DT_STRING, 0x09, 0x04};  // language: en-US
  const std::string text = index == 1 ? "GEZHI" : index == 2 ? "micro-printer" : "0123";
  std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), USB_DT_STRING};
  for (char c : text) d.insert(d.end(), {static_cast<std::uint8_t>(c), 0});
  return d;
}

// A transfer made only of DLE EOT n requests is answered, not printed.
bool take_status_requests(State& printer, const std::uint8_t* data, std::size_t length) {
  // Only whole three-byte groups of 0x10 0x04 n with n from 1 to 4 qualify; a five-byte ticket
  // fails the length test and is printed.
  if (length == 0 || length % 3 != 0) return false;
  for (std::size_t i = 0; i < length; i += 3)
    if (data[i] != 0x10 || data[i + 1] != 0x04 || data[i + 2] < 1 || data[i + 2] > 4) return false;
  for (std::size_t i = 0; i < length; i += 3) {
    ++printer.status_requests;
    // Every request is counted even with no answers set, so a silent printer still shows four per
    // exchange.
    if (printer.status_answers.size() == 4) printer.to_read.push_back(printer.status_answers[data[i + 2] - 1]);
  }
  return true;
}

void read_answers(State& printer, usbdevfs_urb* urb, UMockdevIoctlData* buffer) {
  // At most buffer_length bytes; with nothing queued the URB completes with -ETIMEDOUT, which is
  // how a silent printer looks.
  const int n = std::min<int>(urb->buffer_length, static_cast<int>(printer.to_read.size()));
  if (n == 0) {
    urb->status = -ETIMEDOUT;
    return;
  }
  std::vector<std::uint8_t> bytes(printer.to_read.begin(), printer.to_read.begin() + n);
  printer.to_read.erase(printer.to_read.begin(), printer.to_read.begin() + n);
  umockdev_ioctl_data_update(buffer, 0, bytes.data(), n);
  urb->actual_length = n;
  urb->status = 0;
}

void complete(UMockdevIoctlClient* client, long result, int error = 0) {
  umockdev_ioctl_client_complete(client, result, error);
}

void submit_urb(State& printer, UMockdevIoctlData* arg, UMockdevIoctlClient* client) {
  GError* error = nullptr;
  // The URB is resolved from the client's memory, then its buffer pointer, so writes into buffer
  // reach the caller.
  UMockdevIoctlData* urb_data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
  auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
  UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(urb_data, offsetof(usbdevfs_urb, buffer),
                                                          static_cast<gsize>(urb->buffer_length), &error);
  urb->actual_length = 0;
  urb->status = 0;
  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    // Control buffers begin with the 8-byte setup packet, so the descriptor goes after it, cut to
    // wLength; other control requests complete with no data.
    const auto* setup = reinterpret_cast<const usb_ctrlrequest*>(buffer->data);
    if (setup->bRequest == USB_REQ_GET_DESCRIPTOR && (setup->wValue >> 8) == USB_DT_STRING) {
      ++printer.string_reads;
      auto d = string_descriptor(setup->wValue & 0xff);
      const int n = std::min<int>(static_cast<int>(d.size()), setup->wLength);
      umockdev_ioctl_data_update(buffer, sizeof(usb_ctrlrequest), d.data(), n);
      urb->actual_length = n;
    }
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK && (urb->endpoint & 0x80) != 0) {
    read_answers(printer, urb, buffer);
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK &&
             take_status_requests(printer, buffer->data, static_cast<std::size_t>(urb->buffer_length))) {
    urb->actual_length = urb->buffer_length;
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
    printer.received.insert(printer.received.end(), buffer->data, buffer->data + urb->buffer_length);
    printer.last_byte_at = std::chrono::steady_clock::now();
    urb->actual_length = urb->buffer_length;
  }
  // Copies the changed actual_length and status back to the client's URB before it is queued for
  // reaping.
  umockdev_ioctl_data_update(urb_data, 0, urb_data->data, urb_data->data_len);
  printer.completed.push_back(umockdev_ioctl_data_ref(urb_data));
  complete(client, 0);
}

void reap_urb(State& printer, UMockdevIoctlData* arg, UMockdevIoctlClient* client) {
  // With nothing finished, both reap requests fail with EAGAIN.
  if (printer.completed.empty()) return complete(client, -1, EAGAIN);
  GError* error = nullptr;
  UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &error);
  // Puts the URB's address in the caller's pointer slot, then drops the queue's reference as it
  // leaves.
  umockdev_ioctl_data_set_ptr(slot, 0, printer.completed.front());
  umockdev_ioctl_data_unref(printer.completed.front());
  printer.completed.pop_front();
  complete(client, 0);
}

// Every request counts as handled here. Unknown ones fail with ENOTTY, GETDRIVER with ENODATA, and
// capabilities report none.
gboolean handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  auto& printer = *static_cast<State*>(user);
  std::lock_guard lock(printer.mutex);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  GError* error = nullptr;
  switch (umockdev_ioctl_client_get_request(client)) {
    case USBDEVFS_GET_CAPABILITIES: {
      guint32 caps = 0;
      UMockdevIoctlData* out = umockdev_ioctl_data_resolve(arg, 0, sizeof caps, &error);
      umockdev_ioctl_data_update(out, 0, reinterpret_cast<guint8*>(&caps), sizeof caps);
      complete(client, 0);
      break;
    }
    case USBDEVFS_DISCONNECT_CLAIM:
    case USBDEVFS_CLAIMINTERFACE:
      // Both claim requests add one and release takes one away, so claimed returns to 0 when every
      // claim was released.
      ++printer.claimed;
      complete(client, 0);
      break;
    case USBDEVFS_RELEASEINTERFACE:
      --printer.claimed;
      complete(client, 0);
      break;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_SETINTERFACE:
      complete(client, 0);
      break;
    case USBDEVFS_GETDRIVER:
      complete(client, -1, ENODATA);
      break;
    case USBDEVFS_SUBMITURB:
      submit_urb(printer, arg, client);
      break;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
      reap_urb(printer, arg, client);
      break;
    default:
      complete(client, -1, ENOTTY);
  }
  return TRUE;
}

std::filesystem::path node_path(State& s) {
  // Skipping kNode's leading slash joins the node below the testbed root instead of replacing the
  // path.
  return std::filesystem::path(umockdev_testbed_get_root_dir(s.testbed)) / (kNode + 1);
}

std::string add_device(State& s) {
  const char* attributes[] = {"busnum", "1",        "devnum", "2",         "speed", "480", "bConfigurationValue",
                              "1",      "idVendor", "28e9",   "idProduct", "0289",  "dev", "189:1",
                              nullptr};
  const char* properties[] = {"DEVNAME", kNode, "DEVTYPE", "usb_device", "BUSNUM", "001", "DEVNUM", "002", nullptr};
  s.syspath = umockdev_testbed_add_devicev(s.testbed, "usb", "1-1", nullptr, const_cast<gchar**>(attributes),
                                           const_cast<gchar**>(properties));
  if (s.syspath == nullptr) return "umockdev could not add the device (not under umockdev-wrapper?)";
  // Device descriptor, then one configuration: a Printer-class interface with
  // bulk OUT 0x01 and bulk IN 0x82 of 64 bytes.
  std::vector<guint8> descriptors{0x12, 1, 0, 2,    0,    0, 0,    0x40, 0xe9, 0x28, 0x89, 0x02, 0, 1,    1, 2, 3,
                                  1,    9, 2, 0x20, 0,    1, 1,    0,    0x80, 0x32, 9,    4,    0, 0,    2, 7, 1,
                                  2,    0, 7, 5,    0x01, 2, 0x40, 0,    0,    7,    5,    0x82, 2, 0x40, 0, 0};
  umockdev_testbed_set_attribute_binary(s.testbed, s.syspath, "descriptors", descriptors.data(), descriptors.size());
  // The node the ioctl handler answers on.
  const auto node = node_path(s);
  std::filesystem::create_directories(node.parent_path());
  // An empty file is enough, because the ioctl handler attached to this path answers its requests.
  std::ofstream{node};
  return {};
}

std::string set_up(State& s) {
  s.testbed = umockdev_testbed_new();
  // The device is added first; if that fails, handler stays null and the destructor skips the
  // detach.
  if (auto added = add_device(s); !added.empty()) return added;
  s.handler = umockdev_ioctl_base_new();
  // The handler receives &s, so State must outlive the attachment; the destructor detaches before
  // State is freed.
  g_signal_connect(s.handler, "handle-ioctl", G_CALLBACK(handle_ioctl), &s);
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(s.testbed, kNode, s.handler, &error)) {
    std::string why = error ? error->message : "umockdev could not attach the ioctl handler";
    if (error) g_error_free(error);
    return why;
  }
  return {};
}

}  // namespace

EmulatedPrinter::EmulatedPrinter() : state_(std::make_unique<State>()) {
  // The failure is stored, not thrown, so tests can assert on setup_error.
  state_->setup_error = set_up(*state_);
}

EmulatedPrinter::~EmulatedPrinter() {
  auto& s = *state_;
  if (s.handler != nullptr) {
    // The detach comes before the unref, so no ioctl reaches a freed handler.
    umockdev_testbed_detach_ioctl(s.testbed, kNode, nullptr);
    g_object_unref(s.handler);
  }
  for (auto* urb : s.completed) umockdev_ioctl_data_unref(urb);
  g_free(s.syspath);
  if (s.testbed != nullptr) g_object_unref(s.testbed);
}

std::string EmulatedPrinter::unplug() {
  auto& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.syspath == nullptr) return "the printer is not plugged in";
  // The testbed and its attached handler stay, so plug can add the device again on the same node.
  umockdev_testbed_remove_device(s.testbed, s.syspath);
  g_free(s.syspath);
  s.syspath = nullptr;
  std::error_code ec;
  std::filesystem::remove(node_path(s), ec);
  // The device's claims vanish with it.
  s.claimed = 0;
  return {};
}

std::string EmulatedPrinter::plug() {
  auto& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.syspath != nullptr) return "the printer is plugged in already";
  if (auto added = add_device(s); !added.empty()) return added;
  return {};
}

bool EmulatedPrinter::plugged() const {
  std::lock_guard lock(state_->mutex);
  return state_->syspath != nullptr;
}

std::string EmulatedPrinter::testbed_dir() const {
  // Empty when there is no testbed.
  return state_->testbed ? umockdev_testbed_get_root_dir(state_->testbed) : "";
}

const std::string& EmulatedPrinter::setup_error() const {
  return state_->setup_error;
}

std::vector<std::uint8_t> EmulatedPrinter::received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

std::chrono::steady_clock::time_point EmulatedPrinter::last_byte_at() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_byte_at;
}

int EmulatedPrinter::claimed() const {
  std::lock_guard lock(state_->mutex);
  return state_->claimed;
}

int EmulatedPrinter::string_reads() const {
  std::lock_guard lock(state_->mutex);
  return state_->string_reads;
}

void EmulatedPrinter::clear() {
  std::lock_guard lock(state_->mutex);
  // Only received is cleared; the counters and last_byte_at keep their values.
  state_->received.clear();
}

void EmulatedPrinter::answer_status(std::vector<std::uint8_t> per_query) {
  std::lock_guard lock(state_->mutex);
  // Applies from the next request on; bytes already queued in to_read stay.
  state_->status_answers = std::move(per_query);
}

int EmulatedPrinter::status_requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->status_requests;
}

}  // namespace kuvari::printing::cups::usb_direct::testing

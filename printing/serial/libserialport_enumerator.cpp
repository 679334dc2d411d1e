/*
 * Lists the serial ports that libserialport reports and turns each one into an EnumeratedPort. USB
 * ports also get vendor and product ids and their descriptor strings. list_ports asks the library
 * for a null-terminated array of port pointers and hands it to a unique_ptr whose deleter frees
 * the whole listing. It then walks the array with describe. A failed listing becomes an error text
 * built by failure_text.
 */
#include "printing/serial/libserialport_enumerator.h"

#include <libserialport.h>

#include <memory>

namespace kuvari::printing::serial {
namespace {

// Frees the array and the ports in it with one library call, so the unique_ptr owns the whole
// listing, not a single pointer.
struct PortListDeleter {
  void operator()(sp_port** list) const { sp_free_port_list(list); }
};
using PortList = std::unique_ptr<sp_port*, PortListDeleter>;

// Turns the library's null for an absent USB descriptor into nullopt, so a missing serial number
// stays distinct from an empty one.
std::optional<std::string> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// Only SP_ERR_FAIL carries an OS message, which must be freed after it is copied. Any other code,
// such as SP_ERR_ARG, gets a generic text.
std::string failure_text(sp_return code) {
  if (code == SP_ERR_FAIL) {
    char* message = sp_last_error_message();
    std::string text = message != nullptr ? message : "unknown error";
    sp_free_error_message(message);
    return text;
  }
  if (code == SP_ERR_MEM) return "out of memory";
  return "serial port enumeration failed";
}

EnumeratedPort describe(const sp_port* port) {
  EnumeratedPort out;
  out.path = sp_get_port_name(port);
  switch (sp_get_port_transport(port)) {
    case SP_TRANSPORT_USB:
      out.transport = PortTransport::usb;
      sp_get_port_usb_vid_pid(port, &out.vendor_id, &out.product_id);
      out.serial_number = optional_text(sp_get_port_usb_serial(port));
      out.manufacturer = optional_text(sp_get_port_usb_manufacturer(port));
      out.product = optional_text(sp_get_port_usb_product(port));
      break;
    case SP_TRANSPORT_BLUETOOTH:
      out.transport = PortTransport::bluetooth;
      break;
    case SP_TRANSPORT_NATIVE:
      // libserialport does not tell PCI cards from built-in UARTs.
      out.transport = PortTransport::unknown;
      break;
  }
  return out;
}

}  // namespace

Result<std::vector<EnumeratedPort>> LibserialportEnumerator::list_ports() const {
  sp_port** raw = nullptr;
  const sp_return code = sp_list_ports(&raw);
  if (code != SP_OK) return fail(failure_text(code));
  // Adopted only after SP_OK, so nothing is freed on the failure path above.
  PortList list(raw);
  std::vector<EnumeratedPort> ports;
  // The array ends at a null entry, so a system with no ports yields an empty vector, not an
  // error.
  for (sp_port** it = raw; *it != nullptr; ++it) ports.push_back(describe(*it));
  return ports;
}

}  // namespace kuvari::printing::serial

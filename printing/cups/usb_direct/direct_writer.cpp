#include "printing/cups/usb_direct/direct_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "printing/common/permission_hint.h"
#include "printing/common/text.h"
#include "printing/cups/cups_printer.h"
#include "printing/cups/text_lines.h"
#include "printing/cups/usb_devices.h"
#include "printing/cups/usb_direct/status_exchange.h"

namespace kuvari::printing::cups::usb_direct {
namespace {

// Per-transfer limits in milliseconds, and the largest chunk sent in one bulk transfer.
constexpr unsigned kBulkTimeoutMs = 5000;
constexpr unsigned kSoftResetTimeoutMs = 2000;
constexpr std::size_t kMaxChunk = 64;

// As USB descriptors define them, low attribute bits equal to 2 mean a bulk endpoint, and a clear
// bit 7 in the address means the OUT direction.
bool is_bulk_out(const EndpointInfo& ep) {
  return (ep.attributes & 0x03) == 2 && (ep.address & 0x80) == 0;
}

// Falls back to configuration 0 when the active one cannot be read.
UsbResult<ConfigInfo> read_config(UsbDevice& device) {
  auto active = device.active_config();
  if (active) return active;
  return device.config(0);
}

// Keeps empty parts, so "a//b" gives {"a", "", "b"} and empty text gives {""}; callers drop
// empties where they need to.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// ASCII-only case-insensitive test for the query key, so "Serial" and "SERIAL" both match.
bool iequals_serial(std::string_view key) {
  if (key.size() != 6) return false;
  std::string lowered(key);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lowered == "serial";
}

// Hyphens become spaces so "Model-1" in a URI and "model 1" in a descriptor compare equal.
std::string lowered_spaced(std::string_view text) {
  return replace_all(printing::to_lower(text), "-", " ");
}

// The handle was opened from this device; both are kept together so the chosen device stays alive
// after the scan.
struct Candidate {
  std::unique_ptr<UsbDevice> device;
  std::unique_ptr<UsbHandle> handle;
  UsbMatchScore score = UsbMatchScore::None;
};

// What one pass over the bus learns: the best opened candidate, a line per opened device and a
// line per failed open.
struct Scan {
  Candidate chosen;
  std::vector<std::string> seen;
  std::vector<std::string> open_failures;
  bool permission_denied = false;
};

std::string ids_text(VidPid ids) {
  return fmt::format("{:04x}:{:04x}", ids.first, ids.second);
}

// Devices without a descriptor are skipped silently. Failed opens are recorded only for known ids
// or printer-class devices, so unrelated hardware stays out of the message.
void scan_device(std::unique_ptr<UsbDevice> device, const UsbUriTarget& target, const std::vector<VidPid>& known,
                 Scan& scan) {
  auto descriptor = device->descriptor();
  if (!descriptor) return;
  const VidPid ids{descriptor->vendor_id, descriptor->product_id};
  const bool is_known = std::find(known.begin(), known.end(), ids) != known.end();
  auto opened = device->open();
  if (!opened) {
    if (is_known || device_has_printer_class(*device)) {
      const bool denied = opened.error() == kUsbErrorAccess;
      scan.permission_denied |= denied;
      scan.open_failures.push_back(
          fmt::format("{} ({})", ids_text(ids), denied ? "sem permissão" : usb_error_text(opened.error())));
    }
    return;
  }
  std::unique_ptr<UsbHandle> handle = std::move(*opened);
  DeviceStrings strings{usb_string(*handle, descriptor->manufacturer_index),
                        usb_string(*handle, descriptor->product_index), usb_string(*handle, descriptor->serial_index)};
  const auto score = score_device(target, ids, strings, device_has_printer_class(*device));
  scan.seen.push_back(fmt::format("{} score={} mfr={} prod={} ser={}", ids_text(ids), score_name(score),
                                  strings.manufacturer.value_or(""), strings.product.value_or(""),
                                  strings.serial.value_or("")));
  // A device replaces the current choice only with a strictly higher score, so the enumerators'
  // declared order is the ranking and ties keep the first device found. A device that loses is
  // destroyed, with its handle, when this function returns.
  if (score == UsbMatchScore::None) return;
  if (scan.chosen.handle && score <= scan.chosen.score) return;
  scan.chosen = Candidate{std::move(device), std::move(handle), score};
}

// The base message names the URI. Failed opens, the seen devices and the permission hint are added
// only when there is something to report, and a fixed advice sentence always follows.
std::string not_found_message(std::string_view uri, const Scan& scan) {
  auto join = [](const std::vector<std::string>& lines, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += separator;
      out += lines[i];
    }
    return out;
  };
  std::string message = fmt::format("Impressora USB '{}' não encontrada via libusb.", uri);
  if (!scan.open_failures.empty()) message += fmt::format(" Falha ao abrir: {}.", join(scan.open_failures, "; "));
  if (!scan.seen.empty()) message += fmt::format(" Dispositivos vistos: {}.", join(scan.seen, " | "));
  message += " Neste Mac, prefira Loja > Impressão > Bluetooth para a GEZHI.";
  if (scan.permission_denied) message += " " + printing::usb_permission_message();
  return message;
}

// One pass over all the bytes; the error is the failing transfer's code.
int send_all(UsbHandle& handle, std::uint8_t endpoint, std::size_t chunk, std::span<const std::uint8_t> bytes) {
  // Example with a 64-byte chunk and 150 bytes: transfers of 64, 64 and 22. A timeout or
  // interruption that still moved bytes counts as progress and the loop continues after them. A
  // success that moved nothing becomes a pipe error, since looping on it would never end.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int length = static_cast<int>(std::min(chunk, bytes.size() - done));
    int moved = 0;
    int rc = handle.bulk_transfer(endpoint, bytes.data() + done, length, &moved, kBulkTimeoutMs);
    const bool partial = (rc == kUsbErrorTimeout || rc == kUsbErrorInterrupted) && moved > 0;
    if (rc == kUsbSuccess && moved == 0) return kUsbErrorPipe;
    if (rc != kUsbSuccess && !partial) return rc;
    done += static_cast<std::size_t>(moved);
  }
  return kUsbSuccess;
}

// Each attempt resends all bytes from the first one. Attempt 1 only clears a halt and waits 80 ms;
// attempts 2 and 3 also send the class soft reset to the interface and then wait 160 and 240 ms.
Result<void> write_with_retries(UsbHandle& handle, const EndpointChoice& choice, std::span<const std::uint8_t> bytes,
                                const Sleeper& sleep) {
  // The chunk is the endpoint's packet size capped at 64 and at least 1: a packet size of 512
  // gives 64, and a reported 0 gives 1.
  const std::size_t chunk = std::max<std::size_t>(1, std::min<std::size_t>(choice.max_packet_size, kMaxChunk));
  int last = kUsbSuccess;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (attempt == 1) {
      handle.set_auto_detach_kernel_driver(true);
      handle.clear_halt(choice.endpoint);
      sleep(std::chrono::milliseconds(80));
    } else {
      handle.clear_halt(choice.endpoint);
      handle.set_auto_detach_kernel_driver(true);
      // USB Printer class SOFT_RESET.
      handle.control_transfer(0x21, 2, 0, choice.interface_number, kSoftResetTimeoutMs);
      handle.clear_halt(choice.endpoint);
      sleep(std::chrono::milliseconds(attempt == 2 ? 160 : 240));
    }
    last = send_all(handle, choice.endpoint, chunk, bytes);
    if (last == kUsbSuccess) return {};
  }
  // After the third failure the halt is cleared once more, and the message carries the last
  // transfer's error.
  handle.clear_halt(choice.endpoint);
  return fail(fmt::format(
      "USB pipe stalled ao enviar ESC/POS ({}). Neste Mac a GEZHI/micro-printer costuma falhar na classe USB Printer "
      "(bidirecional): o driver Apple lê status, dá stall e não envia dados. Use Loja > Impressão > Bluetooth (RFCOMM) "
      "— "
      "é o caminho confiável. Com USB: desligue o Bluetooth da impressora, desconecte o cabo 5s e tente de novo.",
      usb_error_text(last)));
}

// The bus position changes when the printer is plugged in again.
std::string device_key(UsbDevice& device) {
  // Without a descriptor the key is the location alone; otherwise the location is followed by the
  // ids in hex.
  auto descriptor = device.descriptor();
  if (!descriptor) return device.location();
  return fmt::format("{} {}", device.location(), ids_text({descriptor->vendor_id, descriptor->product_id}));
}

// Releases the claimed interface before the handle closes.
class ClaimedInterface {
 public:
  // Keeps a reference, so the handle must outlive this object. In write_direct the Scan that owns
  // the handle is declared earlier, so the interface is released first.
  ClaimedInterface(UsbHandle& handle, int number) : handle_(handle), number_(number) {}
  ClaimedInterface(const ClaimedInterface&) = delete;
  ClaimedInterface& operator=(const ClaimedInterface&) = delete;
  ~ClaimedInterface() { handle_.release_interface(number_); }

 private:
  UsbHandle& handle_;
  int number_;
};

}  // namespace

Result<UsbUriTarget> parse_usb_uri(std::string_view uri) {
  if (!uri.starts_with("usb://")) return fail("URI USB inválida.");
  std::string_view rest = uri.substr(6);
  auto question = rest.find('?');
  std::string_view path = rest.substr(0, question);
  std::optional<std::string_view> query;
  if (question != std::string_view::npos) query = rest.substr(question + 1);
  std::vector<std::string_view> pieces;
  for (auto piece : split(path, '/'))
    if (!piece.empty()) pieces.push_back(piece);
  if (pieces.empty()) return fail("URI USB inválida.");
  UsbUriTarget target;
  target.vendor = urlencoding_decode(pieces[0]);
  if (pieces.size() > 1) target.product = urlencoding_decode(pieces[1]);
  if (query) {
    for (auto part : split(*query, '&')) {
      auto equals = part.find('=');
      if (equals == std::string_view::npos) continue;
      if (iequals_serial(part.substr(0, equals))) {
        target.serial = urlencoding_decode(part.substr(equals + 1));
        break;
      }
    }
  }
  return target;
}

std::string_view score_name(UsbMatchScore score) {
  switch (score) {
    case UsbMatchScore::None:
      return "None";
    case UsbMatchScore::PrinterClassOnly:
      return "PrinterClassOnly";
    case UsbMatchScore::KnownVidPid:
      return "KnownVidPid";
    case UsbMatchScore::Strings:
      return "Strings";
    case UsbMatchScore::Serial:
      return "Serial";
  }
  // Reached only for a value outside the named enumerators.
  return "None";
}

// Keyword matches on the lower-cased vendor and product add fixed id pairs. Both rules can fire,
// so a pair may appear twice, and a URI that matches neither gives an empty list.
std::vector<VidPid> known_vid_pid_for_uri(const UsbUriTarget& target) {
  const std::string vendor = printing::to_lower(target.vendor);
  const std::string product = printing::to_lower(target.product);
  std::vector<VidPid> pairs;
  if (printing::contains_any(vendor, {"gezhi"}) || printing::contains_any(product, {"micro-printer", "micro printer"}))
    pairs.push_back({0x28e9, 0x0289});
  if (printing::contains_any(vendor, {"xprinter", "x-printer"})) {
    pairs.push_back({0x0483, 0x5740});
    pairs.push_back({0x28e9, 0x0289});
    pairs.push_back({0x4b43, 0x3538});
  }
  return pairs;
}

// True only when some alternate setting has the printer class and at least one bulk OUT endpoint;
// an unreadable configuration counts as no.
bool device_has_printer_class(UsbDevice& device) {
  auto config = read_config(device);
  if (!config) return false;
  for (const auto& interface : config->interfaces)
    for (const auto& alt : interface.alt_settings)
      if (alt.interface_class == kPrinterClass && std::any_of(alt.endpoints.begin(), alt.endpoints.end(), is_bulk_out))
        return true;
  return false;
}

std::optional<std::string> usb_string(UsbHandle& handle, std::uint8_t index) {
  // Index 0 means the device has no such string. Text that utf8_lossy would change, or that is
  // blank after trimming, is treated as absent too.
  if (index == 0) return std::nullopt;
  auto text = handle.string_ascii(index, 255);
  if (!text || printing::utf8_lossy(*text) != *text) return std::nullopt;
  std::string trimmed = printing::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Negative codes get fixed English texts; any other value gives "Other error".
std::string usb_error_text(int code) {
  switch (code) {
    case -1:
      return "Input/Output Error";
    case -2:
      return "Invalid parameter";
    case -3:
      return "Access denied (insufficient permissions)";
    case -4:
      return "No such device (it may have been disconnected)";
    case -5:
      return "Entity not found";
    case -6:
      return "Resource busy";
    case -7:
      return "Operation timed out";
    case -8:
      return "Overflow";
    case -9:
      return "Pipe error";
    case -10:
      return "System call interrupted (perhaps due to signal)";
    case -11:
      return "Insufficient memory";
    case -12:
      return "Operation not supported or unimplemented on this platform";
    default:
      return "Other error";
  }
}

// Checks run from strongest to weakest and the first hit wins. The string check compares
// lower-cased text with hyphens read as spaces, and accepts either product containing the other. A
// descriptor without a product string gives empty text, which every product contains, so a
// matching manufacturer alone is enough then.
UsbMatchScore score_device(const UsbUriTarget& target, VidPid ids, const DeviceStrings& strings, bool printer_class) {
  if (target.serial && strings.serial && *target.serial == *strings.serial) return UsbMatchScore::Serial;
  const std::string v = printing::to_lower(target.vendor);
  const std::string p = lowered_spaced(target.product);
  const std::string m = strings.manufacturer ? printing::to_lower(*strings.manufacturer) : "";
  const std::string pp = strings.product ? lowered_spaced(*strings.product) : "";
  if (!m.empty() && m.find(v) != std::string::npos &&
      (p.empty() || pp.find(p) != std::string::npos || p.find(pp) != std::string::npos))
    return UsbMatchScore::Strings;
  const auto known = known_vid_pid_for_uri(target);
  if (std::find(known.begin(), known.end(), ids) != known.end()) return UsbMatchScore::KnownVidPid;
  // The weakest match needs both a printer-class interface and a URI that looks thermal.
  if (printer_class && looks_like_thermal(target.vendor + " " + target.product)) return UsbMatchScore::PrinterClassOnly;
  return UsbMatchScore::None;
}

// Within an alternate setting the last bulk OUT endpoint is taken. A printer-class setting always
// replaces the choice and ends the search among its interface's settings. A setting of another
// class fills the choice only while it is empty or holds a non-printer setting, so a printer-class
// setting on any interface wins.
std::optional<EndpointChoice> choose_endpoint(const ConfigInfo& config) {
  std::optional<EndpointChoice> choice;
  for (const auto& interface : config.interfaces) {
    for (const auto& alt : interface.alt_settings) {
      std::optional<EndpointInfo> out;
      for (const auto& ep : alt.endpoints)
        if (is_bulk_out(ep)) out = ep;
      if (!out) continue;
      const bool printer = alt.interface_class == kPrinterClass;
      if (printer || !choice || !choice->printer_class)
        choice = EndpointChoice{alt.interface_number, out->address, out->max_packet_size, printer};
      if (printer) break;
    }
  }
  return choice;
}

void real_sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

Result<void> write_direct(UsbBus& bus, std::string_view uri, std::span<const std::uint8_t> bytes, const Sleeper& sleep,
                          printing::SilentPrinters& silent) {
  auto target = parse_usb_uri(uri);
  if (!target) return fail(target.error());
  auto devices = bus.devices();
  if (!devices) return fail(fmt::format("Falha ao enumerar USB: {}", usb_error_text(devices.error())));
  const auto known = known_vid_pid_for_uri(*target);
  Scan scan;
  // Every device is handed over to scan_device; only the chosen one stays open afterwards.
  for (auto& device : *devices) scan_device(std::move(device), *target, known, scan);
  if (!scan.chosen.handle) return fail(not_found_message(uri, scan));
  UsbDevice& device = *scan.chosen.device;
  UsbHandle& handle = *scan.chosen.handle;
  // The configuration is read again for the chosen device, the active one first and configuration
  // 0 otherwise.
  auto active = device.active_config();
  auto config = active ? std::move(active) : device.config(0);
  if (!config) return fail(fmt::format("Falha ao ler configuração USB: {}", usb_error_text(config.error())));
  auto choice = choose_endpoint(*config);
  if (!choice) return fail("Endpoint USB bulk OUT não encontrado na impressora.");
  // Enabled before the claim, so the claim can take an interface that a kernel driver is using.
  handle.set_auto_detach_kernel_driver(true);
  if (int rc = handle.claim_interface(choice->interface_number); rc != kUsbSuccess)
    return fail(fmt::format(
        "Não foi possível abrir a USB da impressora ({}). Se a mesma impressora estiver conectada por Bluetooth, "
        "desconecte o BT (Loja > Impressão > Bluetooth) e tente de novo — ou imprima só via Bluetooth.",
        usb_error_text(rc)));
  // From here on, every return path releases the interface before the handle is destroyed.
  ClaimedInterface claimed(handle, choice->interface_number);
  auto write = [&] { return write_with_retries(handle, *choice, bytes, sleep); };
  const auto in = bulk_in_endpoint(*config, choice->interface_number);
  // Without a bulk IN endpoint on the claimed interface no status can be read, so the bytes are
  // only written.
  if (!in) return write();
  auto ask = [&]() -> Result<printing::StatusReading> { return read_printer_status(handle, choice->endpoint, *in); };
  // The status query and the write go through print_with_status, keyed by bus position and ids and
  // sharing the caller's SilentPrinters state.
  return printing::print_with_status(device_key(device), silent, ask, write);
}

}  // namespace kuvari::printing::cups::usb_direct

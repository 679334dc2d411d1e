#include "printing/cups/usb_devices.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/common/text.h"
#include "printing/common/tool_runner.h"
#include "printing/cups/cups_tools.h"
#include "printing/cups/text_lines.h"

namespace kuvari::printing::cups {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one Latin-1 byte as UTF-8: bytes below 0x80 stay as they are and others take two bytes,
// so 0xE9 becomes 0xC3 0xA9.
void append_latin1(std::string& out, unsigned char code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::vector<std::string_view> path_pieces(std::string_view uri) {
  if (uri.starts_with("usb://")) uri.remove_prefix(6);
  uri = uri.substr(0, uri.find('?'));
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= uri.size()) {
    auto end = uri.find('/', start);
    auto piece = uri.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace

Json to_json(const CupsUsbDevice& device) {
  Json out{{"uri", device.uri},
           {"displayName", device.display_name},
           {"isThermal", device.is_thermal},
           {"queued", device.queued}};
  if (device.queue_name) out["queueName"] = *device.queue_name;
  return out;
}

std::string urlencoding_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two more characters and both must be hex digits; otherwise it is kept as a
    // literal '%'.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        append_latin1(out, static_cast<unsigned char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    append_latin1(out, static_cast<unsigned char>(text[i]));
  }
  return out;
}

std::string display_name_from_usb_uri(std::string_view uri) {
  auto pieces = path_pieces(uri);
  // Without path segments the URI comes back unchanged, and with one segment only the vendor is
  // used. Segments after the second are ignored, and only the product gets hyphens turned into
  // spaces.
  if (pieces.empty()) return std::string(uri);
  if (pieces.size() == 1) return urlencoding_decode(pieces[0]);
  std::string product = urlencoding_decode(pieces[1]);
  std::replace(product.begin(), product.end(), '-', ' ');
  return urlencoding_decode(pieces[0]) + " " + product;
}

std::vector<std::string> usb_uris_from_lpinfo(std::string_view text) {
  std::vector<std::string> uris;
  for (auto raw : split_lines(text)) {
    std::string trimmed = printing::trim(raw);
    std::string_view rest = trimmed;
    if (rest.starts_with("direct "))
      rest.remove_prefix(7);
    else if (rest.starts_with("usb "))
      rest.remove_prefix(4);
    std::string uri = printing::trim(rest);
    if (uri.starts_with("usb://")) uris.push_back(std::move(uri));
  }
  return uris;
}

std::vector<CupsUsbDevice> usb_devices_from(const std::vector<std::string>& uris,
                                            const std::vector<CupsPrinter>& queues) {
  std::vector<std::pair<std::string, CupsUsbDevice>> keyed;
  for (const auto& uri : uris) {
    CupsUsbDevice device;
    device.uri = uri;
    device.display_name = display_name_from_usb_uri(uri);
    device.is_thermal = looks_like_thermal(uri) || looks_like_thermal(device.display_name);
    // A device counts as queued only when a queue's device URI is exactly equal, query included.
    auto queue = std::find_if(queues.begin(), queues.end(), [&](const CupsPrinter& q) { return q.device_uri == uri; });
    if (queue != queues.end()) {
      device.queued = true;
      device.queue_name = queue->name;
    }
    keyed.emplace_back(printing::to_lower(device.display_name), std::move(device));
  }
  // Thermal devices come first, then unqueued before queued, then by lower-cased name; stable_sort
  // keeps lpinfo order among equal names.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.is_thermal != b.second.is_thermal) return a.second.is_thermal;
    if (a.second.queued != b.second.queued) return !a.second.queued;
    return a.first < b.first;
  });
  std::vector<CupsUsbDevice> devices;
  for (auto& [key, d] : keyed) devices.push_back(std::move(d));
  return devices;
}

Result<std::vector<CupsUsbDevice>> list_usb_devices_sync(const CupsPaths& paths) {
  auto run = run_cups_listing("lpinfo", {"-v"});
  // A busy-scheduler error passes through unchanged; any other launch error is wrapped in a
  // message.
  if (!run)
    return fail(is_cups_busy(run.error()) ? run.error() : fmt::format("lpinfo indisponível ({}).", run.error()));
  // A stderr that says the scheduler is unreachable is replaced by the shared
  // kSchedulerUnreachable text.
  if (!run->success())
    return fail(fmt::format("Falha ao descobrir dispositivos USB: {}",
                            says_scheduler_unreachable(run->err) ? std::string(kSchedulerUnreachable) : run->err));
  return usb_devices_from(usb_uris_from_lpinfo(run->out), list_cups_printers_or_empty(paths));
}

}  // namespace kuvari::printing::cups

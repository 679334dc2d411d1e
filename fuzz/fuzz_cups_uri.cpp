// CUPS device URIs and the tool output they come in. The input is read as one URI and as the text of
// `lpinfo -v` and `lpstat -v`: percent decoding always gives UTF-8, the direct writer's URI reading and the
// device list's display name agree, every URI taken from a listing is a whole trimmed usb:// line, and the
// device list keeps every URI, matches queues by exact URI and keeps its order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "printing/common/text.h"
#include "printing/cups/cups_printer.h"
#include "printing/cups/usb_devices.h"
#include "printing/cups/usb_direct/direct_writer.h"

namespace {

using namespace kuvari::printing::cups;
namespace printing = kuvari::printing;

void check(bool ok) {
  if (!ok) std::abort();
}

bool is_utf8(const std::string& text) {
  return printing::utf8_lossy(text) == text;
}

// Lines end at line feeds only: a carriage return inside a line stays part of it.
bool one_trimmed_line(const std::string& text) {
  return text == printing::trim(text) && text.find('\n') == std::string::npos;
}

void check_uri(std::string_view uri) {
  const std::string decoded = urlencoding_decode(uri);
  check(is_utf8(decoded));
  if (std::all_of(uri.begin(), uri.end(), [](char c) { return c > 0 && c != '%'; })) check(decoded == uri);

  const std::string display = display_name_from_usb_uri(uri);
  auto target = usb_direct::parse_usb_uri(uri);
  if (!target) {
    check(!target.error().empty());
    return;
  }
  check(uri.starts_with("usb://") && !target->vendor.empty());
  std::string product = target->product;
  std::replace(product.begin(), product.end(), '-', ' ');
  check(display == (product.empty() ? target->vendor : target->vendor + " " + product));
  usb_direct::known_vid_pid_for_uri(*target);
}

std::vector<CupsPrinter> queues_of(std::string_view lpstat) {
  std::vector<CupsPrinter> queues;
  for (const auto& [name, uri] : parse_device_map(lpstat)) {
    check(one_trimmed_line(name) && one_trimmed_line(uri));
    CupsPrinter queue;
    queue.name = name;
    queue.device_uri = uri;
    queues.push_back(std::move(queue));
  }
  return queues;
}

void check_listing(std::string_view text) {
  const auto uris = usb_uris_from_lpinfo(text);
  for (const auto& uri : uris) check(uri.starts_with("usb://") && one_trimmed_line(uri));
  const auto queues = queues_of(text);
  const auto devices = usb_devices_from(uris, queues);
  check(devices.size() == uris.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const auto& d = devices[i];
    check(std::count(uris.begin(), uris.end(), d.uri) ==
          std::count_if(devices.begin(), devices.end(), [&](const CupsUsbDevice& e) { return e.uri == d.uri; }));
    auto queue =
        std::find_if(queues.begin(), queues.end(), [&](const CupsPrinter& q) { return q.device_uri == d.uri; });
    check(d.queued == (queue != queues.end()) && d.queued == d.queue_name.has_value());
    if (d.queue_name) check(*d.queue_name == queue->name);
    to_json(d).dump(-1, ' ', false, kuvari::Json::error_handler_t::replace);
    if (i == 0) continue;
    const auto& before = devices[i - 1];
    check(before.is_thermal >= d.is_thermal);
    if (before.is_thermal == d.is_thermal) {
      check(!before.queued || d.queued);
      if (before.queued == d.queued)
        check(printing::to_lower(before.display_name) <= printing::to_lower(d.display_name));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_uri(text);
  check_listing(text);
  return 0;
}

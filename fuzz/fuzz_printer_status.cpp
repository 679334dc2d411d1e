// The printer's status answers (DLE EOT n = 1…4), as the USB writer reads them from a printer that answers
// the input: chunks of up to 63 bytes, each after a byte that gives its length (low six bits) and whether
// the read then fails (bit 6); past the input's end every read times out. The reading is the decoding of
// what arrived; four well-formed status bytes and nothing else give a reading, and a reading's condition,
// warning and messages follow the status bits.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "printing/common/printer_status.h"
#include "printing/cups/usb_direct/status_exchange.h"

namespace {

using namespace kuvari::printing::cups::usb_direct;
namespace printing = kuvari::printing;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::uint8_t kOut = 0x01;
constexpr std::uint8_t kIn = 0x82;

struct Chunk {
  std::vector<std::uint8_t> bytes;
  bool fails = false;
};

std::vector<Chunk> chunks_of(std::span<const std::uint8_t> input) {
  std::vector<Chunk> chunks;
  std::size_t i = 0;
  while (i < input.size()) {
    const std::uint8_t head = input[i++];
    const std::size_t length = std::min<std::size_t>(head & 0x3f, input.size() - i);
    chunks.push_back(
        {{input.begin() + static_cast<std::ptrdiff_t>(i), input.begin() + static_cast<std::ptrdiff_t>(i + length)},
         (head & 0x40) != 0});
    i += length;
  }
  return chunks;
}

// A printer that takes the request whole and answers with the chunks, one a read.
class ScriptedPrinter final : public UsbHandle {
 public:
  explicit ScriptedPrinter(const std::vector<Chunk>& chunks) : chunks_(chunks) {}
  UsbResult<std::string> string_ascii(std::uint8_t, std::size_t) override { return std::unexpected(kUsbErrorIo); }
  int set_auto_detach_kernel_driver(bool) override { return kUsbSuccess; }
  int claim_interface(int) override { return kUsbSuccess; }
  int release_interface(int) override { return kUsbSuccess; }
  int clear_halt(std::uint8_t) override { return kUsbSuccess; }
  int control_transfer(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t, unsigned) override {
    return kUsbErrorPipe;
  }
  int bulk_transfer(std::uint8_t endpoint, const std::uint8_t*, int length, int* transferred, unsigned) override {
    check(endpoint == kOut && length == static_cast<int>(printing::full_status_request().size()));
    *transferred = length;
    return kUsbSuccess;
  }
  int bulk_read(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred, unsigned) override {
    check(endpoint == kIn);
    *transferred = 0;
    if (next_ == chunks_.size()) return kUsbErrorTimeout;
    const Chunk& chunk = chunks_[next_++];
    const int n = std::min<int>(length, static_cast<int>(chunk.bytes.size()));
    std::copy_n(chunk.bytes.begin(), n, data);
    *transferred = n;
    return chunk.fails ? kUsbErrorTimeout : kUsbSuccess;
  }

 private:
  const std::vector<Chunk>& chunks_;
  std::size_t next_ = 0;
};

// What a reader that stops at four bytes or the first failed read has received.
std::vector<std::uint8_t> received(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> bytes;
  for (const auto& chunk : chunks) {
    if (bytes.size() >= printing::kStatusQueryCount) break;
    bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    if (chunk.fails) break;
  }
  return bytes;
}

void check_reading(std::span<const std::uint8_t> answers, const printing::StatusReading& reading) {
  const bool well_formed = answers.size() == printing::kStatusQueryCount &&
                           std::all_of(answers.begin(), answers.end(), printing::is_status_byte);
  check(reading.has_value() == well_formed);
  const auto json = printing::status_json(reading);
  check(json["status"].get<std::string>() == printing::reading_name(reading));
  if (!reading) {
    check(json["status"] == "silent" && json["paperNearEnd"] == false);
    return;
  }
  const auto offline_cause = answers[1], error_cause = answers[2], paper = answers[3];
  check(reading->paper_near_end == ((paper & 0x0c) != 0));
  check((reading->condition == printing::PrinterCondition::cover_open) == ((offline_cause & 0x04) != 0));
  if ((error_cause & 0x6c) != 0 && !(offline_cause & 0x24) && !(paper & 0x60))
    check(reading->condition == printing::PrinterCondition::error);
  const std::string blocking = printing::blocking_message(*reading);
  check(blocking.empty() == (reading->condition == printing::PrinterCondition::ok));
  if (!blocking.empty()) check(is_printer_status_message(blocking));
  const std::string after = printing::after_print_message(*reading);
  check(after.empty() == (reading->condition != printing::PrinterCondition::paper_end &&
                          reading->condition != printing::PrinterCondition::error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check_reading(input, printing::decode_status(input));

  const auto chunks = chunks_of(input);
  ScriptedPrinter printer(chunks);
  const auto expected = received(chunks);
  // A bound no run of this reader comes near: the printer answers at once.
  const auto reading = read_printer_status(printer, kOut, kIn, std::chrono::seconds(30));
  check(reading == printing::decode_status(expected));
  check_reading(expected, reading);
  return 0;
}

/*
 * Checks a target path, then sends a ticket either to a line-printer device in a single write or
 * to a serial port tried at each probe rate in turn. write_to_device runs the shared check_target
 * checks and picks the line-printer route by the shape of the path; otherwise it hands off to
 * write_serial, which loops over kProbeBaudRates calling write_at_rate. Each failed attempt
 * returns an AttemptFailure whose flags decide whether the loop tries the next rate, stops, or
 * passes the printer's own message through. read_device_status reuses the same checks and opens
 * one line at the first rate to ask for status.
 */
#include "printing/serial/device_writer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "printing/common/permission_hint.h"
#include "printing/common/print_trace.h"
#include "printing/common/serial_line.h"
#include "printing/common/text.h"
#include "printing/serial/line_printer.h"
#include "printing/serial/port_classification.h"
#include "printing/serial/printer_device.h"
#include "printing/serial/serial_status.h"

namespace kuvari::printing::serial {
namespace {

// Matches without regard to case any path containing /usb/lp, ending in /lp0, or containing a
// backslash followed by usbprint. For example /dev/usb/lp1 matches, but /dev/lp1 does not.
bool is_line_printer_path(std::string_view path) {
  const std::string lower = printing::to_lower(path);
  return lower.find("/usb/lp") != std::string::npos || lower.ends_with("/lp0") ||
         lower.find("\\usbprint") != std::string::npos;
}

// Why one attempt failed: an entry of the joined summary, or the printer's
// own refusal, shown as it is.
struct AttemptFailure {
  // Text shown to the operator; a refusal is returned on its own, any other failure becomes one
  // entry of the summary of tried rates.
  std::string text;
  bool next_rate = false;  // only when nothing reached the printer
  // When set, write_serial returns the text alone at once and tries no further rate.
  bool from_printer = false;

  // Leaves next_rate false, so a refusal never leads to another rate.
  static AttemptFailure printer_refusal(std::string message) {
    return AttemptFailure{.text = std::move(message), .from_printer = true};
  }
};

using Attempt = std::expected<void, AttemptFailure>;

// Asks the printer and records whether it answered.
printing::StatusReading status_of(printing::SerialLine& line, const std::string& path, const LineTiming& timing,
                                  printing::SilentPrinters& silent) {
  // Every ask is passed to silent.record together with whether an answer came back.
  auto reading = ask_status(line, timing.status_answer);
  silent.record(path, reading.has_value());
  return reading;
}

Attempt send_bytes(printing::SerialLine& line, int rate, std::span<const std::uint8_t> bytes,
                   const LineTiming& timing) {
  // write_all reports how many bytes were accepted even when it fails. A line that took 0 bytes
  // moves on to the next rate; one that took any bytes stops the loop.
  std::size_t accepted = 0;
  if (auto written = line.write_all(bytes, timing.io_timeout, &accepted); !written) {
    // Once part of a ticket went out, sending it again would print garbage.
    return std::unexpected(
        AttemptFailure{.text = fmt::format("Falha ao enviar bytes @ {} baud: {}", rate,
                                           send_failure_reason(SendStage::write, written.error(), timing.io_timeout)),
                       .next_rate = accepted == 0});
  }
  // A drain failure leaves next_rate false, so the loop always stops there because the bytes were
  // already handed to the line.
  if (auto drained = line.drain(timing.io_timeout); !drained) {
    return std::unexpected(
        AttemptFailure{.text = fmt::format("Falha ao finalizar envio @ {} baud: {}", rate,
                                           send_failure_reason(SendStage::drain, drained.error(), timing.io_timeout))});
  }
  return {};
}

// One attempt at one rate.
Attempt write_at_rate(const std::string& path, int rate, std::span<const std::uint8_t> bytes, const LineTiming& timing,
                      printing::SilentPrinters* silent) {
  // Open failures set next_rate, so a busy port is tried at every rate, and the joined message
  // lists each one.
  auto line = printing::SerialLine::open(path, rate);
  if (!line) {
    return std::unexpected(AttemptFailure{
        .text = fmt::format("Falha ao abrir {} @ {} baud: {}", path, rate, line.error()), .next_rate = true});
  }
  // Modem lines are raised and given settle_before_write before any byte or status query goes out.
  line->assert_modem_lines();
  std::this_thread::sleep_for(timing.settle_before_write);
  // closing is stamped when sending ends, so a status check after the bytes counts toward
  // settle_after_flush instead of adding to it.
  std::chrono::steady_clock::time_point closing;
  auto send = [&]() -> Attempt {
    auto sent = send_bytes(*line, rate, bytes, timing);
    closing = std::chrono::steady_clock::now() + timing.settle_after_flush;
    return sent;
  };
  // Without silent no status is asked; with it, print_with_status decides how the status asks are
  // placed around send.
  if (silent == nullptr) {
    if (auto sent = send(); !sent) return sent;
  } else {
    // Unlike status_of, this ask records nothing in silent by itself.
    auto ask = [&]() -> std::expected<printing::StatusReading, AttemptFailure> {
      return ask_status(*line, timing.status_answer);
    };
    if (auto printed = printing::print_with_status(path, *silent, ask, send); !printed) return printed;
  }
  // Holds the line open until settle_after_flush has passed since sending ended.
  std::this_thread::sleep_until(closing);
  return {};
}

Result<void> write_serial(const std::string& path, std::span<const std::uint8_t> bytes, const LineTiming& timing,
                          printing::SilentPrinters* silent) {
  // One text per failed rate, in probe order, for the final message.
  std::vector<std::string> attempts;
  for (int rate : kProbeBaudRates) {
    auto written = write_at_rate(path, rate, bytes, timing, silent);
    // The first rate that succeeds ends the loop; later rates are never tried.
    if (written) return {};
    // No other rate opens a port the system refuses: say how to get access.
    if (written.error().text.find(printing::kNoPermission) != std::string::npos)
      return fail(printing::serial_permission_message(path));
    // A printer's own refusal replaces the whole summary.
    if (written.error().from_printer) return fail(std::move(written.error().text));
    attempts.push_back(std::move(written.error().text));
    // The entry is kept, then the loop stops unless next_rate is set. A stall after a partial send
    // therefore gives a summary with only the 9600 entry.
    if (!written.error().next_rate) break;
  }
  // Entries are joined with " | ", one for each rate actually tried.
  return fail(fmt::format("Não foi possível imprimir em {}. Tentativas: {}", path, fmt::join(attempts, " | ")));
}

// The checks every target passes before anything is opened.
Result<void> check_target(const std::string& path) {
  // Checks run in a fixed order and the first failure wins: blank path, Bluetooth port, missing
  // path, not a character device, not a printer port.
  if (printing::trim(path).empty()) return fail("Selecione uma porta USB/serial.");
  if (is_bluetooth_serial_path(path, "")) return fail(bluetooth_port_message(path));
  if (!path_exists(path)) {
    return fail(fmt::format(
        "A porta {} não existe no momento. Com cabo USB (ou adaptador USB-C), ligue a impressora, atualize a lista e "
        "conecte de novo. Sem cabo, use a aba Bluetooth.",
        path));
  }
  // Printer bytes go to devices only, never into ordinary files or someone's terminal.
  if (!is_character_device(path)) return fail(not_a_device_message(path));
  if (!is_printer_device(path)) return fail(not_a_printer_port_message(path));
  return {};
}

}  // namespace

// Only the exact kTimedOut text is rewritten, with the limit in milliseconds (for example 4000);
// any other error string is returned untouched.
std::string send_failure_reason(SendStage stage, const std::string& error, std::chrono::milliseconds limit) {
  if (error != printing::kTimedOut) return error;
  if (stage == SendStage::write)
    return fmt::format("a impressora não aceitou dados por {} ms (desligada, sem papel ou travada?)", limit.count());
  return fmt::format("a impressora não terminou de receber em {} ms (desligada, sem papel ou travada?)", limit.count());
}

std::string bluetooth_port_message(std::string_view path) {
  return fmt::format(
      "{} é a porta serial Bluetooth do macOS, não o cabo USB. Com cabo (mesmo via adaptador USB-C → USB-A), use a "
      "aba USB e escolha uma porta cu.usbserial*/usbmodem*/wchusb*. Sem cabo, use a aba Bluetooth.",
      path);
}

bool path_exists(const std::string& path) {
  // An embedded NUL would make the system see a shorter, different path.
  struct stat info {};
  // stat follows links, so a dangling link counts as missing.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

bool is_character_device(const std::string& path) {
  struct stat info {};
  // A FIFO, directory or ordinary file fails S_ISCHR and is refused without being opened, so a
  // FIFO cannot block the call.
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string not_a_device_message(std::string_view path) {
  return fmt::format(
      "{} não é uma porta serial nem uma impressora USB (não é um dispositivo). Atualize a lista e escolha uma porta "
      "da impressora.",
      path);
}

std::string not_a_printer_port_message(std::string_view path) {
  return fmt::format(
      "{} não é uma porta serial nem uma impressora USB. Atualize a lista e escolha uma porta da impressora.", path);
}

Result<void> write_to_device(const std::string& path, std::span<const std::uint8_t> bytes, const LineTiming& timing,
                             printing::SilentPrinters* silent) {
  // The blank-path check comes before the empty-bytes check, so a blank path with no bytes reports
  // the missing port, not the empty ticket.
  if (printing::trim(path).empty()) return fail("Selecione uma porta USB/serial.");
  if (bytes.empty()) return fail("Nada para imprimir.");
  if (auto checked = check_target(path); !checked) return checked;
  // Line-printer paths get a single write bounded by io_timeout: no rates, settling or status.
  if (is_line_printer_path(path)) return write_line_printer(path, bytes, timing.io_timeout);
  return write_serial(path, bytes, timing, silent);
}

Result<printing::StatusReading> read_device_status(const std::string& path, const LineTiming& timing,
                                                   printing::SilentPrinters& silent) {
  if (auto checked = check_target(path); !checked) return fail(checked.error());
  // No port is opened for line printers or for printers already in silent; they get a default
  // StatusReading.
  if (is_line_printer_path(path) || silent.contains(path)) return printing::StatusReading{};
  const int rate = kProbeBaudRates.front();
  auto line = printing::SerialLine::open(path, rate);
  // Only the first probe rate is tried, and an open failure is returned without trying others.
  if (!line) return fail(fmt::format("Falha ao abrir {} @ {} baud: {}", path, rate, line.error()));
  line->assert_modem_lines();
  std::this_thread::sleep_for(timing.settle_before_write);
  return status_of(*line, path, timing, silent);
}

}  // namespace kuvari::printing::serial

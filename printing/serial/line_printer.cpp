#include "printing/serial/line_printer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

#include "base/unique_fd.h"
#include "printing/common/printer_status.h"
#include "printing/common/serial_line.h"
#include "printing/common/text.h"
#include "printing/serial/device_writer.h"

namespace kuvari::printing::serial {
namespace {

using Clock = std::chrono::steady_clock;

// The port status bit a line printer raises when it is out of paper.
constexpr int kPaperOut = 0x20;

bool paper_out(const LinePrinterStatusReader& status, int fd) {
  const auto byte = status ? status(fd) : std::nullopt;
  return byte && (*byte & kPaperOut) != 0;
}

std::string stalled(std::chrono::milliseconds limit) {
  return fmt::format("a impressora não aceitou dados por {} ms (desligada, sem papel ou travada?)", limit.count());
}

// Waits until the driver has no transfer left in flight (it reports the device writable).
Result<void> wait_until_sent(int fd, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd pfd{fd, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return fail(errno_text(errno));
    if (ready == 0) return fail(stalled(limit));
    if ((pfd.revents & POLLOUT) != 0) return {};
    return fail(errno_text(EIO));
  }
}

}  // namespace

std::optional<int> read_lp_status(int fd) {
#ifdef LPGETSTATUS
  int status = 0;
  if (::ioctl(fd, LPGETSTATUS, &status) == 0) return status;
#else
  (void)fd;
#endif
  return std::nullopt;
}

Result<void> deliver_to_line_printer(int fd, const std::string& path, std::span<const std::uint8_t> bytes,
                                     std::chrono::milliseconds limit, const LinePrinterStatusReader& status) {
  const auto failed = [&](const std::string& reason) {
    return fail(fmt::format("Falha ao enviar bytes para {}: {}", path, reason));
  };
  if (paper_out(status, fd))
    return fail(
        printing::blocking_message(printing::PrinterStatus{.condition = printing::PrinterCondition::paper_end}));
  if (auto written = printing::write_all_bounded(fd, bytes, limit); !written)
    return failed(written.error() == printing::kTimedOut ? stalled(limit) : written.error());
  if (auto sent = wait_until_sent(fd, limit); !sent) return failed(sent.error());
  if (paper_out(status, fd))
    return fail(
        printing::after_print_message(printing::PrinterStatus{.condition = printing::PrinterCondition::paper_end}));
  return {};
}

Result<void> write_line_printer(const std::string& path, std::span<const std::uint8_t> bytes,
                                std::chrono::milliseconds limit) {
  // Never creates or truncates; non-blocking so neither a swapped-in FIFO nor
  // a printer that stopped taking data can hold the writer.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd) {
    return fail(fmt::format("Falha ao abrir {}: {}. No Linux, o usuário precisa estar no grupo `lp`.", path,
                            errno_text(errno)));
  }
  // What was opened is what gets written to: check the descriptor itself.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISCHR(info.st_mode)) return fail(not_a_device_message(path));
  return deliver_to_line_printer(fd.get(), path, bytes, limit);
}

}  // namespace kuvari::printing::serial

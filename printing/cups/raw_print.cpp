#include "printing/cups/raw_print.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/unique_fd.h"
#include "printing/common/print_trace.h"
#include "printing/common/text.h"
#include "printing/common/tool_runner.h"
#include "printing/cups/bt_serial_fallback.h"
#include "printing/cups/cups_printer.h"
#include "printing/cups/cups_tools.h"
#include "printing/cups/job_outcome.h"
#include "printing/cups/queue_admin.h"
#include "printing/cups/queue_jobs.h"
#include "printing/cups/queue_names.h"
#include "printing/cups/scheduler_ipp.h"
#include "printing/cups/usb_direct/status_exchange.h"

namespace kuvari::printing::cups {
namespace {

// How long the scheduler may take to describe the queue before the print.
constexpr std::chrono::milliseconds kQueueLookupLimit{5'000};

std::string errno_text() {
  return std::strerror(errno);
}

// lstat does not follow a link, so a symlink fails the directory test. The folder must belong to
// the effective user and have no group or other permission bits.
bool private_to_us(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::uint64_t millis_since_epoch() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before the epoch gives 0 rather than a wrapped huge value.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Owns one job file: write_all closes the descriptor, and the destructor unlinks the file, so it
// is removed when print_through_lp returns, after lp has run.
class JobFile {
 public:
  JobFile() = default;
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;
  ~JobFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Exclusive creation: never follows or reuses what another process left.
  Result<void> create(const std::filesystem::path& dir) {
    const auto stamp = millis_since_epoch();
    // Example with stamp 12345: first "kuvari-cups-12345.bin", then "kuvari-cups-12345-1.bin" up
    // to "-99". Only EEXIST moves to the next name; any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto name = attempt == 0 ? fmt::format("kuvari-cups-{}.bin", stamp)
                               : fmt::format("kuvari-cups-{}-{}.bin", stamp, attempt);
      auto path = dir / name;
      fd_ = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (fd_) {
        path_ = path;
        return {};
      }
      if (errno != EEXIST) return fail(errno_text());
    }
    return fail(std::strerror(EEXIST));
  }

  // Loops because write may take fewer bytes than offered; an interrupted write is retried.
  Result<void> write_all(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(errno_text());
      done += static_cast<std::size_t>(n);
    }
    // A failed close can mean the bytes never reached the disk.
    if (fd_.close() != 0) return fail(errno_text());
    return {};
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  UniqueFd fd_;
  std::filesystem::path path_;
};

Result<void> print_through_lp(std::optional<ipp::Scheduler>& scheduler, const std::string& queue,
                              const std::optional<QueueDevice>& device, std::span<const std::uint8_t> bytes) {
  // Without a queue description the acceptance check is skipped and lp decides.
  if (device) {
    if (auto takes = check_queue_takes_jobs(queue, *device); !takes) return takes;
  }
  JobFile file;
  auto dir = private_job_dir();
  if (!dir) return fail(fmt::format("Falha ao criar arquivo temporário: {}", dir.error()));
  if (auto created = file.create(*dir); !created)
    return fail(fmt::format("Falha ao criar arquivo temporário: {}", created.error()));
  if (auto written = file.write_all(bytes); !written)
    return fail(fmt::format("Falha ao gravar bytes: {}", written.error()));
  auto run = run_cups_tool(
      "lp", {"-d", queue, "-o", "raw", "-o", "document-format=application/vnd.cups-raw", file.path().string()});
  // A busy-scheduler error is passed on unchanged; any other start failure gets the lp prefix.
  if (!run) return fail(is_cups_busy(run.error()) ? run.error() : fmt::format("Falha ao executar lp: {}", run.error()));
  if (!run->success())
    return fail(fmt::format(
        "Falha ao enviar para a fila CUPS '{}': {}. Se a fila usar XP-420B/TSPL (etiqueta), corrija para XP-80 na aba "
        "Sistema.",
        queue, run->err));
  // Without a job number there is nothing to watch: queued counts. With one, the job is watched
  // even when the scheduler did not describe the queue before: it may answer now, and if it
  // does not, the print cannot count as done.
  const auto job = job_id_from_lp_output(run->out);
  if (!job) return {};
  if (scheduler) return await_printed(*scheduler, queue, *job);
  // No connection was opened, so the overload that takes none is used.
  return await_printed(queue, *job);
}

// Re-enables the queue however the write ends, an exception included.
class QueuePause {
 public:
  // The disable result is ignored. queue_ refers to the caller's string, which must outlive the
  // pause.
  explicit QueuePause(const std::string& queue) : queue_(queue) { (void)run_cups_tool("cupsdisable", {queue_}); }
  QueuePause(const QueuePause&) = delete;
  QueuePause& operator=(const QueuePause&) = delete;
  ~QueuePause() {
    try {
      (void)run_cups_tool("cupsenable", {queue_});
    } catch (...) {  // nothing may leave a destructor
    }
  }

 private:
  const std::string& queue_;
};

// Turns a missing writer or a thrown std::exception into a failed result, so print_through_usb
// still reaches its fallback.
Result<void> write_direct(const RawPrintRoads& roads, const std::string& uri, std::span<const std::uint8_t> bytes) {
  if (!roads.direct_writer) return fail("USB direta indisponível.");
  try {
    return roads.direct_writer(uri, bytes);
  } catch (const std::exception& error) {
    return fail(fmt::format("Falha na USB direta: {}", error.what()));
  }
}

Result<void> print_through_usb(const RawPrintRoads& roads, const std::string& queue, const std::string& uri,
                               std::span<const std::uint8_t> bytes) {
  // Cancelling this user's queued raw jobs first keeps them from printing once the queue is
  // enabled again.
  cancel_own_jobs(queue);
  Result<void> written;
  {
    QueuePause paused(queue);
    written = write_direct(roads, uri, bytes);
  }
  if (written) return {};
  // A printer status message is returned as it is, without trying the Bluetooth fallback.
  if (usb_direct::is_printer_status_message(written.error())) return written;
  if (try_bt_serial_fallback(roads.paths.dev_dir, bytes)) return {};
  return fail(
      fmt::format("{} Recomendado: Loja > Impressão > Bluetooth (conectar) e imprimir por lá.", written.error()));
}

// The queue as the scheduler described it before the print, for the log.
std::string queue_state_text(const std::optional<QueueDevice>& device) {
  // Example: a stopped queue that is not accepting, with reason "paused", gives "queue stopped,
  // not accepting, paused".
  if (!device) return "queue state unknown";
  std::string text = device->stopped ? "queue stopped" : "queue ready";
  if (!device->accepting) text += ", not accepting";
  for (const auto& reason : device->state_reasons) text += ", " + reason;
  return text;
}

}  // namespace

Result<std::filesystem::path> private_job_dir() {
  // Only an absolute $XDG_RUNTIME_DIR that passes private_to_us is used.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    if (private_to_us(runtime)) return std::filesystem::path(runtime);
  }
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  auto dir = base / fmt::format("kuvari-cups-{}", ::geteuid());
  // An existing folder is accepted here but must then pass private_to_us, so one owned by another
  // user or open to others is refused.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno_text());
  if (!private_to_us(dir)) return fail(fmt::format("a pasta {} não é privada deste usuário", dir.string()));
  return dir;
}

Result<void> print_raw_cups(const RawPrintRoads& roads, const std::string& queue, std::span<const std::uint8_t> bytes) {
  const std::string trimmed = printing::trim(queue);
  if (trimmed.empty()) return fail("Selecione uma impressora do sistema (CUPS).");
  if (bytes.empty()) return fail("Nada para imprimir.");
  // The blanks around a name go to the tools as given; only what is inside
  // must be a name CUPS can hold, and nothing may read as an option.
  if (queue.front() == '-') return check_queue_name(queue);
  if (auto checked = check_queue_name(trimmed); !checked) return checked;
  // One connection for the print: the queue's state now, the job's end later.
  auto scheduler = ipp::Scheduler::connect();
  // The queue lookup below must be answered within 5 s of this point.
  if (scheduler) scheduler->answer_by(std::chrono::steady_clock::now() + kQueueLookupLimit);
  // A missing connection or no answer gives nullopt, which the trace reports as "queue state
  // unknown".
  const auto device = scheduler ? lookup_queue_device(*scheduler, queue).value_or(std::nullopt) : std::nullopt;
  printing::trace_printer_status(queue_state_text(device));
  const auto found = device ? std::optional(queue_for_print(roads.paths, queue, *device)) : std::nullopt;
  // The repair uses the 80 mm width and its outcome is ignored; printing goes on either way.
  if (found && found->needs_ppd_repair) (void)apply_receipt_ppd(roads.paths, queue, std::uint8_t{80});
  if (found && found->device_uri && found->device_uri->starts_with("usb://"))
    return print_through_usb(roads, queue, *found->device_uri, bytes);
  return print_through_lp(scheduler, queue, device, bytes);
}

}  // namespace kuvari::printing::cups

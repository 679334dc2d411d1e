/*
 * Formats log lines and runs the queue behind AppLog. write copies a message and appends it to
 * queue_ under mutex_, counting it in queued_. The single writer thread in run swaps out the whole
 * queue, formats it outside the lock, appends the batch under file_mutex_, then adds to handled_
 * and signals written_. flush waits until handled_ reaches the queued_ value it saw on entry, and
 * tail flushes before it reads the file, so it sees lines queued before the call.
 */
#include "shell/log/app_log.h"

#include <fmt/format.h>

#include <ctime>
#include <exception>

#include "printing/common/text.h"
#include "shell/log/redact.h"

namespace kuvari::shell::log {
namespace {

// Cut at `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut(std::string_view text, std::size_t limit) {
  // text[limit] exists only because the text is longer than limit.
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string one_line(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CRLF pair is skipped at its CR, so "a\r\nb" becomes "a | b" instead of getting two
    // separators.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r')
      out += " | ";
    else if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string stamp(std::chrono::system_clock::time_point at) {
  const auto seconds = std::chrono::system_clock::to_time_t(at);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[64];
  // strftime returns 0 when it fails, which leaves an empty view rather than reading an unset
  // buffer.
  const auto n = std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  char zone[16];
  const auto z = std::strftime(zone, sizeof zone, "%z", &local);
  return fmt::format("{}.{:03} {}", std::string_view(date, n), millis < 0 ? 0 : millis, std::string_view(zone, z));
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::info:
      return "info";
    case Level::warn:
      return "warn";
    case Level::error:
      return "error";
  }
  // Reached only for a value outside the three enumerators.
  return "info";
}

std::string format_line(std::chrono::system_clock::time_point at, Level level, std::string_view tag,
                        std::string_view message) {
  // The cut comes before the lossy repair and the redaction, so both work on at most
  // kMaxMessageBytes. write keeps one byte more, so the size test on the next line still sees that
  // the message was longer.
  std::string text = printing::utf8_lossy(cut(message, kMaxMessageBytes));
  if (message.size() > kMaxMessageBytes) text += "…";
  return fmt::format("{} {:<5} [{}] {}\n", stamp(at), level_name(level), cut(tag, 32), one_line(redact(text)));
}

AppLog::AppLog(std::optional<std::filesystem::path> dir, std::size_t max_file_bytes)
    : dir_(std::move(dir)), file_(dir_.value_or(std::filesystem::path()), max_file_bytes) {
  // Without a folder, write returns before queueing anything, so no writer thread is needed.
  if (dir_) writer_ = std::thread([this] { run(); });
}

AppLog::~AppLog() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock, so the writer's wait predicate cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void AppLog::write(Level level, std::string_view tag, std::string_view message) {
  if (!dir_) return;
  // Only a copy here: the redaction runs on the writer. One byte past the cap marks the cut.
  Entry entry{std::chrono::system_clock::now(), level, std::string(cut(tag, 32)),
              std::string(message.substr(0, kMaxMessageBytes + 1))};
  {
    std::lock_guard lock(mutex_);
    // Lines written after shutdown has begun are ignored rather than queued behind a writer that
    // is leaving.
    if (stopping_) return;
    // While the queue is full, lines are only counted. The next line that fits is preceded by one
    // warning with the count, and that warning also counts in queued_, so flush waits for it as
    // well.
    if (queue_.size() >= kMaxQueuedLines) {
      ++dropped_;
      return;
    }
    if (dropped_ > 0) {
      queue_.push_back(
          Entry{entry.at, Level::warn, "log", fmt::format("{} lines dropped: the disk did not keep up", dropped_)});
      ++queued_;
      dropped_ = 0;
    }
    queue_.push_back(std::move(entry));
    ++queued_;
  }
  wake_.notify_one();
}

void AppLog::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // The writer leaves only when the queue is empty, so lines queued before the destructor set
    // stopping_ are still written.
    if (queue_.empty() && stopping_) return;
    std::deque<Entry> taken;
    // The swap takes the whole backlog at once. Unlocking before formatting and disk I/O lets
    // callers keep queueing meanwhile.
    taken.swap(queue_);
    lock.unlock();
    std::string batch;
    for (const auto& entry : taken) {
      try {
        batch += format_line(entry.at, entry.level, entry.tag, entry.message);
      } catch (const std::exception&) {
        // A line that cannot be redacted is not written as it is.
        batch += format_line(entry.at, entry.level, entry.tag, "(line left out: it could not be checked)");
      }
    }
    {
      std::lock_guard file_lock(file_mutex_);
      // Nobody is told: a log that cannot be written must not become the operator's problem.
      (void)file_.append(batch);
    }
    lock.lock();
    // Lines whose append failed still count as handled, so a failing disk cannot keep flush
    // waiting for its full limit.
    handled_ += taken.size();
    written_.notify_all();
  }
}

void AppLog::flush(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // The target is taken on entry, so lines queued during the wait do not extend it.
  const auto target = queued_;
  written_.wait_for(lock, wait, [&] { return handled_ >= target; });
}

std::vector<std::string> AppLog::tail(std::size_t count, std::chrono::milliseconds wait) {
  if (!dir_) return {};
  flush(wait);
  // file_mutex_ keeps this read from overlapping the writer's append.
  std::lock_guard file_lock(file_mutex_);
  return file_.tail(count);
}

}  // namespace kuvari::shell::log

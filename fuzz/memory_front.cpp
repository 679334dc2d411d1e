/*
 * Replaces the platform's socket front with an in-process path. Each Front that is constructed
 * records its dispatch as the newest one. Its run blocks until stop is called. serve_in_memory
 * hands a whole request text straight to that newest dispatch and reads the status code from the
 * reply's first line.
 */
#include "fuzz/memory_front.h"

#include <charconv>
#include <condition_variable>
#include <mutex>

#include "local-platform/http/front.h"

namespace kuvari::local_platform::http {

namespace {
// The dispatch of the Front constructed last. A destructor clears it only while it still points at
// its own dispatch, so destroying an older front leaves a newer one reachable.
const Front::Dispatch* newest_dispatch = nullptr;
}  // namespace

struct Front::Loop {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;
};

Front::Front(FrontLimits limits, Dispatch dispatch, Refuse refuse)
    : limits_(limits), dispatch_(std::move(dispatch)), refuse_(std::move(refuse)), loop_(std::make_unique<Loop>()) {
  newest_dispatch = &dispatch_;
}

Front::~Front() {
  if (newest_dispatch == &dispatch_) newest_dispatch = nullptr;
}

int Front::listen(const std::string&, int) {
  return fuzz::kMemoryPort;
}

bool Front::run() {
  std::unique_lock lock(loop_->mutex);
  // The predicate makes run return even when stop ran before the wait began, and it ignores
  // spurious wakeups.
  loop_->changed.wait(lock, [this] { return loop_->stopped; });
  return true;
}

void Front::stop() {
  std::lock_guard lock(loop_->mutex);
  loop_->stopped = true;
  loop_->changed.notify_all();
}

}  // namespace kuvari::local_platform::http

namespace kuvari::fuzz {

std::string_view MemoryAnswer::body() const {
  auto end = text.find("\r\n\r\n");
  return end == std::string::npos ? std::string_view() : std::string_view(text).substr(end + 4);
}

MemoryAnswer serve_in_memory(std::string_view request) {
  using local_platform::http::newest_dispatch;
  MemoryAnswer out;
  if (newest_dispatch == nullptr) return out;
  const local_platform::http::Peer peer{"127.0.0.1", 40000, "127.0.0.1", kMemoryPort};
  out.text = (*newest_dispatch)(request, peer).bytes;
  constexpr std::string_view kVersion = "HTTP/1.1 ";
  // Status stays 0 unless the answer starts with "HTTP/1.1 " and has three more characters.
  // from_chars leaves it untouched when those characters are not digits. For example, "HTTP/1.1
  // 404 Not Found" gives 404.
  if (out.text.starts_with(kVersion) && out.text.size() >= kVersion.size() + 3)
    std::from_chars(out.text.data() + kVersion.size(), out.text.data() + kVersion.size() + 3, out.status);
  return out;
}

}  // namespace kuvari::fuzz

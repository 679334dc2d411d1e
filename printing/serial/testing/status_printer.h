#pragma once
// A serial printer on a pseudo-terminal that speaks DLE EOT: each query is
// answered at once from the current answer set (or not at all when silent),
// and everything else is kept as what reached the paper.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "printing/serial/testing/pseudo_terminal.h"

namespace kuvari::printing::serial::testing_support {

// One answer byte per query n = 1…4.
using StatusAnswers = std::array<std::uint8_t, 4>;
inline constexpr StatusAnswers kAllQuiet{0x12, 0x12, 0x12, 0x12};
inline constexpr StatusAnswers kPaperOut{0x1A, 0x32, 0x12, 0x72};
inline constexpr StatusAnswers kCoverOpen{0x1A, 0x16, 0x12, 0x12};
inline constexpr StatusAnswers kNearEnd{0x12, 0x12, 0x12, 0x1E};

class StatusPrinter {
 public:
  explicit StatusPrinter(std::optional<StatusAnswers> answers = kAllQuiet) : answers_(answers) {
    reader_ = std::thread([this] { run(); });
  }
  ~StatusPrinter() {
    stop_ = true;
    reader_.join();
  }

  const std::string& path() const { return pty_.slave_path(); }

  // Answers from now on; nullopt: silent.
  void set_answers(std::optional<StatusAnswers> answers) {
    std::lock_guard lock(mutex_);
    answers_ = answers;
  }
  // The answers to use once `exchanges` more requests for query 4 came in.
  void switch_after(int exchanges, std::optional<StatusAnswers> later) {
    std::lock_guard lock(mutex_);
    switch_in_ = exchanges;
    later_ = later;
  }

  int status_requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::uint8_t> printed() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(mutex_);
    return printed_;
  }

 private:
  void run() {
    while (!stop_) {
      pollfd pfd{pty_.master(), POLLIN, 0};
      if (::poll(&pfd, 1, 10) <= 0 || (pfd.revents & POLLIN) == 0) continue;
      std::uint8_t buffer[4096];
      const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n; ++i) take(buffer[i]);
    }
  }

  void take(std::uint8_t byte) {
    std::lock_guard lock(mutex_);
    pending_.push_back(byte);
    const bool dle_eot_prefix = pending_[0] == 0x10 && (pending_.size() < 2 || pending_[1] == 0x04);
    if (dle_eot_prefix && pending_.size() < 3) return;
    if (dle_eot_prefix && byte >= 1 && byte <= 4) {
      answer_locked(byte);
    } else {
      printed_.insert(printed_.end(), pending_.begin(), pending_.end());
    }
    pending_.clear();
  }

  void answer_locked(std::uint8_t query) {
    ++requests_;
    if (answers_) {
      const std::uint8_t reply = (*answers_)[query - 1];
      (void)!::write(pty_.master(), &reply, 1);
    }
    if (query == 4 && switch_in_ > 0 && --switch_in_ == 0) answers_ = later_;
  }

  PseudoTerminal pty_;
  mutable std::mutex mutex_;
  std::optional<StatusAnswers> answers_;
  std::optional<StatusAnswers> later_;
  int switch_in_ = 0;
  int requests_ = 0;
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> printed_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace kuvari::printing::serial::testing_support

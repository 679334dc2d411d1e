#pragma once
// Hands results from worker threads to the thread that runs a GLib main
// context. Delivery always happens on that thread, from the loop, never inline
// in the poster (g_main_context_invoke would run it on the poster once nobody
// runs the loop). After close(), posts are dropped.
#include <glib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/result.h"

namespace kuvari::shell {

class MainLoopMailbox {
 public:
  using Deliver = std::function<void(std::uint64_t id, Result<std::string> result)>;

  // `deliver` runs on the thread that iterates `context` (nullptr: the default one).
  MainLoopMailbox(GMainContext* context, Deliver deliver);
  ~MainLoopMailbox();
  MainLoopMailbox(const MainLoopMailbox&) = delete;
  MainLoopMailbox& operator=(const MainLoopMailbox&) = delete;

  // Any thread.
  void post(std::uint64_t id, Result<std::string> result);

  // Drops what is waiting and everything posted later.
  void close();

 private:
  static gboolean on_ready(gpointer self);
  void deliver_waiting();

  GMainContext* context_;
  Deliver deliver_;
  std::mutex mutex_;
  bool open_ = true;
  GSource* wake_ = nullptr;
  std::deque<std::pair<std::uint64_t, Result<std::string>>> waiting_;
};

}  // namespace kuvari::shell

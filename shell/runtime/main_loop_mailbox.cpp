/*
 * Hands results from worker threads to a GLib main context. post queues them under a mutex and
 * attaches one idle source while none is pending. deliver_waiting then swaps the queue out on the
 * main loop and delivers each entry. close, also run by the destructor, drops queued results and
 * destroys a pending source.
 */
#include "shell/runtime/main_loop_mailbox.h"

namespace kuvari::shell {

MainLoopMailbox::MainLoopMailbox(GMainContext* context, Deliver deliver)
    : context_(context), deliver_(std::move(deliver)) {}

MainLoopMailbox::~MainLoopMailbox() {
  close();
}

void MainLoopMailbox::post(std::uint64_t id, Result<std::string> result) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  waiting_.emplace_back(id, std::move(result));
  if (wake_ != nullptr) return;
  wake_ = g_idle_source_new();
  g_source_set_callback(wake_, &MainLoopMailbox::on_ready, this, nullptr);
  g_source_attach(wake_, context_);
}

void MainLoopMailbox::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  waiting_.clear();
  if (wake_ == nullptr) return;
  g_source_destroy(wake_);
  g_source_unref(wake_);
  wake_ = nullptr;
}

gboolean MainLoopMailbox::on_ready(gpointer self) {
  static_cast<MainLoopMailbox*>(self)->deliver_waiting();
  return G_SOURCE_REMOVE;
}

void MainLoopMailbox::deliver_waiting() {
  std::deque<std::pair<std::uint64_t, Result<std::string>>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(waiting_);
    // This releases the reference from g_idle_source_new; returning G_SOURCE_REMOVE lets GLib drop
    // the source.
    if (wake_ != nullptr) g_source_unref(wake_);
    wake_ = nullptr;
  }
  // Delivery runs outside the lock, so a deliver_ that posts again cannot deadlock.
  for (auto& [id, result] : ready) deliver_(id, std::move(result));
}

}  // namespace kuvari::shell

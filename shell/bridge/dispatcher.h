#pragma once
// Name → permission check → argument extraction → body on the worker pool.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/bridge/arguments.h"
#include "shell/bridge/command_registry.h"
#include "shell/runtime/worker_pool.h"

namespace kuvari::shell {

using Reply = std::function<void(Result<Json>)>;

// Shell commands of the opener, granted to the main window beside the four
// printer permission sets.
inline constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";

class Dispatcher {
 public:
  Dispatcher(CommandRegistry registry, WorkerPool& pool) : registry_(std::move(registry)), pool_(pool) {}

  // `reply` runs exactly once, on a worker thread or (for refusals) inline.
  void invoke(std::string_view window_label, std::string_view command, InvokePayload payload, Reply reply) const;

  // Waits for the reply; for tests and tools.
  Result<Json> invoke_sync(std::string_view window_label, std::string_view command, InvokePayload payload) const;

 private:
  CommandRegistry registry_;
  WorkerPool& pool_;
};

}  // namespace kuvari::shell

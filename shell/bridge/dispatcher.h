#pragma once
// Name → permission check → argument extraction → body on the worker pool.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "printing/common/print_trace.h"
#include "shell/bridge/arguments.h"
#include "shell/bridge/command_registry.h"
#include "shell/runtime/worker_pool.h"

namespace kuvari::shell {

// The result as JSON text (never fails to encode), or the message to show.
using Reply = std::function<void(Result<std::string>)>;

// The opener's shell command and the permission that allows it.
inline constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";
inline constexpr std::string_view kOpenerPermission = "opener:default";

// Permission sets held by each window, by label.
using WindowGrants = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

// The main window holds the four printer sets and the opener's permission.
WindowGrants main_window_grants();

// Threads of the commands that run external tools (see CommandSpec::runs_tools);
// the pool handed to the dispatcher serves the rest.
inline constexpr std::size_t kToolThreads = 8;

// Told of every call's outcome, refusals included, on the thread that produced it (a worker, or
// the caller's for refusals); the trace holds what a print learned on its way. Must be cheap.
using CommandObserver = std::function<void(std::string_view command, const CommandArgs& args,
                                           const Result<Json>& result, const printing::PrintTrace& trace)>;

class Dispatcher {
 public:
  Dispatcher(CommandRegistry registry, WorkerPool& pool, WindowGrants grants = main_window_grants(),
             CommandObserver observer = {});
  // Waits for the bodies still running: they use the registry's captures.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // `reply` runs exactly once, on a worker thread or (for refusals) inline.
  void invoke(std::string_view window_label, std::string_view command, const InvokePayload& payload, Reply reply) const;

  // Waits at most `limit` for the bodies still running; true when none is left.
  bool wait_idle(std::chrono::milliseconds limit) const;

  // Waits for the reply and decodes it; for tests and tools.
  Result<Json> invoke_sync(std::string_view window_label, std::string_view command, const InvokePayload& payload) const;

 private:
  struct InFlight;

  bool allowed(std::string_view window_label, std::string_view permission) const;
  void run_on_pool(WorkerPool& pool, std::string_view command, const CommandBody* body, CommandArgs args,
                   std::string_view failure_prefix, Reply reply) const;
  void refuse(std::string_view command, std::string message, const Reply& reply) const;

  CommandRegistry registry_;
  WorkerPool& pool_;
  // Declared before in_flight_ and destroyed after the destructor's wait.
  mutable WorkerPool tool_pool_{kToolThreads};
  WindowGrants grants_;
  CommandObserver observer_;
  std::shared_ptr<InFlight> in_flight_;
};

}  // namespace kuvari::shell

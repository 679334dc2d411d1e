/*
 * Routes a page's command call. It looks the name up in the registry, checks the calling window's
 * grants, decodes the arguments, and runs the body on a worker pool, answering through a reply
 * callback with compact JSON text or an error. Refusals reply at once on the calling thread. Every
 * outcome, whether refused or run, is passed to the optional observer. A shared in-flight counter
 * lets the destructor and wait_idle wait until each submitted body has replied.
 */
#include "shell/bridge/dispatcher.h"

#include <fmt/format.h>

#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>

#include "printing/common/text.h"
#include "shell/bridge/command_table.h"

namespace kuvari::shell {
namespace {

// Of the unknown names, only those with the plugin: prefix are reported as "not allowed by ACL";
// the rest get "not found".
bool is_shell_command(std::string_view command) {
  return command.starts_with("plugin:");
}

// An escaped exception becomes a message; the process never ends on one.
Result<Json> run_guarded(const CommandBody& body, const CommandArgs& args, std::string_view prefix) {
  // The prefix is the command's failure prefix, so an empty one gives "task failed: ..."
  // unadorned.
  try {
    return body(args);
  } catch (const std::exception& e) {
    return fail(fmt::format("{}task failed: {}", prefix, e.what()));
  } catch (...) {
    return fail(fmt::format("{}task failed: unknown error", prefix));
  }
}

// Device names and tool output may carry broken UTF-8: replace, never throw.
Result<std::string> encode(const Result<Json>& result) {
  if (!result) return fail(printing::utf8_lossy(result.error()));
  // An indent of -1 gives compact text. The replace handler substitutes invalid UTF-8 instead of
  // throwing.
  return result->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shell commands take the raw JSON object's string members.
CommandArgs shell_command_args(const InvokePayload& payload) {
  CommandArgs args;
  if (const Json* object = std::get_if<Json>(&payload); object != nullptr && object->is_object()) {
    for (const auto& [key, value] : object->items()) {
      // Members that are not strings are dropped, so a numeric url reads as missing.
      if (value.is_string()) args.set(key, value.get<std::string>());
    }
  }
  return args;
}

}  // namespace

// Held through a shared_ptr so that each queued task's completion lambda can still reach the
// counter and the condition variable.
struct Dispatcher::InFlight {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t count = 0;
};

// Only the window labelled "main" gets any grants: the command table's permission sets plus the
// opener's.
WindowGrants main_window_grants() {
  WindowGrants grants;
  auto& main = grants["main"];
  for (std::string_view set : granted_permission_sets()) main.emplace(set);
  main.emplace(kOpenerPermission);
  return grants;
}

Dispatcher::Dispatcher(CommandRegistry registry, WorkerPool& pool, WindowGrants grants, CommandObserver observer)
    : registry_(std::move(registry)),
      pool_(pool),
      grants_(std::move(grants)),
      observer_(std::move(observer)),
      in_flight_(std::make_shared<InFlight>()) {}

// Blocks until every submitted body has replied, so no task uses this dispatcher's registry or
// observer after it is gone.
Dispatcher::~Dispatcher() {
  std::unique_lock lock(in_flight_->mutex);
  in_flight_->idle.wait(lock, [this] { return in_flight_->count == 0; });
}

// Returns false if tasks are still pending when the limit elapses.
bool Dispatcher::wait_idle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(in_flight_->mutex);
  return in_flight_->idle.wait_for(lock, limit, [this] { return in_flight_->count == 0; });
}

void Dispatcher::invoke(std::string_view window_label, std::string_view command, const InvokePayload& payload,
                        Reply reply) const {
  const Command* found = registry_.find(command);
  // The opener is the only shell command recognised; every other plugin: name is refused before
  // the shell bodies are consulted.
  const bool known_shell = command == kOpenUrlCommand;
  if (found == nullptr && !known_shell) {
    if (is_shell_command(command)) return refuse(command, fmt::format("Command {} not allowed by ACL", command), reply);
    return refuse(command, fmt::format("Command {} not found", command), reply);
  }
  // Permission is checked before the arguments are decoded, so a window without the grant gets the
  // ACL refusal even when its arguments are malformed.
  if (!allowed(window_label, found != nullptr ? found->spec.permission_set : kOpenerPermission)) {
    return refuse(command, fmt::format("Command {} not allowed by ACL", command), reply);
  }
  if (found == nullptr) {
    const CommandBody* body = registry_.find_shell(command);
    // The opener can pass the ACL and still have no registered body, which is reported as not
    // found.
    if (body == nullptr) return refuse(command, fmt::format("Command {} not found", command), reply);
    return run_on_pool(pool_, kOpenUrlCommand, body, shell_command_args(payload), "", std::move(reply));
  }
  const CommandSpec& spec = found->spec;
  auto args = extract_arguments(spec, payload);
  if (!args) return refuse(command, args.error(), reply);
  // Commands whose spec sets runs_tools go to tool_pool_; all others go to the shared pool.
  run_on_pool(spec.runs_tools ? tool_pool_ : pool_, spec.name, &found->body, std::move(*args),
              spec.worker_failure_prefix, std::move(reply));
}

void Dispatcher::refuse(std::string_view command, std::string message, const Reply& reply) const {
  Result<Json> refused = fail(std::move(message));
  // Refusals reach the observer with empty arguments and an empty trace, the same shape a failed
  // submission uses.
  if (observer_) observer_(command, CommandArgs{}, refused, printing::PrintTrace{});
  reply(fail(std::move(refused.error())));
}

bool Dispatcher::allowed(std::string_view window_label, std::string_view permission) const {
  auto window = grants_.find(window_label);
  return window != grants_.end() && window->second.contains(permission);
}

void Dispatcher::run_on_pool(WorkerPool& pool, std::string_view command, const CommandBody* body, CommandArgs args,
                             std::string_view failure_prefix, Reply reply) const {
  {
    std::lock_guard lock(in_flight_->mutex);
    // The count rises before submission, so the destructor cannot return in the gap between
    // submitting and the task starting.
    ++in_flight_->count;
  }
  auto finished = [in_flight = in_flight_] {
    std::lock_guard lock(in_flight->mutex);
    if (--in_flight->count == 0) in_flight->idle.notify_all();
  };
  // Shared so that the task and the submission-failure branch below can both call the one reply.
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  // The name outlives the call: it belongs to the command's declaration, or is the opener's constant.
  const std::string_view name = command;
  auto submitted = pool.submit([this, name, body, args = std::move(args), failure_prefix, shared_reply, finished] {
    printing::PrintTrace trace;
    Result<Json> result;
    {
      printing::PrintTraceScope scope(trace);
      result = run_guarded(*body, args, failure_prefix);
    }
    if (observer_) observer_(name, args, result, trace);
    (*shared_reply)(encode(result));
    // finished runs after the reply, so a true result from wait_idle means each reply has already
    // been sent.
    finished();
  });
  // If the pool refuses the task, the counter is released here, and the pool's error, with the
  // failure prefix, goes straight to the observer and the reply.
  if (!submitted) {
    finished();
    Result<Json> refused = fail(fmt::format("{}{}", failure_prefix, submitted.error()));
    if (observer_) observer_(name, CommandArgs{}, refused, printing::PrintTrace{});
    (*shared_reply)(fail(std::move(refused.error())));
  }
}

Result<Json> Dispatcher::invoke_sync(std::string_view window_label, std::string_view command,
                                     const InvokePayload& payload) const {
  auto promise = std::make_shared<std::promise<Result<std::string>>>();
  auto future = promise->get_future();
  invoke(window_label, command, payload,
         [promise](Result<std::string> result) { promise->set_value(std::move(result)); });
  // Blocks the caller until the reply runs. Refusals reply before invoke returns, so in that case
  // get returns at once.
  auto text = future.get();
  if (!text) return fail(text.error());
  return Json::parse(*text);
}

}  // namespace kuvari::shell

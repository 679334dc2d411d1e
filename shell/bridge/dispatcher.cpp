#include "shell/bridge/dispatcher.h"

#include <fmt/format.h>

#include <exception>
#include <future>

#include "shell/bridge/command_table.h"

namespace kuvari::shell {
namespace {

constexpr std::string_view kMainWindow = "main";

bool is_shell_command(std::string_view command) {
  return command.starts_with("plugin:");
}

// An escaped exception becomes a message; the process never ends on one.
Result<Json> run_guarded(const CommandBody& body, const CommandArgs& args, std::string_view prefix) {
  try {
    return body(args);
  } catch (const std::exception& e) {
    return fail(fmt::format("{}task failed: {}", prefix, e.what()));
  } catch (...) {
    return fail(fmt::format("{}task failed: unknown error", prefix));
  }
}

}  // namespace

void Dispatcher::invoke(std::string_view window_label, std::string_view command, InvokePayload payload,
                        Reply reply) const {
  const CommandSpec* spec = find_command(command);
  const bool known_shell = command == kOpenUrlCommand;
  if (spec == nullptr && !known_shell) {
    if (is_shell_command(command)) return reply(fail(fmt::format("Command {} not allowed by ACL", command)));
    return reply(fail(fmt::format("Command {} not found", command)));
  }
  if (window_label != kMainWindow) return reply(fail(fmt::format("Command {} not allowed by ACL", command)));
  const CommandBody* body = registry_.find(command);
  if (body == nullptr) return reply(fail(fmt::format("Command {} not found", command)));

  if (spec == nullptr) {
    // Shell commands take the raw JSON object.
    CommandArgs args;
    if (const Json* object = std::get_if<Json>(&payload); object != nullptr && object->is_object()) {
      for (const auto& [key, value] : object->items()) {
        if (value.is_string()) args.set(key, value.get<std::string>());
      }
    }
    pool_.submit([body, args = std::move(args), reply = std::move(reply)] { reply(run_guarded(*body, args, "")); });
    return;
  }
  auto args = extract_arguments(*spec, payload);
  if (!args) return reply(fail(args.error()));
  pool_.submit([body, spec, args = std::move(*args), reply = std::move(reply)] {
    reply(run_guarded(*body, args, spec->worker_failure_prefix));
  });
}

Result<Json> Dispatcher::invoke_sync(std::string_view window_label, std::string_view command,
                                     InvokePayload payload) const {
  auto promise = std::make_shared<std::promise<Result<Json>>>();
  auto future = promise->get_future();
  invoke(window_label, command, std::move(payload),
         [promise](Result<Json> result) { promise->set_value(std::move(result)); });
  return future.get();
}

}  // namespace kuvari::shell

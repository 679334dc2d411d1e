/*
 * Drives the Dispatcher through invoke_sync, or through invoke where the encoded reply itself
 * matters, with small bodies registered under the app's own command specs. The shared fixture
 * pairs a four-thread pool with a dispatcher holding the default main-window grants; other tests
 * build their own registry, grants or pool to reach one path. Between them they check name lookup,
 * permission refusals, argument extraction, and exceptions and thread-start failures turned into
 * error text. They also check repair of broken UTF-8 in replies, the waits on destruction and on
 * idle, the separate pool for tool commands, and the shape of the command table.
 */
#include "shell/bridge/dispatcher.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/app/command_catalogue.h"

namespace kuvari::shell {
namespace {

// The app's own spec of a command, for a test's body.
const CommandSpec& spec(std::string_view name) {
  const CommandSpec* found = find_command(name);
  // A misspelt name throws here, so a test fails while the registry is being built.
  if (found == nullptr) throw std::invalid_argument(std::string(name));
  return *found;
}

class DispatcherTest : public testing::Test {
 protected:
  // pool_ is declared before dispatcher_, so it is built first and destroyed after the dispatcher
  // that holds a reference to it; no grants are passed, so only the window "main" holds
  // permissions.
  DispatcherTest() : dispatcher_(make_registry(), pool_) {}

  static CommandRegistry make_registry() {
    CommandRegistry registry;
    registry.add(spec("print_get_prefs"), [](const CommandArgs&) -> Result<Json> {
      return Json{{"autoConnect", "none"}};
    });
    registry.add(spec("usb_connect"), [](const CommandArgs& args) -> Result<Json> {
      return Json{{"path", args.get<std::string>("path")}, {"name", args.get<std::string>("name")}};
    });
    registry.add(spec("usb_print_raw"),
                 [](const CommandArgs&) -> Result<Json> { return fail("Nenhuma porta selecionada."); });
    registry.add(spec("cups_list_printers"),
                 [](const CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
    registry.add(spec("bt_list_devices"), [](const CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
    return registry;
  }

  WorkerPool pool_{4};
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, RoutesToBodyAndKeepsFieldOrder) {
  // The input lists name first, but the reply must list path first, as the body built it: "name"
  // sorts before "path", so this shows neither the input order nor alphabetical order is applied.
  auto result = dispatcher_.invoke_sync("main", "usb_connect", Json::parse(R"({"name":"P","path":"/dev/x"})"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(), R"({"path":"/dev/x","name":"P"})");
}

TEST_F(DispatcherTest, BodyErrorReachesCallerUnchanged) {
  auto result = dispatcher_.invoke_sync("main", "usb_print_raw", Json::parse(R"({"bytes":[]})"));
  EXPECT_EQ(result.error(), "Nenhuma porta selecionada.");
}

TEST_F(DispatcherTest, UnknownNamesAndRefusals) {
  // Lookup is exact and case-sensitive: a name one letter short and an upper-case name are both
  // reported as not found.
  EXPECT_EQ(dispatcher_.invoke_sync("main", "usb_connec", Json::object()).error(), "Command usb_connec not found");
  EXPECT_EQ(dispatcher_.invoke_sync("main", "USB_CONNECT", Json::object()).error(), "Command USB_CONNECT not found");
  // A plugin command that was never registered is refused by the permission check rather than
  // reported as not found.
  EXPECT_EQ(dispatcher_.invoke_sync("main", "plugin:fs|read_file", Json::object()).error(),
            "Command plugin:fs|read_file not allowed by ACL");
  // A registered command from a window with no entry in the grants is refused with the same
  // message.
  EXPECT_EQ(dispatcher_.invoke_sync("other", "print_get_prefs", Json::object()).error(),
            "Command print_get_prefs not allowed by ACL");
}

TEST_F(DispatcherTest, ArgumentErrorStopsBeforeBody) {
  // The payload lacks "name", so argument extraction fails and the body, which would read both
  // keys, never runs.
  auto result = dispatcher_.invoke_sync("main", "usb_connect", Json::parse(R"({"path":"/dev/x"})"));
  EXPECT_EQ(result.error(), "command usb_connect missing required key name");
}

TEST_F(DispatcherTest, EscapedExceptionBecomesWorkerFailure) {
  EXPECT_EQ(dispatcher_.invoke_sync("main", "cups_list_printers", Json::object()).error(), "task failed: boom");
  EXPECT_EQ(dispatcher_.invoke_sync("main", "bt_list_devices", Json::object()).error(),
            "bluetooth worker: task failed: boom");
}

TEST_F(DispatcherTest, ManyCallsInFlight) {
  std::vector<std::future<Result<Json>>> futures;
  // Fifty concurrent callers against a four-thread pool; each must still get its own successful
  // reply.
  for (int i = 0; i < 50; ++i) {
    futures.push_back(std::async(
        std::launch::async, [this] { return dispatcher_.invoke_sync("main", "print_get_prefs", Json::object()); }));
  }
  for (auto& f : futures) EXPECT_TRUE(f.get());
}

TEST_F(DispatcherTest, BrokenUtf8InAReplyIsReplacedNotThrown) {
  CommandRegistry registry;
  // A device name cut inside a multi-byte character.
  registry.add(spec("bt_list_devices"),
               [](const CommandArgs&) -> Result<Json> { return Json::array({"Impressora \xC3"}); });
  registry.add(spec("bt_connect"), [](const CommandArgs&) -> Result<Json> { return fail("Falha em \xE2\x82"); });
  Dispatcher dispatcher(std::move(registry), pool_);
  // Calls invoke directly because invoke_sync decodes the reply; here the encoded text itself is
  // what is checked.
  auto reply_of = [&](std::string_view command, Json args) {
    std::promise<Result<std::string>> replied;
    dispatcher.invoke("main", command, std::move(args), [&](Result<std::string> r) { replied.set_value(r); });
    return replied.get_future().get();
  };
  // The incomplete trailing sequence comes back replaced, both in a successful reply and in an
  // error message, and nothing throws.
  EXPECT_EQ(reply_of("bt_list_devices", Json::object()), "[\"Impressora \xEF\xBF\xBD\"]");
  EXPECT_EQ(reply_of("bt_connect", Json{{"deviceId", "x"}}).error(), "Falha em \xEF\xBF\xBD");
}

TEST_F(DispatcherTest, DestructionWaitsForBodiesStillRunning) {
  std::promise<void> started;
  std::promise<void> gate;
  std::shared_future<void> gate_open = gate.get_future().share();
  CommandRegistry registry;
  // The body reads state its registry entry owns after the gate opens.
  registry.add(spec("usb_list_ports"),
               [name = std::string(64, 'p'), &started, gate_open](const CommandArgs&) -> Result<Json> {
                 started.set_value();
                 gate_open.wait();
                 return Json(name);
               });
  auto dispatcher = std::make_unique<Dispatcher>(std::move(registry), pool_);
  std::promise<Result<std::string>> replied;
  dispatcher->invoke("main", "usb_list_ports", Json::object(), [&](Result<std::string> r) { replied.set_value(r); });
  // Waiting for "started" ensures the body is already running before destruction begins.
  started.get_future().wait();
  auto destroyed = std::async(std::launch::async, [&] { dispatcher.reset(); });
  // While the gate is closed, the destructor must still be blocked after 100 ms.
  EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  gate.set_value();
  destroyed.get();
  // The reply arrives intact, which shows the captured string outlived the wait in the destructor.
  EXPECT_EQ(replied.get_future().get(), "\"" + std::string(64, 'p') + "\"");
}

// On quit the app waits a short while for running bodies, then leaves: the wait must end at its limit
// while a body is stuck, and at once when nothing runs.
TEST_F(DispatcherTest, WaitingForIdleEndsAtItsLimit) {
  using namespace std::chrono_literals;
  // The fixture's dispatcher has run nothing, so a zero limit returns true at once.
  EXPECT_TRUE(dispatcher_.wait_idle(0ms)) << "nothing runs yet";
  std::promise<void> started;
  std::promise<void> gate;
  std::shared_future<void> gate_open = gate.get_future().share();
  CommandRegistry registry;
  registry.add(spec("usb_list_ports"), [&started, gate_open](const CommandArgs&) -> Result<Json> {
    started.set_value();
    gate_open.wait();
    return Json::array();
  });
  Dispatcher dispatcher(std::move(registry), pool_);
  dispatcher.invoke("main", "usb_list_ports", Json::object(), [](Result<std::string>) {});
  started.get_future().wait();
  // The body is held at its gate, so the 50 ms limit runs out and the result is false.
  EXPECT_FALSE(dispatcher.wait_idle(50ms)) << "a stuck body keeps it busy";
  gate.set_value();
  // Once the gate opens the body finishes; the 10 s limit only needs to be longer than that.
  EXPECT_TRUE(dispatcher.wait_idle(10s));
}

TEST_F(DispatcherTest, RefusesCommandsOutsideTheWindowsPermissionSets) {
  CommandRegistry registry;
  for (std::string_view name : {"print_get_prefs", "usb_disconnect", "cups_driver_status"}) {
    registry.add(spec(name), [](const CommandArgs&) -> Result<Json> { return Json("ran"); });
  }
  registry.add_shell("plugin:opener|open_url", [](const CommandArgs&) -> Result<Json> { return Json("ran"); });
  // "main" holds the print-preferences set and the opener permission; "usb" holds only the USB
  // set. No other window has any grant.
  WindowGrants grants{{"main", {"allow-print-prefs", std::string(kOpenerPermission)}}, {"usb", {"allow-usb-printer"}}};
  Dispatcher dispatcher(std::move(registry), pool_, grants);
  struct Case {
    const char* window;
    const char* command;
    bool allowed;
  };
  // cups_driver_status is refused to "main" because that window lacks its set; the opener command
  // registered by add_shell is allowed only where kOpenerPermission is granted.
  const Case cases[] = {
      {"main", "print_get_prefs", true},        {"main", "plugin:opener|open_url", true},
      {"main", "usb_disconnect", false},        {"main", "cups_driver_status", false},
      {"usb", "usb_disconnect", true},          {"usb", "print_get_prefs", false},
      {"usb", "plugin:opener|open_url", false}, {"other", "print_get_prefs", false},
  };
  for (const auto& c : cases) {
    auto result = dispatcher.invoke_sync(c.window, c.command, Json::object());
    if (c.allowed) {
      EXPECT_EQ(result, Json("ran")) << c.window << " " << c.command;
    } else {
      EXPECT_EQ(result.error(), fmt::format("Command {} not allowed by ACL", c.command)) << c.window;
    }
  }
}

TEST(DispatcherGrants, MainWindowHoldsEveryTableCommandAndTheOpener) {
  const auto grants = main_window_grants();
  // The default grants name a single window.
  ASSERT_EQ(grants.size(), 1u);
  const auto& main = grants.at("main");
  for (const auto& spec : command_table()) EXPECT_TRUE(main.contains(spec.permission_set)) << spec.name;
  EXPECT_TRUE(main.contains(kOpenerPermission));
}

TEST(DispatcherThreads, ThreadStartFailureBecomesTheCommandsError) {
  // Every thread start throws, so neither call below can ever reach its body.
  WorkerPool pool(4, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  CommandRegistry registry;
  registry.add(spec("print_get_prefs"), [](const CommandArgs&) -> Result<Json> { return Json(); });
  registry.add(spec("bt_scan_start"), [](const CommandArgs&) -> Result<Json> { return Json(); });
  Dispatcher dispatcher(std::move(registry), pool);
  auto prefs = dispatcher.invoke_sync("main", "print_get_prefs", Json::object());
  ASSERT_FALSE(prefs);
  // The thread-start failure reaches the caller as the command's error under the same "task
  // failed" prefix that an escaped exception gets.
  EXPECT_TRUE(prefs.error().starts_with("task failed: could not start a thread")) << prefs.error();
  auto scan = dispatcher.invoke_sync("main", "bt_scan_start", Json::object());
  ASSERT_FALSE(scan);
  // The bluetooth command keeps its own prefix in front of the same text.
  EXPECT_TRUE(scan.error().starts_with("bluetooth worker: task failed: could not start")) << scan.error();
}

TEST(DispatcherThreads, HungToolsDoNotHoldTheOtherCommands) {
  // Before, every hung lpstat held a thread of the one pool, and print_get_prefs waited behind them.
  std::promise<void> tools_answer;
  std::shared_future<void> answered = tools_answer.get_future().share();
  CommandRegistry registry;
  registry.add(spec("print_get_prefs"), [](const CommandArgs&) -> Result<Json> {
    return Json{{"autoConnect", "usb"}};
  });
  registry.add(spec("cups_list_printers"), [answered](const CommandArgs&) -> Result<Json> {
    answered.wait();
    return Json::array();
  });
  WorkerPool pool(4);
  Dispatcher dispatcher(std::move(registry), pool);
  std::vector<std::future<Result<std::string>>> listings;
  // Twenty-four listing calls is three times the tool threads. cups_list_printers runs tools, so
  // the calls fill all eight threads of the dispatcher's own tool pool and the rest queue behind
  // them.
  for (int i = 0; i < 3 * static_cast<int>(kToolThreads); ++i) {
    auto reply = std::make_shared<std::promise<Result<std::string>>>();
    listings.push_back(reply->get_future());
    dispatcher.invoke("main", "cups_list_printers", Json::object(),
                      [reply](Result<std::string> result) { reply->set_value(std::move(result)); });
  }
  // print_get_prefs does not run tools, so it goes to the four-thread pool passed in and should
  // answer while every tool thread is blocked.
  auto prefs =
      std::async(std::launch::async, [&] { return dispatcher.invoke_sync("main", "print_get_prefs", Json::object()); });
  // Generous: it only has to prove the answer did not wait for the tools.
  const auto status = prefs.wait_for(std::chrono::seconds(20));
  // The gate is opened before the assertion, so a failed assertion still lets the blocked bodies
  // finish and the dispatcher's destructor does not wait forever.
  tools_answer.set_value();
  ASSERT_EQ(status, std::future_status::ready);
  EXPECT_EQ(prefs.get()->dump(), R"({"autoConnect":"usb"})");
  // Each of the 24 queued listings still gets its reply once the gate opens.
  for (auto& listing : listings) EXPECT_EQ(listing.get().value(), "[]");
}

TEST(CommandTable, CommandsThatRunToolsAreTheCupsOnesBesideThePreferredQueue) {
  for (const auto& spec : command_table()) {
    // Any cups_ command whose name does not end in "_preferred" must be marked as running tools,
    // and every other command must not be.
    const bool cups_tools = spec.name.starts_with("cups_") && !spec.name.ends_with("_preferred");
    EXPECT_EQ(spec.runs_tools, cups_tools) << spec.name;
  }
}

TEST(CommandTable, CommandsInFivePermissionSets) {
  auto table = command_table();
  // Checking both the table size and the set of distinct names shows there are 36 entries with no
  // duplicate name.
  ASSERT_EQ(table.size(), 36u);
  std::map<std::string_view, int> per_set;
  std::set<std::string_view> names;
  for (const auto& spec : table) {
    names.insert(spec.name);
    ++per_set[spec.permission_set];
  }
  EXPECT_EQ(names.size(), 36u);
  // The five counts, 10 + 4 + 8 + 12 + 2, add up to 36, so every command is in one of these sets.
  EXPECT_EQ(per_set["allow-cups-printer"], 10);
  EXPECT_EQ(per_set["allow-print-prefs"], 4);
  EXPECT_EQ(per_set["allow-usb-printer"], 8);
  EXPECT_EQ(per_set["allow-bluetooth-printer"], 12);
  EXPECT_EQ(per_set["allow-app-log"], 2);
}

}  // namespace
}  // namespace kuvari::shell

#include "shell/bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <stdexcept>

#include "shell/bridge/command_table.h"

namespace kuvari::shell {
namespace {

class DispatcherTest : public testing::Test {
 protected:
  DispatcherTest() : dispatcher_(make_registry(), pool_) {}

  static CommandRegistry make_registry() {
    CommandRegistry registry;
    registry.add("print_get_prefs", [](const CommandArgs&) -> Result<Json> { return Json{{"autoConnect", "none"}}; });
    registry.add("usb_connect", [](const CommandArgs& args) -> Result<Json> {
      return Json{{"path", args.get<std::string>("path")}, {"name", args.get<std::string>("name")}};
    });
    registry.add("usb_print_raw",
                 [](const CommandArgs&) -> Result<Json> { return fail("Nenhuma porta selecionada."); });
    registry.add("cups_list_printers", [](const CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
    registry.add("bt_list_devices", [](const CommandArgs&) -> Result<Json> { throw std::runtime_error("boom"); });
    return registry;
  }

  WorkerPool pool_{4};
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, RoutesToBodyAndKeepsFieldOrder) {
  auto result = dispatcher_.invoke_sync("main", "usb_connect", Json::parse(R"({"name":"P","path":"/dev/x"})"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(), R"({"path":"/dev/x","name":"P"})");
}

TEST_F(DispatcherTest, BodyErrorReachesCallerUnchanged) {
  auto result = dispatcher_.invoke_sync("main", "usb_print_raw", Json::parse(R"({"bytes":[]})"));
  EXPECT_EQ(result.error(), "Nenhuma porta selecionada.");
}

TEST_F(DispatcherTest, UnknownNamesAndRefusals) {
  EXPECT_EQ(dispatcher_.invoke_sync("main", "usb_connec", Json::object()).error(), "Command usb_connec not found");
  EXPECT_EQ(dispatcher_.invoke_sync("main", "USB_CONNECT", Json::object()).error(), "Command USB_CONNECT not found");
  EXPECT_EQ(dispatcher_.invoke_sync("main", "plugin:fs|read_file", Json::object()).error(),
            "Command plugin:fs|read_file not allowed by ACL");
  EXPECT_EQ(dispatcher_.invoke_sync("other", "print_get_prefs", Json::object()).error(),
            "Command print_get_prefs not allowed by ACL");
}

TEST_F(DispatcherTest, ArgumentErrorStopsBeforeBody) {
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
  for (int i = 0; i < 50; ++i) {
    futures.push_back(std::async(
        std::launch::async, [this] { return dispatcher_.invoke_sync("main", "print_get_prefs", Json::object()); }));
  }
  for (auto& f : futures) EXPECT_TRUE(f.get());
}

TEST(CommandTable, ThirtyCommandsInFourPermissionSets) {
  auto table = command_table();
  ASSERT_EQ(table.size(), 30u);
  std::map<std::string_view, int> per_set;
  std::set<std::string_view> names;
  for (const auto& spec : table) {
    names.insert(spec.name);
    ++per_set[spec.permission_set];
  }
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(per_set["allow-cups-printer"], 10);
  EXPECT_EQ(per_set["allow-print-prefs"], 2);
  EXPECT_EQ(per_set["allow-usb-printer"], 7);
  EXPECT_EQ(per_set["allow-bluetooth-printer"], 11);
}

}  // namespace
}  // namespace kuvari::shell

// The preferred queue file and its in-memory copy, through the commands.
#include "printing/cups/preferred_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "printing/common/testing/temp_home.h"
#include "printing/cups/cups_commands.h"

namespace kuvari::printing::cups {
namespace {

namespace fs = std::filesystem;

class PreferredTest : public ::testing::Test {
 protected:
  Result<Json> call(const std::string& name, const common::CommandArgs& args = {}) {
    for (const auto& command : commands_)
      if (command.name == name) return command.body(args);
    return fail("no command " + name);
  }
  void write_file(const std::string& text) { std::ofstream(*preferred_path(), std::ios::binary) << text; }
  std::string read_file() {
    std::ifstream in(*preferred_path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  testing_support::TempHome home_;
  CupsPrinterState state_;
  common::CommandSet commands_ = cups_commands(state_, CupsEnvironment{RawPrintRoads{default_cups_paths(), {}}, ""});
};

TEST_F(PreferredTest, FileContentsThatReadAsNoPreference) {
  for (const char* text : {R"({"name":"a","displayName":"A","paperWidth":300})", R"({"name":"a","displayName":"A"}{})",
                           R"({"name":"a"})", "not json", R"(["a"])"}) {
    write_file(text);
    EXPECT_EQ(kPreferredFile.load(), std::nullopt) << text;
  }
  write_file(R"({"name":"XP_80","displayName":"XP 80","extra":1,"paperWidth":null})");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"XP 80"})");
}

TEST_F(PreferredTest, SetWritesPrettyFileAndNullClearsIt) {
  common::CommandArgs args;
  args.set("device", common::CupsPreferred{"XP_80", "Cozinha", 80});
  ASSERT_TRUE(call("cups_set_preferred", args));
  EXPECT_EQ(read_file(), "{\n  \"name\": \"XP_80\",\n  \"displayName\": \"Cozinha\",\n  \"paperWidth\": 80\n}");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"Cozinha","paperWidth":80})");

  // Deleted behind the app's back: the in-memory copy stays.
  fs::remove(*preferred_path());
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"Cozinha","paperWidth":80})");

  ASSERT_TRUE(call("cups_set_preferred", common::CommandArgs{}));
  EXPECT_FALSE(fs::exists(*preferred_path()));
  EXPECT_TRUE(call("cups_get_preferred")->is_null());
}

TEST_F(PreferredTest, FailedSaveKeepsTheMemoryCopy) {
  common::CommandArgs args;
  args.set("device", common::CupsPreferred{"A", "A", std::nullopt});
  ASSERT_TRUE(call("cups_set_preferred", args));
  // A folder where the file should be makes the write fail.
  fs::remove(*preferred_path());
  fs::create_directory(*preferred_path());
  args.set("device", common::CupsPreferred{"B", "B", std::nullopt});
  auto set = call("cups_set_preferred", args);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "Is a directory");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"A","displayName":"A"})");
}

}  // namespace
}  // namespace kuvari::printing::cups

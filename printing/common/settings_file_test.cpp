#include "printing/common/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "printing/common/data_dir.h"
#include "printing/common/records.h"
#include "printing/common/testing/temp_home.h"

namespace kuvari::common {
namespace {

void write_raw(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFile, WritesPrettyJsonWithoutTrailingNewline) {
  testing_support::TempHome home;
  auto path = settings_file_path("usb-preferred-printer.json");
  ASSERT_TRUE(path);
  ASSERT_TRUE(write_settings(*path, to_json(UsbPreferred{"/dev/ttyUSB0", "Impressora Açaí", 80})));
  EXPECT_EQ(*read_text_file(*path),
            "{\n  \"path\": \"/dev/ttyUSB0\",\n  \"name\": \"Impressora Açaí\",\n  \"paperWidth\": 80\n}");
  // A shorter record replaces the whole content.
  ASSERT_TRUE(write_settings(*path, to_json(UsbPreferred{"/a", "b", std::nullopt})));
  EXPECT_EQ(*read_text_file(*path), "{\n  \"path\": \"/a\",\n  \"name\": \"b\"\n}");
}

TEST(SettingsFile, InvalidContentReadsAsNoSetting) {
  testing_support::TempHome home;
  auto path = *settings_file_path("cups-preferred-printer.json");
  for (const char* text :
       {"", "not json", R"({"name":"Q","displayName":"D"} trailing)", R"({"name":"Q","name":"R","displayName":"D"})",
        R"({"name":"Q","displayName":"D","paperWidth":256})", R"({"name":"Q"})", R"(["Q"])"}) {
    write_raw(path, text);
    EXPECT_FALSE(read_settings<CupsPreferred>(path, decode_cups_preferred)) << text;
  }
  write_raw(path, R"({"name":"Q","displayName":"D","paperWidth":58})");
  EXPECT_EQ(read_settings<CupsPreferred>(path, decode_cups_preferred), (CupsPreferred{"Q", "D", 58}));
  EXPECT_FALSE(read_settings<CupsPreferred>(path.parent_path() / "missing.json", decode_cups_preferred));
}

TEST(SettingsFile, RemoveToleratesMissingFile) {
  testing_support::TempHome home;
  auto path = *settings_file_path("x.json");
  write_raw(path, "{}");
  EXPECT_TRUE(remove_settings(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(remove_settings(path));
}

TEST(DataDir, CreatedWithParentsUnderXdgDataHome) {
  testing_support::TempHome home;
  auto path = settings_file_path("print-prefs.json");
  ASSERT_TRUE(path);
  EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
  EXPECT_EQ(path->parent_path().parent_path(), home.root() / "data");
  EXPECT_FALSE(std::filesystem::exists(*path));
}

TEST(DataDir, UncreatableFolderGivesOsText) {
  testing_support::TempHome home;
  write_raw(home.root() / "data", "a file where the folder should be");
  auto path = settings_file_path("print-prefs.json");
  ASSERT_FALSE(path);
  EXPECT_FALSE(path.error().empty());
}

}  // namespace
}  // namespace kuvari::common

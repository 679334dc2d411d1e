/*
 * Drives print_get_prefs and print_set_prefs through a CommandCaller inside a temporary home. The
 * tests cover the reply when no file exists, the exact text a save writes, how leniently odd file
 * contents are read back, and that a refused argument leaves the stored file alone.
 */
#include "printing/prefs/print_prefs_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "printing/common/settings_file.h"
#include "printing/common/testing/command_caller.h"
#include "printing/common/testing/temp_home.h"
#include "printing/prefs/prefs_commands.h"

namespace kuvari::printing::prefs {
namespace {

// home_ is declared before commands_, so the temporary home is in place before the command set is
// built.
class PrefsCommands : public testing::Test {
 protected:
  Result<Json> call(const char* name, const char* args) { return commands_.call(name, Json::parse(args)); }
  // Dereferences prefs_path without checking it, and going through prefs_path also creates the
  // data folder.
  std::filesystem::path file() const { return *prefs_path(); }

  testing_support::TempHome home_;
  testing_support::CommandCaller commands_{prefs_commands()};
};

TEST_F(PrefsCommands, DefaultWithoutFileCreatesFolderOnly) {
  // With no file the reply is the default record and has no stations flag, because no stations
  // file exists either.
  EXPECT_EQ(call("print_get_prefs", "{}")->dump(), R"({"autoConnect":"none"})");
  EXPECT_TRUE(std::filesystem::is_directory(file().parent_path()));
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(PrefsCommands, SetWritesThreeLineFileAndGetReadsIt) {
  EXPECT_EQ(call("print_set_prefs", R"({"prefs":{"autoConnect":"usb"}})")->dump(), R"({"autoConnect":"usb"})");
  // A save writes two-space indented JSON with no trailing newline, which is three lines for one
  // key.
  EXPECT_EQ(*printing::read_text_file(file()), "{\n  \"autoConnect\": \"usb\"\n}");
  EXPECT_EQ(call("print_get_prefs", "{}")->dump(), R"({"autoConnect":"usb"})");
}

TEST_F(PrefsCommands, FileContentsReadLeniently) {
  struct Case {
    const char* content;
    const char* expected;
  };
  // Cases: an unknown extra key is ignored, an unknown transport value, empty or truncated text
  // and a duplicated key all fall back to "none", and whitespace after the object is accepted.
  for (auto [content, expected] : std::initializer_list<Case>{{R"({"autoConnect":"bluetooth","other":1})", "bluetooth"},
                                                              {R"({"autoConnect":"cups"})", "none"},
                                                              {"", "none"},
                                                              {"{", "none"},
                                                              {R"({"autoConnect":"usb","autoConnect":"usb"})", "none"},
                                                              {"{\"autoConnect\": \"usb\"}\n  ", "usb"}}) {
    // Writes the raw content straight over the file; the folder already exists because file() went
    // through prefs_path.
    std::ofstream(file(), std::ios::binary) << content;
    EXPECT_EQ(call("print_get_prefs", "{}")->at("autoConnect"), expected) << content;
  }
}

TEST_F(PrefsCommands, InvalidArgumentLeavesFileUnchanged) {
  ASSERT_TRUE(call("print_set_prefs", R"({"prefs":{"autoConnect":"bluetooth"}})"));
  // After the refused call the file must still hold the bluetooth record from the previous call,
  // byte for byte.
  EXPECT_FALSE(call("print_set_prefs", R"({"prefs":{}})"));
  EXPECT_EQ(*printing::read_text_file(file()), "{\n  \"autoConnect\": \"bluetooth\"\n}");
}

}  // namespace
}  // namespace kuvari::printing::prefs

// The preferred queue file and its in-memory copy, through the commands.
#include "printing/cups/preferred_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "printing/common/testing/temp_home.h"
#include "printing/cups/cups_commands.h"
#include "printing/cups/testing/private_cupsd.h"

namespace kuvari::printing::cups {
namespace {

namespace fs = std::filesystem;

// home_ is declared before state_ and commands_, so it is constructed first. Commands are looked
// up by name in the set that cups_commands builds over state_.
class PreferredTest : public ::testing::Test {
 protected:
  Result<Json> call(const std::string& name, const printing::CommandArgs& args = {}) {
    for (const auto& command : commands_)
      if (command.spec.name == name) return command.body(args);
    return fail("no command " + name);
  }
  // The ofstream is a temporary, so the file is closed before the next statement reads it.
  void write_file(const std::string& text) { std::ofstream(*preferred_path(), std::ios::binary) << text; }
  std::string read_file() {
    std::ifstream in(*preferred_path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  testing_support::TempHome home_;
  CupsPrinterState state_;
  printing::CommandSet commands_ = cups_commands(state_, CupsEnvironment{RawPrintRoads{default_cups_paths(), {}}, ""});
};

TEST_F(PreferredTest, FileContentsThatReadAsNoPreference) {
  // None of these texts reads as a preference: an oversized paperWidth, trailing data, a missing
  // displayName, text that is not JSON, and an array.
  for (const char* text : {R"({"name":"a","displayName":"A","paperWidth":300})", R"({"name":"a","displayName":"A"}{})",
                           R"({"name":"a"})", "not json", R"(["a"])"}) {
    write_file(text);
    EXPECT_EQ(kPreferredFile.load(), std::nullopt) << text;
  }
  // The unknown key is ignored and the null paperWidth is left out of the result.
  write_file(R"({"name":"XP_80","displayName":"XP 80","extra":1,"paperWidth":null})");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"XP 80"})");
}

TEST_F(PreferredTest, SetWritesPrettyFileAndNullClearsIt) {
  printing::CommandArgs args;
  args.set("device", printing::CupsPreferred{"XP_80", "Cozinha", 80});
  ASSERT_TRUE(call("cups_set_preferred", args));
  // The file is written pretty, with two-space indents and no trailing newline.
  EXPECT_EQ(read_file(), "{\n  \"name\": \"XP_80\",\n  \"displayName\": \"Cozinha\",\n  \"paperWidth\": 80\n}");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"Cozinha","paperWidth":80})");

  // Deleted behind the app's back: the in-memory copy stays.
  fs::remove(*preferred_path());
  // The file is gone, but the memory copy still answers.
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"XP_80","displayName":"Cozinha","paperWidth":80})");

  // Empty arguments clear the preference: the file is removed and reading gives null.
  ASSERT_TRUE(call("cups_set_preferred", printing::CommandArgs{}));
  EXPECT_FALSE(fs::exists(*preferred_path()));
  EXPECT_TRUE(call("cups_get_preferred")->is_null());
}

TEST_F(PreferredTest, FailedSaveKeepsTheMemoryCopy) {
  printing::CommandArgs args;
  args.set("device", printing::CupsPreferred{"A", "A", std::nullopt});
  ASSERT_TRUE(call("cups_set_preferred", args));
  // A folder where the file should be makes the write fail.
  fs::remove(*preferred_path());
  fs::create_directory(*preferred_path());
  args.set("device", printing::CupsPreferred{"B", "B", std::nullopt});
  auto set = call("cups_set_preferred", args);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "Is a directory");
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"A","displayName":"A"})");
}

TEST_F(PreferredTest, ClearingAPreferenceWhoseFileCannotBeRemovedFails) {
  printing::CommandArgs args;
  args.set("device", printing::CupsPreferred{"A", "A", std::nullopt});
  ASSERT_TRUE(call("cups_set_preferred", args));
  // A folder with something in it cannot be removed like a file.
  fs::remove(*preferred_path());
  // A directory that is not empty cannot be removed like a file, so clearing fails and memory
  // keeps A.
  fs::create_directories(*preferred_path() / "inside");
  EXPECT_FALSE(call("cups_set_preferred", printing::CommandArgs{}));
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"A","displayName":"A"})");
}

// A print writes back the queue it used; a paper width chosen while the ticket was printing stays.
TEST_F(PreferredTest, APrintKeepsThePaperWidthChangedWhileItPrinted) {
  using namespace std::chrono_literals;
  testing::StandInTools tools;
  for (auto name : {"lpstat", "cancel", "cupsenable", "cupsdisable"}) tools.add(name, "exit 0");
  const auto started = tools.dir() / "started";
  const auto go = tools.dir() / "go";
  // lp blocks on reading this FIFO until the test writes a line into it.
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  // lp says it has begun, then waits until the test lets it finish.
  tools.add("lp", R"(: > "${0%/*}/started"; read line < "${0%/*}/go"; exit 0)");

  printing::CommandArgs device;
  device.set("device", printing::CupsPreferred{"Cozinha", "Cozinha", 80});
  ASSERT_TRUE(call("cups_set_preferred", device));
  printing::CommandArgs ticket;
  ticket.set("bytes", std::vector<std::uint8_t>{0x1b, 0x40, 'O', 'K'});
  Result<Json> printed = fail("not run");
  // The print runs on its own thread because lp stays blocked until the FIFO is written.
  std::thread printing([&] { printed = call("cups_print_raw", ticket); });

  // Polls at most 2000 times at 5 ms, about 10 s, for lp to start.
  for (int i = 0; i < 2000 && !fs::exists(started); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(fs::exists(started)) << "lp was never started";
  // The paper width changes to 58 while lp is still blocked.
  device.set("device", printing::CupsPreferred{"Cozinha", "Cozinha", 58});
  EXPECT_TRUE(call("cups_set_preferred", device));
  // Without a reader (lp never ran) the open fails at once instead of waiting.
  if (const int fd = ::open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
    EXPECT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }
  printing.join();

  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(call("cups_get_preferred")->dump(), R"({"name":"Cozinha","displayName":"Cozinha","paperWidth":58})");
  // The file also keeps 58, not the 80 that was in effect when the print began.
  EXPECT_EQ(kPreferredFile.load()->paper_width, 58);
}

}  // namespace
}  // namespace kuvari::printing::cups

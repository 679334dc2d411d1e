/*
 * Tests LogFile's rotation, how it continues an existing file, and how it retries after a folder
 * cannot be made. Also tests AppLog's stamping, redaction, message cap, writers on many threads,
 * its tolerance of an unwritable or absent folder, and the lines still written at destruction.
 * Each test works in its own temporary folder from TempDir, which is removed with its contents at
 * scope end.
 */
#include "shell/log/log_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "printing/common/file_io.h"
#include "shell/log/app_log.h"

namespace kuvari::shell::log {
namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kuvari-log-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why the pattern is a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::uintmax_t size_of(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A missing file counts as 0, so the sums below hold when a file does not exist.
  return ec ? 0 : size;
}

TEST(LogFile, RotatesAtItsCapAndKeepsOnlyOnePredecessor) {
  TempDir dir;
  LogFile file(dir.path() / "state" / "app.kuvari.adm", 1000);
  // 30 lines of 100 bytes: three files' worth, so one rotation already dropped its predecessor.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(file.append(fmt::format("{:<98}|\n", fmt::format("line {:02}", i))));
  EXPECT_LE(size_of(file.current()), 1000u);
  EXPECT_LE(size_of(file.previous()), 1000u);
  // Each line is exactly 100 bytes (98 padded, '|', '\n'), so 10 fill a file and the 11th rotates.
  // After 30 lines both files hold 10 lines, 2000 bytes in all.
  EXPECT_EQ(size_of(file.current()) + size_of(file.previous()), 2000u);
  const auto files = std::distance(std::filesystem::directory_iterator(file.current().parent_path()), {});
  EXPECT_EQ(files, 2);
  // The newest lines survive, in order, across both files; the oldest are gone.
  const auto last = file.tail(15);
  ASSERT_EQ(last.size(), 15u);
  EXPECT_TRUE(last.front().starts_with("line 15")) << last.front();
  EXPECT_TRUE(last.back().starts_with("line 29")) << last.back();
  const auto all = file.tail(1000);
  // Only 20 lines survive: 10 to 29.
  ASSERT_EQ(all.size(), 20u);
  EXPECT_TRUE(all.front().starts_with("line 10"));
}

TEST(LogFile, ContinuesAnExistingFileAndCountsItsSize) {
  TempDir dir;
  {
    LogFile first(dir.path(), 250);
    ASSERT_TRUE(first.append("one\ntwo\n"));
  }
  LogFile again(dir.path(), 250);
  // The 8 bytes already there are counted after reopening: 8 + 243 = 251 passes 250.
  ASSERT_TRUE(again.append(std::string(242, 'x') + "\n"));  // 8 + 243 > 250: the old lines move aside
  EXPECT_EQ(printing::read_text_file(again.previous()), "one\ntwo\n");
  EXPECT_EQ(size_of(again.current()), 243u);
  EXPECT_EQ(again.tail(3), (std::vector<std::string>{"one", "two", std::string(242, 'x')}));
}

TEST(LogFile, AFolderThatCannotBeMadeFailsEachAppendAndTheNextOneTriesAgain) {
  TempDir dir;
  const auto blocker = dir.path() / "state";
  // A regular file where the folder should be makes creating the folder fail.
  std::ofstream(blocker) << "a file where the folder should be";
  LogFile file(blocker / "app.kuvari.adm");
  EXPECT_FALSE(file.append("lost\n"));
  EXPECT_TRUE(file.tail(10).empty());
  std::filesystem::remove(blocker);
  // After the blocker goes, this append opens again and succeeds, since the failed one left no
  // descriptor.
  ASSERT_TRUE(file.append("kept\n"));
  EXPECT_EQ(file.tail(10), std::vector<std::string>{"kept"});
}

TEST(AppLog, LinesAreStampedRedactedAndOnOneLine) {
  TempDir dir;
  AppLog log(dir.path());
  log.write(Level::info, "app", "Kuvari Adm 0.0.1 started");
  // The newline becomes " | ", and the phone and the street become markers.
  log.write(Level::warn, "ui:orders", "falha ao ligar para (11) 98765-4321\nna Rua Augusta, 1500");
  const auto lines = log.tail(10);
  ASSERT_EQ(lines.size(), 2u);
  // Date, time with milliseconds, then the UTC offset.
  const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} [+-]\d{4} )");
  EXPECT_TRUE(std::regex_search(lines[0], stamp)) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("info  [app] Kuvari Adm 0.0.1 started")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("warn  [ui:orders] falha ao ligar para [telefone] | na [endereço]")) << lines[1];
}

TEST(AppLog, LongMessagesAreCutOnACharacterBoundary) {
  TempDir dir;
  AppLog log(dir.path());
  std::string text(kMaxMessageBytes - 1, 'a');
  // The cap falls on the first byte of a two-byte character, so the whole character goes and "…"
  // is added.
  text += "çç";  // the cap falls inside the first ç
  log.write(Level::error, "page", text);
  const auto lines = log.tail(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(std::string(kMaxMessageBytes - 1, 'a') + "…"))
      << lines[0].substr(lines[0].size() - 10);
}

TEST(AppLog, WritersOnManyThreadsLoseNothingWithinTheQueue) {
  TempDir dir;
  AppLog log(dir.path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 100; ++i) log.write(Level::info, "t", fmt::format("thread {} line {}", t, i));
    });
  for (auto& thread : threads) thread.join();
  // 4 threads times 100 lines gives 400, none lost.
  EXPECT_EQ(log.tail(1000).size(), 400u);
}

TEST(AppLog, AnUnwritableFolderCostsTheCallersNothing) {
  TempDir dir;
  const auto blocker = dir.path() / "state";
  std::ofstream(blocker) << "x";
  AppLog log(blocker / "app.kuvari.adm");
  // Three queues' worth of lines neither block nor fail, though nothing reaches disk.
  for (int i = 0; i < 3 * static_cast<int>(kMaxQueuedLines); ++i) log.write(Level::info, "print", "a line");
  EXPECT_TRUE(log.tail(200).empty());

  // With no folder at all, lines are dropped and tail is empty.
  AppLog nowhere(std::nullopt);
  nowhere.write(Level::info, "app", "dropped");
  EXPECT_TRUE(nowhere.tail(200).empty());
}

TEST(AppLog, WhatIsQueuedAtTheEndIsWritten) {
  TempDir dir;
  {
    AppLog log(dir.path());
    // Lines still queued at destruction are written: 50 newlines are expected.
    for (int i = 0; i < 50; ++i) log.write(Level::info, "app", fmt::format("line {}", i));
  }
  auto text = printing::read_text_file(dir.path() / kLogFileName);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 50);
}

}  // namespace
}  // namespace kuvari::shell::log

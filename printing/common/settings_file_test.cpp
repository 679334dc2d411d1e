#include "printing/common/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "base/unique_fd.h"
#include "printing/common/data_dir.h"
#include "printing/common/preferred_record_store.h"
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

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A tiny tmpfs mounted for one test and detached afterwards.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directories(at_);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") != 0) refusal_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (refusal_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }
  const std::string& refusal() const { return refusal_; }

  // Takes every free block, so the next write fails with ENOSPC.
  void fill() const {
    UniqueFd fd(::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    const std::string block(4096, 'f');
    while (::write(fd.get(), block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
  }

 private:
  std::filesystem::path at_;
  std::string refusal_;
};

TEST(SettingsFile, AWriteOnAFullDiskKeepsTheOldRecord) {
  testing_support::TempHome home;
  SmallTmpfs disk(home.root() / "data");
  if (!disk.refusal().empty()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.refusal();
  const SettingsRecordFile<UsbPreferred> file("usb-preferred-printer.json", decode_usb_preferred);
  const UsbPreferred old_record{"/dev/ttyUSB0", "Cozinha", 80};
  PreferredRecordStore<UsbPreferred> store(file);
  ASSERT_TRUE(store.set(old_record));
  const std::string old_text = *read_text_file(*file.path());
  disk.fill();

  // Longer than one block, so that truncating the old file would not make room.
  auto written = store.set(UsbPreferred{"/dev/ttyUSB1", std::string(6000, 'x'), 58});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "No space left on device");
  EXPECT_EQ(read_text_file(*file.path()), old_text);
  EXPECT_EQ(store.get(), old_record);
  EXPECT_EQ(PreferredRecordStore<UsbPreferred>(file).get(), old_record);  // the next start
  EXPECT_EQ(names_in(file.path()->parent_path()), std::vector<std::string>{"usb-preferred-printer.json"});
}

TEST(SettingsFile, ReplacingLeavesOnlyTheFile) {
  testing_support::TempHome home;
  auto path = *settings_file_path("print-prefs.json");
  ASSERT_TRUE(write_settings(path, to_json(PrintPrefs{"usb"})));
  ASSERT_TRUE(write_settings(path, to_json(PrintPrefs{"bluetooth"})));
  EXPECT_EQ(*read_text_file(path), "{\n  \"autoConnect\": \"bluetooth\"\n}");
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"print-prefs.json"});
}

TEST(SettingsFile, ReadsThroughACloseOnExecDescriptor) {
  // A FIFO holds the reader open while its descriptor's flags are checked.
  testing_support::TempHome home;
  const auto fifo = home.root() / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return read_text_file(fifo); });
  UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(writer);
  std::optional<int> reader_flags;
  // The reader's descriptor appears a moment after the writer's open returns.
  for (int tries = 0; !reader_flags && tries < 500; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const int fd = std::stoi(entry.path().filename());
      if (fd != writer.get() && std::filesystem::read_symlink(entry.path(), ec) == fifo)
        reader_flags = ::fcntl(fd, F_GETFD);
    }
    if (!reader_flags) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(::write(writer.get(), "{}", 2), 2);
  writer.reset();
  EXPECT_EQ(reading.get(), "{}");
  ASSERT_TRUE(reader_flags);
  EXPECT_TRUE(*reader_flags & FD_CLOEXEC);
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

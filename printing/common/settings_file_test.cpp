/*
 * Exercises the settings files end to end, each test under its own temporary home: byte-exact
 * pretty output, refusal of malformed, oversized and over-cap records, an old record kept after a
 * write fails on a full disk, close-on-exec descriptors for reading and appending, removal of a
 * missing file, and creation of the data folder. SmallDisk gives the full-disk test a 64 KiB disk,
 * either by mounting a tmpfs or, when a preloaded library exports a known symbol, by pointing that
 * library at the folder through an environment variable.
 */
#include "printing/common/settings_file.h"

#include <dlfcn.h>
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

namespace kuvari::printing {
namespace {

// Writes the text byte for byte with no JSON encoding, so tests can plant broken or oversized
// content; the temporary stream flushes and closes at the end of the statement.
void write_raw(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFile, WritesPrettyJsonWithoutTrailingNewline) {
  testing_support::TempHome home;
  auto path = settings_file_path("usb-preferred-printer.json");
  ASSERT_TRUE(path);
  ASSERT_TRUE(write_settings(*path, to_json(UsbPreferred{"/dev/ttyUSB0", "Impressora Açaí", 80})));
  // Keys come out in the order to_json inserts them, not alphabetically, and nothing follows the
  // closing brace.
  EXPECT_EQ(*read_text_file(*path),
            "{\n  \"path\": \"/dev/ttyUSB0\",\n  \"name\": \"Impressora Açaí\",\n  \"paperWidth\": 80\n}");
  // A shorter record replaces the whole content.
  ASSERT_TRUE(write_settings(*path, to_json(UsbPreferred{"/a", "b", std::nullopt})));
  // A nullopt paper width leaves the key out instead of writing null, and no bytes of the longer
  // first record remain.
  EXPECT_EQ(*read_text_file(*path), "{\n  \"path\": \"/a\",\n  \"name\": \"b\"\n}");
}

TEST(SettingsFile, InvalidContentReadsAsNoSetting) {
  testing_support::TempHome home;
  auto path = *settings_file_path("cups-preferred-printer.json");
  // Each text must read as nullopt: empty and non-JSON text, trailing data, a duplicate key, a
  // paper width of 256, a missing displayName and a top-level array fail either the strict parse
  // or the decoder.
  for (const char* text :
       {"", "not json", R"({"name":"Q","displayName":"D"} trailing)", R"({"name":"Q","name":"R","displayName":"D"})",
        R"({"name":"Q","displayName":"D","paperWidth":256})", R"({"name":"Q"})", R"(["Q"])"}) {
    write_raw(path, text);
    EXPECT_FALSE(read_settings<CupsPreferred>(path, decode_cups_preferred)) << text;
  }
  write_raw(path, R"({"name":"Q","displayName":"D","paperWidth":58})");
  EXPECT_EQ(read_settings<CupsPreferred>(path, decode_cups_preferred), (CupsPreferred{"Q", "D", 58}));
  // A file that does not exist also reads as no setting, not as an error.
  EXPECT_FALSE(read_settings<CupsPreferred>(path.parent_path() / "missing.json", decode_cups_preferred));
}

TEST(PreferredRecords, NamesAndPathsOverTheirCapsAreRefusedAndTheOldRecordStays) {
  // Before, a 10 MB name was stored and read back at every start.
  testing_support::TempHome home;
  // Each string sits exactly at its cap; the path counts its leading slash, so path_cap is
  // kMaxPathBytes long and one more character puts it over.
  const std::string name_cap(kMaxNameBytes, 'n'), path_cap("/" + std::string(kMaxPathBytes - 1, 'p'));
  const std::string long_name = name_cap + "n", long_path = path_cap + "p";
  // The expected refusals quote the over-cap length and the cap itself.
  const std::string name_refused = "O nome da impressora é longo demais (256 bytes; o máximo é 255).";
  const std::string path_refused = "O caminho da porta é longo demais (4097 bytes; o máximo é 4096).";

  // Three stores on three files, so a refusal in one cannot be hidden by a write in another.
  PreferredRecordStore<UsbPreferred> usb(SettingsRecordFile<UsbPreferred>("usb.json", decode_usb_preferred));
  PreferredRecordStore<CupsPreferred> cups(SettingsRecordFile<CupsPreferred>("cups.json", decode_cups_preferred));
  PreferredRecordStore<PreferredDevice> bt(SettingsRecordFile<PreferredDevice>("bt.json", decode_preferred_device));
  const UsbPreferred usb_old{"/dev/ttyUSB0", "Cozinha", 80};
  const CupsPreferred cups_old{"Cozinha", "Cozinha", 58};
  const PreferredDevice bt_old{"AA:BB:CC:DD:EE:FF", "Cozinha", std::nullopt};
  // Each store starts with a valid record, so every later refusal can be checked against what it
  // must leave behind.
  ASSERT_TRUE(usb.set(usb_old));
  ASSERT_TRUE(cups.set(cups_old));
  ASSERT_TRUE(bt.set(bt_old));

  auto updated = usb.update([&](const std::optional<UsbPreferred>&) {
    return UsbPreferred{"/dev/ttyUSB0", long_name, 80};
  });
  // Reduces the update's result to Result<void> so it fits the table beside the set results.
  const Result<void> refused_update = updated ? Result<void>() : fail(updated.error());
  // Array initializers run in order, so the at-cap serial record is stored first and each later
  // refusal must leave that record in place.
  const struct {
    const char* label;
    Result<void> outcome;
    std::string refusal;  // "" when stored
  } cases[] = {
      {"serial path at its cap", usb.set(UsbPreferred{path_cap, name_cap, 80}), ""},
      {"serial path", usb.set(UsbPreferred{long_path, "Cozinha", 80}), path_refused},
      {"serial name", usb.set(UsbPreferred{"/dev/ttyUSB0", long_name, 80}), name_refused},
      {"serial name through an update", refused_update, name_refused},
      {"queue name", cups.set(CupsPreferred{long_name, "Cozinha", 58}), name_refused},
      {"queue display name", cups.set(CupsPreferred{"Cozinha", long_name, 58}), name_refused},
      {"bluetooth address", bt.set(PreferredDevice{long_name, "Cozinha", std::nullopt}), name_refused},
      {"bluetooth name", bt.set(PreferredDevice{"AA:BB:CC:DD:EE:FF", long_name, std::nullopt}), name_refused},
  };
  for (const auto& c : cases) {
    if (c.refusal.empty()) {
      EXPECT_TRUE(c.outcome) << c.label << ": " << c.outcome.error();
    } else {
      // ASSERT stops the case here if a refusal was stored, since error() below needs a failed
      // result.
      ASSERT_FALSE(c.outcome) << c.label;
      EXPECT_EQ(c.outcome.error(), c.refusal) << c.label;
    }
  }
  // What the refusals left behind, in memory and in the files (as the next start reads them).
  EXPECT_EQ(usb.get(), (UsbPreferred{path_cap, name_cap, 80}));
  // A fresh store reads the file as the next start would, showing the refusals wrote nothing to
  // disk.
  EXPECT_EQ(PreferredRecordStore<UsbPreferred>(usb.file()).get(), (UsbPreferred{path_cap, name_cap, 80}));
  // Neither of these stores accepted anything after its first record, so both files must still
  // hold it.
  EXPECT_EQ(PreferredRecordStore<CupsPreferred>(cups.file()).get(), cups_old);
  EXPECT_EQ(PreferredRecordStore<PreferredDevice>(bt.file()).get(), bt_old);
}

TEST(SettingsFile, OversizedContentReadsAsNoSetting) {
  testing_support::TempHome home;
  auto path = *settings_file_path("cups-preferred-printer.json");
  // A name one byte over the name cap still fits under the file size cap and fails check_lengths;
  // the 10 MiB name fails the size cap before any parsing.
  for (const std::string& name : {std::string(kMaxNameBytes + 1, 'n'), std::string(10 << 20, 'n')}) {
    write_raw(path, R"({"name":")" + name + R"(","displayName":"D"})");
    EXPECT_FALSE(read_settings<CupsPreferred>(path, decode_cups_preferred)) << name.size();
  }
  // Blanks count too: a file over the size cap is not read at all.
  write_raw(path, R"({"name":"Q","displayName":"D"})" + std::string(kMaxSettingsFileBytes, ' '));
  EXPECT_FALSE(read_settings<CupsPreferred>(path, decode_cups_preferred));
  // A thousand trailing spaces stay under the cap and are accepted as JSON whitespace; the missing
  // paperWidth decodes as nullopt.
  write_raw(path, R"({"name":"Q","displayName":"D"})" + std::string(1000, ' '));
  EXPECT_EQ(read_settings<CupsPreferred>(path, decode_cups_preferred), (CupsPreferred{"Q", "D", std::nullopt}));
}

// Sorted file names of one folder, so a test can assert that nothing but the settings file was
// left beside it.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A 64 KiB disk for one test: the full-disk stand-in when it is preloaded (the
// settings_full_disk_stand_in test), otherwise a tmpfs mounted for the test.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directories(at_);
    // When a preloaded library exports this symbol, no mount is made: the canonical folder path is
    // passed to it through KUVARI_FULL_DISK_DIR.
    if (::dlsym(RTLD_DEFAULT, "kuvari_full_disk_stand_in") != nullptr) {
      stand_in_ = true;
      ::setenv("KUVARI_FULL_DISK_DIR", std::filesystem::canonical(at_).c_str(), 1);
      return;
    }
    // Mounting needs privilege; a failure is kept as text so the test can skip instead of failing.
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") != 0) refusal_ = std::strerror(errno);
  }
  // Undoes only what the constructor did: unsets the variable, or lazily detaches a mount that
  // succeeded; a refused mount leaves nothing to undo.
  ~SmallDisk() {
    if (stand_in_)
      ::unsetenv("KUVARI_FULL_DISK_DIR");
    else if (refusal_.empty())
      ::umount2(at_.c_str(), MNT_DETACH);
  }
  // Empty when the small disk is ready; otherwise the strerror text of the failed mount.
  const std::string& refusal() const { return refusal_; }

  // Takes every free block, so the next write fails with ENOSPC.
  void fill() const {
    UniqueFd fd(::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    const std::string block(4096, 'f');
    // Writes 4 KiB blocks until write returns 0 or -1; on a full disk the last call sets errno to
    // ENOSPC, which the assertion then checks.
    while (::write(fd.get(), block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
  }

 private:
  std::filesystem::path at_;
  std::string refusal_;
  bool stand_in_ = false;
};

TEST(SettingsFile, AWriteOnAFullDiskKeepsTheOldRecord) {
  testing_support::TempHome home;
  // The data folder under home is where settings_file_path puts its folder, so mounting here
  // places the settings file on the small disk.
  SmallDisk disk(home.root() / "data");
  if (!disk.refusal().empty())
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.refusal()
                 << "); settings_full_disk_stand_in runs this case on the full-disk stand-in";
  const SettingsRecordFile<UsbPreferred> file("usb-preferred-printer.json", decode_usb_preferred);
  const UsbPreferred old_record{"/dev/ttyUSB0", "Cozinha", 80};
  PreferredRecordStore<UsbPreferred> store(file);
  // The old record is written before the disk fills, so its blocks are already taken and the
  // filler cannot claim them.
  ASSERT_TRUE(store.set(old_record));
  const std::string old_text = *read_text_file(*file.path());
  disk.fill();

  // Longer than one block, so that truncating the old file would not make room.
  auto written = store.set(UsbPreferred{"/dev/" + std::string(4000, 'x'), std::string(kMaxNameBytes, 'y'), 58});
  ASSERT_FALSE(written);
  // The operating system's ENOSPC text comes back unchanged as the error.
  EXPECT_EQ(written.error(), "No space left on device");
  // The file keeps its exact bytes: the failed replacement never truncated or partly overwrote it.
  EXPECT_EQ(read_text_file(*file.path()), old_text);
  EXPECT_EQ(store.get(), old_record);
  // A new store reading the file still sees the old record, as the next start would.
  EXPECT_EQ(PreferredRecordStore<UsbPreferred>(file).get(), old_record);  // the next start
  // Only the settings file remains in its folder; the filler lives one level up in the mount root.
  EXPECT_EQ(names_in(file.path()->parent_path()), std::vector<std::string>{"usb-preferred-printer.json"});
}

TEST(SettingsFile, ReplacingLeavesOnlyTheFile) {
  testing_support::TempHome home;
  auto path = *settings_file_path("print-prefs.json");
  ASSERT_TRUE(write_settings(path, to_json(PrintPrefs{"usb"})));
  ASSERT_TRUE(write_settings(path, to_json(PrintPrefs{"bluetooth"})));
  EXPECT_EQ(*read_text_file(path), "{\n  \"autoConnect\": \"bluetooth\"\n}");
  // Two replacements leave no extra files beside the settings file.
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"print-prefs.json"});
}

TEST(SettingsFile, ReadsThroughACloseOnExecDescriptor) {
  // A FIFO holds the reader open while its descriptor's flags are checked.
  testing_support::TempHome home;
  const auto fifo = home.root() / "settings.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer opens it, so read_text_file runs on another
  // thread.
  auto reading = std::async(std::launch::async, [&] { return read_text_file(fifo); });
  UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(writer);
  std::optional<int> reader_flags;
  // The reader's descriptor appears a moment after the writer's open returns.
  for (int tries = 0; !reader_flags && tries < 500; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // Each entry of /proc/self/fd is named by its descriptor number; a descriptor closed
      // mid-scan only sets ec and yields no match.
      const int fd = std::stoi(entry.path().filename());
      if (fd != writer.get() && std::filesystem::read_symlink(entry.path(), ec) == fifo)
        reader_flags = ::fcntl(fd, F_GETFD);
    }
    if (!reader_flags) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Writing two bytes and closing the writer gives the reader end-of-file, so the whole read is
  // exactly "{}".
  ASSERT_EQ(::write(writer.get(), "{}", 2), 2);
  writer.reset();
  EXPECT_EQ(reading.get(), "{}");
  ASSERT_TRUE(reader_flags);
  EXPECT_TRUE(*reader_flags & FD_CLOEXEC);
}

TEST(SettingsFile, AppendsThroughACloseOnExecDescriptor) {
  // The simulated printer's output file was written through a stream that any tool started meanwhile inherited.
  testing_support::TempHome home;
  const auto fifo = home.root() / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open with no writer yet, so the appender's open for writing finds
  // a reader and does not block.
  UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader);
  // More than the pipe holds: the writer stays open until the test reads.
  const std::string ticket(1 << 20, 'x');
  auto appending = std::async(std::launch::async, [&] { return append_file(fifo, ticket); });
  std::optional<int> writer_flags;
  // Looks for the appender's descriptor the same way the read test looks for the reader's.
  for (int tries = 0; !writer_flags && tries < 500; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const int fd = std::stoi(entry.path().filename());
      if (fd != reader.get() && std::filesystem::read_symlink(entry.path(), ec) == fifo)
        writer_flags = ::fcntl(fd, F_GETFD);
    }
    if (!writer_flags) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string received;
  char buffer[65536];
  // Drains the pipe without blocking; a read of 0 also happens before the writer opens, so
  // end-of-file only ends the loop once the append has finished.
  while (received.size() < ticket.size()) {
    const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 && appending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
    // Nothing read this time: pause 1 ms before polling again.
    if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(appending.get());
  EXPECT_EQ(received, ticket);
  ASSERT_TRUE(writer_flags);
  EXPECT_TRUE(*writer_flags & FD_CLOEXEC);
}

TEST(SettingsFile, RemoveToleratesMissingFile) {
  testing_support::TempHome home;
  auto path = *settings_file_path("x.json");
  write_raw(path, "{}");
  EXPECT_TRUE(remove_settings(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The second removal finds no file and still succeeds.
  EXPECT_TRUE(remove_settings(path));
}

TEST(DataDir, CreatedWithParentsUnderXdgDataHome) {
  testing_support::TempHome home;
  auto path = settings_file_path("print-prefs.json");
  ASSERT_TRUE(path);
  EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
  // The settings folder is a direct child of home/data.
  EXPECT_EQ(path->parent_path().parent_path(), home.root() / "data");
  // Asking for the path creates the folder but not the file.
  EXPECT_FALSE(std::filesystem::exists(*path));
}

TEST(DataDir, UncreatableFolderGivesOsText) {
  testing_support::TempHome home;
  // A regular file where the data folder would go makes folder creation fail.
  write_raw(home.root() / "data", "a file where the folder should be");
  auto path = settings_file_path("print-prefs.json");
  ASSERT_FALSE(path);
  // The text comes from the operating system, so only its presence is checked.
  EXPECT_FALSE(path.error().empty());
}

}  // namespace
}  // namespace kuvari::printing

// The data folder: one platform at a time, private files, and a second writer answered with 503.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

namespace fs = std::filesystem;
using testing::sao_paulo;
using testing::TestPlatform;

// Returns only the permission bits, so 0700 compares directly; a failed stat leaves st zeroed and
// gives 0.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// The second Platform uses the very same config. It therefore meets the lock held by the first and
// must throw the in-use message.
TEST(DataFolder, ASecondPlatformOnTheSameFolderRefusesToStart) {
  TestPlatform t(sao_paulo(10, 12, 0));
  Config again = t.platform().config();
  try {
    Platform second(again);
    FAIL() << "a second platform started on the same folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("já está em uso por outro kuvari-local-platform"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(t.call("GET", "/auth/v1/health").status, 200);  // the first one is untouched
}

TEST(DataFolder, EverythingInItIsTheOwnersAlone) {
  // A umask of 022 would leave new folders at 0755 and files at 0644. The 0700 and 0600 checks
  // below can only pass if the platform sets the modes itself.
  auto old_mask = ::umask(022);
  TestPlatform t(sao_paulo(10, 12, 0));
  ::umask(old_mask);
  t.new_user("ana@example.com");  // something written, so the journal exists
  const auto& dir = t.platform().config().data_dir;
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "media"), 0700u);
  for (const char* name : {"jwt-secret", "platform.sqlite3", "platform.sqlite3-wal", "platform.lock"})
    EXPECT_EQ(mode_of(dir / name), 0600u) << name;
  // The secret was written whole and renamed into place: no temporary file stays behind.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("jwt-secret."), std::string::npos) << entry.path();
}

TEST(DataFolder, AnOutsideWriterMakesWritesAnswer503WhileReadsGoOn) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  // A separate SQLite connection on the same file. BEGIN IMMEDIATE takes the write lock and holds
  // it until the ROLLBACK below.
  sqlite3* outside = nullptr;
  sqlite3_open((t.platform().config().data_dir / "platform.sqlite3").c_str(), &outside);
  ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE; UPDATE restaurants SET about = 'x';", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::string base = "/v1/admin/restaurants/" + rid;
  EXPECT_EQ(t.call("GET", base + "/orders", nullptr, token).status, 200);
  // A write waits for the database; signed-in reads meanwhile do not queue behind it.
  std::optional<httplib::Response> write;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    httplib::Client c(t.url());
    auto r = c.Post(base + "/motoboys", {{"Authorization", "Bearer " + token}},
                    Json{{"name", "João"}, {"phone", "11991234567"}}.dump(), "application/json");
    if (r) write = *r;
    written = true;
  });
  // Gives the write time to start waiting on the held lock before the read is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto read = t.call("GET", base + "/dishes", nullptr, token);
  // The flag is sampled before join, so false means the read finished while the write was still
  // waiting.
  bool write_done_before_read = written;
  writer.join();
  EXPECT_EQ(read.status, 200);
  EXPECT_FALSE(write_done_before_read);
  ASSERT_TRUE(write);
  // The write gives up with 503 and Retry-After 2 rather than hanging while the outside
  // transaction stays open.
  EXPECT_EQ(write->status, 503);
  EXPECT_EQ(write->get_header_value("Retry-After"), "2");
  EXPECT_NE(Json::parse(write->body)["error"].get<std::string>().find("ocupado"), std::string::npos);
  auto sign_in = t.auth_call("POST", "/signup", {{"email", "bia@example.com"}, {"password", "senha-123"}});
  // Sign-up also writes, so it is refused the same way.
  EXPECT_EQ(sign_in.status, 503);
  sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(outside);
  // Once the outside transaction rolls back, the same write succeeds.
  EXPECT_EQ(t.call("POST", base + "/motoboys", {{"name", "João"}, {"phone", "11991234567"}}, token).status, 201);
}

}  // namespace
}  // namespace kuvari::local_platform

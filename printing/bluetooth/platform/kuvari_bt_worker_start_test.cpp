// The worker's thread cannot be started: every call that needs it answers
// with its error value, and a later call starts it once threads are there.
// Its own program, so that no earlier test has started the worker.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/testing/fake_framework.h"

namespace kuvari::printing::bluetooth::platform {
namespace {

TEST(WorkerStart, AFailedThreadStartIsAnErrorValueAndIsTriedAgain) {
  int starts = 0;
  set_thread_starter([&](std::function<void()>) {
    ++starts;
    throw std::system_error(EAGAIN, std::generic_category(), "thread");
  });
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), KUVARI_BT_ERR_NO_CHANNEL);
  EXPECT_EQ(kuvari_bt_write(bytes, sizeof bytes), KUVARI_BT_ERR_WRITE);
  EXPECT_EQ(kuvari_bt_disconnect(), KUVARI_BT_OK);
  EXPECT_EQ(kuvari_bt_run_on_worker([](void*) { return 9; }, nullptr), KUVARI_BT_ERR_INVALID);
  EXPECT_EQ(kuvari_bt_scan_start(), KUVARI_BT_ERR_INVALID);
  EXPECT_EQ(starts, 5);

  set_thread_starter([](std::function<void()> body) { std::thread(std::move(body)).detach(); });
  EXPECT_EQ(kuvari_bt_run_on_worker([](void*) { return 9; }, nullptr), 9);
  install_framework(std::make_shared<testing::FakeFramework>());
  EXPECT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), KUVARI_BT_ERR_INVALID);  // no such device, but it ran
}

}  // namespace
}  // namespace kuvari::printing::bluetooth::platform

/*
 * Tests MainLoopMailbox against a private GLib context that only the test thread iterates. Workers
 * post results, and the fixture's deliver callback records each id, its text and the thread it ran
 * on; the loop is then run until idle, so order and thread can be checked. The fixture's member
 * order matters: the context is built before the mailbox and destroyed after it.
 */
#include "shell/runtime/main_loop_mailbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kuvari::shell {
namespace {

struct Delivered {
  std::uint64_t id;
  std::string text;
  std::thread::id on;
};

class MailboxTest : public testing::Test {
 protected:
  // With FALSE the iteration never blocks and returns false once nothing was dispatched, so the
  // loop stops as soon as nothing is pending.
  void run_loop_until_idle() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
  }

  // Outlives the mailbox, which may still hold a source attached to it.
  std::unique_ptr<GMainContext, decltype(&g_main_context_unref)> owned_context_{g_main_context_new(),
                                                                                g_main_context_unref};
  GMainContext* context_ = owned_context_.get();
  std::vector<Delivered> delivered_;
  MainLoopMailbox mailbox_{context_, [this](std::uint64_t id, Result<std::string> result) {
                             // Records the calling thread so a test can prove delivery ran on the
                             // loop thread and not on the worker.
                             delivered_.push_back({id, result.value_or(result.error()), std::this_thread::get_id()});
                           }};
};

TEST_F(MailboxTest, DeliversOnTheLoopThreadInOrder) {
  std::thread worker([this] {
    mailbox_.post(1, std::string("um"));
    mailbox_.post(2, fail("dois"));
  });
  worker.join();
  // Nobody ran the loop yet: nothing was delivered on the worker.
  EXPECT_TRUE(delivered_.empty());
  // The worker has joined, so both posts are waiting in the mailbox; only this iteration delivers
  // them, on the test thread.
  run_loop_until_idle();
  ASSERT_EQ(delivered_.size(), 2u);
  EXPECT_EQ(delivered_[0].id, 1u);
  EXPECT_EQ(delivered_[0].text, "um");
  EXPECT_EQ(delivered_[1].text, "dois");
  EXPECT_EQ(delivered_[0].on, std::this_thread::get_id());
}

TEST_F(MailboxTest, AfterCloseWaitingAndLatePostsAreDropped) {
  mailbox_.post(1, std::string("antes"));
  // Closed after a post but before any iteration, so the waiting entry must be dropped rather than
  // delivered.
  mailbox_.close();
  std::thread worker([this] { mailbox_.post(2, std::string("depois")); });
  worker.join();
  run_loop_until_idle();
  EXPECT_TRUE(delivered_.empty());
}

}  // namespace
}  // namespace kuvari::shell

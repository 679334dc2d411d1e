/*
 * Tests ToolGate with runs that block on a shared signal, so calls stay in flight while the test
 * probes the gate. in_flight starts a call on its own thread and spins until the run's start
 * counter moves, which ensures the gate has counted it before the next call is made; opening the
 * signal then lets every held run return.
 */
#include "printing/common/tool_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace kuvari::printing {
namespace {

constexpr const char* kBusy = "ocupado";

// A run that holds until the test opens it, counting how often it started.
struct HeldRun {
  std::promise<void> opened;
  // Shared so every copy of the run, including those handed in by joining calls, waits for the
  // same opening.
  std::shared_future<void> open_signal = opened.get_future().share();
  std::atomic<int> started{0};
  std::string out;

  ToolGate::Run run() {
    return [this]() -> Result<ToolOutput> {
      ++started;
      open_signal.wait();
      return ToolOutput{.exit_code = 0, .out = out, .err = ""};
    };
  }
};

// Starts a call on its own thread and waits until the gate has it in flight.
std::future<Result<ToolOutput>> in_flight(ToolGate& gate, const std::string& program,
                                          const std::vector<std::string>& args, bool listing, HeldRun& held) {
  const int before = held.started.load();
  // Program and args are captured by copy, since what the references point to can be temporaries
  // that end when in_flight returns.
  auto call = std::async(std::launch::async, [&gate, program, args, listing, run = held.run()] {
    return gate.pass(program, args, listing, run, kBusy);
  });
  while (held.started.load() == before) std::this_thread::yield();
  return call;
}

TEST(ToolGate, ABusyToolRefusesAtOnceAndOtherToolsStillRun) {
  ToolGate gate(2);
  HeldRun hung;
  auto first = in_flight(gate, "lp", {"-d", "A"}, false, hung);
  auto second = in_flight(gate, "lp", {"-d", "A"}, false, hung);  // an action is never joined
  EXPECT_EQ(gate.running("lp"), 2u);

  // With lp at its limit of 2, a third call is refused at once, even with other arguments, and its
  // run is never called.
  const auto refused = gate.pass("lp", {"-d", "B"}, false, hung.run(), kBusy);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kBusy);
  // Limits are per program, so cancel still runs while lp is full.
  const auto other = gate.pass(
      "cancel", {"-a", "A"}, false, [] { return Result<ToolOutput>(ToolOutput{}); }, kBusy);
  EXPECT_TRUE(other);

  hung.opened.set_value();
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  // Two starts: the second call is not a listing, so it ran on its own instead of joining the
  // first.
  EXPECT_EQ(hung.started.load(), 2);
  EXPECT_EQ(gate.running("lp"), 0u);
  // Both runs have finished, so lp is accepted again.
  EXPECT_TRUE(gate.pass(
      "lp", {"-d", "B"}, false, [] { return Result<ToolOutput>(ToolOutput{}); }, kBusy));
}

TEST(ToolGate, AnIdenticalListingTakesTheOutputOfTheOneInFlight) {
  ToolGate gate(2);
  HeldRun listing;
  listing.out = "Cozinha accepting requests";
  auto first = in_flight(gate, "lpstat", {"-a"}, true, listing);
  std::vector<std::future<Result<ToolOutput>>> joined;
  // Each of these either joins the held listing or, arriving after that one finished, runs its
  // own, which returns at once because the signal is already open.
  for (int i = 0; i < 5; ++i)
    joined.push_back(
        std::async(std::launch::async, [&] { return gate.pass("lpstat", {"-a"}, true, listing.run(), kBusy); }));
  // Another listing of the same tool takes the second run; a third kind finds both taken.
  HeldRun devices;
  auto second = in_flight(gate, "lpstat", {"-v"}, true, devices);
  // lpstat now has the -a and -v runs in flight and -r matches neither key, so it is refused.
  EXPECT_EQ(gate.pass("lpstat", {"-r"}, true, devices.run(), kBusy).error(), kBusy);

  listing.opened.set_value();
  devices.opened.set_value();
  EXPECT_EQ(first.get()->out, "Cozinha accepting requests");
  for (auto& call : joined) {
    auto got = call.get();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->out, "Cozinha accepting requests");
  }
  EXPECT_TRUE(second.get());
  // Joins that came before the run ended never started one of their own.
  EXPECT_LE(listing.started.load(), 6);
  EXPECT_EQ(devices.started.load(), 1);
  EXPECT_EQ(gate.running("lpstat"), 0u);
}

TEST(ToolGate, AFailedRunIsTheAnswerOfItsJoinersToo) {
  ToolGate gate(2);
  std::promise<void> opened;
  std::shared_future<void> open_signal = opened.get_future().share();
  std::atomic<int> started{0};
  const ToolGate::Run failing = [&]() -> Result<ToolOutput> {
    ++started;
    open_signal.wait();
    return fail("lpinfo não respondeu em 10 s e foi interrompido");
  };
  auto first = std::async(std::launch::async, [&] { return gate.pass("lpinfo", {"-v"}, true, failing, kBusy); });
  while (started.load() == 0) std::this_thread::yield();
  // The joiner either joins the failing run or, arriving after it ended, runs failing itself; both
  // paths give the same error text.
  auto joiner = std::async(std::launch::async, [&] { return gate.pass("lpinfo", {"-v"}, true, failing, kBusy); });
  opened.set_value();
  EXPECT_EQ(first.get().error(), "lpinfo não respondeu em 10 s e foi interrompido");
  EXPECT_EQ(joiner.get().error(), "lpinfo não respondeu em 10 s e foi interrompido");
}

}  // namespace
}  // namespace kuvari::printing

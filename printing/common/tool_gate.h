#pragma once
// Keeps a tool that stopped answering from taking every thread: at most a few
// runs of one program at a time, a call beyond them refused at once, and a
// listing identical to one in flight waits for that one's output instead of
// starting its own.
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "printing/common/tool_runner.h"

namespace kuvari::printing {

class ToolGate {
 public:
  using Run = std::function<Result<ToolOutput>()>;

  explicit ToolGate(std::size_t runs_per_program) : runs_per_program_(runs_per_program) {}
  ToolGate(const ToolGate&) = delete;
  ToolGate& operator=(const ToolGate&) = delete;

  // Calls `run` for `program` with `args` unless the program already has its
  // runs in flight; then fails with `busy` without waiting. A `listing` (a
  // call that only reads) whose program and arguments match one in flight
  // takes that one's outcome.
  Result<ToolOutput> pass(const std::string& program, const std::vector<std::string>& args, bool listing,
                          const Run& run, const std::string& busy);

  // Runs of `program` in flight now.
  std::size_t running(const std::string& program) const;

 private:
  using Key = std::vector<std::string>;  // program, then arguments

  void finish(const std::string& program, const Key* listing, const Result<ToolOutput>& outcome);

  const std::size_t runs_per_program_;
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t, std::less<>> running_;
  std::map<Key, std::pair<std::promise<Result<ToolOutput>>, std::shared_future<Result<ToolOutput>>>> listings_;
};

}  // namespace kuvari::printing

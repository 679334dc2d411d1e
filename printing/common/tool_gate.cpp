/*
 * Implements ToolGate. pass counts runs per program in running_ and, for a listing, publishes a
 * promise and shared_future in listings_ keyed by program plus arguments, so an identical listing
 * arriving later waits on that future instead of running. finish, called after each started run,
 * lowers the count and fulfils and erases the listing entry, so a listing arriving after that
 * starts a fresh run.
 */
#include "printing/common/tool_gate.h"

#include <exception>

namespace kuvari::printing {

Result<ToolOutput> ToolGate::pass(const std::string& program, const std::vector<std::string>& args, bool listing,
                                  const Run& run, const std::string& busy) {
  Key key{program};
  key.insert(key.end(), args.begin(), args.end());
  {
    std::unique_lock lock(mutex_);
    if (listing) {
      // The join check comes before the busy check, so a matching listing is answered even when
      // the program is at its limit.
      if (auto joined = listings_.find(key); joined != listings_.end()) {
        auto outcome = joined->second.second;
        // The lock is released before waiting; holding it would block the running call's own
        // finish.
        lock.unlock();
        return outcome.get();
      }
    }
    auto& count = running_[program];
    if (count >= runs_per_program_) return fail(busy);
    ++count;
    if (listing) {
      std::promise<Result<ToolOutput>> promise;
      auto future = promise.get_future().share();
      listings_.emplace(key, std::pair(std::move(promise), std::move(future)));
    }
  }
  Result<ToolOutput> outcome = fail(busy);
  try {
    outcome = run();
  } catch (const std::exception& error) {
    // The joined calls must get an answer too.
    outcome = fail(error.what());
  }
  // Reached on both the normal and the caught-exception path, so the count drops and joined
  // callers get an answer either way.
  finish(program, listing ? &key : nullptr, outcome);
  return outcome;
}

void ToolGate::finish(const std::string& program, const Key* listing, const Result<ToolOutput>& outcome) {
  std::lock_guard lock(mutex_);
  // The entry is erased at zero so running() reports 0 and idle programs do not stay in the map.
  if (auto count = running_.find(program); count != running_.end() && --count->second == 0) running_.erase(count);
  if (listing == nullptr) return;
  if (auto joined = listings_.find(*listing); joined != listings_.end()) {
    joined->second.first.set_value(outcome);
    listings_.erase(joined);
  }
}

std::size_t ToolGate::running(const std::string& program) const {
  std::lock_guard lock(mutex_);
  auto count = running_.find(program);
  return count == running_.end() ? 0 : count->second;
}

}  // namespace kuvari::printing

#pragma once
// What the log keeps of the native commands: every print (the printer it went to, its size, what
// the printer said, the outcome) and the failures of the others. A command that keeps failing
// with the same message (a status asked every few seconds of a printer that is off) is written
// once, and once more when it answers again.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"
#include "printing/common/command_set.h"
#include "printing/common/print_trace.h"
#include "shell/log/app_log.h"

namespace kuvari::shell::log {

using LogSink = std::function<void(Level level, std::string_view tag, std::string_view message)>;

class CommandLog {
 public:
  explicit CommandLog(LogSink sink) : sink_(std::move(sink)) {}

  // Safe from any thread.
  void record(std::string_view command, const printing::CommandArgs& args, const Result<Json>& result,
              const printing::PrintTrace& trace);

 private:
  struct Failing {
    std::string message;
    std::size_t repeats = 0;  // after the one written
    std::size_t total = 0;
  };

  void record_print(std::string_view command, const printing::CommandArgs& args, const Result<Json>& result,
                    const printing::PrintTrace& trace);

  LogSink sink_;
  std::mutex mutex_;
  std::map<std::string, Failing, std::less<>> failing_;
};

}  // namespace kuvari::shell::log

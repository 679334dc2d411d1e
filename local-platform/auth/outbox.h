#pragma once
// Development mail: messages are kept in the database and written to the log; nothing leaves the machine.
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::auth {

struct Mail {
  std::string recipient, kind, subject;
  std::optional<std::string> code, link;
  std::string body;
};

using LogFn = std::function<void(const std::string&)>;

class Outbox {
 public:
  Outbox(store::Db& db, domain::Clock clock, LogFn log) : db_(db), clock_(std::move(clock)), log_(std::move(log)) {}
  void send(const Mail& mail);
  // Messages of the last sends for one recipient within the given seconds.
  int recent_count(const std::string& recipient, int seconds);
  Json list(const std::string& recipient = "");

 private:
  store::Db& db_;
  domain::Clock clock_;
  LogFn log_;
};

}  // namespace kuvari::local_platform::auth

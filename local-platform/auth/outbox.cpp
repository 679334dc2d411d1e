/*
 * Keeps development mail in the outbox table through the shared database, taking its mutex around
 * each statement. send stores a message with both an ISO time and epoch milliseconds. recent_count
 * counts a recipient's rows by those milliseconds for e-mail rate limits, and list returns rows as
 * JSON.
 */
#include "local-platform/auth/outbox.h"

#include <fmt/format.h>

#include "local-platform/domain/local_time.h"

namespace kuvari::local_platform::auth {

void Outbox::send(const Mail& m) {
  auto now = clock_();
  {
    std::lock_guard lock(db_.mutex());
    db_.run(
        "INSERT INTO outbox (created_at, created_ms, recipient, kind, subject, code, link, body) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        domain::iso_utc(now), domain::epoch_ms(now), m.recipient, m.kind, m.subject, m.code, m.link, m.body);
  }
  // The message is logged after the lock is released; code and link appear only when set.
  log_(fmt::format("[outbox] para={} assunto=\"{}\"{}{}", m.recipient, m.subject, m.code ? " codigo=" + *m.code : "",
                   m.link ? " link=" + *m.link : ""));
}

int Outbox::recent_count(const std::string& recipient, int seconds) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare("SELECT COUNT(*) FROM outbox WHERE recipient = ? AND created_ms > ?");
  // Counts rows strictly newer than the window: with seconds 60 at now 100000 ms, that is rows
  // whose created_ms is above 40000.
  s.bind_all(recipient, domain::epoch_ms(clock_()) - std::int64_t{seconds} * 1000);
  s.step();
  return static_cast<int>(s.integer(0));
}

Json Outbox::list(const std::string& recipient) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare(
      "SELECT id, created_at, recipient, kind, subject, code, link, body FROM outbox "
      "WHERE ? = '' OR recipient = ? ORDER BY id");
  s.bind_all(recipient, recipient);
  Json out = Json::array();
  while (s.step()) {
    out.push_back({{"id", s.integer(0)},
                   {"created_at", s.text(1)},
                   {"to", s.text(2)},
                   {"kind", s.text(3)},
                   {"subject", s.text(4)},
                   {"code", s.is_null(5) ? Json(nullptr) : Json(s.text(5))},
                   {"link", s.is_null(6) ? Json(nullptr) : Json(s.text(6))},
                   {"body", s.text(7)}});
  }
  return out;
}

}  // namespace kuvari::local_platform::auth

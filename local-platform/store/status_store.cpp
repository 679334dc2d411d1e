/*
 * Reads a restaurant's stored status, business hours and time zone, lets the domain functions
 * compute the next status, and writes it back. The read and the update share one writer lock, so
 * sync and set never interleave on a row.
 */
#include "local-platform/store/status_store.h"

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/store_status.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

namespace {

struct Row {
  domain::StoreStatus status;
  Json hours;
  std::string zone;
};

// Reads through the writer connection, so callers hold the writer lock; unparsable business_hours
// become a discarded JSON value instead of an exception.
Row read_row(Db& db, const std::string& rid) {
  auto s = db.prepare(
      "SELECT status_code, is_open, paused_until, force_open_until, business_hours, timezone FROM restaurants "
      "WHERE id = ?");
  s.bind_all(rid);
  if (!s.step()) throw NotFound("Restaurante não encontrado.");
  return {
      {s.text(0), s.integer(1) != 0, s.opt_text(2), s.opt_text(3)}, Json::parse(s.text(4), nullptr, false), s.text(5)};
}

}  // namespace

void StatusStore::sync(const std::string& rid) {
  // The time is taken before the lock, so it is the time of the call even when the lock waits.
  auto now = clock_();
  std::lock_guard lock(db_.mutex());
  auto row = read_row(db_, rid);
  auto next = domain::sync_status(row.status, row.hours, now, domain::zone_or_default(row.zone));
  db_.run("UPDATE restaurants SET status_code = ?, is_open = ?, paused_until = ?, force_open_until = ? WHERE id = ?",
          next.status_code, next.is_open, next.paused_until, next.force_open_until, rid);
}

void StatusStore::set(const std::string& rid, const std::string& code, const std::string& reason) {
  auto now = clock_();
  std::lock_guard lock(db_.mutex());
  auto row = read_row(db_, rid);
  auto next = domain::set_status(row.status, code, row.hours, now, domain::zone_or_default(row.zone));
  // Unlike sync, an operator change also stores the reason and updates updated_at.
  db_.run(
      "UPDATE restaurants SET status_code = ?, is_open = ?, paused_until = ?, force_open_until = ?, "
      "status_reason = ?, updated_at = ? WHERE id = ?",
      next.status_code, next.is_open, next.paused_until, next.force_open_until, reason, domain::iso_utc(now), rid);
}

}  // namespace kuvari::local_platform::store

/*
 * Reads and writes the users, sessions, refresh_tokens and one_time_tokens tables through the
 * shared Db. Callers pass in every timestamp (now_iso, now_ms) and every token or code digest;
 * nothing here reads a clock or hashes. A few lookups go through db_.read(), while writes and the
 * other reads hold the writer mutex and prepare on db_ itself. The changes with several statements
 * that must land together (open_session, replace_one_time) run inside a Transaction that is
 * committed only after all of them have run. One-time tokens go through a cycle: replace_one_time
 * opens them, matching_code or open_link finds them, count_wrong_code and use_one_time close them.
 */
#include "local-platform/store/auth_store.h"

#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::store {

// Goes through a reader instead of the writer mutex. Returns nullopt when no row has this email.
std::optional<std::string> AuthStore::user_id_by_email(const std::string& email) {
  auto reader = db_.read();
  auto s = reader.prepare("SELECT id FROM users WHERE email = ?");
  s.bind_all(email);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

std::optional<UserRow> AuthStore::user(const std::string& user_id) {
  auto reader = db_.read();
  auto s = reader.prepare(
      "SELECT email, email_confirmed_at, user_metadata, product_role, last_sign_in_at, created_at, updated_at "
      "FROM users WHERE id = ?");
  s.bind_all(user_id);
  if (!s.step()) return std::nullopt;
  // Column indexes follow the SELECT list, not UserRow's field order. last_sign_in_at is column 4
  // but the fourth field, and user_metadata is column 2 but the fifth. Reordering either the
  // SELECT or the struct means updating this line.
  return UserRow{user_id, s.text(0), s.opt_text(1), s.opt_text(4), s.text(2), s.text(3), s.text(5), s.text(6)};
}

std::optional<Credentials> AuthStore::credentials_by_email(const std::string& email) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare("SELECT id, password_hash, email_confirmed_at FROM users WHERE email = ?");
  s.bind_all(email);
  if (!s.step()) return std::nullopt;
  // confirmed only tests email_confirmed_at for NULL; its content is not read.
  return Credentials{s.text(0), s.text(1), !s.is_null(2)};
}

std::optional<std::string> AuthStore::password_hash(const std::string& user_id) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare("SELECT password_hash FROM users WHERE id = ?");
  s.bind_all(user_id);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

void AuthStore::insert_user(const std::string& id, const std::string& email, const std::string& password_hash,
                            const std::optional<std::string>& confirmed_at, const std::string& metadata,
                            const std::string& now_iso) {
  std::lock_guard lock(db_.mutex());
  // created_at and updated_at both take now_iso. A nullopt confirmed_at stores NULL, which
  // credentials_by_email then reports as unconfirmed.
  db_.run(
      "INSERT INTO users (id, email, password_hash, email_confirmed_at, user_metadata, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, email, password_hash, confirmed_at, metadata, now_iso, now_iso);
}

void AuthStore::set_password(const std::string& user_id, const std::string& password_hash,
                             const std::string& keep_session, const std::string& now_iso) {
  std::lock_guard lock(db_.mutex());
  db_.run("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?", password_hash, now_iso, user_id);
  // keep_session is matched by id. An id that matches no session of the user revokes all of them.
  // revoke_other_sessions runs this same statement.
  db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id <> ?", user_id, keep_session);
}

void AuthStore::set_metadata(const std::string& user_id, const std::string& metadata, const std::string& now_iso) {
  std::lock_guard lock(db_.mutex());
  db_.run("UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?", metadata, now_iso, user_id);
}

void AuthStore::open_session(const std::optional<std::string>& new_session_id,
                             const std::optional<std::string>& refresh_hash, const std::string& session_id,
                             const std::string& user_id, const std::string& now_iso, std::int64_t now_ms) {
  std::lock_guard lock(db_.mutex());
  // new_session_id and refresh_hash are independent. With neither, only last_sign_in_at changes.
  // The refresh row is tied to session_id, not to new_session_id, so a caller opening a session
  // passes the same id in both. The Transaction makes the up to three writes commit together.
  Transaction tx(db_);
  if (new_session_id)
    db_.run("INSERT INTO sessions (id, user_id, created_at, created_ms) VALUES (?, ?, ?, ?)", *new_session_id, user_id,
            now_iso, now_ms);
  if (refresh_hash)
    db_.run("INSERT INTO refresh_tokens (token_hash, session_id, created_ms) VALUES (?, ?, ?)", *refresh_hash,
            session_id, now_ms);
  db_.run("UPDATE users SET last_sign_in_at = ? WHERE id = ?", now_iso, user_id);
  tx.commit();
}

std::optional<RefreshRow> AuthStore::refresh_token(const std::string& token_hash) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare(
      "SELECT r.session_id, r.revoked, s.revoked, s.user_id, r.rotated_ms, r.child_sealed, s.created_ms "
      "FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?");
  s.bind_all(token_hash);
  if (!s.step()) return std::nullopt;
  // The inner join makes a token whose session row is missing look the same as an unknown digest:
  // nullopt. The indexes again follow the SELECT: column 3 is user_id, 6 is the session's
  // created_ms and 5 is child_sealed.
  return RefreshRow{s.text(0),        s.text(3),        s.integer(1) != 0, s.integer(2) != 0,
                    s.opt_integer(4), s.opt_integer(6), s.opt_text(5)};
}

bool AuthStore::refresh_token_live(const std::string& token_hash) {
  std::lock_guard lock(db_.mutex());
  // Checks the token's own revoked flag only. The session's flag comes from refresh_token.
  auto s = db_.prepare("SELECT 1 FROM refresh_tokens WHERE token_hash = ? AND revoked = 0");
  s.bind_all(token_hash);
  return s.step();
}

void AuthStore::rotate_refresh_token(const std::string& token_hash, std::int64_t now_ms) {
  std::lock_guard lock(db_.mutex());
  // The rotated row is kept, not deleted. refresh_token still finds it afterwards, with
  // token_revoked true and rotated_ms set.
  db_.run("UPDATE refresh_tokens SET revoked = 1, rotated_ms = ? WHERE token_hash = ?", now_ms, token_hash);
}

void AuthStore::seal_child(const std::string& token_hash, const std::string& sealed) {
  std::lock_guard lock(db_.mutex());
  // The value is stored as child_sealed on that token's row and comes back through refresh_token.
  db_.run("UPDATE refresh_tokens SET child_sealed = ? WHERE token_hash = ?", sealed, token_hash);
}

bool AuthStore::session_live(const std::string& session_id, const std::string& user_id) {
  auto reader = db_.read();
  // Both the id and the owner must match, so a session id presented with another user's id counts
  // as not live.
  auto s = reader.prepare("SELECT 1 FROM sessions WHERE id = ? AND user_id = ? AND revoked = 0");
  s.bind_all(session_id, user_id);
  return s.step();
}

void AuthStore::revoke_session(const std::string& session_id) {
  std::lock_guard lock(db_.mutex());
  // Matches by id alone, without checking which user owns the session.
  db_.run("UPDATE sessions SET revoked = 1 WHERE id = ?", session_id);
}

void AuthStore::revoke_sessions(const std::string& user_id) {
  std::lock_guard lock(db_.mutex());
  // Unlike revoke_other_sessions, this includes the caller's current session.
  db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", user_id);
}

void AuthStore::revoke_other_sessions(const std::string& user_id, const std::string& keep_session) {
  std::lock_guard lock(db_.mutex());
  db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id <> ?", user_id, keep_session);
}

void AuthStore::replace_one_time(const std::string& user_id, const std::string& kind, const std::string& code_hash,
                                 const std::string& link_hash, const std::string& redirect_to,
                                 std::int64_t expires_ms) {
  std::lock_guard lock(db_.mutex());
  Transaction tx(db_);
  // Every token of this user and kind is closed before the new one is inserted, in one
  // Transaction. When tokens are created only through here, at most one per user and kind stays
  // open.
  db_.run("UPDATE one_time_tokens SET used = 1 WHERE user_id = ? AND kind = ?", user_id, kind);
  db_.run(
      "INSERT INTO one_time_tokens (user_id, kind, code_hash, link_hash, redirect_to, expires_ms) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      user_id, kind, code_hash, link_hash, redirect_to, expires_ms);
  tx.commit();
}

std::optional<std::int64_t> AuthStore::matching_code(const std::string& user_id, const std::vector<std::string>& kinds,
                                                     const std::string& code_hash, std::int64_t now_ms) {
  std::lock_guard lock(db_.mutex());
  std::optional<std::int64_t> match;
  // Each row is compared with constant_time_equal and the loop never stops early. Because every
  // hit overwrites match and rows come newest first, the result is the oldest matching row of the
  // last kind in the list that has one. For example, kinds {a, b} with matching rows a:7 and b:3
  // give 3. Expiry is strict, so a token with expires_ms equal to now_ms no longer matches.
  for (const auto& kind : kinds) {
    auto s = db_.prepare(
        "SELECT id, code_hash FROM one_time_tokens WHERE user_id = ? AND kind = ? AND used = 0 AND expires_ms > ? "
        "ORDER BY id DESC");
    s.bind_all(user_id, kind, now_ms);
    while (s.step())
      if (domain::constant_time_equal(s.text(1), code_hash)) match = s.integer(0);
  }
  return match;
}

void AuthStore::count_wrong_code(const std::string& user_id, int max_attempts) {
  std::lock_guard lock(db_.mutex());
  // The count rises on every open token of the user, of any kind, not just the one guessed at.
  db_.run("UPDATE one_time_tokens SET attempts = attempts + 1 WHERE user_id = ? AND used = 0", user_id);
  // With max_attempts 3, the third wrong guess brings attempts to 3 and closes the token here.
  db_.run("UPDATE one_time_tokens SET used = 1 WHERE user_id = ? AND attempts >= ?", user_id, max_attempts);
}

std::optional<OneTimeLink> AuthStore::open_link(const std::string& link_hash, std::int64_t now_ms) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare(
      "SELECT id, user_id, kind, redirect_to FROM one_time_tokens WHERE link_hash = ? AND used = 0 AND expires_ms > ?");
  s.bind_all(link_hash, now_ms);
  // Opening a link does not close it. It keeps opening until use_one_time is called with the
  // returned id.
  if (!s.step()) return std::nullopt;
  return OneTimeLink{s.integer(0), s.text(1), s.text(2), s.text(3)};
}

void AuthStore::use_one_time(std::int64_t id) {
  std::lock_guard lock(db_.mutex());
  db_.run("UPDATE one_time_tokens SET used = 1 WHERE id = ?", id);
}

void AuthStore::confirm_email(const std::string& user_id, const std::string& now_iso) {
  std::lock_guard lock(db_.mutex());
  // COALESCE keeps the first confirmation time, so repeated calls leave it unchanged while still
  // matching the row.
  db_.run("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?) WHERE id = ?", now_iso, user_id);
}

}  // namespace kuvari::local_platform::store

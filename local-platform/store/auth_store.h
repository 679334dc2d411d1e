#pragma once
// The sign-in service's rows: users, sessions with their refresh tokens, and one-time codes and links. Only
// digests of tokens and codes are stored.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

struct UserRow {
  std::string id, email;
  std::optional<std::string> email_confirmed_at, last_sign_in_at;
  std::string user_metadata, product_role, created_at, updated_at;
};

struct Credentials {
  std::string user_id, password_hash;
  bool confirmed = false;
};

struct RefreshRow {
  std::string session_id, user_id;
  bool token_revoked = false, session_revoked = false;
  std::optional<std::int64_t> rotated_ms, session_created_ms;
  std::optional<std::string> child_sealed;
};

struct OneTimeLink {
  std::int64_t id = 0;
  std::string user_id, kind, redirect_to;
};

class AuthStore {
 public:
  explicit AuthStore(Db& db) : db_(db) {}

  // Holds the writer, so that several calls see and change the rows as one step.
  std::unique_lock<WriterMutex> hold() { return std::unique_lock(db_.mutex()); }
  // Runs f as one transaction under the writer: committed when f returns, rolled back when it throws.
  template <class F>
  auto in_transaction(F&& f) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    auto out = f();
    tx.commit();
    return out;
  }

  // Users.
  std::optional<std::string> user_id_by_email(const std::string& email);
  std::optional<UserRow> user(const std::string& user_id);
  std::optional<Credentials> credentials_by_email(const std::string& email);
  std::optional<std::string> password_hash(const std::string& user_id);
  void insert_user(const std::string& id, const std::string& email, const std::string& password_hash,
                   const std::optional<std::string>& confirmed_at, const std::string& metadata,
                   const std::string& now_iso);
  // A new password ends every other session of the account.
  void set_password(const std::string& user_id, const std::string& password_hash, const std::string& keep_session,
                    const std::string& now_iso);
  void set_metadata(const std::string& user_id, const std::string& metadata, const std::string& now_iso);

  // Sessions: a new one (with its first refresh token digest), or a sign-in on an existing one.
  void open_session(const std::optional<std::string>& new_session_id, const std::optional<std::string>& refresh_hash,
                    const std::string& session_id, const std::string& user_id, const std::string& now_iso,
                    std::int64_t now_ms);
  std::optional<RefreshRow> refresh_token(const std::string& token_hash);
  bool refresh_token_live(const std::string& token_hash);
  void rotate_refresh_token(const std::string& token_hash, std::int64_t now_ms);
  void seal_child(const std::string& token_hash, const std::string& sealed);
  bool session_live(const std::string& session_id, const std::string& user_id);
  void revoke_session(const std::string& session_id);
  void revoke_sessions(const std::string& user_id);
  void revoke_other_sessions(const std::string& user_id, const std::string& keep_session);

  // One-time codes and links: a new one replaces the open ones of its kind.
  void replace_one_time(const std::string& user_id, const std::string& kind, const std::string& code_hash,
                        const std::string& link_hash, const std::string& redirect_to, std::int64_t expires_ms);
  // Open codes of these kinds whose digest matches, newest first is not implied: any match counts.
  std::optional<std::int64_t> matching_code(const std::string& user_id, const std::vector<std::string>& kinds,
                                            const std::string& code_hash, std::int64_t now_ms);
  // Each wrong guess counts against every open code of the account; past max_attempts they close.
  void count_wrong_code(const std::string& user_id, int max_attempts);
  std::optional<OneTimeLink> open_link(const std::string& link_hash, std::int64_t now_ms);
  void use_one_time(std::int64_t id);
  void confirm_email(const std::string& user_id, const std::string& now_iso);

 private:
  Db& db_;
};

}  // namespace kuvari::local_platform::store

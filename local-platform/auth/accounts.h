/*
 * Declares Accounts, which keeps references to the auth store, the session issuer and the one-time
 * code sender it is built with, plus the two e-mail helpers it relies on. Those three objects must
 * outlive the Accounts object.
 */
#pragma once
// Accounts: sign-up, password sign-in, confirmation and recovery by code or link, the user's own record.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/auth/auth_error.h"
#include "local-platform/auth/one_time_codes.h"
#include "local-platform/auth/passwords.h"
#include "local-platform/auth/sessions.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/auth_store.h"

namespace kuvari::local_platform::auth {

class Accounts {
 public:
  // hash_cost sets the work factor for every hash made here, including the throwaway hash prepared
  // at construction.
  Accounts(store::AuthStore& store, Sessions& sessions, OneTimeCodes& codes, domain::Clock clock, HashCost hash_cost);

  Json sign_up(const std::string& email, const std::string& password, const Json& metadata,
               const std::string& redirect_to);
  Json password_grant(const std::string& email, const std::string& password);
  Json verify_code(const std::string& type, const std::string& email, const std::string& code);
  // One-time link: returns the session.
  Json verify_link(const std::string& type, const std::string& token, std::string& redirect_to);
  void resend(const std::string& type, const std::string& email, const std::string& redirect_to);
  void recover(const std::string& email, const std::string& redirect_to);
  Json get_user(const Caller& caller);
  // attributes may carry password and data; an email different from the caller's is refused.
  Json update_user(const Caller& caller, const Json& attributes);

  // Creates a confirmed account directly (demo data).
  std::string create_confirmed_user(const std::string& email, const std::string& password, const Json& metadata);

 private:
  static void check_metadata_size(const Json& metadata);

  // References only; Accounts does not own the store, sessions or codes.
  store::AuthStore& store_;
  Sessions& sessions_;
  OneTimeCodes& codes_;
  domain::Clock clock_;
  HashCost hash_cost_;
  // Checked against when no account matches, so unknown addresses cost the same time as known
  // ones.
  std::string dummy_hash_;
};

std::string normalize_email(const std::string& email);
bool is_valid_email(const std::string& email);

}  // namespace kuvari::local_platform::auth

/*
 * Account rules over an AuthStore: sign-up with e-mail confirmation, password sign-in, confirming
 * by code or link, resending and recovery, and the caller's own record. Every address is trimmed
 * and lower-cased by normalize_email before a lookup, so the store always sees one spelling. Codes
 * and their e-mail rate limit go through OneTimeCodes, and each successful sign-in or verification
 * ends in Sessions::issue. The constructor prepares a throwaway hash that password_grant checks
 * against when no account matches.
 */
#include "local-platform/auth/accounts.h"

#include <algorithm>
#include <regex>

#include "local-platform/auth/user_record.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

std::string normalize_email(const std::string& email) {
  auto b = email.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  auto e = email.find_last_not_of(" \t");
  std::string out = email.substr(b, e - b + 1);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool is_valid_email(const std::string& email) {
  static const std::regex re(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return email.size() <= 254 && std::regex_match(email, re);
}

Accounts::Accounts(store::AuthStore& store, Sessions& sessions, OneTimeCodes& codes, domain::Clock clock,
                   HashCost hash_cost)
    : store_(store), sessions_(sessions), codes_(codes), clock_(std::move(clock)), hash_cost_(hash_cost) {
  // A hash of a random secret nobody knows, so password_grant can run a full verification even for
  // unknown addresses.
  dummy_hash_ = hash_password(domain::random_token(16), hash_cost_);
}

// Metadata travels with every user record; a few kilobytes hold what the panel keeps there.
void Accounts::check_metadata_size(const Json& metadata) {
  constexpr std::size_t kMaxMetadataBytes = 4096;
  // The limit applies to the serialized JSON, so {"name":"x"} counts as 12 bytes.
  if (metadata.dump().size() > kMaxMetadataBytes)
    throw AuthError(400, "validation_failed", "User metadata is too large");
}

Json Accounts::sign_up(const std::string& raw_email, const std::string& password, const Json& metadata,
                       const std::string& redirect_to) {
  // Metadata size is checked before the address, so an oversized body fails with this 400 whatever
  // the e-mail is.
  check_metadata_size(metadata);
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  // Length is counted in bytes, so three two-byte characters already pass.
  if (password.size() < 6) throw AuthError(422, "weak_password", "Password should be at least 6 characters.");
  // An existing address is never registered twice: a confirmed one is refused, an unconfirmed one
  // gets a new code only when the password matches, and both refusals read the same, so the reply
  // does not tell which case applied.
  if (auto existing = store_.user_id_by_email(email)) {
    auto user = user_record(store_, *existing);
    if (!user["email_confirmed_at"].is_null()) throw AuthError(422, "user_already_exists", "User already registered");
    auto hash = store_.password_hash(*existing).value_or("");
    // An unconfirmed account signed up again with its own password gets a fresh code.
    if (!verify_password(hash, password)) throw AuthError(422, "user_already_exists", "User already registered");
    // Checked before sending, so a repeat inside the interval gets 429 and nothing is sent.
    codes_.check_email_rate(email);
    codes_.send(*existing, email, "signup", redirect_to);
    // Returns the existing record; metadata sent with this request is ignored.
    return user;
  }
  // Checked before the insert, so a rate-limited sign-up leaves no account behind.
  codes_.check_email_rate(email);
  auto hash = hash_password(password, hash_cost_);
  auto id = domain::new_uuid();
  // The account starts without a confirmation time; metadata that is not a JSON object is stored
  // as {}.
  store_.insert_user(id, email, hash, std::nullopt, (metadata.is_object() ? metadata : Json::object()).dump(),
                     domain::iso_utc(clock_()));
  codes_.send(id, email, "signup", redirect_to);
  return user_record(store_, id);
}

std::string Accounts::create_confirmed_user(const std::string& raw_email, const std::string& password,
                                            const Json& metadata) {
  // Nothing is validated here and no code is sent; confirmation time and creation time are the
  // same instant.
  auto email = normalize_email(raw_email);
  auto hash = hash_password(password, hash_cost_);
  auto id = domain::new_uuid();
  auto now = domain::iso_utc(clock_());
  store_.insert_user(id, email, hash, now, metadata.dump(), now);
  return id;
}

Json Accounts::password_grant(const std::string& raw_email, const std::string& password) {
  auto email = normalize_email(raw_email);
  auto found = store_.credentials_by_email(email);
  // The hash is checked even for unknown accounts so both answers take the same time.
  bool ok = verify_password(found ? found->password_hash : dummy_hash_, password);
  // Unknown address and wrong password give one identical error, so the reply does not reveal
  // whether the account exists.
  if (!found || !ok) throw AuthError(400, "invalid_credentials", kInvalidCredentials);
  // Only reached with the correct password, so the unconfirmed state is shown only to someone who
  // knows it.
  if (!found->confirmed) throw AuthError(400, "email_not_confirmed", "Email not confirmed");
  return sessions_.issue(found->user_id);
}

Json Accounts::verify_code(const std::string& type, const std::string& raw_email, const std::string& code) {
  auto email = normalize_email(raw_email);
  // Only these four types are accepted before the code is handed to OneTimeCodes.
  if (type != "signup" && type != "email" && type != "magiclink" && type != "recovery")
    throw AuthError(400, "validation_failed", "Verify requires a verification type");
  if (email.empty() || code.empty())
    throw AuthError(400, "validation_failed", "Verify requires either a token or a token hash");
  auto id = store_.user_id_by_email(email);
  // An unknown address fails exactly like a wrong code.
  if (!id) throw invalid_otp();
  return sessions_.issue(codes_.verify_code(type, *id, code));
}

Json Accounts::verify_link(const std::string& type, const std::string& token, std::string& redirect_to) {
  return sessions_.issue(codes_.verify_link(type, token, redirect_to));
}

void Accounts::resend(const std::string& type, const std::string& raw_email, const std::string& redirect_to) {
  // email_change is accepted but still sends a signup code to the address.
  if (type != "signup" && type != "email_change")
    throw AuthError(400, "validation_failed", "Missing one of these types: signup, email_change, sms, phone_change");
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  codes_.check_email_rate(email);
  auto id = store_.user_id_by_email(email);
  if (!id) return;  // no hint whether the address has an account
  // Confirmed accounts also get no message and the same empty success.
  if (!user_record(store_, *id)["email_confirmed_at"].is_null()) return;
  codes_.send(*id, email, "signup", redirect_to);
}

void Accounts::recover(const std::string& raw_email, const std::string& redirect_to) {
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  // Recovery is sent to unconfirmed accounts too.
  codes_.check_email_rate(email);
  auto id = store_.user_id_by_email(email);
  if (!id) return;
  codes_.send(*id, email, "recovery", redirect_to);
}

Json Accounts::get_user(const Caller& caller) {
  return user_record(store_, caller.user_id);
}

Json Accounts::update_user(const Caller& caller, const Json& attrs) {
  // The address may be sent unchanged, compared after normalizing against the address in the
  // caller's token, but a different one is refused.
  if (attrs.contains("email") && attrs["email"].is_string() &&
      normalize_email(attrs["email"].get<std::string>()) != caller.email)
    throw AuthError(422, "email_change_not_supported", "Changing the e-mail address is not supported");
  auto now = domain::iso_utc(clock_());
  if (attrs.contains("password") && attrs["password"].is_string()) {
    auto password = attrs["password"].get<std::string>();
    if (password.size() < 6) throw AuthError(422, "weak_password", "Password should be at least 6 characters.");
    auto old_hash = store_.password_hash(caller.user_id);
    if (!old_hash) throw AuthError(404, "user_not_found", "User not found");
    // Reusing the current password is refused.
    if (verify_password(*old_hash, password))
      throw AuthError(422, "same_password", "New password should be different from the old password.");
    store_.set_password(caller.user_id, hash_password(password, hash_cost_), caller.session_id, now);
  }
  // Password and metadata are changed independently: a request with both can change the password
  // and still fail afterwards on oversized metadata.
  if (attrs.contains("data") && attrs["data"].is_object()) {
    // The store is held from read to write, so two concurrent metadata updates cannot drop each
    // other's keys.
    auto lock = store_.hold();
    auto meta = user_record(store_, caller.user_id)["user_metadata"];
    // Top-level keys of data replace the stored ones; keys not named in data stay.
    meta.update(attrs["data"]);
    // Checked after merging, so many small updates cannot grow metadata past 4096 bytes.
    check_metadata_size(meta);
    store_.set_metadata(caller.user_id, meta.dump(), now);
  }
  // Returns the record read again after all changes.
  return user_record(store_, caller.user_id);
}

}  // namespace kuvari::local_platform::auth

/*
 * Issues and checks one-time codes and links for an account, storing only their digests through
 * the auth store and delivering the plain values through the outbox. send replaces the user's open
 * entry of a kind with a fresh six-digit code and link token. verify_code and verify_link each
 * look the entry up inside one store transaction, mark it used, confirm the e-mail and, for
 * recovery, revoke the user's sessions. Failures surface as invalid_otp's 403.
 */
#include "local-platform/auth/one_time_codes.h"

#include <fmt/format.h>

#include <vector>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

namespace {

constexpr int kMaxCodeAttempts = 5;

std::string kind_subject(const std::string& kind) {
  if (kind == "recovery") return "Redefinição de senha Kuvari";
  return "Confirme seu e-mail no Kuvari";
}

}  // namespace

AuthError invalid_otp() {
  return {403, "otp_expired", "Token has expired or is invalid"};
}

void OneTimeCodes::check_email_rate(const std::string& email) {
  // A zero or negative interval turns the limit off; otherwise one message to the address inside
  // the interval is enough to refuse.
  if (email_min_interval_seconds_ <= 0) return;
  if (outbox_.recent_count(email, email_min_interval_seconds_) > 0)
    throw AuthError(429, "over_email_send_rate_limit", "email rate limit exceeded");
}

void OneTimeCodes::send(const std::string& user_id, const std::string& email, const std::string& kind,
                        const std::string& redirect_to) {
  auto code = domain::numeric_code(6);
  auto link_token = domain::random_token(24);
  auto now_ms = domain::epoch_ms(clock_());
  // The code digest is salted with the user id, so the same six digits hash differently for each
  // user; the link token is stored only as its digest. Expiry is in epoch milliseconds, widened to
  // 64 bits before multiplying.
  store_.replace_one_time(user_id, kind, domain::sha256_hex(user_id + ":" + code), domain::sha256_hex(link_token),
                          redirect_to, now_ms + std::int64_t{ttl_seconds_} * 1000);
  auto link = links_(kind, link_token, redirect_to);
  std::string body = kind == "recovery"
                         ? fmt::format("Use o código {} ou abra o link para criar uma nova senha: {}", code, link)
                         : fmt::format("Seu código de confirmação é {}. Ou abra o link: {}", code, link);
  outbox_.send({email, kind, kind_subject(kind), code, link, body});
}

std::string OneTimeCodes::verify_code(const std::string& type, const std::string& user_id, const std::string& code) {
  std::vector<std::string> kinds;
  // signup accepts only sign-up codes, while email and magiclink also accept sign-up ones; any
  // other type checks recovery codes.
  if (type == "signup")
    kinds = {"signup"};
  else if (type == "email" || type == "magiclink")
    kinds = {"signup", "email"};
  else
    kinds = {"recovery"};
  auto now_ms = domain::epoch_ms(clock_());
  bool matched = store_.in_transaction([&] {
    auto match = store_.matching_code(user_id, kinds, domain::sha256_hex(user_id + ":" + code), now_ms);
    if (!match) {
      // A miss records a wrong attempt with the limit of 5 before the 403 is thrown below.
      store_.count_wrong_code(user_id, kMaxCodeAttempts);
      return false;
    }
    store_.use_one_time(*match);
    store_.confirm_email(user_id, domain::iso_utc(clock_()));
    // Whoever asked to recover the account may be locking someone out: their sessions end.
    if (type == "recovery") store_.revoke_sessions(user_id);
    return true;
  });
  if (!matched) throw invalid_otp();
  return user_id;
}

std::string OneTimeCodes::verify_link(const std::string& type, const std::string& token, std::string& redirect_to) {
  return store_.in_transaction([&] {
    auto link = store_.open_link(domain::sha256_hex(token), domain::epoch_ms(clock_()));
    if (!link) throw invalid_otp();
    // An email link also accepts a sign-up link; any other mismatch of kind is refused as invalid.
    if (!(link->kind == type || (type == "email" && link->kind == "signup"))) throw invalid_otp();
    // redirect_to is an out parameter, filled from the stored link.
    redirect_to = link->redirect_to;
    store_.use_one_time(link->id);
    store_.confirm_email(link->user_id, domain::iso_utc(clock_()));
    if (link->kind == "recovery") store_.revoke_sessions(link->user_id);
    return link->user_id;
  });
}

}  // namespace kuvari::local_platform::auth

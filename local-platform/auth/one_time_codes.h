#pragma once
// One-time e-mail codes (six digits) and links for sign-up and recovery, sent through the outbox.
#include <functional>
#include <string>

#include "local-platform/auth/auth_error.h"
#include "local-platform/auth/outbox.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/auth_store.h"

namespace kuvari::local_platform::auth {

class OneTimeCodes {
 public:
  // Builds the address of a one-time link: (kind, token, redirect) → URL.
  using LinkBuilder = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
  OneTimeCodes(store::AuthStore& store, Outbox& outbox, domain::Clock clock, int ttl_seconds,
               int email_min_interval_seconds, LinkBuilder links)
      : store_(store),
        outbox_(outbox),
        clock_(std::move(clock)),
        ttl_seconds_(ttl_seconds),
        email_min_interval_seconds_(email_min_interval_seconds),
        links_(std::move(links)) {}

  // Refuses with 429 while the address got a message within the minimum interval.
  void check_email_rate(const std::string& email);
  // A new code and link of this kind replaces the user's open ones.
  void send(const std::string& user_id, const std::string& email, const std::string& kind,
            const std::string& redirect_to);
  // The code typed for the address; confirms the e-mail and returns the user. A recovery ends the user's sessions.
  std::string verify_code(const std::string& type, const std::string& user_id, const std::string& code);
  // The link's token; returns the user and the redirect address stored with it.
  std::string verify_link(const std::string& type, const std::string& token, std::string& redirect_to);

 private:
  store::AuthStore& store_;
  Outbox& outbox_;
  domain::Clock clock_;
  int ttl_seconds_;
  int email_min_interval_seconds_;
  LinkBuilder links_;
};

AuthError invalid_otp();

}  // namespace kuvari::local_platform::auth

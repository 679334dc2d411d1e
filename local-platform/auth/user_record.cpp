/*
 * Builds the user object in the hosted sign-in service's shape from the stored user row, with a
 * single email identity derived from that same row.
 */
#include "local-platform/auth/user_record.h"

#include "local-platform/auth/auth_error.h"

namespace kuvari::local_platform::auth {

Json user_record(store::AuthStore& store, const std::string& user_id) {
  auto row = store.user(user_id);
  if (!row) throw AuthError(404, "user_not_found", "User not found");
  // Missing timestamps become JSON null; email_verified and confirmed_at both follow
  // email_confirmed_at.
  auto confirmed = row->email_confirmed_at ? Json(*row->email_confirmed_at) : Json(nullptr);
  auto last = row->last_sign_in_at ? Json(*row->last_sign_in_at) : Json(nullptr);
  // The metadata is parsed without exceptions, so unparsable or non-object metadata becomes an
  // empty object instead of failing the call.
  auto meta = Json::parse(row->user_metadata, nullptr, false);
  if (!meta.is_object()) meta = Json::object();
  // The single identity reuses the user id for identity_id, id and user_id.
  Json identity = {
      {"identity_id", user_id},
      {"id", user_id},
      {"user_id", user_id},
      {"identity_data",
       {{"email", row->email}, {"email_verified", !confirmed.is_null()}, {"phone_verified", false}, {"sub", user_id}}},
      {"provider", "email"},
      {"last_sign_in_at", last},
      {"created_at", row->created_at},
      {"updated_at", row->updated_at},
      {"email", row->email}};
  return {{"id", user_id},
          {"aud", "authenticated"},
          {"role", "authenticated"},
          {"email", row->email},
          {"email_confirmed_at", confirmed},
          {"phone", ""},
          {"confirmed_at", confirmed},
          {"last_sign_in_at", last},
          {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}, {"product_role", row->product_role}}},
          {"user_metadata", meta},
          {"identities", Json::array({identity})},
          {"created_at", row->created_at},
          {"updated_at", row->updated_at},
          {"is_anonymous", false}};
}

}  // namespace kuvari::local_platform::auth

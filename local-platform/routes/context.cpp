/*
 * Checks who is calling a backend route and whether they own the restaurant in its path.
 * require_caller turns a Bearer token into a Caller through sessions. owned wraps an OwnerHandler
 * so that each request first takes the restaurant id from the first pattern group and runs
 * require_restaurant, and only then calls the handler.
 */
#include "local-platform/routes/context.h"

#include "local-platform/http/errors.h"

namespace kuvari::local_platform::routes {

namespace {

// The restaurant exists (404) and belongs to the caller (403).
void require_restaurant(Context& p, const httplib::Request& req, const std::string& restaurant_id) {
  auto caller = p.require_caller(req);
  auto owner = p.stores().restaurants.owner_user_of(restaurant_id);
  if (!owner) throw http::ApiError(404, "Restaurante não encontrado.");
  if (*owner != caller.user_id) throw http::ApiError(403, http::kForbiddenRestaurant);
}

}  // namespace

Caller Context::require_caller(const httplib::Request& req) {
  auto header = req.get_header_value("Authorization");
  // The prefix may be "Bearer " or "bearer ", and at least one character must follow it, so
  // "Bearer " alone gives 401.
  if (header.size() < 8 || (header.rfind("Bearer ", 0) != 0 && header.rfind("bearer ", 0) != 0))
    throw http::ApiError(401, http::kUnauthorized);
  // Drops the seven-character prefix and keeps the rest as the token.
  auto caller = sessions_.try_authenticate(header.substr(7));
  if (!caller) throw http::ApiError(401, http::kUnauthorized);
  return *caller;
}

Context::Handler Context::owned(OwnerHandler h) {
  return [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    require_restaurant(*this, req, rid);
    h(req, res, rid);
  };
}

}  // namespace kuvari::local_platform::routes

// Opening and closing the store for the rest of the day, and the periodic status sync.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

// The handlers capture stores by reference, so the store set returned by p.stores() must outlive
// every handler registered here.
void register_status_routes(Context& p) {
  auto& stores = p.stores();
  // The path's single capture group reaches the handler as rid.
  p.owner_post(R"(/v1/admin/restaurants/([^/]+)/status)",
               [&stores](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                 auto body = parse_object(req.body);
                 auto code = req_string(body, "status_code", "status", 10);
                 // Only these two literal codes get past this check, so status.set never receives
                 // anything else from this route.
                 if (code != "ACTIVE" && code != "PAUSED")
                   throw bad_request("Status da loja deve ser ACTIVE ou PAUSED.");
                 // A missing reason is stored as an empty string.
                 stores.status.set(rid, code, opt_string(body, "reason", "motivo", 300).value_or(""));
                 // The reply is the restaurant's profile read after the change, not the status
                 // alone.
                 http::reply(res, stores.profiles.get(rid));
               });

  p.owner_post(R"(/v1/admin/restaurants/([^/]+)/status/sync)",
               [&stores](const httplib::Request&, httplib::Response& res, const std::string& rid) {
                 // Sync reads no request body; as with the status change, the answer is the
                 // profile read afterwards.
                 stores.status.sync(rid);
                 http::reply(res, stores.profiles.get(rid));
               });
}

}  // namespace kuvari::local_platform::routes

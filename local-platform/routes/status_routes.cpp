// Opening and closing the store for the rest of the day, and the periodic status sync.
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/store_status.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/restaurant_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

void register_status_routes(Platform& p) {
  p.post(R"(/v1/admin/restaurants/([^/]+)/status)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto code = req_string(body, "status_code", "status", 10);
    if (code != "ACTIVE" && code != "PAUSED") throw bad_request("Status da loja deve ser ACTIVE ou PAUSED.");
    auto reason = opt_string(body, "reason", "motivo", 300).value_or("");
    auto now = p.now();
    {
      auto& db = p.db();
      std::lock_guard lock(db.mutex());
      auto s = db.prepare(
          "SELECT status_code, is_open, paused_until, force_open_until, business_hours, timezone FROM restaurants "
          "WHERE id = ?");
      s.bind_all(rid);
      s.step();
      domain::StoreStatus st{s.text(0), s.integer(1) != 0, s.opt_text(2), s.opt_text(3)};
      auto hours = Json::parse(s.text(4), nullptr, false);
      auto next = domain::set_status(st, code, hours, now, domain::zone_or_default(s.text(5)));
      db.run(
          "UPDATE restaurants SET status_code = ?, is_open = ?, paused_until = ?, force_open_until = ?, "
          "status_reason = ?, updated_at = ? WHERE id = ?",
          next.status_code, next.is_open, next.paused_until, next.force_open_until, reason, domain::iso_utc(now), rid);
    }
    Platform::reply(res, profile_json(p.db(), rid));
  });

  p.post(R"(/v1/admin/restaurants/([^/]+)/status/sync)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    sync_store_status(p.db(), rid, p.now());
    Platform::reply(res, profile_json(p.db(), rid));
  });
}

}  // namespace kuvari::local_platform::routes

/*
 * Reads and writes restaurant rows in SQLite: payment labels, checking and choosing slugs,
 * creating a restaurant, reading its time zone, recomputing its open/closed status and building
 * the profile JSON. Each function locks db.mutex() around its statements. create_restaurant holds
 * that lock while calling free_slug_for (through slug_taken) and sync_store_status, which lock it
 * again from the same thread, so the mutex has to be re-entrant. profile_json parses the JSON text
 * columns leniently and falls back to empty values, so a damaged column does not fail the request.
 */
#include "local-platform/routes/restaurant_store.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/slug.h"
#include "local-platform/domain/store_status.h"
#include "local-platform/http/errors.h"

namespace kuvari::local_platform::routes {

// A linear scan over five codes with exact, case-sensitive matching, so "pix" gets "". Callers use
// the empty label to reject unknown codes.
std::string payment_label(const std::string& code) {
  static const std::array<std::pair<const char*, const char*>, 5> kLabels = {{{"PIX", "PIX"},
                                                                              {"CASH", "Dinheiro"},
                                                                              {"DEBIT_CARD", "Cartão Débito"},
                                                                              {"CREDIT_CARD", "Cartão Crédito"},
                                                                              {"FOOD_CARD", "Cartão Alimentação"}}};
  for (auto [c, l] : kLabels)
    if (code == c) return l;
  return "";
}

// Ignores the row whose id equals except, so a restaurant keeping its own slug is not counted as a
// clash. Returns true as soon as one row matches.
bool slug_taken(store::Db& db, const std::string& slug, const std::string& except) {
  std::lock_guard lock(db.mutex());
  auto s = db.prepare("SELECT 1 FROM restaurants WHERE slug = ? AND id <> ?");
  s.bind_all(slug, except);
  return s.step();
}

std::string free_slug_for(store::Db& db, const std::string& name) {
  auto base = domain::slug_from_name(name);
  // Short bases are padded: an empty base becomes "loja" and "ab" becomes "loja-ab". Long ones are
  // cut to 70 characters, and trailing hyphens are removed after the cut so a slug never ends in
  // "-".
  if (base.size() < 3) base = base.empty() ? "loja" : "loja-" + base;
  if (base.size() > 70) base.resize(70);
  while (!base.empty() && base.back() == '-') base.pop_back();
  // Tries the base first, then base-2, base-3 and so on (never "-1"). It stops at the first
  // candidate that is neither reserved nor used by any restaurant. There is no upper bound on the
  // loop.
  for (int i = 1;; ++i) {
    auto candidate = i == 1 ? base : fmt::format("{}-{}", base, i);
    if (!domain::is_reserved_slug(candidate) && !slug_taken(db, candidate, "")) return candidate;
  }
}

std::string create_restaurant(store::Db& db, const NewRestaurant& r, domain::TimePoint now) {
  std::lock_guard lock(db.mutex());
  auto id = auth::new_uuid();
  auto ts = domain::iso_utc(now);
  // A slug given by the caller is stored as it is, without a check here. Only a generated slug is
  // checked for reservation and uniqueness.
  auto slug = r.slug ? *r.slug : free_slug_for(db, r.trade_name);
  db.run(
      "INSERT INTO restaurants (id, owner_id, trade_name, legal_name, cnpj, email, phone, slug, address, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, r.owner_id, r.trade_name, r.legal_name, r.cnpj, r.email, r.phone, slug, r.address.dump(), ts, ts);
  // The status is computed right after the insert, so a new row never keeps the table's default
  // status.
  sync_store_status(db, id, now);
  return id;
}

std::string restaurant_time_zone(store::Db& db, const std::string& rid) {
  std::lock_guard lock(db.mutex());
  auto s = db.prepare("SELECT timezone FROM restaurants WHERE id = ?");
  s.bind_all(rid);
  if (!s.step()) throw http::not_found("Restaurante não encontrado.");
  return s.text(0);
}

void sync_store_status(store::Db& db, const std::string& rid, domain::TimePoint now) {
  std::lock_guard lock(db.mutex());
  auto s = db.prepare(
      "SELECT status_code, is_open, paused_until, force_open_until, business_hours, timezone FROM restaurants "
      "WHERE id = ?");
  s.bind_all(rid);
  if (!s.step()) throw http::not_found("Restaurante não encontrado.");
  domain::StoreStatus st{s.text(0), s.integer(1) != 0, s.opt_text(2), s.opt_text(3)};
  // Hours that fail to parse become a discarded value rather than an exception, and that value is
  // passed to sync_status as it is.
  auto hours = Json::parse(s.text(4), nullptr, false);
  auto next = domain::sync_status(st, hours, now, domain::zone_or_default(s.text(5)));
  db.run("UPDATE restaurants SET status_code = ?, is_open = ?, paused_until = ?, force_open_until = ? WHERE id = ?",
         next.status_code, next.is_open, next.paused_until, next.force_open_until, rid);
}

namespace {
// Parses without exceptions and returns fallback for unparsable text.
Json parse_or(const std::string& text, Json fallback) {
  auto j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? fallback : j;
}
Json opt(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json(nullptr);
}
}  // namespace

Json profile_json(store::Db& db, const std::string& rid) {
  std::lock_guard lock(db.mutex());
  auto s = db.prepare(
      "SELECT trade_name, about, slug, logo_url, timezone, address, payments, pix_key, segments, business_hours, "
      "delivery_radius_meters, min_order_cents, delivery_fee_mode, fixed_delivery_fee_cents, "
      "estimated_delivery_time, delivery_neighborhoods, status_code, is_open, paused_until, force_open_until, "
      "owner_id, email, phone, legal_name, cnpj, logo_key FROM restaurants WHERE id = ?");
  s.bind_all(rid);
  if (!s.step()) throw http::not_found("Restaurante não encontrado.");
  Json payments = Json::array();
  // The payments column stores an array of codes. Each code becomes an object with its label and
  // is_active set to true.
  for (const auto& code : parse_or(s.text(6), Json::array()))
    payments.push_back({{"code", code}, {"label", payment_label(code.get<std::string>())}, {"is_active", true}});
  Json address = parse_or(s.text(5), Json::object());
  // Adds any of the eight address keys the stored object lacks. complement becomes null and the
  // others become "", so clients always receive every key.
  for (const char* k : {"cep", "street", "number", "complement", "neighborhood", "city", "state", "country"})
    if (!address.contains(k)) address[k] = k == std::string("complement") ? Json(nullptr) : Json("");
  return {{"restaurant_id", rid},
          {"owner_id", s.text(20)},
          {"trade_name", s.text(0)},
          {"legal_name", s.text(23)},
          {"cnpj", s.text(24)},
          {"email", s.text(21)},
          {"phone", s.text(22)},
          {"about", s.text(1)},
          {"slug", opt(s.opt_text(2))},
          {"logo_url", opt(s.opt_text(3))},
          {"logo_media_id", opt(s.opt_text(25))},
          {"timezone", s.text(4)},
          {"address", address},
          {"payments", payments},
          {"pix_key", s.text(7)},
          {"segments", parse_or(s.text(8), Json::array())},
          {"business_hours", parse_or(s.text(9), Json::array())},
          {"delivery_radius_meters", s.is_null(10) ? Json(nullptr) : Json(s.integer(10))},
          {"min_order_cents", s.integer(11)},
          {"delivery_fee_mode", s.text(12)},
          {"fixed_delivery_fee_cents", s.integer(13)},
          {"estimated_delivery_time", s.text(14)},
          {"delivery_neighborhoods", parse_or(s.text(15), Json::array())},
          {"status_code", s.text(16)},
          {"is_open", s.integer(17) != 0},
          {"paused_until", opt(s.opt_text(18))},
          {"force_open_until", opt(s.opt_text(19))}};
}

}  // namespace kuvari::local_platform::routes

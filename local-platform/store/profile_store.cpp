/*
 * Reads a restaurant's profile row into one JSON object and saves each section through the
 * header's save template. That template updates the row, re-evaluates the store status and returns
 * the fresh profile. Columns that hold JSON are stored as text and read back leniently, falling
 * back to an empty array or object when the text doesn't parse. Stored payment codes come back as
 * objects with code, label and an active flag, which the order code checks payments against.
 */
#include "local-platform/store/profile_store.h"

#include <array>
#include <utility>

#include "local-platform/domain/local_time.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

namespace {

// Parses without throwing; malformed text returns the fallback.
Json parse_or(const std::string& text, Json fallback) {
  auto j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return fallback;
  return j;
}

Json opt(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace

// A linear match over five codes; an unknown code gets the empty label.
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

Json ProfileStore::get(const std::string& rid) {
  auto r = db_.read();
  auto s = r.prepare(
      "SELECT trade_name, about, slug, logo_url, timezone, address, payments, pix_key, segments, business_hours, "
      "delivery_radius_meters, min_order_cents, delivery_fee_mode, fixed_delivery_fee_cents, "
      "estimated_delivery_time, delivery_neighborhoods, status_code, is_open, paused_until, force_open_until, "
      "owner_id, email, phone, legal_name, cnpj, logo_key FROM restaurants WHERE id = ?");
  s.bind_all(rid);
  if (!s.step()) throw NotFound("Restaurante não encontrado.");
  Json payments = Json::array();
  // Each stored code comes back marked active, with its label looked up by code.
  for (const auto& code : parse_or(s.text(6), Json::array()))
    payments.push_back({{"code", code}, {"label", payment_label(code.get<std::string>())}, {"is_active", true}});
  Json address = parse_or(s.text(5), Json::object());
  // Missing address keys are filled so readers always see all eight: "complement" as null, the
  // rest as empty strings.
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

Json ProfileStore::save_about(const std::string& rid, const std::string& trade_name, const std::string& about) {
  return save(rid, "trade_name = ?, about = ?", trade_name, about);
}

Json ProfileStore::save_logo(const std::string& rid, const std::optional<std::string>& key) {
  // The current key is read first because the old image is released only after the row points
  // elsewhere.
  auto old = get(rid)["logo_media_id"];
  auto old_key = old.is_string() ? old.get<std::string>() : std::string();
  if (!key) {
    auto profile = save(rid, "logo_key = NULL, logo_url = NULL");
    media_.release(old_key);
    return profile;
  }
  // The new upload is attached before saving; the old one is released only when its key differs,
  // so saving the same logo again keeps it.
  auto url = media_.attach(rid, *key, "logo:" + rid);
  auto profile = save(rid, "logo_key = ?, logo_url = ?", *key, url);
  if (old_key != *key) media_.release(old_key);
  return profile;
}

Json ProfileStore::save_slug(const std::string& rid, const std::string& slug) {
  return save(rid, "slug = ?", slug);
}

// The time zone changes only when one is given; otherwise the stored one is kept.
Json ProfileStore::save_location(const std::string& rid, const Json& address,
                                 const std::optional<std::string>& time_zone) {
  if (time_zone) return save(rid, "address = ?, timezone = ?", address.dump(), *time_zone);
  return save(rid, "address = ?", address.dump());
}

// Codes are stored as given; get expands them into objects with label and active flag.
Json ProfileStore::save_payments(const std::string& rid, const Json& codes, const std::string& pix_key) {
  return save(rid, "payments = ?, pix_key = ?", codes.dump(), pix_key);
}

Json ProfileStore::save_segments(const std::string& rid, const Json& segments) {
  return save(rid, "segments = ?", segments.dump());
}

Json ProfileStore::save_hours(const std::string& rid, const Json& hours) {
  return save(rid, "business_hours = ?", hours.dump());
}

Json ProfileStore::save_delivery(const std::string& rid, const DeliveryRules& d) {
  return save(rid,
              "delivery_radius_meters = ?, min_order_cents = ?, delivery_fee_mode = ?, fixed_delivery_fee_cents = ?, "
              "estimated_delivery_time = ?",
              d.radius_meters, d.min_order_cents, d.fee_mode, d.fixed_fee_cents, d.estimated_time);
}

Json ProfileStore::save_neighborhoods(const std::string& rid, const Json& neighborhoods) {
  return save(rid, "delivery_neighborhoods = ?", neighborhoods.dump());
}

}  // namespace kuvari::local_platform::store

/*
 * Keeps restaurants and their owners in SQLite. Lookups run on pooled reader connections from
 * db_.read(), while create, ensure_owner and complete_registration take the writer mutex and write
 * through the writer connection. Slugs pass through three layers: slug_taken asks the table,
 * slug_availability adds format and reserved-word checks and returns a JSON verdict, and
 * check_slug turns a negative verdict into Conflict or Invalid. complete_registration nests
 * ensure_owner, summaries, check_slug and create under one recursive lock, so its reads run on the
 * writer and see the rows it has just written. Each new restaurant's stored status is computed at
 * once through the shared StatusStore.
 */
#include "local-platform/store/restaurant_store.h"

#include <fmt/format.h>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/slug.h"
#include "local-platform/domain/text.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

// Excluding a restaurant's own id lets an edit keep its current slug; callers creating a
// restaurant pass an empty id, and since ids are generated uuids no row is excluded then.
bool RestaurantStore::slug_taken(const std::string& slug, const std::string& except) {
  auto r = db_.read();
  auto s = r.prepare("SELECT 1 FROM restaurants WHERE slug = ? AND id <> ?");
  s.bind_all(slug, except);
  return s.step();
}

std::string RestaurantStore::free_slug_for(const std::string& name) {
  auto base = domain::slug_from_name(name);
  // Pads a too-short base to at least three characters: an empty base becomes "loja" and a base
  // "ab" becomes "loja-ab".
  if (base.size() < 3) base = base.empty() ? "loja" : "loja-" + base;
  // Capping at 70 leaves room for a numeric suffix; hyphens left at the cut end are stripped on
  // the next line.
  if (base.size() > 70) base.resize(70);
  while (!base.empty() && base.back() == '-') base.pop_back();
  // Tries base, then base-2, base-3 and so on, skipping reserved and taken candidates; the loop
  // ends only by returning a free one, with one query per try.
  for (int i = 1;; ++i) {
    auto candidate = i == 1 ? base : fmt::format("{}-{}", base, i);
    if (!domain::is_reserved_slug(candidate) && !slug_taken(candidate, "")) return candidate;
  }
}

Json RestaurantStore::slug_availability(const std::string& raw, const std::string& restaurant_id) {
  // Only surrounding whitespace is removed; every later check judges the trimmed text.
  auto slug = domain::trim(raw);
  if (!domain::is_valid_slug(slug))
    return {
        {"available", false}, {"reason", "invalid"}, {"message", "Use de 3 a 80 letras minúsculas, números e hífens."}};
  if (domain::is_reserved_slug(slug))
    return {{"available", false}, {"reason", "reserved"}, {"message", "This link is reserved."}};
  // restaurant_id is excluded so a restaurant asking about its own current slug sees it as
  // available.
  if (slug_taken(slug, restaurant_id))
    return {{"available", false}, {"reason", "taken"}, {"message", "Este link já está em uso. Escolha outro."}};
  return {{"available", true}, {"reason", nullptr}, {"message", "Link disponível."}};
}

void RestaurantStore::check_slug(const std::string& slug, const std::string& restaurant_id) {
  auto check = slug_availability(slug, restaurant_id);
  if (check["available"].get<bool>()) return;
  // Taken maps to a conflict; reserved and any other reason map to invalid input.
  auto reason = check["reason"].get<std::string>();
  if (reason == "taken") throw Conflict("Este link já está em uso. Escolha outro.");
  if (reason == "reserved") throw Invalid("Este link é reservado. Escolha outro.");
  throw Invalid("Use apenas letras minúsculas, números e hífens (3 a 80 caracteres).");
}

std::string RestaurantStore::create(const NewRestaurant& r) {
  // The count and the insert run under one writer lock, so two concurrent creations for the same
  // owner cannot both pass at nine restaurants.
  std::lock_guard lock(db_.mutex());
  {
    auto count = db_.prepare("SELECT COUNT(*) FROM restaurants WHERE owner_id = ?");
    count.bind_all(r.owner_id);
    count.step();
    if (count.integer(0) >= kMaxRestaurantsPerOwner)
      throw Conflict(fmt::format("Esta conta já tem {} restaurantes, o máximo permitido.", kMaxRestaurantsPerOwner));
  }
  auto id = domain::new_uuid();
  auto ts = domain::iso_utc(clock_());
  // A given slug is used as is here; only a missing one is generated.
  auto slug = r.slug ? *r.slug : free_slug_for(r.trade_name);
  // The address is stored as JSON text, and created_at and updated_at share one timestamp.
  db_.run(
      "INSERT INTO restaurants (id, owner_id, trade_name, legal_name, cnpj, email, phone, slug, address, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, r.owner_id, r.trade_name, r.legal_name, r.cnpj, r.email, r.phone, slug, r.address.dump(), ts, ts);
  // Computes the initial open state; the writer mutex is recursive, so status_.sync can take it
  // again while this lock is held.
  status_.sync(id);
  return id;
}

bool RestaurantStore::exists(const std::string& rid) {
  auto r = db_.read();
  auto s = r.prepare("SELECT 1 FROM restaurants WHERE id = ?");
  s.bind_all(rid);
  return s.step();
}

std::optional<std::string> RestaurantStore::owner_user_of(const std::string& rid) {
  auto r = db_.read();
  auto s = r.prepare("SELECT o.auth_user_id FROM restaurants r JOIN owners o ON o.id = r.owner_id WHERE r.id = ?");
  s.bind_all(rid);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

std::optional<std::string> RestaurantStore::owner_id_of(const std::string& auth_user_id) {
  auto r = db_.read();
  auto s = r.prepare("SELECT id FROM owners WHERE auth_user_id = ?");
  s.bind_all(auth_user_id);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

Json RestaurantStore::summaries(const std::string& owner_id) {
  auto r = db_.read();
  auto s = r.prepare(
      "SELECT id, owner_id, trade_name, email, slug FROM restaurants WHERE owner_id = ? ORDER BY created_at, id");
  s.bind_all(owner_id);
  Json out = Json::array();
  // A NULL slug column becomes JSON null rather than an empty string.
  while (s.step())
    out.push_back({{"id", s.text(0)},
                   {"owner_id", s.text(1)},
                   {"trade_name", s.text(2)},
                   {"email", s.text(3)},
                   {"slug", s.is_null(4) ? Json(nullptr) : Json(s.text(4))}});
  return out;
}

std::string RestaurantStore::time_zone(const std::string& rid) {
  auto r = db_.read();
  auto s = r.prepare("SELECT timezone FROM restaurants WHERE id = ?");
  s.bind_all(rid);
  // An unknown restaurant is an error here, not an empty zone.
  if (!s.step()) throw NotFound("Restaurante não encontrado.");
  return s.text(0);
}

std::string RestaurantStore::ensure_owner(const NewOwner& o) {
  // The lock makes lookup-then-insert one step, so concurrent calls for one sign-in user create a
  // single owner row.
  std::lock_guard lock(db_.mutex());
  if (auto id = owner_id_of(o.auth_user_id)) return *id;
  auto id = domain::new_uuid();
  db_.run(
      "INSERT INTO owners (id, auth_user_id, name, email, document, whatsapp, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, o.auth_user_id, o.name, o.email, o.document, o.whatsapp, domain::iso_utc(clock_()));
  return id;
}

Registration RestaurantStore::complete_registration(const NewOwner& owner, NewRestaurant r) {
  std::lock_guard lock(db_.mutex());
  // With the writer lock held, summaries below reads through the writer connection and so sees an
  // owner row ensure_owner has just inserted.
  auto owner_id = ensure_owner(owner);
  // A repeated call (lost answer) finds the restaurant it already made.
  for (const auto& existing : summaries(owner_id))
    if (existing["slug"] == r.slug) return {existing["id"].get<std::string>(), owner_id, false};
  // The slug is checked only after the repeat lookup, so a retry is not rejected as taken by the
  // restaurant its earlier call made.
  check_slug(r.slug.value_or(""), "");
  // The caller's owner_id is replaced by the ensured owner's id.
  r.owner_id = owner_id;
  return {create(r), owner_id, true};
}

}  // namespace kuvari::local_platform::store

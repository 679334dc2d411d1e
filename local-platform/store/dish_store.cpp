/*
 * Reads and writes dish rows for DishStore and ties each dish to the media images it refers to. A
 * dish travels as one JSON object: read_row builds it from a row, unpacking the composition column
 * into ingredients, choice_groups and addon_groups and adding the computed effective_available,
 * while persist packs those three lists back into composition. save attaches fresh uploads and
 * writes the row in one transaction under the database mutex. update and remove then release the
 * images the old record used and the new one does not. Deletion only sets a flag, so list and find
 * skip rows marked deleted.
 */
#include "local-platform/store/dish_store.h"

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

namespace {

// Recurses through objects and arrays at any depth, so images inside choice or add-on options are
// found as well as the dish's own; only string values of image_media_id are taken, so a null one
// adds nothing.
void collect_keys(const Json& node, std::set<std::string>& keys) {
  if (node.is_object()) {
    if (node.contains("image_media_id") && node["image_media_id"].is_string())
      keys.insert(node["image_media_id"].get<std::string>());
    for (const auto& [k, v] : node.items()) collect_keys(v, keys);
  } else if (node.is_array()) {
    for (const auto& v : node) collect_keys(v, keys);
  }
}

// Column positions follow kSelect. A composition that fails to parse (parse is called without
// exceptions) or is not an object becomes an empty object, and each of the three lists then reads
// as an empty array.
Json read_row(store::Stmt& s, const std::string& now_iso) {
  auto comp = Json::parse(s.text(11), nullptr, false);
  if (!comp.is_object()) comp = Json::object();
  Json d = {{"id", s.text(0)},
            {"restaurant_id", s.text(1)},
            {"name", s.text(2)},
            {"category", s.text(3)},
            {"price_cents", s.integer(4)},
            {"cost_cents", s.integer(5)},
            {"available", s.integer(6) != 0},
            {"status", s.text(7)},
            {"unavailable_until", s.is_null(8) ? Json(nullptr) : Json(s.text(8))},
            {"image_media_id", s.is_null(9) ? Json(nullptr) : Json(s.text(9))},
            {"image_url", s.is_null(10) ? Json(nullptr) : Json(s.text(10))},
            {"ingredients", comp.value("ingredients", Json::array())},
            {"choice_groups", comp.value("choice_groups", Json::array())},
            {"addon_groups", comp.value("addon_groups", Json::array())},
            {"created_at", s.text(12)},
            {"updated_at", s.text(13)}};
  // Both conditions are required: a draft dish is never effectively available, even when its
  // available flag is set.
  d["effective_available"] = d["status"] == "published" && offered(d, now_iso);
  return d;
}

constexpr const char* kSelect =
    "SELECT id, restaurant_id, name, category, price_cents, cost_cents, available, status, unavailable_until, "
    "image_media_id, image_url, composition, created_at, updated_at FROM dishes ";

// Inserts when creating and otherwise updates by id. An update leaves restaurant_id and created_at
// as they were, while an insert stamps both created_at and updated_at with now.
void persist(Db& db, const Json& d, bool creating, const std::string& now) {
  Json comp = {
      {"ingredients", d["ingredients"]}, {"choice_groups", d["choice_groups"]}, {"addon_groups", d["addon_groups"]}};
  // Any non-string value, such as null, becomes nullopt for the nullable columns.
  auto opt = [](const Json& v) {
    return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
  };
  if (creating)
    db.run(
        "INSERT INTO dishes (id, restaurant_id, name, category, price_cents, cost_cents, available, status, "
        "unavailable_until, image_media_id, image_url, composition, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        d["id"].get<std::string>(), d["restaurant_id"].get<std::string>(), d["name"].get<std::string>(),
        d["category"].get<std::string>(), d["price_cents"].get<std::int64_t>(), d["cost_cents"].get<std::int64_t>(),
        d["available"].get<bool>(), d["status"].get<std::string>(), opt(d["unavailable_until"]),
        opt(d["image_media_id"]), opt(d["image_url"]), comp.dump(), now, now);
  else
    db.run(
        "UPDATE dishes SET name = ?, category = ?, price_cents = ?, cost_cents = ?, available = ?, status = ?, "
        "unavailable_until = ?, image_media_id = ?, image_url = ?, composition = ?, updated_at = ? WHERE id = ?",
        d["name"].get<std::string>(), d["category"].get<std::string>(), d["price_cents"].get<std::int64_t>(),
        d["cost_cents"].get<std::int64_t>(), d["available"].get<bool>(), d["status"].get<std::string>(),
        opt(d["unavailable_until"]), opt(d["image_media_id"]), opt(d["image_url"]), comp.dump(), now,
        d["id"].get<std::string>());
}

}  // namespace

std::set<std::string> image_keys(const Json& record) {
  std::set<std::string> keys;
  collect_keys(record, keys);
  return keys;
}

// An entry is off when available is false, and a missing flag counts as true. Otherwise it is off
// only while unavailable_until is a string that parses to a time later than now. If either time
// fails to parse, the entry counts as offered. An until equal to now already offers it, because
// the test is until <= now.
bool offered(const Json& e, const std::string& now_iso) {
  if (!e.value("available", true)) return false;
  const auto& u = e.contains("unavailable_until") ? e["unavailable_until"] : Json(nullptr);
  if (!u.is_string()) return true;
  auto until = domain::parse_iso(u.get<std::string>());
  auto now = domain::parse_iso(now_iso);
  return !until || !now || *until <= *now;
}

// Reads the clock once, so every dish in the list is judged against the same instant; ordering by
// id after created_at keeps dishes created in the same instant in a stable order.
Json DishStore::list(const std::string& rid) {
  auto now = domain::iso_utc(clock_());
  auto r = db_.read();
  auto s = r.prepare(std::string(kSelect) + "WHERE restaurant_id = ? AND deleted = 0 ORDER BY created_at, id");
  s.bind_all(rid);
  Json out = Json::array();
  while (s.step()) out.push_back(read_row(s, now));
  return out;
}

std::optional<Json> DishStore::find(const std::string& rid, const std::string& did) {
  auto now = domain::iso_utc(clock_());
  auto r = db_.read();
  auto s = r.prepare(std::string(kSelect) + "WHERE restaurant_id = ? AND id = ? AND deleted = 0");
  s.bind_all(rid, did);
  if (!s.step()) return std::nullopt;
  return read_row(s, now);
}

// Lacks name, category and price_cents, which persist reads, so the caller must add them before
// the record is saved.
Json DishStore::blank(const std::string& rid) {
  return {{"id", domain::new_uuid()},
          {"restaurant_id", rid},
          {"cost_cents", 0},
          {"available", true},
          {"status", "draft"},
          {"unavailable_until", nullptr},
          {"image_media_id", nullptr},
          {"image_url", nullptr},
          {"ingredients", Json::array()},
          {"choice_groups", Json::array()},
          {"addon_groups", Json::array()}};
}

// Sets image_url beside every image_media_id at any depth, using the media store's current base
// address; a key that is not a string sets the url to null.
void DishStore::link_images(Json& node) {
  if (node.is_object()) {
    if (node.contains("image_media_id"))
      node["image_url"] =
          node["image_media_id"].is_string() ? Json(media_.url(node["image_media_id"].get<std::string>())) : Json();
    for (auto& [k, v] : node.items()) link_images(v);
  } else if (node.is_array()) {
    for (auto& v : node) link_images(v);
  }
}

void DishStore::save(const std::string& rid, Json& dish, const std::set<std::string>& fresh_images, bool creating) {
  auto owner = "dish:" + dish["id"].get<std::string>();
  link_images(dish);
  std::lock_guard lock(db_.mutex());
  // The uploads become the dish's in the same step that saves it: a refused save leaves them unsaved.
  Transaction tx(db_);
  // attach throws Invalid for an image not stored for this restaurant and Conflict for one owned
  // by another record; either ends the save before persist runs and before commit.
  for (const auto& key : fresh_images) media_.attach(rid, key, owner);
  persist(db_, dish, creating, domain::iso_utc(clock_()));
  tx.commit();
}

Json DishStore::create(const std::string& rid, Json dish, const std::set<std::string>& fresh_images) {
  save(rid, dish, fresh_images, true);
  // Reads the row back so the answer carries effective_available and the stored timestamps.
  return *find(rid, dish["id"].get<std::string>());
}

Json DishStore::update(const std::string& rid, Json dish, const std::set<std::string>& fresh_images) {
  auto did = dish["id"].get<std::string>();
  // The old record is read before saving so that its image keys can be compared once the new one
  // is stored.
  auto old = find(rid, did);
  if (!old) throw NotFound("Prato não encontrado.");
  save(rid, dish, fresh_images, false);
  auto now_used = image_keys(dish);
  // Releases only after save has committed. Example: old keys {A, B} and new keys {B, C}: A is
  // released, B stays, and C was attached by save if it was in fresh_images.
  for (const auto& k : image_keys(*old))
    if (!now_used.count(k)) media_.release(k);
  return *find(rid, did);
}

void DishStore::remove(const std::string& rid, const std::string& did) {
  auto old = find(rid, did);
  if (!old) throw NotFound("Prato não encontrado.");
  {
    std::lock_guard lock(db_.mutex());
    // The row stays with deleted = 1 and drops out of list and find. Its images are released only
    // after this lock is dropped, because release takes the lock itself.
    db_.run("UPDATE dishes SET deleted = 1, updated_at = ? WHERE id = ?", domain::iso_utc(clock_()), did);
  }
  for (const auto& k : image_keys(*old)) media_.release(k);
}

}  // namespace kuvari::local_platform::store

/*
 * Reads, writes and soft-deletes dishes in the dishes table, keeping the ingredient, choice-group
 * and add-on lists together as one JSON composition column. create_dish and update_dish build a
 * full record, run apply over the body, and persist it while holding the database mutex. They then
 * read it back through find_dish, so replies carry the stored row along with effective_available.
 * Each save has its own ImageContext. update_dish fills it with the keys the old record used, and
 * read_image attaches new uploads and keeps only keys held before the save. After the write, old
 * keys the new record no longer uses are released, and delete_dish releases all of them.
 */
#include "local-platform/routes/dish_store.h"

#include <fmt/format.h>

#include <set>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/media_store.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

const std::set<std::string> kCategories = {"combo",   "hamburger", "pasta", "portion",  "steak", "mineiro", "japoneses",
                                           "seafood", "soda",      "beer",  "icecream", "acai",  "dessert", "coffee"};
constexpr std::int64_t kMaxCents = 100000000;

// previous is filled by update_dish before apply and stays empty on create. kept gets each key
// that read_image attaches or keeps.
struct ImageContext {
  Platform& p;
  std::string rid;
  std::set<std::string> previous;  // keys in use before this save
  std::set<std::string> kept;      // keys in use after it
};

// The photo field of an entry: clear_image, new_image, or the saved image_media_id.
void read_image(ImageContext& ctx, const Json& in, Json& out, const Json* old) {
  // Both photo fields are reset first, so an entry has a photo only if one of the branches below
  // sets it.
  out["image_media_id"] = nullptr;
  out["image_url"] = nullptr;
  if (in.value("clear_image", false)) return;
  // A new upload wins over any named key; attach_media supplies its image_url.
  if (in.contains("new_image") && in["new_image"].is_object()) {
    auto key = req_string(in["new_image"], "storage_key", "imagem", 200);
    out["image_url"] = attach_media(ctx.p, ctx.rid, key);
    out["image_media_id"] = key;
    ctx.kept.insert(key);
    return;
  }
  // An explicit string image_media_id is used as it is. A saved key from old counts only when the
  // body leaves the field out. Otherwise the key is empty.
  auto key = in.contains("image_media_id") && in["image_media_id"].is_string() ? in["image_media_id"].get<std::string>()
             : old && (*old)["image_media_id"].is_string() && !in.contains("image_media_id")
                 ? (*old)["image_media_id"].get<std::string>()
                 : std::string();
  // A named key is kept only if the dish used it before this save, and its url is rebuilt through
  // media_url. On create previous is empty, so only uploads keep photos.
  if (!key.empty() && ctx.previous.count(key)) {
    out["image_media_id"] = key;
    out["image_url"] = media_url(ctx.p, key);
    ctx.kept.insert(key);
  }
}

void read_common(const Json& in, Json& out) {
  double amount = in.contains("amount") && in["amount"].is_number() ? in["amount"].get<double>() : 1;
  // A missing, non-numeric, zero or negative amount becomes 1, while 0.5 stays 0.5.
  out["amount"] = amount > 0 ? amount : 1;
  auto unit = opt_string(in, "unit", "unidade", 10).value_or("");
  out["unit"] = unit.empty() ? "un" : unit;
  out["additional_price_cents"] = opt_int(in, "additional_price_cents", "preço adicional", 0, kMaxCents).value_or(0);
  out["available"] = opt_bool(in, "available", "disponível").value_or(true);
  out["unavailable_until"] = opt_instant(in, "unavailable_until", "pausado até").value_or("");
  // When no pause instant is given, null is stored rather than an empty string.
  if (out["unavailable_until"] == "") out["unavailable_until"] = nullptr;
}

std::string entry_id(const Json& in) {
  auto id = in.contains("id") && in["id"].is_string() ? in["id"].get<std::string>() : std::string();
  // A client id of 8 to 64 characters is kept so the entry keeps its id across saves; otherwise
  // auth::new_uuid provides a new one.
  return id.size() >= 8 && id.size() <= 64 ? id : auth::new_uuid();
}

// Each ingredient needs a name; sort_order is its position in the output, counting from 0.
Json read_ingredients(ImageContext& ctx, const Json& list) {
  if (!list.is_array()) throw bad_request("Lista de ingredientes inválida.");
  Json out = Json::array();
  for (const auto& in : list) {
    if (!in.is_object()) throw bad_request("Ingrediente inválido.");
    Json e = {{"id", entry_id(in)}, {"name", req_string(in, "name", "nome do ingrediente", 120)}};
    read_common(in, e);
    e["mandatory"] = opt_bool(in, "mandatory", "obrigatório").value_or(true);
    e["additional"] = opt_bool(in, "additional", "adicional").value_or(false);
    read_image(ctx, in, e, nullptr);
    e["sort_order"] = out.size();
    out.push_back(e);
  }
  return out;
}

// Unnamed options are skipped before the count of at least two. Only the first option marked
// is_default keeps the flag, and when none is marked, the first option kept becomes the default.
Json read_choice_groups(ImageContext& ctx, const Json& list) {
  if (!list.is_array()) throw bad_request("Grupos de escolha inválidos.");
  const char* msg = "Preencha o título e pelo menos 2 opções em cada grupo de escolha.";
  Json out = Json::array();
  for (const auto& g : list) {
    if (!g.is_object() || !g.contains("options") || !g["options"].is_array()) throw bad_request(msg);
    auto title = opt_string(g, "title", "título do grupo", 120).value_or("");
    Json group = {{"id", entry_id(g)}, {"title", title}};
    group["available"] = opt_bool(g, "available", "disponível").value_or(true);
    group["unavailable_until"] = opt_instant(g, "unavailable_until", "pausado até").value_or("");
    if (group["unavailable_until"] == "") group["unavailable_until"] = nullptr;
    Json options = Json::array();
    bool has_default = false;
    for (const auto& o : g["options"]) {
      if (!o.is_object()) throw bad_request(msg);
      auto name = opt_string(o, "name", "nome da opção", 120).value_or("");
      if (name.empty()) continue;
      Json e = {{"id", entry_id(o)}, {"name", name}};
      read_common(o, e);
      e["is_default"] = !has_default && opt_bool(o, "is_default", "padrão").value_or(false);
      has_default = has_default || e["is_default"].get<bool>();
      read_image(ctx, o, e, nullptr);
      e["sort_order"] = options.size();
      options.push_back(e);
    }
    if (title.empty() || options.size() < 2) throw bad_request(msg);
    if (!has_default) options[0]["is_default"] = true;
    group["options"] = options;
    group["sort_order"] = out.size();
    out.push_back(group);
  }
  return out;
}

// The group defaults are min 0 and max 1. Item maximums are capped at 99, and the sums of item
// limits must fit inside the group's limits.
Json read_addon_groups(ImageContext& ctx, const Json& list) {
  if (!list.is_array()) throw bad_request("Grupos de adicionais inválidos.");
  Json out = Json::array();
  for (const auto& g : list) {
    if (!g.is_object()) throw bad_request("Grupo de adicionais inválido.");
    auto title = opt_string(g, "title", "título do grupo", 120).value_or("");
    if (title.empty()) throw bad_request("Informe o título de cada grupo de adicionais antes de salvar.");
    auto G = fmt::format("grupo \"{}\"", title);
    auto gmin = opt_int(g, "min_select", "mínimo do grupo", -1000, 1000).value_or(0);
    auto gmax = opt_int(g, "max_select", "máximo do grupo", -1000, 1000).value_or(1);
    if (gmin < 0) throw bad_request(fmt::format("No {}, o mínimo do grupo não pode ser negativo.", G));
    if (gmax < 1) throw bad_request(fmt::format("No {}, o máximo do grupo precisa ser pelo menos 1.", G));
    if (gmax < gmin)
      throw bad_request(
          fmt::format("No {}, o máximo do grupo ({}) precisa ser maior ou igual ao mínimo ({}).", G, gmax, gmin));
    Json group = {{"id", entry_id(g)}, {"title", title}, {"min_select", gmin}, {"max_select", gmax}};
    group["available"] = opt_bool(g, "available", "disponível").value_or(true);
    group["unavailable_until"] = opt_instant(g, "unavailable_until", "pausado até").value_or("");
    if (group["unavailable_until"] == "") group["unavailable_until"] = nullptr;
    Json options = Json::array();
    std::int64_t sum_min = 0, sum_max = 0;
    if (g.contains("options") && g["options"].is_array())
      for (const auto& o : g["options"]) {
        if (!o.is_object()) throw bad_request("Item de adicional inválido.");
        auto name = opt_string(o, "name", "nome do item", 120).value_or("");
        if (name.empty()) continue;
        auto omin = opt_int(o, "min_select", "mínimo do item", -1000, 1000).value_or(0);
        auto omax = opt_int(o, "max_select", "máximo do item", -1000, 1000).value_or(1);
        if (omin < 0) throw bad_request(fmt::format("No {}, o mínimo do item \"{}\" não pode ser negativo.", G, name));
        if (omax < 1)
          throw bad_request(fmt::format("No {}, o máximo do item \"{}\" precisa ser pelo menos 1.", G, name));
        if (omax < omin)
          throw bad_request(fmt::format("No {}, o item \"{}\" precisa ter máximo ({}) maior ou igual ao mínimo ({}).",
                                        G, name, omax, omin));
        if (omax > 99) throw bad_request(fmt::format("No {}, o máximo do item \"{}\" não pode passar de 99.", G, name));
        sum_min += omin;
        sum_max += omax;
        Json e = {{"id", entry_id(o)}, {"name", name}};
        read_common(o, e);
        e["min_select"] = omin;
        e["max_select"] = omax;
        read_image(ctx, o, e, nullptr);
        e["sort_order"] = options.size();
        options.push_back(e);
      }
    if (options.empty()) throw bad_request(fmt::format("O {} precisa de pelo menos 1 item com nome preenchido.", G));
    // For a group with min 1 and max 3, items (0,2) and (1,2) give sums of 1 and 4, so this check
    // passes and the maximum check fails.
    if (sum_min > gmin)
      throw bad_request(fmt::format(
          "No {}, a soma dos mínimos dos itens ({}) não pode ser maior que o mínimo do grupo ({}). Aumente o mínimo "
          "do grupo ou reduza o mínimo de algum item.",
          G, sum_min, gmin));
    if (sum_max > gmax)
      throw bad_request(fmt::format(
          "No {}, a soma dos máximos dos itens ({}) não pode ser maior que o máximo do grupo ({}). Aumente o máximo "
          "do grupo ou reduza o máximo de algum item.",
          G, sum_max, gmax));
    group["options"] = options;
    group["sort_order"] = out.size();
    out.push_back(group);
  }
  return out;
}

// Walks the whole record recursively, so a key counts wherever it sits (on the dish, an
// ingredient, an option or an add-on item), and a key used twice appears once in the set.
void collect_keys(const Json& node, std::set<std::string>& keys) {
  if (node.is_object()) {
    if (node.contains("image_media_id") && node["image_media_id"].is_string())
      keys.insert(node["image_media_id"].get<std::string>());
    for (const auto& [k, v] : node.items()) collect_keys(v, keys);
  } else if (node.is_array()) {
    for (const auto& v : node) collect_keys(v, keys);
  }
}

Json read_row(store::Stmt& s, const std::string& now_iso) {
  // A composition that fails to parse or is not an object is treated as empty, so each list
  // defaults to an empty array.
  auto comp = Json::parse(s.text(11), nullptr, false);
  if (!comp.is_object()) comp = Json::object();
  // The column indexes follow the order of kSelect: changing one means changing the other.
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
  // A draft dish is never effectively available; a published one also has to pass offered at
  // now_iso.
  d["effective_available"] = d["status"] == "published" && offered(d, now_iso);
  return d;
}

// Ends with a space, so callers can append their WHERE clause directly.
constexpr const char* kSelect =
    "SELECT id, restaurant_id, name, category, price_cents, cost_cents, available, status, unavailable_until, "
    "image_media_id, image_url, composition, created_at, updated_at FROM dishes ";

// Applies the fields present in body onto dish (a full record).
void apply(ImageContext& ctx, const Json& body, Json& dish, bool creating) {
  // When creating, name, category and price are required; otherwise only the fields present in the
  // body change.
  if (creating || body.contains("name")) dish["name"] = req_string(body, "name", "nome do prato", 120);
  if (creating || body.contains("category")) {
    auto c = req_string(body, "category", "categoria", 30);
    if (!kCategories.count(c)) throw bad_request("Categoria do prato desconhecida.");
    dish["category"] = c;
  }
  if (creating || body.contains("price_cents"))
    dish["price_cents"] = req_int(body, "price_cents", "preço", 0, kMaxCents);
  if (body.contains("cost_cents")) dish["cost_cents"] = opt_int(body, "cost_cents", "custo", 0, kMaxCents).value_or(0);
  if (auto a = opt_bool(body, "available", "no cardápio")) dish["available"] = *a;
  if (body.contains("status")) {
    auto st = opt_string(body, "status", "status", 20).value_or("draft");
    if (st != "draft" && st != "published") throw bad_request("Status do prato deve ser draft ou published.");
    dish["status"] = st;
  }
  if (body.contains("unavailable_until")) {
    auto u = opt_instant(body, "unavailable_until", "pausado até");
    dish["unavailable_until"] = u ? Json(*u) : Json(nullptr);
  }
  // A list present in the body replaces the dish's whole list, and its entries are read against
  // ctx.
  if (body.contains("ingredients")) dish["ingredients"] = read_ingredients(ctx, body["ingredients"]);
  if (body.contains("choice_groups")) dish["choice_groups"] = read_choice_groups(ctx, body["choice_groups"]);
  if (body.contains("addon_groups")) dish["addon_groups"] = read_addon_groups(ctx, body["addon_groups"]);
  // clear_image wins over new_image. With a new upload, attach_media supplies the top-level
  // image_url; with neither field, both photo fields stay as they were.
  if (body.value("clear_image", false)) {
    dish["image_media_id"] = nullptr;
    dish["image_url"] = nullptr;
  } else if (body.contains("new_image") && body["new_image"].is_object()) {
    auto key = req_string(body["new_image"], "storage_key", "imagem", 200);
    dish["image_url"] = attach_media(ctx.p, ctx.rid, key);
    dish["image_media_id"] = key;
  }
}

void persist(Platform& p, const Json& d, bool creating) {
  // The three lists are stored together as one JSON text in the composition column.
  Json comp = {
      {"ingredients", d["ingredients"]}, {"choice_groups", d["choice_groups"]}, {"addon_groups", d["addon_groups"]}};
  auto now = domain::iso_utc(p.now());
  // Turns a field that holds no string, such as null, into nullopt so it is bound as a null value.
  auto opt = [](const Json& v) {
    return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
  };
  // The timestamp is computed before the lock is taken; on create, created_at and updated_at get
  // the same value.
  std::lock_guard lock(p.db().mutex());
  if (creating)
    p.db().run(
        "INSERT INTO dishes (id, restaurant_id, name, category, price_cents, cost_cents, available, status, "
        "unavailable_until, image_media_id, image_url, composition, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        d["id"].get<std::string>(), d["restaurant_id"].get<std::string>(), d["name"].get<std::string>(),
        d["category"].get<std::string>(), d["price_cents"].get<std::int64_t>(), d["cost_cents"].get<std::int64_t>(),
        d["available"].get<bool>(), d["status"].get<std::string>(), opt(d["unavailable_until"]),
        opt(d["image_media_id"]), opt(d["image_url"]), comp.dump(), now, now);
  else
    p.db().run(
        "UPDATE dishes SET name = ?, category = ?, price_cents = ?, cost_cents = ?, available = ?, status = ?, "
        "unavailable_until = ?, image_media_id = ?, image_url = ?, composition = ?, updated_at = ? WHERE id = ?",
        d["name"].get<std::string>(), d["category"].get<std::string>(), d["price_cents"].get<std::int64_t>(),
        d["cost_cents"].get<std::int64_t>(), d["available"].get<bool>(), d["status"].get<std::string>(),
        opt(d["unavailable_until"]), opt(d["image_media_id"]), opt(d["image_url"]), comp.dump(), now,
        d["id"].get<std::string>());
}

}  // namespace

// A dish or entry is offered when available is true (the default) and either it has no pause
// instant, the pause or now fails to parse, or the pause is already over. Paused until 14:00 with
// now at 15:00, it is offered; with now at 13:00, it is not.
bool offered(const Json& e, const std::string& now_iso) {
  if (!e.value("available", true)) return false;
  const auto& u = e.contains("unavailable_until") ? e["unavailable_until"] : Json(nullptr);
  if (!u.is_string()) return true;
  auto until = domain::parse_iso(u.get<std::string>());
  auto now = domain::parse_iso(now_iso);
  return !until || !now || *until <= *now;
}

Json list_dishes(Platform& p, const std::string& rid) {
  // now is computed before the lock and passed to every row, so effective_available is judged at
  // one instant for the whole list.
  auto now = domain::iso_utc(p.now());
  std::lock_guard lock(p.db().mutex());
  // Soft-deleted rows are skipped, and sorting by created_at then id gives dishes with the same
  // timestamp a fixed order.
  auto s = p.db().prepare(std::string(kSelect) + "WHERE restaurant_id = ? AND deleted = 0 ORDER BY created_at, id");
  s.bind_all(rid);
  Json out = Json::array();
  while (s.step()) out.push_back(read_row(s, now));
  return out;
}

std::optional<Json> find_dish(Platform& p, const std::string& rid, const std::string& did) {
  auto now = domain::iso_utc(p.now());
  std::lock_guard lock(p.db().mutex());
  // Limited to the given restaurant and to rows not deleted, so a dish id from another restaurant
  // returns nullopt.
  auto s = p.db().prepare(std::string(kSelect) + "WHERE restaurant_id = ? AND id = ? AND deleted = 0");
  s.bind_all(rid, did);
  if (!s.step()) return std::nullopt;
  return read_row(s, now);
}

Json create_dish(Platform& p, const std::string& rid, const Json& body) {
  ImageContext ctx{p, rid, {}, {}};
  // These are the defaults for fields the body may leave out; apply fills name, category and price
  // because creating is true.
  Json d = {{"id", auth::new_uuid()},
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
  apply(ctx, body, d, true);
  persist(p, d, true);
  // The new record is read back so the reply matches what was stored, effective_available
  // included.
  return *find_dish(p, rid, d["id"].get<std::string>());
}

// The order matters. Old keys are collected before apply so existing photos can be kept, and
// release runs only after persist, against every key in the new record. With old keys {a, b} and a
// new record using {b, c}, only a is released. If apply throws, nothing has been written or
// released yet.
Json update_dish(Platform& p, const std::string& rid, const std::string& did, const Json& body) {
  auto old = find_dish(p, rid, did);
  if (!old) throw not_found("Prato não encontrado.");
  ImageContext ctx{p, rid, {}, {}};
  collect_keys(*old, ctx.previous);
  Json d = *old;
  apply(ctx, body, d, false);
  persist(p, d, false);
  std::set<std::string> now_used;
  collect_keys(d, now_used);
  for (const auto& k : ctx.previous)
    if (!now_used.count(k)) release_media(p, k);
  return *find_dish(p, rid, did);
}

// A soft delete: the row stays with deleted = 1 and no longer shows in list or find results.
void delete_dish(Platform& p, const std::string& rid, const std::string& did) {
  auto old = find_dish(p, rid, did);
  if (!old) throw not_found("Prato não encontrado.");
  {
    std::lock_guard lock(p.db().mutex());
    p.db().run("UPDATE dishes SET deleted = 1, updated_at = ? WHERE id = ?", domain::iso_utc(p.now()), did);
  }
  std::set<std::string> keys;
  // Each image key the old record used is released, whether it was on the dish itself or on its
  // entries.
  collect_keys(*old, keys);
  for (const auto& k : keys) release_media(p, k);
}

}  // namespace kuvari::local_platform::routes

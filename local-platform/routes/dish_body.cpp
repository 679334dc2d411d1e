/*
 * Turns a JSON dish body into fields of a full dish record. apply_dish_body copies the top-level
 * fields the body holds and checks name, category, prices and status. When the ingredient,
 * choice-group or add-on lists are present, it replaces each of them as a whole. Each list entry
 * goes through read_common for amount, unit, extra price and availability, and through read_image,
 * which shares one ImageContext across the whole save. That context pairs the image keys the dish
 * held before the save with the caller's fresh_images set, which gets every upload key the body
 * attaches.
 */
#include "local-platform/routes/dish_body.h"

#include <fmt/format.h>

#include "local-platform/domain/tokens.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/store/dish_store.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// The categories a dish may have; any other value gives a 400.
const std::set<std::string> kCategories = {"combo",   "hamburger", "pasta", "portion",  "steak", "mineiro", "japoneses",
                                           "seafood", "soda",      "beer",  "icecream", "acai",  "dessert", "coffee"};
// The shared upper bound for the dish price, the cost, and each entry's additional price.
constexpr std::int64_t kMaxCents = 100000000;

// Holds references only, so it must not outlive the two sets apply_dish_body gives it.
struct ImageContext {
  const std::set<std::string>& previous;  // keys in use before this save
  std::set<std::string>& fresh;           // uploads this save gives to the dish
};

// The photo field of an entry: clear_image, new_image, or the saved image_media_id.
void read_image(ImageContext& ctx, const Json& in, Json& out, const Json* old) {
  // Both photo fields are reset first, so an entry keeps a photo only through one of the branches
  // below, and image_url stays null in every case.
  out["image_media_id"] = nullptr;
  out["image_url"] = nullptr;
  if (in.value("clear_image", false)) return;
  // A new upload takes priority over any named key, and its key is recorded in fresh.
  if (in.contains("new_image") && in["new_image"].is_object()) {
    auto key = req_string(in["new_image"], "storage_key", "imagem", 200);
    out["image_media_id"] = key;
    ctx.fresh.insert(key);
    return;
  }
  // An explicit string image_media_id is used as it is. A saved key from old is used only when the
  // body leaves the field out entirely. Otherwise the key is empty and the entry keeps no photo.
  auto key = in.contains("image_media_id") && in["image_media_id"].is_string() ? in["image_media_id"].get<std::string>()
             : old && (*old)["image_media_id"].is_string() && !in.contains("image_media_id")
                 ? (*old)["image_media_id"].get<std::string>()
                 : std::string();
  // A named key survives only if the dish held it before this save. On create, previous comes from
  // the blank record, so a body cannot point an entry at a key the dish did not already hold.
  if (!key.empty() && ctx.previous.count(key)) out["image_media_id"] = key;
}

void read_common(const Json& in, Json& out) {
  // A missing, non-numeric, zero or negative amount becomes 1: amount -2 is stored as 1, while
  // amount 0.5 stays 0.5.
  double amount = in.contains("amount") && in["amount"].is_number() ? in["amount"].get<double>() : 1;
  out["amount"] = amount > 0 ? amount : 1;
  auto unit = opt_string(in, "unit", "unidade", 10).value_or("");
  // A unit that is missing or empty falls back to "un".
  out["unit"] = unit.empty() ? "un" : unit;
  out["additional_price_cents"] = opt_int(in, "additional_price_cents", "preço adicional", 0, kMaxCents).value_or(0);
  out["available"] = opt_bool(in, "available", "disponível").value_or(true);
  out["unavailable_until"] = opt_instant(in, "unavailable_until", "pausado até").value_or("");
  // When no pause instant is given, null is stored instead of an empty string.
  if (out["unavailable_until"] == "") out["unavailable_until"] = nullptr;
}

std::string entry_id(const Json& in) {
  auto id = in.contains("id") && in["id"].is_string() ? in["id"].get<std::string>() : std::string();
  // A client id of 8 to 64 characters is kept, so the entry's id carries across saves. Any other
  // id, including a missing one, is replaced by a new one from domain::new_uuid.
  return id.size() >= 8 && id.size() <= 64 ? id : domain::new_uuid();
}

// Each ingredient needs a name or the request gets a 400. By default it is mandatory and not
// additional, and its sort_order is its position in the output, counting from 0.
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

// Every group needs an options array, a title, and at least two named options, and all of these
// share one 400 message.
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
      // Options without a name are skipped before the count, so a group of three options with one
      // unnamed still passes with two.
      if (name.empty()) continue;
      Json e = {{"id", entry_id(o)}, {"name", name}};
      read_common(o, e);
      // Only the first option marked is_default keeps the flag; once has_default is set, later
      // marks read as false.
      e["is_default"] = !has_default && opt_bool(o, "is_default", "padrão").value_or(false);
      has_default = has_default || e["is_default"].get<bool>();
      read_image(ctx, o, e, nullptr);
      e["sort_order"] = options.size();
      options.push_back(e);
    }
    if (title.empty() || options.size() < 2) throw bad_request(msg);
    // When no option is marked, the first option kept becomes the default.
    if (!has_default) options[0]["is_default"] = true;
    group["options"] = options;
    group["sort_order"] = out.size();
    out.push_back(group);
  }
  return out;
}

// Checks each add-on group's limits and its items, then checks that the items' limits fit inside
// the group's.
Json read_addon_groups(ImageContext& ctx, const Json& list) {
  if (!list.is_array()) throw bad_request("Grupos de adicionais inválidos.");
  Json out = Json::array();
  for (const auto& g : list) {
    if (!g.is_object()) throw bad_request("Grupo de adicionais inválido.");
    auto title = opt_string(g, "title", "título do grupo", 120).value_or("");
    if (title.empty()) throw bad_request("Informe o título de cada grupo de adicionais antes de salvar.");
    auto G = fmt::format("grupo \"{}\"", title);
    // When left out, the group minimum is 0 and the maximum is 1; values outside -1000..1000 are
    // already refused when opt_int reads them.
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
    // A missing options array is not an error in itself, but it leaves the group empty, and the
    // check below then refuses the group.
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
        // The item maximum is also capped at 99, which is tighter than the ±1000 range used when
        // reading.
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
    // The sum of item minimums may not exceed the group minimum, and the sum of item maximums may
    // not exceed the group maximum. For a group with min 1 and max 3, and items (0,2) and (1,2),
    // the sums are 1 and 4, so the save fails on the maximum.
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

}  // namespace

void apply_dish_body(const Json& body, Json& dish, bool creating, std::set<std::string>& fresh_images) {
  // previous is read from dish before any field changes, so keys the body is about to replace
  // still count as the dish's own while entries are read.
  std::set<std::string> previous = store::image_keys(dish);
  ImageContext ctx{previous, fresh_images};
  // A field missing from the body keeps its value, except when creating: then name, category and
  // price are required.
  if (creating || body.contains("name")) dish["name"] = req_string(body, "name", "nome do prato", 120);
  if (creating || body.contains("category")) {
    auto c = req_string(body, "category", "categoria", 30);
    if (!kCategories.count(c)) throw bad_request("Categoria do prato desconhecida.");
    dish["category"] = c;
  }
  if (creating || body.contains("price_cents"))
    dish["price_cents"] = req_int(body, "price_cents", "preço", 0, kMaxCents);
  // cost_cents falls back to 0 when the field is present but opt_int gives no value.
  if (body.contains("cost_cents")) dish["cost_cents"] = opt_int(body, "cost_cents", "custo", 0, kMaxCents).value_or(0);
  // available changes only when opt_bool gives a value.
  if (auto a = opt_bool(body, "available", "no cardápio")) dish["available"] = *a;
  if (body.contains("status")) {
    // When opt_string gives no value, draft is used; anything other than draft or published gives
    // a 400.
    auto st = opt_string(body, "status", "status", 20).value_or("draft");
    if (st != "draft" && st != "published") throw bad_request("Status do prato deve ser draft ou published.");
    dish["status"] = st;
  }
  if (body.contains("unavailable_until")) {
    auto u = opt_instant(body, "unavailable_until", "pausado até");
    // A field that gives no instant clears the pause to null.
    dish["unavailable_until"] = u ? Json(*u) : Json(nullptr);
  }
  // A list present in the body replaces the dish's whole list; a missing list stays as it was.
  if (body.contains("ingredients")) dish["ingredients"] = read_ingredients(ctx, body["ingredients"]);
  if (body.contains("choice_groups")) dish["choice_groups"] = read_choice_groups(ctx, body["choice_groups"]);
  if (body.contains("addon_groups")) dish["addon_groups"] = read_addon_groups(ctx, body["addon_groups"]);
  // clear_image wins over new_image. When the body has neither, the dish's saved photo fields are
  // left alone. With a new upload, only image_media_id changes and the key is added to
  // fresh_images.
  if (body.value("clear_image", false)) {
    dish["image_media_id"] = nullptr;
    dish["image_url"] = nullptr;
  } else if (body.contains("new_image") && body["new_image"].is_object()) {
    auto key = req_string(body["new_image"], "storage_key", "imagem", 200);
    dish["image_media_id"] = key;
    fresh_images.insert(key);
  }
}

}  // namespace kuvari::local_platform::routes

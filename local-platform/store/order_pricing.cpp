/*
 * Prices one order line against a dish as stored now, and works out the delivery fee for a
 * restaurant profile. price_line looks the dish up through DishStore, which supplies
 * effective_available. It checks the requested choice and add-on options against the dish's groups
 * with offered() and sums their extra prices per unit. It then builds the order item JSON with
 * copies of names and prices. Any request that does not fit the dish throws Invalid with a message
 * for the operator.
 */
#include "local-platform/store/order_pricing.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "local-platform/domain/text.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

using domain::trim;

// Lets neighbourhood and city names match regardless of surrounding spaces or letter case, lowered
// byte by byte with std::tolower.
std::string lower_trim(const std::string& s) {
  auto t = trim(s);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

Line price_line(DishStore& dishes, const std::string& rid, const NewOrderLine& in, std::size_t index,
                const std::string& now_iso) {
  const auto& dish_id = in.dish_id;
  auto dish = dishes.find(rid, dish_id);
  if (!dish) throw Invalid("Prato não encontrado no cardápio.");
  auto name = (*dish)["name"].get<std::string>();
  if (!(*dish)["effective_available"].get<bool>())
    throw Invalid(fmt::format("O prato {} não está disponível no momento.", name));
  auto qty = in.quantity;
  const auto& note = in.note;
  const auto& chosen = in.choice_option_ids;

  std::int64_t extras = 0;
  Json choices = Json::array();
  std::size_t used = 0;
  // Each choice group takes at most one option. A group with any offered option requires a pick. A
  // group with none offered is skipped, unless one of its options was chosen, which throws.
  for (const auto& g : (*dish)["choice_groups"]) {
    bool group_on = offered(g, now_iso);
    const Json* pick = nullptr;
    bool any_offered = false;
    for (const auto& o : g["options"]) {
      // An option inside a group that is not offered counts as not offered itself.
      bool on = group_on && offered(o, now_iso);
      any_offered = any_offered || on;
      if (std::find(chosen.begin(), chosen.end(), o["id"].get<std::string>()) == chosen.end()) continue;
      if (!on) throw Invalid(fmt::format("A opção {} de {} não está disponível.", o["name"].get<std::string>(), name));
      if (pick) throw Invalid(fmt::format("Escolha só uma opção em \"{}\".", g["title"].get<std::string>()));
      pick = &o;
      ++used;
    }
    if (!pick && any_offered)
      throw Invalid(fmt::format("Escolha uma opção em \"{}\" para {}.", g["title"].get<std::string>(), name));
    if (!pick) continue;
    extras += (*pick)["additional_price_cents"].get<std::int64_t>();
    choices.push_back({{"id", domain::new_uuid()},
                       {"option_id", (*pick)["id"]},
                       {"group_title", g["title"]},
                       {"option_name", (*pick)["name"]},
                       {"amount", (*pick)["amount"]},
                       {"unit", (*pick)["unit"]},
                       {"additional_price_cents", (*pick)["additional_price_cents"]},
                       {"sort_order", choices.size()}});
  }
  // Each chosen id that matched an option raised used by one, so a shortfall means an id unknown
  // to the dish or a repeated one. Example: chosen {a, a} matches option a once, giving used 1
  // against size 2, and is refused.
  if (used != chosen.size()) throw Invalid(fmt::format("Opção inválida para o prato {}.", name));

  Json addons = Json::array();
  std::map<std::string, std::int64_t> wanted;
  // Repeated add-on ids merge: two requests of 1 for the same option become 2.
  for (const auto& a : in.addons) wanted[a.option_id] += a.quantity;
  std::size_t matched = 0;
  for (const auto& g : (*dish)["addon_groups"]) {
    bool group_on = offered(g, now_iso);
    std::int64_t sum = 0;
    for (const auto& o : g["options"]) {
      auto it = wanted.find(o["id"].get<std::string>());
      if (it == wanted.end()) continue;
      // A zero quantity still counts as matched, so it passes the final check without adding
      // anything.
      ++matched;
      if (it->second == 0) continue;
      if (!group_on || !offered(o, now_iso))
        throw Invalid(fmt::format("O adicional {} não está disponível.", o["name"].get<std::string>()));
      // The option's own cap is checked first; the group's total is checked after its options
      // against max_select and, only when the group is offered, against min_select.
      if (it->second > o["max_select"].get<std::int64_t>())
        throw Invalid(
            fmt::format("No máximo {} de {}.", o["max_select"].get<std::int64_t>(), o["name"].get<std::string>()));
      sum += it->second;
      extras += it->second * o["additional_price_cents"].get<std::int64_t>();
      addons.push_back({{"id", domain::new_uuid()},
                        {"option_id", o["id"]},
                        {"group_title", g["title"]},
                        {"option_name", o["name"]},
                        {"amount", o["amount"]},
                        {"unit", o["unit"]},
                        {"additional_price_cents", o["additional_price_cents"]},
                        {"quantity", it->second},
                        {"sort_order", addons.size()}});
    }
    if (sum > g["max_select"].get<std::int64_t>())
      throw Invalid(fmt::format("No máximo {} itens em \"{}\".", g["max_select"].get<std::int64_t>(),
                                g["title"].get<std::string>()));
    // min_select is skipped for a group that is off, so an unavailable required group does not
    // block the order.
    if (group_on && sum < g["min_select"].get<std::int64_t>())
      throw Invalid(fmt::format("Escolha pelo menos {} item(ns) em \"{}\".", g["min_select"].get<std::int64_t>(),
                                g["title"].get<std::string>()));
  }
  if (matched != wanted.size()) throw Invalid(fmt::format("Adicional inválido para o prato {}.", name));

  auto price = (*dish)["price_cents"].get<std::int64_t>();
  Line line;
  // Extras are per unit. Example: price 2000, a choice at +300 and two of an add-on at 150 give
  // extras of 600; quantity 3 gives (2000 + 600) × 3 = 7800. Cost uses only the dish's cost_cents
  // times quantity, without extras.
  line.line_total = (price + extras) * qty;
  line.cost = (*dish)["cost_cents"].get<std::int64_t>() * qty;
  line.item = {{"id", domain::new_uuid()},
               {"dish_id", dish_id},
               {"dish_name", name},
               {"quantity", qty},
               {"unit_price_cents", price},
               {"unit_cost_cents", (*dish)["cost_cents"]},
               {"line_total_cents", line.line_total},
               {"note", note},
               {"sort_order", index},
               {"choices", choices},
               {"addons", addons}};
  return line;
}

std::int64_t delivery_fee(const Json& profile, const std::string& neighborhood, const std::string& city) {
  // Any mode other than "zone", including a missing one, charges fixed_delivery_fee_cents, or 0
  // when that is absent.
  if (profile.value("delivery_fee_mode", "fixed") != "zone") return profile.value("fixed_delivery_fee_cents", 0);
  const char* outside = "O bairro do cliente está fora da área de entrega configurada.";
  // In zone mode a blank neighbourhood is refused outright.
  if (trim(neighborhood).empty()) throw Invalid(outside);
  for (const auto& n : profile["delivery_neighborhoods"]) {
    if (lower_trim(n.value("neighborhood_name", "")) != lower_trim(neighborhood)) continue;
    // The city narrows the match only when the customer gave one. The first listed neighbourhood
    // that matches sets the fee, and no match is refused.
    if (!trim(city).empty() && lower_trim(n.value("city", "")) != lower_trim(city)) continue;
    return n.value("fee_cents", 0);
  }
  throw Invalid(outside);
}

}  // namespace kuvari::local_platform::store

// The restaurant's public profile: each section saves through its own route and answers the whole profile.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/store_status.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/address.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// Single capture is the restaurant id. Section routes append a suffix, so the bare pattern serves
// both the GET and the logo PUT.
const char* kProfile = R"(/v1/admin/restaurants/([^/]+)/profile)";

// Codes accepted by the segments route. Its size also caps how many codes and period entries a
// request may carry.
const std::set<std::string> kSegments = {"BURGER", "PIZZERIA", "COFFEE_SHOP", "JAPANESE", "BRAZILIAN",
                                         "BAKERY", "COMBO",    "PORTION",     "STEAK",    "SEAFOOD",
                                         "SODA",   "BEER",     "ICE_CREAM",   "ACAI"};
// Canonical period order. Saved periods follow this order whatever order the request used, and a
// category with no period entry gets all three.
const std::vector<std::string> kPeriods = {"morning", "afternoon", "night"};

// Each byte is cast through unsigned char so bytes above 127 are valid arguments to std::tolower.
// Used to build case-insensitive duplicate keys for neighborhoods.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Validates every entry, converts the times to a normal form and sorts them. A missing or
// non-array list is a 400, but an empty array is accepted and saves no hours.
Json read_hours(const Json& body) {
  if (!body.contains("business_hours") || !body["business_hours"].is_array())
    throw bad_request("Informe a lista de horários.");
  Json out = Json::array();
  for (const auto& h : body["business_hours"]) {
    if (!h.is_object()) throw bad_request("Horário inválido.");
    auto day = req_int(h, "day_of_week", "dia da semana", 0, 6);
    auto opens = req_string(h, "opens_at", "abertura", 8);
    auto closes = req_string(h, "closes_at", "fechamento", 8);
    // Both times are seconds since midnight, which is how fmt_time reads them. Closing must be
    // strictly later than opening, so an entry that crosses midnight, such as 22:00 to 02:00, or a
    // zero-length one is refused.
    auto o = domain::parse_time_of_day(opens), c = domain::parse_time_of_day(closes);
    if (!o || !c) throw bad_request("Use horários no formato HH:MM.");
    if (*c <= *o) throw bad_request("O horário de fechamento deve ser depois do horário de abertura.");
    // Seconds are written only when they are not zero: 30600 gives "08:30" and 30615 gives
    // "08:30:15".
    auto fmt_time = [](int s) {
      return s % 60 ? fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60)
                    : fmt::format("{:02}:{:02}", s / 3600, s / 60 % 60);
    };
    out.push_back({{"day_of_week", day}, {"opens_at", fmt_time(*o)}, {"closes_at", fmt_time(*c)}});
  }
  // Sorts by day and then by opening text. The parts are zero-padded, so text order matches time
  // order. The stable sort keeps entries with equal keys in request order.
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
    return std::make_pair(a["day_of_week"].get<int>(), a["opens_at"].get<std::string>()) <
           std::make_pair(b["day_of_week"].get<int>(), b["opens_at"].get<std::string>());
  });
  return out;
}

}  // namespace

void register_profile_routes(Context& p) {
  auto& profiles = p.stores().profiles;
  p.owner_get(kProfile, [&p](const httplib::Request&, httplib::Response& res, const std::string& rid) {
    // Recomputes the stored open/closed state before reading the profile, so is_open and
    // status_code reflect the current time.
    p.stores().status.sync(rid);
    http::reply(res, p.stores().profiles.get(rid));
  });

  p.owner_put(std::string(kProfile) + "/about",
              [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto body = parse_object(req.body);
                auto name = req_string(body, "trade_name", "nome do estabelecimento", 120);
                // A missing description is saved as an empty string, not kept from before.
                auto about = opt_string(body, "about", "descrição", 2000).value_or("");
                http::reply(res, profiles.save_about(rid, name, about));
              });

  p.owner_put(kProfile, [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    auto body = parse_object(req.body);
    // clear_logo wins even when new_logo is also sent. Otherwise a storage key is required.
    if (body.value("clear_logo", false)) return http::reply(res, profiles.save_logo(rid, std::nullopt));
    if (!body.contains("new_logo") || !body["new_logo"].is_object())
      throw bad_request("Envie a nova foto (new_logo) ou clear_logo.");
    http::reply(res, profiles.save_logo(rid, req_string(body["new_logo"], "storage_key", "imagem", 200)));
  });

  p.owner_put(std::string(kProfile) + "/slug",
              [&p, &profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto slug = req_string(parse_object(req.body), "slug", "link da loja", 120);
                // Runs before the save, so if the check throws the stored slug is left as it was.
                p.stores().restaurants.check_slug(slug, rid);
                http::reply(res, profiles.save_slug(rid, slug));
              });

  p.owner_put(std::string(kProfile) + "/location",
              [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto body = parse_object(req.body);
                auto address = read_address(body);
                auto tz = opt_string(body, "timezone", "fuso horário", 64);
                // An empty timezone is treated like a missing one and passed as nullopt. Any other
                // value must be a known zone, or the request gets a 400.
                if (tz && tz->empty()) tz.reset();
                if (tz && !domain::is_valid_time_zone(*tz)) throw bad_request("Fuso horário desconhecido.");
                http::reply(res, profiles.save_location(rid, address, tz));
              });

  p.owner_put(std::string(kProfile) + "/payments",
              [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto body = parse_object(req.body);
                if (!body.contains("codes") || !body["codes"].is_array())
                  throw bad_request("Informe as formas de pagamento.");
                Json codes = Json::array();
                // Every code must have a label, or the whole request is refused. Duplicates are
                // dropped and first-seen order is kept: ["PIX","CASH","PIX"] becomes
                // ["PIX","CASH"].
                for (const auto& c : body["codes"]) {
                  if (!c.is_string() || store::payment_label(c.get<std::string>()).empty())
                    throw bad_request("Forma de pagamento desconhecida.");
                  if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
                }
                auto pix = opt_string(body, "pix_key", "chave PIX", 140).value_or("");
                // PIX needs a non-empty key. Without PIX the key is saved empty even if one was
                // sent.
                bool has_pix = std::find(codes.begin(), codes.end(), Json("PIX")) != codes.end();
                if (has_pix && pix.empty()) throw bad_request("Informe a chave PIX para receber pagamentos.");
                http::reply(res, profiles.save_payments(rid, codes, has_pix ? pix : std::string()));
              });

  p.owner_put(std::string(kProfile) + "/segments", [&profiles](const httplib::Request& req, httplib::Response& res,
                                                               const std::string& rid) {
    auto body = parse_object(req.body);
    if (!body.contains("codes") || !body["codes"].is_array()) throw bad_request("Informe as categorias.");
    // More entries than categories exist can only be noise; refusing them keeps the work small.
    const Json no_periods = Json::array();
    const Json& wanted = body.contains("periods") && body["periods"].is_array() ? body["periods"] : no_periods;
    if (body["codes"].size() > kSegments.size() || wanted.size() > kSegments.size())
      throw bad_request("Categorias demais.");
    // The periods asked for each category; a later entry for the same category wins.
    std::map<std::string, Json> periods_of;
    for (const auto& e : wanted) {
      // Malformed period entries are skipped, not rejected, and unknown period names are dropped.
      // {"code":"BURGER","periods":["night","lunch","morning"]} gives ["morning","night"]. Entries
      // for codes missing from the codes list are simply never used.
      if (!e.is_object() || !e.contains("code") || !e["code"].is_string()) continue;
      if (!e.contains("periods") || !e["periods"].is_array()) continue;
      Json periods = Json::array();
      for (const auto& per : kPeriods)
        if (std::find(e["periods"].begin(), e["periods"].end(), Json(per)) != e["periods"].end())
          periods.push_back(per);
      periods_of[e["code"].get<std::string>()] = std::move(periods);
    }
    Json out = Json::array();
    std::set<std::string> seen;
    for (const auto& c : body["codes"]) {
      // An unknown code refuses the whole request and a repeated code is skipped. An entry with an
      // empty periods array saves an empty list, not all three.
      if (!c.is_string() || !kSegments.count(c.get<std::string>())) throw bad_request("Categoria desconhecida.");
      const auto code = c.get<std::string>();
      if (!seen.insert(code).second) continue;
      auto found = periods_of.find(code);
      out.push_back({{"code", code}, {"periods", found != periods_of.end() ? found->second : Json(kPeriods)}});
    }
    http::reply(res, profiles.save_segments(rid, out));
  });

  p.owner_put(std::string(kProfile) + "/business-hours",
              [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                http::reply(res, profiles.save_hours(rid, read_hours(parse_object(req.body))));
              });

  p.owner_put(std::string(kProfile) + "/delivery",
              [&profiles](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto body = parse_object(req.body);
                // The radius may stay absent and is passed on as nullopt. Minimum order and fixed
                // fee default to 0. Any mode other than exactly "zone", including "Zone", is
                // stored as "fixed".
                auto radius = opt_int(body, "delivery_radius_meters", "raio de entrega", 1, 1000000);
                auto min_order = opt_int(body, "min_order_cents", "pedido mínimo", 0, 100000000).value_or(0);
                auto mode = opt_string(body, "delivery_fee_mode", "modo de taxa", 10).value_or("fixed");
                if (mode != "zone") mode = "fixed";
                auto fee = opt_int(body, "fixed_delivery_fee_cents", "taxa de entrega", 0, 100000000).value_or(0);
                auto eta = opt_string(body, "estimated_delivery_time", "tempo estimado", 1000).value_or("");
                // Read with a loose 1000 limit and then checked against 40 here so the error names
                // the real limit. The size is in bytes, so accented letters count twice.
                if (eta.size() > 40) throw bad_request("Tempo de entrega deve ter no máximo 40 caracteres.");
                http::reply(res, profiles.save_delivery(rid, {radius, min_order, mode, fee, eta}));
              });

  p.owner_put(std::string(kProfile) + "/delivery/neighborhoods", [&profiles](const httplib::Request& req,
                                                                             httplib::Response& res,
                                                                             const std::string& rid) {
    auto body = parse_object(req.body);
    if (!body.contains("neighborhoods") || !body["neighborhoods"].is_array())
      throw bad_request("Informe a lista de bairros.");
    Json out = Json::array();
    std::set<std::string> seen;
    for (const auto& n : body["neighborhoods"]) {
      if (!n.is_object()) throw bad_request("Bairro inválido.");
      auto name = opt_string(n, "neighborhood_name", "bairro", 120).value_or("");
      // Entries without a name are skipped instead of causing an error.
      if (name.empty()) continue;
      auto city = opt_string(n, "city", "cidade", 120).value_or("");
      auto state = opt_string(n, "state", "UF", 2).value_or("");
      // A negative fee gets this zone-specific message before opt_int's own range check runs.
      if (n.contains("fee_cents") && n["fee_cents"].is_number() && n["fee_cents"].get<double>() < 0)
        throw bad_request("Taxas de zona devem ser zero ou positivas.");
      auto fee = opt_int(n, "fee_cents", "taxa do bairro", 0, 100000000);
      // The key is the lowercased name plus city, without state, and the first entry wins.
      // "Centro" in "Recife" and "CENTRO" in "recife" count as one neighborhood.
      if (!seen.insert(lower(name) + "|" + lower(city)).second) continue;
      out.push_back({{"neighborhood_name", name}, {"city", city}, {"state", state}, {"fee_cents", fee.value_or(0)}});
    }
    http::reply(res, profiles.save_neighborhoods(rid, out));
  });
}

}  // namespace kuvari::local_platform::routes

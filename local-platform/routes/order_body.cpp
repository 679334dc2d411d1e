/*
 * Turns a parsed JSON order body into the store's new-order record. read_new_order reads the
 * customer and payment fields, then hands each element of "items" to read_line, which reads the
 * dish, quantity, note, choice ids and add-ons. Length and range limits are enforced by the field
 * readers, which throw a 400 on a bad value. A missing or non-array "items" yields an order with
 * no lines.
 */
#include "local-platform/routes/order_body.h"

#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

store::NewOrderLine read_line(const Json& in) {
  // Each item must be an object; quantity must be 1 to 99.
  if (!in.is_object()) throw bad_request("Item do pedido inválido.");
  store::NewOrderLine line;
  line.dish_id = req_string(in, "dish_id", "prato", 64);
  line.quantity = req_int(in, "quantity", "quantidade", 1, 99);
  line.note = opt_string(in, "note", "observação", 300).value_or("");
  // A missing or non-array choice list is ignored, and non-string ids inside it are skipped
  // without error.
  if (in.contains("choice_option_ids") && in["choice_option_ids"].is_array())
    for (const auto& c : in["choice_option_ids"])
      if (c.is_string()) line.choice_option_ids.push_back(c.get<std::string>());
  if (in.contains("addons") && in["addons"].is_array())
    for (const auto& a : in["addons"]) {
      // Unlike choices, a non-object add-on rejects the whole order; add-on quantity may be 0 to
      // 99.
      if (!a.is_object()) throw bad_request("Adicional inválido.");
      auto id = req_string(a, "option_id", "adicional", 64);
      line.addons.push_back({id, req_int(a, "quantity", "quantidade do adicional", 0, 99)});
    }
  return line;
}

}  // namespace

store::NewOrder read_new_order(const Json& body) {
  store::NewOrder order;
  order.customer_name = req_string(body, "customer_name", "nome do cliente", 120);
  order.customer_phone = opt_string(body, "customer_phone", "telefone do cliente", 30).value_or("");
  order.customer_address = opt_string(body, "customer_address", "endereço do cliente", 300).value_or("");
  order.customer_neighborhood = opt_string(body, "customer_neighborhood", "bairro do cliente", 120).value_or("");
  order.customer_city = opt_string(body, "customer_city", "cidade do cliente", 120).value_or("");
  order.payment_method_code = req_string(body, "payment_method_code", "forma de pagamento", 30);
  // Change is read only for cash payments; for any other method a sent change_cents is ignored.
  // The limit is 0 to 100,000,000 cents.
  if (order.payment_method_code == "CASH") order.change_cents = opt_int(body, "change_cents", "troco", 0, 100000000);
  if (body.contains("items") && body["items"].is_array())
    for (const auto& in : body["items"]) order.items.push_back(read_line(in));
  return order;
}

}  // namespace kuvari::local_platform::routes

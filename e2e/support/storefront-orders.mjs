// Storefront orders for the end-to-end suites: signs the demo owner in over HTTP, reads the
// restaurant's menu and places orders the way a customer on the storefront would.
import {
  DEMO_EMAIL,
  DEMO_PASSWORD,
  DEV_ANON_KEY,
  placeStorefrontOrder,
} from "./platform.mjs";
import { harnessFetch } from "./harness-fetch.mjs";

async function json(res, what) {
  const data = await res.json().catch(() => null);
  if (!res.ok)
    throw new Error(`${what}: HTTP ${res.status} ${JSON.stringify(data)}`);
  return data;
}

export async function ownerToken(
  url,
  { email = DEMO_EMAIL, password = DEMO_PASSWORD, anonKey = DEV_ANON_KEY } = {},
) {
  const res = await harnessFetch(`${url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: anonKey },
    body: JSON.stringify({ email, password }),
  });
  return (await json(res, "sign-in")).access_token;
}

export async function adminGet(url, token, path) {
  const res = await harnessFetch(`${url}/v1/admin${path}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return json(res, `GET ${path}`);
}

/** The demo restaurant and a menu to order from. */
export async function demoStorefront(
  url,
  { tradeName = "Cantina Kuvari", anonKey } = {},
) {
  const token = await ownerToken(url, { anonKey });
  const restaurants = await adminGet(url, token, "/me/restaurants");
  const restaurant =
    restaurants.find((entry) => entry.trade_name === tradeName) ??
    restaurants[0];
  const dishes = await adminGet(
    url,
    token,
    `/restaurants/${restaurant.id}/dishes`,
  );
  const orderable = dishes.filter(
    (dish) => dish.status === "published" && dish.availability !== false,
  );
  if (orderable.length === 0)
    throw new Error("the demo restaurant has no published dish");
  return { token, restaurantId: restaurant.id, dishes: orderable };
}

/** A storefront order of one dish (first option of each choice group), paid by Pix. */
export function orderBody(
  storefront,
  { customer = "Cliente Teste", index = 0 } = {},
) {
  const dish = storefront.dishes[index % storefront.dishes.length];
  const choiceIds = (dish.choice_groups ?? [])
    .map(
      (group) =>
        (group.options ?? []).find((option) => option.available !== false)?.id,
    )
    .filter(Boolean);
  // Enough of the dish to pass any minimum order of the demo store.
  const quantity = Math.max(
    1,
    Math.ceil(3000 / Math.max(1, dish.price_cents ?? 3000)),
  );
  return {
    restaurant_id: storefront.restaurantId,
    customer_name: customer,
    customer_phone: "11987654321",
    customer_address: "Rua das Flores, 10 - Centro",
    customer_neighborhood: "Centro",
    customer_city: "São Paulo",
    payment_method_code: "PIX",
    change_cents: null,
    items: [
      {
        dish_id: dish.id,
        quantity,
        note: "",
        choice_option_ids: choiceIds,
        addons: [],
      },
    ],
  };
}

export function placeOrder(url, storefront, options) {
  return placeStorefrontOrder(url, orderBody(storefront, options));
}

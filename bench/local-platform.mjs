// Latency of the local platform under 20 concurrent clients for 10 s each:
// GET orders of a restaurant with 200 orders of the day, and the password sign-in grant.
// Uses the binary in $KUVARI_BUILD_DIR (default build/app); builds nothing.
import { CLIENTS, wrk } from "./wrk.mjs";
import { startPlatform, readOutbox, placeStorefrontOrder, DEV_ANON_KEY } from "../e2e/support/platform.mjs";

async function json(url, init = {}) {
  const res = await fetch(url, init);
  const body = await res.json().catch(() => null);
  if (!res.ok) throw new Error(`${init.method ?? "GET"} ${url}: ${res.status} ${JSON.stringify(body)}`);
  return body;
}

async function setUp(url) {
  const auth = { "Content-Type": "application/json", apikey: DEV_ANON_KEY };
  const email = "bench@kuvari.local";
  const password = "bench-senha";
  await json(`${url}/auth/v1/signup`, { method: "POST", headers: auth, body: JSON.stringify({ email, password }) });
  const code = (await readOutbox(url, email)).at(-1).code;
  const session = await json(`${url}/auth/v1/verify`, {
    method: "POST",
    headers: auth,
    body: JSON.stringify({ type: "signup", email, token: code }),
  });
  const h = { "Content-Type": "application/json", Authorization: `Bearer ${session.access_token}` };
  const reg = await json(`${url}/v1/admin/register/complete`, {
    method: "POST",
    headers: h,
    body: JSON.stringify({
      trade_name: "Bench",
      email,
      document: "12345678000190",
      whatsapp: "11988887777",
      slug: "bench-loja",
      address: { cep: "01310-100", street: "Av. Paulista", number: "1", neighborhood: "Bela Vista", city: "São Paulo", state: "SP", country: "BR" },
    }),
  });
  const rid = reg.restaurant_id;
  const base = `${url}/v1/admin/restaurants/${rid}`;
  await json(`${base}/profile/payments`, { method: "PUT", headers: h, body: JSON.stringify({ codes: ["PIX"], pix_key: "bench@pix" }) });
  await json(`${base}/status`, { method: "POST", headers: h, body: JSON.stringify({ status_code: "ACTIVE", reason: "bench" }) });
  const dish = await json(`${base}/dishes`, {
    method: "POST",
    headers: h,
    body: JSON.stringify({
      name: "X-Burguer",
      category: "hamburger",
      price_cents: 2500,
      status: "published",
      choice_groups: [{ title: "Ponto", options: [{ name: "Ao ponto", is_default: true }, { name: "Bem passada" }] }],
    }),
  });
  for (let i = 0; i < 200; i++) {
    await placeStorefrontOrder(url, {
      restaurant_id: rid,
      customer_name: `Cliente ${i}`,
      customer_phone: "(11) 97777-6666",
      customer_address: "Rua C, 3",
      customer_neighborhood: "Centro",
      customer_city: "São Paulo",
      payment_method_code: "PIX",
      change_cents: null,
      items: [{ dish_id: dish.id, quantity: 2, note: "", choice_option_ids: [dish.choice_groups[0].options[0].id], addons: [] }],
    });
  }
  return { ordersUrl: `${base}/orders`, headers: h, email, password };
}

const platform = await startPlatform();
try {
  const s = await setUp(platform.url);
  const count = (await json(s.ordersUrl, { headers: s.headers })).length;
  console.log(`local platform ${platform.url}, ${CLIENTS} concurrent clients, ${count} orders in the list`);
  wrk("GET orders (200 orders)", s.ordersUrl, { headers: s.headers });
  wrk("sign-in grant (argon2id)", `${platform.url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: DEV_ANON_KEY },
    body: JSON.stringify({ email: s.email, password: s.password }),
  });
} finally {
  await platform.stop();
}

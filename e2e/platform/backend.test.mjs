// The real kuvari-local-platform binary: demo data, the storefront simulation, CORS and the served UI.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  startPlatform,
  placeStorefrontOrder,
  DEV_ANON_KEY,
  DEMO_EMAIL,
  DEMO_PASSWORD,
} from "../support/platform.mjs";

let platform;
let uiDir;

before(async () => {
  uiDir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-ui-"));
  fs.mkdirSync(path.join(uiDir, "assets"));
  fs.writeFileSync(path.join(uiDir, "index.html"), "<!doctype html><title>Kuvari Adm</title>");
  fs.writeFileSync(path.join(uiDir, "assets", "app.js"), "console.log('ok')");
  platform = await startPlatform({ demo: true, uiDir });
});

after(async () => {
  await platform?.stop();
  fs.rmSync(uiDir, { recursive: true, force: true });
});

async function signIn() {
  const res = await fetch(`${platform.url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: DEV_ANON_KEY },
    body: JSON.stringify({ email: DEMO_EMAIL, password: DEMO_PASSWORD }),
  });
  assert.equal(res.status, 200);
  return (await res.json()).access_token;
}

test("the demo account owns a restaurant with a menu, riders and a dashboard", async () => {
  const h = { Authorization: `Bearer ${await signIn()}` };
  const restaurants = await (await fetch(`${platform.url}/v1/admin/me/restaurants`, { headers: h })).json();
  assert.equal(restaurants.length, 1);
  const base = `${platform.url}/v1/admin/restaurants/${restaurants[0].id}`;
  const [profile, dishes, riders, dashboard, orders] = await Promise.all(
    ["/profile", "/dishes", "/motoboys/stats", "/dashboard", "/orders"].map(async (p) =>
      (await fetch(base + p, { headers: h })).json(),
    ),
  );
  assert.equal(profile.slug, "cantina-kuvari");
  assert.equal(profile.is_open, true);
  assert.ok(dishes.length >= 12);
  assert.ok(dishes.some((d) => d.choice_groups.length > 0 && d.addon_groups.length > 0));
  assert.equal(riders.length, 3);
  assert.ok(riders.every((r) => r.delivered_count > 0));
  assert.ok(dashboard.revenue_month_cents > 0 || dashboard.revenue_series.some((p) => p.revenue_cents > 0));
  assert.equal(dashboard.revenue_series.length, 90);
  assert.ok(dashboard.popular_products.length > 0);
  assert.ok(orders.some((o) => o.status === "pending"));

  const dish = dishes.find((d) => d.effective_available && d.choice_groups.length === 0 && d.addon_groups.length === 0);
  const placed = await placeStorefrontOrder(platform.url, {
    restaurant_id: restaurants[0].id,
    customer_name: "Cliente da vitrine",
    customer_phone: "(11) 91234-5678",
    customer_address: "Rua Augusta, 1200",
    customer_neighborhood: "Consolação",
    customer_city: "São Paulo",
    payment_method_code: "PIX",
    change_cents: null,
    items: [{ dish_id: dish.id, quantity: 3, note: "", choice_option_ids: [], addons: [] }],
  });
  assert.equal(placed.status, "pending");
  assert.equal(placed.total_cents, dish.price_cents * 3 + profile.fixed_delivery_fee_cents);
  const after = await (await fetch(`${base}/orders`, { headers: h })).json();
  assert.equal(after[0].id, placed.id);
  await assert.rejects(placeStorefrontOrder(platform.url, { restaurant_id: restaurants[0].id, items: [] }), /cliente/);
});

test("the app's origins pass CORS preflight with the headers the UI sends", async () => {
  for (const origin of ["kuvari://app", "http://127.0.0.1:5173", platform.url]) {
    const res = await fetch(`${platform.url}/auth/v1/token?grant_type=password`, {
      method: "OPTIONS",
      headers: {
        Origin: origin,
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "apikey, authorization, content-type, x-client-info, x-supabase-api-version",
      },
    });
    assert.equal(res.status, 204);
    assert.equal(res.headers.get("access-control-allow-origin"), origin);
    assert.match(res.headers.get("access-control-allow-headers"), /x-supabase-api-version/);
  }
  const foreign = await fetch(`${platform.url}/v1/discover/slugs/available?slug=abc`, {
    headers: { Origin: "https://example.com" },
  });
  assert.equal(foreign.headers.get("access-control-allow-origin"), null);
});

test("the built UI is served with a fallback for its own routes", async () => {
  for (const p of ["/", "/orders", "/motoboys/123"]) {
    const res = await fetch(platform.url + p);
    assert.equal(res.status, 200, p);
    assert.match(await res.text(), /Kuvari Adm/);
  }
  const asset = await fetch(`${platform.url}/assets/app.js`);
  assert.equal(await asset.text(), "console.log('ok')");
  const api = await fetch(`${platform.url}/v1/admin/unknown`);
  assert.equal(api.status, 404);
  assert.ok((await api.json()).error);
});

test("postal codes are answered offline to the app's origins", async () => {
  const first = await fetch(`${platform.url}/api/cep/v2/01310-100`, { headers: { Origin: "kuvari://app" } });
  assert.equal(first.status, 200);
  assert.equal(first.headers.get("access-control-allow-origin"), "kuvari://app");
  assert.equal((await first.json()).street, "Avenida Paulista");
  const second = await fetch(`${platform.url}/ws/01310100/json/`);
  assert.equal((await second.json()).bairro, "Bela Vista");
  const unknown = await fetch(`${platform.url}/ws/99999999/json/`);
  assert.deepEqual(await unknown.json(), { erro: "true" });
});

test("a cross-site text/plain post is refused before it is read", async () => {
  const res = await fetch(`${platform.url}/auth/v1/signup`, {
    method: "POST",
    headers: { "Content-Type": "text/plain", apikey: DEV_ANON_KEY },
    body: JSON.stringify({ email: "x@example.com", password: "senha-123" }),
  });
  assert.equal(res.status, 415);
  const alive = await fetch(`${platform.url}/auth/v1/health`);
  assert.equal(alive.status, 200);
});

// Latency of the local platform under 20 concurrent clients for 10 s each:
// GET orders of a restaurant with 200 orders of the day, and the password sign-in grant.
// Uses the binary in $KUVARI_BUILD_DIR (default build/app); builds nothing.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startPlatform, readOutbox, placeStorefrontOrder, DEV_ANON_KEY } from "../e2e/support/platform.mjs";

const CLIENTS = Number(process.env.BENCH_CLIENTS ?? 20);
const SECONDS = Number(process.env.BENCH_SECONDS ?? 10);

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

// wrk drives the load: a node client would take one of the machine's cores from the server.
function wrk(name, url, { headers = {}, method = "GET", body = null } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "kuvari-bench-"));
  const script = join(dir, "request.lua");
  writeFileSync(
    script,
    [
      `wrk.method = ${JSON.stringify(method)}`,
      body === null ? "" : `wrk.body = ${JSON.stringify(body)}`,
      ...Object.entries(headers).map(([k, v]) => `wrk.headers[${JSON.stringify(k)}] = ${JSON.stringify(v)}`),
      "done = function(summary, latency, requests)",
      '  io.write(string.format("RESULT %d %d %d %.3f %.3f\\n", summary.requests, summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout, summary.duration, latency:percentile(50) / 1000, latency:percentile(99) / 1000))',
      "end",
    ].join("\n"),
  );
  try {
    const out = execFileSync("wrk", ["-t2", `-c${CLIENTS}`, `-d${SECONDS}s`, "--timeout", "60s", "-s", script, url], { encoding: "utf8" });
    const [requests, errors, micros, median, p99] = out.match(/^RESULT (.*)$/m)[1].split(" ").map(Number);
    const seconds = micros / 1e6;
    console.log(
      `${name}: ${requests} requests in ${seconds.toFixed(1)}s (${(requests / seconds).toFixed(0)}/s), ` +
        `median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms, errors ${errors}`,
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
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

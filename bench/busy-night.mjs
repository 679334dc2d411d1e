// A busy night: the local platform with the busy profile (600 orders today, 200 dishes, 40 riders,
// a storefront order every 10 s), and the panel over it in Chromium.
//   GET orders under 20 clients (wrk); per board poll, the time from the request to the end of the
//   render it caused and its main-thread part, long tasks and main-thread time; the JS heap after GC every
//   100 polls over 5000 (BENCH_POLLS) and its least-squares slope; the time from a keystroke in
//   the menu filter (and from a click on the orders' status filter) to the next frame, and the main
//   thread's time per input, during the 200 ms polls and again on a panel with the app's own poll
//   period, each beside a bare field's (the browser's floor).
// Uses $KUVARI_BUILD_DIR (default build/app) and $KUVARI_UI_DIST (default ui/dist); builds nothing.
import { loadavg } from "node:os";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "../e2e/support/platform.mjs";
import { launchChromium } from "../e2e/support/chromium.mjs";
import { uiDist } from "../e2e/support/paths.mjs";
import { CLIENTS, wrk } from "./wrk.mjs";
import {
  installProbes,
  measureBareKeystrokes,
  measureFilterClicks,
  measureKeystrokes,
} from "./busy-night/page-probes.mjs";

const POLL_MS = 200;
const POLLS = Number(process.env.BENCH_POLLS ?? 5000);
const HEAP_EVERY = 100;
// Seconds between storefront orders; 0 keeps the list as seeded, which tells a leak from the list's growth.
const ORDER_EVERY = process.env.BENCH_ORDER_EVERY ?? "10";
const WARM_UP_POLLS = 20;
const KEYSTROKES = 60;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const ms = (n) => `${n.toFixed(1)} ms`;
const mib = (n) => `${(n / 1048576).toFixed(2)} MiB`;
const load = () => `load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}`;

async function signIn(url) {
  const res = await fetch(`${url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "Content-Type": "application/json", apikey: "sb_publishable_kuvari_local_dev_key_0000000000" },
    body: JSON.stringify({ email: DEMO_EMAIL, password: DEMO_PASSWORD }),
  });
  const session = await res.json();
  const headers = { Authorization: `Bearer ${session.access_token}` };
  const [restaurant] = await (await fetch(`${url}/v1/admin/me/restaurants`, { headers })).json();
  const rid = restaurant.id;
  return { headers, ordersUrl: `${url}/v1/admin/restaurants/${rid}/orders` };
}

async function platformFigures(platform) {
  const seeded = /\[demo\] dados prontos em (\d+) ms/.exec(platform.log());
  console.log(`busy profile seeded in ${seeded ? `${seeded[1]} ms` : "(not found in the log)"}`);
  const { headers, ordersUrl } = await signIn(platform.url);
  const count = (await (await fetch(ordersUrl, { headers })).json()).length;
  console.log(`GET orders: ${count} orders in the list, ${CLIENTS} concurrent clients`);
  const r = wrk(`GET orders (${count} orders)`, ordersUrl, { headers });
  console.log(`goal GET orders p99 < 20 ms: ${r.p99 < 20 ? "met" : `missed by ${ms(r.p99 - 20)}`}`);
}

async function openPanel(browser, url, anonKey, pollMs = POLL_MS) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.route("**/*", (route) => {
    const { hostname } = new URL(route.request().url());
    return hostname === "127.0.0.1" ? route.fallback() : route.abort("blockedbyclient");
  });
  await context.addInitScript(
    ({ key, pollMs }) => {
      window.kuvariRuntimeConfig = { hostedServiceKey: key, ordersPollMs: pollMs };
    },
    { key: anonKey, pollMs },
  );
  await context.addInitScript(installProbes);
  const page = await context.newPage();
  page.setDefaultTimeout(60_000);
  await page.goto(`${url}/login`);
  await page.getByLabel("E-mail").fill(DEMO_EMAIL);
  await page.getByLabel("Senha").fill(DEMO_PASSWORD);
  await page.getByRole("button", { name: "Entrar" }).click();
  await page.waitForURL(`${url}/dashboard`);
  return page;
}

async function heapUsed(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  return (await cdp.send("Runtime.getHeapUsage")).usedSize;
}

async function mainThreadSeconds(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  const value = (name) => metrics.find((m) => m.name === name).value;
  return [value("TaskDuration"), value("ScriptDuration")];
}

const pollCount = (page) => page.evaluate(() => window.__busyNight.pollCount);

async function waitForPolls(page, n) {
  while ((await pollCount(page)) < n) await new Promise((r) => setTimeout(r, 250));
}

/** Takes the probe's poll records and long tasks out of the page, so that they do not grow its heap. */
const drain = (page) =>
  page.evaluate(() => ({
    polls: window.__busyNight.polls.splice(0),
    longTasks: window.__busyNight.longTasks.splice(0),
  }));

const ordersListed = (page) =>
  page.evaluate(() => Number(/— (\d+) pedido/.exec(document.querySelector('[data-testid="orders-footer"]')?.textContent ?? "")?.[1] ?? NaN));

/** Least-squares slope of y over x and its standard error. */
function slope(xs, ys) {
  const n = xs.length;
  const mx = xs.reduce((a, b) => a + b, 0) / n;
  const my = ys.reduce((a, b) => a + b, 0) / n;
  let sxx = 0;
  let sxy = 0;
  for (let i = 0; i < n; i++) {
    sxx += (xs[i] - mx) ** 2;
    sxy += (xs[i] - mx) * (ys[i] - my);
  }
  const b = sxy / sxx;
  let sse = 0;
  for (let i = 0; i < n; i++) sse += (ys[i] - my - b * (xs[i] - mx)) ** 2;
  return { slope: b, se: n > 2 ? Math.sqrt(sse / (n - 2) / sxx) : Infinity };
}

async function boardFigures(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.getByRole("navigation", { name: "Navegação principal" }).getByRole("link", { name: /Pedidos/ }).click();
  await page.getByTestId("orders-board").waitFor();
  await waitForPolls(page, WARM_UP_POLLS);
  await drain(page);
  const ordersAtStart = await ordersListed(page);
  const startHeap = await heapUsed(cdp);
  const [startTask, startScript] = await mainThreadSeconds(cdp);
  const from = await pollCount(page);
  const polls = [];
  const longTasks = [];
  const samples = { at: [0], heap: [startHeap] };
  for (let done = HEAP_EVERY; done <= POLLS; done += HEAP_EVERY) {
    await waitForPolls(page, from + done);
    const taken = await drain(page);
    polls.push(...taken.polls);
    longTasks.push(...taken.longTasks);
    samples.at.push((await pollCount(page)) - from);
    samples.heap.push(await heapUsed(cdp));
  }
  const to = await pollCount(page);
  const [endTask, endScript] = await mainThreadSeconds(cdp);
  const [busy, script] = [endTask - startTask, endScript - startScript];
  const walls = polls.map((p) => p.toRender);
  const work = polls.map((p) => p.work);
  const maxLong = longTasks.length ? Math.max(...longTasks) : 0;
  const rows = await page.locator('[data-testid^="order-row-"]').count();
  const ordersAtEnd = await ordersListed(page);
  console.log(`board poll every ${POLL_MS} ms, ${to - from} polls measured, ${rows} rows on the page (${load()})`);
  console.log(
    `poll request start → render done: median ${ms(percentile(walls, 50))}, p95 ${ms(percentile(walls, 95))}, max ${ms(Math.max(...walls))}`,
  );
  console.log(
    `poll main-thread work (body arrived → render done): median ${ms(percentile(work, 50))}, p95 ${ms(percentile(work, 95))}, max ${ms(Math.max(...work))}`,
  );
  console.log(
    `main-thread time per poll period: all tasks ${ms((busy * 1000) / (to - from))}, script ${ms((script * 1000) / (to - from))} (mean)`,
  );
  console.log(`long tasks (> 50 ms) during the polls: ${longTasks.length}, longest ${ms(maxLong)}`);
  const heaps = samples.heap.slice(1);
  console.log(
    `JS heap after GC: start ${mib(startHeap)}, every ${HEAP_EVERY} polls ${heaps.length > 12 ? `${heaps.slice(0, 6).map(mib).join(", ")} … ${heaps.slice(-6).map(mib).join(", ")}` : heaps.map(mib).join(", ")}`,
  );
  console.log(`orders in the list: ${ordersAtStart} at the start, ${ordersAtEnd} at the end`);
  const fit = slope(samples.at, samples.heap);
  const kib = (bytesPerPoll) => `${((bytesPerPoll * 1000) / 1024).toFixed(1)} KiB`;
  const noise = 2 * fit.se;
  console.log(
    `heap least-squares slope: ${kib(fit.slope)} per 1000 polls (± ${kib(noise)}, two standard errors), ` +
      `${mib(fit.slope * (to - from))} over the run`,
  );
  const p95 = percentile(work, 95);
  console.log(`goal poll ≤ 16 ms main-thread work at p95: ${p95 <= 16 ? "met" : `missed by ${ms(p95 - 16)}`}`);
  console.log(
    `goal no heap climb over ${to - from} polls: ${Math.abs(fit.slope) <= noise ? "met (slope within noise)" : "slope outside the noise"}`,
  );
}

/** Runs `measure` and returns its times with the main thread's task and script time per input. */
async function withWork(page, count, measure) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const [task0, script0] = await mainThreadSeconds(cdp);
  const times = await measure();
  const [task1, script1] = await mainThreadSeconds(cdp);
  await cdp.detach();
  return { times, task: ((task1 - task0) * 1000) / count, script: ((script1 - script0) * 1000) / count };
}

const inputLine = (what, r) =>
  `${what}: median ${ms(percentile(r.times, 50))}, p95 ${ms(percentile(r.times, 95))}; ` +
  `main thread per input ${ms(r.task)} (script ${ms(r.script)})`;

/** The filters' figures on `page`, with a bare field's as the floor; the worst p95 of the two filters. */
async function filterFigures(page, label) {
  const nav = page.getByRole("navigation", { name: "Navegação principal" });
  if (!(await page.getByTestId("orders-board").isVisible())) {
    await nav.getByRole("link", { name: /Pedidos/ }).click();
    await page.getByTestId("orders-board").waitFor();
  }
  const clicks = await withWork(page, KEYSTROKES, () => measureFilterClicks(page, KEYSTROKES));
  console.log(`${label}: ${inputLine(`orders status filter (${load()}), click → next frame`, clicks)}`);
  await nav.getByRole("link", { name: "Pratos" }).click();
  await page.getByLabel("Filtrar", { exact: true }).waitFor();
  const rows = await page.locator("tbody tr").count();
  const keys = await withWork(page, KEYSTROKES, () => measureKeystrokes(page, KEYSTROKES));
  console.log(`${label}: ${inputLine(`menu filter (${rows} rows shown, ${load()}), keystroke → next frame`, keys)}`);
  const bare = await withWork(page, KEYSTROKES, () => measureBareKeystrokes(page, KEYSTROKES));
  console.log(`${label}: ${inputLine(`floor, a bare field outside the app (${load()}), keystroke → next frame`, bare)}`);
  return Math.max(percentile(keys.times, 95), percentile(clicks.times, 95));
}

const platform = await startPlatform({
  demo: true,
  uiDir: uiDist,
  extraArgs: ["--demo-profile", "busy", "--demo-order-every", ORDER_EVERY],
});
let browser;
console.log(`${load()} on this machine at the start`);
try {
  await platformFigures(platform);
  browser = await launchChromium();
  const page = await openPanel(browser, platform.url, platform.anonKey);
  await boardFigures(page);
  const busy = await filterFigures(page, `with the poll every ${POLL_MS} ms`);
  // The same filters on a panel with the app's own poll period, as an operator types.
  await page.context().close();
  const calm = await openPanel(browser, platform.url, platform.anonKey, null);
  const worst = Math.max(busy, await filterFigures(calm, "with the app's own poll period"));
  console.log(`goal filter ≤ 16 ms at p95: ${worst <= 16 ? "met" : `missed by ${ms(worst - 16)}`}`);
} finally {
  await browser?.close();
  await platform.stop();
  console.log(`${load()} at the end`);
}

#!/usr/bin/env node
// Soak run (not part of CI): the real app with automatic acceptance and a serial
// kitchen printer, on the local platform with accelerated demo orders, for hours,
// while the platform and the printer are restarted and the page's web process is
// killed on a schedule. Prints, once a minute, the app's memory (PSS of its
// processes), open file descriptors and threads, and at the end the orders placed,
// printed, marked not printed and lost (an order neither printed nor marked: must
// be 0) and printed twice.
//   node bench/soak.mjs [minutes=120] [order every s=20] [platform restart every min=20]
//                       [printer restart every min=15] [web process killed every min=25]
// The app is signed in through the driver, then runs undriven, as an operator runs it (a driven
// page's session ends with its web process): its own order poll (30 s), an operator who presses
// Esc every 10 s (closing a print error or the print dialog it left open), and the print marks
// read from the page's storage on disk (needs the sqlite3 command).
// KUVARI_SOAK_PLATFORM_ARGS adds options to the platform (e.g. "--token-ttl 120" makes the session
// renew itself many times). Needs scripts/build.sh first (uses build/app unless KUVARI_BUILD_DIR says otherwise).
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { startUndrivenApp, webProcessesOf } from "../e2e/support/app-process.mjs";
import { freePort, startDesktopApp } from "../e2e/support/desktop.mjs";
import { cupsWithoutQueues, enableAutoAccept, signInToBoard, waitFor } from "../e2e/support/desktop-board.mjs";
import { platformBinary } from "../e2e/support/paths.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD } from "../e2e/support/platform.mjs";
import { preferSerialPrinter, startSerialPrinter } from "../e2e/support/serial-printer.mjs";
import { adminGet, demoStorefront, ownerToken } from "../e2e/support/storefront-orders.mjs";
import { readPageStorage } from "./support/page-storage.mjs";
import { descendants, pssKiB } from "./support/processes.mjs";

const [minutes = 120, orderEvery = 20, platformEvery = 20, printerEvery = 15, pageEvery = 25] = process.argv
  .slice(2)
  .map(Number);
const PLATFORM_DOWN_MS = 60_000;
const PRINTER_DOWN_MS = 30_000;

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-soak-"));
const dataHome = path.join(dir, "data");
const platformData = path.join(dir, "platform");
const port = await freePort();
const platformUrl = `http://127.0.0.1:${port}`;
// The operator at the counter: a few seconds after a print error or the print dialog it left open
// appears, closes it, as someone busy in the kitchen would (Esc does nothing on the bare board).
const OPERATOR_EVERY_MS = 10_000;
function operatorGlance(display) {
  execFileSync("xdotool", ["key", "Escape"], { env: { ...process.env, DISPLAY: display } });
  return 1;
}
// Order id → printed (true) or marked not printed (false), as the page keeps them.
function printMarkMap() {
  const storage = readPageStorage(dataHome);
  const user = storage.get("kuvari.active_auth_user_id");
  const prefix = `kuvari.order_print_status.${user}.`;
  return Object.assign({}, ...[...storage].filter(([key]) => key.startsWith(prefix)).map(([, value]) => JSON.parse(value)));
}
const log = (line) => console.log(`${new Date().toISOString().slice(11, 19)} ${line}`);

// The platform keeps its folder and port across restarts, as a real backend would.
async function startPlatformProcess(everySeconds) {
  fs.mkdirSync(platformData, { recursive: true });
  const args = ["--port", String(port), "--data-dir", platformData, "--demo", "--demo-order-every", String(everySeconds)];
  args.push(...(process.env.KUVARI_SOAK_PLATFORM_ARGS ?? "").split(/\s+/).filter(Boolean));
  const child = spawn(platformBinary, args, { stdio: ["ignore", "pipe", "ignore"] });
  await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).on("line", (line) => line.startsWith("listening") && resolve());
    child.once("exit", (code) => reject(new Error(`the platform exited with ${code}`)));
  });
  return {
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once("exit", resolve);
        child.kill("SIGTERM");
      }),
  };
}

// Every printer instance's bytes, kept across restarts of the virtual printer.
const printed = [];
async function startPrinter() {
  const printer = await startSerialPrinter(dir);
  printed.push(printer);
  return printer;
}

function sample(appPid) {
  const pids = [appPid, ...descendants(appPid)];
  const read = (file) => {
    try {
      return fs.readFileSync(file, "utf8");
    } catch {
      return "";
    }
  };
  const pss = pids.reduce((sum, pid) => sum + pssKiB(pid), 0);
  const main = pids.find((pid) => read(`/proc/${pid}/comm`).trim() === "kuvari-adm");
  const fds = main ? fs.readdirSync(`/proc/${main}/fd`).length : NaN;
  const threads = main ? Number(/^Threads:\s+(\d+)/m.exec(read(`/proc/${main}/status`))?.[1]) : NaN;
  return { pssMiB: pss / 1024, fds, threads };
}

// Orders left pending and unmarked for over 90 s, where a silent stop shows first.
async function watchStalls() {
  const orders = await adminGet(platformUrl, await ownerToken(platformUrl), `/restaurants/${storefront.restaurantId}/orders`);
  const marks = printMarkMap();
  const stalled = orders.filter(
    (o) =>
      o.status === "pending" &&
      marks[o.id] !== false &&
      Date.parse(o.created_at) >= started &&
      Date.now() - Date.parse(o.created_at) > 90_000,
  );
  if (stalled.length === 0) return;
  log(`${stalled.length} orders pending and unmarked for over 90 s`);
}

// The web process goes down the hard way, as a crash would; the window loads its page again.
async function killWebProcess(appPid) {
  const killed = webProcessesOf(appPid);
  for (const pid of killed) process.kill(pid, "SIGKILL");
  await waitFor(() => webProcessesOf(appPid).some((pid) => !killed.includes(pid)), "a new web process", 30_000);
}

let platform = await startPlatformProcess(orderEvery);
let printer = await startPrinter();
preferSerialPrinter(dataHome, printer);
const storefront = await demoStorefront(platformUrl);
const env = cupsWithoutQueues(dir);
const driven = await startDesktopApp({ platformUrl, dataHome, env });
try {
  await signInToBoard(driven.client, { email: DEMO_EMAIL, password: DEMO_PASSWORD });
  await enableAutoAccept(driven.client);
} finally {
  await driven.stop();
}
const app = await startUndrivenApp({ platformUrl, dataHome, env });
const started = Date.now();
try {
  log(`soak for ${minutes} min: an order every ${orderEvery} s, platform restart every ${platformEvery} min ` +
    `(down ${PLATFORM_DOWN_MS / 1000} s), printer restart every ${printerEvery} min (gone ${PRINTER_DOWN_MS / 1000} s), ` +
    `web process killed every ${pageEvery} min`);
  const end = started + minutes * 60_000;
  let nextPlatform = started + platformEvery * 60_000;
  let nextPrinter = started + printerEvery * 60_000;
  let nextPage = started + pageEvery * 60_000;
  let nextSample = started;
  let nextGlance = started;
  let glances = 0;
  let pageKills = 0;
  while (Date.now() < end) {
    const now = Date.now();
    if (now >= nextGlance) {
      glances += operatorGlance(app.display);
      nextGlance += OPERATOR_EVERY_MS;
    }
    if (now >= nextSample) {
      const s = sample(app.pid);
      log(`app PSS ${s.pssMiB.toFixed(1)} MiB, fds ${s.fds}, threads ${s.threads}`);
      nextSample += 60_000;
      await watchStalls().catch((error) => log(`stall watch failed: ${error.message}`));
    }
    if (now >= nextPage) {
      await killWebProcess(app.pid);
      pageKills++;
      log("web process: killed, and a new one started");
      nextPage += pageEvery * 60_000;
    }
    if (now >= nextPlatform) {
      log("platform: stopped");
      await platform.stop();
      await new Promise((r) => setTimeout(r, PLATFORM_DOWN_MS));
      platform = await startPlatformProcess(orderEvery);
      log("platform: started again");
      nextPlatform += platformEvery * 60_000;
    }
    if (now >= nextPrinter) {
      log("printer: gone");
      printer.stop();
      await new Promise((r) => setTimeout(r, PRINTER_DOWN_MS));
      printer = await startPrinter();
      log("printer: back");
      nextPrinter += printerEvery * 60_000;
    }
    await new Promise((r) => setTimeout(r, 1000));
  }

  // No more new orders; let the board work through what is pending (its poll is 30 s).
  await platform.stop();
  platform = await startPlatformProcess(0);
  const token = await ownerToken(platformUrl);
  const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
  await waitFor(
    async () => {
      glances += operatorGlance(app.display);
      const marks = printMarkMap();
      const orders = await adminGet(platformUrl, token, ordersPath);
      return orders.every((o) => o.status !== "pending" || marks[o.id] === false);
    },
    "every order accepted or marked not printed",
    180_000,
  ).catch(() => log("some orders were still pending, unmarked, after 3 minutes"));
  await new Promise((r) => setTimeout(r, 5000));

  const orders = (await adminGet(platformUrl, token, ordersPath)).filter((o) => Date.parse(o.created_at) >= started);
  const text = printed.map((p) => Buffer.from(p.bytes()).toString("latin1")).join("");
  const tickets = new Map();
  for (const m of text.matchAll(/Comanda #(\d+)/g)) tickets.set(Number(m[1]), (tickets.get(Number(m[1])) ?? 0) + 1);
  const marks = printMarkMap();
  const numberOf = (o) => (o.daily_number > 0 ? o.daily_number : o.number);
  const wasPrinted = (o) => (tickets.get(numberOf(o)) ?? 0) > 0;
  const markedNotPrinted = orders.filter((o) => !wasPrinted(o) && marks[o.id] === false);
  const lost = orders.filter((o) => !wasPrinted(o) && marks[o.id] !== false);
  const twice = orders.filter((o) => (tickets.get(numberOf(o)) ?? 0) > 1);
  const s = sample(app.pid);
  log(`app at the end: PSS ${s.pssMiB.toFixed(1)} MiB, fds ${s.fds}, threads ${s.threads}`);
  console.log(`orders placed ${orders.length}, printed ${orders.filter(wasPrinted).length}, ` +
    `marked not printed ${markedNotPrinted.length}, lost ${lost.length}, printed twice ${twice.length}; ` +
    `web process killed ${pageKills} times; the operator pressed Esc ${glances} times`);
  for (const o of lost) console.log(`lost #${numberOf(o)} (${o.status}, placed ${o.created_at})`);
  if (lost.length) console.log(`the app's standard error:\n${app.stderr().slice(-4000)}`);
} finally {
  await app.stop();
  for (const p of printed) p.stop();
  await platform.stop();
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

#!/usr/bin/env node
// Soak run (not part of CI): the real app with automatic acceptance and three kitchen
// stations — "Cozinha" on a serial printer (the default printer), "Bar" (beer, soda) on a
// queue of a private CUPS scheduler, and "Doces" (dessert, açaí) on an emulated USB receipt
// printer that the app writes to itself over libusb (a CUPS queue with a usb:// device URI;
// the app runs under umockdev's preload, the printer in kuvari-usb-printer-emulator) — on
// the local platform with accelerated demo orders, for hours, while on a schedule the
// platform is stopped or hung (SIGSTOP) in turn, the serial printer is restarted, the
// page's web process is killed, the app's data folder fills up for a minute, the operator
// signs out and in again, the print server (cupsd) is stopped for 30 s and started again
// on its own queues and spool, and the USB printer is unplugged for 30 s. Prints, once a
// minute, the app's memory (PSS of its processes), open file descriptors and threads, and
// at the end their least-squares slopes per hour and, for all orders and for each station
// (the orders with items of its categories), the orders placed, printed, marked not
// printed, lost (neither printed nor marked: must be 0) and printed twice. Items of a
// station whose ticket went out while the menu's categories could not be read print on
// the first station ("at Cozinha instead", not lost).
//   node bench/soak.mjs [minutes=120] [order every s=20] [platform fault every min=20]
//                       [printer restart every min=15] [web process killed every min=25]
//                       [disk full every min=30] [sign-out and in every min=40]
//                       [print server restart every min=35] [USB printer unplugged every min=45]
// Any interval of 0 leaves that fault out (its station still prints). Without the emulator
// (built only where umockdev's library is installed) the "Doces" station is left out.
// The app is signed in through the driver, then runs undriven, as an operator runs it (a driven
// page's session ends with its web process): its own order poll (30 s), an operator who presses
// Esc every 10 s (closing a print error or the print dialog it left open) and signs out and in
// with the mouse and keyboard at the places the driven page showed (xdotool), and the print marks
// read from the page's storage on disk (needs the sqlite3 command). The full disk needs root (the
// data folder is then a tmpfs of its own); without it that fault is left out.
// KUVARI_SOAK_PLATFORM_ARGS adds options to the platform (e.g. "--token-ttl 120" makes the session
// renew itself many times). Needs scripts/build.sh first (uses build/app unless KUVARI_BUILD_DIR says otherwise).
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { startUndrivenApp, webProcessesOf } from "../e2e/support/app-process.mjs";
import { freePort, startDesktopApp } from "../e2e/support/desktop.mjs";
import { enableAutoAccept, signInToBoard, waitFor } from "../e2e/support/desktop-board.mjs";
import { boardSpots, confirmSpot, loginSpots, Operator } from "./support/operator.mjs";
import { writeStations } from "../e2e/support/app-settings.mjs";
import { buildDir, platformBinary } from "../e2e/support/paths.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD } from "../e2e/support/platform.mjs";
import { cupsFixture, startPrivateCupsd } from "../e2e/support/private-cupsd.mjs";
import { preferSerialPrinter, startSerialPrinter } from "../e2e/support/serial-printer.mjs";
import { adminGet, demoStorefront, ownerToken } from "../e2e/support/storefront-orders.mjs";
import { readPageStorage } from "./support/page-storage.mjs";
import { descendants, pssKiB } from "./support/processes.mjs";
import { startUsbPrinter } from "./support/usb-printer.mjs";

const [
  minutes = 120,
  orderEvery = 20,
  platformEvery = 20,
  printerEvery = 15,
  pageEvery = 25,
  diskEvery = 30,
  signOutEvery = 40,
  cupsdEvery = 35,
  usbEvery = 45,
] = process.argv.slice(2).map(Number);
const PLATFORM_DOWN_MS = 60_000;
const PRINTER_DOWN_MS = 30_000;
const DISK_FULL_MS = 60_000;
const CUPSD_DOWN_MS = 30_000;
const USB_UNPLUGGED_MS = 30_000;
const usbEmulator = path.join(buildDir, "printing/cups/kuvari-usb-printer-emulator");
const withUsb = fs.existsSync(usbEmulator);
// The first station takes what the others do not claim; the others print on 58 mm paper.
const STATIONS = [
  { name: "Cozinha", copies: 1, categories: [] },
  { name: "Bar", destination: { transport: "cups", target: "Bar" }, paperWidth: 58, copies: 1, categories: ["beer", "soda"] },
  ...(withUsb
    ? [{ name: "Doces", destination: { transport: "cups", target: "Doces" }, paperWidth: 58, copies: 1, categories: ["dessert", "acai"] }]
    : []),
];
// The first fault of a kind comes after its interval; 0 means never.
const firstAt = (start, everyMin) => (everyMin > 0 ? start + everyMin * 60_000 : Infinity);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-soak-"));
const dataHome = path.join(dir, "data");
const platformData = path.join(dir, "platform");
const port = await freePort();
const platformUrl = `http://127.0.0.1:${port}`;
// The operator at the counter: a few seconds after a print error or the print dialog it left open
// appears, closes it, as someone busy in the kitchen would (Esc does nothing on the bare board).
const OPERATOR_EVERY_MS = 10_000;
// Order id → printed (true) or marked not printed (false), as the page keeps them. Sign-out wipes
// the page's marks, so every mark seen is kept here.
const marksSeen = {};
function printMarkMap() {
  const storage = readPageStorage(dataHome);
  const user = storage.get("kuvari.active_auth_user_id");
  const prefix = `kuvari.order_print_status.${user}.`;
  const now = Object.assign({}, ...[...storage].filter(([key]) => key.startsWith(prefix)).map(([, value]) => JSON.parse(value)));
  return Object.assign(marksSeen, now);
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
    // Hung, not gone: connections are accepted and nothing is answered.
    hang: () => child.kill("SIGSTOP"),
    wake: () => child.kill("SIGCONT"),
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

// The app's data folder on a small disk of its own, so that it can be filled without touching the machine's.
function mountDataDisk() {
  fs.mkdirSync(dataHome, { recursive: true });
  if (process.getuid?.() !== 0) return false;
  execFileSync("mount", ["-t", "tmpfs", "-o", "size=256m", "kuvari-soak", dataHome]);
  return true;
}
function fillDataDisk() {
  const filler = path.join(dataHome, "filler");
  const { bavail, bsize } = fs.statfsSync(dataHome);
  execFileSync("fallocate", ["-l", String(bavail * bsize), filler]);
  return () => fs.rmSync(filler, { force: true });
}

// Least-squares slope of `values` against `hours`.
function slopePerHour(hours, values) {
  const n = hours.length;
  const mx = hours.reduce((a, b) => a + b, 0) / n;
  const my = values.reduce((a, b) => a + b, 0) / n;
  const sxy = hours.reduce((sum, x, i) => sum + (x - mx) * (values[i] - my), 0);
  const sxx = hours.reduce((sum, x) => sum + (x - mx) ** 2, 0);
  return sxx > 0 ? sxy / sxx : 0;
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

const diskOfItsOwn = mountDataDisk();
let platform = await startPlatformProcess(orderEvery);
let printer = await startPrinter();
preferSerialPrinter(dataHome, printer);
writeStations(dataHome, STATIONS);
const cupsd = await startPrivateCupsd();
await cupsd.addQueue("Bar", "capture:/bar", cupsFixture("receipt-XP-58.ppd"));
const usb = withUsb ? await startUsbPrinter(usbEmulator) : null;
if (usb) await cupsd.addQueue("Doces", usb.uri, cupsFixture("receipt-XP-58.ppd"));
const storefront = await demoStorefront(platformUrl);
const env = cupsd.env;
// Signed in through the driver, once more after a sign-out, to learn where the operator clicks.
const spots = {};
const driven = await startDesktopApp({ platformUrl, dataHome, env });
try {
  const { client } = driven;
  await signInToBoard(client, { email: DEMO_EMAIL, password: DEMO_PASSWORD });
  Object.assign(spots, await boardSpots(client));
  await driven.client.executeScript(
    `[...document.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent).trim() === 'Sair' && b.getBoundingClientRect().width > 0)?.click()`,
    [],
  );
  await waitFor(async () => (await client.getUrl()).includes("/login"), "the sign-in page after Sair", 20_000);
  await waitFor(async () => Object.values(Object.assign(spots, await loginSpots(client))).every(Boolean), "the sign-in form");
  await signInToBoard(client, { email: DEMO_EMAIL, password: DEMO_PASSWORD });
  // Wait for a backlog so that the switch asks, to learn where its "Continuar" is.
  const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
  const token = await ownerToken(platformUrl);
  await waitFor(async () => (await adminGet(platformUrl, token, ordersPath)).some((o) => o.status === "pending"), "a pending order", 120_000);
  await new Promise((r) => setTimeout(r, 3000));
  await client.executeScript(`document.querySelector('[data-testid="auto-accept-switch"]').click()`, []);
  await waitFor(async () => (spots.confirm = await confirmSpot(client)), "the backlog question");
  await enableAutoAccept(client);
  for (const [name, spot] of Object.entries(spots)) if (!spot) throw new Error(`the operator's ${name} was not found`);
} finally {
  await driven.stop();
}
// Only the undriven app runs under umockdev's preload: the USB printer is for the soak itself.
const app = await startUndrivenApp({ platformUrl, dataHome, env: { ...env, ...usb?.env } });
const operator = new Operator(app.display, dataHome, spots);
const started = Date.now();
const samples = [];
try {
  const every = (what, min, extra = "") => (min > 0 ? `${what} every ${min} min${extra}` : `no ${what}`);
  log([
    `soak for ${minutes} min: an order every ${orderEvery} s`,
    every("platform fault (stopped or hung in turn)", platformEvery, ` (for ${PLATFORM_DOWN_MS / 1000} s)`),
    every("serial printer restart", printerEvery, ` (gone ${PRINTER_DOWN_MS / 1000} s)`),
    every("web process kill", pageEvery),
    diskOfItsOwn ? every("full data disk", diskEvery, ` (for ${DISK_FULL_MS / 1000} s)`) : "no full data disk (needs root)",
    every("sign-out and in", signOutEvery),
    every("print server restart", cupsdEvery, ` (gone ${CUPSD_DOWN_MS / 1000} s)`),
    usb ? every("USB printer unplug", usbEvery, ` (for ${USB_UNPLUGGED_MS / 1000} s)`) : "no USB printer (kuvari-usb-printer-emulator not built)",
  ].join(", "));
  const end = started + minutes * 60_000;
  let nextPlatform = firstAt(started, platformEvery);
  let nextPrinter = firstAt(started, printerEvery);
  let nextPage = firstAt(started, pageEvery);
  let nextDisk = diskOfItsOwn ? firstAt(started, diskEvery) : Infinity;
  let nextSignOut = firstAt(started, signOutEvery);
  let nextCupsd = firstAt(started, cupsdEvery);
  let nextUsb = usb ? firstAt(started, usbEvery) : Infinity;
  let nextSample = started + 60_000; // once the app is up
  let nextGlance = started;
  let glances = 0;
  let pageKills = 0;
  let platformFaults = 0;
  let signOuts = 0;
  let diskFulls = 0;
  let cupsdRestarts = 0;
  let usbUnplugs = 0;
  let emptyDisk = null;
  let diskBackAt = Infinity;
  while (Date.now() < end) {
    const now = Date.now();
    if (now >= nextGlance) {
      operator.glance();
      glances++;
      nextGlance += OPERATOR_EVERY_MS;
    }
    if (now >= nextSample) {
      const s = sample(app.pid);
      samples.push({ hours: (now - started) / 3_600_000, ...s });
      log(`app PSS ${s.pssMiB.toFixed(1)} MiB, fds ${s.fds}, threads ${s.threads}`);
      nextSample += 60_000;
      await watchStalls().catch((error) => log(`stall watch failed: ${error.message}`));
    }
    if (now >= nextDisk) {
      emptyDisk = fillDataDisk();
      diskBackAt = now + DISK_FULL_MS;
      diskFulls++;
      log("data disk: full");
      nextDisk += diskEvery * 60_000;
    }
    if (now >= diskBackAt) {
      emptyDisk();
      diskBackAt = Infinity;
      log("data disk: space again");
    }
    if (now >= nextSignOut && diskBackAt === Infinity) {
      printMarkMap();
      // The operator's hands failing is not the app failing: note it, and try again in two minutes.
      const done = await operator.signOutAndIn({ email: DEMO_EMAIL, password: DEMO_PASSWORD }).then(
        () => true,
        (error) => {
          const shot = path.join(os.tmpdir(), `kuvari-soak-${Date.now()}.png`);
          operator.screenshot(shot);
          log(`operator: ${error.message}; trying again in 2 minutes (the screen: ${shot})`);
          return false;
        },
      );
      if (done) {
        signOuts++;
        log("operator: signed out, signed in and turned automatic acceptance on again");
        nextSignOut += signOutEvery * 60_000;
      } else {
        nextSignOut = Date.now() + 120_000;
      }
    }
    if (now >= nextPage) {
      await killWebProcess(app.pid);
      pageKills++;
      log("web process: killed, and a new one started");
      nextPage += pageEvery * 60_000;
    }
    if (now >= nextPlatform) {
      if (platformFaults++ % 2 === 0) {
        log("platform: stopped");
        await platform.stop();
        await new Promise((r) => setTimeout(r, PLATFORM_DOWN_MS));
        platform = await startPlatformProcess(orderEvery);
        log("platform: started again");
      } else {
        log("platform: hung");
        platform.hang();
        await new Promise((r) => setTimeout(r, PLATFORM_DOWN_MS));
        platform.wake();
        log("platform: answering again");
      }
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
    if (now >= nextCupsd) {
      log("print server: stopped");
      await cupsd.halt();
      await new Promise((r) => setTimeout(r, CUPSD_DOWN_MS));
      await cupsd.start();
      cupsdRestarts++;
      log("print server: started again");
      nextCupsd += cupsdEvery * 60_000;
    }
    if (now >= nextUsb) {
      log("USB printer: unplugged");
      await usb.unplug();
      await new Promise((r) => setTimeout(r, USB_UNPLUGGED_MS));
      await usb.plug();
      usbUnplugs++;
      log("USB printer: plugged back");
      nextUsb += usbEvery * 60_000;
    }
    await new Promise((r) => setTimeout(r, 1000));
  }

  if (diskBackAt !== Infinity) emptyDisk();
  // No more new orders; let the board work through what is pending (its poll is 30 s).
  await platform.stop();
  platform = await startPlatformProcess(0);
  const token = await ownerToken(platformUrl);
  const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
  await waitFor(
    async () => {
      operator.glance();
      glances++;
      const marks = printMarkMap();
      const orders = await adminGet(platformUrl, token, ordersPath);
      return orders.every((o) => o.status !== "pending" || marks[o.id] === false);
    },
    "every order accepted or marked not printed",
    180_000,
  ).catch(() => log("some orders were still pending, unmarked, after 3 minutes"));
  await new Promise((r) => setTimeout(r, 5000));

  const orders = (await adminGet(platformUrl, token, ordersPath)).filter((o) => Date.parse(o.created_at) >= started);
  const marks = printMarkMap();
  const numberOf = (o) => (o.daily_number > 0 ? o.daily_number : o.number);
  const streams = [
    [printed.map((p) => Buffer.from(p.bytes()).toString("latin1")).join("")],
    cupsd.capturesOf("Bar").map((c) => c.bytes.toString("latin1")),
    ...(usb ? [[(await usb.bytes()).toString("latin1")]] : []),
  ];
  const tickets = streams.map(ticketsIn);
  // As the app routes: a category no other station claims goes to the first.
  const stationOfCategory = (category) => Math.max(0, STATIONS.findIndex((st, i) => i > 0 && st.categories.includes(category)));
  const categoryOf = new Map(storefront.dishes.map((d) => [d.id, d.category]));
  const stationOf = (item) => stationOfCategory(categoryOf.get(item.dish_id));
  const dishesOf = (index) => storefront.dishes.filter((d) => stationOfCategory(d.category) === index);
  // A station's items printed on the kitchen's ticket: the menu's categories were not at hand for that print.
  const atKitchen = (index) => (o) =>
    (tickets[0].get(numberOf(o)) ?? []).some((ticket) => dishesOf(index).some((d) => ticket.text.includes(d.name)));
  const stations = STATIONS.map((st, index) =>
    account(
      st.name,
      orders.filter((o) => (index === 0 && o.items.length === 0) || o.items.some((i) => stationOf(i) === index)),
      tickets[index],
      index === 0 ? undefined : atKitchen(index),
    ),
  );
  const failedAt = (o, key) => stations.some((st) => st[key].includes(o));
  const lost = orders.filter((o) => failedAt(o, "lost"));
  const twice = orders.filter((o) => failedAt(o, "twice"));
  const markedNotPrinted = orders.filter((o) => !failedAt(o, "lost") && failedAt(o, "marked"));
  const printedEverywhere = orders.filter((o) => !failedAt(o, "lost") && !failedAt(o, "marked"));

  // Order number → its tickets over these streams: the text from its "Comanda #" to the next, and
  // whether its head said "REIMPRESSÃO" (a print the app knew to be a second one).
  function ticketsIn(texts) {
    const tickets = new Map();
    for (const text of texts) {
      const starts = [...text.matchAll(/Comanda #(\d+)/g)];
      starts.forEach((m, i) => {
        const ticket = {
          text: text.slice(m.index, starts[i + 1]?.index ?? text.length),
          reprint: text.slice(Math.max(0, m.index - 120), m.index).includes("REIMPRESS"),
        };
        tickets.set(Number(m[1]), [...(tickets.get(Number(m[1])) ?? []), ticket]);
      });
    }
    return tickets;
  }
  // One station's orders (those with items of its categories) against the tickets at its printer.
  function account(name, expected, tickets, printedElsewhere = () => false) {
    const count = (o) => tickets.get(numberOf(o))?.length ?? 0;
    const unprinted = expected.filter((o) => count(o) === 0);
    const elsewhere = unprinted.filter(printedElsewhere);
    const rest = unprinted.filter((o) => !elsewhere.includes(o));
    const wanted = new Set(expected.map(numberOf));
    return {
      name,
      ticketsOf: (o) => tickets.get(numberOf(o)) ?? [],
      placed: expected,
      printed: expected.filter((o) => count(o) > 0),
      elsewhere,
      marked: rest.filter((o) => marks[o.id] === false),
      lost: rest.filter((o) => marks[o.id] !== false),
      twice: expected.filter((o) => count(o) > 1),
      strays: [...tickets.keys()].filter((n) => !wanted.has(n) && orders.some((o) => numberOf(o) === n)),
    };
  }

  const s = sample(app.pid);
  log(`app at the end: PSS ${s.pssMiB.toFixed(1)} MiB, fds ${s.fds}, threads ${s.threads}`);
  const hours = samples.map((x) => x.hours);
  const slope = (key) => slopePerHour(hours, samples.map((x) => x[key])).toFixed(2);
  console.log(`slopes per hour over ${samples.length} samples: PSS ${slope("pssMiB")} MiB, fds ${slope("fds")}, ` +
    `threads ${slope("threads")}`);
  console.log(`orders placed ${orders.length}, printed ${printedEverywhere.length}, ` +
    `marked not printed ${markedNotPrinted.length}, lost ${lost.length}, printed twice ${twice.length}; ` +
    `web process killed ${pageKills} times, platform stopped or hung ${platformFaults} times, data disk full ` +
    `${diskFulls} times, signed out and in ${signOuts} times, print server restarted ${cupsdRestarts} times, ` +
    `USB printer unplugged ${usbUnplugs} times; ` +
    `the operator pressed Esc ${glances} times`);
  for (const st of stations) {
    console.log(`station ${st.name}: placed ${st.placed.length}, printed ${st.printed.length}, ` +
      (st.name !== STATIONS[0].name ? `at ${STATIONS[0].name} instead ${st.elsewhere.length}, ` : "") +
      `marked not printed ${st.marked.length}, lost ${st.lost.length}, printed twice ${st.twice.length}` +
      (st.strays.length ? `; tickets of orders without its items ${st.strays.length}` : ""));
    for (const o of st.twice) {
      const reprints = st.ticketsOf(o).filter((t) => t.reprint).length;
      console.log(`  printed twice at ${st.name} #${numberOf(o)} (${o.status}, placed ${o.created_at}; ` +
        `${st.ticketsOf(o).length} tickets, ${reprints} marked as a reprint)`);
    }
    for (const o of st.lost) console.log(`  lost at ${st.name} #${numberOf(o)} (${o.status}, placed ${o.created_at})`);
  }
  if (lost.length) console.log(`the app's standard error:\n${app.stderr().slice(-4000)}`);
} finally {
  await app.stop();
  for (const p of printed) p.stop();
  await cupsd.stop();
  await usb?.stop();
  platform.wake();
  await platform.stop();
  if (diskOfItsOwn) execFileSync("umount", ["-l", dataHome]);
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

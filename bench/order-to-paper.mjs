#!/usr/bin/env node
// From a storefront order to the last ticket byte at the printer, in the real app with
// automatic acceptance on. The order poll is shortened through the runtime configuration; the
// wait for the next poll is measured from the page's own resource timings and taken out, leaving
// the app's share: the poll's request, the provider, the print queue, the print dialog's checks,
// the encoding and the native write (which, on a serial port, pauses a fixed 200 ms before
// writing). The printer is a serial one on a pseudo-terminal, or a Bluetooth one behind the
// simulated adapter (its arrival times polled from its output file every 2 ms).
// The printer either answers status requests ("ok") or never does ("silent"): the app asks a
// silent printer once and then prints to it as it did before status requests existed, so the
// difference between the two runs is what asking costs.
// With "stations", two kitchen stations take each order of a dish and a drink: "Cozinha" on the
// serial printer and "Bar" on a queue of a private CUPS scheduler (support/two-stations.mjs); the
// figure is the time until both tickets are at their printers, and the app's share beyond each
// printer's own pause (the serial 200 ms; the spooler's road from `lp` to its backend, measured by
// hand before the orders).
//   node bench/order-to-paper.mjs [orders=20] [pollMs=500] [status=ok|silent] [transport=serial|bluetooth|stations]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  preferBluetoothPrinter,
  startBluetoothPrinter,
} from "../e2e/support/bluetooth-printer.mjs";
import { invokeFromPage, startDesktopApp } from "../e2e/support/desktop.mjs";
import {
  cupsWithoutQueues,
  enableAutoAccept,
  signInToBoard,
  waitFor,
  waitUntilSettled,
} from "../e2e/support/desktop-board.mjs";
import { expectedTicketBytes } from "../e2e/support/kitchen-ticket.mjs";
import {
  DEMO_EMAIL,
  DEMO_PASSWORD,
  startPlatform,
} from "../e2e/support/platform.mjs";
import {
  preferSerialPrinter,
  startSerialPrinter,
} from "../e2e/support/serial-printer.mjs";
import {
  adminGet,
  demoStorefront,
  placeOrder,
} from "../e2e/support/storefront-orders.mjs";
import {
  placeDishAndDrink,
  STATIONS,
  startBarQueue,
  stationTickets,
} from "./support/two-stations.mjs";

const ORDERS = Number(process.argv[2] ?? 20);
const POLL_MS = Number(process.argv[3] ?? 500);
const STATUS = process.argv[4] ?? "ok";
const TRANSPORT = process.argv[5] ?? "serial";
const BLUETOOTH = TRANSPORT === "bluetooth";
const TWO_STATIONS = TRANSPORT === "stations";
const SETTLE_BEFORE_WRITE_MS = BLUETOOTH ? 0 : 200;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => `${ms.toFixed(0).padStart(5)} ms`;

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-order-bench-"));
const dataHome = path.join(dir, "data");
let platform;
let printer;
let app;
let bar = null;
try {
  if (BLUETOOTH) {
    printer = startBluetoothPrinter(dataHome, { status: STATUS });
    preferBluetoothPrinter(dataHome, printer);
  } else {
    printer = await startSerialPrinter(dir, { status: STATUS });
    preferSerialPrinter(dataHome, printer);
  }
  if (TWO_STATIONS) bar = await startBarQueue();
  platform = await startPlatform({ demo: true });
  const storefront = await demoStorefront(platform.url);
  app = await startDesktopApp({
    platformUrl: platform.url,
    dataHome,
    env: bar?.cupsd.env ?? cupsWithoutQueues(dir),
  });
  const { client } = app;
  await signInToBoard(client, {
    email: DEMO_EMAIL,
    password: DEMO_PASSWORD,
    pollMs: POLL_MS,
  });
  if (TWO_STATIONS) {
    const stored = await invokeFromPage(client, "print_set_stations", {
      stations: STATIONS,
    });
    if (!stored.ok) throw new Error(stored.message);
  }
  await enableAutoAccept(client);
  // A serial connect sends ESC @; a Bluetooth one sends nothing.
  const connected = BLUETOOTH
    ? async () =>
        (await invokeFromPage(client, "bt_connection_status")).value
          ?.connected === true
    : () => printer.bytes().length >= 2;
  await waitFor(connected, "the printer connection", 20_000);
  // The demo's own pending orders are accepted (and printed) first.
  const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
  await waitUntilSettled({
    pendingCount: async () =>
      (await adminGet(platform.url, storefront.token, ordersPath)).filter(
        (o) => o.status === "pending",
      ).length,
    printedLength: () =>
      printer.bytes().length + (bar?.cupsd.pendingCount() ?? 0),
  });
  while (bar?.cupsd.pendingCount() > 0) await bar.cupsd.waitForCapture();
  await client.executeScript(
    "performance.setResourceTimingBufferSize(100000)",
    [],
  );

  const pollStarts = async (from) =>
    client.executeScript(
      `return performance.getEntriesByType('resource')
         .filter((e) => /\\/restaurants\\/[^/]+\\/orders(\\?|$)/.test(e.name))
         .map((e) => performance.timeOrigin + e.startTime)
         .filter((t) => t >= arguments[0]);`,
      [from],
    );

  // The spooler's own road for a ticket of the bar's size, before any order.
  const barPause = bar ? await bar.ownPause(new Array(600).fill(0x41)) : 0;

  const samples = [];
  const requestsBefore = printer.statusRequests?.();
  let attempts = 0;
  while (samples.length < ORDERS && attempts < ORDERS * 2) {
    attempts += 1;
    const offset = printer.bytes().length;
    // Start just after a poll, so that the order waits for the next one.
    const postStart = Date.now();
    const customer = `Cliente ${attempts}`;
    const placed = TWO_STATIONS
      ? await placeDishAndDrink(platform.url, storefront, customer)
      : await placeOrder(platform.url, storefront, {
          customer,
          index: attempts,
        });
    const postEnd = Date.now();
    const listed = (
      await adminGet(
        platform.url,
        storefront.token,
        `/restaurants/${storefront.restaurantId}/orders`,
      )
    ).find((order) => order.id === placed.id);
    const tickets = TWO_STATIONS
      ? await stationTickets(listed, storefront)
      : { kitchen: await expectedTicketBytes(listed, 80), bar: null };
    const expected = tickets.kitchen;
    await waitFor(
      () => printer.bytes().length >= offset + expected.length,
      `ticket ${attempts}`,
      30_000,
    );
    const lastByte = printer.arrivalOf(offset + expected.length - 1);
    const barJob = bar ? await bar.cupsd.waitForCapture(30_000) : null;
    const starts = await pollStarts(postStart - 1);
    // A poll that started while the order was being written may or may not have seen it.
    if (starts.some((t) => t <= postEnd)) continue;
    const pollStart = Math.min(...starts);
    const sameBytes = printer
      .bytes()
      .slice(offset, offset + expected.length)
      .every((b, i) => b === expected[i]);
    if (!sameBytes)
      throw new Error(`ticket ${attempts} differs from the encoder's bytes`);
    const kitchen = {
      app: lastByte - pollStart,
      beyond: lastByte - pollStart - SETTLE_BEFORE_WRITE_MS,
    };
    let both = kitchen;
    if (barJob) {
      const sameBar =
        barJob.queue === "Bar" &&
        barJob.bytes.length === tickets.bar.length &&
        barJob.bytes.every((b, i) => b === tickets.bar[i]);
      if (!sameBar)
        throw new Error(
          `the bar's ticket ${attempts} differs from the encoder's bytes`,
        );
      const barAt = bar.arrival(barJob);
      both = {
        app: Math.max(lastByte, barAt) - pollStart,
        // Each printer's own pause taken from its own road; the later one is the order's.
        beyond: Math.max(kitchen.beyond, barAt - pollStart - barPause),
        kitchen: lastByte - pollStart,
        bar: barAt - pollStart,
      };
    }
    samples.push({
      wait: pollStart - postEnd,
      ...both,
      total: Math.max(lastByte, barJob ? bar.arrival(barJob) : 0) - postStart,
    });
    await new Promise((resolve) =>
      setTimeout(resolve, 200 + Math.random() * POLL_MS),
    );
  }

  const of = (key) => samples.map((s) => s[key]);
  const printers = TWO_STATIONS
    ? 'two stations: "Cozinha" on a serial printer on a pseudo-terminal, "Bar" on a private cupsd queue'
    : BLUETOOTH
      ? "Bluetooth printer behind the simulated adapter"
      : "serial printer on a pseudo-terminal";
  console.log(
    `order → paper, ${samples.length} orders, poll every ${POLL_MS} ms, ${printers}, status "${STATUS}", load ${os.loadavg()[0].toFixed(1)} at the end`,
  );
  if (!BLUETOOTH) {
    console.log(
      `  status queries that reached the printer while measuring: ${printer.statusRequests() - requestsBefore} (four per request; readiness checks included)`,
    );
  }
  console.log(`  waiting for the next poll  median ${fmt(median(of("wait")))}`);
  const last = TWO_STATIONS ? "both tickets at their printers" : "last byte";
  console.log(
    `  app's share (poll → ${last})  median ${fmt(median(of("app")))}  min ${fmt(Math.min(...of("app")))}  max ${fmt(Math.max(...of("app")))}`,
  );
  if (TWO_STATIONS) {
    console.log(
      `    kitchen's last byte  median ${fmt(median(of("kitchen")))};  bar's ticket at its backend  median ${fmt(median(of("bar")))}`,
    );
    console.log(
      `  printers' own pauses: serial ${SETTLE_BEFORE_WRITE_MS} ms before writing; the spooler, \`lp\` to backend, ${fmt(barPause)} (median of 7, by hand)`,
    );
  } else {
    console.log(
      `  of which the transport's fixed pause before writing: ${SETTLE_BEFORE_WRITE_MS} ms`,
    );
  }
  console.log(
    `  app's share beyond ${TWO_STATIONS ? "each printer's pause" : "that pause"}  median ${fmt(median(of("beyond")))}  max ${fmt(Math.max(...of("beyond")))}  (goal: under 1000 ms)`,
  );
  console.log(`  order → ${last} (total)  median ${fmt(median(of("total")))}`);
  const slowest = samples
    .map((sample, at) => `#${at + 1} ${sample.app.toFixed(0)} ms`)
    .sort((a, b) => Number(b.split(" ")[1]) - Number(a.split(" ")[1]))
    .slice(0, 3);
  console.log(`  slowest (poll → ${last}): ${slowest.join(", ")}`);
} finally {
  await app?.stop();
  printer?.stop();
  await platform?.stop();
  await bar?.cupsd.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}

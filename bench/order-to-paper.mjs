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
//   node bench/order-to-paper.mjs [orders=20] [pollMs=500] [status=ok|silent] [transport=serial|bluetooth]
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

const ORDERS = Number(process.argv[2] ?? 20);
const POLL_MS = Number(process.argv[3] ?? 500);
const STATUS = process.argv[4] ?? "ok";
const TRANSPORT = process.argv[5] ?? "serial";
const BLUETOOTH = TRANSPORT === "bluetooth";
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
try {
  if (BLUETOOTH) {
    printer = startBluetoothPrinter(dataHome, { status: STATUS });
    preferBluetoothPrinter(dataHome, printer);
  } else {
    printer = await startSerialPrinter(dir, { status: STATUS });
    preferSerialPrinter(dataHome, printer);
  }
  platform = await startPlatform({ demo: true });
  const storefront = await demoStorefront(platform.url);
  app = await startDesktopApp({
    platformUrl: platform.url,
    dataHome,
    env: cupsWithoutQueues(dir),
  });
  const { client } = app;
  await signInToBoard(client, {
    email: DEMO_EMAIL,
    password: DEMO_PASSWORD,
    pollMs: POLL_MS,
  });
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
    printedLength: () => printer.bytes().length,
  });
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

  const samples = [];
  const requestsBefore = printer.statusRequests?.();
  let attempts = 0;
  while (samples.length < ORDERS && attempts < ORDERS * 2) {
    attempts += 1;
    const offset = printer.bytes().length;
    // Start just after a poll, so that the order waits for the next one.
    const postStart = Date.now();
    const placed = await placeOrder(platform.url, storefront, {
      customer: `Cliente ${attempts}`,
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
    const expected = await expectedTicketBytes(listed, 80);
    await waitFor(
      () => printer.bytes().length >= offset + expected.length,
      `ticket ${attempts}`,
      30_000,
    );
    const lastByte = printer.arrivalOf(offset + expected.length - 1);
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
    samples.push({
      wait: pollStart - postEnd,
      app: lastByte - pollStart,
      total: lastByte - postStart,
    });
    await new Promise((resolve) =>
      setTimeout(resolve, 200 + Math.random() * POLL_MS),
    );
  }

  console.log(
    `order → paper, ${samples.length} orders, poll every ${POLL_MS} ms, ${BLUETOOTH ? "Bluetooth printer behind the simulated adapter" : "serial printer on a pseudo-terminal"}, status "${STATUS}"`,
  );
  if (!BLUETOOTH) {
    console.log(
      `  status queries that reached the printer while measuring: ${printer.statusRequests() - requestsBefore} (four per request; readiness checks included)`,
    );
  }
  console.log(
    `  waiting for the next poll  median ${fmt(median(samples.map((s) => s.wait)))}`,
  );
  console.log(
    `  app's share (poll → last byte)  median ${fmt(median(samples.map((s) => s.app)))}  min ${fmt(Math.min(...samples.map((s) => s.app)))}  max ${fmt(Math.max(...samples.map((s) => s.app)))}`,
  );
  console.log(
    `  of which the transport's fixed pause before writing: ${SETTLE_BEFORE_WRITE_MS} ms`,
  );
  console.log(
    `  app's share beyond that pause  median ${fmt(median(samples.map((s) => s.app)) - SETTLE_BEFORE_WRITE_MS)}  (goal: under 1000 ms)`,
  );
  console.log(
    `  order → last byte (total)  median ${fmt(median(samples.map((s) => s.total)))}`,
  );
} finally {
  await app?.stop();
  printer?.stop();
  await platform?.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}

// A manual print from the order details in the real app, to a network-style queue of a private
// CUPS scheduler: the bytes the queue's backend receives are the ticket the encoder makes of that
// order at the width chosen in the dialog, and the queue is remembered as the preferred one.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { startDesktopApp } from "../support/desktop.mjs";
import {
  find,
  printMarks,
  signInToBoard,
  waitFor,
} from "../support/desktop-board.mjs";
import {
  expectedTicketBytes,
  loadTicketModule,
} from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import {
  DEMO_EMAIL,
  DEMO_PASSWORD,
  startPlatform,
} from "../support/platform.mjs";
import { cupsFixture, startPrivateCupsd } from "../support/private-cupsd.mjs";
import {
  adminGet,
  demoStorefront,
  placeOrder,
} from "../support/storefront-orders.mjs";

const QUEUE = "Cozinha_Rede";
const PAPER_WIDTH = 58;
const skip = missingBuild({ app: true });

// The print dialog, told apart from the order details under it by its title.
const PRINT_DIALOG =
  "//*[@role='dialog'][.//h2[normalize-space()='Imprimir comanda']]";
const button = (dialog, label) =>
  `${dialog}//button[normalize-space()='${label}']`;
const option = (label) => `//*[@role='option'][normalize-space()='${label}']`;

describe("CUPS printing from the desktop app", { skip }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-cups-e2e-"));
  const dataHome = path.join(dir, "data");
  let cupsd;
  let platform;
  let app;
  let order;

  before(async () => {
    cupsd = await startPrivateCupsd();
    await cupsd.addQueue(
      QUEUE,
      "capture:/kitchen",
      cupsFixture("receipt-XP-80.ppd"),
    );
    platform = await startPlatform({ demo: true });
    const storefront = await demoStorefront(platform.url);
    const placed = await placeOrder(platform.url, storefront, {
      customer: "Cliente da Fila",
    });
    const orders = await adminGet(
      platform.url,
      storefront.token,
      `/restaurants/${storefront.restaurantId}/orders`,
    );
    order = orders.find((entry) => entry.id === placed.id);
    await loadTicketModule();
    app = await startDesktopApp({
      platformUrl: platform.url,
      dataHome,
      env: cupsd.env,
    });
    await signInToBoard(app.client, {
      email: DEMO_EMAIL,
      password: DEMO_PASSWORD,
    });
  });

  after(async () => {
    await app?.stop();
    await platform?.stop();
    await cupsd?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  const click = async (selector, using = "xpath") =>
    app.client.elementClick(await find(app.client, selector, using));
  const choose = async (triggerId, label) => {
    await click(`#${triggerId}`, "css selector");
    await click(option(label));
    await waitFor(
      async () =>
        (await app.client.executeScript(
          "return document.getElementById(arguments[0]).textContent.trim()",
          [triggerId],
        )) === label,
      `${label} chosen`,
    );
  };
  const printButtonEnabled = () =>
    app.client.executeScript(
      `const b = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
       return b !== null && !b.disabled;`,
      [button(PRINT_DIALOG, "Imprimir")],
    );

  it("sends the encoder's bytes for the dialog's paper width to the queue and remembers it", async () => {
    const client = app.client;
    // Board in either layout: the order's own details button.
    await click(
      [`order-row-${order.id}`, `order-card-${order.id}`]
        .map((id) => `[data-testid="${id}"] [aria-label="Detalhes do pedido"]`)
        .join(", "),
      "css selector",
    );
    await click(button("//*[@role='dialog']", "Imprimir"));
    await find(client, PRINT_DIALOG, "xpath");

    await choose("print-destination", "USB (térmica)");
    // With the only queue of the system found, the wired printer is ready.
    await waitFor(printButtonEnabled, "the queue to be ready", 20_000);
    await choose("print-paper-width", `${PAPER_WIDTH} mm`);
    const { columnsForWidth, interpretEscPos } = await loadTicketModule();
    const preview = await client.executeScript(
      "return Array.from(document.querySelectorAll('[aria-label=\"Prévia da comanda\"] [data-paper-line]'), (line) => line.textContent)",
      [],
    );

    await click(button(PRINT_DIALOG, "Imprimir"));
    const job = await cupsd.waitForCapture();
    assert.equal(job.queue, QUEUE);
    assert.deepEqual(
      [...job.bytes],
      await expectedTicketBytes(order, PAPER_WIDTH),
    );
    // The preview showed the very lines the printer got.
    const printed = interpretEscPos(job.bytes, columnsForWidth(PAPER_WIDTH));
    assert.deepEqual(
      preview,
      printed
        .filter((row) => row.kind === "line")
        .map((row) => row.text || " "),
    );
    assert.ok(printed.every((row) => row.kind !== "unknown"));

    // Success: the order is marked printed and the dialog is ready again, without an error.
    await waitFor(
      async () =>
        (await printMarks(client, order.id)).includes(true) &&
        (await printButtonEnabled()),
      "the print to settle",
    );
    const alerts = await client.executeScript(
      "return [...document.querySelectorAll('[role=alertdialog]')].map((e) => e.innerText)",
      [],
    );
    assert.deepEqual(alerts, []);
    assert.equal(cupsd.pendingCount(), 0, "one job only");

    const stored = path.join(
      dataHome,
      "app.kuvari.adm",
      "cups-preferred-printer.json",
    );
    assert.equal(
      fs.readFileSync(stored, "utf8"),
      `{\n  "name": "${QUEUE}",\n  "displayName": "Cozinha Rede",\n  "paperWidth": ${PAPER_WIDTH}\n}`,
    );
  });
});

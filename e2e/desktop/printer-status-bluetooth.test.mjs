// The printer's own status in the real app with a Bluetooth printer (the simulated adapter) as
// the default printer and automatic acceptance on: a printer out of paper keeps the order pending
// and marked not printed while the board's notice says why; with new paper the next order prints.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  preferBluetoothPrinter,
  startBluetoothPrinter,
} from "../support/bluetooth-printer.mjs";
import { invokeFromPage, startDesktopApp } from "../support/desktop.mjs";
import {
  cupsWithoutQueues,
  enableAutoAccept,
  printMarks,
  signInToBoard,
  waitFor,
  waitUntilSettled,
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
import {
  adminGet,
  demoStorefront,
  placeOrder,
} from "../support/storefront-orders.mjs";

const POLL_MS = 1000;
const NO_PAPER = "Impressora sem papel — comandas não serão impressas.";
const skip = missingBuild({ app: true });

describe(
  "a Bluetooth printer's own status in the desktop app",
  { skip },
  () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kuvari-btstatus-e2e-"));
    const dataHome = path.join(dir, "data");
    let platform;
    let printer;
    let app;
    let storefront;

    before(async () => {
      printer = startBluetoothPrinter(dataHome);
      preferBluetoothPrinter(dataHome, printer);
      platform = await startPlatform({ demo: true });
      storefront = await demoStorefront(platform.url);
      app = await startDesktopApp({
        platformUrl: platform.url,
        dataHome,
        env: cupsWithoutQueues(dir),
      });
      await signInToBoard(app.client, {
        email: DEMO_EMAIL,
        password: DEMO_PASSWORD,
        pollMs: POLL_MS,
      });
      await enableAutoAccept(app.client);
      await loadTicketModule();
      await waitFor(
        async () =>
          (await invokeFromPage(app.client, "bt_connection_status")).value
            ?.connected === true,
        "the printer connection",
        20_000,
      );
      await waitUntilSettled({
        pendingCount: async () =>
          (await orders()).filter((o) => o.status === "pending").length,
        printedLength: () => printer.bytes().length,
      });
    });

    after(async () => {
      await app?.stop();
      printer?.stop();
      await platform?.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    });

    const orders = () =>
      adminGet(
        platform.url,
        storefront.token,
        `/restaurants/${storefront.restaurantId}/orders`,
      );
    const statusOf = async (id) => (await orders()).find((o) => o.id === id);
    const pageText = () =>
      app.client.executeScript("return document.body.innerText", []);
    // The readiness check runs every 15 s; the window becoming visible runs one now.
    const checkReadiness = () =>
      app.client.executeScript(
        "document.dispatchEvent(new Event('visibilitychange'))",
        [],
      );
    const clickButton = (label) =>
      app.client.executeScript(
        `const b = [...document.querySelectorAll('[role=alertdialog] button, [role=dialog] button')]
         .find((button) => button.textContent.trim() === arguments[0]);
       b?.click();
       return !!b;`,
        [label],
      );

    it("keeps the order pending and not printed while the printer has no paper, then prints the next", async () => {
      printer.setStatus("paper-end");
      await checkReadiness();
      await waitFor(
        async () => (await pageText()).includes(NO_PAPER),
        "the no-paper notice",
        20_000,
      );

      const before = printer.bytes().length;
      const placed = await placeOrder(platform.url, storefront, {
        customer: "Cliente Sem Papel BT",
      });
      await waitFor(
        async () =>
          (await pageText()).includes(
            "Impressora sem papel. Troque a bobina e tente de novo.",
          ),
        "the print failure",
        30_000,
      );
      assert.equal((await statusOf(placed.id)).status, "pending");
      assert.deepEqual(await printMarks(app.client, placed.id), [false]);
      assert.equal(printer.bytes().length, before, "nothing reached the paper");
      const marker = await app.client.executeScript(
        'return !!document.querySelector(`[data-testid="order-row-${arguments[0]}"] [aria-label="Comanda não impressa"]`)',
        [placed.id],
      );
      assert.equal(marker, true);

      // New paper; the operator closes the failed print.
      printer.setStatus("ok");
      await waitFor(() => clickButton("Entendi"), "the alert's button");
      await waitFor(() => clickButton("Fechar"), "the dialog's close button");
      await checkReadiness();
      await waitFor(
        async () => !(await pageText()).includes(NO_PAPER),
        "the notice to go",
        20_000,
      );

      const printedBefore = printer.bytes().length;
      const next = await placeOrder(platform.url, storefront, {
        customer: "Cliente Com Papel BT",
      });
      const listed = await statusOf(next.id);
      await waitFor(
        async () => (await statusOf(next.id)).status === "preparing",
        "the acceptance",
        30_000,
      );
      const expected = await expectedTicketBytes(listed, 80);
      await waitFor(
        () => printer.bytes().length >= printedBefore + expected.length,
        "the ticket",
      );
      assert.deepEqual(printer.bytes().slice(printedBefore), expected);
      assert.deepEqual(await printMarks(app.client, next.id), [true]);
      assert.equal((await statusOf(placed.id)).status, "pending");
    });
  },
);

// The printer's own status in the real app, with a serial printer as the default printer and
// automatic acceptance on: a printer out of paper keeps the order pending and marked not printed
// while the board's notice says why; with new paper the next order prints and moves on. A printer
// that never answers is printed to as before and is not asked again.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { invokeFromPage } from "../support/desktop.mjs";
import { printMarks, waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { expectedTicketBytes } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { adminGet, placeOrder } from "../support/storefront-orders.mjs";
import { startSerialBoard } from "../support/serial-board.mjs";

const NO_PAPER = "Impressora sem papel — comandas não serão impressas.";
const skip = missingBuild({ app: true });

describe("the printer's own status in the desktop app", { skip }, () => {
  let board;
  let platform;
  let printer;
  let app;
  let storefront;

  before(async () => {
    board = await startSerialBoard("kuvari-status-e2e-");
    ({ platform, printer, app, storefront } = board);
    await waitFor(
      () => printer.bytes().length >= 2,
      "the printer connection",
      20_000,
    );
    await waitUntilSettled({
      pendingCount: async () =>
        (await orders()).filter((o) => o.status === "pending").length,
      printedLength: () => printer.bytes().length,
    });
  });

  after(() => board?.stop());

  const orders = () =>
    adminGet(
      platform.url,
      storefront.token,
      `/restaurants/${storefront.restaurantId}/orders`,
    );
  const statusOf = async (id) => (await orders()).find((o) => o.id === id);
  const pageText = () =>
    app.client.executeScript("return document.body.innerText", []);
  const rowText = (id) =>
    app.client.executeScript(
      'return document.querySelector(`[data-testid="order-row-${arguments[0]}"]`)?.innerText ?? null',
      [id],
    );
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
  const printsAndMovesOn = async (customer) => {
    const before = printer.bytes().length;
    const placed = await placeOrder(platform.url, storefront, { customer });
    const listed = await statusOf(placed.id);
    await waitFor(
      async () => (await statusOf(placed.id)).status === "preparing",
      "the acceptance",
      30_000,
    );
    const expected = await expectedTicketBytes(listed, 80);
    await waitFor(
      () => printer.bytes().length >= before + expected.length,
      "the ticket",
    );
    assert.deepEqual(printer.bytes().slice(before), expected);
    assert.deepEqual(await printMarks(app.client, placed.id), [true]);
  };

  it("keeps the order pending and not printed while the printer has no paper, then prints the next", async () => {
    // Connecting again makes the app ask even a printer it had given up on (a slow start-up).
    const reconnected = await invokeFromPage(app.client, "usb_connect", {
      path: printer.link,
      name: "Cozinha",
      paperWidth: 80,
    });
    assert.equal(reconnected.ok, true);
    printer.setStatus("paper-end");
    await checkReadiness();
    await waitFor(
      async () => (await pageText()).includes(NO_PAPER),
      "the no-paper notice",
      20_000,
    );

    const before = printer.bytes().length;
    const placed = await placeOrder(platform.url, storefront, {
      customer: "Cliente Sem Papel",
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
    await printsAndMovesOn("Cliente Com Papel");
    assert.equal((await statusOf(placed.id)).status, "pending");
    assert.ok(((await rowText(placed.id)) ?? "").includes("Pendente"));
  });

  it("prints to a printer that never answers as before, and does not ask it again", async () => {
    // A printer that does not speak status, connected as such.
    printer.setStatus("silent");
    const reconnected = await invokeFromPage(app.client, "usb_connect", {
      path: printer.link,
      name: "Cozinha",
      paperWidth: 80,
    });
    assert.equal(reconnected.ok, true);
    await printsAndMovesOn("Cliente Impressora Muda");
    const asked = printer.statusRequests();
    await printsAndMovesOn("Cliente Segunda Comanda");
    assert.equal(printer.statusRequests(), asked);
  });
});

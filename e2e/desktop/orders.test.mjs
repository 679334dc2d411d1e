// The main road in the real app: with a serial printer as the default printer and automatic
// acceptance on, a storefront order arrives with the poll, its ticket prints without any dialog and
// only then the order is "Em preparo". With the printer gone, the next order goes to "Em preparo"
// at once, marked "Comanda não impressa".
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { appLogLines, invokeFromPage } from "../support/desktop.mjs";
import { expectedTicketBytes } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { adminGet, orderBody, placeOrder } from "../support/storefront-orders.mjs";
import { printMarks, waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";

const skip = missingBuild({ app: true });

describe("orders in the desktop app", { skip }, () => {
  let board;
  let platform;
  let printer;
  let app;
  let storefront;

  before(async () => {
    board = await startPrinterBoard("kuvari-orders-e2e-");
    ({ platform, printer, app, storefront } = board);
  });

  after(() => board?.stop());

  const orderStatus = async (id) => {
    const orders = await adminGet(
      platform.url,
      storefront.token,
      `/restaurants/${storefront.restaurantId}/orders`,
    );
    return orders.find((order) => order.id === id);
  };
  const rowText = (id) =>
    app.client.executeScript(
      'return document.querySelector(`[data-testid="order-row-${arguments[0]}"]`)?.innerText ?? null',
      [id],
    );

  it("prints an arriving order silently and only then moves it to preparation", async () => {
    // The start-up restore connects the preferred port with ESC @.
    await waitFor(() => printer.bytes().length >= 2, "the printer connection");
    assert.deepEqual(printer.bytes().slice(0, 2), [0x1b, 0x40]);
    // Orders already pending when the switch went on are printed and accepted first.
    const ordersPath = `/restaurants/${storefront.restaurantId}/orders`;
    await waitUntilSettled({
      pendingCount: async () =>
        (await adminGet(platform.url, storefront.token, ordersPath)).filter(
          (o) => o.status === "pending",
        ).length,
      printedLength: () => printer.bytes().length,
    });
    const before = printer.bytes().length;

    const placed = await placeOrder(platform.url, storefront, {
      customer: "Cliente da Vitrine",
    });
    // The backend's status is sampled from the moment the order exists: no sample taken before
    // the last ticket byte arrived may already say "preparing".
    const samples = [];
    let listed = null;
    await waitFor(
      async () => {
        const at = Date.now();
        const order = await orderStatus(placed.id);
        listed ??= order;
        samples.push({ at, status: order.status });
        return order.status === "preparing";
      },
      "the acceptance",
      30_000,
    );
    const expected = await expectedTicketBytes(listed, 80);
    await waitFor(
      () => printer.bytes().length >= before + expected.length,
      "the ticket at the printer",
    );
    assert.deepEqual(printer.bytes().slice(before), expected);
    assert.deepEqual(expected.slice(0, 2), [0x1b, 0x40]);
    const lastByteAt = printer.arrivalOf(before + expected.length - 1);
    const early = samples.filter(
      (sample) => sample.at < lastByteAt && sample.status !== "pending",
    );
    assert.deepEqual(early, [], "accepted before its ticket printed");
    assert.ok(samples.some((sample) => sample.at < lastByteAt));

    await waitFor(
      async () => ((await rowText(placed.id)) ?? "").includes("Em preparo"),
      "Em preparo on the board",
    );
    assert.ok(!(await rowText(placed.id)).includes("Comanda não impressa"));
    // No dialog was shown for it.
    const dialogs = await app.client.executeScript(
      "return document.querySelectorAll('[role=dialog]').length",
      [],
    );
    assert.equal(dialogs, 0);
    assert.deepEqual(await printMarks(app.client, placed.id), [true]);
  });

  it("logs the print with its printer, size and outcome, and none of the customer's data", async () => {
    const before = printer.bytes().length;
    const placed = await placeOrder(platform.url, storefront, { customer: "Cliente do Registro" });
    await waitFor(async () => (await orderStatus(placed.id)).status === "preparing", "the acceptance", 30_000);
    const expected = await expectedTicketBytes(await orderStatus(placed.id), 80);
    await waitFor(() => printer.bytes().length >= before + expected.length, "the ticket at the printer");
    // The printer's answer to the status request: "ok", or "silent" while it is known not to answer.
    const printLine = new RegExp(
      ` \\[print\\] usb_print_raw to ${printer.link}: ${expected.length} bytes, printer (ok|silent), printed$`,
    );
    // The log is written off the callers' threads: wait for the line, do not assume it is there.
    await waitFor(() => appLogLines(app.stateHome).some((line) => printLine.test(line)), "the print in the log");
    const lines = appLogLines(app.stateHome);
    assert.match(lines[0], / \[app\] Kuvari Adm \S+ started on /);
    assert.ok(
      lines.some((line) => / \[ui:print\] comanda do pedido #\d+ \(wired-native, 80 mm, automática\): impressa$/.test(line)),
    );
    const { customer_phone: phone, customer_address: address } = orderBody(storefront);
    const text = lines.join("\n");
    assert.ok(!text.includes(phone), "the customer's phone is in the log");
    assert.ok(!text.includes(address.split(",")[0]), "the customer's street is in the log");
    assert.doesNotMatch(text, /eyJ[\w-]+\./, "a token is in the log");
  });

  it("without the printer moves the next order to preparation at once, marked as not printed", async () => {
    assert.deepEqual(await invokeFromPage(app.client, "usb_disconnect", {}), {
      ok: true,
      value: null,
    });
    printer.stop();
    // The board learns it at the next readiness check; showing the window again runs one now.
    await app.client.executeScript(
      "document.dispatchEvent(new Event('visibilitychange'))",
      [],
    );
    await waitFor(
      async () =>
        (
          await app.client.executeScript("return document.body.innerText", [])
        ).includes("Sem impressora conectada — comandas não serão impressas."),
      "the printer notice",
      20_000,
    );

    const placed = await placeOrder(platform.url, storefront, {
      customer: "Cliente Sem Impressora",
    });
    await waitFor(
      async () => ((await rowText(placed.id)) ?? "").includes("Em preparo"),
      "Em preparo on the board",
      30_000,
    );
    assert.equal((await orderStatus(placed.id)).status, "preparing");
    const marker = await app.client.executeScript(
      'return !!document.querySelector(`[data-testid="order-row-${arguments[0]}"] [aria-label="Comanda não impressa"]`)',
      [placed.id],
    );
    assert.equal(marker, true);
  });
});

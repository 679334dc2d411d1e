// Kitchen stations in the real app: "Cozinha" on the default printer (a serial printer on a
// pseudo-terminal), "Bar" on a queue of a private CUPS scheduler, and a second queue as the
// kitchen's backup. An order with a dish and a drink puts exactly each station's ticket at each
// printer; the kitchen printer out of paper sends its ticket to the backup and the order still moves
// on; a reprint from the order details says so. One app start serves every case.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { find, waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { invokeFromPage } from "../support/desktop.mjs";
import { loadTicketModule, ticketOrderOf } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { placeStorefrontOrder } from "../support/platform.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";
import { cupsFixture, startPrivateCupsd } from "../support/private-cupsd.mjs";
import { withoutStatusRequests } from "../support/serial-printer.mjs";
import { dishAndDrinkOrder, KITCHEN_AND_BAR } from "../support/kitchen-and-bar.mjs";

const skip = missingBuild({ app: true });

const STATIONS = KITCHEN_AND_BAR;

const PRINT_DIALOG =
  "//*[@role='dialog'][.//h2[normalize-space()='Imprimir comanda']]";

describe("kitchen stations", { skip }, () => {
  let cupsd;
  let board;
  let ticket;

  before(async () => {
    cupsd = await startPrivateCupsd();
    await cupsd.addQueue(
      "Bar",
      "capture:/bar",
      cupsFixture("receipt-XP-80.ppd"),
    );
    await cupsd.addQueue(
      "Reserva",
      "capture:/reserva",
      cupsFixture("receipt-XP-80.ppd"),
    );
    board = await startPrinterBoard("kuvari-stations-e2e-", {
      cupsEnv: cupsd.env,
      beforeAutoAccept: async ({ app }) => {
        const stored = await invokeFromPage(app.client, "print_set_stations", {
          stations: STATIONS,
        });
        assert.equal(stored.ok, true, stored.message);
      },
    });
    ticket = await loadTicketModule();
    // The demo restaurant's own pending orders print first; each case starts from a quiet board.
    await waitUntilSettled({
      pendingCount: async () =>
        (await board.orders()).filter((entry) => entry.status === "pending")
          .length,
      printedLength: () => board.printer.bytes().length + cupsd.pendingCount(),
    });
    while (cupsd.pendingCount() > 0) await cupsd.waitForCapture();
  });

  after(async () => {
    await board?.stop();
    await cupsd?.stop();
  });

  /** An order of one burger and one beer, placed on the storefront; its backend record once listed. */
  async function placeDishAndDrink(customer) {
    const { body, burger, beer } = dishAndDrinkOrder(board.storefront, customer);
    const placed = await placeStorefrontOrder(board.platform.url, body);
    let record;
    await waitFor(async () => {
      record = (await board.orders()).find((entry) => entry.id === placed.id);
      return record !== undefined;
    }, "the order on the platform");
    return { record, burger, beer };
  }

  /** The bytes each station must print for this order (the station's items, its marks). */
  function stationTicket(record, dishName, marks, paperWidth) {
    const data = ticket.ticketFromOrder(ticketOrderOf(record));
    const subtotal = data.items.reduce((sum, item) => sum + item.lineTotal, 0);
    const items = data.items.filter((item) => item.name === dishName);
    const withTotals = marks.withoutTotals ? marks : { ...marks, subtotal };
    return [
      ...ticket.encodeTicket(
        { ...data, items },
        { paperWidth, marks: withTotals },
      ),
    ];
  }

  const status = async (id) =>
    (await board.orders()).find((entry) => entry.id === id)?.status;
  const lines = (bytes, columns) =>
    ticket
      .interpretEscPos(bytes, columns)
      .filter((row) => row.kind === "line")
      .map((row) => row.text.trim());

  it("puts exactly each station's ticket at each printer and moves the order once both printed", async () => {
    const kitchenBefore = board.printer.bytes().length;
    const { record, burger, beer } = await placeDishAndDrink(
      "Cliente das Estações",
    );
    const bar = await cupsd.waitForCapture();
    assert.equal(bar.queue, "Bar");
    await waitFor(
      async () => (await status(record.id)) === "preparing",
      "the order in preparation",
      30_000,
    );

    const kitchenBytes = withoutStatusRequests(
      board.printer.bytes().slice(kitchenBefore),
    );
    assert.deepEqual(
      kitchenBytes,
      stationTicket(record, burger.name, { station: "Cozinha" }, 80),
    );
    assert.deepEqual(
      [...bar.bytes],
      stationTicket(
        record,
        beer.name,
        { station: "Bar", withoutTotals: true },
        58,
      ),
    );
    const barPaper = lines([...bar.bytes], 32);
    assert.deepEqual(barPaper.slice(1, 3), [
      `Comanda #${ticket.ticketFromOrder(ticketOrderOf(record)).orderNumber}`,
      "Bar",
    ]);
    assert.ok(barPaper.some((line) => line.startsWith(`1x ${beer.name}`)));
    assert.ok(!barPaper.some((line) => line.startsWith("TOTAL")));
    assert.equal(cupsd.pendingCount(), 0);
    // The bar's queue did not become the default printer.
    const preferred = await invokeFromPage(
      board.app.client,
      "cups_get_preferred",
    );
    assert.deepEqual(preferred, { ok: true, value: null });
  });

  it("sends the kitchen's ticket to the backup when its printer is out of paper; the order still moves on", async () => {
    board.printer.setStatus("paper-end");
    try {
      const kitchenBefore = board.printer.bytes().length;
      const { record, burger, beer } =
        await placeDishAndDrink("Cliente da Reserva");
      const first = await cupsd.waitForCapture();
      const second = await cupsd.waitForCapture();
      const byQueue = Object.fromEntries(
        [first, second].map((capture) => [capture.queue, [...capture.bytes]]),
      );
      await waitFor(
        async () => (await status(record.id)) === "preparing",
        "the order in preparation",
        30_000,
      );

      assert.deepEqual(
        byQueue.Reserva,
        stationTicket(
          record,
          burger.name,
          { station: "Cozinha", backup: true },
          80,
        ),
      );
      assert.deepEqual(
        byQueue.Bar,
        stationTicket(
          record,
          beer.name,
          { station: "Bar", withoutTotals: true },
          58,
        ),
      );
      assert.deepEqual(lines(byQueue.Reserva, 48).slice(2, 4), [
        "Cozinha",
        "Impressora reserva",
      ]);
      // The kitchen printer was asked, refused, and printed nothing.
      assert.deepEqual(
        withoutStatusRequests(board.printer.bytes().slice(kitchenBefore)),
        [],
      );
      const notice = await find(
        board.app.client,
        '[data-testid="station-backup-notice"]',
      );
      assert.match(
        await board.app.client.getElementText(notice),
        /Impressora da estação Cozinha falhou/,
      );
    } finally {
      board.printer.setStatus("ok");
    }
  });

  it("marks a reprint from the order details on every station", async () => {
    const client = board.app.client;
    const [record] = (await board.orders()).filter(
      (entry) => entry.customer_name === "Cliente das Estações",
    );
    const click = async (selector, using = "xpath") =>
      client.elementClick(await find(client, selector, using));
    await click(
      [`order-row-${record.id}`, `order-card-${record.id}`]
        .map((id) => `[data-testid="${id}"] [aria-label="Detalhes do pedido"]`)
        .join(", "),
      "css selector",
    );
    await click("//*[@role='dialog']//button[normalize-space()='Imprimir']");
    await find(
      client,
      `${PRINT_DIALOG}//*[@aria-label='Estação Bar']`,
      "xpath",
    );
    const printButton = `${PRINT_DIALOG}//button[normalize-space()='Imprimir']`;
    await waitFor(
      () =>
        client.executeScript(
          "const b = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue; return b !== null && !b.disabled;",
          [printButton],
        ),
      "the print button",
    );
    const kitchenBefore = board.printer.bytes().length;
    await click(printButton);
    const bar = await cupsd.waitForCapture();
    await waitFor(
      () =>
        withoutStatusRequests(board.printer.bytes().slice(kitchenBefore))
          .length > 0,
      "the kitchen's reprint",
    );
    const reprint = /^REIMPRESSÃO \d\d:\d\d$/;
    assert.match(lines([...bar.bytes], 32)[0], reprint);
    assert.match(
      lines(
        withoutStatusRequests(board.printer.bytes().slice(kitchenBefore)),
        48,
      )[0],
      reprint,
    );
  });
});

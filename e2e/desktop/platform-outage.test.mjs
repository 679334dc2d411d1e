// Order intake never stops silently: with automatic acceptance on, the platform goes away for a
// while and comes back. The board says so while it is away and clears the notice once it is back,
// and an order placed in the meantime is printed exactly once and accepted.
// (The outage lasts OUTAGE_MS rather than a minute: the board's behaviour is the same after two
// failed polls, and the suite's time is scarce.)
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { expectedTicketBytes } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPlatform } from "../support/platform.mjs";
import { adminGet, placeOrder } from "../support/storefront-orders.mjs";
import { waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";

const POLL_MS = 1000;
const OUTAGE_MS = 15_000;
const NOTICE = "Sem conexão com o servidor desde";
const skip = missingBuild({ app: true });

function occurrences(haystack, needle) {
  let count = 0;
  for (let at = 0; at + needle.length <= haystack.length; at += 1) {
    if (needle.every((byte, i) => haystack[at + i] === byte)) {
      count += 1;
      at += needle.length - 1;
    }
  }
  return count;
}

describe("a platform outage with automatic acceptance on", { skip }, () => {
  let board;
  let platform;
  let printer;
  let app;
  let storefront;

  before(async () => {
    board = await startPrinterBoard("kuvari-outage-e2e-");
    ({ platform, printer, app, storefront } = board);
  });

  after(() => board?.stop());

  const boardText = () => app.client.executeScript("return document.body.innerText", []);
  const ordersPath = () => `/restaurants/${storefront.restaurantId}/orders`;

  it("shows the outage, clears it when the platform is back, and prints the order placed meanwhile once", async () => {
    // The orders pending before the switch went on are printed and accepted first.
    await waitUntilSettled({
      pendingCount: async () =>
        (await adminGet(platform.url, storefront.token, ordersPath())).filter((o) => o.status === "pending")
          .length,
      printedLength: () => printer.bytes().length,
    });
    const before = printer.bytes().length;

    const { port, dataDir } = platform;
    await platform.stop({ keepData: true });
    await waitFor(async () => (await boardText()).includes(NOTICE), "the outage notice", 20_000);

    // Meanwhile a customer orders: the platform takes it on another address, which the app never
    // sees, so the order is in the data before the app's platform is back.
    const aside = await startPlatform({ demo: true, dataDir });
    const placed = await placeOrder(aside.url, storefront, { customer: "Cliente Durante A Queda" });
    await aside.stop({ keepData: true });
    await new Promise((resolve) => setTimeout(resolve, OUTAGE_MS));
    assert.ok((await boardText()).includes(NOTICE), "the notice stays while the platform is away");

    platform = board.platform = await startPlatform({ demo: true, port, dataDir });
    await waitFor(async () => !(await boardText()).includes(NOTICE), "the notice to clear", 20_000);

    let accepted = null;
    await waitFor(
      async () => {
        const order = (await adminGet(platform.url, storefront.token, ordersPath())).find(
          (entry) => entry.id === placed.id,
        );
        if (order?.status === "preparing") accepted = order;
        return accepted !== null;
      },
      "the order placed meanwhile to be accepted",
      60_000,
    );
    // A few more polls: nothing prints it again.
    await new Promise((resolve) => setTimeout(resolve, 5 * POLL_MS));
    const ticket = await expectedTicketBytes({ ...accepted, status: "pending" }, 80);
    const printed = printer.bytes().slice(before);
    assert.equal(occurrences(printed, ticket), 1, "the ticket reached the printer exactly once");
    assert.equal(printed.length, ticket.length, "nothing else was printed");
  });
});

// The page's web process dies (a crash, the system's memory limit) while automatic acceptance is on:
// the window loads its page again by itself and orders keep printing. The app runs undriven here, as
// a driven page's session ends with its process; the printer and the platform tell what happened.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startUndrivenApp, webProcessesOf } from "../support/app-process.mjs";
import { cupsWithoutQueues, waitFor } from "../support/desktop-board.mjs";
import { expectedTicketBytes } from "../support/kitchen-ticket.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPlatform } from "../support/platform.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";
import { statusOf } from "../support/printer-status-scenario.mjs";
import { placeOrder } from "../support/storefront-orders.mjs";

const skip = missingBuild({ app: true });

// The board polls at once when its page loads, then every 30 s: an order placed while the page is
// down is printed by the first poll of the page that comes back.
let appLog = () => "";
async function printedAfter(board, customer, action, { initialisation = false } = {}) {
  const before = board.printer.bytes().length;
  const placed = await placeOrder(board.platform.url, board.storefront, { customer });
  await action();
  await waitFor(async () => (await statusOf(board, placed.id)).status === "preparing", "the acceptance", 60_000);
  const expected = await expectedTicketBytes(await statusOf(board, placed.id), 80);
  await waitFor(() => board.printer.bytes().length >= before + expected.length, "the ticket").catch((error) => {
    throw new Error(`${error.message}: ${board.printer.bytes().length - before} of ${expected.length} bytes ${Buffer.from(board.printer.bytes().slice(before)).toString("hex")}\n${appLog()}`);
  });
  // A start-up reconnection first sends the printer its reset (ESC @).
  const printed = board.printer.bytes().slice(before);
  assert.deepEqual(printed.slice(0, printed.length - expected.length), initialisation ? [0x1b, 0x40] : []);
  assert.deepEqual(printed.slice(-expected.length), expected);
}

describe("the page's web process dying", { skip }, () => {
  let board;
  let app;
  before(async () => {
    // Signed in, with the kitchen printer and automatic acceptance, through the driver; then closed.
    board = await startPrinterBoard("kuvari-recovery-");
    await board.app.stop();
    board.app = null;
  });
  after(async () => {
    await app?.stop();
    await board?.stop();
  });

  it("reloads the page by itself, and an order placed meanwhile prints", async () => {
    await printedAfter(board, "Cliente Antes da Queda", async () => {
      app = await startUndrivenApp({
        platformUrl: board.platform.url,
        dataHome: board.dataHome,
        env: cupsWithoutQueues(board.dir),
      });
      appLog = app.stderr;
    }, { initialisation: true });
    const killed = webProcessesOf(app.pid);
    assert.equal(killed.length, 1, "the page's process");
    await printedAfter(board, "Cliente Depois da Queda", async () => {
      process.kill(killed[0], "SIGKILL");
      await waitFor(() => webProcessesOf(app.pid).some((pid) => pid !== killed[0]), "a new web process");
    });
    assert.match(app.stderr(), /the page's process ended \(crash\); reloading/);
  });

  // Seen in the soak: a page that came back while the platform was away stopped on "Nenhuma loja
  // vinculada" until someone clicked, and every order after that waited.
  it("comes back to work by itself when the page reloaded while the platform was away", async () => {
    const { port, dataDir } = board.platform;
    await board.platform.stop({ keepData: true });
    const killed = webProcessesOf(app.pid);
    process.kill(killed[0], "SIGKILL");
    await waitFor(() => webProcessesOf(app.pid).some((pid) => pid !== killed[0]), "a new web process");
    await new Promise((resolve) => setTimeout(resolve, 3000)); // the new page meets no platform
    board.platform = await startPlatform({ port, dataDir });
    await printedAfter(board, "Cliente Depois da Volta", async () => {});
  });
});

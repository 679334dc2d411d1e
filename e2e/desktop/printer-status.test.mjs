// The printer's own status in the real app, with a serial printer as the default printer and
// automatic acceptance on: a printer out of paper keeps the order pending and marked not printed
// while the board's notice says why; with new paper the next order prints and moves on. A printer
// that never answers is printed to as before and is not asked again.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { invokeFromPage } from "../support/desktop.mjs";
import { waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";
import { outOfPaperThenNewPaper, printsAndMovesOn } from "../support/printer-status-scenario.mjs";

const skip = missingBuild({ app: true });

describe("the printer's own status in the desktop app", { skip }, () => {
  let board;

  before(async () => {
    board = await startPrinterBoard("kuvari-status-e2e-");
    const { printer } = board;
    await waitFor(() => printer.bytes().length >= 2, "the printer connection", 20_000);
    await waitUntilSettled({
      pendingCount: async () => (await board.orders()).filter((o) => o.status === "pending").length,
      printedLength: () => printer.bytes().length,
    });
  });

  after(() => board?.stop());

  // Connecting again makes the app ask even a printer it had given up on (a slow start-up).
  const reconnect = async () => {
    const reconnected = await invokeFromPage(board.app.client, "usb_connect", {
      path: board.printer.link,
      name: "Cozinha",
      paperWidth: 80,
    });
    assert.equal(reconnected.ok, true);
  };

  it("keeps the order pending and not printed while the printer has no paper, then prints the next", async () => {
    await reconnect();
    const placed = await outOfPaperThenNewPaper(board, "Cliente Serial");
    const row = await board.app.client.executeScript(
      'return document.querySelector(`[data-testid="order-row-${arguments[0]}"]`)?.innerText ?? null',
      [placed.id],
    );
    assert.ok((row ?? "").includes("Pendente"));
  });

  it("prints to a printer that never answers as before, and does not ask it again", async () => {
    // A printer that does not speak status, connected as such.
    board.printer.setStatus("silent");
    await reconnect();
    await printsAndMovesOn(board, "Cliente Impressora Muda");
    const asked = board.printer.statusRequests();
    await printsAndMovesOn(board, "Cliente Segunda Comanda");
    assert.equal(board.printer.statusRequests(), asked);
  });
});

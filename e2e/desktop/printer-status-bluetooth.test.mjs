// The printer's own status in the real app with a Bluetooth printer (the simulated adapter) as
// the default printer and automatic acceptance on: a printer out of paper keeps the order pending
// and marked not printed while the board's notice says why; with new paper the next order prints.
import { after, before, describe, it } from "node:test";
import { invokeFromPage } from "../support/desktop.mjs";
import { waitFor, waitUntilSettled } from "../support/desktop-board.mjs";
import { missingBuild } from "../support/paths.mjs";
import { startPrinterBoard } from "../support/printer-board.mjs";
import { outOfPaperThenNewPaper } from "../support/printer-status-scenario.mjs";

const skip = missingBuild({ app: true });

describe("a Bluetooth printer's own status in the desktop app", { skip }, () => {
  let board;

  before(async () => {
    board = await startPrinterBoard("kuvari-btstatus-e2e-", { transport: "bluetooth" });
    await waitFor(
      async () => (await invokeFromPage(board.app.client, "bt_connection_status")).value?.connected === true,
      "the printer connection",
      20_000,
    );
    await waitUntilSettled({
      pendingCount: async () => (await board.orders()).filter((o) => o.status === "pending").length,
      printedLength: () => board.printer.bytes().length,
    });
  });

  after(() => board?.stop());

  it("keeps the order pending and not printed while the printer has no paper, then prints the next", async () => {
    await outOfPaperThenNewPaper(board, "Cliente BT");
  });
});

// The set-up the order tests of the real app share: a platform of their own with the demo
// restaurant, a virtual kitchen printer as the default printer (serial on a pseudo-terminal, or
// Bluetooth behind the simulated adapter), the app signed in on the board with a short order poll
// and automatic acceptance on.
//   const board = await startPrinterBoard("kuvari-orders-e2e-");
//   board.app.client, board.printer.bytes(), await board.orders(); await board.stop();
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  cupsWithoutQueues,
  enableAutoAccept,
  signInToBoard,
} from "./desktop-board.mjs";
import { startDesktopApp } from "./desktop.mjs";
import { startFaultProxy } from "./fault-proxy.mjs";
import { loadTicketModule } from "./kitchen-ticket.mjs";
import { DEMO_EMAIL, DEMO_PASSWORD, startPlatform } from "./platform.mjs";
import {
  preferBluetoothPrinter,
  startBluetoothPrinter,
} from "./bluetooth-printer.mjs";
import { preferSerialPrinter, startSerialPrinter } from "./serial-printer.mjs";
import { adminGet, demoStorefront } from "./storefront-orders.mjs";

/**
 * `beforeAutoAccept(board)` runs once signed in, before the switch goes on. `board.platform` may be
 * replaced by a test that restarts it; `stop()` stops whichever is current. With `faults`, the app
 * reaches the platform through `board.proxy` (support/fault-proxy.mjs). `cupsEnv` points the app at a
 * private scheduler (support/private-cupsd.mjs) instead of one without queues.
 */
export async function startPrinterBoard(
  prefix,
  {
    transport = "serial",
    pollMs = 1000,
    beforeAutoAccept,
    faults = false,
    cupsEnv = null,
  } = {},
) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const board = {
    dir,
    dataHome: path.join(dir, "data"),
    platform: null,
    proxy: null,
    printer: null,
    app: null,
    storefront: null,
    orders: () =>
      adminGet(
        board.platform.url,
        board.storefront.token,
        `/restaurants/${board.storefront.restaurantId}/orders`,
      ),
    async stop() {
      await board.app?.stop();
      await board.proxy?.stop();
      board.printer?.stop();
      await board.platform?.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
  try {
    if (transport === "bluetooth") {
      board.printer = startBluetoothPrinter(board.dataHome);
      preferBluetoothPrinter(board.dataHome, board.printer);
    } else {
      board.printer = await startSerialPrinter(dir);
      preferSerialPrinter(board.dataHome, board.printer);
    }
    board.platform = await startPlatform({ demo: true });
    board.storefront = await demoStorefront(board.platform.url);
    if (faults) board.proxy = await startFaultProxy(board.platform.url);
    board.app = await startDesktopApp({
      platformUrl: board.proxy?.url ?? board.platform.url,
      dataHome: board.dataHome,
      // A print server without queues: the wired destination falls through to the serial port.
      env: cupsEnv ?? cupsWithoutQueues(dir),
    });
    await signInToBoard(board.app.client, {
      email: DEMO_EMAIL,
      password: DEMO_PASSWORD,
      pollMs,
    });
    await beforeAutoAccept?.(board);
    await enableAutoAccept(board.app.client);
    await loadTicketModule();
    return board;
  } catch (error) {
    await board.stop();
    throw error;
  }
}

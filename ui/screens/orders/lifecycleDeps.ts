// The app's side of the lifecycle's effects: the backend, the printer check, the stored print marks
// and the tone.

import { updateOrderStatus } from "../../api/orders";
import {
  clearPrintStatus,
  readPrintStatus,
  setPrintStatus,
  writePrintStatus,
} from "../../printing/printStatus";
import { holdPrintReads } from "../../printing/printReads";
import { checkKitchenPrinterConfigured } from "../../printing/readiness";
import type { LifecycleDeps } from "./lifecycleStore";
import { playNewOrderTone } from "./tone";

/** How long a pending order that arrived with a poll stands out on the board. */
export const NEW_ORDER_HIGHLIGHT_MS = 120_000;

export const appDeps: LifecycleDeps = {
  accept: (rid, id) => updateOrderStatus(rid, id, "preparing"),
  // Each acceptance looks for a ready printer without asking it (the print asks).
  checkPrinter: () => checkKitchenPrinterConfigured({ askPrinter: false }),
  readMarks: readPrintStatus,
  writeMarks: writePrintStatus,
  mark: (rid, id, printed) =>
    void (printed === null ? clearPrintStatus(rid, id) : setPrintStatus(rid, id, printed)),
  ring: playNewOrderTone,
  highlightMs: NEW_ORDER_HIGHLIGHT_MS,
  holdReads: holdPrintReads,
};

// Printers installed as system (CUPS) queues: one wrapper per native command, and keeping the
// stored preferred queue in step with the installed queues.

import { hasNativeBridge } from "../native/bridge";
import { byteList, call, normalizePaperWidth, type ByteSource } from "./nativeCall";
import { setAutoConnect } from "./printPrefs";

export interface CupsPrinter {
  name: string;
  displayName: string;
  isXprinter: boolean;
  accepting: boolean;
  isReceiptPpd: boolean;
  needsPpdRepair: boolean;
  ppdModel?: string;
  deviceUri?: string;
}

export interface CupsUsbDevice {
  uri: string;
  displayName: string;
  isThermal: boolean;
  queued: boolean;
  queueName?: string;
}

export interface CupsPreferred {
  name: string;
  displayName: string;
  paperWidth?: number;
}

export interface CupsDriverStatus {
  platform: string;
  cupsAvailable: boolean;
  xprinterDriverDetected: boolean;
  hint: string;
}

export const cupsDriverStatus = () => call<CupsDriverStatus>("cups", "cups_driver_status");
export const cupsListPrinters = () =>
  call<CupsPrinter[]>("cups", "cups_list_printers", {}, "Falha ao listar impressoras do sistema.");
export const cupsListUsbDevices = () =>
  call<CupsUsbDevice[]>("cups", "cups_list_usb_devices", {}, "Falha ao descobrir impressoras USB.");
export const cupsAddUsbPrinter = (uri: string, displayName?: string | null, paperWidth?: number | null) =>
  call<CupsPrinter>(
    "cups",
    "cups_add_usb_printer",
    { uri, displayName: displayName ?? null, paperWidth: paperWidth ?? null },
    "Falha ao adicionar fila CUPS.",
  );
export const cupsRepairPrinter = (queue: string, paperWidth?: number | null) =>
  call<CupsPrinter>(
    "cups",
    "cups_repair_printer",
    { queue, paperWidth: paperWidth ?? null },
    "Falha ao corrigir PPD da fila.",
  );
export const cupsGetPreferred = () => call<CupsPreferred | null>("cups", "cups_get_preferred");
export const cupsSetPreferred = (device: CupsPreferred | null) =>
  call<null>("cups", "cups_set_preferred", { device });
/** `keepPreferred`: a kitchen station's queue, which must not become the default printer's. */
export const cupsPrintRaw = (
  queue: string | null | undefined,
  bytes: ByteSource,
  { keepPreferred = false }: { keepPreferred?: boolean } = {},
) =>
  call<null>(
    "cups",
    "cups_print_raw",
    keepPreferred
      ? { queue: queue ?? null, bytes: byteList(bytes), keepPreferred: true }
      : { queue: queue ?? null, bytes: byteList(bytes) },
    "Falha ao imprimir via CUPS.",
  );
export const cupsOpenSystemPrinters = () => call<null>("cups", "cups_open_system_printers");
export const cupsOpenXprinterDriverPage = () => call<null>("cups", "cups_open_xprinter_driver_page");

/** `stationQueues`: queues of kitchen stations, which a lone queue must not be taken for. */
export async function restorePreferredCupsQueue(
  stationQueues: ReadonlySet<string> = new Set(),
): Promise<CupsPreferred | null> {
  if (!hasNativeBridge()) return null;
  const [queues, stored] = await Promise.all([cupsListPrinters(), cupsGetPreferred()]);
  const paperWidth = normalizePaperWidth(stored?.paperWidth);
  const store = async (queue: CupsPrinter): Promise<CupsPreferred> => {
    const record: CupsPreferred = { name: queue.name, displayName: queue.displayName, paperWidth };
    await cupsSetPreferred(record);
    return record;
  };
  if (stored?.name) {
    const byName = queues.find((queue) => queue.name === stored.name);
    if (byName) return byName.displayName !== stored.displayName ? store(byName) : stored;
    const byDisplayName = queues.find((queue) => queue.displayName === stored.displayName);
    if (byDisplayName) return store(byDisplayName);
  }
  if (queues.length === 1 && !stationQueues.has(queues[0].name)) return store(queues[0]);
  return stored;
}

export async function preferCupsQueue(record: CupsPreferred): Promise<void> {
  await cupsSetPreferred(record);
  if (!hasNativeBridge()) return;
  try {
    await setAutoConnect("usb");
  } catch (error) {
    console.warn("[cups] failed to enable USB auto-connect:", error);
  }
}

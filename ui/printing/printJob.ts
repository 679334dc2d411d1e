/*
 * One print of one order's ticket, in the order it happens:
 *
 * Opening (usePrintOpening, every time the dialog opens, shown or silent):
 *   1. the print preferences name the default destination;
 *   2. the Bluetooth state is read again, within a limit;
 *   4. the wired check: the preferred serial port and its connection, the preferred CUPS queue.
 *   (3, the paper width following the Bluetooth printer, is the dialog's own rule.)
 * Run (runPrint, from the print button or the automatic print):
 *   3. Bluetooth: the preferred printer is stored again with this width;
 *   4. wired: the preferred queue and serial port are stored again with this width;
 *   5. the destination prints: printBluetooth or printWired below, each a top-to-bottom sequence;
 *   6. the owner's follow-up (moving the order);
 *   8. a failure becomes the message, and a silent print hands the order to the operator.
 * While the opening and the run go, the reads that cannot change are asked once (printReads.ts).
 */

import { useEffect, useEffectEvent, useState } from "react";
import { errorMessage } from "../components/errorMessage";
import { logToApp } from "../native/appLog";
import type { BluetoothPrinterState } from "./BluetoothPrinterProvider";
import { btConnectionStatus, btGetPreferred, btPrintRaw, btSetPreferred } from "./bluetooth";
import {
  cupsGetPreferred,
  cupsPrintRaw,
  cupsSetPreferred,
  restorePreferredCupsQueue,
  type CupsPreferred,
} from "./cups";
import type { PrintDestination, PrintOptions } from "./printDestination";
import {
  BLUETOOTH_UNAVAILABLE,
  SERIAL_UNAVAILABLE,
  canUseBluetooth,
  canUseCups,
  canUseSerial,
  normalizePaperWidth,
} from "./nativeCall";
import {
  destinationForAutoConnect,
  loadPrintPrefs,
  type AutoConnectMode,
  type PrintDestinationId,
  type PrintPrefs,
} from "./printPrefs";
import { holdPrintReads } from "./printReads";
import {
  usbConnect,
  usbConnectionStatus,
  usbGetPreferred,
  usbPrintRaw,
  usbSetPreferred,
  type UsbPreferred,
} from "./serial";
import { stationBytes } from "./stations/stationPrint";
import { printOnStations, type StationRun } from "./stations/stationRun";
import type { StationSetup } from "./stations/stationSetup";
import { encodeTicket, type TicketData } from "./ticket";

export const BT_NOT_CONNECTED_YET =
  "Impressora Bluetooth ainda não está conectada. Aguarde ou tente novamente.";
export const PRINTED_BUT_NOT_MOVED = "Impressão ok, mas falhou ao mover o pedido para Em preparo.";
export const PRINT_FAILED = "Não foi possível imprimir a comanda.";
export const BT_REFRESH_LIMIT_MS = 5000;
export const NO_BLUETOOTH_PRINTER =
  "Nenhuma impressora Bluetooth conectada. Configure em Loja > Impressão > Bluetooth.";
export const NO_WIRED_PRINTER_CONFIGURED =
  "Nenhuma impressora USB configurada. Em Loja > Impressão > USB, escolha a fila do sistema ou conecte a porta serial.";
export const NO_WIRED_PRINTER_CONNECTED =
  "Nenhuma impressora USB conectada. Em Loja > Impressão > USB, conecte a porta ou adicione a fila do sistema.";

// ---------------------------------------------------------------------------------------------
// What the wired destination has at hand after the opening's check.

export interface WiredState {
  done: boolean;
  serialPort: UsbPreferred | null;
  serialConnected: boolean;
  cupsQueue: CupsPreferred | null;
  width: 58 | 80 | null;
  seq: number;
}

export const emptyWired = (seq: number): WiredState => ({
  done: true,
  serialPort: null,
  serialConnected: false,
  cupsQueue: null,
  width: null,
  seq,
});

export const knownWidth = (width: number | null | undefined) =>
  width === undefined || width === null ? null : normalizePaperWidth(width);

// ---------------------------------------------------------------------------------------------
// Opening.

/** Step 1: the default destination of the print preferences (null when it cannot be read). */
export async function readDefaultMode(): Promise<AutoConnectMode | null> {
  return (await readOpeningPrefs())?.autoConnect ?? null;
}

async function readOpeningPrefs(): Promise<PrintPrefs | null> {
  try {
    return await loadPrintPrefs();
  } catch (reason) {
    console.warn("[print] failed to load print prefs for destination:", reason);
    return null;
  }
}

/** Step 2: the Bluetooth state again; a status call that never answers must not park the print. */
export async function refreshBluetoothWithin(refresh: () => Promise<void>, limitMs: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  await Promise.race([refresh().catch(() => undefined), limit]).finally(() => clearTimeout(timer));
}

/** Step 4: the preferred serial port and whether it is connected, the preferred CUPS queue. */
export async function checkWired(): Promise<Omit<WiredState, "seq" | "done">> {
  const serial = canUseSerial()
    ? Promise.all([usbGetPreferred(), usbConnectionStatus()])
    : Promise.resolve([null, null] as const);
  const cups = canUseCups()
    ? cupsGetPreferred().then(async (queue) => (queue?.name ? queue : await restorePreferredCupsQueue()))
    : Promise.resolve(null);
  const [[port, status], queue] = await Promise.all([serial, cups]);
  const cupsQueue = queue?.name ? queue : null;
  return {
    serialPort: port?.path ? port : null,
    serialConnected: Boolean(status?.connected && status.path),
    cupsQueue,
    width: knownWidth(queue?.paperWidth) ?? knownWidth(port?.paperWidth),
  };
}

export interface PrintOpening {
  prefsLoaded: boolean;
  autoMode: AutoConnectMode;
  wired: WiredState;
  setWired: (update: (current: WiredState) => WiredState) => void;
  /** The Bluetooth state was read again at this opening (or Bluetooth is not usable). */
  btRefreshed: boolean;
  /** Kitchen stations of this computer; null without them (the one usual ticket). */
  stationSetup: StationSetup | null;
}

interface OpeningHandlers {
  /** The preferences named this destination. */
  defaultDestination(id: PrintDestinationId | null): void;
  /** The wired check found this stored width. */
  wiredWidth(width: 58 | 80 | null): void;
  refreshBluetooth(): Promise<void>;
  /** Read only when the preferences say stations are set. */
  loadStationSetup(): Promise<StationSetup>;
}

/** The checks of one opening; what they found is reset when the dialog closes. */
export function usePrintOpening(open: boolean, handlers: OpeningHandlers): PrintOpening {
  const bluetoothUsable = canUseBluetooth();
  const wiredUsable = canUseSerial() || canUseCups();
  const [prefsLoaded, setPrefsLoaded] = useState(false);
  const [autoMode, setAutoMode] = useState<AutoConnectMode>("none");
  const [wired, setWired] = useState<WiredState>(() => emptyWired(0));
  const [btRefreshed, setBtRefreshed] = useState(true);
  const [stationSetup, setStationSetup] = useState<StationSetup | null>(null);

  // Render-time, so that the automatic rules never see the previous opening's values.
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) {
      if (wiredUsable) setWired((current) => ({ ...current, done: false }));
      if (bluetoothUsable) setBtRefreshed(false);
    } else {
      setPrefsLoaded(false);
      setAutoMode("none");
      setStationSetup(null);
      setWired((current) => emptyWired(current.seq));
    }
  }

  const onDefault = useEffectEvent((mode: AutoConnectMode) => {
    setAutoMode(mode);
    handlers.defaultDestination(destinationForAutoConnect(mode));
  });
  const onWiredWidth = useEffectEvent((width: 58 | 80 | null) => handlers.wiredWidth(width));
  const refreshBluetooth = useEffectEvent(() => handlers.refreshBluetooth());
  const readStations = useEffectEvent(() => handlers.loadStationSetup());

  useEffect(() => {
    if (!open) return;
    let cancelled = false;
    const releaseReads = holdPrintReads();
    const steps: Promise<unknown>[] = [];
    steps.push(
      readOpeningPrefs().then(async (prefs) => {
        if (cancelled) return;
        if (prefs !== null) onDefault(prefs.autoConnect);
        // The stations come before the checks are done: the automatic print needs them.
        const setup = prefs?.stations ? await readStations() : null;
        if (cancelled) return;
        setStationSetup(setup);
        setPrefsLoaded(true);
      }),
    );
    if (canUseBluetooth()) {
      steps.push(
        refreshBluetoothWithin(refreshBluetooth, BT_REFRESH_LIMIT_MS).then(() => {
          if (!cancelled) setBtRefreshed(true);
        }),
      );
    }
    if (canUseSerial() || canUseCups()) {
      steps.push(
        checkWired().then(
          (result) => {
            if (cancelled) return;
            setWired((current) => ({ ...result, done: true, seq: current.seq + 1 }));
            onWiredWidth(result.width);
          },
          () => {
            if (!cancelled) setWired((current) => emptyWired(current.seq + 1));
          },
        ),
      );
    }
    void Promise.allSettled(steps).finally(releaseReads);
    return () => {
      cancelled = true;
      releaseReads();
    };
  }, [open]);

  return { prefsLoaded, autoMode, wired, setWired, btRefreshed, stationSetup };
}

// ---------------------------------------------------------------------------------------------
// Readiness: what the dialog can do with what the opening found.

export interface ReadinessInput {
  bt: Pick<BluetoothPrinterState, "isConnecting" | "isConnected" | "phase" | "preferred" | "canPrint">;
  wired: WiredState;
  selected: PrintDestinationId | null;
  bluetoothUsable: boolean;
  wiredUsable: boolean;
  prefsLoaded: boolean;
  btRefreshed: boolean;
}

export function printReadiness({
  bt,
  wired,
  selected,
  bluetoothUsable,
  wiredUsable,
  prefsLoaded,
  btRefreshed,
}: ReadinessInput) {
  const bluetoothSelected = selected === "bluetooth-native";
  const wiredSelected = selected === "wired-native";
  const btIdle = !bt.isConnecting && !bt.isConnected && bt.phase !== "error";
  const btWaiting = bluetoothSelected && bt.isConnecting;
  const btFailed = bluetoothSelected && bt.phase === "error";
  const btWithoutPreferred = bluetoothSelected && btIdle && !bt.preferred;
  const btDisconnected = bluetoothSelected && btIdle && Boolean(bt.preferred);
  const wiredReady = Boolean(wired.cupsQueue) || wired.serialConnected;
  const wiredNotReady = wiredSelected && wiredUsable && !wiredReady;
  const bluetoothPrinterReady = bluetoothUsable && bt.canPrint;
  const wiredPrinterReady = wiredUsable && wiredReady;
  return {
    bluetoothSelected,
    wiredSelected,
    btWaiting,
    btFailed,
    btWithoutPreferred,
    btDisconnected,
    wiredReady,
    wiredNotReady,
    bluetoothPrinterReady,
    wiredPrinterReady,
    somePrinterReady: bluetoothPrinterReady || wiredPrinterReady,
    checking: (bluetoothUsable && bt.isConnecting) || (wiredUsable && !wired.done),
    needsAttention: btWithoutPreferred || btFailed || btDisconnected || wiredNotReady,
    checksDone: prefsLoaded && (!wiredUsable || wired.done) && (!bluetoothUsable || btRefreshed),
    /** The selected printer cannot take the ticket now. */
    selectedBlocked: (bluetoothSelected && !bt.canPrint) || (wiredSelected && !wiredReady) || btWaiting,
  };
}

export type PrintReadiness = ReturnType<typeof printReadiness>;

/** A silent print takes the default printer when it is ready, else any ready one. */
export function silentDestination(
  autoMode: AutoConnectMode,
  bluetoothReady: boolean,
  wiredReady: boolean,
): PrintDestinationId | null {
  if (autoMode === "bluetooth" && bluetoothReady) return "bluetooth-native";
  if (autoMode === "usb" && wiredReady) return "wired-native";
  if (bluetoothReady) return "bluetooth-native";
  if (wiredReady) return "wired-native";
  return null;
}

// ---------------------------------------------------------------------------------------------
// Run.

export interface PrintRun {
  ticket: TicketData;
  destination: PrintDestination;
  paperWidth: 58 | 80;
  bt: Pick<BluetoothPrinterState, "canPrint" | "preferred" | "refresh">;
  wired: WiredState;
  silent: boolean;
  onPrintSuccess?: () => Promise<unknown> | unknown;
  onRequireInteractive?: () => void;
  /** Kitchen stations: the order's ticket goes out per station (stations/stationPrint.ts). */
  stations?: StationRun | null;
}

export type PrintOutcome = { ok: true } | { ok: false; error: string };

/** Steps 3 to 8 of one print; the dialog keeps the guard, the busy flag and the closing. */
export async function runPrint(run: PrintRun): Promise<PrintOutcome> {
  const releaseReads = holdPrintReads();
  try {
    try {
      if (run.destination.id === "bluetooth-native") await storeBluetoothWidth(run);
      else if (run.destination.id === "wired-native") await storeWiredWidth(run);
      if (run.stations) {
        const failed = await printOnStations(
          run.ticket,
          run.paperWidth,
          run.destination,
          run.stations,
          defaultDeviceOf(run),
        );
        if (failed !== null) return stationsFailed(run, failed);
      } else {
        await run.destination.print(run.ticket, { paperWidth: run.paperWidth });
      }
    } catch (reason) {
      return printFailed(run, reason);
    }
    return await followUp(run);
  } finally {
    releaseReads();
  }
}

/** The printer the destination prints on, named like a station's (stations/stationPrint.ts). */
function defaultDeviceOf({ destination, wired }: PrintRun): string {
  if (destination.id === "bluetooth-native") return "bluetooth";
  if (canUseCups() && wired.cupsQueue?.name) return `cups:${wired.cupsQueue.name}`;
  if (wired.serialPort?.path) return `serial:${wired.serialPort.path}`;
  return destination.id;
}

/** Step 3: the Bluetooth printer keeps the width printed with. */
async function storeBluetoothWidth({ bt, paperWidth }: PrintRun): Promise<void> {
  if (!bt.canPrint) throw new Error(BT_NOT_CONNECTED_YET);
  if (bt.preferred) await keepWidth(btSetPreferred({ ...bt.preferred, paperWidth }));
}

/** Step 4: the wired printers keep the width printed with. */
async function storeWiredWidth({ wired, paperWidth }: PrintRun): Promise<void> {
  if (canUseCups() && wired.cupsQueue) await keepWidth(cupsSetPreferred({ ...wired.cupsQueue, paperWidth }));
  if (canUseSerial() && wired.serialPort)
    await keepWidth(usbSetPreferred({ ...wired.serialPort, paperWidth }));
}

// The ticket is printed with the chosen width anyway: a setting that cannot be saved (a full
// disk) must not cost the kitchen its ticket.
async function keepWidth(saving: Promise<unknown>): Promise<void> {
  try {
    await saving;
  } catch (reason) {
    console.warn("[print] paper width not saved:", reason);
  }
}

/** The ticket's bytes; a station's print adds its marks and copies. */
function ticketBytes(ticket: TicketData, paperWidth: number, options: PrintOptions): Uint8Array {
  if (!options.marks && !options.copies) return encodeTicket(ticket, { paperWidth });
  return stationBytes(ticket, paperWidth, options.marks ?? {}, options.copies ?? 1);
}

/** Step 5, Bluetooth: connected? its width, then the bytes. */
export async function printBluetooth(ticket: TicketData, options: PrintOptions): Promise<void> {
  if (!canUseBluetooth()) throw new Error(BLUETOOTH_UNAVAILABLE);
  const status = await btConnectionStatus();
  if (!status.connected) throw new Error(NO_BLUETOOTH_PRINTER);
  const preferred = await btGetPreferred();
  const paperWidth = options.paperWidth ?? normalizePaperWidth(preferred?.paperWidth);
  await btPrintRaw(ticketBytes(ticket, paperWidth, options));
}

/** Step 5, wired: the preferred CUPS queue first, else the serial port (connected first if needed). */
export async function printWired(ticket: TicketData, options: PrintOptions): Promise<void> {
  if (!canUseCups() && !canUseSerial()) throw new Error(SERIAL_UNAVAILABLE);
  if (canUseCups()) {
    // A CUPS that cannot list its queues (scheduler stopped) must not keep the
    // ticket from the stored queue or the serial printer.
    // A station's queue is never the default printer's, even when it was once taken for it.
    const stationQueues = options.stationQueues ?? new Set<string>();
    let queue = await restorePreferredCupsQueue(stationQueues).catch((error: unknown) => {
      console.warn("[cups] restore preferred failed:", error);
      return null;
    });
    if (!queue?.name) queue = await cupsGetPreferred();
    if (queue?.name && !stationQueues.has(queue.name)) {
      const paperWidth = options.paperWidth ?? normalizePaperWidth(queue.paperWidth);
      await cupsPrintRaw(queue.name, ticketBytes(ticket, paperWidth, options));
      return;
    }
  }
  if (!canUseSerial()) throw new Error(NO_WIRED_PRINTER_CONFIGURED);
  let port = await usbGetPreferred();
  const status = await usbConnectionStatus();
  if (!status.connected || !status.path) {
    if (!port?.path) throw new Error(NO_WIRED_PRINTER_CONNECTED);
    port = await usbConnect(port.path, port.name, port.paperWidth);
  }
  const paperWidth = options.paperWidth ?? normalizePaperWidth(port?.paperWidth);
  // A port connected just now prints to its own path, not to the stale status.
  const path = status.connected && status.path ? status.path : port?.path;
  await usbPrintRaw(path, ticketBytes(ticket, paperWidth, options));
}

function stationsFailed(run: PrintRun, error: string): PrintOutcome {
  if (run.silent) run.onRequireInteractive?.();
  if (run.destination.id === "bluetooth-native") void run.bt.refresh();
  return { ok: false, error };
}

/** The outcome of one print in the app's log (the native side logs the bytes and the printer). */
function logOutcome({ ticket, destination, paperWidth, silent }: PrintRun, outcome: string): void {
  const how = silent ? "automática" : "manual";
  logToApp(
    "print",
    `comanda do pedido #${ticket.orderNumber} (${destination.id}, ${paperWidth} mm, ${how}): ${outcome}`,
    outcome === "impressa" ? "info" : "warn",
  );
}

/** Step 6: the owner's follow-up; its failure hands the order to the operator. */
async function followUp(run: PrintRun): Promise<PrintOutcome> {
  try {
    await run.onPrintSuccess?.();
    logOutcome(run, "impressa");
    return { ok: true };
  } catch (reason) {
    run.onRequireInteractive?.();
    const error = errorMessage(reason, PRINTED_BUT_NOT_MOVED);
    logOutcome(run, `impressa, mas: ${error}`);
    return { ok: false, error };
  }
}

/** Step 8: the message; a silent print hands the order over; Bluetooth is read again. */
function printFailed(run: PrintRun, reason: unknown): PrintOutcome {
  const error = errorMessage(reason, PRINT_FAILED);
  logOutcome(run, `falhou: ${error}`);
  if (run.silent) run.onRequireInteractive?.();
  if (run.destination.id === "bluetooth-native") void run.bt.refresh();
  return { ok: false, error };
}

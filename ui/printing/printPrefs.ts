// The app's print preferences: which kind of printer connects by itself at start.

import { invokeNative } from "../native/bridge";
import { toError } from "../components/errorMessage";
import {
  canUseBluetooth,
  canUseCups,
  canUsePrintPrefs,
  canUseSerial,
  PRINT_PREFS_UNAVAILABLE,
  rejectionValue,
} from "./nativeCall";
import { throughPrintReads } from "./printReads";

export type AutoConnectMode = "bluetooth" | "usb" | "none";

export interface PrintPrefs {
  autoConnect: AutoConnectMode;
  /** Kitchen stations are set on this computer (the app says so only then). */
  stations?: true;
}

const DEFAULT_PREFS: PrintPrefs = { autoConnect: "none" };
const MODES: readonly string[] = ["bluetooth", "usb", "none"];

export async function loadPrintPrefs(): Promise<PrintPrefs> {
  if (!canUsePrintPrefs()) return { ...DEFAULT_PREFS };
  try {
    const prefs = await throughPrintReads("print_get_prefs", {}, () =>
      invokeNative<PrintPrefs | null>("print_get_prefs"),
    );
    if (prefs && typeof prefs === "object" && MODES.includes(prefs.autoConnect)) {
      return prefs.stations === true
        ? { autoConnect: prefs.autoConnect, stations: true }
        : { autoConnect: prefs.autoConnect };
    }
  } catch (error) {
    console.warn("[print-prefs] get failed:", error);
  }
  return { ...DEFAULT_PREFS };
}

// The two start-up routines (Bluetooth reconnection, wired restore) run within a second of each
// other and nothing changes the preferences in between: one read serves both.
let startupPrefs: Promise<PrintPrefs> | null = null;

export function loadStartupPrintPrefs(): Promise<PrintPrefs> {
  startupPrefs ??= loadPrintPrefs();
  return startupPrefs;
}

export function resetStartupPrintPrefsForTests(): void {
  startupPrefs = null;
}

// Several places change the default printer (the printing tab's card, the USB panel when it
// picks a queue); whoever shows it hears every change the app stored, wherever it was made.
type SavedListener = (mode: AutoConnectMode) => void;
const savedListeners = new Set<SavedListener>();

/** Calls `listener` after every successful save; the returned function stops it. */
export function onAutoConnectSaved(listener: SavedListener): () => void {
  savedListeners.add(listener);
  return () => {
    savedListeners.delete(listener);
  };
}

export async function savePrintPrefs(prefs: PrintPrefs): Promise<void> {
  if (!canUsePrintPrefs()) throw new Error(PRINT_PREFS_UNAVAILABLE);
  try {
    await throughPrintReads("print_set_prefs", { prefs }, () => invokeNative("print_set_prefs", { prefs }));
  } catch (error) {
    throw toError(rejectionValue(error), "Falha ao salvar preferências de impressão.");
  }
  for (const listener of [...savedListeners]) listener(prefs.autoConnect);
}

export function setAutoConnect(mode: AutoConnectMode): Promise<void> {
  return savePrintPrefs({ autoConnect: mode });
}

export type PrintDestinationId =
  "bluetooth-native" | "wired-native" | "browser-installed" | "escpos-download";

export function destinationForAutoConnect(mode: AutoConnectMode | string | null | undefined) {
  if (mode === "bluetooth" && canUseBluetooth()) return "bluetooth-native" as const;
  if (mode === "usb" && (canUseSerial() || canUseCups())) return "wired-native" as const;
  return null;
}

// Once per page: bring the preferred CUPS queue in step with the installed
// queues and reconnect the preferred serial port when USB is the default.

import { useLayoutEffect } from "react";
import { hasNativeBridge } from "../native/bridge";
import { restorePreferredCupsQueue } from "./cups";
import { canUseCups, canUseSerial } from "./nativeCall";
import { loadStartupPrintPrefs, resetStartupPrintPrefsForTests } from "./printPrefs";
import { usbConnect, usbConnectionStatus, usbGetPreferred } from "./serial";
import { holdReadiness } from "./startupGate";

export const STARTUP_RESTORE_DELAY_MS = 350;

let restoreRan = false;

export function resetPrinterStartupRestoreForTests(): void {
  restoreRan = false;
  resetStartupPrintPrefsForTests();
}

async function restore(alive: () => boolean): Promise<void> {
  if (canUseCups()) {
    try {
      await restorePreferredCupsQueue();
    } catch (error) {
      console.warn("[cups] restore preferred failed:", error);
    }
  }
  if (!alive()) return;
  const prefs = await loadStartupPrintPrefs();
  if (!alive() || prefs.autoConnect !== "usb" || !canUseSerial()) return;
  try {
    const [preferred, status] = await Promise.all([usbGetPreferred(), usbConnectionStatus()]);
    if (!alive() || (status.connected && status.path) || !preferred?.path) return;
    await usbConnect(preferred.path, preferred.name, preferred.paperWidth);
  } catch (error) {
    console.warn("[usb] auto-connect failed:", error);
  }
}

export function PrinterStartupRestore() {
  // A layout effect: the hold is in place before the board's first printer check.
  useLayoutEffect(() => {
    if (restoreRan || !hasNativeBridge()) return;
    let alive = true;
    const release = holdReadiness();
    const timer = setTimeout(() => {
      if (restoreRan) return release();
      restoreRan = true;
      void restore(() => alive).finally(release);
    }, STARTUP_RESTORE_DELAY_MS);
    return () => {
      alive = false;
      clearTimeout(timer);
      if (!restoreRan) release();
    };
  }, []);
  return null;
}

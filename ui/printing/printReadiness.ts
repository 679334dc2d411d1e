// Whether the print dialog can print now, what needs the operator and which printer a silent print
// takes: pure decisions over the Bluetooth state, the wired check and the chosen destination.

import type { BluetoothPrinterState } from "./BluetoothPrinterProvider";
import type { AutoConnectMode, PrintDestinationId } from "./printPrefs";
import type { WiredState } from "./wiredCheck";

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

// Whether a kitchen printer is ready right now: a preferred printer of any transport that is
// connected (Bluetooth, serial) or accepting jobs (CUPS).

import { hasNativeBridge } from "../native/bridge";
import { btConnectionStatus, btGetPreferred, type BtConnectionStatus } from "./bluetooth";
import { cupsGetPreferred, cupsListPrinters, type CupsPrinter } from "./cups";
import { canUseBluetooth, canUseCups, canUseSerial, sameId } from "./nativeCall";
import { usbConnectionStatus, usbGetPreferred, type UsbConnectionStatus } from "./serial";

async function bluetoothReady(): Promise<boolean> {
  const [preferred, status] = await Promise.all([
    btGetPreferred().catch(() => null),
    btConnectionStatus().catch((): BtConnectionStatus => ({
      connected: false,
      deviceId: null,
      deviceName: null,
    })),
  ]);
  if (!preferred || !status.connected) return false;
  return !status.deviceId || sameId(status.deviceId, preferred.id);
}

async function serialReady(): Promise<boolean> {
  const [preferred, status] = await Promise.all([
    usbGetPreferred().catch(() => null),
    usbConnectionStatus().catch((): UsbConnectionStatus => ({ connected: false, path: null, name: null })),
  ]);
  if (!preferred?.path || !status.connected) return false;
  return !status.path || status.path === preferred.path;
}

async function cupsReady(): Promise<boolean> {
  const [preferred, queues] = await Promise.all([
    cupsGetPreferred().catch(() => null),
    cupsListPrinters().catch((): CupsPrinter[] => []),
  ]);
  if (!preferred?.name) return false;
  return queues.some((queue) => queue.name === preferred.name && queue.accepting);
}

export async function checkKitchenPrinterConfigured(): Promise<boolean> {
  if (!hasNativeBridge()) return false;
  const checks: Promise<boolean>[] = [];
  if (canUseBluetooth()) checks.push(bluetoothReady());
  if (canUseSerial()) checks.push(serialReady());
  if (canUseCups()) checks.push(cupsReady());
  const results = await Promise.all(checks);
  return results.some(Boolean);
}

// Bluetooth printers: one wrapper per native command, and keeping the stored preferred printer in
// step with what is connected right now.

import { errorMessage } from "../components/errorMessage";
import { hasNativeBridge } from "../native/bridge";
import { byteList, call, normalizePaperWidth, sameId, type ByteSource } from "./nativeCall";
import type { PrinterStatusReply } from "./serial";

export interface BtAdapterStatus {
  powered: boolean;
  name: string;
  platform: string;
}

export interface BtDevice {
  id: string;
  name: string;
  paired: boolean;
  connected: boolean;
  rssi: number | null;
  reachable: boolean;
  isLikelyThermal: boolean;
  score: number;
}

export interface BtConnectionStatus {
  connected: boolean;
  deviceId: string | null;
  deviceName: string | null;
}

export interface PreferredDevice {
  id: string;
  name: string;
  paperWidth?: number;
}

export const btAdapterStatus = () =>
  call<BtAdapterStatus>("bluetooth", "bt_adapter_status", {}, "Falha ao ler status do Bluetooth.");
export const btScanStart = () =>
  call<null>("bluetooth", "bt_scan_start", {}, "Falha ao iniciar o scan Bluetooth.");
export const btScanStop = () =>
  call<null>("bluetooth", "bt_scan_stop", {}, "Falha ao parar o scan Bluetooth.");
export const btListDevices = () =>
  call<BtDevice[]>("bluetooth", "bt_list_devices", {}, "Falha ao listar dispositivos.");
export const btPair = (deviceId: string) =>
  call<null>(
    "bluetooth",
    "bt_pair",
    { deviceId },
    "Falha ao parear. No macOS, use Ajustes do Sistema > Bluetooth.",
  );
export async function btConnect(deviceId: string): Promise<void> {
  await call<null>("bluetooth", "bt_connect", { deviceId }, "Falha ao conectar na impressora.");
  // The connection itself succeeded; a failed bookkeeping step must not undo that.
  try {
    await adoptConnectedBluetoothPrinter();
  } catch (error) {
    console.warn("[bluetooth] adopt connected printer failed:", error);
  }
}
export const btDisconnect = () => call<null>("bluetooth", "bt_disconnect", {}, "Falha ao desconectar.");
export const btConnectionStatus = () =>
  call<BtConnectionStatus>("bluetooth", "bt_connection_status", {}, "Falha ao ler status da conexão.");
export const btPrintRaw = (bytes: ByteSource) =>
  call<null>("bluetooth", "bt_print_raw", { bytes: byteList(bytes) }, "Falha ao enviar impressão Bluetooth.");
/** The connected printer's own report; "silent" when it does not answer status requests. */
export const btPrinterStatus = () =>
  call<PrinterStatusReply>(
    "bluetooth",
    "bt_printer_status",
    {},
    "Falha ao ler o estado da impressora Bluetooth.",
  );
export const btGetPreferred = () =>
  call<PreferredDevice | null>("bluetooth", "bt_get_preferred", {}, "Falha ao ler impressora preferida.");
export const btSetPreferred = (device: PreferredDevice | null) =>
  call<null>("bluetooth", "bt_set_preferred", { device }, "Falha ao salvar impressora preferida.");

export async function adoptConnectedBluetoothPrinter(): Promise<PreferredDevice | null> {
  if (!hasNativeBridge()) return null;
  const [devices, status, preferred] = await Promise.all([
    btListDevices(),
    btConnectionStatus(),
    btGetPreferred(),
  ]);
  const connected = new Map<string, { id: string; name: string }>();
  for (const device of devices) {
    if (device.connected) connected.set(device.id.toLowerCase(), { id: device.id, name: device.name });
  }
  if (connected.size === 0 && status.connected && status.deviceId) {
    const listed = devices.find((device) => sameId(device.id, status.deviceId));
    connected.set(status.deviceId.toLowerCase(), {
      id: status.deviceId,
      name: status.deviceName ?? listed?.name ?? status.deviceId,
    });
  }
  if (connected.size !== 1) return preferred;
  const [device] = connected.values();
  if (preferred && sameId(preferred.id, device.id) && preferred.name === device.name) return preferred;
  const adopted: PreferredDevice = {
    id: device.id,
    name: device.name,
    paperWidth: normalizePaperWidth(preferred?.paperWidth),
  };
  await btSetPreferred(adopted);
  return adopted;
}

export type BluetoothConnectStatus =
  "unsupported" | "no-preferred" | "already-connected" | "connected" | "error";

export interface BluetoothConnectResult {
  ok: boolean;
  status: BluetoothConnectStatus;
  preferred: PreferredDevice | null;
  deviceName: string | null;
  error: string | null;
}

export async function connectPreferredBluetoothPrinter(): Promise<BluetoothConnectResult> {
  if (!hasNativeBridge()) {
    return { ok: false, status: "unsupported", preferred: null, deviceName: null, error: null };
  }
  try {
    let preferred = await adoptConnectedBluetoothPrinter();
    if (!preferred?.id) preferred = await btGetPreferred();
    if (!preferred?.id) {
      return { ok: false, status: "no-preferred", preferred: null, deviceName: null, error: null };
    }
    const status = await btConnectionStatus();
    if (status.connected && sameId(status.deviceId, preferred.id)) {
      await adoptConnectedBluetoothPrinter();
      return {
        ok: true,
        status: "already-connected",
        preferred,
        deviceName: status.deviceName || preferred.name,
        error: null,
      };
    }
    await btConnect(preferred.id);
    const after = await btConnectionStatus();
    return {
      ok: true,
      status: "connected",
      preferred,
      deviceName: after.deviceName || preferred.name,
      error: null,
    };
  } catch (error) {
    const message = errorMessage(error, "Falha ao conectar na impressora Bluetooth.");
    console.warn("[bluetooth] connect preferred failed:", message);
    const preferred = await btGetPreferred().catch(() => null);
    return { ok: false, status: "error", preferred, deviceName: preferred?.name ?? null, error: message };
  }
}

// The page's side of the three printer transports (Bluetooth, serial USB, CUPS
// queues): one wrapper per native command plus the helpers that keep the stored
// preferred printers in step with what is connected or installed right now.

import { hasNativeBridge, invokeNative, type NativeArgs } from "../native/bridge";

// --- native records ---

export type AutoConnectMode = "bluetooth" | "usb" | "none";

export interface PrintPrefs {
  autoConnect: AutoConnectMode;
}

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

export interface UsbPort {
  path: string;
  name: string;
  portType: string;
}

export interface UsbPreferred {
  path: string;
  name: string;
  paperWidth?: number;
}

export interface UsbConnectionStatus {
  connected: boolean;
  path: string | null;
  name: string | null;
}

export type ByteSource = Uint8Array | readonly number[];

// --- availability ---

export const BLUETOOTH_UNAVAILABLE =
  "Impressão Bluetooth está disponível no aplicativo Kuvari para computador, Android e iOS. Abra o app instalado para configurar.";
export const SERIAL_UNAVAILABLE =
  "Impressão USB está disponível no aplicativo Kuvari para computador e Android (USB-OTG).";
export const CUPS_UNAVAILABLE =
  "Impressoras do sistema estão disponíveis no aplicativo Kuvari para computador.";
export const PRINT_PREFS_UNAVAILABLE = "Preferências de impressão estão disponíveis no aplicativo Kuvari.";

export const canUseBluetooth = (): boolean => hasNativeBridge();
export const canUseSerial = (): boolean => hasNativeBridge();
export const canUseCups = (): boolean => hasNativeBridge();
export const canUsePrintPrefs = (): boolean => hasNativeBridge();

export function normalizePaperWidth(width: number | null | undefined): 58 | 80 {
  return width === 58 ? 58 : 80;
}

// --- calling a command ---

function isBlank(value: string): boolean {
  return value.trim() === "";
}

// The desktop bridge rejects with Error objects; one with a blank message is
// as useless to the operator as a blank text, so it gets the fallback too.
export function toError(reason: unknown, fallback: string): Error {
  if (reason instanceof Error)
    return isBlank(reason.message) ? new Error(fallback, { cause: reason }) : reason;
  if (typeof reason === "string" && !isBlank(reason)) return new Error(reason);
  return new Error(fallback, { cause: reason });
}

type Family = "bluetooth" | "cups" | "usb";

const families: Record<Family, { usable: () => boolean; unavailable: string; fallback: string }> = {
  bluetooth: {
    usable: canUseBluetooth,
    unavailable: BLUETOOTH_UNAVAILABLE,
    fallback: "Falha na operação Bluetooth.",
  },
  cups: { usable: canUseCups, unavailable: CUPS_UNAVAILABLE, fallback: "Falha na operação CUPS." },
  usb: { usable: canUseSerial, unavailable: SERIAL_UNAVAILABLE, fallback: "Falha na operação USB." },
};

// invokeNative wraps non-Error rejections in an Error and keeps the original
// value as its cause; judge that original value, not the wrapper's text.
function rejectionValue(error: unknown): unknown {
  if (error instanceof Error && error.name === "Error" && "cause" in error) {
    const cause = (error as { cause?: unknown }).cause;
    if (!(cause instanceof Error)) return cause;
  }
  return error;
}

async function call<T>(
  family: Family,
  command: string,
  args: NativeArgs = {},
  fallback?: string,
): Promise<T> {
  const spec = families[family];
  if (!spec.usable()) throw new Error(spec.unavailable);
  try {
    return await invokeNative<T>(command, args);
  } catch (error) {
    throw toError(rejectionValue(error), fallback ?? spec.fallback);
  }
}

const byteList = (bytes: ByteSource): number[] => Array.from(bytes);

// --- Bluetooth wrappers ---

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
export const btGetPreferred = () =>
  call<PreferredDevice | null>("bluetooth", "bt_get_preferred", {}, "Falha ao ler impressora preferida.");
export const btSetPreferred = (device: PreferredDevice | null) =>
  call<null>("bluetooth", "bt_set_preferred", { device }, "Falha ao salvar impressora preferida.");

// --- CUPS wrappers ---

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
export const cupsPrintRaw = (queue: string | null | undefined, bytes: ByteSource) =>
  call<null>(
    "cups",
    "cups_print_raw",
    { queue: queue ?? null, bytes: byteList(bytes) },
    "Falha ao imprimir via CUPS.",
  );
export const cupsOpenSystemPrinters = () => call<null>("cups", "cups_open_system_printers");
export const cupsOpenXprinterDriverPage = () => call<null>("cups", "cups_open_xprinter_driver_page");

// --- serial USB wrappers ---

export const usbListPorts = () =>
  call<UsbPort[]>("usb", "usb_list_ports", {}, "Falha ao listar portas USB/serial.");
export const usbGetPreferred = () =>
  call<UsbPreferred | null>("usb", "usb_get_preferred", {}, "Falha ao ler impressora USB preferida.");
export const usbSetPreferred = (device: UsbPreferred | null) =>
  call<null>("usb", "usb_set_preferred", { device }, "Falha ao salvar impressora USB preferida.");
export const usbConnectionStatus = () =>
  call<UsbConnectionStatus>("usb", "usb_connection_status", {}, "Falha ao ler status da conexão USB.");
export const usbConnect = (path: string, name: string, paperWidth?: number | null) =>
  call<UsbPreferred>(
    "usb",
    "usb_connect",
    { path, name, paperWidth: paperWidth ?? null },
    "Falha ao conectar na impressora USB.",
  );
export const usbDisconnect = () => call<null>("usb", "usb_disconnect", {}, "Falha ao desconectar USB.");
export const usbPrintRaw = (path: string | null | undefined, bytes: ByteSource) =>
  call<null>(
    "usb",
    "usb_print_raw",
    { path: path ?? null, bytes: byteList(bytes) },
    "Falha ao imprimir via USB.",
  );

// --- print preferences ---

const DEFAULT_PREFS: PrintPrefs = { autoConnect: "none" };
const MODES: readonly string[] = ["bluetooth", "usb", "none"];

export async function loadPrintPrefs(): Promise<PrintPrefs> {
  if (!canUsePrintPrefs()) return { ...DEFAULT_PREFS };
  try {
    const prefs = await invokeNative<PrintPrefs | null>("print_get_prefs");
    if (prefs && typeof prefs === "object" && MODES.includes(prefs.autoConnect)) {
      return { autoConnect: prefs.autoConnect };
    }
  } catch (error) {
    console.warn("[print-prefs] get failed:", error);
  }
  return { ...DEFAULT_PREFS };
}

export async function savePrintPrefs(prefs: PrintPrefs): Promise<void> {
  if (!canUsePrintPrefs()) throw new Error(PRINT_PREFS_UNAVAILABLE);
  try {
    await invokeNative("print_set_prefs", { prefs });
  } catch (error) {
    throw toError(rejectionValue(error), "Falha ao salvar preferências de impressão.");
  }
}

export const printGetPrefs = loadPrintPrefs;
export const printSetPrefs = savePrintPrefs;

export function setAutoConnect(mode: AutoConnectMode): Promise<void> {
  return savePrintPrefs({ autoConnect: mode });
}

// --- Bluetooth helpers ---

const sameId = (a: string | null | undefined, b: string | null | undefined) =>
  typeof a === "string" && typeof b === "string" && a.toLowerCase() === b.toLowerCase();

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
    const message = (error instanceof Error && error.message) || "Falha ao conectar na impressora Bluetooth.";
    console.warn("[bluetooth] connect preferred failed:", message);
    const preferred = await btGetPreferred().catch(() => null);
    return { ok: false, status: "error", preferred, deviceName: preferred?.name ?? null, error: message };
  }
}

// --- CUPS helpers ---

export async function restorePreferredCupsQueue(): Promise<CupsPreferred | null> {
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
  if (queues.length === 1) return store(queues[0]);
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

// --- readiness ---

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

export type PrintDestinationId =
  "bluetooth-native" | "wired-native" | "browser-installed" | "escpos-download";

export function destinationForAutoConnect(mode: AutoConnectMode | string | null | undefined) {
  if (mode === "bluetooth" && canUseBluetooth()) return "bluetooth-native" as const;
  if (mode === "usb" && (canUseSerial() || canUseCups())) return "wired-native" as const;
  return null;
}

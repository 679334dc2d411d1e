// "Copiar diagnóstico": what a support chat needs, as one text. The app's own part (version,
// system, the last log lines) comes from `app_diagnostics`; the printers and the preferences from
// the usual reads. Each read that fails shows its message in its place; the text is always made.

import { errorMessage } from "../components/errorMessage";
import { invokeNative } from "../native/bridge";
import {
  btAdapterStatus,
  btConnectionStatus,
  btGetPreferred,
  btPrinterStatus,
  type BtAdapterStatus,
  type BtConnectionStatus,
  type PreferredDevice,
} from "./bluetooth";
import { cupsGetPreferred, cupsListPrinters, type CupsPreferred, type CupsPrinter } from "./cups";
import type { PrintPrefs } from "./printPrefs";
import {
  usbConnectionStatus,
  usbGetPreferred,
  usbListPorts,
  usbPrinterStatus,
  type PrinterStatusReply,
  type UsbConnectionStatus,
  type UsbPort,
  type UsbPreferred,
} from "./serial";

export interface AppDiagnostics {
  version: string;
  os: string;
  logFolder: string | null;
  logLines: string[];
}

export type Settled<T> = { ok: true; value: T } | { ok: false; error: string };

export interface DiagnosticParts {
  generatedAt: Date;
  app: Settled<AppDiagnostics>;
  prefs: Settled<PrintPrefs | null>;
  cupsPreferred: Settled<CupsPreferred | null>;
  usbPreferred: Settled<UsbPreferred | null>;
  btPreferred: Settled<PreferredDevice | null>;
  cupsQueues: Settled<CupsPrinter[]>;
  serialPorts: Settled<UsbPort[]>;
  serialConnection: Settled<UsbConnectionStatus>;
  /** Asked only of a connected printer. */
  serialStatus: Settled<PrinterStatusReply> | null;
  btAdapter: Settled<BtAdapterStatus>;
  btConnection: Settled<BtConnectionStatus>;
  btStatus: Settled<PrinterStatusReply> | null;
}

export const DIAGNOSTIC_READ_FAILED = "Falha ao ler.";

async function settle<T>(read: () => Promise<T>): Promise<Settled<T>> {
  try {
    return { ok: true, value: await read() };
  } catch (reason) {
    return { ok: false, error: errorMessage(reason, DIAGNOSTIC_READ_FAILED) };
  }
}

export async function collectDiagnostic(now: () => Date = () => new Date()): Promise<DiagnosticParts> {
  const [app, prefs, cupsPreferred, usbPreferred, btPreferred, cupsQueues, serialPorts, serialConnection] =
    await Promise.all([
      settle(() => invokeNative<AppDiagnostics>("app_diagnostics")),
      settle(() => invokeNative<PrintPrefs | null>("print_get_prefs")),
      settle(cupsGetPreferred),
      settle(usbGetPreferred),
      settle(btGetPreferred),
      settle(cupsListPrinters),
      settle(usbListPorts),
      settle(usbConnectionStatus),
    ]);
  const [btAdapter, btConnection] = await Promise.all([settle(btAdapterStatus), settle(btConnectionStatus)]);
  const serialPath =
    serialConnection.ok && serialConnection.value.connected ? serialConnection.value.path : null;
  const btConnected = btConnection.ok && btConnection.value.connected;
  const [serialStatus, btStatus] = await Promise.all([
    serialPath ? settle(() => usbPrinterStatus(serialPath)) : Promise.resolve(null),
    btConnected ? settle(btPrinterStatus) : Promise.resolve(null),
  ]);
  return {
    generatedAt: now(),
    app,
    prefs,
    cupsPreferred,
    usbPreferred,
    btPreferred,
    cupsQueues,
    serialPorts,
    serialConnection,
    serialStatus,
    btAdapter,
    btConnection,
    btStatus,
  };
}

// ---------------------------------------------------------------------------------------------
// The text.

const failed = (error: string) => `falha: ${error}`;

function shown<T>(settled: Settled<T>, describe: (value: T) => string): string {
  return settled.ok ? describe(settled.value) : failed(settled.error);
}

const width = (paperWidth: number | undefined) => (paperWidth ? `, ${paperWidth} mm` : "");

function printerState(reply: Settled<PrinterStatusReply> | null): string {
  if (reply === null) return "";
  if (!reply.ok) return `; estado: ${failed(reply.error)}`;
  return `; estado: ${reply.value.status}${reply.value.paperNearEnd ? ", papel perto do fim" : ""}`;
}

function queueLine(queue: CupsPrinter): string {
  const facts = [
    queue.accepting ? "aceitando trabalhos" : "não aceita trabalhos",
    queue.isReceiptPpd ? "PPD de recibo" : `PPD ${queue.ppdModel ?? "desconhecido"}`,
    ...(queue.needsPpdRepair ? ["precisa corrigir o PPD"] : []),
    ...(queue.deviceUri ? [queue.deviceUri] : []),
  ];
  return `- ${queue.name} (${queue.displayName}): ${facts.join(", ")}`;
}

function serialLines(parts: DiagnosticParts): string[] {
  if (!parts.serialPorts.ok) return [failed(parts.serialPorts.error)];
  const connection = parts.serialConnection;
  const connectedPath = connection.ok && connection.value.connected ? connection.value.path : null;
  const lines = parts.serialPorts.value.map((port) => {
    const connected = port.path === connectedPath;
    return `- ${port.path} (${port.name}, ${port.portType}): ${connected ? "conectada" : "não conectada"}${
      connected ? printerState(parts.serialStatus) : ""
    }`;
  });
  if (!connection.ok) lines.push(`conexão: ${failed(connection.error)}`);
  else if (connectedPath && !parts.serialPorts.value.some((port) => port.path === connectedPath))
    lines.push(`- ${connectedPath}: conectada, fora da lista${printerState(parts.serialStatus)}`);
  return lines.length > 0 ? lines : ["nenhuma porta"];
}

function bluetoothLines(parts: DiagnosticParts): string[] {
  const adapter = shown(parts.btAdapter, (a) =>
    a.powered ? `${a.name || "Bluetooth"} ligado (${a.platform})` : "desligado",
  );
  const connection = shown(parts.btConnection, (c) =>
    c.connected
      ? `${c.deviceName ?? "sem nome"} (${c.deviceId ?? "?"})${printerState(parts.btStatus)}`
      : "nenhuma impressora conectada",
  );
  return [`- adaptador: ${adapter}`, `- conectada: ${connection}`];
}

export function diagnosticText(parts: DiagnosticParts): string {
  const app = parts.app;
  const logLines = app.ok ? app.value.logLines : [];
  const lines = [
    "Diagnóstico do Kuvari Adm",
    `Gerado em: ${parts.generatedAt.toLocaleString("pt-BR")}`,
    `Versão: ${shown(app, (a) => a.version)}`,
    `Sistema: ${shown(app, (a) => a.os)}`,
    `Pasta do log: ${shown(app, (a) => a.logFolder ?? "nenhuma")}`,
    "",
    "== Preferências de impressão",
    `Impressora padrão: ${shown(parts.prefs, (p) => p?.autoConnect ?? "none")}`,
    `Fila do sistema preferida: ${shown(parts.cupsPreferred, (q) => (q ? `${q.name} (${q.displayName})${width(q.paperWidth)}` : "nenhuma"))}`,
    `Porta serial preferida: ${shown(parts.usbPreferred, (p) => (p ? `${p.path} (${p.name})${width(p.paperWidth)}` : "nenhuma"))}`,
    `Bluetooth preferida: ${shown(parts.btPreferred, (d) => (d ? `${d.name} (${d.id})${width(d.paperWidth)}` : "nenhuma"))}`,
    "",
    "== Impressoras vistas",
    "Filas do sistema (CUPS):",
    ...(parts.cupsQueues.ok
      ? parts.cupsQueues.value.length > 0
        ? parts.cupsQueues.value.map(queueLine)
        : ["nenhuma fila"]
      : [failed(parts.cupsQueues.error)]),
    "Portas seriais:",
    ...serialLines(parts),
    "Bluetooth:",
    ...bluetoothLines(parts),
    "",
    `== Últimas linhas do log (${logLines.length})`,
    ...(app.ok ? logLines : [failed(app.error)]),
  ];
  return lines.join("\n") + "\n";
}

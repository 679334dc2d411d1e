// The four ways of printing one ticket: Bluetooth printer, wired printer (CUPS
// queue first, else the serial port), the system print dialog, a file download.

import { btConnectionStatus, btGetPreferred, btPrintRaw } from "./bluetooth";
import { cupsGetPreferred, cupsPrintRaw, restorePreferredCupsQueue } from "./cups";
import {
  BLUETOOTH_UNAVAILABLE,
  SERIAL_UNAVAILABLE,
  canUseBluetooth,
  canUseCups,
  canUseSerial,
  normalizePaperWidth,
} from "./nativeCall";
import { type PrintDestinationId } from "./printPrefs";
import { usbConnect, usbConnectionStatus, usbGetPreferred, usbPrintRaw } from "./serial";
import { encodeTicket, renderTicketText, type TicketData } from "./ticket";

export interface PrintOptions {
  paperWidth?: number;
}

export interface PrintDestination {
  id: PrintDestinationId;
  label: string;
  print(ticket: TicketData, options: PrintOptions): Promise<void>;
}

export const NO_BLUETOOTH_PRINTER =
  "Nenhuma impressora Bluetooth conectada. Configure em Loja > Impressão > Bluetooth.";
export const NO_WIRED_PRINTER_CONFIGURED =
  "Nenhuma impressora USB configurada. Em Loja > Impressão > USB, escolha a fila do sistema ou conecte a porta serial.";
export const NO_WIRED_PRINTER_CONNECTED =
  "Nenhuma impressora USB conectada. Em Loja > Impressão > USB, conecte a porta ou adicione a fila do sistema.";
export const PRINT_WINDOW_FAILED = "Não foi possível abrir a janela de impressão.";

export async function printBluetooth(ticket: TicketData, options: PrintOptions): Promise<void> {
  if (!canUseBluetooth()) throw new Error(BLUETOOTH_UNAVAILABLE);
  const status = await btConnectionStatus();
  if (!status.connected) throw new Error(NO_BLUETOOTH_PRINTER);
  const preferred = await btGetPreferred();
  const paperWidth = options.paperWidth ?? normalizePaperWidth(preferred?.paperWidth);
  await btPrintRaw(encodeTicket(ticket, { paperWidth }));
}

export async function printWired(ticket: TicketData, options: PrintOptions): Promise<void> {
  if (!canUseCups() && !canUseSerial()) throw new Error(SERIAL_UNAVAILABLE);
  if (canUseCups()) {
    // A CUPS that cannot list its queues (scheduler stopped) must not keep the
    // ticket from the stored queue or the serial printer.
    let queue = await restorePreferredCupsQueue().catch((error: unknown) => {
      console.warn("[cups] restore preferred failed:", error);
      return null;
    });
    if (!queue?.name) queue = await cupsGetPreferred();
    if (queue?.name) {
      const paperWidth = options.paperWidth ?? normalizePaperWidth(queue.paperWidth);
      await cupsPrintRaw(queue.name, encodeTicket(ticket, { paperWidth }));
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
  await usbPrintRaw(path, encodeTicket(ticket, { paperWidth }));
}

const escapeHtml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export const PRINT_DIALOG_TIMEOUT_MS = 60_000;

function ticketDocument(text: string, paperWidth: number): string {
  const blockWidth = paperWidth === 58 ? 50 : 72;
  return `<!doctype html>
<html><head><meta charset="utf-8"><title>Comanda</title>
<style>
@page { size: ${paperWidth}mm auto; margin: 4mm; }
html, body { margin: 0; padding: 0; background: #fff; color: #111; }
pre { margin: 0 auto; width: ${blockWidth}mm; font-family: ui-monospace, "Courier New", monospace;
  font-size: 12px; line-height: 1.25; white-space: pre-wrap; word-break: break-word; overflow-wrap: anywhere; }
</style></head>
<body><pre>${escapeHtml(text)}</pre></body></html>`;
}

// Prints the plain-text ticket through the web view's own print dialog.
export function printTicketHtml(ticket: TicketData, options: PrintOptions = {}): Promise<void> {
  const paperWidth = options.paperWidth ?? 80;
  const text = renderTicketText(ticket, { paperWidth });
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  Object.assign(frame.style, {
    position: "fixed",
    right: "0",
    bottom: "0",
    width: "0",
    height: "0",
    border: "0",
  });
  document.body.appendChild(frame);
  const frameWindow = frame.contentWindow;
  const frameDocument = frame.contentDocument ?? frameWindow?.document;
  if (!frameWindow || !frameDocument) {
    frame.remove();
    return Promise.reject(new Error(PRINT_WINDOW_FAILED));
  }
  frameDocument.open();
  frameDocument.write(ticketDocument(text, paperWidth));
  frameDocument.close();

  return new Promise<void>((resolve, reject) => {
    let settled = false;
    let timeout: ReturnType<typeof setTimeout> | undefined;
    const finish = (error?: unknown) => {
      if (settled) return;
      settled = true;
      if (timeout !== undefined) clearTimeout(timeout);
      frameWindow.removeEventListener("afterprint", onAfterPrint);
      frame.remove();
      if (error === undefined) resolve();
      else reject(error instanceof Error ? error : new Error(String(error)));
    };
    const onAfterPrint = () => finish();
    frameWindow.addEventListener("afterprint", onAfterPrint);
    setTimeout(() => {
      if (settled) return;
      try {
        frameWindow.focus();
        frameWindow.print();
      } catch (error) {
        finish(error ?? new Error(PRINT_WINDOW_FAILED));
        return;
      }
      timeout = setTimeout(() => finish(), PRINT_DIALOG_TIMEOUT_MS);
    }, 50);
  });
}

export function downloadBytes(bytes: Uint8Array, fileName: string, contentType: string): void {
  const blob = new Blob([bytes.slice().buffer as ArrayBuffer], { type: contentType });
  const url = URL.createObjectURL(blob);
  try {
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function downloadTicket(ticket: TicketData, options: PrintOptions): Promise<void> {
  const bytes = encodeTicket(ticket, { paperWidth: options.paperWidth });
  downloadBytes(bytes, `comanda-${ticket.orderNumber}.bin`, "application/octet-stream");
}

const destinations: readonly (PrintDestination & { available: () => boolean })[] = [
  { id: "bluetooth-native", label: "Bluetooth (térmica)", print: printBluetooth, available: canUseBluetooth },
  {
    id: "wired-native",
    label: "USB (térmica)",
    print: printWired,
    available: () => canUseSerial() || canUseCups(),
  },
  { id: "browser-installed", label: "Impressora instalada", print: printTicketHtml, available: () => true },
  { id: "escpos-download", label: "Baixar ESC/POS", print: downloadTicket, available: () => true },
];

export function listPrintDestinations(): PrintDestination[] {
  return destinations
    .filter((destination) => destination.available())
    .map(({ id, label, print }) => ({ id, label, print }));
}

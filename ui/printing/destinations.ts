// The four ways of printing one ticket: Bluetooth printer, wired printer (CUPS
// queue first, else the serial port), the system print dialog, a file download. The two native
// ones are steps of a print and live in printJob.ts.

import { canUseBluetooth, canUseCups, canUseSerial } from "./nativeCall";
import {
  NO_BLUETOOTH_PRINTER,
  NO_WIRED_PRINTER_CONFIGURED,
  NO_WIRED_PRINTER_CONNECTED,
  printBluetooth,
  printWired,
} from "./printJob";
import type { PrintDestination, PrintOptions } from "./printDestination";
import { encodeTicket, renderTicketText, type TicketData } from "./ticket";

export type { PrintDestination, PrintOptions } from "./printDestination";

export const PRINT_WINDOW_FAILED = "Não foi possível abrir a janela de impressão.";

export {
  NO_BLUETOOTH_PRINTER,
  NO_WIRED_PRINTER_CONFIGURED,
  NO_WIRED_PRINTER_CONNECTED,
  printBluetooth,
  printWired,
};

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
  const text = renderTicketText(ticket, { paperWidth, marks: options.marks });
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
  const bytes = encodeTicket(ticket, { paperWidth: options.paperWidth, marks: options.marks });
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

// Printers on a serial (USB) port: one wrapper per native command.

import { byteList, call, type ByteSource } from "./nativeCall";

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

/** The printer's own report: "silent" when it does not answer status requests. */
export interface PrinterStatusReply {
  status: "ok" | "paper-end" | "cover-open" | "offline" | "error" | "silent";
  paperNearEnd: boolean;
}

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
export const usbPrinterStatus = (path: string | null | undefined) =>
  call<PrinterStatusReply>(
    "usb",
    "usb_printer_status",
    { path: path ?? null },
    "Falha ao ler o estado da impressora USB.",
  );

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  NO_BLUETOOTH_PRINTER,
  NO_WIRED_PRINTER_CONNECTED,
  PRINT_DIALOG_TIMEOUT_MS,
  downloadTicket,
  listPrintDestinations,
  printBluetooth,
  printTicketHtml,
  printWired,
} from "./destinations";
import { SERIAL_UNAVAILABLE } from "./nativeCall";
import { encodeTicket, sampleTicket, type TicketData } from "./ticket";
import { rejectWith } from "./testing/fakeBridge";
import { useFakeBridge } from "./testing/useFakeBridge";

const fakeBridge = useFakeBridge();
const fake = fakeBridge.install;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const ticket: TicketData = { ...sampleTicket(new Date("2026-08-18T15:04:00Z")), orderNumber: 7 };
const bytesAt = (paperWidth: number) => Array.from(encodeTicket(ticket, { paperWidth }));

describe("destination list", () => {
  it("offers only the page's own ways outside the app", () => {
    expect(listPrintDestinations().map((d) => [d.id, d.label])).toEqual([
      ["browser-installed", "Impressora instalada"],
      ["escpos-download", "Baixar ESC/POS"],
    ]);
  });

  it("offers all four inside the app, Bluetooth first", () => {
    fake({});
    expect(listPrintDestinations().map((d) => [d.id, d.label])).toEqual([
      ["bluetooth-native", "Bluetooth (térmica)"],
      ["wired-native", "USB (térmica)"],
      ["browser-installed", "Impressora instalada"],
      ["escpos-download", "Baixar ESC/POS"],
    ]);
  });
});

describe("Bluetooth destination", () => {
  it("refuses when no printer is connected", async () => {
    fake({ bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }) });
    await expect(printBluetooth(ticket, {})).rejects.toThrow(NO_BLUETOOTH_PRINTER);
  });

  it("prints at the preferred printer's width unless the print names one", async () => {
    const b = fake({
      bt_connection_status: () => ({ connected: true, deviceId: "AA", deviceName: "T" }),
      bt_get_preferred: () => ({ id: "AA", name: "T", paperWidth: 58 }),
      bt_print_raw: () => null,
    });
    await printBluetooth(ticket, {});
    await printBluetooth(ticket, { paperWidth: 80 });
    expect(b.callsOf("bt_print_raw")).toEqual([{ bytes: bytesAt(58) }, { bytes: bytesAt(80) }]);
  });
});

describe("wired destination", () => {
  it("fails with the USB availability message outside the app", async () => {
    await expect(printWired(ticket, {})).rejects.toThrow(SERIAL_UNAVAILABLE);
  });

  it("prints to the preferred CUPS queue without touching the serial port", async () => {
    const b = fake({
      cups_list_printers: () => [
        {
          name: "XP58",
          displayName: "Cozinha",
          accepting: true,
          isXprinter: true,
          isReceiptPpd: true,
          needsPpdRepair: false,
        },
      ],
      cups_get_preferred: () => ({ name: "XP58", displayName: "Cozinha", paperWidth: 58 }),
      cups_print_raw: () => null,
    });
    await printWired(ticket, {});
    expect(b.callsOf("cups_print_raw")).toEqual([{ queue: "XP58", bytes: bytesAt(58) }]);
  });

  it("connects the disconnected preferred serial port first and prints to the connected path", async () => {
    const b = fake({
      cups_list_printers: () => [],
      cups_get_preferred: () => null,
      usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 }),
      usb_connection_status: () => ({ connected: false, path: null, name: null }),
      usb_connect: () => ({ path: "/dev/ttyUSB0-real", name: "Térmica", paperWidth: 58 }),
      usb_print_raw: () => null,
    });
    await printWired(ticket, {});
    expect(b.calls.map((call) => call.command).slice(-4)).toEqual([
      "usb_get_preferred",
      "usb_connection_status",
      "usb_connect",
      "usb_print_raw",
    ]);
    expect(b.callsOf("usb_connect")).toEqual([{ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 }]);
    expect(b.callsOf("usb_print_raw")).toEqual([{ path: "/dev/ttyUSB0-real", bytes: bytesAt(58) }]);
  });

  it("still prints to the serial port when CUPS cannot list its queues", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const b = fake({
      cups_list_printers: rejectWith("Scheduler is not running"),
      cups_get_preferred: () => null,
      usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "Térmica", paperWidth: 58 }),
      usb_connection_status: () => ({ connected: true, path: "/dev/ttyUSB0", name: "Térmica" }),
      usb_print_raw: () => null,
    });
    await printWired(ticket, {});
    expect(b.callsOf("usb_print_raw")).toEqual([{ path: "/dev/ttyUSB0", bytes: bytesAt(58) }]);
  });

  it("prints to the path the connection status reports when already connected", async () => {
    const b = fake({
      cups_list_printers: () => [],
      cups_get_preferred: () => null,
      usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "Térmica" }),
      usb_connection_status: () => ({ connected: true, path: "/dev/ttyACM0", name: "Térmica" }),
      usb_print_raw: () => null,
    });
    await printWired(ticket, { paperWidth: 80 });
    expect(b.callsOf("usb_print_raw")).toEqual([{ path: "/dev/ttyACM0", bytes: bytesAt(80) }]);
  });

  it("explains what to do when no wired printer is set up", async () => {
    fake({
      cups_list_printers: () => [],
      cups_get_preferred: () => null,
      usb_get_preferred: () => null,
      usb_connection_status: () => ({ connected: false, path: null, name: null }),
    });
    await expect(printWired(ticket, {})).rejects.toThrow(NO_WIRED_PRINTER_CONNECTED);
  });

  it("fails with the native message of the raw print", async () => {
    fake({
      cups_list_printers: () => [],
      cups_get_preferred: () => ({ name: "XP80", displayName: "C" }),
      cups_print_raw: () => Promise.reject("Fila XP80 não existe."),
    });
    await expect(printWired(ticket, {})).rejects.toThrow("Fila XP80 não existe.");
  });
});

describe("system print dialog", () => {
  let frames: HTMLIFrameElement[];
  let print: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    vi.useFakeTimers();
    frames = [];
    print = vi.fn();
    const append = document.body.appendChild.bind(document.body);
    vi.spyOn(document.body, "appendChild").mockImplementation(<T extends Node>(node: T): T => {
      const result = append(node);
      if (node instanceof HTMLIFrameElement) {
        frames.push(node);
        (node.contentWindow as Window).print = print as () => void;
      }
      return result;
    });
  });

  it("writes the escaped ticket sized for the paper and completes on afterprint", async () => {
    const done = vi.fn();
    const printed = printTicketHtml({ ...ticket, customer: "A & <B>" }, { paperWidth: 58 }).then(done);
    const [frame] = frames;
    expect(frame.getAttribute("aria-hidden")).toBe("true");
    const html = frame.contentDocument!.documentElement.outerHTML;
    expect(html).toContain("<title>Comanda</title>");
    expect(html).toContain("size: 58mm auto");
    expect(html).toContain("width: 50mm");
    expect(frame.contentDocument!.querySelector("pre")!.textContent).toContain("Cliente: A & <B>");
    expect(html).toContain("Cliente: A &amp; &lt;B&gt;");

    await vi.advanceTimersByTimeAsync(50);
    expect(print).toHaveBeenCalledTimes(1);
    expect(done).not.toHaveBeenCalled();
    frame.contentWindow!.dispatchEvent(new Event("afterprint"));
    await printed;
    expect(done).toHaveBeenCalled();
    expect(frame.isConnected).toBe(false);
  });

  it("completes after a minute when the web view never reports afterprint", async () => {
    const done = vi.fn();
    void printTicketHtml(ticket).then(done);
    await vi.advanceTimersByTimeAsync(50 + PRINT_DIALOG_TIMEOUT_MS - 1);
    expect(done).not.toHaveBeenCalled();
    expect(frames[0].contentDocument!.documentElement.outerHTML).toContain("width: 72mm");
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalledTimes(1);
    expect(frames[0].isConnected).toBe(false);
  });

  it("fails with the thrown error when the dialog cannot open", async () => {
    print.mockImplementation(() => {
      throw new Error("print blocked");
    });
    const printed = printTicketHtml(ticket);
    const outcome = expect(printed).rejects.toThrow("print blocked");
    await vi.advanceTimersByTimeAsync(50);
    await outcome;
    expect(frames[0].isConnected).toBe(false);
  });
});

describe("ESC/POS download", () => {
  it("offers the bytes as comanda-<number>.bin and releases the link", async () => {
    const blobs: Blob[] = [];
    const create = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return "blob:ticket";
    });
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });

    await downloadTicket(ticket, { paperWidth: 58 });

    expect(clicked.map((link) => [link.download, link.getAttribute("href")])).toEqual([
      ["comanda-7.bin", "blob:ticket"],
    ]);
    expect(blobs[0].type).toBe("application/octet-stream");
    expect(Array.from(new Uint8Array(await blobs[0].arrayBuffer()))).toEqual(bytesAt(58));
    expect(revoke).toHaveBeenCalledWith("blob:ticket");
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toError } from "../components/errorMessage";
import {
  adoptConnectedBluetoothPrinter,
  btConnect,
  btPair,
  btPrintRaw,
  connectPreferredBluetoothPrinter,
  type BtDevice,
} from "./bluetooth";
import {
  cupsAddUsbPrinter,
  cupsGetPreferred,
  preferCupsQueue,
  restorePreferredCupsQueue,
  type CupsPrinter,
} from "./cups";
import {
  BLUETOOTH_UNAVAILABLE,
  CUPS_UNAVAILABLE,
  SERIAL_UNAVAILABLE,
  normalizePaperWidth,
} from "./nativeCall";
import { destinationForAutoConnect, loadPrintPrefs, savePrintPrefs, setAutoConnect } from "./printPrefs";
import { checkKitchenPrinterConfigured } from "./readiness";
import { usbConnect, usbListPorts, usbPrintRaw } from "./serial";
import { rejectWith } from "./testing/fakeBridge";
import { useFakeBridge } from "./testing/useFakeBridge";

const fakeBridge = useFakeBridge();
const fake = fakeBridge.install;

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

const device = (id: string, name: string, connected: boolean): BtDevice => ({
  id,
  name,
  connected,
  paired: true,
  reachable: true,
  rssi: -50,
  isLikelyThermal: true,
  score: 10,
});

const queue = (name: string, displayName: string, accepting = true): CupsPrinter => ({
  name,
  displayName,
  accepting,
  isXprinter: true,
  isReceiptPpd: true,
  needsPpdRepair: false,
});

const notConnected = { connected: false, deviceId: null, deviceName: null };

describe("turning failures into messages", () => {
  it.each([
    ["an empty text", ""],
    ["a blank text", "  \n "],
    ["null", null],
    ["a number", 42],
    ["an object", { code: 1 }],
  ])("%s gives the wrapper's fallback", async (_name, rejection) => {
    fake({ bt_pair: rejectWith(rejection), usb_list_ports: rejectWith(rejection) });
    await expect(btPair("AA")).rejects.toThrow(
      /^Falha ao parear\. No macOS, use Ajustes do Sistema > Bluetooth\.$/,
    );
    await expect(usbListPorts()).rejects.toThrow(/^Falha ao listar portas USB\/serial\.$/);
  });

  it("keeps a native message exactly, leading spaces included", async () => {
    fake({ usb_connect: rejectWith("  Porta ocupada por outro programa") });
    await expect(usbConnect("/dev/ttyUSB0", "Térmica")).rejects.toThrow(
      new Error("  Porta ocupada por outro programa"),
    );
  });

  it("falls back to the family default where a wrapper has none", async () => {
    fake({ cups_get_preferred: rejectWith("") });
    await expect(cupsGetPreferred()).rejects.toThrow(/^Falha na operação CUPS\.$/);
  });

  it("passes an error object through and replaces a blank one", () => {
    const error = new Error("Fila pausada");
    expect(toError(error, "x")).toBe(error);
    expect(toError(new Error(" "), "Falha ao imprimir via CUPS.").message).toBe(
      "Falha ao imprimir via CUPS.",
    );
    expect(toError("Sem papel", "x").message).toBe("Sem papel");
  });

  it("fails at once with the family's availability message without the app", async () => {
    await expect(btPrintRaw([1])).rejects.toThrow(BLUETOOTH_UNAVAILABLE);
    await expect(usbPrintRaw(null, [1])).rejects.toThrow(SERIAL_UNAVAILABLE);
    await expect(cupsGetPreferred()).rejects.toThrow(CUPS_UNAVAILABLE);
  });

  it("sends absent optional arguments as null and bytes as a plain list", async () => {
    const b = fake({ cups_add_usb_printer: () => queue("q", "Q"), usb_print_raw: () => null });
    await cupsAddUsbPrinter("usb://X/Y");
    await usbPrintRaw(undefined, new Uint8Array([27, 64, 255]));
    expect(b.callsOf("cups_add_usb_printer")).toEqual([
      { uri: "usb://X/Y", displayName: null, paperWidth: null },
    ]);
    expect(b.callsOf("usb_print_raw")).toEqual([{ path: null, bytes: [27, 64, 255] }]);
    expect(Array.isArray(b.callsOf("usb_print_raw")[0].bytes)).toBe(true);
  });
});

describe("print preferences", () => {
  it("reads the default without the app", async () => {
    await expect(loadPrintPrefs()).resolves.toEqual({ autoConnect: "none" });
    await expect(savePrintPrefs({ autoConnect: "usb" })).rejects.toThrow(
      "Preferências de impressão estão disponíveis no aplicativo Kuvari.",
    );
  });

  it.each([
    ["a known mode", () => ({ autoConnect: "usb" }), "usb"],
    ["an unknown mode", () => ({ autoConnect: "wifi" }), "none"],
    ["null", () => null, "none"],
    ["a failure", rejectWith("boom"), "none"],
  ])("load with %s", async (_name, handler, expected) => {
    fake({ print_get_prefs: handler });
    await expect(loadPrintPrefs()).resolves.toEqual({ autoConnect: expected });
  });

  it("saves only the mode and reports a blank failure with its fallback", async () => {
    const b = fake({ print_set_prefs: (args) => args.prefs });
    await setAutoConnect("bluetooth");
    expect(b.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "bluetooth" } }]);
    b.handlers.print_set_prefs = rejectWith("");
    await expect(setAutoConnect("usb")).rejects.toThrow(/^Falha ao salvar preferências de impressão\.$/);
  });

  it.each([
    [58, 58],
    [80, 80],
    [76, 80],
    [undefined, 80],
    [null, 80],
  ])("paper width %s normalises to %s", (width, expected) => {
    expect(normalizePaperWidth(width)).toBe(expected);
  });
});

describe("adopting the connected Bluetooth printer", () => {
  it("changes nothing with two printers connected", async () => {
    const preferred = { id: "AA", name: "Velha", paperWidth: 58 };
    fake({
      bt_list_devices: () => [device("AA", "Nova", true), device("BB", "Outra", true)],
      bt_connection_status: () => ({ connected: true, deviceId: "AA", deviceName: "Nova" }),
      bt_get_preferred: () => preferred,
    });
    await expect(adoptConnectedBluetoothPrinter()).resolves.toEqual(preferred);
  });

  it("rewrites a renamed printer and keeps the paper width", async () => {
    const b = fake({
      bt_list_devices: () => [device("aa:bb", "Térmica Cozinha", true), device("cc", "Fone", false)],
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => ({ id: "AA:BB", name: "Térmica", paperWidth: 58 }),
      bt_set_preferred: () => null,
    });
    const adopted = { id: "aa:bb", name: "Térmica Cozinha", paperWidth: 58 };
    await expect(adoptConnectedBluetoothPrinter()).resolves.toEqual(adopted);
    expect(b.callsOf("bt_set_preferred")).toEqual([{ device: adopted }]);
  });

  it("turns an odd stored width into 80 and names a status-only device from the list", async () => {
    const b = fake({
      bt_list_devices: () => [device("AA", "Listada", false)],
      bt_connection_status: () => ({ connected: true, deviceId: "aa", deviceName: null }),
      bt_get_preferred: () => ({ id: "ZZ", name: "Antiga", paperWidth: 76 }),
      bt_set_preferred: () => null,
    });
    await adoptConnectedBluetoothPrinter();
    expect(b.callsOf("bt_set_preferred")).toEqual([
      { device: { id: "aa", name: "Listada", paperWidth: 80 } },
    ]);
  });

  it("leaves an unchanged preferred record alone", async () => {
    const preferred = { id: "aa", name: "Térmica", paperWidth: 80 };
    fake({
      bt_list_devices: () => [device("AA", "Térmica", true)],
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => preferred,
    });
    await expect(adoptConnectedBluetoothPrinter()).resolves.toBe(preferred);
  });

  it("fails when one of the reads fails", async () => {
    fake({
      bt_list_devices: rejectWith("Bluetooth desligado"),
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => null,
    });
    await expect(adoptConnectedBluetoothPrinter()).rejects.toThrow("Bluetooth desligado");
  });
});

describe("connecting the preferred Bluetooth printer", () => {
  it("does not reconnect a printer already connected under another letter case", async () => {
    fake({
      bt_list_devices: () => [device("aa:bb", "Térmica", true)],
      bt_connection_status: () => ({ connected: true, deviceId: "aa:bb", deviceName: "Térmica" }),
      bt_get_preferred: () => ({ id: "AA:BB", name: "Térmica" }),
      bt_set_preferred: () => null,
    });
    const result = await connectPreferredBluetoothPrinter();
    expect(result).toMatchObject({
      ok: true,
      status: "already-connected",
      deviceName: "Térmica",
      error: null,
    });
  });

  it("connects, adopts and reports the new name", async () => {
    let connected = false;
    const b = fake({
      bt_list_devices: () => [device("AA", "Térmica 2", connected)],
      bt_connection_status: () =>
        connected ? { connected: true, deviceId: "AA", deviceName: "Térmica 2" } : notConnected,
      bt_get_preferred: () => ({ id: "AA", name: "Térmica", paperWidth: 58 }),
      bt_set_preferred: () => null,
      bt_connect: () => {
        connected = true;
        return null;
      },
    });
    const result = await connectPreferredBluetoothPrinter();
    expect(result).toMatchObject({ ok: true, status: "connected", deviceName: "Térmica 2" });
    expect(b.callsOf("bt_connect")).toEqual([{ deviceId: "AA" }]);
    expect(b.callsOf("bt_set_preferred")).toEqual([
      { device: { id: "AA", name: "Térmica 2", paperWidth: 58 } },
    ]);
  });

  it("reports no preferred printer without connecting", async () => {
    fake({
      bt_list_devices: () => [],
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => null,
    });
    await expect(connectPreferredBluetoothPrinter()).resolves.toEqual({
      ok: false,
      status: "no-preferred",
      preferred: null,
      deviceName: null,
      error: null,
    });
  });

  it("returns the failure as a value with the preferred printer read again", async () => {
    fake({
      bt_list_devices: () => [],
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => ({ id: "AA", name: "Térmica" }),
      bt_connect: rejectWith(""),
    });
    await expect(connectPreferredBluetoothPrinter()).resolves.toEqual({
      ok: false,
      status: "error",
      preferred: { id: "AA", name: "Térmica" },
      deviceName: "Térmica",
      error: "Falha ao conectar na impressora.",
    });
  });

  it("is unsupported without the app", async () => {
    await expect(connectPreferredBluetoothPrinter()).resolves.toMatchObject({
      ok: false,
      status: "unsupported",
    });
  });

  it("keeps a successful connect successful when the adoption fails", async () => {
    fake({
      bt_connect: () => null,
      bt_list_devices: rejectWith("lista indisponível"),
      bt_connection_status: () => notConnected,
      bt_get_preferred: () => null,
    });
    await expect(btConnect("AA")).resolves.toBeUndefined();
  });
});

describe("restoring the preferred CUPS queue", () => {
  it.each([
    [
      "renamed display name is rewritten",
      [queue("XP80", "Cozinha nova"), queue("Other", "Outra")],
      { name: "XP80", displayName: "Cozinha", paperWidth: 58 },
      { name: "XP80", displayName: "Cozinha nova", paperWidth: 58 },
      true,
    ],
    [
      "a queue re-created under another name is found by display name",
      [queue("XP80_2", "Cozinha"), queue("Other", "Outra")],
      { name: "XP80", displayName: "Cozinha", paperWidth: 76 },
      { name: "XP80_2", displayName: "Cozinha", paperWidth: 80 },
      true,
    ],
    [
      "deleted with exactly one other queue left",
      [queue("Bar", "Bar")],
      { name: "XP80", displayName: "Cozinha", paperWidth: 58 },
      { name: "Bar", displayName: "Bar", paperWidth: 58 },
      true,
    ],
    [
      "stale record kept with two other queues",
      [queue("A", "A"), queue("B", "B")],
      { name: "XP80", displayName: "Cozinha", paperWidth: 58 },
      { name: "XP80", displayName: "Cozinha", paperWidth: 58 },
      false,
    ],
    [
      "nothing stored and one queue",
      [queue("A", "A")],
      null,
      { name: "A", displayName: "A", paperWidth: 80 },
      true,
    ],
    ["nothing stored and no queue", [], null, null, false],
  ])("%s", async (_name, queues, stored, expected, writes) => {
    const b = fake({
      cups_list_printers: () => queues,
      cups_get_preferred: () => stored,
      cups_set_preferred: () => null,
    });
    await expect(restorePreferredCupsQueue()).resolves.toEqual(expected);
    expect(b.callsOf("cups_set_preferred")).toEqual(writes ? [{ device: expected }] : []);
  });

  it("returns the unchanged record itself", async () => {
    const stored = { name: "XP80", displayName: "Cozinha" };
    fake({ cups_list_printers: () => [queue("XP80", "Cozinha")], cups_get_preferred: () => stored });
    await expect(restorePreferredCupsQueue()).resolves.toBe(stored);
  });

  it("prefers a queue and switches the default printer to USB, only logging that failure", async () => {
    const b = fake({ cups_set_preferred: () => null, print_set_prefs: rejectWith("disco cheio") });
    await preferCupsQueue({ name: "XP80", displayName: "Cozinha", paperWidth: 80 });
    expect(b.callsOf("print_set_prefs")).toEqual([{ prefs: { autoConnect: "usb" } }]);
    expect(console.warn).toHaveBeenCalledWith("[cups] failed to enable USB auto-connect:", expect.any(Error));
  });
});

describe("kitchen printer readiness", () => {
  const base = {
    bt_get_preferred: () => null,
    bt_connection_status: () => notConnected,
    usb_get_preferred: () => null,
    usb_connection_status: () => ({ connected: false, path: null, name: null }),
    usb_printer_status: () => ({ status: "silent", paperNearEnd: false }),
    bt_printer_status: () => ({ status: "silent", paperNearEnd: false }),
    cups_get_preferred: () => null,
    cups_list_printers: () => [],
  };

  it.each([
    ["nothing configured", {}, false],
    [
      "Bluetooth connected to the preferred printer (other case)",
      {
        bt_get_preferred: () => ({ id: "AA", name: "T" }),
        bt_connection_status: () => ({ connected: true, deviceId: "aa", deviceName: "T" }),
      },
      true,
    ],
    [
      "Bluetooth connected to another printer",
      {
        bt_get_preferred: () => ({ id: "AA", name: "T" }),
        bt_connection_status: () => ({ connected: true, deviceId: "BB", deviceName: "X" }),
      },
      false,
    ],
    [
      "serial connected on the preferred path",
      {
        usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "T" }),
        usb_connection_status: () => ({ connected: true, path: "/dev/ttyUSB0", name: "T" }),
      },
      true,
    ],
    [
      "serial connected on another path",
      {
        usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "T" }),
        usb_connection_status: () => ({ connected: true, path: "/dev/ttyUSB1", name: "T" }),
      },
      false,
    ],
    [
      "preferred queue accepting jobs",
      {
        cups_get_preferred: () => ({ name: "XP80", displayName: "C" }),
        cups_list_printers: () => [queue("XP80", "C")],
      },
      true,
    ],
    [
      "preferred queue paused",
      {
        cups_get_preferred: () => ({ name: "XP80", displayName: "C" }),
        cups_list_printers: () => [queue("XP80", "C", false)],
      },
      false,
    ],
    [
      "paused queue but serial ready",
      {
        cups_get_preferred: () => ({ name: "XP80", displayName: "C" }),
        cups_list_printers: () => [queue("XP80", "C", false)],
        usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "T" }),
        usb_connection_status: () => ({ connected: true, path: null, name: null }),
      },
      true,
    ],
    [
      "every read failing",
      Object.fromEntries(Object.keys(base).map((command) => [command, rejectWith("falhou")])),
      false,
    ],
  ])("%s → %s", async (_name, overrides, expected) => {
    fake({ ...base, ...overrides });
    await expect(checkKitchenPrinterConfigured()).resolves.toBe(expected);
  });

  it("is false without the app", async () => {
    await expect(checkKitchenPrinterConfigured()).resolves.toBe(false);
  });

  it("maps the default printer to a destination only inside the app", () => {
    expect(destinationForAutoConnect("bluetooth")).toBeNull();
    fake({});
    expect(destinationForAutoConnect("bluetooth")).toBe("bluetooth-native");
    expect(destinationForAutoConnect("usb")).toBe("wired-native");
    expect(destinationForAutoConnect("none")).toBeNull();
  });
});

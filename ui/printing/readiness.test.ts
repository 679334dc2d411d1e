import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { checkKitchenPrinterConfigured, usePrinterProblem } from "./readiness";
import { holdReadiness } from "./startupGate";
import { rejectWith, type FakeBridge, type Handler } from "./testing/fakeBridge";
import { useFakeBridge } from "./testing/useFakeBridge";

const fakeBridge = useFakeBridge();
let bridge: FakeBridge | null = null;

const serialOn = (status: Handler, path = "/dev/ttyUSB0"): Record<string, Handler> => ({
  bt_get_preferred: () => null,
  bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
  cups_get_preferred: () => null,
  cups_list_printers: () => [],
  usb_get_preferred: () => ({ path: "/dev/ttyUSB0", name: "Cozinha" }),
  usb_connection_status: () => ({ connected: true, path, name: "Cozinha" }),
  usb_printer_status: status,
});

const reply =
  (status: string, paperNearEnd = false) =>
  () => ({ status, paperNearEnd });

describe("the printer's own state in the readiness check", () => {
  it.each([
    ["answers ok", reply("ok"), true, null],
    ["only near the end of the paper", reply("ok", true), true, null],
    ["does not answer", reply("silent"), true, null],
    ["is out of paper", reply("paper-end"), true, "paper-end"],
    ["has its cover open", reply("cover-open"), true, "cover-open"],
    ["is off-line", reply("offline"), true, "offline"],
    ["is in error", reply("error"), true, "error"],
    ["cannot be asked (busy printing)", rejectWith("Falha ao abrir"), true, null],
  ])("a connected serial printer that %s", async (_name, status, ready, problem) => {
    bridge = fakeBridge.install(serialOn(status));
    const { result } = renderHook(() => usePrinterProblem());
    await act(async () => {
      await expect(checkKitchenPrinterConfigured()).resolves.toBe(ready);
    });
    expect(result.current).toBe(problem);
    expect(bridge.callsOf("usb_printer_status")).toEqual([{ path: "/dev/ttyUSB0" }]);
  });

  it("forgets the problem once the printer is ready again or gone", async () => {
    const state = { status: "paper-end" };
    bridge = fakeBridge.install(serialOn(() => ({ status: state.status, paperNearEnd: false })));
    const { result } = renderHook(() => usePrinterProblem());
    await act(() => checkKitchenPrinterConfigured());
    expect(result.current).toBe("paper-end");
    state.status = "ok";
    await act(() => checkKitchenPrinterConfigured());
    expect(result.current).toBeNull();

    state.status = "cover-open";
    await act(() => checkKitchenPrinterConfigured());
    expect(result.current).toBe("cover-open");
    bridge.handlers.usb_connection_status = () => ({ connected: false, path: null, name: null });
    await act(async () => {
      await expect(checkKitchenPrinterConfigured()).resolves.toBe(false);
    });
    expect(result.current).toBeNull();
  });

  it("a check before a print finds the printer without asking it and keeps the reported problem", async () => {
    bridge = fakeBridge.install(serialOn(reply("paper-end")));
    const { result } = renderHook(() => usePrinterProblem());
    await act(() => checkKitchenPrinterConfigured());
    expect(result.current).toBe("paper-end");
    await act(async () => {
      await expect(checkKitchenPrinterConfigured({ askPrinter: false })).resolves.toBe(true);
    });
    expect(bridge.callsOf("usb_printer_status")).toHaveLength(1);
    expect(result.current).toBe("paper-end");
  });

  it.each([
    ["out of paper", reply("paper-end"), "paper-end"],
    ["with its cover open", reply("cover-open"), "cover-open"],
    ["that does not answer", reply("silent"), null],
    ["that cannot be asked", rejectWith("Not connected to a Bluetooth printer"), null],
  ])("a connected Bluetooth printer %s", async (_name, status, problem) => {
    bridge = fakeBridge.install({
      ...serialOn(reply("ok")),
      usb_connection_status: () => ({ connected: false, path: null, name: null }),
      bt_get_preferred: () => ({ id: "00-11-22-33-44-55", name: "InnerPrinter" }),
      bt_connection_status: () => ({
        connected: true,
        deviceId: "00-11-22-33-44-55",
        deviceName: "InnerPrinter",
      }),
      bt_printer_status: status,
    });
    const { result } = renderHook(() => usePrinterProblem());
    await act(async () => {
      await expect(checkKitchenPrinterConfigured()).resolves.toBe(true);
    });
    expect(result.current).toBe(problem);
    expect(bridge.callsOf("bt_printer_status")).toEqual([{}]);
  });

  it("does not ask a Bluetooth printer other than the preferred one", async () => {
    bridge = fakeBridge.install({
      ...serialOn(reply("ok")),
      usb_connection_status: () => ({ connected: false, path: null, name: null }),
      bt_get_preferred: () => ({ id: "00-11-22-33-44-55", name: "InnerPrinter" }),
      bt_connection_status: () => ({ connected: true, deviceId: "AA-BB-CC-DD-EE-01", deviceName: "Outra" }),
      bt_printer_status: reply("paper-end"),
    });
    await expect(checkKitchenPrinterConfigured()).resolves.toBe(false);
    expect(bridge.callsOf("bt_printer_status")).toEqual([]);
  });

  it("does not ask a printer connected on another port", async () => {
    bridge = fakeBridge.install(serialOn(reply("paper-end"), "/dev/ttyUSB1"));
    await expect(checkKitchenPrinterConfigured()).resolves.toBe(false);
    expect(bridge.callsOf("usb_printer_status")).toEqual([]);
  });
});

describe("at start-up", () => {
  it("answers once the preferred printer is connected again, not before", async () => {
    let connected = false;
    bridge = fakeBridge.install({
      ...serialOn(reply("ok")),
      usb_connection_status: () =>
        connected
          ? { connected: true, path: "/dev/ttyUSB0", name: "Cozinha" }
          : { connected: false, path: null, name: null },
    });
    const release = holdReadiness();
    const answer = checkKitchenPrinterConfigured();
    await new Promise((resolve) => setTimeout(resolve, 20));
    connected = true;
    release();
    await expect(answer).resolves.toBe(true);
  });
});

describe("a CUPS queue in the readiness check", () => {
  const queue = { name: "Cozinha", accepting: true };
  const cupsOnly = (preferred: unknown, queues: unknown[]): Record<string, Handler> => ({
    bt_get_preferred: () => null,
    bt_connection_status: () => ({ connected: false, deviceId: null, deviceName: null }),
    usb_get_preferred: () => null,
    usb_connection_status: () => ({ connected: false, path: null, name: null }),
    cups_get_preferred: () => preferred,
    cups_list_printers: () => queues,
  });

  it.each([
    ["no preferred queue: the queues are not even listed", null, [queue], false, 0],
    ["the preferred queue accepting jobs", { name: "Cozinha" }, [queue], true, 1],
    ["the preferred queue refusing jobs", { name: "Cozinha" }, [{ ...queue, accepting: false }], false, 1],
    ["the preferred queue gone from CUPS", { name: "Cozinha" }, [{ ...queue, name: "Balcão" }], false, 1],
  ])("%s", async (_name, preferred, queues, ready, listings) => {
    const bridge = fakeBridge.install(cupsOnly(preferred, queues));
    await expect(checkKitchenPrinterConfigured()).resolves.toBe(ready);
    expect(bridge.callsOf("cups_list_printers")).toHaveLength(listings);
  });
});

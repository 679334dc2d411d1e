import { describe, expect, it } from "vitest";
import { emptyWired, printReadiness, silentDestination } from "./printJob";

const idleBt = {
  isConnecting: false,
  isConnected: false,
  phase: "idle" as const,
  preferred: null,
  canPrint: false,
};
const connectedBt = {
  ...idleBt,
  isConnected: true,
  phase: "connected" as const,
  preferred: { id: "AA", name: "Cozinha" },
  canPrint: true,
};
const base = {
  wired: emptyWired(0),
  bluetoothUsable: true,
  wiredUsable: true,
  prefsLoaded: true,
  btRefreshed: true,
};

describe("print readiness", () => {
  it.each([
    [
      "Bluetooth connected",
      connectedBt,
      "bluetooth-native",
      { somePrinterReady: true, selectedBlocked: false },
    ],
    [
      "Bluetooth without a preferred printer",
      idleBt,
      "bluetooth-native",
      { needsAttention: true, selectedBlocked: true },
    ],
    ["wired without queue or port", idleBt, "wired-native", { wiredNotReady: true, somePrinterReady: false }],
    [
      "a download needs no printer",
      idleBt,
      "escpos-download",
      { selectedBlocked: false, needsAttention: false },
    ],
  ] as const)("%s", (_name, bt, selected, expected) => {
    expect(printReadiness({ ...base, bt, selected })).toMatchObject(expected);
  });

  it("waits for the wired check and the Bluetooth refresh of this opening", () => {
    const input = { ...base, bt: connectedBt, selected: "bluetooth-native" as const };
    expect(printReadiness({ ...input, wired: { ...emptyWired(0), done: false } }).checksDone).toBe(false);
    expect(printReadiness({ ...input, btRefreshed: false }).checksDone).toBe(false);
    expect(printReadiness({ ...input, btRefreshed: false, bluetoothUsable: false }).checksDone).toBe(true);
  });

  it.each([
    ["bluetooth", true, true, "bluetooth-native"],
    ["usb", true, true, "wired-native"],
    ["usb", true, false, "bluetooth-native"],
    ["none", false, true, "wired-native"],
    ["bluetooth", false, false, null],
  ] as const)("a silent print with default %s (bt %s, wired %s) takes %s", (mode, bt, wired, expected) => {
    expect(silentDestination(mode, bt, wired)).toBe(expected);
  });
});

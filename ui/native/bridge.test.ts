import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../printing/testing/fakeBridge";
import { hasNativeBridge, invokeNative, NativeUnavailableError } from "./bridge";

let bridge: FakeBridge | null = null;

afterEach(() => {
  bridge?.assertNoUnexpectedCalls();
  bridge?.remove();
  bridge = null;
});

describe("native bridge", () => {
  it("is absent in a plain browser", async () => {
    expect(hasNativeBridge()).toBe(false);
    await expect(invokeNative("print_get_prefs")).rejects.toBeInstanceOf(NativeUnavailableError);
  });

  it("passes the command and arguments and returns the result", async () => {
    bridge = installFakeBridge({ print_get_prefs: () => ({ autoConnect: "usb" }) });
    expect(hasNativeBridge()).toBe(true);
    await expect(invokeNative("print_get_prefs")).resolves.toEqual({ autoConnect: "usb" });
    expect(bridge.calls).toEqual([{ command: "print_get_prefs", args: {} }]);
  });

  it("turns a string rejection into an Error with the same message", async () => {
    bridge = installFakeBridge({ x: rejectWith("Command x not found") });
    await expect(invokeNative("x")).rejects.toThrow(new Error("Command x not found"));
  });
});

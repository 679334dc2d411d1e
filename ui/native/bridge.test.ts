import { describe, expect, it } from "vitest";
import { rejectWith } from "../printing/testing/fakeBridge";
import { useFakeBridge } from "../printing/testing/useFakeBridge";
import { hasNativeBridge, invokeNative, NativeUnavailableError } from "./bridge";

const fakeBridge = useFakeBridge();

describe("native bridge", () => {
  it("is absent in a plain browser", async () => {
    expect(hasNativeBridge()).toBe(false);
    await expect(invokeNative("print_get_prefs")).rejects.toBeInstanceOf(NativeUnavailableError);
  });

  it("passes the command and arguments and returns the result", async () => {
    const bridge = fakeBridge.install({ print_get_prefs: () => ({ autoConnect: "usb" }) });
    expect(hasNativeBridge()).toBe(true);
    await expect(invokeNative("print_get_prefs")).resolves.toEqual({ autoConnect: "usb" });
    expect(bridge.calls).toEqual([{ command: "print_get_prefs", args: {} }]);
  });

  it("turns a string rejection into an Error with the same message", async () => {
    fakeBridge.install({ x: rejectWith("Command x not found") });
    await expect(invokeNative("x")).rejects.toThrow(new Error("Command x not found"));
  });
});

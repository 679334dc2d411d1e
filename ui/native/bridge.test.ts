import { afterEach, describe, expect, it } from "vitest";
import { hasNativeBridge, invokeNative, NativeUnavailableError } from "./bridge";

afterEach(() => {
  delete window.kuvariBridge;
});

describe("native bridge", () => {
  it("is absent in a plain browser", async () => {
    expect(hasNativeBridge()).toBe(false);
    await expect(invokeNative("print_get_prefs")).rejects.toBeInstanceOf(NativeUnavailableError);
  });

  it("passes the command and arguments and returns the result", async () => {
    const calls: unknown[] = [];
    window.kuvariBridge = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        return { autoConnect: "usb" };
      },
    };
    expect(hasNativeBridge()).toBe(true);
    await expect(invokeNative("print_get_prefs")).resolves.toEqual({ autoConnect: "usb" });
    expect(calls).toEqual([["print_get_prefs", {}]]);
  });

  it("turns a string rejection into an Error with the same message", async () => {
    window.kuvariBridge = { invoke: () => Promise.reject("Command x not found") };
    await expect(invokeNative("x")).rejects.toThrow(new Error("Command x not found"));
  });
});

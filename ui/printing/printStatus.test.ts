import { afterEach, describe, expect, it, vi } from "vitest";
import {
  printStatusKey,
  prunePrintStatus,
  readPrintStatus,
  setPrintStatus,
  unprintedIds,
  writePrintStatus,
} from "./printStatus";
import { syncSessionScope } from "../session/storage";

const signIn = (userId: string) => localStorage.setItem("kuvari.active_auth_user_id", userId);

afterEach(() => {
  vi.restoreAllMocks();
});

describe("print status key", () => {
  it("is per user and restaurant, and the older form without a user", () => {
    expect(printStatusKey(" r1 ")).toBe("kuvari.order_print_status.r1");
    signIn("u9");
    expect(printStatusKey(" r1 ")).toBe("kuvari.order_print_status.u9.r1");
  });
});

describe("reading", () => {
  it.each([
    ["an array", "[true]"],
    ["a number", "12"],
    ["null", "null"],
    ["broken JSON", "{"],
  ])("a map stored as %s reads as empty", (_name, stored) => {
    localStorage.setItem("kuvari.order_print_status.r1", stored);
    expect(readPrintStatus("r1")).toEqual({});
  });

  it("drops entries that are not booleans", () => {
    localStorage.setItem(
      "kuvari.order_print_status.r1",
      JSON.stringify({ a: true, b: "yes", c: false, d: 1 }),
    );
    expect(readPrintStatus("r1")).toEqual({ a: true, c: false });
  });

  it("moves the legacy map to the signed-in user's key", () => {
    localStorage.setItem("kuvari.order_print_status.r1", JSON.stringify({ a: false }));
    signIn("u1");
    expect(readPrintStatus(" r1")).toEqual({ a: false });
    expect(localStorage.getItem("kuvari.order_print_status.r1")).toBeNull();
    expect(localStorage.getItem("kuvari.order_print_status.u1.r1")).toBe('{"a":false}');
  });

  it("prefers the user's own map and leaves the legacy one alone then", () => {
    localStorage.setItem("kuvari.order_print_status.r1", JSON.stringify({ a: false }));
    localStorage.setItem("kuvari.order_print_status.u1.r1", JSON.stringify({ b: true }));
    signIn("u1");
    expect(readPrintStatus("r1")).toEqual({ b: true });
    expect(localStorage.getItem("kuvari.order_print_status.r1")).not.toBeNull();
  });

  it("keeps an order id that looks like an object key as an ordinary entry", () => {
    setPrintStatus("r1", "__proto__", false);
    expect(unprintedIds(readPrintStatus("r1"))).toEqual(new Set(["__proto__"]));
  });
});

describe("writing", () => {
  it("sets one order and keeps the others", () => {
    signIn("u1");
    setPrintStatus("r1", "a", false);
    expect(setPrintStatus("r1", "b", true)).toEqual({ a: false, b: true });
    expect(localStorage.getItem("kuvari.order_print_status.u1.r1")).toBe('{"a":false,"b":true}');
    expect(unprintedIds(readPrintStatus("r1"))).toEqual(new Set(["a"]));
  });

  it("logs and carries on when storage refuses the write", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => writePrintStatus("r1", { a: true })).not.toThrow();
    expect(warn).toHaveBeenCalledWith("[orders] failed to persist print status:", expect.any(DOMException));
  });
});

describe("pruning", () => {
  const seed = (map: Record<string, boolean>) =>
    localStorage.setItem("kuvari.order_print_status.r1", JSON.stringify(map));

  it("at the first fetch drops every order not kept", () => {
    seed({ a: false, b: true, c: false });
    expect(prunePrintStatus("r1", ["a"])).toEqual({ a: false });
    expect(prunePrintStatus("r1", [], [])).toEqual({});
  });

  it("later drops only orders that left the previous list", () => {
    seed({ listed: false, left: false, never: false });
    expect(prunePrintStatus("r1", ["listed"], ["listed", "left"])).toEqual({ listed: false, never: false });
    expect(readPrintStatus("r1")).toEqual({ listed: false, never: false });
  });

  it("does not write when nothing was deleted", () => {
    seed({ a: false });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    prunePrintStatus("r1", ["a"], ["a"]);
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe("with the session scope", () => {
  it("loses the previous user's markers when another user signs in, and keeps them over a sign-out", () => {
    syncSessionScope("u1");
    setPrintStatus("r1", "a", false);
    syncSessionScope("u2");
    expect(readPrintStatus("r1")).toEqual({});
    setPrintStatus("r1", "b", true);
    syncSessionScope(null);
    syncSessionScope("u2");
    expect(readPrintStatus("r1")).toEqual({ b: true });
    syncSessionScope(null);
    syncSessionScope("u1");
    expect(readPrintStatus("r1")).toEqual({});
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import {
  ACTIVE_USER_KEY,
  LEGACY_KEYS,
  PRINT_MARKS_OWNER_KEY,
  readUserValue,
  removeUserValue,
  syncSessionScope,
  writeUserValue,
} from "./storage";

function seed(entries: Record<string, string>) {
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

function keys(): string[] {
  return Object.keys(localStorage).sort();
}

const aliceAndBob = {
  [ACTIVE_USER_KEY]: "alice",
  "kuvari.u.alice.restaurant_id": "r1",
  "kuvari.u.alice.orders_alert_muted": "1",
  "kuvari.u.alice.orders_auto_accept": "1",
  "kuvari.u.alicex.restaurant_id": "other",
  "kuvari.u.bob.restaurant_id": "r9",
  "kuvari.order_print_status.alice.r1": '{"o1":true}',
  "kuvari.order_print_status.bob.r9": '{"o2":false}',
  "kuvari-adm-theme": "light",
  "sb-auth-token": "client entry",
};

describe("syncSessionScope", () => {
  it("keeps everything when the same user signs in again", () => {
    seed(aliceAndBob);
    expect(syncSessionScope(" alice ")).toBe(false);
    expect(readUserValue("alice", "restaurant_id")).toBe("r1");
    expect(readUserValue("alice", "orders_alert_muted")).toBe("1");
    expect(localStorage.getItem("kuvari.order_print_status.alice.r1")).toBe('{"o1":true}');
  });

  it("wipes only the previous user's keys when another user signs in", () => {
    seed(aliceAndBob);
    expect(syncSessionScope("carol")).toBe(true);
    expect(keys()).toEqual(
      [
        ACTIVE_USER_KEY,
        "kuvari.u.alicex.restaurant_id",
        "kuvari.u.bob.restaurant_id",
        "kuvari.order_print_status.bob.r9",
        "kuvari-adm-theme",
        "sb-auth-token",
      ].sort(),
    );
    expect(localStorage.getItem(ACTIVE_USER_KEY)).toBe("carol");
    expect(readUserValue("carol", "restaurant_id")).toBeNull();
  });

  it("wipes every user's keys on sign-out but the print marks of the user who signs out", () => {
    seed(aliceAndBob);
    expect(syncSessionScope(null)).toBe(true);
    expect(keys()).toEqual(
      [
        PRINT_MARKS_OWNER_KEY,
        "kuvari.order_print_status.alice.r1",
        "kuvari-adm-theme",
        "sb-auth-token",
      ].sort(),
    );
  });

  it("gives the kept print marks back to the same user only", () => {
    const cases = [
      { next: "alice", marks: ['{"o1":true}'] },
      { next: "carol", marks: [] },
    ];
    for (const { next, marks } of cases) {
      seed(aliceAndBob);
      syncSessionScope(null);
      syncSessionScope(next);
      const kept = keys().filter((key) => key.startsWith("kuvari.order_print_status."));
      expect(
        kept.map((key) => localStorage.getItem(key)),
        next,
      ).toEqual(marks);
      expect(localStorage.getItem(PRINT_MARKS_OWNER_KEY)).toBeNull();
      localStorage.clear();
    }
  });

  it("keeps nothing when the user who signs out has no print marks", () => {
    seed({ ...aliceAndBob, [ACTIVE_USER_KEY]: "carol", "kuvari.order_print_status.r1": '{"o1":true}' });
    syncSessionScope(null);
    expect(keys()).toEqual(["kuvari-adm-theme", "sb-auth-token"]);
  });

  it("treats a blank id as signed out", () => {
    seed(aliceAndBob);
    syncSessionScope("   ");
    expect(localStorage.getItem(ACTIVE_USER_KEY)).toBeNull();
    expect(readUserValue("alice", "restaurant_id")).toBeNull();
  });

  it("removes the keys of the older layout on every call, switched or not", () => {
    for (const next of ["alice", null]) {
      seed({ [ACTIVE_USER_KEY]: "alice", ...Object.fromEntries(LEGACY_KEYS.map((key) => [key, "x"])) });
      syncSessionScope(next);
      for (const key of LEGACY_KEYS) expect(localStorage.getItem(key)).toBeNull();
      localStorage.clear();
    }
  });

  it("starts a first user without wiping anything else", () => {
    seed({ "kuvari.u.bob.restaurant_id": "r9" });
    expect(syncSessionScope("alice")).toBe(true);
    expect(readUserValue("bob", "restaurant_id")).toBe("r9");
    expect(localStorage.getItem(ACTIVE_USER_KEY)).toBe("alice");
  });
});

describe("per-user values", () => {
  afterEach(() => vi.restoreAllMocks());

  it("are scoped by user id and ignored without one", () => {
    writeUserValue("alice", "owner_id", "o1");
    writeUserValue(null, "owner_id", "lost");
    writeUserValue("", "owner_id", "lost");
    expect(localStorage.getItem("kuvari.u.alice.owner_id")).toBe("o1");
    expect(readUserValue(null, "owner_id")).toBeNull();
    expect(keys()).toEqual(["kuvari.u.alice.owner_id"]);
    removeUserValue("alice", "owner_id");
    expect(keys()).toEqual([]);
  });

  it("read as null and write nothing when storage refuses access", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(() => writeUserValue("alice", "owner_id", "o1")).not.toThrow();
    expect(readUserValue("alice", "owner_id")).toBeNull();
    expect(() => syncSessionScope("alice")).not.toThrow();
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import { recordStationPrints, stationPrintsKey, stationsPrinted } from "./printStatus";

const now = new Date("2026-08-18T15:00:00Z");

beforeEach(() => localStorage.clear());

describe("station prints in the print status store", () => {
  it("remembers each station's first print across reads, per user", () => {
    localStorage.setItem("kuvari.active_auth_user_id", "u1");
    recordStationPrints("o1", ["Cozinha"], now);
    recordStationPrints("o1", ["Cozinha", "Bar"], new Date(now.getTime() + 60_000));
    expect([...stationsPrinted("o1")].sort()).toEqual(["Bar", "Cozinha"]);
    expect(stationsPrinted("o2").size).toBe(0);
    expect(stationPrintsKey()).toBe("kuvari.order_print_status.u1.#stations");
    expect(JSON.parse(localStorage.getItem(stationPrintsKey()) ?? "{}").o1.Cozinha).toBe(now.toISOString());
  });

  it("reads a damaged record as no print and drops orders printed over two days ago", () => {
    localStorage.setItem(stationPrintsKey(), "[1]");
    expect(stationsPrinted("o1").size).toBe(0);
    localStorage.setItem(stationPrintsKey(), JSON.stringify({ o1: { Bar: 5 }, o2: "x" }));
    expect(stationsPrinted("o1").size).toBe(0);
    recordStationPrints("old", ["Bar"], new Date(now.getTime() - 3 * 24 * 3600 * 1000));
    recordStationPrints("new", ["Bar"], now);
    expect(stationsPrinted("old").size).toBe(0);
    expect(stationsPrinted("new").size).toBe(1);
  });
});

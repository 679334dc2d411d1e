import { beforeEach, describe, expect, it } from "vitest";
import {
  recordStationFailures,
  recordStationPrints,
  stationFailuresKey,
  stationPrintsKey,
  stationsFailed,
  stationsPrinted,
  subscribeStationFailures,
} from "./printStatus";
import { unprintedLabel } from "./stations/failedStations";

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

describe("stations that did not print, for the board's marker", () => {
  it("keeps only the last print's failures, tells the board when they change, and forgets old ones", () => {
    localStorage.setItem("kuvari.active_auth_user_id", "u1");
    let told = 0;
    const stop = subscribeStationFailures(() => (told += 1));
    recordStationFailures("o1", ["Cozinha", "Bar"], now);
    recordStationFailures("o2", ["Bar"], now);
    expect(stationsFailed("o1")).toEqual(["Cozinha", "Bar"]);
    expect(told).toBe(2);
    // The retry printed the kitchen only; an unchanged record tells nobody.
    recordStationFailures("o1", ["Bar"], now);
    recordStationFailures("o1", ["Bar"], now);
    expect(stationsFailed("o1")).toEqual(["Bar"]);
    expect(told).toBe(3);
    recordStationFailures("o1", [], now);
    expect(stationsFailed("o1")).toEqual([]);
    expect(stationFailuresKey()).toBe("kuvari.order_print_status.u1.#failed");
    // Two days later the other order's entry goes with the next record.
    recordStationFailures("o3", ["Doces"], new Date(now.getTime() + 3 * 24 * 3600 * 1000));
    expect(stationsFailed("o2")).toEqual([]);
    expect(stationsFailed("o3")).toEqual(["Doces"]);
    stop();
  });

  it("reads a damaged record as no station, and keeps an id like __proto__ an ordinary entry", () => {
    for (const damaged of [
      "{",
      "[1]",
      JSON.stringify({ o1: { at: 5, stations: ["Bar"] }, o2: { at: "x" } }),
    ]) {
      localStorage.setItem(stationFailuresKey(), damaged);
      expect(stationsFailed("o1")).toEqual([]);
      expect(stationsFailed("o2")).toEqual([]);
    }
    recordStationFailures("__proto__", ["Bar"], now);
    expect(stationsFailed("__proto__")).toEqual(["Bar"]);
    expect(stationsFailed("o1")).toEqual([]);
  });

  it.each([
    [[], "Comanda não impressa"],
    [["Bar"], "Comanda não impressa — estação Bar"],
    [["Cozinha", "Bar"], "Comanda não impressa — estações Cozinha e Bar"],
    [["Cozinha", "Bar", "Doces"], "Comanda não impressa — estações Cozinha, Bar e Doces"],
  ])("names %j on the marker as %s", (stations, label) => {
    expect(unprintedLabel(stations)).toBe(label);
  });
});

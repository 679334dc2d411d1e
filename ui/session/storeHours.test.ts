import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  computeStorePhase,
  endOfLocalDay,
  formatCountdown,
  isFutureInstant,
  resolveTimeZone,
} from "./storeHours";
import type { BusinessHour } from "../api/types";

// The machine's own zone must never leak into the restaurant's local time.
const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "Asia/Tokyo";
  expect(new Date(0).getTimezoneOffset()).toBe(-540);
});
afterAll(() => {
  process.env.TZ = originalTz;
});

const SP = "America/Sao_Paulo";
// 2026-12-15 is a Tuesday; São Paulo is UTC-3 all year.
const tuesdayAt = (time: string) => new Date(`2026-12-15T${time}-03:00`);
const tuesday = (opens_at: string, closes_at: string): BusinessHour => ({
  day_of_week: 2,
  opens_at,
  closes_at,
});
const lunchAndDinner = [tuesday("18:00", "23:00"), tuesday("11:00", "15:00")];

describe("computeStorePhase", () => {
  it.each([
    ["before the first window", lunchAndDinner, "09:00:00", "before_open", "11:00", 7200],
    ["between two windows", lunchAndDinner, "16:30:00", "before_open", "18:00", 5400],
    ["at the opening second", lunchAndDinner, "11:00:00", "open", "11:00", 0],
    ["at the closing second", lunchAndDinner, "15:00:00", "open", "11:00", 0],
    ["one second after closing", lunchAndDinner, "15:00:01", "before_open", "18:00", 10799],
    ["after the last window", lunchAndDinner, "23:30:00", "after_close", "18:00", null],
    [
      "overnight window after its start",
      [tuesday("18:00", "02:00")],
      "19:00:00",
      "after_close",
      "18:00",
      null,
    ],
    [
      "overnight window after midnight",
      [tuesday("18:00", "02:00")],
      "01:00:00",
      "before_open",
      "18:00",
      61200,
    ],
    [
      "seconds in the saved times",
      [tuesday(" 9:15:30 ", "10:00:00")],
      "09:15:00",
      "before_open",
      " 9:15:30 ",
      30,
    ],
    [
      "no window today",
      [{ day_of_week: 3, opens_at: "08:00", closes_at: "22:00" }],
      "12:00:00",
      "closed_today",
      null,
      null,
    ],
  ])("%s", (_name, hours, time, phase, opensAt, secondsUntilOpen) => {
    const result = computeStorePhase(hours, tuesdayAt(time), SP);
    expect(result.phase).toBe(phase);
    expect(result.window?.opens_at ?? null).toBe(opensAt);
    expect(result.secondsUntilOpen).toBe(secondsUntilOpen);
    expect(result.dateKey).toBe("2026-12-15");
    expect(result.dayOfWeek).toBe(2);
  });

  it("drops windows with unreadable or out-of-range times", () => {
    const hours = [
      tuesday("24:00", "25:00"),
      tuesday("10:60", "11:00"),
      tuesday("noon", "13:00"),
      tuesday("12:00", "12:00:60"),
    ];
    expect(computeStorePhase(hours, tuesdayAt("10:30:00"), SP).phase).toBe("closed_today");
  });

  it("evaluates in the restaurant's zone and falls back to São Paulo", () => {
    const instant = new Date("2026-12-16T02:30:00Z"); // 23:30 Tuesday in São Paulo, Wednesday in Lisbon
    const hours = [tuesday("23:00", "23:59"), { day_of_week: 3, opens_at: "03:00", closes_at: "04:00" }];
    expect(computeStorePhase(hours, instant, "Europe/Lisbon")).toMatchObject({
      phase: "before_open",
      dayOfWeek: 3,
    });
    for (const zone of ["Mars/Olympus", "", "   ", null, undefined]) {
      expect(computeStorePhase(hours, instant, zone)).toMatchObject({
        phase: "open",
        dayOfWeek: 2,
        dateKey: "2026-12-15",
      });
    }
    expect(resolveTimeZone(" Europe/Lisbon ")).toBe("Europe/Lisbon");
  });
});

describe("formatCountdown", () => {
  it.each([
    [5400, "1h30", "1h 30min"],
    [3900, "1h05", "1h 05min"],
    [59, "0h00", "0h 00min"],
    [0, "0h00", "0h 00min"],
    [-120, "0h00", "0h 00min"],
    [36000 + 61, "10h01", "10h 01min"],
  ])("%d s → %j / %j", (seconds, compact, long) => {
    expect(formatCountdown(seconds, true)).toBe(compact);
    expect(formatCountdown(seconds, false)).toBe(long);
  });
});

describe("isFutureInstant", () => {
  const now = new Date("2026-12-15T12:00:00Z");
  it.each([
    ["2026-12-15T12:00:01Z", true],
    ["2026-12-15T12:00:00Z", false],
    ["2026-12-15T09:00:00-03:00", false],
    ["2026-12-15T09:30:00-03:00", true],
    ["amanhã", false],
    ["", false],
    [null, false],
    [undefined, false],
  ])("%j → %s", (value, active) => {
    expect(isFutureInstant(value, now)).toBe(active);
  });
});

describe("endOfLocalDay", () => {
  it.each([
    ["last minute of a month", SP, "2026-01-31T23:59:00-03:00", "2026-02-01T03:00:00.000Z"],
    ["last minute of a year", SP, "2026-12-31T23:59:59-03:00", "2027-01-01T03:00:00.000Z"],
    ["just after local midnight", SP, "2026-12-15T00:00:00-03:00", "2026-12-16T03:00:00.000Z"],
    ["invalid zone falls back", "Nowhere/City", "2026-12-15T22:00:00-03:00", "2026-12-16T03:00:00.000Z"],
    // New York springs forward at 02:00 on 2026-03-08: that midnight is still EST.
    ["eve of spring forward", "America/New_York", "2026-03-07T23:59:00-05:00", "2026-03-08T05:00:00.000Z"],
    ["day of spring forward", "America/New_York", "2026-03-08T12:00:00-04:00", "2026-03-09T04:00:00.000Z"],
    // Falls back at 02:00 on 2026-11-01: that midnight is still EDT.
    ["eve of fall back", "America/New_York", "2026-10-31T23:59:00-04:00", "2026-11-01T04:00:00.000Z"],
    ["day of fall back", "America/New_York", "2026-11-01T12:00:00-05:00", "2026-11-02T05:00:00.000Z"],
    // Santiago springs forward at local midnight (2026-09-06): the day starts at 01:00.
    ["midnight skipped", "America/Santiago", "2026-09-05T23:59:00-04:00", "2026-09-06T04:00:00.000Z"],
    // Santiago falls back at local midnight (2026-04-05): 23:00–24:00 repeats, the day starts after it.
    ["midnight repeated", "America/Santiago", "2026-04-04T23:30:00-04:00", "2026-04-05T04:00:00.000Z"],
  ])("%s", (_name, zone, now, expected) => {
    expect(endOfLocalDay(zone, new Date(now))).toBe(expected);
  });
});

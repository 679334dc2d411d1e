import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { isPausedToday, pauseValue } from "./pause";

let savedZone: string | undefined;
beforeEach(() => {
  // The computer's own zone must not matter: run the cases far from the restaurant's.
  savedZone = process.env.TZ;
  process.env.TZ = "Asia/Tokyo";
});
afterEach(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

describe("Pausar hoje", () => {
  it.each([
    // 23:30 on 15 Dec in São Paulo (UTC-3) is 02:30Z on the 16th; midnight there is 03:00Z.
    ["America/Sao_Paulo", "2026-12-16T02:30:00.000Z", "2026-12-16T03:00:00.000Z"],
    // 23:30 in Lisbon's winter (UTC+0).
    ["Europe/Lisbon", "2026-12-15T23:30:00.000Z", "2026-12-16T00:00:00.000Z"],
    // No zone in the profile: the default zone.
    [null, "2026-12-16T02:30:00.000Z", "2026-12-16T03:00:00.000Z"],
  ])("at 23:30 in %s pauses until that zone's next midnight", (zone, now, until) => {
    expect(pauseValue(true, zone, new Date(now))).toBe(until);
  });

  it("turning it off clears the pause", () => {
    expect(pauseValue(false, "America/Sao_Paulo")).toBeNull();
  });

  it("is on only while the pause lies ahead", () => {
    const now = new Date("2026-12-16T02:30:00.000Z");
    expect(isPausedToday("2026-12-16T03:00:00.000Z", now)).toBe(true);
    expect(isPausedToday("2026-12-16T02:00:00.000Z", now)).toBe(false);
    expect(isPausedToday("não é data", now)).toBe(false);
    expect(isPausedToday(null, now)).toBe(false);
  });
});

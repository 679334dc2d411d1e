import { afterEach, describe, expect, it, vi } from "vitest";
import type { BusinessHour } from "../../api/types";
import { makeProfile } from "../profile/testing/profile";
import { STORE_VIEW_MAX_WAIT_MS, msUntilStoreViewChange, storeViewSource } from "./storeSwitchView";

const lunchAndDinner: BusinessHour[] = [
  { day_of_week: 2, opens_at: "11:00", closes_at: "15:00" },
  { day_of_week: 2, opens_at: "18:00:30", closes_at: "23:00" },
];
// Tuesday 2026-12-15; Wednesday has a morning window, so midnight changes what Tuesday night said.
const week: BusinessHour[] = [...lunchAndDinner, { day_of_week: 3, opens_at: "00:20", closes_at: "02:00" }];

describe("the store switch's view is evaluated again only when it can change", () => {
  // Each case walks the wake-ups the source would schedule over `hours`, and checks every whole
  // second between two wake-ups (and the millisecond before the next): what the switch shows must
  // not change before the wake-up that evaluates it again.
  it.each([
    ["closed, counting down to dinner", { is_open: false }, "2026-12-15T16:30:00.250-03:00", 2],
    [
      "closed through the lunch's last second into a countdown",
      { is_open: false },
      "2026-12-15T14:58:10.700-03:00",
      1,
    ],
    [
      "closed through midnight into the next day's window",
      { is_open: false },
      "2026-12-15T23:40:00.000-03:00",
      1,
    ],
    [
      "opened outside hours until an instant between seconds",
      { is_open: true, force_open_until: "2026-12-16T02:45:12.345Z" },
      "2026-12-15T23:30:05.900-03:00",
      1,
    ],
    [
      "counting down in a zone 5 h 45 min from UTC",
      { is_open: false, timezone: "Asia/Kathmandu" },
      "2026-12-15T16:20:00.000+05:45",
      2,
    ],
  ])("%s", (_name, fields, start, hours) => {
    const profile = makeProfile({ business_hours: week, timezone: "America/Sao_Paulo", ...fields });
    let clock = Date.parse(start);
    const source = storeViewSource(profile, () => new Date(clock));
    const at = (instant: number) => {
      clock = instant;
      return source.getSnapshot();
    };
    const end = Date.parse(start) + hours * 3600_000;
    let wakeUps = 0;
    let changes = 0;
    for (let t = Date.parse(start); t < end; wakeUps++) {
      const shown = at(t);
      const wait = msUntilStoreViewChange(profile, new Date(t));
      expect(wait).toBeGreaterThan(0);
      expect(wait).toBeLessThanOrEqual(STORE_VIEW_MAX_WAIT_MS);
      const next = t + wait;
      for (let u = Math.ceil((t + 1) / 1000) * 1000; u < next; u += 1000) expect(at(u)).toBe(shown);
      expect(at(next - 1)).toBe(shown);
      if (at(next) !== shown) changes++;
      t = next;
    }
    // Something did change on the way, and the walk woke about once a minute, not every second.
    expect(changes).toBeGreaterThan(0);
    expect(wakeUps).toBeLessThanOrEqual(hours * 60 + changes + 2);
  });
});

describe("storeViewSource", () => {
  afterEach(() => vi.useRealTimers());

  it("tells its subscriber at the moments the view can change, and stops when unsubscribed", () => {
    // Dinner opens at 18:00:30: 5430 s to go, shown as 1h 30min until 29 s from now.
    vi.useFakeTimers({ now: new Date("2026-12-15T16:30:00.000-03:00") });
    const profile = makeProfile({
      is_open: false,
      business_hours: lunchAndDinner,
      timezone: "America/Sao_Paulo",
    });
    const source = storeViewSource(profile);
    const first = source.getSnapshot();
    expect(first.ariaLabel).toBe("Abrir loja agora ou automaticamente em 1h 30min");
    const told = vi.fn();
    const stop = source.subscribe(told);

    vi.advanceTimersByTime(30_999);
    expect(told).not.toHaveBeenCalled();
    expect(source.getSnapshot()).toBe(first);
    vi.advanceTimersByTime(1);
    expect(told).toHaveBeenCalledTimes(1);
    expect(source.getSnapshot()).not.toBe(first);
    expect(source.getSnapshot().ariaLabel).toBe("Abrir loja agora ou automaticamente em 1h 29min");
    vi.advanceTimersByTime(60_000);
    expect(told).toHaveBeenCalledTimes(2);
    expect(source.getSnapshot().ariaLabel).toBe("Abrir loja agora ou automaticamente em 1h 28min");

    stop();
    vi.advanceTimersByTime(3600_000);
    expect(told).toHaveBeenCalledTimes(2);
  });
});

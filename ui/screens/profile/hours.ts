import type { BusinessHour } from "../../api/types";
import { WEEK_DAYS } from "../../session/storeHours";

export const DEFAULT_TIME = "19:30";

export interface DayRow {
  dayOfWeek: number;
  open: boolean;
  opensAt: string;
  closesAt: string;
}

/** One row per weekday from the saved entries; a day with several windows shows its last one. */
export function rowsFromHours(hours: BusinessHour[]): DayRow[] {
  return WEEK_DAYS.map(({ dayOfWeek }) => {
    const entries = hours.filter((entry) => entry.day_of_week === dayOfWeek);
    const last = entries[entries.length - 1];
    return {
      dayOfWeek,
      open: last !== undefined,
      opensAt: last?.opens_at ? last.opens_at.slice(0, 5) : DEFAULT_TIME,
      closesAt: last?.closes_at ? last.closes_at.slice(0, 5) : DEFAULT_TIME,
    };
  });
}

/** The working list after a row changed: a closed day has no entry, an open one exactly its row's. */
export function applyRow(hours: BusinessHour[], row: DayRow): BusinessHour[] {
  const others = hours.filter((entry) => entry.day_of_week !== row.dayOfWeek);
  if (!row.open) return others;
  const same = hours.filter((entry) => entry.day_of_week === row.dayOfWeek);
  if (same.length === 1 && same[0].opens_at === row.opensAt && same[0].closes_at === row.closesAt)
    return hours;
  return [...others, { day_of_week: row.dayOfWeek, opens_at: row.opensAt, closes_at: row.closesAt }];
}

/** Entering edit mode reports every row once: several windows of a day shrink to the one shown. */
export function startHoursEdit(saved: BusinessHour[]): BusinessHour[] {
  return rowsFromHours(saved).reduce(
    applyRow,
    saved.map((entry) => ({ ...entry })),
  );
}

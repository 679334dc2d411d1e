import type { BusinessHour } from "../../api/types";
import { WEEK_DAYS } from "../../session/storeHours";

export const DEFAULT_TIME = "19:30";

export interface DayRow {
  dayOfWeek: number;
  open: boolean;
  opensAt: string;
  closesAt: string;
}

/**
 * One row per weekday from the entries; a day with several windows shows its last one. A day without
 * entries takes its times from `fallback` (the saved hours), so a day closed and opened again while
 * editing comes back with its saved window.
 */
export function rowsFromHours(hours: BusinessHour[], fallback: BusinessHour[] = []): DayRow[] {
  const lastOf = (list: BusinessHour[], day: number) =>
    list.filter((entry) => entry.day_of_week === day).at(-1);
  return WEEK_DAYS.map(({ dayOfWeek }) => {
    const last = lastOf(hours, dayOfWeek);
    const times = last ?? lastOf(fallback, dayOfWeek);
    return {
      dayOfWeek,
      open: last !== undefined,
      // An entry's cleared time stays cleared: showing a default would hide what would be saved.
      opensAt: times ? (times.opens_at ?? "").slice(0, 5) : DEFAULT_TIME,
      closesAt: times ? (times.closes_at ?? "").slice(0, 5) : DEFAULT_TIME,
    };
  });
}

function minutesOf(time: string): number | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(time.trim());
  if (!match) return null;
  const [hours, minutes] = [Number(match[1]), Number(match[2])];
  return hours <= 23 && minutes <= 59 ? hours * 60 + minutes : null;
}

export const MISSING_TIME = "Informe o horário de abertura e o de fechamento.";
export const SAME_TIME = "O fechamento precisa ser diferente da abertura.";

/** Why an open row cannot be saved; null when it can (or the day is closed). */
export function rowProblem(row: DayRow): string | null {
  if (!row.open) return null;
  const opens = minutesOf(row.opensAt);
  const closes = minutesOf(row.closesAt);
  if (opens === null || closes === null) return MISSING_TIME;
  if (opens === closes) return SAME_TIME;
  return null;
}

/** A closing time before the opening one is read as past midnight. */
export function closesNextDay(row: DayRow): boolean {
  if (rowProblem(row) !== null || !row.open) return false;
  return (minutesOf(row.closesAt) ?? 0) < (minutesOf(row.opensAt) ?? 0);
}

/** How many windows each day had saved, for the days with more than the one the editor keeps. */
export function daysWithSeveralWindows(saved: BusinessHour[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const entry of saved) counts.set(entry.day_of_week, (counts.get(entry.day_of_week) ?? 0) + 1);
  return new Map([...counts].filter(([, count]) => count > 1));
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
